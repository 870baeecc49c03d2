/*
 * Tests ReglementViewer in two forms: a search panel built over a competitor sheet and a
 * discipline selector, and a standalone window built over a rule book alone. initTestCase writes
 * one generated rule book into a temporary folder and adds the letter variant 1017a. It also makes
 * that folder the working directory and writes a long rule text with an anchor for 1017b, so every
 * later test opens the same file and the window's browser finds its text. Panel tests type into
 * the point and text fields, press the button or tick the hide boxes, then read the numbers listed
 * by the child UebungViewer named "uebungen". Window tests check searching on a discipline choice
 * and on a number prefix, which members each form lacks, and scrolling of the rule text when a row
 * is pressed.
 */
#include "ZelmoTest.h"

#include "db/Competition.h"
#include "rulebook/ReglementDB.h"
#include "rulebook/views/ReglementBrowser.h"
#include "rulebook/views/ReglementViewer.h"
#include "rulebook/views/UebungViewer.h"
#include "rulebookgen/RuleBookGenerator.h"
#include "sheets/ACCompetitorSheet.h"
#include "widgets/DisziplinArtSelector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QValidator>

namespace {

/**
 * The search panel over a rule book, an empty sheet and a selector of the
 * book's disciplines with the first one chosen.
 */
struct SearchPanel
{
    // Members are built in declaration order, so book exists when open runs here. Sheet, selector
    // and panel are built only after the open, which lets the selector read the opened book's
    // disciplines.
    explicit SearchPanel(const QString &bookFile) : opened(book.open(bookFile, true)) { }

    ReglementDB book;
    // A constructor cannot fail a test, so each test checks this flag with QVERIFY before it uses
    // the panel.
    const bool opened;
    ACCompetitorSheet sheet { nullptr, &book, Competition() };
    DisziplinArtSelector selector { nullptr, book.getDisziplinen(), 1, true };
    ReglementViewer panel { nullptr, &sheet, &selector };
};

// Returns column 0 of every top-level row of the "uebungen" list in display order. Without that
// list it returns the single entry "<no list>", so a comparison with an expected list, even an
// empty one, fails instead of passing.
QStringList shownNumbers(const ReglementViewer &viewer)
{
    const auto *list = viewer.findChild<UebungViewer *>(QStringLiteral("uebungen"));
    QStringList numbers;
    if (!list)
        return { QStringLiteral("<no list>") };
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        numbers << list->topLevelItem(i)->text(0);
    return numbers;
}

/** Replaces the text of a line edit the way a user would and presses Return in it. */
void typeAndReturn(QLineEdit *field, const QString &text)
{
    // Clearing through selection and Delete key events makes the field change as under real
    // typing, so the validator and maximum length apply to the new text. Return then starts the
    // search.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

void chooseDiscipline(DisziplinArtSelector &selector, int index)
{
    // Takes the first combo box child of the selector. A failed QVERIFY returns from this helper
    // only, but the failure is still recorded for the running test.
    auto *combo = selector.findChild<QComboBox *>();
    QVERIFY(combo);
    combo->setCurrentIndex(index);
}

} // namespace

class TestReglementViewer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void panelFilters_data();
    void panelFilters();
    void searchButtonRuns();
    void pointFieldsTakeOnlyPoints_data();
    void pointFieldsTakeOnlyPoints();
    void sharedPointsValidator_data();
    void sharedPointsValidator();
    void hidesSheetExercises_data();
    void hidesSheetExercises();
    void disciplineChangeWaitsForSearch();
    void withoutDisciplineNothingMatches();
    void withoutRuleBookNothingIsShown();
    void failedQueryKeepsResult();

    void windowListsSelectedDiscipline();
    void windowNumberPrefixIgnoresDiscipline();
    void windowTextSearch();
    void windowPanelMembersStayEmpty();
    void pressingRowShowsExplanation();

private:
    // Holds the rule book and the rule text; with Qt's default auto-remove the folder is deleted
    // together with the test object.
    QTemporaryDir m_dir;
    // Each test opens this one file with its own ReglementDB, so tests do not share an open
    // database.
    QString m_book;
};

