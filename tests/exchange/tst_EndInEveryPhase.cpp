#include "DataFile.h"
#include "ManualTime.h"
#include "RecordingResponder.h"
#include "ZelmoTest.h"

#include "helper_EntryLists.h"
#include "helper_ImportRun.h"
#include "helper_SpreadsheetFiles.h"

#include "db/TuvoProps.h"
#include "db/TuvoWait.h"
#include "exchange/formats/CahkImport.h"
#include "exchange/formats/ImportProgress.h"
#include "exchange/formats/VaskuXmlImport.h"
#include "exchange/formats/XlsxReader.h"
#include "exchange/formats/XmlImport.h"
#include "rulebook/ReglementDB.h"
#include "rulebookgen/RuleBookGenerator.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

const int kYear = 2022;

/**
 * The steps an import may still take once the end is seen: those of the
 * phases it unwinds through, each stopping at its first look. A phase that
 * went on would take the rest of its steps: ten and more for these lists.
 */
const int kStepsAfterTheEnd = 4;

std::unique_ptr<MeldeImporter> readerOf(EntryLists::Format format, const QString &path)
{
    switch (format) {
    case EntryLists::Xml:
    case EntryLists::Xqz:
        return std::make_unique<XmlImport>(path);
    case EntryLists::Vasku:
        return std::make_unique<VaskuXmlImport>(path);
    case EntryLists::Xlsx:
    case EntryLists::Xls:
        return std::make_unique<CahkImport>(path);
    }
    return nullptr;
}

/**
 * Ends the program from outside (as the signal's handler does) at the given
 * step of one phase of an import, and counts the steps taken after that.
 */
class EndAtStep
{
public:
    EndAtStep(const QString &phase, int step) : m_phase(phase), m_step(step)
    {
        ImportProgress::setWatcher([this](ImportProgress::Phase at) {
            if (TuvoWait::endingFromOutside()) {
                ++after;
                return;
            }
            if (QLatin1String(ImportProgress::name(at)) == m_phase && ++m_count == m_step)
                TuvoWait::endWorkFromOutside();
        });
    }
    ~EndAtStep() { ImportProgress::setWatcher({}); }
    Q_DISABLE_COPY(EndAtStep)

    /** The end came at the step: the phase took that many. */
    bool ended() const { return TuvoWait::endingFromOutside(); }

    int after = 0;

private:
    const QString m_phase;
    const int m_step;
    int m_count = 0;
};

QString integrityOf(DataFile &file)
{
    return file.column(QStringLiteral("PRAGMA integrity_check;")).value(0);
}

} // namespace

Q_DECLARE_METATYPE(EntryLists::Format)

/**
 * The program is ended from outside (a log-out) at a step of each phase of
 * an import of each list format: looking the list through, reading and
 * uncompressing it for each pass, parsing a workbook, the reader's passes
 * over its entries and the run's records. The import stops at the phase's next step, nothing half is
 * in the data file, and the same list imported again completes it.
 */
class tst_EndInEveryPhase : public QObject
{
    Q_OBJECT

private:
    ManualTime m_time { 1000, QDateTime(QDate(2026, 6, 1), QTime(10, 0)) };
    QTemporaryDir m_dir;

private slots:
    void cleanup()
    {
        ImportProgress::setWatcher({});
        TuvoProps::instance()->setDB(nullptr);
        TuvoWait::forgetEndFromOutside();
    }

    void endStopsTheImportAtItsNextStep_data()
    {
        QTest::addColumn<EntryLists::Format>("format");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<int>("step");
        // Lists of 600 entries make each phase of reading them take many steps:
        // the own list's 620 KB are 77 pieces of the parser's, looked through
        // once, its 600 entries taken on the way; compressed, they go through
        // some ten pieces uncompressed. The XLSX workbook's texts are a part of
        // 1.2 MB (some 20 pieces to inflate, 150 to parse), the XLS workbook's
        // stream 39 pieces of its 2.5 MB and some 48,000 records.
        QTest::newRow("own list, looking through it") << EntryLists::Xml << 600 << "checking" << 20;
        QTest::newRow("own list, its first entries") << EntryLists::Xml << 600 << "entries" << 3;
        QTest::newRow("own list, its middle entries") << EntryLists::Xml << 600 << "entries" << 300;
        QTest::newRow("own list, its last entries") << EntryLists::Xml << 600 << "entries" << 590;
        QTest::newRow("compressed list, uncompressing to look through it")
            << EntryLists::Xqz << 600 << "unpacking" << 3;
        QTest::newRow("compressed list, looking through its bytes") << EntryLists::Xqz << 600 << "checking" << 2;
        QTest::newRow("compressed list, its entries") << EntryLists::Xqz << 600 << "entries" << 500;
        QTest::newRow("federation's list, looking through it") << EntryLists::Vasku << 600 << "checking" << 20;
        QTest::newRow("federation's list, its entries") << EntryLists::Vasku << 600 << "entries" << 300;
        QTest::newRow("XLSX workbook, its zip directory") << EntryLists::Xlsx << 600 << "reading" << 1000;
        QTest::newRow("XLSX workbook, inflating its texts") << EntryLists::Xlsx << 600 << "unpacking" << 10;
        QTest::newRow("XLSX workbook, parsing its texts") << EntryLists::Xlsx << 600 << "parsing" << 50;
        QTest::newRow("XLSX workbook, the clubs pass") << EntryLists::Xlsx << 600 << "entries" << 300;
        QTest::newRow("XLS workbook, reading its stream") << EntryLists::Xls << 600 << "reading" << 5;
        QTest::newRow("XLS workbook, parsing its records") << EntryLists::Xls << 600 << "parsing" << 20000;
        QTest::newRow("XLS workbook, the sheets pass") << EntryLists::Xls << 600 << "entries" << 1500;
        // The run: the start of each stage and each of its records is a step;
        // 120 entries of 36 clubs make the stages' records 1 to 37, 38 to 158,
        // 159 to 279 and, after the rule book's year, 281 to 401.
        QTest::newRow("the run, storing clubs") << EntryLists::Xml << 120 << "records" << 10;
        QTest::newRow("the run, storing athletes") << EntryLists::Xls << 120 << "records" << 60;
        QTest::newRow("the run, storing teams") << EntryLists::Vasku << 120 << "records" << 200;
        QTest::newRow("the run, storing sheets") << EntryLists::Xlsx << 120 << "records" << 300;
    }

