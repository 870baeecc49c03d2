/*
 * Drives the entry-list import dialog end to end. Each test writes entry files into a temporary
 * folder and queues one step per modal window on a ModalDriver. A RecordingResponder records and
 * answers every message box. The test then runs importRequest or importFile against a fresh
 * DataFile and rule book, and checks the stored rows, the sequence of windows and the box texts.
 * Steps run in queue order, so the number and order of then() calls must match the chooser, club,
 * person and sheet editors the run opens. init() and cleanup() rebuild the folder, data file, rule
 * book, TuvoProps database and m_seen for every test.
 */
#include "DataFile.h"
#include "ManualTime.h"
#include "ModalDriver.h"
#include "RecordingChooser.h"
#include "RichTextShown.h"
#include "SqlFailures.h"
#include "ZelmoTest.h"

#include "helper_ImportRun.h"

#include "db/TuvoDBString.h"
#include "db/TuvoProps.h"
#include "db/TuvoUtil.h"
#include "editors/ACSheetEdit.h"
#include "editors/NationSelector.h"
#include "entrylist/ExampleEntryList.h"
#include "exchange/MeldeImportDialog.h"
#include "exchange/formats/CahkImport.h"
#include "exchange/formats/VaskuXmlImport.h"
#include "exchange/formats/XmlImport.h"
#include "rulebook/ReglementDB.h"
#include "rulebookgen/RuleBookGenerator.h"
#include "widgets/DateiDialog.h"
#include "widgets/TuvoDBSelector.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Builds an athlete with the given names and one fixed licence, so each athlete made by this
// helper carries the same licence number.
EntryPerson rider(const QString &first, const QString &last)
{
    EntryPerson p;
    p.first = first;
    p.last = last;
    p.licence = QStringLiteral("10012345678");
    return p;
}

// Builds a one-athlete entry in federation BAY. It lists two exercises by default, and tests that
// need a sheet refused by the rule book pass a list holding an exercise the book lacks.
Entry single(const QString &club, const QString &sheetName, const EntryPerson &athlete,
    const QStringList &exercises = { "1001a", "1002a" })
{
    Entry entry;
    entry.club = club;
    entry.federation = QStringLiteral("BAY");
    entry.sheetName = sheetName;
    entry.athletes << athlete;
    entry.exercises = exercises;
    return entry;
}

// Finds the chooser's file name field by object name; findChild gives null when there is none, and
// every caller dereferences the result at once.
QLineEdit *nameField(QWidget *chooser)
{
    return chooser->findChild<QLineEdit *>(QStringLiteral("fileName"));
}

/** What the user saw in the chooser when it opened. */
struct ChooserView
{
    // Text of the file name field just before Ok was clicked, after any typing or browsing.
    QString name;
    // ID of the current entry in the chooser's format selector, compared against the IDs listed in
    // readerOfEachFormat_data.
    int format = 0;
    // Whether the chooser's interactive radio button was checked when Ok was clicked.
    bool interactive = false;
    // The chooser window itself, not owned; compared with dialog.chooser() to show that one
    // request reuses a single chooser widget.
    QWidget *dialog = nullptr;
};

// Looks a push button up by object name and logs a warning with that name when it is missing, so a
// renamed button is named in the test output.
QPushButton *button(QWidget *dialog, const char *name)
{
    auto *found = dialog->findChild<QPushButton *>(QLatin1String(name));
    if (!found)
        qWarning("no button %s", name);
    return found;
}

/** Saves the editor's record and closes the editor, as the user does. */
void saveAndClose(QWidget *editor)
{
    // Save comes before close because closing an editor with unsaved input asks what to do, which
    // would need an extra recorded answer.
    button(editor, "save")->click();
    button(editor, "close")->click();
}

/** Saves the editor's record, then asks for an empty new one in the same window ("Neu"). */
void saveThenNew(QWidget *editor)
{
    // editNext keeps the same editor window open with an empty record, so the step that calls this
    // must still close the editor itself.
    button(editor, "save")->click();
    button(editor, "editNext")->click();
}

// Collects each recorded box text in the order the boxes were shown, for comparing whole sequences
// or for printing in a failure message.
QStringList texts(const RecordingResponder &boxes)
{
    QStringList all;
    for (const MessageRequest &request : boxes.requests)
        all << request.text;
    return all;
}

} // namespace

// Import runs on a fresh data file per test, with the files in a folder whose
// name holds a blank and a bracket. The chooser and the editors are driven
// as modal dialogs; every box is answered by the recorder.
class tst_MeldeImportDialog : public QObject
{
    Q_OBJECT

private:
    ManualTime m_time { 1000, QDateTime(QDate(2026, 6, 1), QTime(10, 0)) };
    // Recreated by init() for each test, with a blank and brackets in its name, so paths must
    // survive being split into arguments and passed through the browser.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DataFile> m_data;
    std::unique_ptr<ReglementDB> m_book;
    // Appended by accept() in the order the choosers were confirmed; init() clears it, so index 0
    // is always this test's first chooser.
    QList<ChooserView> m_seen;

    // Every test file lives under the temporary folder, so init() must have created m_dir before
    // this is called.
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Writes the entries as entry-list XML, compressed by qCompress at level 9 when asked. It
    // creates missing subfolders first and returns an empty string if the write fails, which
    // callers check with isEmpty.
    QString entryFile(const QString &name, const QList<Entry> &entries, bool compressed = false)
    {
        const QByteArray xml = entryListXml(entries, QStringLiteral("01.01.2022"));
        const QString file = path(name);
        QDir().mkpath(QFileInfo(file).absolutePath());
        return writeBytes(file, compressed ? qCompress(xml, 9) : xml) ? file : QString();
    }