void TestReglementViewer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_book = m_dir.filePath(QStringLiteral("Reglement.ldb"));
    RuleBookOptions options;
    // A letter variant beside 1017b, so that hiding whole exercise groups shows.
    options.extraSql << QStringLiteral("INSERT INTO uebungen VALUES ('1017a', 'Spirale vorwärts', 2.90);");
    QString error;
    QVERIFY2(writeRuleBook(m_book, QDate(2022, 1, 1), options, &error), qPrintable(error));
    // The browser of the window loads the rule text of the language folder.
    QDir::setCurrent(m_dir.path());
    // The relative paths here resolve against the folder just made current.
    QVERIFY(QDir().mkpath(QStringLiteral("DE")));
    QFile text(QStringLiteral("DE/Reglement.html"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    QByteArray html = "<html><body>";
    // Two hundred paragraphs make the text taller than the browser, so jumping to the anchor in
    // paragraph 150 moves the scroll bar away from 0, which pressingRowShowsExplanation checks.
    for (int i = 0; i < 200; ++i)
        html += (i == 150 ? "<p><a name=\"1017b\"></a>Spirale</p>" : "<p>Regeln</p>");
    // The file is closed and flushed when text leaves scope at the end of this function, before
    // any test reads it.
    text.write(html + "</body></html>");
}

void TestReglementViewer::panelFilters_data()
{
    QTest::addColumn<int>("discipline"); // index in the selector
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("expected");

    // All expected lists are in ascending number order, the order in which shownNumbers reads the
    // panel's rows.
    const QStringList all1 { "1001a", "1001b", "1002a", "1017a", "1017b", "1018a", "1020a", "1101a", "1205a" };
    QTest::newRow("everything of discipline 1") << 0 << ""
                                                << ""
                                                << "" << all1;
    QTest::newRow("discipline 2") << 1 << ""
                                  << ""
                                  << ""
                                  << QStringList { "2001a", "2002a", "2101aa", "2401a", "2402a", "2405a", "2410a" };
    QTest::newRow("text") << 0 << "Spirale"
                          << ""
                          << "" << QStringList { "1017a", "1017b", "1018a" };
    QTest::newRow("text with quote") << 0 << "'Schnecke'"
                                     << ""
                                     << "" << QStringList { "1017b" };
    QTest::newRow("text ignores case of letters") << 0 << "drehung"
                                                  << ""
                                                  << "" << QStringList { "1101a", "1205a" };
    // A comma is accepted as the decimal separator here, and a point in the next row.
    QTest::newRow("from 2,5") << 0 << ""
                              << "2,5"
                              << "" << QStringList { "1017a", "1017b", "1018a", "1020a", "1205a" };
    QTest::newRow("to 2.00") << 0 << ""
                             << ""
                             << "2.00" << QStringList { "1001a", "1001b", "1002a" };
    // A bare whole number such as "2" is only Intermediate for the shared validator (see
    // sharedPointsValidator), so these bounds end in a separator to be Acceptable.
    QTest::newRow("from 2 to 3") << 0 << ""
                                 << "2,"
                                 << "3," << QStringList { "1002a", "1017a", "1018a", "1101a", "1205a" };
    QTest::newRow("text and points") << 0 << "Spirale"
                                     << "2,6"
                                     << "3,0" << QStringList { "1017a" };
    // Spirale matches three exercises of discipline 1 but none of discipline 2, so the text search
    // stays inside the chosen discipline.
    QTest::newRow("text of other discipline") << 1 << "Spirale"
                                              << ""
                                              << "" << QStringList {};
}

void TestReglementViewer::panelFilters()
{
    QFETCH(int, discipline);
    QFETCH(QString, text);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, expected);

    ReglementDB book;
    QVERIFY(book.open(m_book, true));
    ACCompetitorSheet sheet(nullptr, &book, Competition());
    DisziplinArtSelector selector(nullptr, book.getDisziplinen(), 1, true);
    // The discipline is set before the panel exists; the panel reads the selector when it
    // searches.
    chooseDiscipline(selector, discipline);
    ReglementViewer panel(nullptr, &sheet, &selector);

    // The bounds are typed without Return; only the Return in the text field runs the search,
    // which reads all three fields.
    QTest::keyClicks(panel.findChild<QLineEdit *>(QStringLiteral("wertVon")), from);
    QTest::keyClicks(panel.findChild<QLineEdit *>(QStringLiteral("wertBis")), to);
    typeAndReturn(panel.findChild<QLineEdit *>(QStringLiteral("sucheText")), text);
    QCOMPARE(shownNumbers(panel), expected);
}

