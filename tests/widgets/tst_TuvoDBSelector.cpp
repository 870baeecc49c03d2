/*
 * Checks the TuvoDBSelector widget through its combo box, its optional edit, remove and sort
 * buttons and the signals it emits to its owner. Most tests fill the selector with kSheets or with
 * entries built by named(), pick an entry by ID, then drive it through a button, a key, the wheel
 * or a direct call. A QSignalSpy records the announcements, and a RecordingResponder records every
 * message box the selector would show. Owner-side handlers are lambdas connected to the selector's
 * question signals. Each handler writes its answer into the QString& the signal passes, and that
 * answer decides whether the selector stores, inserts, removes, warns or asks.
 */
#include "RichTextShown.h"
#include "SelectorEditing.h"
#include "ZelmoTest.h"

#include "widgets/TuvoComboBox.h"
#include "widgets/TuvoDBSelector.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWheelEvent>

namespace {

// Shared fixture list, in this order on purpose, so tests can reach entries by index: index 1 is
// "Training" with ID 12, index 3 is "Pflicht" with ID 14. ID 0 on "neu" is the entry the tests
// treat as not yet stored.
const QList<TuvoDBString> kSheets { { QStringLiteral("Kür 2026"), 11 }, { QStringLiteral("Training"), 12 },
    { QStringLiteral("neu"), 0 }, { QStringLiteral("Pflicht"), 14 } };

// Gives each text the ID 100 plus its position, so {"Anna", "Bert"} becomes Anna/100 and Bert/101;
// the tests derive expected IDs from an index this way.
QList<TuvoDBString> named(const QStringList &texts)
{
    QList<TuvoDBString> list;
    for (int i = 0; i < texts.size(); ++i)
        list.append(TuvoDBString(texts.at(i), 100 + i));
    return list;
}

// Finds a button by object name anywhere below the selector; the result is null when the flags did
// not build that button.
QPushButton *button(const TuvoDBSelector &selector, const char *name)
{
    return selector.findChild<QPushButton *>(QString::fromLatin1(name));
}

/** The IDs announced by idSelected, in order. */
QList<int> announcedIds(const QSignalSpy &spy)
{
    // Reads argument 0 of each recorded emission; sortOrder() also uses this for the int that
    // sortOrderChanged carries.
    QList<int> ids;
    for (const QList<QVariant> &arguments : spy)
        ids.append(arguments.at(0).toInt());
    return ids;
}

/** The texts of the entries announced by entrySelected, "<null>" for none. */
QStringList announcedTexts(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &arguments : spy) {
        // The signal carries a pointer, so a null entry is possible and becomes "<null>" rather
        // than being dereferenced.
        const auto *entry = arguments.at(0).value<const TuvoDBString *>();
        texts.append(entry ? entry->text() : QStringLiteral("<null>"));
    }
    return texts;
}

/** Answers one of the selector's questions with a fixed text and counts the questions. */
struct Answerer
{
    // Number of times the connected signal fired, so a test can prove the selector never asked the
    // owner.
    int calls = 0;
    // Left as a null QString unless a test sets it, so by default each question is answered with
    // an empty text.
    QString answer;

    /** The answer goes into the signal's first text; further arguments stay as they come. */
    template<typename... More> void listen(TuvoDBSelector &selector, void (TuvoDBSelector::*signal)(QString &, More...))
    {
        // The selector is the connection context, so the connection lives as long as the selector;
        // the lambda captures this, so the Answerer must stay alive while the selector can still
        // emit.
        QObject::connect(&selector, signal, &selector, [this](QString &text) {
            ++calls;
            text = answer;
        });
    }
};

/** A selector with the edit button, filled and ready for editing, shown so keys reach it. */
struct EditFixture
{
    // Built with both edit and remove buttons, so rename paths and removal paths can share one
    // fixture.
    TuvoDBSelector selector { nullptr, TuvoDBSelector::EditButton | TuvoDBSelector::RemoveButton };
    QPushButton *edit = nullptr;

    // Defaults to kSheets, so the first entry, "Kür 2026", is current unless a test chooses
    // another ID.
    explicit EditFixture(const QList<TuvoDBString> &entries = kSheets)
    {
        selector.setEntries(entries);
        // Must come after setEntries: on an empty list editing stays off and the edit button stays
        // disabled, as editWithoutButtonMakesComboEditable and buildsTheButtonsOfTheFlags show.
        selector.setEditEnabled(true);
        edit = button(selector, "editButton");
        // Shown so that key and mouse events sent by the rename helper reach the widgets.
        selector.show();
    }

    /** Enters edit mode, replaces the text as the user types it and leaves edit mode again. */
    void typeAndLeave(const QString &text) { renameWithThePencil(selector, text); }
};

} // namespace

// Each private slot is a QtTest case; a slot with the _data suffix supplies the rows its partner
// reads through QFETCH.
class TestTuvoDBSelector : public QObject
{
    Q_OBJECT

private slots:
    void buildsTheButtonsOfTheFlags_data();
    void buildsTheButtonsOfTheFlags();
    void widthBelowOneGivesTheDefault_data();
    void widthBelowOneGivesTheDefault();
    void refillKeepsOrAnnouncesEntries_data();
    void refillKeepsOrAnnouncesEntries();
    void boundListIsCopiedOnRefill();
    void refillIsOneRemovalAndOneInsertion_data();
    void refillIsOneRemovalAndOneInsertion();
    void lateRowsAreListedBeforeTheUserReachesThem_data();
    void lateRowsAreListedBeforeTheUserReachesThem();
    void entryWithoutIdDisablesRemove();
    void setCurrentIdChoosesAndAnnounces();
    void unknownIdChangesNothing();
    void choosingInTheComboAnnounces();
    void selectByTextIsExact_data();
    void selectByTextIsExact();
    void editWithoutButtonMakesComboEditable();
    void emptyTextIsNotStored();
    void unchangedTextAsksForOtherChanges_data();
    void unchangedTextAsksForOtherChanges();
    void renameIsStored();
    void renameShowsTheTextAsTheOwnerStoredIt_data();
    void renameShowsTheTextAsTheOwnerStoredIt();
    void renameAnsweredWithQuestion_data();
    void renameAnsweredWithQuestion();
    void renameOfUnstoredEntryInserts();
    void invalidEntryIsRefused();
    void removal_data();
    void removal();
    void removalQuestionShowsTheNameAsText_data();
    void removalQuestionShowsTheNameAsText();
    void ownersAnswersAreShownAsText_data();
    void ownersAnswersAreShownAsText();
    void sortOrder();
    void maxLength_data();
    void maxLength();
};

