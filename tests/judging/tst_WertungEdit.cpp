/*
 * Tests WertungEdit, the editor of the judging screen, on sheets of a fresh JudgingFile. It covers
 * what a new or stored judgement shows, and how keys move between rows and take the state from new
 * through running and finish requested to closed. It also covers how clock signals colour and
 * record minute marks, and how printing, deleting, correcting and a language change behave. Each
 * test wraps the editor in a Screen from helper_WertungScreen, then sends keys, clicks buttons or
 * emits clock signals. It then reads labels, table cells, the editor's state and the rows stored
 * in the file. Message boxes, print dialogs and file choosers are scripted, so no test waits on a
 * user.
 */
#include "ZelmoTest.h"
#include "helper_WertungScreen.h"

#include "JudgingFile.h"
#include "ManualTime.h"
#include "PdfInfo.h"
#include "RichTextShown.h"
#include "SqlFailures.h"
#include "db/TuvoUtil.h"
#include "judging/ElidedLabel.h"
#include "judging/RoutineClock.h"
#include "judging/WertungEdit.h"
#include "judging/WertungKeymap.h"
#include "judging/WertungTable.h"
#include "judging/ZelmoClock.h"
#include "sheets/ACCompetitorSheet.h"

#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

// Each test slot gets a fresh file holding a default ten-slot sheet named Kür.
class TestWertungEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newJudgementShowsTheSheet();
    void stepUebung_data();
    void stepUebung();
    void nextOnTheERowRequestsTheFinish();
    void minuteMarks_data();
    void minuteMarks();
    void warningColour();
    void storedJudgementShownClosedWithItsSheet();
    void judgementOfAnotherStartNumberRefused();
    void correctionReopensAndStores();
    void printRefusedWhileRunning();
    void printWritesOnePageOfTheClosedJudgement();
    void cancelledPrintPrintsNothing();
    void deleteNewJudgementClosesWithoutQuestion();
    void deleteRunningJudgementAsks_data();
    void deleteRunningJudgementAsks();
    void deleteRefusalShowsTheReasonAsText_data();
    void deleteRefusalShowsTheReasonAsText();
    void summaryLabelsStandUnderTheirColumns();
    void headerShowsNamesAsText_data();
    void headerShowsNamesAsText();
    void textsAndTrafficLight();
    void languageChangeSetsTheTextsAgain();

private:
    int judgeAndClose(JudgingFile &data, int sheet);

    std::unique_ptr<JudgingFile> m_data;
    int m_sheet = 0;
};

void TestWertungEdit::initTestCase()
{
    // Registered by name before any test, so that signals and spies can carry Wertung_t values.
    qRegisterMetaType<Wertung_t>("Wertung_t");
}

void TestWertungEdit::init()
{
    m_data = std::make_unique<JudgingFile>();
    QVERIFY(m_data->ready);
    m_sheet = m_data->addSheet(kTenSlots, 0, QStringLiteral("Kür"));
    QVERIFY(m_sheet > 0);
}

void TestWertungEdit::cleanup()
{
    m_data.reset();
}

// Puts two Qs on row 1 of the given sheet, finishes and closes the judgement, and returns its
// stored ID, or −1 if it did not close. The Screen is destroyed on return, leaving only the file's
// row.
int TestWertungEdit::judgeAndClose(JudgingFile &data, int sheet)
{
    Screen screen(data, sheet);
    screen.key(Qt::Key_Down);
    screen.key(Qt::Key_Q);
    screen.key(Qt::Key_Q);
    // Row 31 is the E row; Down from it requests the finish and Right closes.
    screen.edit->table()->selectRow(31);
    screen.key(Qt::Key_Down);
    screen.key(Qt::Key_Right);
    return screen.edit->state() == ACJudgementData::StateClosed ? screen.edit->judgement().ID : -1;
}