void TestReglementViewer::searchButtonRuns()
{
    SearchPanel search(m_book);
    QVERIFY(search.opened);
    ReglementViewer &panel = search.panel;
    QVERIFY(shownNumbers(panel).isEmpty()); // the panel does not search on its own

    auto *button = panel.findChild<QPushButton *>(QStringLiteral("suchen"));
    QVERIFY(button);
    QVERIFY(button->isDefault());
    QTest::keyClicks(panel.findChild<QLineEdit *>(QStringLiteral("sucheText")), QStringLiteral("Kreis"));
    // The text was typed without Return, so the Kreis result can only come from the button click.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(shownNumbers(panel), (QStringList { "1001a", "1001b" }));
}

void TestReglementViewer::pointFieldsTakeOnlyPoints_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("comma") << "2,5"
                           << "2,5";
    QTest::newRow("point") << "12.75"
                           << "12.75";
    QTest::newRow("letters refused") << "2a,5"
                                     << "2,5";
    QTest::newRow("three places refused") << "123"
                                          << "12";
    QTest::newRow("at most five characters") << "12,345"
                                             << "12,34";
}

void TestReglementViewer::pointFieldsTakeOnlyPoints()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    // Without sheet and selector the panel still builds its point fields, which is all this test
    // needs.
    ReglementViewer panel(nullptr, nullptr, nullptr);
    auto *field = panel.findChild<QLineEdit *>(QStringLiteral("wertVon"));
    QVERIFY(field);
    // keyClicks passes each character through the validator, so a refused one is dropped while
    // later ones still go in: "2a,5" keeps "2,5", a third whole digit stops "123" at "12", and the
    // five-character limit stops "12,345" at "12,34".
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), kept);
}

void TestReglementViewer::sharedPointsValidator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    const int acceptable = QValidator::Acceptable;
    const int intermediate = QValidator::Intermediate;
    const int invalid = QValidator::Invalid;
    QTest::newRow("comma") << "12,34" << acceptable;
    QTest::newRow("point") << "1.5" << acceptable;
    QTest::newRow("separator alone") << "," << acceptable;
    QTest::newRow("bar as separator") << "3|25" << acceptable;
    QTest::newRow("no separator yet") << "12" << intermediate;
    QTest::newRow("empty") << "" << intermediate;
    QTest::newRow("three whole digits") << "123,4" << invalid;
    QTest::newRow("three places") << "1,234" << invalid;
    QTest::newRow("letter") << "1a,5" << invalid;
    QTest::newRow("minus") << "-1,5" << invalid;
    QTest::newRow("two separators") << "1,2,3" << invalid;
}

void TestReglementViewer::sharedPointsValidator()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    QValidator *validator = pointsRangeValidator();
    QVERIFY(validator);
    // A second call returns the same instance, so one validator serves every field.
    QCOMPARE(pointsRangeValidator(), validator);
    // The cursor sits at the end, as after typing the whole text.
    int position = text.size();
    // Only the state is compared; validate may also adjust text and position.
    QCOMPARE(int(validator->validate(text, position)), state);

    // Both fields of the panel use the one shared validator.
    ReglementViewer panel(nullptr, nullptr, nullptr);
    for (const char *name : { "wertVon", "wertBis" }) {
        auto *field = panel.findChild<QLineEdit *>(QLatin1String(name));
        QVERIFY(field);
        QCOMPARE(field->validator(), static_cast<const QValidator *>(validator));
    }
}