// Each row pairs a raw flag value with the buttons it must build, in layout order; no flags means
// no buttons.
void TestTuvoDBSelector::buildsTheButtonsOfTheFlags_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("none") << 0 << QStringList();
    QTest::newRow("edit") << 1 << QStringList { "editButton" };
    QTest::newRow("all") << 13 << QStringList { "editButton", "removeButton", "sortButton" };
    QTest::newRow("remove and sort") << 12 << QStringList { "removeButton", "sortButton" };
}

void TestTuvoDBSelector::buildsTheButtonsOfTheFlags()
{
    QFETCH(int, flags);
    QFETCH(QStringList, buttons);

    TuvoDBSelector selector(nullptr, flags);
    auto *layout = selector.layout();
    QVERIFY(layout);
    // The combo box is always layout item 0, and one item follows for each button.
    QCOMPARE(layout->count(), 1 + buttons.size());
    QCOMPARE(layout->itemAt(0)->widget(), comboOf(selector));
    for (int i = 0; i < buttons.size(); ++i) {
        auto *widget = qobject_cast<QPushButton *>(layout->itemAt(i + 1)->widget());
        QVERIFY(widget);
        QCOMPARE(widget->objectName(), buttons.at(i));
        // Every button carries an icon rather than relying only on its object name.
        QVERIFY(!widget->icon().isNull());
    }
    // These are the combo box defaults before any editing: not editable, duplicate texts allowed,
    // and typed text never inserted as a new row.
    QVERIFY(!comboOf(selector)->isEditable());
    QVERIFY(comboOf(selector)->duplicatesEnabled());
    QCOMPARE(comboOf(selector)->insertPolicy(), QComboBox::NoInsert);
    // The edit button is a toggle that stays disabled until entries exist and editing is enabled.
    if (QPushButton *edit = button(selector, "editButton")) {
        // Nothing to edit yet.
        QVERIFY(edit->isCheckable());
        QVERIFY(!edit->isEnabled());
    }
    if (QPushButton *sort = button(selector, "sortButton"))
        QVERIFY(sort->isCheckable());

    // Set ZELMO_SCREENSHOTS to a folder to look at the selector (under xvfb-run with QT_QPA_PLATFORM=xcb).
    const QString folder = qEnvironmentVariable("ZELMO_SCREENSHOTS");
    // The screenshot is taken only for the row that builds all three buttons, and only when the
    // variable names a folder, so normal runs skip it.
    if (!folder.isEmpty() && flags == 13) {
        selector.setEntries(kSheets);
        selector.setEditEnabled(true);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        QVERIFY(selector.grab().save(folder + QStringLiteral("/TuvoDBSelector.png")));
    }
}

// Any width below one falls back to a minimum width of 200; a positive width is used as given.
void TestTuvoDBSelector::widthBelowOneGivesTheDefault_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("minimum");
    QTest::newRow("zero") << 0 << 200;
    QTest::newRow("negative") << -5 << 200;
    QTest::newRow("given") << 340 << 340;
}

void TestTuvoDBSelector::widthBelowOneGivesTheDefault()
{
    QFETCH(int, width);
    QFETCH(int, minimum);
    TuvoDBSelector selector(nullptr, 0, width);
    QCOMPARE(comboOf(selector)->minimumWidth(), minimum);
}

// Each row says which entry was current before the refill, which entries come after it, and the
// index, text and ID that must be chosen and announced afterwards.
void TestTuvoDBSelector::refillKeepsOrAnnouncesEntries_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("announced");
    QTest::addColumn<int>("id");

    const QStringList three { "Anna", "Bert", "Carl" };
    // Bert was current with ID 101; it is found again by text at index 2 and gets the new ID 102
    // from named().
    QTest::newRow("still there, moved") << three << 1 << QStringList { "Aaron", "Anna", "Bert" } << 2 << "Bert" << 102;
    // Bert is no longer present, so the selector falls back to index 0, Dora with ID 100.
    QTest::newRow("gone") << three << 1 << QStringList { "Dora", "Emil" } << 0 << "Dora" << 100;
    // Text is matched case-sensitively: "bert" at index 0 is skipped, and Bert at index 1 (ID 101)
    // is kept.
    QTest::newRow("case differs") << three << 1 << QStringList { "bert", "Bert" } << 1 << "Bert" << 101;
    // An empty refill leaves no current index, and the announcement carries a null entry and ID 0.
    QTest::newRow("empty") << three << 2 << QStringList() << -1 << "<null>" << 0;
    QTest::newRow("first fill") << QStringList() << -1 << three << 0 << "Anna" << 100;
}

