/*
 * Qt Test suite that drives the training panel through the Panel helper over a database seeded by
 * TrainingFile, with checks that its lists, points, music, printing and export follow the data
 * file. Each test builds its own TrainingFile and Panel, so tests share only application-wide
 * state: the TuvoProps settings and any top-level windows, which cleanup prunes of sheet editors.
 * Dialogs, file choosers, message boxes, print dialogs and sound are caught by recording helpers
 * that each test creates before the click that would open them, so a modal window can be inspected
 * and closed instead of blocking the run. Results are checked through widget state, database row
 * counts and the pages and orientation of the PDF files written.
 */
#include "ZelmoTest.h"
#include "helper_Panel.h"
#include "helper_TrainingFile.h"

#include "ModalDriver.h"
#include "PdfInfo.h"
#include "RichTextShown.h"
#include "app/TrainingMainWindow.h"
#include "app/WertungListing.h"
#include "db/TuvoUtil.h"
#include "editors/ACSheetEdit.h"
#include "editors/ACSheetSelector.h"
#include "editors/ACTeamSelector.h"
#include "judging/WertungDialog.h"
#include "judging/WertungKeymap.h"
#include "widgets/DateiDialog.h"
#include "widgets/DisziplinArtSelector.h"
#include "widgets/TuvoComboBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Counts visible top-level windows whose meta-object class name equals className exactly, so
// subclasses under another name and hidden windows are not counted.
int openEditors(const char *className)
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), className) == 0 && widget->isVisible())
            ++count;
    }
    return count;
}

// Unlike the name test in openEditors, qobject_cast also matches subclasses of ACSheetEdit, so
// every kind of sheet editor is collected.
void closeEditors()
{
    // An editor takes its own windows with it: guard every pointer before the first delete.
    QList<QPointer<QWidget>> editors;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<ACSheetEdit *>(widget))
            editors.append(widget);
    }
    // Once an earlier delete has taken a window with it, its QPointer reads null, and deleting a
    // null pointer does nothing, so no window is freed twice.
    for (const QPointer<QWidget> &editor : editors)
        delete editor.data();
}

/** Stores the music file of the athlete or team that the team selector shows as teamText. */
bool storeMusic(const QString &teamText, const QString &file)
{
    // Writes to the application-wide TuvoProps store and returns whether the store succeeded;
    // tests call it before building Panel so the panel finds the file from the start.
    return TuvoProps::instance()->setString(TuvoProps::musicKey(teamText).constData(), file);
}

} // namespace

