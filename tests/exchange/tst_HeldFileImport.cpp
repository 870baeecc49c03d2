#include "CursorAtBoxes.h"
#include "DataFile.h"
#include "LockedFile.h"
#include "ManualTime.h"
#include "ModalDriver.h"
#include "SqlFailures.h"
#include "ZelmoTest.h"

#include "helper_ImportRun.h"

#include "db/TuvoProps.h"
#include "editors/VereinSelector.h"
#include "exchange/MeldeImportDialog.h"
#include "rulebook/ReglementDB.h"
#include "rulebookgen/RuleBookGenerator.h"

#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace {

/** The lock another program holds on the data file while the import runs. */

EntryPerson rider(const QString &first, const QString &last)
{
    EntryPerson p;
    p.first = first;
    p.last = last;
    p.licence = QStringLiteral("10012345678");
    return p;
}

Entry single(const QString &sheetName, const EntryPerson &athlete)
{
    Entry entry;
    entry.club = QStringLiteral("RV Alpha");
    entry.federation = QStringLiteral("BAY");
    entry.sheetName = sheetName;
    entry.athletes << athlete;
    entry.exercises = QStringList { "1001a", "1002a" };
    return entry;
}

QStringList texts(const RecordingResponder &boxes)
{
    QStringList all;
    for (const MessageRequest &request : boxes.requests)
        all << request.text;
    return all;
}

/** Saves the editor's record and closes the editor, as the user does. */
void saveAndClose(QWidget *editor)
{
    editor->findChild<QPushButton *>(QStringLiteral("save"))->click();
    editor->findChild<QPushButton *>(QStringLiteral("close"))->click();
}

} // namespace

Q_DECLARE_METATYPE(Held)

/**
 * The import as the program runs it while another program holds the data
 * file: the settings store on the file's connection, a short usual wait (the
 * import may wait it, the user started it), and the file as it was before the
 * run whenever the file refuses any of it.
 */