void TestTuvoDBSelector::refillKeepsOrAnnouncesEntries()
{
    QFETCH(QStringList, before);
    QFETCH(int, chosen);
    QFETCH(QStringList, after);
    QFETCH(int, index);
    QFETCH(QString, announced);
    QFETCH(int, id);

    TuvoDBSelector selector(nullptr, TuvoDBSelector::RemoveButton);
    selector.setEntries(named(before));
    // named() gave the entry at index chosen the ID 100 + chosen; -1 means the list was empty and
    // nothing is chosen.
    if (chosen >= 0)
        selector.setCurrentID(100 + chosen);
    // The spies start after the first fill, so they record only what the second setEntries
    // announces.
    QSignalSpy entries(&selector, &TuvoDBSelector::entrySelected);
    QSignalSpy ids(&selector, &TuvoDBSelector::idSelected);

    selector.setEntries(named(after));

    QCOMPARE(comboOf(selector)->count(), after.size());
    for (int i = 0; i < after.size(); ++i) {
        QCOMPARE(comboOf(selector)->itemText(i), after.at(i));
        QCOMPARE(comboOf(selector)->itemData(i, Qt::UserRole).toInt(), 100 + i);
    }
    QCOMPARE(comboOf(selector)->currentIndex(), index);
    // One announcement, not a second one through the combo box's own signal.
    QCOMPARE(announcedTexts(entries), QStringList { announced });
    // Exactly one emission per signal, even in the rows where the current index also moves.
    QCOMPARE(announcedIds(ids), QList<int> { id });
    QCOMPARE(selector.currentID(), id);
    // Every ID from named() is at least 100, so the remove button is on exactly when some entry
    // exists.
    QCOMPARE(button(selector, "removeButton")->isEnabled(), !after.isEmpty());
    // editText is empty when no row is current; otherwise it shows the announced entry.
    QCOMPARE(selector.editText(), index < 0 ? QString() : announced);
}

// setEntryList binds the owner's list of pointers, and the selector reads it only when
// setEntryList or refillEntries runs.
void TestTuvoDBSelector::boundListIsCopiedOnRefill()
{
    TuvoDBString first(QStringLiteral("Verein A"), 1);
    TuvoDBString second(QStringLiteral("Verein B"), 2);
    QList<TuvoDBString *> bound { &first, &second };
    TuvoDBSelector selector(nullptr, 0);
    selector.setEntryList(&bound);
    QCOMPARE(comboOf(selector)->count(), 2);
    selector.setCurrentID(2);

    // The owner changes its list; the selector sees it on the next refill only.
    TuvoDBString third(QStringLiteral("Verein C"), 3);
    // After these two changes the bound list reads Verein C, Verein A, Verein B neu, but the combo
    // box still shows the old two rows.
    bound.prepend(&third);
    second.setText(QStringLiteral("Verein B neu"));
    QCOMPARE(comboOf(selector)->count(), 2);
    QSignalSpy ids(&selector, &TuvoDBSelector::idSelected);
    selector.refillEntries();
    QCOMPARE(comboOf(selector)->count(), 3);
    // The renamed entry now sits at index 2 because of the prepend.
    QCOMPARE(comboOf(selector)->itemText(2), QStringLiteral("Verein B neu"));
    // The chosen text is gone, so the first entry is announced.
    QCOMPARE(announcedIds(ids), QList<int> { 3 });

    // Without a bound list the own entries are shown again.
    selector.setEntryList(nullptr);
    // Unbinding keeps the copy from the last refill, so the three rows and the current entry stay
    // as they were.
    QCOMPARE(comboOf(selector)->count(), 3);
    QCOMPARE(selector.currentText(), QStringLiteral("Verein C"));
}

// Each row replaces one list with another; either list may be empty, and then the matching model
// signal must not fire at all.
void TestTuvoDBSelector::refillIsOneRemovalAndOneInsertion_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("into an empty box") << QStringList() << QStringList { "Anna", "Bert", "Carla" };
    QTest::newRow("fewer") << QStringList { "Anna", "Bert", "Carla" } << QStringList { "Dora", "Emil" };
    QTest::newRow("more") << QStringList { "Anna" } << QStringList { "Anna", "Bert", "Carla", "Dora" };
    QTest::newRow("none") << QStringList { "Anna", "Bert" } << QStringList();
}

void TestTuvoDBSelector::refillIsOneRemovalAndOneInsertion()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    TuvoDBSelector selector(nullptr, 0);
    selector.setEntries(named(before));
    QComboBox *box = comboOf(selector);
    // Spied on the combo box model, so these count what any attached view would hear.
    QSignalSpy removed(box->model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(box->model(), &QAbstractItemModel::rowsInserted);

    // A list of thousands of athletes: the box and its view hear of the rows once.
    selector.setEntries(named(after));
    QCOMPARE(removed.count(), before.isEmpty() ? 0 : 1);
    if (!before.isEmpty())
        QCOMPARE(removed.first().mid(1), (QList<QVariant> { 0, before.size() - 1 }));
    QCOMPARE(inserted.count(), after.isEmpty() ? 0 : 1);
    if (!after.isEmpty())
        QCOMPARE(inserted.first().mid(1), (QList<QVariant> { 0, after.size() - 1 }));
    QCOMPARE(box->count(), after.size());
    for (int i = 0; i < after.size(); ++i) {
        QCOMPARE(box->itemText(i), after.at(i));
        QCOMPARE(box->itemData(i, Qt::UserRole).toInt(), 100 + i);
    }
    // After a refill with no earlier choice, the first row is current, or none when the list is
    // empty.
    QCOMPARE(box->currentIndex(), after.isEmpty() ? -1 : 0);

    // A row takes a new text, an icon and any other role, as the box sets them.
    if (after.isEmpty())
        return;
    // Text written through the combo box itself is read back by the selector, so the two share one
    // model row.
    box->setItemText(0, QStringLiteral("Zoe"));
    QCOMPARE(selector.currentText(), QStringLiteral("Zoe"));
    QPixmap picture(8, 8);
    picture.fill(Qt::red);
    // setItemIcon is reached through the selector here; the check reads a pixel of the box's icon
    // to prove it reached the same row.
    selector.setItemIcon(0, QIcon(picture));
    QCOMPARE(box->itemIcon(0).pixmap(8, 8).toImage().pixelColor(2, 2), QColor(Qt::red));
    box->setItemData(0, QStringLiteral("Hinweis"), Qt::ToolTipRole);
    QCOMPARE(box->itemData(0, Qt::ToolTipRole).toString(), QStringLiteral("Hinweis"));
    // Setting other roles leaves the ID kept in Qt::UserRole untouched.
    QCOMPARE(box->itemData(0, Qt::UserRole).toInt(), 100);
}