void TestWertungEdit::newJudgementShowsTheSheet()
{
    const int sheet = m_data->addSheet({ "1001a", "1020a" }, 0, QStringLiteral("Pflicht"));
    // 17 is the start number shown in the header.
    Screen screen(*m_data, sheet, 17);
    WertungEdit &edit = *screen.edit;
    QCOMPARE(edit.state(), int(ACJudgementData::StateNew));
    QCOMPARE(screen.label("startNumberLabel")->text(), QStringLiteral("17"));
    QCOMPARE(screen.label("nameLabel")->text(), QStringLiteral("Pflicht"));
    QCOMPARE(screen.label("clubLabel")->text(), QStringLiteral("RV Musterstadt"));
    QCOMPARE(screen.label("pointsLabel")->text(), QStringLiteral("5,30"));
    // With no entries made yet, the result equals the sheet's points.
    QCOMPARE(screen.label("resultLabel")->text(), QStringLiteral("5,30"));
    // Row 0 is the A row, so the second slot, 1020a, stands on row 2.
    QCOMPARE(cellText(edit.table(), 2, WertungTable::ColNumber), QStringLiteral("1020a"));
    QCOMPARE(edit.table()->currentRow(), 0);
    QVERIFY(!screen.button("releaseButton")->isEnabled());
    QVERIFY(edit.keymap()->isEnabled());
    QCOMPARE(edit.clock()->maximum(), 480u);
    // The session runs on the same routine clock that the editor shows.
    QCOMPARE(edit.session()->clock(), edit.clock()->routine());

    // Without a start number, the label stays empty.
    Screen unnumbered(*m_data, sheet);
    QCOMPARE(unnumbered.label("startNumberLabel")->text(), QString());
}
void TestWertungEdit::stepUebung_data()
{
    // Up from the E row (31) lands on 10, the last of the ten slots' rows; Up on row 0 neither
    // moves nor announces anything.
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("plus");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("announced");

    QTest::newRow("next exercise") << 4 << true << 5 << true;
    QTest::newRow("E row back to the last exercise") << 31 << false << 10 << true;
    QTest::newRow("back on the A row does nothing") << 0 << false << 0 << false;
}