    /** Records what the chooser shows, then clicks Ok. */
    ModalDriver::Step accept()
    {
        // Returns a step instead of acting, so it can be queued on the driver and run only when
        // the chooser opens. It captures this, so the test object must outlive the queued step.
        return [this](QWidget *dialog) {
            ChooserView view;
            view.name = nameField(dialog)->text();
            view.format = dialog->findChild<TuvoDBSelector *>(QStringLiteral("format"))->currentID();
            view.interactive = dialog->findChild<QRadioButton *>(QStringLiteral("interactive"))->isChecked();
            view.dialog = dialog;
            m_seen << view;
            // Set ZELMO_SCREENSHOTS to a folder to look at the chooser as it opened first (under xvfb-run with
            // QT_QPA_PLATFORM=xcb).
            const QString folder = qEnvironmentVariable("ZELMO_SCREENSHOTS");
            // Only the first chooser of a test is grabbed, so a later chooser in the same test
            // never overwrites the picture.
            if (!folder.isEmpty() && m_seen.size() == 1)
                QVERIFY(dialog->grab().save(folder + QStringLiteral("/MeldeImportChooser.png")));
            // Clicking Ok is what lets the modal chooser return to the run; if no Ok button is
            // found, the QVERIFY fails inside the step.
            QVERIFY(ModalDriver::clickButton(dialog, QStringLiteral("Ok")));
        };
    }

    /** Types the name into the chooser and clicks Ok. */
    ModalDriver::Step choose(const QString &file)
    {
        // The file name is captured by value because the step runs later, when the chooser opens,
        // after the caller's temporary may be gone.
        return [this, file](QWidget *dialog) {
            nameField(dialog)->setText(file);
            // The view is recorded after the name is typed, so m_seen holds the path the test
            // entered.
            accept()(dialog);
        };
    }