// Each row names one way the user or owner could reach the rows, whether the late fill must run,
// how many rows then exist and which entry ends up current.
void TestTuvoDBSelector::lateRowsAreListedBeforeTheUserReachesThem_data()
{
    QTest::addColumn<QString>("reach");
    QTest::addColumn<int>("fills");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("list opened") << "open" << 1 << 4 << "Kür 2026";
    // Key down moves from index 0 to Training only if all four rows were listed first; with the
    // single early row it would stay on Kür 2026.
    QTest::newRow("key down") << "key" << 1 << 4 << "Training";
    QTest::newRow("wheel down") << "wheel" << 1 << 4 << "Training";
    QTest::newRow("rename started") << "rename" << 1 << 4 << "Kür 2026";
    QTest::newRow("asked by the owner") << "ask" << 1 << 4 << "Kür 2026";
    // Setting entries directly counts as filling, so the late callback never runs and the two rows
    // set meanwhile remain.
    QTest::newRow("entries set meanwhile") << "set" << 0 << 2 << "Kür 2026";
}

void TestTuvoDBSelector::lateRowsAreListedBeforeTheUserReachesThem()
{
    QFETCH(QString, reach);
    QFETCH(int, fills);
    QFETCH(int, rows);
    QFETCH(QString, chosen);
    TuvoDBSelector selector(nullptr, TuvoDBSelector::EditButton);
    // Only one early row is listed, and the late callback replaces it with all four sheets.
    selector.setEntries(kSheets.mid(0, 1));
    selector.setEditEnabled(true);
    selector.show();
    int filled = 0;
    selector.setLateRows([&selector, &filled] {
        ++filled;
        selector.setEntries(kSheets);
    });
    // rowsLate stays true from setLateRows until the rows are listed, whether by the callback or
    // by setEntries.
    QVERIFY(selector.rowsLate());
    auto *box = selector.findChild<TuvoComboBox *>();
    QCOMPARE(box->count(), 1);

    if (reach == QLatin1String("open")) {
        box->showPopup();
        QCOMPARE(box->view()->model()->rowCount(), rows);
        box->hidePopup();
    } else if (reach == QLatin1String("key")) {
        QTest::keyClick(box, Qt::Key_Down);
    } else if (reach == QLatin1String("wheel")) {
        const QPoint at = box->rect().center();
        // A delta of -120 is one standard wheel step downward, which moves the current entry one
        // row down, like the key.
        QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
    } else if (reach == QLatin1String("rename")) {
        button(selector, "editButton")->click();
        QVERIFY(box->isEditable());
    } else if (reach == QLatin1String("ask")) {
        // The owner asks for the rows directly, without any user action.
        selector.fillLateRows();
    } else {
        // setEntries runs before the popup opens, so by the time the popup opens nothing is left
        // to fill.
        selector.setEntries(kSheets.mid(0, 2));
        box->showPopup();
        box->hidePopup();
    }
    QCOMPARE(filled, fills);
    QCOMPARE(box->count(), rows);
    QCOMPARE(selector.currentText(), chosen);
    // After any of the six paths, nothing is pending any more.
    QVERIFY(!selector.rowsLate());
    // Listed once: reaching the rows again lists nothing more.
    selector.fillLateRows();
    QCOMPARE(filled, fills);
}

// The remove button follows the current entry's ID: ID 0 turns it off and any other ID turns it
// on.
void TestTuvoDBSelector::entryWithoutIdDisablesRemove()
{
    TuvoDBSelector selector(nullptr, TuvoDBSelector::RemoveButton);
    selector.setEntries(kSheets);
    QPushButton *remove = button(selector, "removeButton");
    QVERIFY(remove->isEnabled());
    selector.setCurrentID(0);
    QCOMPARE(selector.currentText(), QStringLiteral("neu"));
    QVERIFY(!remove->isEnabled());
    selector.setCurrentID(14);
    QVERIFY(remove->isEnabled());

    // A refill that lands on the unstored entry keeps the button off.
    selector.setCurrentID(0);
    // The refill finds "neu" again by text, so the current entry keeps ID 0 and the button stays
    // off.
    selector.setEntries(kSheets);
    QVERIFY(!remove->isEnabled());
}

// An index change is announced once through the combo box's own signal and once more by
// setCurrentID, which gives two emissions per signal.
void TestTuvoDBSelector::setCurrentIdChoosesAndAnnounces()
{
    TuvoDBSelector selector(nullptr, 0);
    selector.setEntries(kSheets);
    QSignalSpy entries(&selector, &TuvoDBSelector::entrySelected);
    QSignalSpy ids(&selector, &TuvoDBSelector::idSelected);

    // A change of index is announced by the combo box and then once more directly.
    selector.setCurrentID(14);
    QCOMPARE(selector.currentID(), 14);
    QCOMPARE(selector.currentText(), QStringLiteral("Pflicht"));
    QCOMPARE(announcedIds(ids), (QList<int> { 14, 14 }));
    QCOMPARE(announcedTexts(entries), (QStringList { "Pflicht", "Pflicht" }));

    // The chosen one again: only the direct announcement.
    ids.clear();
    selector.setCurrentID(14);
    QCOMPARE(announcedIds(ids), QList<int> { 14 });
}

void TestTuvoDBSelector::unknownIdChangesNothing()
{
    TuvoDBSelector selector(nullptr, 0);
    selector.setEntries(kSheets);
    selector.setCurrentID(12);
    QSignalSpy entries(&selector, &TuvoDBSelector::entrySelected);
    QSignalSpy ids(&selector, &TuvoDBSelector::idSelected);
    // ID 99 exists in no entry, so the selection and both signals stay as they were.
    selector.setCurrentID(99);
    QCOMPARE(entries.count(), 0);
    QCOMPARE(ids.count(), 0);
    QCOMPARE(selector.currentID(), 12);

    // A selector that was never filled reports ID 0 and a null text.
    TuvoDBSelector empty(nullptr, 0);
    QCOMPARE(empty.currentID(), 0);
    QCOMPARE(empty.currentText(), QString());
}

