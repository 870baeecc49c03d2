#include "DataFile.h"
#include "ManualTime.h"
#include "RecordingResponder.h"
#include "ZelmoTest.h"

#include "helper_EntryLists.h"
#include "helper_ImportRun.h"

#include "db/TuvoProps.h"
#include "db/TuvoWait.h"
#include "exchange/CahkImport.h"
#include "exchange/ImportProgress.h"
#include "exchange/VaskuXmlImport.h"
#include "exchange/XmlImport.h"
#include "rulebook/ReglementDB.h"
#include "rulebookgen/RuleBookGenerator.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {

/** Entries of the lists: each phase takes several steps on them (a few 64 KiB pieces, hundreds of entries). */
const int kEntries = 120;
const int kYear = 2022;

/**
 * The steps an import may still take once the end is seen: those of the
 * phases it unwinds through, each stopping at its first look. A phase that
 * went on would take the rest of its steps, hundreds for these lists.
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
 * an import of each list format: reading the file, uncompressing it, parsing
 * it, searching the parsed list, the reader's passes over its entries and the
 * run's records. The import stops at the phase's next step, nothing half is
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
        QTest::addColumn<QString>("phase");
        QTest::addColumn<int>("step");
        // Where each step falls depends on the list: about 150 KiB of XML
        // (three pieces of the file, some twenty of the parser's each for the
        // look at the document and its build), 120 entries per pass.
        QTest::newRow("own list, reading the file") << EntryLists::Xml << "reading" << 2;
        QTest::newRow("own list, looking at the document") << EntryLists::Xml << "parsing" << 5;
        QTest::newRow("own list, building the document") << EntryLists::Xml << "parsing" << 25;
        QTest::newRow("own list, searching it") << EntryLists::Xml << "searching" << 2000;
        QTest::newRow("own list, the clubs pass") << EntryLists::Xml << "entries" << 50;
        QTest::newRow("own list, the athletes pass") << EntryLists::Xml << "entries" << 170;
        QTest::newRow("own list, the sheets pass") << EntryLists::Xml << "entries" << 290;
        QTest::newRow("compressed list, uncompressing") << EntryLists::Xqz << "unpacking" << 2;
        QTest::newRow("compressed list, building the document") << EntryLists::Xqz << "parsing" << 25;
        QTest::newRow("federation's list, building the document") << EntryLists::Vasku << "parsing" << 25;
        QTest::newRow("federation's list, searching it") << EntryLists::Vasku << "searching" << 2000;
        QTest::newRow("federation's list, the athletes pass") << EntryLists::Vasku << "entries" << 170;
        QTest::newRow("XLSX workbook, its zip directory") << EntryLists::Xlsx << "reading" << 100;
        QTest::newRow("XLSX workbook, inflating its parts") << EntryLists::Xlsx << "unpacking" << 50;
        QTest::newRow("XLSX workbook, parsing its sheets") << EntryLists::Xlsx << "parsing" << 50;
        QTest::newRow("XLSX workbook, the clubs pass") << EntryLists::Xlsx << "entries" << 50;
        QTest::newRow("XLS workbook, reading its stream") << EntryLists::Xls << "reading" << 3;
        QTest::newRow("XLS workbook, parsing its records") << EntryLists::Xls << "parsing" << 3000;
        QTest::newRow("XLS workbook, the sheets pass") << EntryLists::Xls << "entries" << 290;
        // The run: the start of each stage and each of its records is a step.
        QTest::newRow("the run, storing clubs") << EntryLists::Xml << "records" << 10;
        QTest::newRow("the run, storing athletes") << EntryLists::Xls << "records" << 60;
        QTest::newRow("the run, storing teams") << EntryLists::Vasku << "records" << 200;
        QTest::newRow("the run, storing sheets") << EntryLists::Xlsx << "records" << 300;
    }

    void endStopsTheImportAtItsNextStep()
    {
        QFETCH(EntryLists::Format, format);
        QFETCH(QString, phase);
        QFETCH(int, step);
        const QString path = m_dir.filePath(
            QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + EntryLists::suffix(format));
        QVERIFY(EntryLists::write(format, kEntries, kYear, path));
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
        const int sheetsBefore = file.countRows("starter");
        if (phase != QLatin1String("records")) {
            // Nothing of a list that was not read whole is in the file.
            QCOMPARE(file.countRows("vereine"), 0);
            QCOMPARE(file.countRows("sportler"), 0);
            QCOMPARE(sheetsBefore, 0);
        }

        // The same list imported again completes the file, each record once.
        TuvoWait::forgetEndFromOutside();
        std::unique_ptr<MeldeImporter> reader = readerOf(format, path);
        RecordingEngine engine;
        QVERIFY2(engine.importEntries(reader.get(), &file.db, &book), qPrintable(engine.errorText));
        QCOMPARE(boxes.count(), 1);
        QVERIFY2(
            boxes.last().text.contains(QStringLiteral("<b>%1 neue</b> Wertungsbögen").arg(kEntries - sheetsBefore)),
            qPrintable(boxes.last().text));
        QCOMPARE(file.countRows("vereine"), EntryLists::Clubs);
        QCOMPARE(file.countRows("sportler"), kEntries);
        QCOMPARE(file.countRows("starter"), kEntries);
        QCOMPARE(file.column(QStringLiteral("SELECT COUNT(DISTINCT WbName) FROM starter;")).value(0).toInt(), kEntries);
        QCOMPARE(integrityOf(file), QStringLiteral("ok"));
    }
};

ZELMO_TEST_MAIN(tst_EndInEveryPhase)
#include "tst_EndInEveryPhase.moc"