void TestReglementViewer::hidesSheetExercises_data()
{
    QTest::addColumn<bool>("hideOwn");
    QTest::addColumn<bool>("hideGroups");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("both unchecked") << false << false << QStringList { "1017a", "1017b", "1018a" };
    // Figures 1001a, 1017b and 1018a are on the sheet. Hiding own exercises drops 1017b and 1018a
    // from the Spirale result and leaves 1017a.
    QTest::newRow("own exercises") << true << false << QStringList { "1017a" };
    // Hiding groups also drops 1017a, whose group 1017 has 1017b on the sheet, so nothing of the
    // Spirale result remains.
    QTest::newRow("exercise groups") << false << true << QStringList {};
    QTest::newRow("both") << true << true << QStringList {};
}

void TestReglementViewer::hidesSheetExercises()
{
    QFETCH(bool, hideOwn);
    QFETCH(bool, hideGroups);
    QFETCH(QStringList, expected);

    ReglementDB book;
    QVERIFY(book.open(m_book, true));
    ACCompetitorData competitor;
    QVERIFY(competitor.setFigure(0, QStringLiteral("1001a")));
    QVERIFY(competitor.setFigure(4, QStringLiteral("1017b")));
    QVERIFY(competitor.setFigure(5, QStringLiteral("1018a")));
    ACCompetitorSheet sheet(nullptr, competitor, &book, Competition());
    DisziplinArtSelector selector(nullptr, book.getDisziplinen(), 1, true);
    ReglementViewer panel(nullptr, &sheet, &selector);

    auto *own = panel.findChild<QCheckBox *>(QStringLiteral("nichtImBogen"));
    auto *groups = panel.findChild<QCheckBox *>(QStringLiteral("gruppeNichtImBogen"));
    QVERIFY(own && groups);
    QVERIFY(!own->isChecked() && !groups->isChecked());
    // The click lands five pixels from the left edge at half height rather than in the widget's
    // centre.
    if (hideOwn)
        QTest::mouseClick(own, Qt::LeftButton, {}, QPoint(5, own->height() / 2));
    if (hideGroups)
        QTest::mouseClick(groups, Qt::LeftButton, {}, QPoint(5, groups->height() / 2));
    // Confirms the clicks really toggled the boxes, so an empty result cannot come from an
    // unticked box.
    QCOMPARE(own->isChecked(), hideOwn);
    QCOMPARE(groups->isChecked(), hideGroups);

    typeAndReturn(panel.findChild<QLineEdit *>(QStringLiteral("sucheText")), QStringLiteral("Spirale"));
    QCOMPARE(shownNumbers(panel), expected);

    // The list is read at every search: an exercise taken off the sheet shows again.
    sheet.competitor.setFigure(4, QString());
    typeAndReturn(panel.findChild<QLineEdit *>(QStringLiteral("sucheText")), QStringLiteral("Spirale"));
    // Only 1017b is checked, since its return is what proves the sheet is read again. The other
    // rows still depend on the ticked boxes of the current data row.
    QCOMPARE(shownNumbers(panel).contains(QStringLiteral("1017b")), true);
}

void TestReglementViewer::disciplineChangeWaitsForSearch()
{
    SearchPanel search(m_book);
    QVERIFY(search.opened);
    ReglementViewer &panel = search.panel;
    auto *text = panel.findChild<QLineEdit *>(QStringLiteral("sucheText"));
    typeAndReturn(text, QStringLiteral("kreis"));
    QCOMPARE(shownNumbers(panel), (QStringList { "1001a", "1001b" }));

    chooseDiscipline(search.selector, 2); // 4er Kunstrad
    // Choosing a discipline alone leaves the old result in place.
    QCOMPARE(shownNumbers(panel), (QStringList { "1001a", "1001b" }));
    // Return repeats the search for "kreis" in the newly chosen discipline, which yields 4001a.
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(shownNumbers(panel), (QStringList { "4001a" }));
}