void TestTuvoDBSelector::choosingInTheComboAnnounces()
{
    TuvoDBSelector selector(nullptr, 0);
    selector.setEntries(kSheets);
    selector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selector));
    QSignalSpy ids(&selector, &TuvoDBSelector::idSelected);
    // Key down goes from Kür 2026 to Training (12), and End jumps to the last row, Pflicht (14),
    // without announcing "neu" in between.
    QTest::keyClick(comboOf(selector), Qt::Key_Down);
    QTest::keyClick(comboOf(selector), Qt::Key_End);
    QCOMPARE(announcedIds(ids), (QList<int> { 12, 14 }));
    QCOMPARE(selector.editText(), QStringLiteral("Pflicht"));
}

// Each row starts from Pflicht at index 3 and gives the index and the last announced ID after
// selectByText.
void TestTuvoDBSelector::selectByTextIsExact_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("id");
    QTest::newRow("match") << "Training" << 1 << 12;
    QTest::newRow("other case") << "training" << 3 << 11;
    QTest::newRow("empty") << "" << 3 << 11;
    QTest::newRow("unknown") << "Kür" << 3 << 11;
}

void TestTuvoDBSelector::selectByTextIsExact()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(int, id);

    TuvoDBSelector selector(nullptr, 0);
    selector.setEntries(kSheets);
    selector.setCurrentID(14);
    QSignalSpy ids(&selector, &TuvoDBSelector::idSelected);
    // A match moves to that row. Without a match, the announcement names entry 0, ID 11, while the
    // combo box stays at index 3.
    selector.selectByText(text);
    // Without a match entry 0 is announced while the combo box stays where it was.
    QCOMPARE(comboOf(selector)->currentIndex(), index);
    QCOMPARE(announcedIds(ids).last(), id);
}

// With no edit button, setEditEnabled makes the combo box itself editable, but only once entries
// exist.
void TestTuvoDBSelector::editWithoutButtonMakesComboEditable()
{
    TuvoDBSelector selector(nullptr, 0);
    selector.setEditEnabled(true);
    // Nothing to edit in an empty list.
    QVERIFY(!comboOf(selector)->isEditable());
    selector.setEntries(kSheets);
    selector.setEditEnabled(true);
    QVERIFY(comboOf(selector)->isEditable());
    // Predictive text is switched off on the line edit while editing.
    QCOMPARE(comboOf(selector)->lineEdit()->inputMethodHints(), Qt::ImhNoPredictiveText);
    selector.setEditEnabled(false);
    QVERIFY(!comboOf(selector)->isEditable());
}

void TestTuvoDBSelector::emptyTextIsNotStored()
{
    RecordingResponder boxes;
    EditFixture fixture;
    Answerer updates, checks;
    updates.listen(fixture.selector, &TuvoDBSelector::updateCurrentEntry);
    checks.listen(fixture.selector, &TuvoDBSelector::checkEntryValid);

    // renameWithThePencil leaves edit mode with an empty text.
    fixture.typeAndLeave(QString());

    QVERIFY(!fixture.edit->isChecked());
    QVERIFY(!comboOf(fixture.selector)->isEditable());
    // An empty text is refused with one warning that has no title, before the validity check or
    // the update is ever asked.
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QCOMPARE(boxes.last().text, QStringLiteral("Ein leerer Eintrag kann nicht gespeichert werden!"));
    QCOMPARE(boxes.last().title, QString());
    QCOMPARE(updates.calls, 0);
    QCOMPARE(checks.calls, 0);
    // The first row keeps its text.
    QCOMPARE(comboOf(fixture.selector)->itemText(0), QStringLiteral("Kür 2026"));
}

// Each row gives what checkEntryChanged answers when the text was left as it was, and how many
// boxes that causes.
void TestTuvoDBSelector::unchangedTextAsksForOtherChanges_data()
{
    QTest::addColumn<QString>("pending");
    QTest::addColumn<int>("boxes");
    QTest::newRow("nothing pending") << QString() << 0;
    QTest::newRow("other changes") << QStringLiteral("Die Übungen wurden geändert.") << 1;
}

void TestTuvoDBSelector::unchangedTextAsksForOtherChanges()
{
    QFETCH(QString, pending);
    QFETCH(int, boxes);

    RecordingResponder responder;
    // Cancel the question, should one come.
    responder.choose({ 0 });
    EditFixture fixture;
    int changeChecks = 0;
    connect(&fixture.selector, &TuvoDBSelector::checkEntryChanged, this, [&](QString &text) {
        ++changeChecks;
        text = pending;
    });
    Answerer updates;
    updates.listen(fixture.selector, &TuvoDBSelector::updateCurrentEntry);

    // The first click enters edit mode and the second leaves it, with nothing typed in between.
    QTest::mouseClick(fixture.edit, Qt::LeftButton);
    QVERIFY(comboOf(fixture.selector)->isEditable());
    QTest::mouseClick(fixture.edit, Qt::LeftButton);

    // Even with the text unchanged, the owner is asked once about other pending changes, but
    // updateCurrentEntry is never emitted.
    QCOMPARE(changeChecks, 1);
    QCOMPARE(updates.calls, 0);
    QCOMPARE(responder.count(), boxes);
    if (boxes) {
        // The owner's text is followed by a fixed question line and offered with Cancel as the
        // default and an overwrite button.
        QCOMPARE(responder.last().text, pending + QStringLiteral("<br><br>Was wollen Sie tun?"));
        QCOMPARE(responder.last().ownButtons.size(), 2);
        QCOMPARE(responder.last().ownButtons.at(0).text, QStringLiteral("Cancel"));
        QCOMPARE(responder.last().ownButtons.at(1).text, QStringLiteral("überschreiben"));
        QCOMPARE(responder.last().defaultOwnButton, 0);
    }
}