    void endStopsTheImportAtItsNextStep()
    {
        QFETCH(EntryLists::Format, format);
        QFETCH(int, entries);
        QFETCH(QString, phase);
        QFETCH(int, step);
        const QString path = m_dir.filePath(
            QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + EntryLists::suffix(format));
        QVERIFY(EntryLists::write(format, entries, kYear, path));
        const QString bookPath = m_dir.filePath(QStringLiteral("book.ldb"));
        QVERIFY(QFileInfo::exists(bookPath) || writeRuleBook(bookPath, QDate(kYear, 1, 1)));
        ReglementDB book;
        QVERIFY(book.open(bookPath, true));
        DataFile file;
        QVERIFY(file.opened);
        TuvoProps::instance()->setDB(&file.db);
        RecordingResponder boxes;

        {
            EndAtStep end(phase, step);
            std::unique_ptr<MeldeImporter> reader = readerOf(format, path);
            RecordingEngine engine;
            const bool imported = engine.importEntries(reader.get(), &file.db, &book);
            QVERIFY2(end.ended(), qPrintable(QStringLiteral("the import took fewer %1 steps").arg(phase)));
            QVERIFY2(
                end.after <= kStepsAfterTheEnd, qPrintable(QStringLiteral("%1 steps after the end").arg(end.after)));
            QVERIFY(!imported);
            QVERIFY(engine.stoppedByTheEnd());
            QVERIFY2(engine.errorText.startsWith(
                         QStringLiteral("Das Programm wird beendet.<br><br>Der Import wurde angehalten.<br>")),
                qPrintable(engine.errorText));
            // No syntax warning of a list cut short, no summary, no question.
            QCOMPARE(boxes.count(), 0);
        }
        QCOMPARE(integrityOf(file), QStringLiteral("ok"));
        TuvoWait::forgetEndFromOutside();

        if (phase != QLatin1String("records")) {
            // Nothing of a list that was not read whole is in the file, and the
            // same list is read whole once the program goes on.
            QCOMPARE(file.countRows("vereine"), 0);
            QCOMPARE(file.countRows("sportler"), 0);
            QCOMPARE(file.countRows("starter"), 0);
            std::unique_ptr<MeldeImporter> reader = readerOf(format, path);
            QVERIFY2(reader->readAll(), qPrintable(reader->errorText));
            QCOMPARE(reader->clubs.size(), EntryLists::Clubs);
            QCOMPARE(reader->athletes.size(), entries);
            QCOMPARE(reader->competitors.size(), entries);
            QCOMPARE(boxes.count(), 0);
            return;
        }

        // The same list imported again completes the file, each record once.
        const int sheetsBefore = file.countRows("starter");
        QVERIFY(sheetsBefore < entries);
        std::unique_ptr<MeldeImporter> reader = readerOf(format, path);
        RecordingEngine engine;
        QVERIFY2(engine.importEntries(reader.get(), &file.db, &book), qPrintable(engine.errorText));
        QCOMPARE(boxes.count(), 1);
        QVERIFY2(boxes.last().text.contains(QStringLiteral("<b>%1 neue</b> Wertungsbögen").arg(entries - sheetsBefore)),
            qPrintable(boxes.last().text));
        QCOMPARE(file.countRows("vereine"), EntryLists::Clubs);
        QCOMPARE(file.countRows("sportler"), entries);
        QCOMPARE(file.countRows("starter"), entries);
        QCOMPARE(file.column(QStringLiteral("SELECT COUNT(DISTINCT WbName) FROM starter;")).value(0).toInt(), entries);
        QCOMPARE(integrityOf(file), QStringLiteral("ok"));
    }

    void endStopsInflatingAPartThatCompressesWell()
    {
        // Some 5 MB of texts in a few kilobytes: one read of the zip holds all
        // of the part, so only the inflating itself can look at the end.
        const QByteArray texts = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            + QByteArray("<si><t>ohne Bemerkung</t></si>").repeated(160000) + "</sst>";
        const QByteArray workbook = SpreadsheetFiles::zip(
            SpreadsheetFiles::xlsxParts({ { QStringLiteral("figure"), QByteArray() } }, QByteArray(), texts));
        QVERIFY(workbook.size() < 64 * 1024);

        XlsxReader whole;
        QVERIFY2(whole.openData(workbook), qPrintable(whole.errorText()));

        EndAtStep end(QStringLiteral("unpacking"), 10);
        XlsxReader cut;
        QVERIFY(!cut.openData(workbook));
        QVERIFY(end.ended());
        QVERIFY2(end.after <= kStepsAfterTheEnd, qPrintable(QStringLiteral("%1 steps after the end").arg(end.after)));
        QVERIFY2(cut.errorText().contains(QStringLiteral("the program is ending")), qPrintable(cut.errorText()));
    }
};

ZELMO_TEST_MAIN(tst_EndInEveryPhase)
#include "tst_EndInEveryPhase.moc"