void TestWertungEdit::stepUebung()
{
    QFETCH(int, from);
    QFETCH(bool, plus);
    QFETCH(int, to);
    QFETCH(bool, announced);
    Screen screen(*m_data, m_sheet);
    WertungEdit &edit = *screen.edit;
    // A row chosen on the table is the session's current row, and the session's moves show on the table.
    edit.table()->selectRow(from);
    QCOMPARE(edit.session()->currentRow(), from);
    // Counts currentUebung announcements from the key alone, not from the selection above.
    QSignalSpy current(&edit, &WertungEdit::currentUebung);
    screen.key(plus ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(edit.table()->currentRow(), to);
    QCOMPARE(edit.session()->currentRow(), to);
    QCOMPARE(current.size(), announced ? 1 : 0);
    if (announced)
        QCOMPARE(current.first().at(0).toInt(), to);
}

void TestWertungEdit::nextOnTheERowRequestsTheFinish()
{
    ManualTime time;
    Screen screen(*m_data, m_sheet);
    WertungEdit &edit = *screen.edit;
    // The clock starts at 75; the finish request copies that reading into the judgement.
    edit.clock()->start(75);
    edit.table()->selectRow(31);
    screen.key(Qt::Key_Down);
    QCOMPARE(edit.state(), int(ACJudgementData::StateWaiting));
    QCOMPARE(edit.judgement().times.total, 75);
    QCOMPARE(screen.keymapStatus(), QStringLiteral("Zum Abschließen '->' drücken"));
    // Five seconds pass before Right; closing stops the clock and takes its reading again, 75 + 5
    // = 80.
    time.advance(5000);
    screen.key(Qt::Key_Right);
    QCOMPARE(edit.state(), int(ACJudgementData::StateClosed));
    QVERIFY(!edit.clock()->isRunning());
    QCOMPARE(edit.judgement().times.total, 80);
}
void TestWertungEdit::minuteMarks_data()
{
    QTest::addColumn<int>("minute");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("recorded");
    // From minute 5 on, the mark background changes from white to #ffb8b8. times has a mark for
    // each of minutes 1 to 6, which records the current row; minute 7 colours the background but
    // fills none of them.
    QTest::newRow("minute 4") << 4 << "#ffffff" << true;
    QTest::newRow("minute 5") << 5 << "#ffb8b8" << true;
    QTest::newRow("minute 7") << 7 << "#ffb8b8" << false;
}

void TestWertungEdit::minuteMarks()
{
    QFETCH(int, minute);
    QFETCH(QString, colour);
    QFETCH(bool, recorded);
    Screen screen(*m_data, m_sheet);
    WertungEdit &edit = *screen.edit;
    edit.table()->selectRow(7);
    emit edit.clock()->minute(minute);
    QCOMPARE(edit.table()->markBackground().color().name(), colour);
    const ACJudgementTimes &times = edit.judgement().times;
    for (int k = 1; k <= 6; ++k)
        QCOMPARE(int(times.mark(k)), recorded && k == minute ? 7 : 0);
    // A new sheet shows white mark columns again.
    QVERIFY(edit.setCompetitorData(m_sheet, 0, 0));
    QCOMPARE(edit.table()->markBackground().color().name(), QStringLiteral("#ffffff"));
}

void TestWertungEdit::warningColour()
{
    Screen screen(*m_data, m_sheet);
    // Achtung turns the mark background yellow.
    emit screen.edit->clock()->Achtung();
    QCOMPARE(screen.edit->table()->markBackground().color(), QColor(Qt::yellow));
}

void TestWertungEdit::storedJudgementShownClosedWithItsSheet()
{
    const int other = m_data->addSheet({ "1002a", "1018a" }, 0, QStringLiteral("Zweite"));
    // Judged on a second sheet, so the loaded judgement must bring its own sheet rather than keep
    // m_sheet's.
    const int id = judgeAndClose(*m_data, other);
    QVERIFY(id > 0);

    Screen screen(*m_data, m_sheet);
    WertungEdit &edit = *screen.edit;
    // The name label then shows Zweite: the judgement's own sheet is displayed, not the one passed
    // in.
    QVERIFY(edit.setCompetitorData(m_sheet, 5, id));
    QCOMPARE(edit.state(), int(ACJudgementData::StateClosed));
    QCOMPARE(screen.label("startNumberLabel")->text(), QStringLiteral("5"));
    QCOMPARE(screen.label("nameLabel")->text(), QStringLiteral("Zweite"));
    QCOMPARE(cellText(edit.table(), 1, WertungTable::ColX), QStringLiteral("2"));
    QCOMPARE(screen.label("xTotalLabel")->text(), QStringLiteral("2"));
    QCOMPARE(screen.label("resultLabel")->text(), QStringLiteral("4,10"));
    QVERIFY(screen.button("releaseButton")->isEnabled());
    QVERIFY(!edit.keymap()->isEnabled());
    QCOMPARE(screen.keymapStatus(), QStringLiteral("Wertungsbogen ist abgeschlossen"));

    // Keys do nothing to a closed judgement.
    screen.key(Qt::Key_Q);
    // AbzugAusf stays at 40, two Qs at 20 each; the extra Q changed nothing.
    QCOMPARE(m_data->storedInt(QStringLiteral("AbzugAusf"), id), 40);
}

void TestWertungEdit::judgementOfAnotherStartNumberRefused()
{
    Screen screen(*m_data, m_sheet, 4);
    WertungEdit &edit = *screen.edit;
    QSignalSpy full(&edit, &WertungEdit::fullWertung);
    ACJudgementData foreign;
    foreign.WbID = m_sheet;
    foreign.Startnummer = 5;
    foreign.State = ACJudgementData::StateRunning;
    foreign.marks[3].S = 2;
    // A judgement for start number 5 on a screen for 4 is refused: fullWertung fires once and the
    // S total stays empty.
    edit.setJudgement(foreign);
    QCOMPARE(full.size(), 1);
    QCOMPARE(screen.label("sTotalLabel")->text(), QString());

    foreign.Startnummer = 4;
    // With the matching number the judgement is taken as given, and fullWertung does not fire
    // again.
    edit.setJudgement(foreign);
    QCOMPARE(full.size(), 1);
    QCOMPARE(screen.label("sTotalLabel")->text(), QStringLiteral("2"));
    QCOMPARE(cellText(edit.table(), 3, WertungTable::ColStrich), QStringLiteral("2"));
    // Running, so correcting is not offered.
    QVERIFY(!screen.button("releaseButton")->isEnabled());
    edit.statusRequest();
    // statusRequest answers with one more fullWertung.
    QCOMPARE(full.size(), 2);
}

void TestWertungEdit::correctionReopensAndStores()
{
    Screen screen(*m_data, m_sheet);
    WertungEdit &edit = *screen.edit;
    screen.key(Qt::Key_E);
    edit.table()->selectRow(31);
    screen.key(Qt::Key_Down);
    screen.key(Qt::Key_Right);
    QCOMPARE(edit.state(), int(ACJudgementData::StateClosed));
    const int id = edit.judgement().ID;
    QCOMPARE(m_data->storedInt(QStringLiteral("State"), id), 4);

    QVERIFY(screen.button("releaseButton")->isEnabled());
    // Korrigieren reopens the judgement to finish requested (3), stores that state at once and
    // hands the keys back, so Right can close it again.
    QTest::mouseClick(screen.button("releaseButton"), Qt::LeftButton);
    QCOMPARE(edit.state(), int(ACJudgementData::StateWaiting));
    QCOMPARE(m_data->storedInt(QStringLiteral("State"), id), 3);
    QCOMPARE(screen.keymapStatus(), QStringLiteral("Zum Abschließen '->' drücken"));
    QVERIFY(edit.keymap()->isEnabled());
    QVERIFY(!screen.button("releaseButton")->isEnabled());
}

void TestWertungEdit::printRefusedWhileRunning()
{
    Screen screen(*m_data, m_sheet);
    screen.key(Qt::Key_Q);
    RecordingResponder boxes;
    QSignalSpy printed(screen.edit, &WertungEdit::WertungPrinted);
    // A running judgement cannot be printed: one warning and no WertungPrinted.
    screen.edit->print();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("Zelmo-Qt Wertung"));
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QCOMPARE(boxes.last().text,
        QStringLiteral("Eine unvollständige Wertung kann nicht gedruckt werden!<br> <b>Schließen Sie die Wertung erst "
                       "ab!</b>"));
    QCOMPARE(printed.size(), 0);

    // A new judgement cannot be printed either.
    Screen fresh(*m_data, m_sheet);
    // A new judgement is refused with the same kind of warning.
    fresh.edit->print();
    QCOMPARE(boxes.count(), 2);
}