// Each private slot is one test function; each builds a fresh TrainingFile and Panel, and the only
// shared leftovers are settings and top-level windows.
class tst_TrainingMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs cleanup after every test function, so sheet editors left open cannot raise the
    // openEditors count of a later test.
    void cleanup() { closeEditors(); }

    // Pins down the seed: six disciplines, one single rider with one sheet in the first, and a
    // pair with three sheets under discipline 2.
    void listsTheSeededFile()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        Panel view(data);

        QCOMPARE(view.discipline()->count(), 6);
        QCOMPARE(view.discipline()->currentText(), QStringLiteral("1er Kunstrad"));
        QCOMPARE(view.team()->entries().size(), 1);
        QCOMPARE(view.sheetIds(), QList<int> { data.single });

        // The argument matches the art column of Disziplinen, as the language test renames art 2
        // and then sees that name for discipline 2.
        view.chooseDiscipline(2);
        QCOMPARE(view.teamTexts(), QStringList { QStringLiteral("Berger / Dorn") });
        // Newest first: the last stored sheet is chosen and its judgements listed.
        QCOMPARE(view.sheetIds(), QList<int>({ data.kuer2026, data.training, data.kuer2025 }));
        QCOMPARE(view.sheets()->currentID(), data.kuer2026);
        // Points are shown with a comma and two decimals; a stored value of 2345 shows as "23,45",
        // so the stored figure is in hundredths.
        QCOMPARE(view.child<QLabel>("points")->text(), QStringLiteral("12,34"));
        QVERIFY(view.child<QToolButton>("edit")->isEnabled());
        // Training judgements only: the competition's is not listed.
        QCOMPARE(view.rows()->topLevelItemCount(), 2);

        // Changing the sheet rereads its points and judgements; the training sheet has neither, so
        // "0,00" and an empty list follow.
        view.sheets()->setCurrentID(data.training);
        QCOMPARE(view.child<QLabel>("points")->text(), QStringLiteral("0,00"));
        QCOMPARE(view.rows()->topLevelItemCount(), 0);

        // A discipline without sheets empties the sheets and disables the editor.
        view.chooseDiscipline(7);
        QVERIFY(view.sheetIds().isEmpty());
        QVERIFY(view.child<QLabel>("points")->text().isEmpty());
        QVERIFY(!view.child<QToolButton>("edit")->isEnabled());
    }

    // Every change here goes straight to the database, with no action on the panel; the QTRY
    // macros poll the event loop until the panel catches up or time runs out.
    void listsFollowTheDataFile()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        Panel view(data);
        view.chooseDiscipline(2);
        QCOMPARE(view.sheets()->currentID(), data.kuer2026);

        // A new sheet of the chosen pair is listed at once; the chosen sheet stays chosen.
        const int added = data.addSheet({ data.anna, data.clara }, 2, QStringLiteral("Kür 2027"), { "2001a" });
        QVERIFY(added > 0);
        // The newest sheet heads the list, yet the chosen sheet and its two judgement rows stay as
        // they were.
        QTRY_COMPARE(view.sheetIds(), QList<int>({ added, data.kuer2026, data.training, data.kuer2025 }));
        QCOMPARE(view.sheets()->currentID(), data.kuer2026);
        QCOMPARE(view.rows()->topLevelItemCount(), 2);

        // The declared points of the chosen sheet follow a store of it, also under a new name.
        view.sheets()->setCurrentID(data.training);
        ACCompetitorData stored;
        QVERIFY(data.file.db.getACCompetitorById(stored, data.training));
        // 2345 hundredths must show as "23,45" once the panel rereads the stored record.
        stored.setGiven(2345);
        stored.setName(QStringLiteral("Training neu"));
        QVERIFY2(data.file.db.updateACCompetitor(stored), qPrintable(data.file.db.errorText()));
        QTRY_COMPARE(view.child<QLabel>("points")->text(), QStringLiteral("23,45"));
        QCOMPARE(view.sheets()->currentID(), data.training);
        QCOMPARE(view.sheets()->currentText(), QStringLiteral("Training neu"));

        // A removed sheet leaves the list.
        QVERIFY(data.file.db.removeStarter(data.kuer2025));
        QTRY_COMPARE(view.sheetIds(), QList<int>({ added, data.kuer2026, data.training }));
        QCOMPARE(view.sheets()->currentID(), data.training);

        // A new rider of the shown discipline joins the list; the chosen one stays chosen.
        view.chooseDiscipline(1);
        // The new rider has a sheet in discipline 1; the team list grows to two while the seeded
        // rider stays chosen, so the sheet list still holds only data.single.
        const int gerd
            = data.file.addAthlete(QStringLiteral("Gerd"), QStringLiteral("Adler"), data.club, 1, QDate(2011, 2, 3));
        QVERIFY(data.addSheet({ gerd }, 1, QStringLiteral("Gerds Kür"), { "1001a" }) > 0);
        QTRY_COMPARE(view.team()->entries().size(), 2);
        QCOMPARE(view.sheetIds(), QList<int> { data.single });
    }

    // 500 riders and 500 sheets make a thousand new records; the panel must reread them as a
    // batch, not once per record.
    void aBurstOfNewSheetsIsReadOnce()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        Panel view(data);
        // The spy is attached after Panel is built, so the first selection at start is not
        // counted.
        QSignalSpy reads(view.team(), &ACTeamSelector::signalTeamSelected);
        for (int i = 0; i < 500; ++i) {
            const int rider = data.file.addAthlete(
                QStringLiteral("Rider"), QStringLiteral("R%1").arg(i), data.club, 1, QDate(2010, 1, 1));
            QVERIFY(data.addSheet({ rider }, 1, QStringLiteral("Kür"), { "1001a" }) > 0);
        }
        // 501 is the one seeded rider plus the 500 added.
        QTRY_COMPARE(view.team()->entries().size(), 501);
        // One read chooses the kept team once or twice; one read per record would be a thousand.
        QVERIFY2(reads.count() <= 4, qPrintable(QString::number(reads.count())));
        QCOMPARE(view.sheetIds(), QList<int> { data.single });
    }

    // The sheet chooser must not grow to fit a long sheet name, or the whole panel would widen.
    void longSheetNameDoesNotWidenThePanel()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        Panel view(data);
        view.chooseDiscipline(2);
        QComboBox *chooser = view.sheets()->findChild<QComboBox *>();
        QVERIFY(chooser);
        const int before = chooser->sizeHint().width();
        const QString longName = QStringLiteral("Kür Berger Dorn Saison 2026 Landesmeisterschaft Vorrunde A1");
        const int added = data.addSheet({ data.anna, data.clara }, 2, longName, { "2001a" });
        QVERIFY(added > 0);
        QTRY_VERIFY(view.sheetIds().contains(added));
        view.sheets()->setCurrentID(added);
        QCOMPARE(chooser->sizeHint().width(), before);
        // The hint is narrower than the long name, so the equal width above shows the chooser did
        // not resize to its contents.
        QVERIFY(chooser->sizeHint().width() < chooser->fontMetrics().horizontalAdvance(longName));
    }

    // The panel does not import or show help itself; it hands both to the host window, which
    // counts each request.
    void importAndHelpGoToTheMainWindow()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        Panel view(data);
        view.click("import");
        view.click("help");
        QCOMPARE(view.host.imports, 1);
        QCOMPARE(view.host.helps, 1);
    }

    // The music button's checked state shows whether the chosen team has a stored music file; the
    // rider of discipline 1 has none.
    void musicButtonShowsTheTeamsFile()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        QVERIFY(storeMusic(QStringLiteral("Berger / Dorn"), QStringLiteral("/musik/kuer.mp3")));
        Panel view(data);
        auto *music = view.child<QToolButton>("music");
        QVERIFY(!music->isChecked());
        view.chooseDiscipline(2);
        QVERIFY(music->isChecked());
        view.chooseDiscipline(1);
        QVERIFY(!music->isChecked());
    }

    // Checking the button asks for a file when none is stored, unchecking keeps the file, and
    // cancelling the chooser clears it.
    void musicIsChosenKeptAndForgotten()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        Panel view(data);
        view.chooseDiscipline(2);
        auto *music = view.child<QToolButton>("music");
        RecordingChooser chooser;
        // The apostrophe checks that the path is stored and read back unchanged.
        chooser.answerFile(QStringLiteral("/musik/O'Brien.mp3"));

        view.click("music");
        QVERIFY(music->isChecked());
        QCOMPARE(chooser.fileRequests.size(), 1);
        QCOMPARE(chooser.fileRequests.last().caption, QStringLiteral("Kürmusik"));
        QCOMPARE(view.panel->readMusicFile(), QStringLiteral("/musik/O'Brien.mp3"));

        // Switching the music off keeps the file.
        view.click("music");
        QVERIFY(!music->isChecked());
        QCOMPARE(chooser.fileRequests.size(), 1);
        QCOMPARE(view.panel->readMusicFile(), QStringLiteral("/musik/O'Brien.mp3"));

        // The chooser starts at the stored file; cancelling forgets it.
        chooser.cancelFile();
        view.click("music");
        QCOMPARE(chooser.fileRequests.size(), 2);
        QCOMPARE(chooser.fileRequests.last().startPath, QStringLiteral("/musik/O'Brien.mp3"));
        QVERIFY(!music->isChecked());
        QVERIFY(view.panel->readMusicFile().isEmpty());
    }

    // With no sheet in discipline 7, print and preview must open nothing; the driver and print
    // script stand ready to close anything that opens, and their zero counts prove nothing did.
    void printAndPreviewWithoutSheetStartNoJob()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        Panel view(data);
        view.chooseDiscipline(7);
        ModalDriver driver;
        driver.then([](QWidget *dialog) { dialog->close(); });
        ScriptedPrintDialog dialogs;
        dialogs.then([](QPrintDialog &) { return int(QDialog::Rejected); });
        view.click("print");
        view.click("preview");
        QCOMPARE(dialogs.runs(), 0);
        QCOMPARE(driver.handled(), 0);
    }

    // Without a sheet the judging dialog is not opened, the host stays as it was and the three
    // seeded judgement rows are unchanged.
    void newJudgementWithoutSheetDoesNothing()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        Panel view(data);
        view.chooseDiscipline(7);
        ModalDriver driver;
        view.click("newJudgement");
        QCOMPARE(driver.handled(), 0);
        QVERIFY(!view.host.isMinimized());
        QCOMPARE(data.file.countRows("wertung"), 3);
    }

    void newJudgementRunsTheDialogWithTheStoredKeyMap()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        Panel view(data);
        // The keymap choice is read from the action's data, here 1, which the panel stores in the
        // WertungKeyMap setting.
        QAction gorlax(QStringLiteral("Gorlax"), nullptr);
        gorlax.setData(1);
        view.panel->setKeymap(&gorlax);
        QCOMPARE(TuvoProps::instance()->getInt(TuvoProps::WertungKeyMap), 1);
        view.chooseDiscipline(2);

        ModalDriver driver;
        bool minimised = false;
        int keymap = -1;
        // The handler runs while the dialog is modal, so it samples the host's state during
        // judging: the host is minimised then and restored afterwards.
        driver.then([&](QWidget *dialog) {
            minimised = view.host.isMinimized();
            auto *judging = qobject_cast<WertungDialog *>(dialog);
            keymap = judging ? judging->editor()->keymap()->keymapType() : -1;
            dialog->close();
        });
        view.click("newJudgement");
        QCOMPARE(driver.handled(), 1);
        QCOMPARE(driver.classes, QStringList { QStringLiteral("WertungDialog") });
        QVERIFY(minimised);
        QCOMPARE(keymap, int(KeymapGorlax));
        QVERIFY(!view.host.isMinimized());
    }

    // Music must wait for the started signal of the judging dialog, not its opening, and must stop
    // when the dialog closes.
    void musicStartsWithTheClock()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        QVERIFY(storeMusic(QStringLiteral("Berger / Dorn"), QStringLiteral("/musik/kuer.wav")));
        Panel view(data);
        view.chooseDiscipline(2);
        QVERIFY(view.child<QToolButton>("music")->isChecked());
        RecordingSound sounds;
        ModalDriver driver;
        QStringList atOpening;
        QStringList afterStart;
        driver.then([&](QWidget *dialog) {
            atOpening = sounds.summary();
            // Emitting started stands in for the judge starting the clock, the point at which the
            // stored music should be requested.
            emit qobject_cast<WertungDialog *>(dialog)->started();
            afterStart = sounds.summary();
            dialog->close();
        });
        view.click("newJudgement");
        QCOMPARE(driver.handled(), 1);
        QVERIFY(atOpening.isEmpty());
        QCOMPARE(afterStart, QStringList { QStringLiteral("/musik/kuer.wav") });
        QCOMPARE(sounds.requests.first().kind, SoundRequest::Music);
        // The music ends with the judging window.
        QCOMPARE(sounds.summary(), QStringList({ QStringLiteral("/musik/kuer.wav"), QStringLiteral("stop music") }));
    }

    // A failure reported by the player becomes exactly one warning box naming both the file and
    // the reason.
    void musicThatCannotBePlayedIsToldOnce()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        QVERIFY(storeMusic(QStringLiteral("Berger / Dorn"), QStringLiteral("/musik/kuer.mp3")));
        Panel view(data);
        view.chooseDiscipline(2);
        RecordingSound sounds;
        RecordingResponder boxes;
        ModalDriver driver;
        driver.then([&](QWidget *dialog) {
            emit qobject_cast<WertungDialog *>(dialog)->started();
            // The player reports the file it cannot decode.
            QCOMPARE(sounds.requests.size(), 1);
            // Checks that the request carries a failure callback before calling it.
            QVERIFY(sounds.requests.first().failed);
            sounds.requests.first().failed(QStringLiteral("Format nicht unterstützt"));
            dialog->close();
        });
        view.click("newJudgement");
        QCOMPARE(driver.handled(), 1);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MessageBox::Warning);
        QVERIFY2(boxes.last().text.contains(QStringLiteral("/musik/kuer.mp3")), qPrintable(boxes.last().text));
        QVERIFY(boxes.last().text.contains(QStringLiteral("Format nicht unterstützt")));
    }

    // Each row takes its name and value from hostileNames, as pairs of row tag and text.
    void musicFailureShowsFileAndReasonAsText_data()
    {
        QTest::addColumn<QString>("name");
        for (const auto &row : hostileNames())
            QTest::newRow(row.first) << row.second;
    }

    // The warning box uses rich text, so a file name or reason containing markup must still appear
    // literally, with only the file name styled.
    void musicFailureShowsFileAndReasonAsText()
    {
        QFETCH(QString, name);
        TrainingFile data;
        QVERIFY(data.ok);
        // A file of that name, and a player whose reason quotes it.
        const QString file = QStringLiteral("/musik/") + name + QStringLiteral(".mp3");
        const QString reason = QStringLiteral("Kein Decoder für ") + name;
        QVERIFY(storeMusic(QStringLiteral("Berger / Dorn"), file));
        Panel view(data);
        view.chooseDiscipline(2);
        RecordingSound sounds;
        RecordingResponder boxes;
        ModalDriver driver;
        driver.then([&](QWidget *dialog) {
            emit qobject_cast<WertungDialog *>(dialog)->started();
            QCOMPARE(sounds.requests.size(), 1);
            sounds.requests.first().failed(reason);
            dialog->close();
        });
        view.click("newJudgement");
        QCOMPARE(driver.handled(), 1);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().format, Qt::RichText);
        // RichTextShown parses the box text into the visible text, the styled runs, links and
        // pictures, so any markup in the name would show up as extra styling, links or pictures.
        const RichTextShown shown(boxes.last().text);
        QCOMPARE(shown.text, QStringLiteral("Die Kürmusik %1 kann nicht abgespielt werden.\n%2").arg(file, reason));
        QCOMPARE(shown.styled, QStringList { file });
        QCOMPARE(shown.links, QStringList());
        QCOMPARE(shown.pictures, 0);
    }

    // A sheet with judgements is not edited in place: after an information box, a copy opens as a
    // new sheet with ID 0.
    void editButtonOpensTheSheetOrACopy()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        Panel view(data);
        view.chooseDiscipline(2);
        RecordingResponder boxes;

        // "Kür 2026" has judgements: the notice, then a copy (a new sheet, ID 0).
        view.click("edit");
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().icon, MessageBox::Information);
        QVERIFY(boxes.last().text.contains(QStringLiteral("<b>Kopie</b>")));
        QVERIFY(TuvoDialog::findDialog("ACSheetEdit", 0));
        QVERIFY(!TuvoDialog::findDialog("ACSheetEdit", data.kuer2026));

        // A sheet without judgements opens itself, and only once.
        view.sheets()->setCurrentID(data.training);
        view.click("edit");
        view.click("edit");
        QCOMPARE(boxes.count(), 1);
        QVERIFY(TuvoDialog::findDialog("ACSheetEdit", data.training));
        QCOMPARE(openEditors("ACSheetEdit"), 2);
    }

    // Only checked rows are deleted, after a Yes to the question: the table drops from three rows
    // to two and the listing from two to one.
    void deleteAsksAndDeletesTheCheckedJudgements()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        Panel view(data);
        view.chooseDiscipline(2);
        QCOMPARE(view.rows()->topLevelItemCount(), 2);
        view.rows()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        RecordingResponder boxes;
        boxes.answer({ MessageBox::Yes });

        view.click("delete");
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(data.file.countRows("wertung"), 2);
        QCOMPARE(view.rows()->topLevelItemCount(), 1);
    }

    // Scoring sheets give one portrait page per judgement; the training sheet puts both judgements
    // on one landscape page.
    void printPaintsOnePortraitSheetPerJudgement_data()
    {
        QTest::addColumn<bool>("checkBoth");
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("two checked, scoring sheets") << true << QStringLiteral("scoringSheet") << 2 << false;
        // With nothing checked, only the current row, made current in the test as row 1, is
        // printed.
        QTest::newRow("current only, scoring sheet") << false << QStringLiteral("scoringSheet") << 1 << false;
        QTest::newRow("two checked, training sheet") << true << QStringLiteral("trainingSheet") << 1 << true;
    }

    void printPaintsOnePortraitSheetPerJudgement()
    {
        QFETCH(bool, checkBoth);
        QFETCH(QString, form);
        QFETCH(int, pages);
        QFETCH(bool, landscape);
        TrainingFile data;
        QVERIFY(data.ok);
        Panel view(data);
        view.chooseDiscipline(2);
        view.rows()->setCurrentItem(view.rows()->topLevelItem(1));
        if (checkBoth) {
            for (int i = 0; i < 2; ++i)
                view.rows()->topLevelItem(i)->setCheckState(0, Qt::Checked);
        }
        // The print form is chosen by the object name of its radio button.
        view.panel->findChild<QRadioButton *>(form)->setChecked(true);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("druck.pdf"));
        ScriptedPrintDialog dialogs;
        // The print dialog is accepted with a PostScript output name, while the pages are then
        // counted in the PDF file the chooser answers.
        dialogs.then([&](QPrintDialog &dialog) {
            dialog.printer()->setOutputFileName(dir.filePath(QStringLiteral("druck.ps")));
            return int(QDialog::Accepted);
        });
        RecordingChooser chooser;
        chooser.answerFile(pdf);

        view.click("print");
        QCOMPARE(dialogs.runs(), 1);
        // pdfInfo returns the Pages field as text, hence the number is compared as a string.
        QCOMPARE(pdfInfo(pdf, QStringLiteral("Pages")), QString::number(pages));
        for (int page = 1; page <= pages; ++page)
            QCOMPARE(pdfPageIsLandscape(pdf, page), landscape);
    }

    // Two checked judgements must make a two-page preview; the page count is read from the
    // QPrintPreviewWidget named preview.
    void previewShowsTheSelection()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        Panel view(data);
        view.chooseDiscipline(2);
        for (int i = 0; i < 2; ++i)
            view.rows()->topLevelItem(i)->setCheckState(0, Qt::Checked);
        ModalDriver driver;
        int pages = -1;
        driver.then([&pages](QWidget *dialog) {
            if (auto *preview = dialog->findChild<QPrintPreviewWidget *>(QStringLiteral("preview")))
                pages = preview->pageCount();
            dialog->close();
        });
        view.click("preview");
        QCOMPARE(driver.classes, QStringList { QStringLiteral("PrintPreview") });
        QCOMPARE(pages, 2);
    }

    void exportWithNothingSelectedAsksFirst()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        Panel view(data);
        view.chooseDiscipline(2);
        // With no current row and nothing checked the selection is empty, which is the case export
        // asks about.
        view.rows()->setCurrentItem(nullptr);
        QVERIFY(view.listing()->selectedIDs().isEmpty());
        RecordingResponder boxes;
        boxes.answer({ MessageBox::No });
        ModalDriver driver;

        view.click("export");
        QCOMPARE(boxes.count(), 1);
        // No is the default button, and answering No opens no file dialog.
        QCOMPARE(boxes.last().defaultButton, MessageBox::No);
        QVERIFY(boxes.last().text.contains(QStringLiteral("keine Wertungen ausgewählt")));
        QCOMPARE(driver.handled(), 0);
    }

    void exportWritesTheChosenKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fileName");
        // An empty kind leaves the format the dialog preselects, which must write CSV.
        QTest::newRow("CSV, preselected") << QString() << QStringLiteral("kuer.csv");
        QTest::newRow("PDF, landscape whatever the print form")
            << QStringLiteral("PDF Wertungsexport") << QStringLiteral("kuer.pdf");
    }

    void exportWritesTheChosenKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fileName);
        TrainingFile data;
        QVERIFY(data.ok);
        Panel view(data);
        view.chooseDiscipline(2);
        for (int i = 0; i < 2; ++i)
            view.rows()->topLevelItem(i)->setCheckState(0, Qt::Checked);
        QTemporaryDir dir;
        const QString target = dir.filePath(fileName);
        ModalDriver driver;
        driver.then([&](QWidget *dialog) {
            if (!kind.isEmpty()) {
                // The combo box of the format choice sits inside the widget named format and is
                // chosen by its visible text.
                auto *format = dialog->findChild<QWidget *>(QStringLiteral("format"))->findChild<QComboBox *>();
                format->setCurrentIndex(format->findText(kind));
            }
            dialog->findChild<QLineEdit *>(QStringLiteral("fileName"))->setText(target);
            // Pressing Ok writes the export to the name typed into fileName.
            ModalDriver::clickButton(dialog, QStringLiteral("Ok"));
        });

        view.click("export");
        QCOMPARE(driver.classes, QStringList { QStringLiteral("DateiDialog") });
        QVERIFY(QFile::exists(target));
        if (fileName.endsWith(QLatin1String(".csv"))) {
            QFile csv(target);
            QVERIFY(csv.open(QIODevice::ReadOnly));
            const QList<QByteArray> lines = csv.readAll().split('\n');
            // QByteArray::split also counts the empty piece after a final newline; the fifth line
            // is the column header row.
            QCOMPARE(lines.size(), 41);
            QCOMPARE(lines.at(4), QByteArray(" Nr;Nr.;;wert;T;%;X;~;|;O;T;%;X;~;|;O"));
        } else {
            QCOMPARE(pdfInfo(target, QStringLiteral("Pages")), QStringLiteral("1"));
            // The PDF export is landscape whatever print form the panel has chosen.
            QVERIFY(pdfPageIsLandscape(target, 1));
        }
    }

    void namesFromTheFileShownAsText_data()
    {
        QTest::addColumn<QString>("name");
        for (const auto &row : hostileNames())
            QTest::newRow(row.first) << row.second;
    }

    // Names with markup go into a club, a rider and a sheet name, and must reach every widget as
    // plain text.
    void namesFromTheFileShownAsText()
    {
        QFETCH(QString, name);
        TrainingFile data;
        QVERIFY(data.ok);
        const int club = data.file.addClub(name);
        const int rider = data.file.addAthlete(name, QStringLiteral("Zeller"), club, 1, QDate(2010, 5, 1));
        // The 1850 here comes back as "18,50" in the points label below.
        ACCompetitorData record = data.file.makeSheet(club, { rider }, 1, 2, 3, 1850, name);
        const int sheet = data.file.db.insertACCompetitor(record);
        QVERIFY(club > 0 && rider > 0 && sheet > 0);
        Panel view(data);
        // The data file keeps names as its text cleaning leaves them.
        const QString stored = sqlSafe(name);

        // The rider is chosen as the user does, in the list.
        QComboBox *riders = view.team()->findChild<QComboBox *>();
        const QStringList texts = view.teamTexts();
        int index = 0;
        // Matching by contains allows for other text around the rider's name in the entry.
        while (index < texts.size() && !texts.at(index).contains(stored + QStringLiteral(" Zeller")))
            ++index;
        QVERIFY2(index < texts.size(), qPrintable(texts.join(QLatin1Char('|'))));
        // Setting the index on the inner combo box goes through the same signals as a user's
        // choice.
        riders->setCurrentIndex(index);
        QCOMPARE(view.sheets()->currentID(), sheet);
        QCOMPARE(view.sheets()->findChild<QComboBox *>()->currentText(), stored);
        auto *points = view.child<QLabel>("points");
        QCOMPARE(points->text(), QStringLiteral("18,50"));
        QCOMPARE(points->textFormat(), Qt::PlainText);
        // namesReadAsMarkup lists the widgets under the host that would read the stored name as
        // markup; none may.
        QCOMPARE(namesReadAsMarkup(&view.host, stored), QStringList());
    }

    // A new rule book that renames discipline 2 is opened and a LanguageChange event sent; the
    // panel must reread the disciplines, keep the chosen sheet and retitle the first tab.
    void languageChangeListsTheNewBooksDisciplines()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        Panel view(data);
        view.chooseDiscipline(2);
        RuleBookOptions english;
        english.extraSql << QStringLiteral("UPDATE Disziplinen SET name = 'Pairs' WHERE art = 2;");
        const QString bookFile = data.file.dir.filePath(QStringLiteral("Rulebook.ldb"));
        QVERIFY(writeRuleBook(bookFile, QDate(2024, 1, 1), english));
        // The old book is closed before the new file is opened in its place.
        data.book.close();
        QVERIFY(data.book.open(bookFile, true));

        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(view.panel, &change);
        QCOMPARE(view.discipline()->currentText(), QStringLiteral("Pairs"));
        QCOMPARE(view.sheets()->currentID(), data.kuer2026);
        QCOMPARE(view.child<QTabWidget>("tabs")->tabText(0), view.listing()->listName());
    }

    void panelAsTheTrainerSeesIt()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        Panel view(data);
        view.chooseDiscipline(2);
        view.rows()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        // The window must be exposed before its width is checked and a screenshot taken.
        QVERIFY(QTest::qWaitForWindowExposed(&view.host));
        QVERIFY(view.host.width() > 400);
        // A screenshot is saved only when ZELMO_SCREENSHOTS names a folder; otherwise the test
        // checks only the width.
        const QString folder = qEnvironmentVariable("ZELMO_SCREENSHOTS");
        if (!folder.isEmpty())
            QVERIFY(view.host.grab().save(folder + QStringLiteral("/TrainingPanel.png")));
    }
};

ZELMO_TEST_MAIN(tst_TrainingMainWindow)
#include "tst_TrainingMainWindow.moc"