class tst_HeldFileImport : public QObject
{
    Q_OBJECT

private:
    ManualTime m_time { 1000, QDateTime(QDate(2026, 6, 1), QTime(10, 0)) };
    QTemporaryDir m_dir;
    std::unique_ptr<ReglementDB> m_book;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_book = std::make_unique<ReglementDB>();
        const QString bookFile = m_dir.filePath(QStringLiteral("book.ldb"));
        QVERIFY(writeRuleBook(bookFile, QDate(2022, 1, 1)));
        QVERIFY(m_book->open(bookFile, true));
    }

    void cleanup()
    {
        TuvoProps::instance()->setDB(nullptr);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void importRefusedKeepsNothing_data()
    {
        QTest::addColumn<Held>("held");
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("refused");

        // The run holds the file as a writer from its start: another program can refuse its start, or (a
        // reader that stays) its end, which takes back everything written in between.
        const QString atStart = QStringLiteral("Der Import kann nicht beginnen:");
        const QString atEnd = QStringLiteral("Die Daten konnten nicht gespeichert werden:");
        QTest::newRow("held by another program") << Held::Exclusive << false << 2 << atStart;
        QTest::newRow("another program writes") << Held::Writer << false << 2 << atStart;
        QTest::newRow("another program reads until the end") << Held::Reader << false << 2 << atEnd;
        QTest::newRow("another program reads, the user saves in the editors") << Held::Reader << true << 1 << atEnd;
    }

    void importRefusedKeepsNothing()
    {
        QFETCH(Held, held);
        QFETCH(bool, interactive);
        QFETCH(int, entries);
        QFETCH(QString, refused);
        announceSqlFailures();
        // The user started the import and waits for it: the usual wait is meant to happen, short here.
        const int usualWait = 300;
        const UsualWait wait(usualWait);
        DataFile data(m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".tdb")));
        QVERIFY(data.opened);
        QCOMPARE(data.db.connectionBusyTimeout(), usualWait);
        TuvoProps::instance()->setDB(&data.db);
        MeldeImportDialog::setImportPath(QStringLiteral("/Meldungen/alt"));
        const int stored = data.addClub(QStringLiteral("RSV Beta"), QStringLiteral("BAY"), QStringLiteral("GER"));
        QVERIFY(stored > 0);

        QList<Entry> list;
        for (int i = 0; i < entries; ++i)
            list << single(
                QStringLiteral("Bogen %1").arg(i), rider(QStringLiteral("Anna"), QStringLiteral("Ast%1").arg(i)));
        const QString file = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".xml"));
        QVERIFY(writeBytes(file, entryListXml(list, QStringLiteral("01.01.2022"))));

        // A chooser of clubs that follows what the file announces, as an open editor's does.
        VereinSelector clubs(nullptr, &data.db, false);
        QCOMPARE(clubs.entries().size(), 1);

        auto other = otherProgramHolding(held, data.path());
        QVERIFY(other->held);
        const QByteArray before = bytesOf(data.path());

        RecordingResponder boxes;
        ModalDriver driver;
        driver.then([file](QWidget *chooser) {
            chooser->findChild<QLineEdit *>(QStringLiteral("fileName"))->setText(file);
            QVERIFY(ModalDriver::clickButton(chooser, QStringLiteral("Ok")));
        });
        if (interactive) {
            // Yes to what the file announces; then the new club, person and sheet are saved in their editors.
            boxes.answer({ MessageBox::Yes });
            driver.then(saveAndClose);
            driver.then(saveAndClose);
            driver.then(saveAndClose);
        }
        MeldeImportDialog dialog(interactive);
        bool imported = true;
        qint64 took;
        {
            CursorAtBoxes cursor;
            took = millisecondsOf([&] { imported = dialog.importFile(&data.db, m_book.get()); });
            QVERIFY(!cursor.busy.contains(true));
        }
        QVERIFY(!imported);
        QCOMPARE(driver.pending(), 0);
        // The usual wait is waited, once or twice (the start or the end), never once per record.
        QVERIFY2(took >= usualWait / 2 && took < 10 * usualWait, qPrintable(QStringLiteral("%1 ms").arg(took)));

        // One box tells why, in German, that nothing was taken over; no summary counts anything.
        QCOMPARE(boxes.last().icon, MessageBox::Critical);
        const QString reason = boxes.last().text;
        QVERIFY2(reason.startsWith(QStringLiteral("<html>") + refused), qPrintable(reason));
        QVERIFY2(reason.contains(TuvoDB::inUseText()), qPrintable(reason));
        QVERIFY2(reason.contains(QStringLiteral("es wurde nichts übernommen")), qPrintable(reason));
        QCOMPARE(boxes.count(), interactive ? 2 : 1);
        for (const QString &text : texts(boxes)) {
            QVERIFY2(!text.contains(QStringLiteral("locked")), qPrintable(text));
            QVERIFY2(!text.contains(QStringLiteral("übernommen<br>")), qPrintable(text));
        }
        QVERIFY(dialog.importedSheetIds.isEmpty());
        QCOMPARE(bytesOf(data.path()), before);
        // The folder of the file chosen could not be stored either: the one in force stays.
        QCOMPARE(MeldeImportDialog::getImportPath(), QStringLiteral("/Meldungen/alt"));

        QVERIFY(other->release());
        // The file as before the run, and the chooser that followed the run shows it so.
        QCOMPARE(data.column(QStringLiteral("SELECT Name FROM vereine;")), QStringList { "RSV Beta" });
        QCOMPARE(data.countRows("sportler"), 0);
        QCOMPARE(data.countRows("starter"), 0);
        QCOMPARE(data.countRows("Teams"), 0);
        QCOMPARE(clubs.entries().size(), 1);
        QCOMPARE(clubs.entries().first().text(), QStringLiteral("RSV Beta"));

        // The same file once the other program is gone: everything is taken over.
        boxes.clear();
        boxes.answer({ MessageBox::Yes });
        driver.then([file](QWidget *chooser) {
            chooser->findChild<QLineEdit *>(QStringLiteral("fileName"))->setText(file);
            QVERIFY(ModalDriver::clickButton(chooser, QStringLiteral("Ok")));
        });
        if (interactive) {
            driver.then(saveAndClose);
            driver.then(saveAndClose);
            driver.then(saveAndClose);
        }
        QVERIFY(dialog.importFile(&data.db, m_book.get()));
        QCOMPARE(data.countRows("starter"), entries);
        QCOMPARE(MeldeImportDialog::getImportPath(), QFileInfo(file).absolutePath());
        QVERIFY2(boxes.last().text.contains(QStringLiteral("<b>%1 neue</b> Wertungsbögen übernommen").arg(entries)),
            qPrintable(boxes.last().text));
    }

    void unreadableFileIsToldWithoutWaitingForTheDataFile()
    {
        announceSqlFailures();
        // Nothing here may wait for the data file: the usual wait is long, so that a wait would show.
        const UsualWait wait(30000);
        DataFile data(m_dir.filePath(QStringLiteral("unreadable.tdb")));
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        const QString file = m_dir.filePath(QStringLiteral("kaputt.xml"));
        QVERIFY(writeBytes(file, "<Meldung><Startpositionen>"));
        ExclusiveLock lock(data.path());
        QVERIFY(lock.held);
        const QByteArray before = bytesOf(data.path());

        RecordingResponder boxes;
        ModalDriver driver;
        driver.then([file](QWidget *chooser) {
            chooser->findChild<QLineEdit *>(QStringLiteral("fileName"))->setText(file);
            QVERIFY(ModalDriver::clickButton(chooser, QStringLiteral("Ok")));
        });
        MeldeImportDialog dialog(false);
        bool imported = true;
        const qint64 took = millisecondsOf([&] { imported = dialog.importFile(&data.db, m_book.get()); });
        QVERIFY(!imported);
        // Only the chooser's Ok stores the folder, as a click: the file's own fault is told, not the held data file.
        QVERIFY2(took < 3000, qPrintable(QStringLiteral("%1 ms").arg(took)));
        QVERIFY2(boxes.last().text.startsWith(QStringLiteral("<html>XML-Syntax-Error")), qPrintable(boxes.last().text));
        for (const QString &text : texts(boxes))
            QVERIFY2(!text.contains(TuvoDB::inUseText()), qPrintable(text));
        QCOMPARE(bytesOf(data.path()), before);
    }
};

ZELMO_TEST_MAIN(tst_HeldFileImport)
#include "tst_HeldFileImport.moc"