void TestTuvoDBSelector::renameIsStored()
{
    RecordingResponder boxes;
    EditFixture fixture;
    fixture.selector.setCurrentID(12);
    QStringList seen;
    connect(&fixture.selector, &TuvoDBSelector::updateCurrentEntry, this,
        [&](QString &) { seen.append(fixture.selector.editText()); });

    fixture.typeAndLeave(QStringLiteral("Training neu"));

    // The typed text is already in the edit field when the owner is asked, and the owner is asked
    // only once.
    QCOMPARE(seen, QStringList { "Training neu" });
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(comboOf(fixture.selector)->itemText(1), QStringLiteral("Training neu"));
    // Both the combo row and the selector's own entry list carry the new text, and the ID stays
    // 12.
    QCOMPARE(fixture.selector.entries().at(1).text(), QStringLiteral("Training neu"));
    QCOMPARE(fixture.selector.currentID(), 12);
}

// The second QString& of updateCurrentEntry carries the text to store. The owner may rewrite it,
// and the selector shows whatever comes back.
void TestTuvoDBSelector::renameShowsTheTextAsTheOwnerStoredIt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("storedAs");
    QTest::addColumn<QString>("shown");
    // The selector itself changes nothing of the text: only the owner knows how its file stores it.
    QTest::newRow("stored as typed") << QStringLiteral("Rad & Roll;  neu") << QString() << "Rad & Roll;  neu";
    // The owner rewrites the typed text, and every view of the entry follows the stored form.
    QTest::newRow("stored changed") << QStringLiteral("Rad & Roll") << QStringLiteral("Rad + Roll") << "Rad + Roll";
}

void TestTuvoDBSelector::renameShowsTheTextAsTheOwnerStoredIt()
{
    QFETCH(QString, typed);
    QFETCH(QString, storedAs);
    QFETCH(QString, shown);

    RecordingResponder boxes;
    EditFixture fixture;
    fixture.selector.setCurrentID(12);
    QStringList offered;
    connect(&fixture.selector, &TuvoDBSelector::updateCurrentEntry, this, [&](QString &, QString &stored) {
        offered.append(stored);
        // A null storedAs leaves the offered text as the owner received it.
        if (!storedAs.isNull())
            stored = storedAs;
    });

    fixture.typeAndLeave(typed);

    // The owner is offered exactly what was typed, including the ampersand, semicolon and double
    // space.
    QCOMPARE(offered, QStringList { typed });
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(comboOf(fixture.selector)->itemText(1), shown);
    QCOMPARE(fixture.selector.currentText(), shown);
    QCOMPARE(fixture.selector.entries().at(1), TuvoDBString(shown, 12));
    QCOMPARE(fixture.selector.editText(), shown);
    // Found again by the text shown.
    fixture.selector.setCurrentID(11);
    fixture.selector.selectByText(shown);
    QCOMPARE(fixture.selector.currentID(), 12);
}

// The first update answer is always a question. Each row gives the button chosen, the second
// update's answer, how many updates run, the text left on Pflicht and how many boxes appear.
void TestTuvoDBSelector::renameAnsweredWithQuestion_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("secondAnswer");
    QTest::addColumn<int>("updates");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("boxes");

    QTest::newRow("overwrite") << 1 << QString() << 2 << "Pflicht 2" << 1;
    // Overwrite asks the owner a second time; a non-empty second answer becomes a warning, and the
    // old text stays.
    QTest::newRow("overwrite fails") << 1 << QStringLiteral("Datei gesperrt") << 2 << "Pflicht" << 2;
    QTest::newRow("cancel") << 0 << QString() << 1 << "Pflicht" << 1;
    // Choice -1 stands for closing the box without a button, which is treated like Cancel.
    QTest::newRow("box closed") << -1 << QString() << 1 << "Pflicht" << 1;
}

void TestTuvoDBSelector::renameAnsweredWithQuestion()
{
    QFETCH(int, choice);
    QFETCH(QString, secondAnswer);
    QFETCH(int, updates);
    QFETCH(QString, shown);
    QFETCH(int, boxes);

    RecordingResponder responder;
    responder.choose({ choice });
    EditFixture fixture;
    fixture.selector.setCurrentID(14);
    int calls = 0;
    connect(&fixture.selector, &TuvoDBSelector::updateCurrentEntry, this, [&](QString &answer) {
        ++calls;
        // The first call always asks a question; a later call answers with the row's secondAnswer.
        answer = calls == 1 ? QStringLiteral("Der Bogen hat schon Wertungen.") : secondAnswer;
    });

    fixture.typeAndLeave(QStringLiteral("Pflicht 2"));

    QCOMPARE(calls, updates);
    QCOMPARE(responder.count(), boxes);
    // Whatever follows, the first box is always the owner's question shown as rich text, and its
    // overwrite button has the action role.
    const MessageRequest &question = responder.requests.first();
    QCOMPARE(question.icon, MessageBox::Question);
    QCOMPARE(question.format, Qt::RichText);
    QCOMPARE(question.text, QStringLiteral("Der Bogen hat schon Wertungen.<br><br>Was wollen Sie tun?"));
    QCOMPARE(question.ownButtons.at(1).role, MessageBox::ActionRole);
    if (boxes == 2) {
        QCOMPARE(responder.last().icon, MessageBox::Warning);
        QCOMPARE(responder.last().text, secondAnswer);
    }
    // Pflicht is at index 3; it shows the new text only when the overwrite succeeded.
    QCOMPARE(comboOf(fixture.selector)->itemText(3), shown);
}