void TestWertungEdit::printWritesOnePageOfTheClosedJudgement()
{
    Screen screen(*m_data, m_sheet);
    WertungEdit &edit = *screen.edit;
    screen.key(Qt::Key_Down);
    screen.key(Qt::Key_R);
    edit.table()->selectRow(31);
    screen.key(Qt::Key_Down);
    screen.key(Qt::Key_Right);
    QCOMPARE(edit.state(), int(ACJudgementData::StateClosed));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("wertung.pdf"));
    ScriptedPrintDialog dialogs;
    // Accepts the print dialog (1) after pointing the printer at a .ps file.
    dialogs.then([&dir](QPrintDialog &printDialog) {
        printDialog.printer()->setOutputFileName(dir.filePath(QStringLiteral("wertung.ps")));
        return 1;
    });
    RecordingChooser chooser;
    chooser.answerFile(pdf);
    QSignalSpy printed(&edit, &WertungEdit::WertungPrinted);
    edit.print();
    QCOMPARE(dialogs.runs(), 1);
    QCOMPARE(printed.size(), 1);
    // The PDF the chooser answers with must hold a single portrait page.
    QCOMPARE(pdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("1"));
    QVERIFY(!pdfPageIsLandscape(pdf, 1));
    // After printing, the sheet's judgement list is empty.
    QVERIFY(edit.sheet()->judgements.isEmpty());
}