    // Each of these reads one column in ID order, which the tests compare with the order in which
    // the entries were written.
    QStringList sheetNames() { return m_data->column(QStringLiteral("SELECT WbName FROM starter ORDER BY ID;")); }
    QStringList clubNames() { return m_data->column(QStringLiteral("SELECT Name FROM vereine ORDER BY ID;")); }
    QStringList surnames() { return m_data->column(QStringLiteral("SELECT Nachname FROM sportler ORDER BY ID;")); }
    // The condition is pasted into the SQL as text, so callers pass quoted literals. It returns 0
    // when no row matches, because value(0) on an empty list is an empty string and toInt of that
    // is 0.
    int idOf(const char *table, const QString &condition)
    {
        return m_data->column(QStringLiteral("SELECT ID FROM %1 WHERE %2;").arg(QLatin1String(table), condition))
            .value(0)
            .toInt();
    }

private slots:
    // Runs before each test: a new folder, a fresh data file registered with TuvoProps, and a rule
    // book written into that folder and opened, so no test sees another test's rows or chooser
    // views.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("Meldungen (neu) XXXXXX")));
        QVERIFY(m_dir->isValid());
        m_data = std::make_unique<DataFile>();
        QVERIFY(m_data->opened);
        // The shared properties now read and write this data file, which is where the import
        // folder is stored under MELDE_IMPORT_PATH, as the accept test checks.
        TuvoProps::instance()->setDB(&m_data->db);
        m_book = std::make_unique<ReglementDB>();
        const QString bookFile = path(QStringLiteral("book.ldb"));
        QVERIFY(writeRuleBook(bookFile, QDate(2022, 1, 1)));
        QVERIFY(m_book->open(bookFile, true));
        m_seen.clear();
    }

    // Unhooks the database from TuvoProps before the data file is destroyed, so the singleton is
    // not left with a pointer to it. The book and the data file are reset before the folder that
    // holds their files.
    void cleanup()
    {
        TuvoProps::instance()->setDB(nullptr);
        m_book.reset();
        m_data.reset();
        m_dir.reset();
    }

    void requestOpensTheChooserForEachFile()
    {
        // Two files, one plain .xml and one compressed .xqz, handed over as a single argument
        // list; each gets its own pass through the same chooser.
        const QString first = entryFile(QStringLiteral("Meldung A (1).xml"),
            { single(QStringLiteral("RV Alpha"), QStringLiteral("Bogen A"), rider("Anna", "Ast")) });
        const QString second = entryFile(QStringLiteral("Meldung B.xqz"),
            { single(QStringLiteral("RV Alpha"), QStringLiteral("Bogen B"), rider("Berta", "Birke")) }, true);
        // entryFile returns empty on a failed write, so this check stops the test before the run
        // uses a missing path.
        QVERIFY(!first.isEmpty() && !second.isEmpty());

        RecordingResponder boxes;
        ModalDriver driver;
        driver.then(accept());
        driver.then(accept());
        // false starts the dialog in quiet mode, so no summary question is asked before each file
        // is read.
        MeldeImportDialog dialog(false);
        // The first name arrives split at its blanks, as a command line hands it over.
        dialog.importRequest(
            { path(QStringLiteral("Meldung")), QStringLiteral("A"), QStringLiteral("(1).xml"), second }, &m_data->db,
            m_book.get());

        // One chooser window per file, both of the file dialog class; only the first title is
        // checked.
        QCOMPARE(driver.classes, QStringList({ "DateiDialog", "DateiDialog" }));
        QCOMPARE(driver.titles.value(0), QStringLiteral("ViLo2008-Qt Import Dialog"));
        QCOMPARE(m_seen.size(), 2);
        QCOMPARE(m_seen.at(0).name, first);
        QCOMPARE(m_seen.at(1).name, second);
        // One chooser for the whole request, on the entry-list kind, not interactive.
        QCOMPARE(m_seen.at(0).dialog, static_cast<QWidget *>(dialog.chooser()));
        QCOMPARE(m_seen.at(1).dialog, static_cast<QWidget *>(dialog.chooser()));
        // 4 is the ID that readerOfEachFormat_data calls either entry list, which lets one setting
        // cover both the plain and the compressed file.
        QCOMPARE(m_seen.at(0).format, 4);
        QCOMPARE(m_seen.at(1).format, 4);
        QVERIFY(!m_seen.at(0).interactive);

        // No question before a run that is not interactive: the engine's report of each file alone.
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.requests.at(0).icon, MessageBox::Information);
        QVERIFY(boxes.requests.at(0).text.contains(QStringLiteral("<b>1 neue</b> Wertungsbögen übernommen")));
        // Both files were imported in argument order, so the compressed one was read as well.
        QCOMPARE(sheetNames(), QStringList({ "Bogen A", "Bogen B" }));
        QCOMPARE(surnames(), QStringList({ "Ast", "Birke" }));
        // The remembered folder is the folder of the last file accepted in the request.
        QCOMPARE(MeldeImportDialog::getImportPath(), QFileInfo(second).absolutePath());
    }

    void importPathIsStoredOnAcceptOnly()
    {
        MeldeImportDialog::setImportPath(QStringLiteral("/nowhere/old"));
        // entryFile with no entries creates the nested folder with a blank and brackets; the file
        // is then overwritten with XML cut off inside an element.
        const QString file = entryFile(QStringLiteral("Saison 2026/kaputt (alt).xml"), {});
        QVERIFY(writeBytes(file, "<Meldung><Startpositionen>"));

        RecordingResponder boxes;
        // Answers the browse button with the file set by answerFile and records the places each
        // file request offered.
        RecordingChooser browser;
        ModalDriver driver;
        // Cancelled: nothing remembered, nothing read.
        driver.then([](QWidget *dialog) {
            nameField(dialog)->setText(QStringLiteral("irgendwas.xml"));
            QVERIFY(ModalDriver::clickButton(dialog, QStringLiteral("Cancel")));
        });
        MeldeImportDialog dialog(false);
        // importFile returns false when the chooser is cancelled, just as it does when a run
        // fails.
        QVERIFY(!dialog.importFile(&m_data->db, m_book.get()));
        QCOMPARE(MeldeImportDialog::getImportPath(), QStringLiteral("/nowhere/old"));
        QCOMPARE(boxes.count(), 0);

        // Accepted through the browser, which offers the remembered folder: the file's folder is kept although
        // the run fails.
        browser.answerFile(file);
        // Browse fills the name field from the recorder, then accept() records the view and clicks
        // Ok.
        driver.then([this](QWidget *dialog) {
            button(dialog, "browse")->click();
            accept()(dialog);
        });
        QVERIFY(!dialog.importFile(&m_data->db, m_book.get()));
        QCOMPARE(browser.fileRequests.size(), 1);
        // The remembered folder is offered as a place, as a local-file URL with a trailing slash.
        QVERIFY(browser.fileRequests.at(0).places.contains(QUrl::fromLocalFile(QStringLiteral("/nowhere/old/"))));
        QCOMPARE(m_seen.value(0).name, file);
        // The folder is kept because the chooser was accepted, even though reading the file then
        // failed; it is written both to the static value and to the data file's properties.
        QCOMPARE(MeldeImportDialog::getImportPath(), QFileInfo(file).absolutePath());
        QCOMPARE(TuvoProps::instance()->getString("MELDE_IMPORT_PATH"), QFileInfo(file).absolutePath());
        // The XML error reaches the user as one critical rich-text box, wrapped in html tags.
        QCOMPARE(boxes.last().icon, MessageBox::Critical);
        QVERIFY(boxes.last().text.startsWith(QStringLiteral("<html>XML-Syntax-Error")));
        QVERIFY(boxes.last().text.endsWith(QStringLiteral("</html>")));
        QCOMPARE(m_data->countRows("starter"), 0);

        // The next run offers the new folder.
        browser.cancelFile();
        driver.then([](QWidget *dialog) {
            button(dialog, "browse")->click();
            QVERIFY(ModalDriver::clickButton(dialog, QStringLiteral("Cancel")));
        });
        QVERIFY(!dialog.importFile(&m_data->db, m_book.get()));
        // The second file request, index 1, offers the folder stored by the failed run.
        QVERIFY(browser.fileRequests.at(1).places.contains(
            QUrl::fromLocalFile(QFileInfo(file).absolutePath() + QLatin1Char('/'))));
        // No steps left over shows that every queued window actually opened, so none was skipped.
        QCOMPARE(driver.pending(), 0);
    }

    // Maps each format ID to the reader class createReader must build; the last three IDs have no
    // reader.
    void readerOfEachFormat_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("reader");
        QTest::newRow("registration") << 1 << "VaskuXmlImport";
        QTest::newRow("entry list") << 2 << "XmlImport";
        QTest::newRow("compressed entry list") << 3 << "XmlImport";
        QTest::newRow("either entry list") << 4 << "XmlImport";
        QTest::newRow("federation workbook") << 10 << "CahkImport";
        QTest::newRow("none") << 0 << "";
        QTest::newRow("pdf") << 6 << "";
        QTest::newRow("judgement table") << 8 << "";
    }

    void readerOfEachFormat()
    {
        QFETCH(int, format);
        QFETCH(QString, reader);
        RecordingResponder boxes;
        // The path need not exist for the reader to be built; ownership passes to the unique_ptr.
        std::unique_ptr<MeldeImporter> made(MeldeImportDialog::createReader(format, path(QStringLiteral("x.xml"))));
        QString kind;
        // The first matching cast names the kind; the order matters only if one of these classes
        // derives from another.
        if (dynamic_cast<VaskuXmlImport *>(made.get()))
            kind = QStringLiteral("VaskuXmlImport");
        else if (dynamic_cast<XmlImport *>(made.get()))
            kind = QStringLiteral("XmlImport");
        else if (dynamic_cast<CahkImport *>(made.get()))
            kind = QStringLiteral("CahkImport");
        QCOMPARE(kind, reader);
        // A format without a reader must give null rather than some other reader.
        QCOMPARE(made == nullptr, reader.isEmpty());
    }

    void formatWithoutReaderStopsTheRun()
    {
        const QString file = entryFile(QStringLiteral("liste.xml"),
            { single(QStringLiteral("RV Alpha"), QStringLiteral("Bogen A"), rider("Anna", "Ast")) });
        RecordingResponder boxes;
        ModalDriver driver;
        // A chooser that offers a kind no reader reads.
        driver.then([file](QWidget *dialog) {
            auto *format = dialog->findChild<TuvoDBSelector *>(QStringLiteral("format"));
            // The selector now offers only ID 6, which readerOfEachFormat_data maps to no reader.
            format->setEntries({ TuvoDBString(QStringLiteral("PDF (PDF)"), 6) });
            nameField(dialog)->setText(file);
            format->setCurrentID(6);
            QVERIFY(ModalDriver::clickButton(dialog, QStringLiteral("Ok")));
        });
        // Interactive, yet nothing to ask about without a reader.
        MeldeImportDialog dialog(true);
        // The run stops before any question, even though the dialog is interactive, because there
        // is nothing to read the file with.
        QVERIFY(!dialog.importFile(&m_data->db, m_book.get()));
        QCOMPARE(texts(boxes), QStringList { "<html>Das Format wird nicht unterstützt!</html>" });
        QCOMPARE(boxes.last().icon, MessageBox::Critical);
        QCOMPARE(boxes.last().format, Qt::RichText);
        QCOMPARE(m_data->countRows("vereine"), 0);
        // The folder is still stored, because the chooser was accepted before the reader was
        // looked for.
        QCOMPARE(MeldeImportDialog::getImportPath(), m_dir->path());
    }

    void summaryQuestionComesFirst_data()
    {
        QTest::addColumn<int>("answer");
        // Both No and a closed box (Escape) must stop the run with nothing written.
        QTest::newRow("No leaves the data file alone") << int(MessageBox::No);
        QTest::newRow("closed box") << int(MessageBox::Escape);
    }

    void summaryQuestionComesFirst()
    {
        QFETCH(int, answer);
        // A club name with markup in it, to check that the summary escapes it instead of rendering
        // it.
        Entry entry = single(QStringLiteral("RV <b>Alpha</b>"), QStringLiteral("Bogen A"), rider("Anna", "Ast"));
        const QString file = entryFile(QStringLiteral("Meldung.xml"), { entry });
        RecordingResponder boxes;
        boxes.answer({ MessageBox::StandardButton(answer) });
        ModalDriver driver;
        driver.then(choose(file));
        MeldeImportDialog dialog(true);
        // Declining the summary makes importFile return false.
        QVERIFY(!dialog.importFile(&m_data->db, m_book.get()));
        QVERIFY(m_seen.value(0).interactive);
        QCOMPARE(boxes.count(), 1);
        const MessageRequest &question = boxes.last();
        QCOMPARE(question.title, QStringLiteral("MeldungsImport"));
        QCOMPARE(question.icon, MessageBox::Information);
        QCOMPARE(question.buttons, MessageBox::Yes | MessageBox::No);
        // Yes is the default button, so Enter in the box goes on with the import.
        QCOMPARE(question.defaultButton, MessageBox::Yes);
        QCOMPARE(question.format, Qt::RichText);
        // The club's own tags come out escaped as entities; the bold part ends with a line break
        // and a blank.
        QCOMPARE(question.text,
            QStringLiteral(
                "<html><b>RV &lt;b&gt;Alpha&lt;/b&gt;<br> </b> meldet.<br><br>1 Sportler<br>1 Starter<br><br>"
                "Wollen Sie die Meldung importieren?"));
        QCOMPARE(m_data->countRows("vereine"), 0);
        QCOMPARE(m_data->countRows("sportler"), 0);
        // Even a declined run keeps the folder, since the chooser was accepted.
        QCOMPARE(MeldeImportDialog::getImportPath(), m_dir->path());

        // Set ZELMO_SCREENSHOTS to a folder to look at the question (under xvfb-run with QT_QPA_PLATFORM=xcb).
        const QString folder = qEnvironmentVariable("ZELMO_SCREENSHOTS");
        // Taken from the No row only, so the picture is saved once per run of the test.
        if (!folder.isEmpty() && answer == MessageBox::No) {
            // Rebuilds a real QMessageBox from the recorded request, converting the recorder's
            // enums by value, and shows it non-modally so it can be grabbed without waiting for an
            // answer.
            QMessageBox box(static_cast<QMessageBox::Icon>(question.icon), question.title, question.text,
                QMessageBox::StandardButtons(int(question.buttons)));
            box.setTextFormat(question.format);
            box.setDefaultButton(static_cast<QMessageBox::StandardButton>(question.defaultButton));
            box.setWindowModality(Qt::NonModal);
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            QVERIFY(box.grab().save(folder + QStringLiteral("/MeldungsImport.png")));
        }
    }

    void interactiveSwitchOfTheChooser()
    {
        const QString file = entryFile(QStringLiteral("Meldung.xml"),
            { single(QStringLiteral("RV Alpha"), QStringLiteral("Bogen A"), rider("Anna", "Ast")) });
        RecordingResponder boxes;
        // Two No answers, one for each file's summary question.
        boxes.answer({ MessageBox::No, MessageBox::No });
        ModalDriver driver;
        driver.then([this, file](QWidget *dialog) {
            // Clicking the radio switches the quiet dialog to interactive before the name is typed
            // and Ok is clicked.
            dialog->findChild<QRadioButton *>(QStringLiteral("interactive"))->click();
            choose(file)(dialog);
        });
        // The second chooser is only accepted, so its interactive state shows what the dialog kept
        // from the first.
        driver.then(accept());
        MeldeImportDialog dialog(false);
        QVERIFY(!dialog.importFile(&m_data->db, m_book.get()));
        // The chooser's choice is written back to the dialog's interactive member.
        QVERIFY(dialog.interactive);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("MeldungsImport"));

        // Once on, it stays on for the next file of the same dialog.
        QVERIFY(!dialog.importFile(&m_data->db, m_book.get()));
        QCOMPARE(m_seen.size(), 2);
        QVERIFY(m_seen.at(1).interactive);
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(m_data->countRows("sportler"), 0);
    }

    void stoppedRunWithoutReasonSaysSo()
    {
        const QString file = entryFile(QStringLiteral("Meldung.xml"),
            { single(QStringLiteral("RV Alpha"), QStringLiteral("Bogen A"), rider("Anna", "Ast")) });
        RecordingResponder boxes;
        // Yes to the summary; the new club's editor is closed and its input discarded.
        boxes.answer({ MessageBox::Yes, MessageBox::Discard });
        ModalDriver driver;
        driver.then(choose(file));
        // The club editor is closed without saving; it asks about the unsaved input, and the
        // queued Discard drops it.
        driver.then([](QWidget *editor) { button(editor, "close")->click(); });
        MeldeImportDialog dialog(true);
        QVERIFY(!dialog.importFile(&m_data->db, m_book.get()));
        QCOMPARE(driver.titles, QStringList({ "ViLo2008-Qt Import Dialog", "ViLo2008-Qt Verein" }));
        // Three boxes: the summary, the club editor's question, and the final notice that the run
        // stopped.
        QCOMPARE(boxes.count(), 3);
        QCOMPARE(boxes.requests.at(1).title, QStringLiteral("ViLo2008-Qt Verein"));
        QCOMPARE(boxes.last().icon, MessageBox::Critical);
        // With no reason given, the stop notice is the only text in the box.
        QCOMPARE(boxes.last().text, QStringLiteral("<html>Der Import wurde abgebrochen</html>"));
        QCOMPARE(m_data->countRows("vereine"), 0);
        QCOMPARE(m_data->countRows("starter"), 0);
    }

    void fullDiskStopsTheRunWithOneBox()
    {
        // Sheets with long names, so that a few fill a page of the file.
        QList<Entry> entries;
        // 40 sheets with 400 extra characters in each name, so the data file grows by pages while
        // the sheets are written.
        for (int i = 0; i < 40; ++i) {
            entries << single(QStringLiteral("RV Alpha"), QStringLiteral("Bogen %1 ").arg(i) + QString(400, 'x'),
                rider(QStringLiteral("Anna"), QStringLiteral("Ast%1").arg(i)));
        }
        const QString file = entryFile(QStringLiteral("Meldung.xml"), entries);
        // Once the first sheet is written the disk is full: the file may not grow by a single page.
        QObject disk;
        bool full = false;
        // On the first starter change only, the page limit is set to the current page count, so
        // the next write needing a new page fails. std::exchange returns false once and true on
        // every later call.
        QObject::connect(&m_data->db, &MeldeListeDB::signalStarterChanged, &disk, [this, &full] {
            if (std::exchange(full, true))
                return;
            QueryResult pages;
            QVERIFY(m_data->db.select("PRAGMA page_count;", pages));
            QVERIFY(m_data->db.exec(QStringLiteral("PRAGMA max_page_count = %1;").arg(pages.value(0, 0))));
        });
        announceSqlFailures();
        RecordingResponder boxes;
        ModalDriver driver;
        driver.then(choose(file));
        MeldeImportDialog dialog(false);
        const bool imported = dialog.importFile(&m_data->db, m_book.get());
        // On failure, prints up to 2000 characters of all box texts joined by bars.
        QVERIFY2(!imported, qPrintable(texts(boxes).join(QStringLiteral(" | ")).left(2000)));

        // One box for the whole failure, not one per sheet that failed.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MessageBox::Critical);
        const QString told = boxes.last().text;
        // A full disk in a German sentence of its own; SQLite's words stay in the log.
        QVERIFY2(told.contains(TuvoDB::diskFullText()), qPrintable(told));
        QVERIFY2(!told.contains(QStringLiteral("full")), qPrintable(told));
        // What was written before stays, and the box counts what the file holds.
        const int stored = m_data->countRows("starter");
        QVERIFY2(stored < entries.size(), qPrintable(told));
        // importedSheetIds holds the sheets that were really stored, so its size must equal the
        // table's row count.
        QCOMPARE(dialog.importedSheetIds.size(), stored);
        QVERIFY2(
            told.contains(QStringLiteral("<b>%1 neue</b> Wertungsbögen übernommen").arg(stored)), qPrintable(told));
        // All 40 athletes are counted as new and stored, since the page limit is set only once a
        // sheet has been written.
        QVERIFY2(told.contains(QStringLiteral("<b>40 neue</b> Sportler übernommen")), qPrintable(told));
        QCOMPARE(m_data->countRows("sportler"), entries.size());
        QCOMPARE(m_data->column(QStringLiteral("PRAGMA integrity_check;")), QStringList { "ok" });
        // No transaction is left open after the failed write.
        QVERIFY(!m_data->db.inTransaction());

        // Room again: the same file takes over the rest, nothing twice.
        QVERIFY(m_data->db.exec("PRAGMA max_page_count = 1073741823;"));
        boxes.clear();
        driver.then(choose(file));
        // The second run succeeds: sheets stored before count as identical, the rest as new. For
        // example, with 10 stored, the box says 30 new and 10 identical.
        QVERIFY(dialog.importFile(&m_data->db, m_book.get()));
        QCOMPARE(m_data->countRows("starter"), entries.size());
        QCOMPARE(m_data->countRows("sportler"), entries.size());
        QCOMPARE(m_data->countRows("vereine"), 1);
        // 40 distinct sheet names show that no sheet was stored twice.
        QCOMPARE(m_data->column(QStringLiteral("SELECT COUNT(DISTINCT WbName) FROM starter;")), QStringList { "40" });
        QVERIFY2(boxes.last().text.contains(
                     QStringLiteral("<b>%1 neue</b> Wertungsbögen übernommen<br><b>%2 identische</b> Wertungsbögen")
                         .arg(entries.size() - stored)
                         .arg(stored)),
            qPrintable(boxes.last().text));
    }

    void interactiveRunGoesThroughTheEditors()
    {
        // A stored club with a similar name, so the engine asks whether the imported club is that
        // one.
        m_data->addClub(QStringLiteral("RV Alpha Oststadt"), QStringLiteral("BAY"), QStringLiteral("GER"));
        const QString file = entryFile(QStringLiteral("Meldung.xml"),
            { single(QStringLiteral("RV Alpha"), QStringLiteral("Bogen A"), rider("Anna", "Ast")) });
        RecordingResponder boxes;
        // The summary: Yes. The engine's own similarity question: No, so the club goes to its editor; there the
        // user saves, the editor finds the stored club and the new one is merged into it.
        boxes.answer({ MessageBox::Yes, MessageBox::No, MessageBox::Yes });
        ModalDriver driver;
        driver.then(choose(file));
        // One save per editor: club, person, then sheet.
        driver.then(saveAndClose);
        driver.then(saveAndClose);
        driver.then(saveAndClose);
        MeldeImportDialog dialog(true);
        QVERIFY(dialog.importFile(&m_data->db, m_book.get()));

        QCOMPARE(driver.titles,
            QStringList(
                { "ViLo2008-Qt Import Dialog", "ViLo2008-Qt Verein", "ViLo2008-Qt Person", "ViLo-Qt Starter Import" }));
        QCOMPARE(driver.classes.mid(1), QStringList({ "VereinEdit", "SportlerEdit", "ACSheetEdit" }));
        // Only the stored club remains, because the imported club was merged into it.
        QCOMPARE(clubNames(), QStringList { "RV Alpha Oststadt" });
        QCOMPARE(surnames(), QStringList { "Ast" });
        QCOMPARE(sheetNames(), QStringList { "Bogen A" });
        const QString club = m_data->column(QStringLiteral("SELECT ID FROM vereine;")).value(0);
        // The athlete points at the stored club's ID.
        QCOMPARE(m_data->column(QStringLiteral("SELECT Verein FROM sportler;")), QStringList { club });
        QCOMPARE(dialog.importedSheetIds.size(), 1);
        QVERIFY(boxes.last().text.contains(QStringLiteral("<b>1 neue</b> Wertungsbögen übernommen")));
    }

    void compressedListReadForTheQuestionIsImportedWhole()
    {
        // The program's example list, compressed: the question reads it, and the run reads it again from its start.
        const QString plain = path(QString::fromLatin1(ExampleEntryListName));
        // The example list is written plain first, then read back whole for compressing.
        QVERIFY(writeExampleEntryList(plain, QDate(2022, 1, 1)));
        QFile written(plain);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString file = path(QStringLiteral("Beispielmeldung.xqz"));
        // Compressed at level 9 into an .xqz file, which the either-entry-list format reads.
        QVERIFY(writeBytes(file, qCompress(written.readAll(), 9)));
        RecordingResponder boxes;
        boxes.answer({ MessageBox::Yes });
        ModalDriver driver;
        driver.then(choose(file));
        // The new club, its four riders and their three sheets, each saved in its editor as it opens.
        for (int editor = 0; editor < 8; ++editor)
            driver.then(saveAndClose);
        MeldeImportDialog dialog(true);
        QVERIFY2(dialog.importFile(&m_data->db, m_book.get()), qPrintable(texts(boxes).join(QStringLiteral(" | "))));

        QCOMPARE(boxes.requests.value(0).title, QStringLiteral("MeldungsImport"));
        // The question counts four athletes and three sheets from the compressed list.
        QVERIFY2(boxes.requests.value(0).text.contains(QStringLiteral("4 Sportler<br>3 Starter")),
            qPrintable(boxes.requests.value(0).text));
        // Nine windows: the chooser, one club editor, four person editors and three sheet editors,
        // each queued step used once.
        QCOMPARE(driver.classes,
            QStringList({ "DateiDialog", "VereinEdit", "SportlerEdit", "SportlerEdit", "SportlerEdit", "SportlerEdit",
                "ACSheetEdit", "ACSheetEdit", "ACSheetEdit" }));
        QCOMPARE(clubNames(), QStringList { "RV Schönbühl 1908" });
        QCOMPARE(m_data->column(QStringLiteral("SELECT Vorname || ' ' || Nachname FROM sportler ORDER BY ID;")),
            QStringList({ "Anna-Lena Größer", "Jonas Weiß", "Zoë Kühn", "Mia Dürr" }));
        QCOMPARE(sheetNames(), QStringList({ "Kür Anna-Lena", "Kür Jonas", "Paarkür Dürr/Kühn" }));
        const QString club = m_data->column(QStringLiteral("SELECT ID FROM vereine;")).value(0);
        // Every athlete belongs to the one imported club.
        QCOMPARE(m_data->column(QStringLiteral("SELECT DISTINCT Verein FROM sportler;")), QStringList { club });
        QVERIFY2(boxes.last().text.contains(QStringLiteral("<b>3 neue</b> Wertungsbögen übernommen")),
            qPrintable(boxes.last().text));
        QCOMPARE(driver.pending(), 0);
    }

    void quietRunHandsFaultsToTheEditors()
    {
        // An empty surname, which the person editor names as a fault when it opens.
        Entry nameless = single(QStringLiteral("RV Alpha"), QStringLiteral("Bogen A"), rider("Anna", QString()));
        // 1999a is an exercise the rule book does not hold, so this sheet is refused and opens in
        // the sheet editor.
        Entry faulty = single(
            QStringLiteral("RV Alpha"), QStringLiteral("Bogen F"), rider("Fritz", "Fels"), { "1001a", "1999a" });
        Entry sound = single(QStringLiteral("RV Alpha"), QStringLiteral("Bogen G"), rider("Gina", "Gans"));
        const QString file = entryFile(QStringLiteral("Meldung.xml"), { nameless, faulty, sound });
        RecordingResponder boxes;
        ModalDriver driver;
        driver.then(choose(file));
        // The athlete without surname: the user types it and saves.
        driver.then([](QWidget *editor) {
            QTest::keyClicks(editor->findChild<QLineEdit *>(QStringLiteral("nachname")), QStringLiteral("Ast"));
            saveAndClose(editor);
        });
        // The faulty sheet: looked at and closed without saving.
        driver.then([&boxes](QWidget *editor) {
            // Queued only as the sheet editor opens, just before the close that asks about unsaved
            // input.
            boxes.answer({ MessageBox::Discard });
            button(editor, "close")->click();
        });
        MeldeImportDialog dialog(false);
        // Quiet mode still opens editors for faulty records, and the run as a whole succeeds.
        QVERIFY(dialog.importFile(&m_data->db, m_book.get()));
        // The person editor names the fault as it opens; the sheet editor asks before it drops the sheet.
        QCOMPARE(texts(boxes).mid(0, 2),
            QStringList({ "Der Sportler MUSS einen Namen und Vornamen haben!<br>",
                "Die Daten wurden bearbeitet, aber noch nicht gespeichert.<br><br>Was wollen Sie tun?" }));
        QCOMPARE(boxes.requests.at(1).title, QStringLiteral("ViLo-Qt Starter Import"));
        QVERIFY(boxes.last().text.contains(QStringLiteral("<b>3 neue</b> Sportler übernommen")));
        QVERIFY(boxes.last().text.contains(QStringLiteral("<b>2 neue</b> Wertungsbögen übernommen")));

        QCOMPARE(driver.titles,
            QStringList({ "ViLo2008-Qt Import Dialog", "ViLo2008-Qt Person", "ViLo-Qt Starter Import" }));
        // The surname typed in the editor is the one stored, and all three athletes are kept.
        QCOMPARE(surnames(), QStringList({ "Ast", "Fels", "Gans" }));
        // The run went on after both editors: the sound sheets are stored, the faulty one is not.
        QCOMPARE(sheetNames(), QStringList({ "Bogen A", "Bogen G" }));
        QCOMPARE(driver.pending(), 0);
    }

    void personAddedInTheEditorLeavesTheImportedAthlete()
    {
        // The club already exists, so no club editor opens and the first editor is the person
        // editor.
        m_data->addClub(QStringLiteral("RV Alpha"), QStringLiteral("BAY"), QStringLiteral("GER"));
        const QString file = entryFile(QStringLiteral("Meldung.xml"),
            { single(QStringLiteral("RV Alpha"), QStringLiteral("Bogen A"), rider("Anna", "Ast")) });
        RecordingResponder boxes;
        boxes.answer({ MessageBox::Yes });
        ModalDriver driver;
        driver.then(choose(file));
        // The imported athlete is saved; then "Neu", and a second person of another gender is typed and saved.
        driver.then([](QWidget *editor) {
            // Saves the imported athlete first, then empties the editor for a new person typed
            // below.
            saveThenNew(editor);
            QTest::keyClicks(editor->findChild<QLineEdit *>(QStringLiteral("vorname")), QStringLiteral("Bernd"));
            QTest::keyClicks(editor->findChild<QLineEdit *>(QStringLiteral("nachname")), QStringLiteral("Birke"));
            editor->findChild<QDateEdit *>(QStringLiteral("birthDate"))->setDate(QDate(1991, 2, 3));
            editor->findChild<QRadioButton *>(QStringLiteral("male"))->click();
            QTest::keyClicks(editor->findChild<QLineEdit *>(QStringLiteral("lizense")), QStringLiteral("10098765432"));
            editor->findChild<QCheckBox *>(QStringLiteral("athlete"))->click();
            saveAndClose(editor);
        });
        QList<int> shownAthletes;
        driver.then([&shownAthletes](QWidget *editor) {
            // Reads the athlete IDs the sheet editor holds, before it saves.
            shownAthletes = static_cast<ACSheetEdit *>(editor)->editedSheet().team.athletes;
            saveAndClose(editor);
        });
        MeldeImportDialog dialog(true);
        QVERIFY(dialog.importFile(&m_data->db, m_book.get()));

        QCOMPARE(driver.classes.mid(1), QStringList({ "SportlerEdit", "ACSheetEdit" }));
        QCOMPARE(surnames(), QStringList({ "Ast", "Birke" }));
        const int anna = idOf("sportler", QStringLiteral("Nachname = 'Ast'"));
        // The sheet's first athlete is the imported one; no other slot holds a positive ID, so the
        // person added in the editor was not attached.
        QCOMPARE(shownAthletes.value(0), anna);
        QVERIFY(std::none_of(shownAthletes.begin() + 1, shownAthletes.end(), [](int id) { return id > 0; }));
        // One row joining the first athlete slot, the m_w value and the sheet name checks all
        // three at once.
        QCOMPARE(m_data->column(QStringLiteral("SELECT s0 || ' ' || m_w || ' ' || WbName FROM starter;")),
            QStringList { QStringLiteral("%1 w Bogen A").arg(anna) });
        // Both persons stored in the editor are new ones of this run.
        QVERIFY2(boxes.last().text.contains(QStringLiteral("<b>2 neue</b> Sportler übernommen")),
            qPrintable(boxes.last().text));
        QVERIFY(boxes.last().text.contains(QStringLiteral("<b>1 neue</b> Wertungsbögen übernommen")));
    }

    void clubAddedInTheEditorLeavesTheImportedClub()
    {
        const QString file = entryFile(QStringLiteral("Meldung.xml"),
            { single(QStringLiteral("RV Alpha"), QStringLiteral("Bogen A"), rider("Anna", "Ast")) });
        RecordingResponder boxes;
        boxes.answer({ MessageBox::Yes });
        ModalDriver driver;
        driver.then(choose(file));
        driver.then([](QWidget *editor) {
            // Saves the imported club, then empties the editor and adds a second club with another
            // nation.
            saveThenNew(editor);
            QTest::keyClicks(editor->findChild<QLineEdit *>(QStringLiteral("name")), QStringLiteral("RC Zweite"));
            editor->findChild<NationSelector *>(QStringLiteral("nation"))->setNation("AUT");
            saveAndClose(editor);
        });
        driver.then(saveAndClose);
        driver.then(saveAndClose);
        MeldeImportDialog dialog(true);
        QVERIFY(dialog.importFile(&m_data->db, m_book.get()));

        QCOMPARE(driver.classes.mid(1), QStringList({ "VereinEdit", "SportlerEdit", "ACSheetEdit" }));
        // Both clubs are stored, the imported one first.
        QCOMPARE(clubNames(), QStringList({ "RV Alpha", "RC Zweite" }));
        const QString alpha = QString::number(idOf("vereine", QStringLiteral("Name = 'RV Alpha'")));
        // Athlete and sheet both point at the imported club, not at the one added in the editor.
        QCOMPARE(m_data->column(QStringLiteral("SELECT Verein FROM sportler;")), QStringList { alpha });
        QCOMPARE(m_data->column(QStringLiteral("SELECT Verein FROM starter;")), QStringList { alpha });
        QVERIFY2(boxes.last().text.contains(QStringLiteral("<b>2 neue</b> Vereine übernommen")),
            qPrintable(boxes.last().text));
        QVERIFY(boxes.last().text.contains(QStringLiteral("<b>1 neue</b> Sportler übernommen")));
    }

    void summaryShowsTheClubAsText_data()
    {
        QTest::addColumn<QString>("name");
        // One row per name from hostileNames, each named by its first element.
        for (const auto &row : hostileNames())
            QTest::newRow(row.first) << row.second;
    }

    void summaryShowsTheClubAsText()
    {
        QFETCH(QString, name);
        // The same name is used as club, sheet name and first name.
        const Entry entry = single(name, name, rider(name, QStringLiteral("Ast")));
        const QString file = entryFile(QStringLiteral("Meldung.xml"), { entry });
        RecordingResponder boxes;
        boxes.answer({ MessageBox::No });
        ModalDriver driver;
        driver.then(choose(file));
        MeldeImportDialog dialog(true);
        QVERIFY(!dialog.importFile(&m_data->db, m_book.get()));

        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().format, Qt::RichText);
        // Splits what the box would render into plain text, styled runs, links and a picture
        // count.
        const RichTextShown shown(boxes.last().text);
        QVERIFY2(shown.text.startsWith(name + QStringLiteral("\nmeldet.")), qPrintable(shown.text));
        // Bold as a whole: its own tags made nothing of it.
        QCOMPARE(shown.styled, QStringList { name + QStringLiteral("\n") });
        // No link and no picture may come out of the name.
        QCOMPARE(shown.links, QStringList());
        QCOMPARE(shown.pictures, 0);
    }

    void sheetWithoutAgeClassIsNamedInTheRefusal_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("Bogen A");
        for (const auto &row : hostileNames())
            QTest::newRow(row.first) << row.second;
    }

    void sheetWithoutAgeClassIsNamedInTheRefusal()
    {
        QFETCH(QString, name);
        // A sheet stored without age class is written with "AK" "?".
        Entry entry = single(QStringLiteral("RV Alpha"), name, rider("Anna", "Ast"));
        entry.ak = QStringLiteral("?");
        const QString file = entryFile(QStringLiteral("Meldung.xml"), { entry });
        RecordingResponder boxes;
        ModalDriver driver;
        driver.then(choose(file));
        MeldeImportDialog dialog(false);
        // The quiet run refuses the file with one critical box that names the sheet.
        QVERIFY(!dialog.importFile(&m_data->db, m_book.get()));
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MessageBox::Critical);
        const RichTextShown shown(boxes.last().text);
        // The sheet name is shown as plain text, with a line break before the reason.
        QCOMPARE(shown.text, name + QStringLiteral("\nkeine gültige Altersklasse (AK '?')"));
        QCOMPARE(shown.links, QStringList());
        QCOMPARE(shown.pictures, 0);
        QCOMPARE(m_data->countRows("starter"), 0);
    }

    void namesFromTheFileShownAsTextInTheRun_data()
    {
        QTest::addColumn<QString>("name");
        for (const auto &row : hostileNames())
            QTest::newRow(row.first) << row.second;
    }

    void namesFromTheFileShownAsTextInTheRun()
    {
        QFETCH(QString, name);
        // An athlete of eighty is named by the age check; an exercise outside the rule book refuses the sheet.
        EntryPerson senior = rider(name, QStringLiteral("Ast"));
        senior.year = 1946;
        const Entry entry = single(name, name, senior, { "1001a", "1999a" });
        const QString file = entryFile(QStringLiteral("Meldung.xml"), { entry });
        RecordingResponder boxes;
        ModalDriver driver;
        driver.then(choose(file));
        // The refused sheet opens in the editor: the user asks for the test report, then drops the sheet.
        driver.then([&boxes](QWidget *editor) {
            // The test button produces the report box titled Testergebnis.
            button(editor, "test")->click();
            // Discard is queued after the report, so it answers the unsaved-input question that
            // close raises.
            boxes.answer({ MessageBox::Discard });
            button(editor, "close")->click();
        });
        MeldeImportDialog dialog(false);
        QVERIFY(dialog.importFile(&m_data->db, m_book.get()));
        QCOMPARE(driver.classes.mid(1), QStringList { "ACSheetEdit" });

        QStringList reports;
        // Every box, not only the report, must render without links or pictures.
        for (const MessageRequest &box : boxes.requests) {
            const RichTextShown shown(box.text);
            QVERIFY2(shown.links.isEmpty(), qPrintable(box.text));
            QCOMPARE(shown.pictures, 0);
            if (box.title == QStringLiteral("Testergebnis"))
                reports << shown.text;
        }
        // Exactly one report, from the single click on the test button.
        QCOMPARE(reports.size(), 1);
        // The data file keeps names as its text cleaning leaves them.
        QVERIFY2(reports.first().contains(sqlSafe(name)), qPrintable(reports.first()));
        QCOMPARE(m_data->countRows("starter"), 0);
    }
};

// The moc output is included after this because the Q_OBJECT class is declared in this file.
ZELMO_TEST_MAIN(tst_MeldeImportDialog)
#include "tst_MeldeImportDialog.moc"