void TestTuvoDBSelector::renameOfUnstoredEntryInserts()
{
    RecordingResponder responder;
    EditFixture fixture;
    // The current entry has ID 0, so it is the entry not yet stored.
    fixture.selector.setCurrentID(0);
    connect(&fixture.selector, &TuvoDBSelector::updateCurrentEntry, this,
        [](QString &answer) { answer = QStringLiteral("noch nicht gespeichert"); });
    QStringList inserted;
    connect(&fixture.selector, &TuvoDBSelector::insertCurrentEntry, this, [&](QString &answer) {
        // Records the text in the edit field when the insert is requested.
        inserted.append(fixture.selector.editText());
        answer = QStringLiteral("Name schon vergeben");
    });

    fixture.typeAndLeave(QStringLiteral("Neuer Bogen"));

    QCOMPARE(inserted, QStringList { "Neuer Bogen" });
    // No question: the insert's failure is shown.
    QCOMPARE(responder.count(), 1);
    QCOMPARE(responder.last().icon, MessageBox::Warning);
    QCOMPARE(responder.last().text, QStringLiteral("Name schon vergeben"));
}

void TestTuvoDBSelector::invalidEntryIsRefused()
{
    RecordingResponder responder;
    EditFixture fixture;
    // The window title becomes the warning's title.
    fixture.selector.setWindowTitle(QStringLiteral("Bögen"));
    connect(&fixture.selector, &TuvoDBSelector::checkEntryValid, this,
        [](QString &answer) { answer = QStringLiteral("Zu lang"); });
    Answerer updates;
    updates.listen(fixture.selector, &TuvoDBSelector::updateCurrentEntry);

    fixture.typeAndLeave(QStringLiteral("Kuer 2027"));

    // A non-empty answer from checkEntryValid stops the rename before the owner is asked to
    // update, and the first row keeps its text.
    QCOMPARE(updates.calls, 0);
    QCOMPARE(responder.count(), 1);
    QCOMPARE(responder.last().text, QStringLiteral("Zu lang"));
    QCOMPARE(responder.last().title, QStringLiteral("Bögen"));
    QCOMPARE(comboOf(fixture.selector)->itemText(0), QStringLiteral("Kür 2026"));
}

// Each row gives the current ID, the standard button answered, the remove handler's answer, how
// often the handler runs and the texts of all boxes in order.
void TestTuvoDBSelector::removal_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("handlerAnswer");
    QTest::addColumn<int>("removals");
    QTest::addColumn<QStringList>("texts");

    const QString question = QStringLiteral("Are sure you want to delete 'Training'?");
    // ID 0 is not stored, so the user is told so and removeCurrentEntry is never emitted.
    QTest::newRow("unstored") << 0 << int(MessageBox::Yes) << QString() << 0
                              << QStringList { "Der Eintrag befindet sich noch nicht in der Datenbank" };
    QTest::newRow("no") << 12 << int(MessageBox::No) << QString() << 0 << QStringList { question };
    QTest::newRow("yes") << 12 << int(MessageBox::Yes) << QString() << 1 << QStringList { question };
    // The handler runs, and its non-empty answer follows the question as a second box.
    QTest::newRow("yes, refused") << 12 << int(MessageBox::Yes) << QStringLiteral("Bogen hat Wertungen") << 1
                                  << QStringList { question, "Bogen hat Wertungen" };
}

void TestTuvoDBSelector::removal()
{
    QFETCH(int, id);
    QFETCH(int, answer);
    QFETCH(QString, handlerAnswer);
    QFETCH(int, removals);
    QFETCH(QStringList, texts);

    RecordingResponder responder;
    // Every standard-button box is answered with this row's button.
    responder.answer({ MessageBox::StandardButton(answer) });
    TuvoDBSelector selector(nullptr, TuvoDBSelector::RemoveButton);
    selector.setEntries(kSheets);
    selector.setCurrentID(id);
    int calls = 0;
    connect(&selector, &TuvoDBSelector::removeCurrentEntry, this, [&](QString &text) {
        ++calls;
        text = handlerAnswer;
    });

    // The button is off for an unstored entry; the slot still answers.
    selector.remove();

    QCOMPARE(calls, removals);
    QStringList shown;
    for (const MessageRequest &request : responder.requests)
        shown.append(request.text);
    QCOMPARE(shown, texts);
    const MessageRequest &first = responder.requests.first();
    if (id == 0) {
        QCOMPARE(first.icon, MessageBox::Information);
    } else {
        QCOMPARE(first.icon, MessageBox::Question);
        // The removal question offers Yes and No and defaults to No.
        QCOMPARE(first.buttons, MessageBox::Yes | MessageBox::No);
        QCOMPARE(first.defaultButton, MessageBox::No);
    }
    if (texts.size() > 1)
        QCOMPARE(responder.last().icon, MessageBox::Warning);
}

void TestTuvoDBSelector::removalQuestionShowsTheNameAsText_data()
{
    QTest::addColumn<QString>("name");
    // One row for each entry of hostileNames(), under that entry's name.
    for (const auto &row : hostileNames())
        QTest::newRow(row.first) << row.second;
}

void TestTuvoDBSelector::removalQuestionShowsTheNameAsText()
{
    QFETCH(QString, name);
    RecordingResponder responder;
    responder.answer({ MessageBox::No });
    TuvoDBSelector selector(nullptr, TuvoDBSelector::RemoveButton);
    // A single entry with ID 21 carries the name under test.
    selector.setEntries({ { name, 21 } });
    selector.setCurrentID(21);

    selector.remove();
    QCOMPARE(responder.count(), 1);
    // The question is plain text, so the name appears exactly as stored.
    QCOMPARE(responder.last().format, Qt::PlainText);
    QCOMPARE(responder.last().text, QStringLiteral("Are sure you want to delete '%1'?").arg(name));
}

void TestTuvoDBSelector::ownersAnswersAreShownAsText_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("answer");
    // Builds the product of four box kinds and every hostile name, so each owner answer is tried
    // in each box.
    for (const char *box : { "removal refused", "entry refused", "insert failed", "question before storing" }) {
        for (const auto &row : hostileNames())
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(box), QLatin1String(row.first))))
                << QString::fromLatin1(box) << row.second;
    }
}