void TestReglementViewer::withoutDisciplineNothingMatches()
{
    ReglementDB book;
    QVERIFY(book.open(m_book, true));
    ACCompetitorSheet sheet(nullptr, &book, Competition());
    // A selector without disciplines reports 0; so does a panel without selector.
    DisziplinArtSelector selector(nullptr, {}, 1, true);
    QCOMPARE(selector.getDiszi(), 0);
    ReglementViewer panel(nullptr, &sheet, &selector);
    // An empty text lists a whole discipline (see the first panelFilters row), so an empty result
    // shows that discipline 0 matches nothing.
    typeAndReturn(panel.findChild<QLineEdit *>(QStringLiteral("sucheText")), QString());
    QVERIFY(shownNumbers(panel).isEmpty());

    ReglementViewer bare(nullptr, &sheet, nullptr);
    typeAndReturn(bare.findChild<QLineEdit *>(QStringLiteral("sucheText")), QString());
    QVERIFY(shownNumbers(bare).isEmpty());
}

void TestReglementViewer::withoutRuleBookNothingIsShown()
{
    // The sheet gets no rule book, and the selector gets the disciplines of a ReglementDB that was
    // never opened.
    ACCompetitorSheet sheet(nullptr, nullptr, Competition());
    DisziplinArtSelector selector(nullptr, ReglementDB().getDisziplinen(), 1, true);
    ReglementViewer panel(nullptr, &sheet, &selector);
    typeAndReturn(panel.findChild<QLineEdit *>(QStringLiteral("sucheText")), QString());
    QVERIFY(shownNumbers(panel).isEmpty());
}

void TestReglementViewer::failedQueryKeepsResult()
{
    SearchPanel search(m_book);
    QVERIFY(search.opened);
    ReglementViewer &panel = search.panel;
    auto *text = panel.findChild<QLineEdit *>(QStringLiteral("sucheText"));
    typeAndReturn(text, QStringLiteral("Steiger"));
    // Steiger leaves exactly one match, so the kept result is easy to tell apart from a Kreis
    // result.
    QCOMPARE(shownNumbers(panel), QStringList { "1020a" });

    // With the book closed, the Kreis query cannot return rows; the earlier 1020a row staying
    // shows that a failed query leaves the list as it was instead of clearing it.
    search.book.close();
    typeAndReturn(text, QStringLiteral("Kreis"));
    QCOMPARE(shownNumbers(panel), QStringList { "1020a" });
}

void TestReglementViewer::windowListsSelectedDiscipline()
{
    ReglementDB book;
    QVERIFY(book.open(m_book, true));
    // Built from the book alone, the viewer becomes a top-level window and lists discipline 1 at
    // once, without any search.
    ReglementViewer window(nullptr, &book);
    QVERIFY(window.isWindow());
    QVERIFY(window.windowTitle().contains(QStringLiteral("ViLo2008-Qt")));
    QVERIFY(!window.windowIcon().isNull());
    QVERIFY(window.minimumWidth() >= 640);
    QVERIFY(window.findChild<ReglementBrowser *>(QStringLiteral("erlaeuterung")));
    QCOMPARE(shownNumbers(window),
        (QStringList { "1001a", "1001b", "1002a", "1017a", "1017b", "1018a", "1020a", "1101a", "1205a" }));

    // Choosing a discipline searches at once.
    const QList<QRadioButton *> buttons = window.findChildren<QRadioButton *>();
    QCOMPARE(buttons.size(), 6);
    QRadioButton *unicycles = nullptr;
    for (QRadioButton *button : buttons)
        if (button->text() == QStringLiteral("4er Einrad"))
            unicycles = button;
    QVERIFY(unicycles);
    // Unlike the panel's selector, a radio button click searches at once, and 5001a replaces the
    // discipline 1 list.
    QTest::mouseClick(unicycles, Qt::LeftButton, {}, QPoint(5, unicycles->height() / 2));
    QCOMPARE(shownNumbers(window), QStringList { "5001a" });
}