void TestWertungEdit::cancelledPrintPrintsNothing()
{
    Screen screen(*m_data, m_sheet);
    screen.edit->table()->selectRow(31);
    screen.key(Qt::Key_Down);
    screen.key(Qt::Key_Right);
    // The user cancels after a while: no printer trouble to report.
    ManualTime time;
    ScriptedPrintDialog dialogs;
    // Returning 0 rejects the dialog after two seconds on the manual clock.
    dialogs.then([&time](QPrintDialog &) {
        time.advance(2000);
        return 0;
    });
    QSignalSpy printed(screen.edit, &WertungEdit::WertungPrinted);
    screen.edit->print();
    QCOMPARE(dialogs.runs(), 1);
    QCOMPARE(printed.size(), 0);
}

void TestWertungEdit::deleteNewJudgementClosesWithoutQuestion()
{
    Screen screen(*m_data, m_sheet);
    screen.window.show();
    // The file's bytes before the click; a new judgement has no row, so deleting it must not write
    // to the file at all.
    const QByteArray before = [this] {
        QFile file(m_data->file.path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    RecordingResponder boxes;
    QTest::mouseClick(screen.button("deleteButton"), Qt::LeftButton);
    QCOMPARE(boxes.count(), 0);
    QVERIFY(!screen.window.isVisible());
    // No question is asked: the window hides and the judgement is broken off.
    QCOMPARE(screen.edit->state(), int(ACJudgementData::StateBrokenOff));
    QFile file(m_data->file.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestWertungEdit::deleteRunningJudgementAsks_data()
{
    // NoButton: nothing queued, the box answers with its default button as Enter does.
    QTest::addColumn<int>("answer");
    // deleted is true only for an explicit Yes; Enter and Escape keep the judgement, like No.
    QTest::addColumn<bool>("deleted");
    QTest::newRow("yes") << int(MessageBox::Yes) << true;
    QTest::newRow("no") << int(MessageBox::No) << false;
    QTest::newRow("enter") << int(MessageBox::NoButton) << false;
    QTest::newRow("escape") << int(MessageBox::Escape) << false;
}

void TestWertungEdit::deleteRunningJudgementAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    Screen screen(*m_data, m_sheet);
    screen.window.show();
    screen.key(Qt::Key_W);
    const int id = screen.edit->judgement().ID;
    QVERIFY(id > 0);
    const auto fileBytes = [this] {
        QFile file(m_data->file.path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = fileBytes();
    RecordingResponder boxes;
    // An answer is queued only when the box should not fall back to its default.
    if (answer != MessageBox::NoButton)
        boxes.answer({ MessageBox::StandardButton(answer) });
    QTest::mouseClick(screen.button("deleteButton"), Qt::LeftButton);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("Zelmo-Qt Wertung"));
    QCOMPARE(boxes.last().text,
        QStringLiteral("Sie haben Eingaben vorgenommen!<br><br> <b>Wollen Sie die Wertung wirklich löschen?</b>"));
    QCOMPARE(boxes.last().buttons, MessageBox::Yes | MessageBox::No);
    QCOMPARE(boxes.last().defaultButton, MessageBox::No);
    QCOMPARE(m_data->file.countRows("wertung"), deleted ? 0 : 1);
    // A refused delete leaves the file byte for byte as it was.
    if (!deleted)
        QCOMPARE(fileBytes(), before);
    QCOMPARE(screen.edit->state(), int(deleted ? ACJudgementData::StateBrokenOff : ACJudgementData::StateRunning));
    QCOMPARE(screen.window.isVisible(), !deleted);
}

void TestWertungEdit::deleteRefusalShowsTheReasonAsText_data()
{
    QTest::addColumn<QString>("name");
    for (const auto &row : hostileNames())
        QTest::newRow(row.first) << row.second;
}

void TestWertungEdit::deleteRefusalShowsTheReasonAsText()
{
    QFETCH(QString, name);
    announceSqlFailures();
    // Another program's rule refuses the removal with a reason that quotes a name.
    QVERIFY(m_data->file.db.exec(
        QStringLiteral("CREATE TRIGGER keep_judgements BEFORE DELETE ON wertung BEGIN SELECT RAISE(ABORT, %1); END;")
            .arg(sqlQuote(name))));
    Screen screen(*m_data, m_sheet);
    screen.window.show();
    screen.key(Qt::Key_Q);
    QVERIFY(screen.edit->judgement().ID > 0);
    RecordingResponder boxes;
    // Yes confirms the delete question; the second box is the refusal.
    boxes.answer({ MessageBox::Yes });

    QTest::mouseClick(screen.button("deleteButton"), Qt::LeftButton);
    QCOMPARE(boxes.count(), 2);
    const MessageRequest &refusal = boxes.last();
    QCOMPARE(refusal.icon, MessageBox::Warning);
    // Plain text, so a name that carries markup shows as literal characters.
    QCOMPARE(refusal.format, Qt::PlainText);
    QVERIFY2(refusal.text.startsWith(QStringLiteral("Löschen nicht möglich:\n")), qPrintable(refusal.text));
    QVERIFY2(refusal.text.contains(name), qPrintable(refusal.text));
    // The row survives the refused delete.
    QCOMPARE(m_data->file.countRows("wertung"), 1);
}

void TestWertungEdit::summaryLabelsStandUnderTheirColumns()
{
    Screen screen(*m_data, m_sheet);
    WertungTable *table = screen.edit->table();
    // A bigger font changes column widths and row height, and the summary labels must follow both.
    QFont bigger = table->font();
    bigger.setPointSize(bigger.pointSize() + 6);
    table->setFont(bigger);
    QCOMPARE(screen.label("difficultyLabel")->width(), table->columnWidth(WertungTable::ColPercent));
    QCOMPARE(screen.label("oTotalLabel")->width(), table->columnWidth(WertungTable::ColX));
    QCOMPARE(screen.label("xTotalLabel")->height(), table->rowHeight(0));
}

void TestWertungEdit::headerShowsNamesAsText_data()
{
    QTest::addColumn<QString>("name");
    for (const auto &row : hostileNames())
        QTest::newRow(row.first) << row.second;
    QTest::newRow("sheet name in markup") << QStringLiteral("<u>Kür</u> <b>Fett</b>");
}

void TestWertungEdit::headerShowsNamesAsText()
{
    QFETCH(QString, name);
    // The name as the sheet's and as its club's, as a file written elsewhere may bring them.
    const int club = m_data->file.addClub(name);
    const int athlete
        = m_data->file.addAthlete(QStringLiteral("Lena"), QStringLiteral("Berg"), club, 2, QDate(1995, 5, 5));
    ACCompetitorData record = m_data->file.makeSheet(club, { athlete }, 1, 2, 3, 0, QStringLiteral("Kür"));
    record.setFigure(0, QStringLiteral("1001a"));
    const int sheet = m_data->file.db.insertACCompetitor(record);
    QVERIFY(sheet > 0);
    const QString rename
        = QStringLiteral("UPDATE %1 SET WbName = ?1 WHERE ID = ?2;").arg(QLatin1String(ACCompetitorData::TableName));
    // Written straight through SQL with bound parameters, so the name reaches the file exactly as
    // given.
    QVERIFY(m_data->file.db.exec(rename.toUtf8().constData(), { SqlValue(name), SqlValue(qint64(sheet)) }));
    Screen screen(*m_data, sheet);
    // As wide as the judging screen asks to be: a name of usual length is shown whole.
    screen.window.resize(screen.window.sizeHint());
    screen.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen.window));

    // The names as the data file's layers read them (they clean names of quotes and ampersands).
    ACCompetitorData storedSheet;
    QVERIFY(m_data->file.db.getACCompetitorById(storedSheet, sheet));
    Club storedClub;
    QVERIFY(m_data->file.db.getVerein(storedClub, club));
    // The markup itself reaches the screen's labels.
    for (const QString &stored : { storedSheet.name, storedClub.Name })
        QCOMPARE(stored.contains(QLatin1Char('<')), name.contains(QLatin1Char('<')));
    const QList<QPair<const char *, QString>> shown { { "nameLabel", storedSheet.name },
        { "clubLabel", storedClub.Name } };
    for (const auto &expected : shown) {
        auto *label = qobject_cast<ElidedLabel *>(screen.label(expected.first));
        QVERIFY2(label, expected.first);
        // Plain text, shown whole and without a tooltip, since nothing is cut at the window's
        // hinted width.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), expected.second);
        QCOMPARE(label->shownText(), expected.second);
        QVERIFY2(label->toolTip().isEmpty(), qPrintable(label->toolTip()));
    }
    for (const char *objectName : { "startNumberLabel", "categoryLabel", "pointsLabel" })
        QCOMPARE(screen.label(objectName)->textFormat(), Qt::PlainText);
}

void TestWertungEdit::textsAndTrafficLight()
{
    Screen screen(*m_data, m_sheet);
    QCOMPARE(screen.button("releaseButton")->text(), QStringLiteral("Korrigieren"));
    QCOMPARE(screen.button("deleteButton")->text(), QStringLiteral("Abort"));
    QCOMPARE(screen.button("closeButton")->text(), QStringLiteral("Close"));
    QLabel *light = screen.label("startNumberLabel");
    // true paints the start number label's background #ff4040 and false #00e900; autofill makes
    // the colour visible.
    screen.edit->setAmpel(true);
    QCOMPARE(light->palette().color(light->backgroundRole()), QColor("#ff4040"));
    QVERIFY(light->autoFillBackground());
    screen.edit->setAmpel(false);
    QCOMPARE(light->palette().color(light->backgroundRole()), QColor("#00e900"));
    // Turning both off hides the number and points columns.
    screen.edit->displayUebung(false);
    screen.edit->displayZiffer(false);
    QVERIFY(screen.edit->table()->isColumnHidden(WertungTable::ColNumber));
    QVERIFY(screen.edit->table()->isColumnHidden(WertungTable::ColPoints));
}

void TestWertungEdit::languageChangeSetsTheTextsAgain()
{
    Screen screen(*m_data, m_sheet);
    // Texts are cleared by hand, so only the LanguageChange event below can bring them back.
    screen.button("releaseButton")->setText(QString());
    screen.label("categoryLabel")->setText(QString());
    screen.edit->table()->item(1, WertungTable::ColText)->setText(QString());
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(screen.edit, &change);
    QCOMPARE(screen.button("releaseButton")->text(), QStringLiteral("Korrigieren"));
    QCOMPARE(screen.label("categoryLabel")->text(), QStringLiteral("1er Kunstrad Elite Frauen"));
    // The table's exercise text comes back along with the button and label texts.
    QCOMPARE(cellText(screen.edit->table(), 1, WertungTable::ColText), QStringLiteral("Kreis vorwärts"));
}

ZELMO_TEST_MAIN(TestWertungEdit)
#include "tst_WertungEdit.moc"