void TestTuvoDBSelector::ownersAnswersAreShownAsText()
{
    QFETCH(QString, box);
    QFETCH(QString, answer);

    // The owners answer with the data file's reasons, which may quote a record's name.
    RecordingResponder responder;
    // Both kinds of answer are prepared, because different paths show a standard-button box or an
    // own-button box.
    responder.answer({ MessageBox::Yes });
    responder.choose({ 0 });
    EditFixture fixture;
    // Shared by all four paths: whichever question the path asks, the owner answers with the name
    // under test.
    const auto answerWith = [&answer](QString &text) { text = answer; };
    if (box == QLatin1String("removal refused")) {
        fixture.selector.setCurrentID(12);
        connect(&fixture.selector, &TuvoDBSelector::removeCurrentEntry, this, answerWith);
        QTest::mouseClick(button(fixture.selector, "removeButton"), Qt::LeftButton);
    } else if (box == QLatin1String("entry refused")) {
        connect(&fixture.selector, &TuvoDBSelector::checkEntryValid, this, answerWith);
        fixture.typeAndLeave(QStringLiteral("Kuer 2027"));
    } else if (box == QLatin1String("insert failed")) {
        // As in renameOfUnstoredEntryInserts, the update is refused and the insert then answers
        // with the name.
        fixture.selector.setCurrentID(0);
        connect(&fixture.selector, &TuvoDBSelector::updateCurrentEntry, this,
            [](QString &text) { text = QStringLiteral("noch nicht gespeichert"); });
        connect(&fixture.selector, &TuvoDBSelector::insertCurrentEntry, this, answerWith);
        fixture.typeAndLeave(QStringLiteral("Neuer Bogen"));
    } else {
        // Any non-empty answer from updateCurrentEntry on Pflicht leads to the question before
        // storing.
        fixture.selector.setCurrentID(14);
        connect(&fixture.selector, &TuvoDBSelector::updateCurrentEntry, this, answerWith);
        fixture.typeAndLeave(QStringLiteral("Pflicht 2"));
    }

    // Only the last box is checked; earlier boxes on the same path are covered by the other tests.
    QVERIFY(responder.count() > 0);
    const MessageRequest &shown = responder.last();
    if (box == QLatin1String("question before storing")) {
        // The question's own line breaks stay markup; the answer is shown as it is.
        QCOMPARE(shown.icon, MessageBox::Question);
        QCOMPARE(shown.format, Qt::RichText);
        // RichTextShown reads the markup back to what a reader would see, including any links,
        // pictures and styled parts. The answer must arrive as literal text, with only the
        // question's two line breaks rendered.
        const RichTextShown read(shown.text);
        QCOMPARE(read.text, answer + QStringLiteral("\n\nWas wollen Sie tun?"));
        QCOMPARE(read.links, QStringList());
        QCOMPARE(read.pictures, 0);
        QCOMPARE(read.styled, QStringList());
    } else {
        // The other three boxes show the answer as plain text, unchanged.
        QCOMPARE(shown.icon, MessageBox::Warning);
        QCOMPARE(shown.format, Qt::PlainText);
        QCOMPARE(shown.text, answer);
    }
}

void TestTuvoDBSelector::sortOrder()
{
    TuvoDBSelector selector(nullptr, TuvoDBSelector::SortButton);
    QSignalSpy orders(&selector, &TuvoDBSelector::sortOrderChanged);
    QPushButton *sort = button(selector, "sortButton");

    // Setting a new order announces it and checks the button.
    selector.setSortOrder(1);
    QCOMPARE(announcedIds(orders), QList<int> { 1 });
    QVERIFY(sort->isChecked());
    QCOMPARE(selector.sortOrder(), 1);

    // Setting the same order again emits nothing.
    selector.setSortOrder(1);
    QCOMPARE(orders.count(), 1);

    // A click toggles the checked button off and sets and announces order 0.
    QTest::mouseClick(sort, Qt::LeftButton);
    QCOMPARE(announcedIds(orders), (QList<int> { 1, 0 }));
    QCOMPARE(selector.sortOrder(), 0);

    // Without a button only the value is kept.
    TuvoDBSelector plain(nullptr, 0);
    QSignalSpy plainOrders(&plain, &TuvoDBSelector::sortOrderChanged);
    plain.setSortOrder(1);
    QCOMPARE(plain.sortOrder(), 1);
    QCOMPARE(plainOrders.count(), 0);
}

void TestTuvoDBSelector::maxLength_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("contents");
    QTest::addColumn<int>("limit");
    // Each row gives whether editing is on, the length set, the minimum contents length that
    // results and the line edit's limit; -1 marks the row with no line edit to check.
    QTest::newRow("3, not editable") << false << 3 << 2 << -1;
    QTest::newRow("31, editable") << true << 31 << 24 << 31;
    // A length of 0 leaves the line edit at Qt's default limit of 32767.
    QTest::newRow("0, editable") << true << 0 << 0 << 32767;
}

void TestTuvoDBSelector::maxLength()
{
    QFETCH(bool, editable);
    QFETCH(int, length);
    QFETCH(int, contents);
    QFETCH(int, limit);

    TuvoDBSelector selector(nullptr, 0);
    selector.setEntries(kSheets);
    if (editable)
        selector.setEditEnabled(true);
    // Set after editing is enabled, so the line edit already exists when the limit is applied.
    selector.setMaxLength(length);
    QCOMPARE(comboOf(selector)->minimumContentsLength(), contents);
    QCOMPARE(comboOf(selector)->isEditable(), editable);
    if (editable)
        QCOMPARE(comboOf(selector)->lineEdit()->maxLength(), limit);
}

// The moc output is included because the test class with Q_OBJECT is declared in this .cpp file.
ZELMO_TEST_MAIN(TestTuvoDBSelector)
#include "tst_TuvoDBSelector.moc"