void TestReglementViewer::windowNumberPrefixIgnoresDiscipline()
{
    ReglementDB book;
    QVERIFY(book.open(m_book, true));
    ReglementViewer window(nullptr, &book);
    auto *number = window.findChild<QLineEdit *>(QStringLiteral("sucheNummer"));
    QVERIFY(number);
    // Six characters fit the longest number form, such as "2101aa".
    QCOMPARE(number->maxLength(), 6);
    typeAndReturn(number, QStringLiteral("12"));
    // "12" lists only 1205a, the single number starting with 12.
    QCOMPARE(shownNumbers(window), QStringList { "1205a" });
    typeAndReturn(number, QStringLiteral("2"));
    // "2" lists discipline 2 exercises although discipline 1 is still selected, so the prefix
    // search ignores the selected discipline.
    QCOMPARE(shownNumbers(window), (QStringList { "2001a", "2002a", "2101aa", "2401a", "2402a", "2405a", "2410a" }));
}

void TestReglementViewer::windowTextSearch()
{
    ReglementDB book;
    QVERIFY(book.open(m_book, true));
    ReglementViewer window(nullptr, &book);
    auto *text = window.findChild<QLineEdit *>(QStringLiteral("sucheText"));
    QVERIFY(text);
    typeAndReturn(text, QStringLiteral("Platz"));
    // Platz matches 1101a and 1205a in the selected discipline 1.
    QCOMPARE(shownNumbers(window), (QStringList { "1101a", "1205a" }));
}

void TestReglementViewer::windowPanelMembersStayEmpty()
{
    ReglementDB book;
    QVERIFY(book.open(m_book, true));
    ReglementViewer window(nullptr, &book);
    // The window has no check boxes or point fields of the panel.
    QVERIFY(!window.findChild<QCheckBox *>(QStringLiteral("nichtImBogen")));
    QVERIFY(!window.findChild<QLineEdit *>(QStringLiteral("wertVon")));

    ACCompetitorSheet sheet(nullptr, &book, Competition());
    ReglementViewer panel(nullptr, &sheet, nullptr);
    // The panel in turn has neither the number field nor the rule text browser of the window.
    QVERIFY(!panel.findChild<QLineEdit *>(QStringLiteral("sucheNummer")));
    QVERIFY(!panel.findChild<ReglementBrowser *>());
}

void TestReglementViewer::pressingRowShowsExplanation()
{
    ReglementDB book;
    QVERIFY(book.open(m_book, true));
    ReglementViewer window(nullptr, &book);
    // The window must be shown and sized so that rows have screen rectangles and the browser can
    // scroll.
    window.resize(700, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *list = window.findChild<UebungViewer *>(QStringLiteral("uebungen"));
    auto *text = window.findChild<QTextBrowser *>();
    QVERIFY(list && text);
    // The rule text starts at its top, so any later positive value comes from the row press.
    QCOMPARE(text->verticalScrollBar()->value(), 0);

    QTreeWidgetItem *row = list->findItems(QStringLiteral("1017b"), Qt::MatchExactly).value(0);
    QVERIFY(row);
    // Scrolling first makes the row visible, so its rectangle is valid for the press.
    list->scrollToItem(row);
    // A press alone, without release, must be enough to move the rule text.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
    // The browser scrolled toward the 1017b anchor, which sits in paragraph 150 of the text
    // written in initTestCase.
    QVERIFY(text->verticalScrollBar()->value() > 0);
}

ZELMO_TEST_MAIN(TestReglementViewer)
#include "tst_ReglementViewer.moc"
