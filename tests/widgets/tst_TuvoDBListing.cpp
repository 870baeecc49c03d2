/*
 * Tests TuvoDBListing, a widget that combines a tree of records with check boxes, a search field
 * with up and down buttons, + and - buttons, a status label and a context menu. RecordingListing
 * overrides openEntry and deleteEntry to log calls. Its rows carry the record ID in Qt::UserRole
 * of column 0 and, optionally, a check state. The tests drive the widget through child widgets
 * found by object name, through emitted tree signals, or through its slots. They then compare the
 * selected IDs, the status text, the current row or the logged calls.
 */
#include "ZelmoTest.h"

#include "widgets/TuvoDBListing.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

/** A listing that records the record operations the base asks for. */
class RecordingListing : public TuvoDBListing
{
public:
    RecordingListing() : TuvoDBListing(nullptr, nullptr)
    {
        // Two columns let the search match the second one. Sorting is off so rows stay in
        // insertion order, which the tests address by index.
        tree()->setColumnCount(2);
        tree()->setSortingEnabled(false);
    }

    bool openEntry(int ID, bool copy) override
    {
        // Logs the ID and whether a copy was asked for, as "open ID plain" or "open ID copy".
        calls << QStringLiteral("open %1 %2").arg(ID).arg(copy ? "copy" : "plain");
        return true;
    }
    void deleteEntry(int ID) override { calls << QStringLiteral("delete %1").arg(ID); }

    /** A top-level row with texts; checkable unless check is -1. */
    QTreeWidgetItem *addRow(const QVariant &id, const QStringList &texts, int check = Qt::Unchecked)
    {
        auto *item = new QTreeWidgetItem(tree(), texts);
        setUp(item, id, check);
        return item;
    }
    QTreeWidgetItem *addChild(QTreeWidgetItem *parent, const QVariant &id, const QStringList &texts, int check)
    {
        auto *item = new QTreeWidgetItem(parent, texts);
        setUp(item, id, check);
        return item;
    }

    QStringList calls;

private:
    // The ID goes into UserRole of column 0. A negative check leaves CheckStateRole unset, so the
    // row has no check box at all.
    static void setUp(QTreeWidgetItem *item, const QVariant &id, int check)
    {
        item->setData(0, Qt::UserRole, id);
        if (check >= 0)
            item->setCheckState(0, Qt::CheckState(check));
    }
};

QString status(const TuvoDBListing &listing)
{
    return listing.findChild<QLabel *>(QStringLiteral("listingStatus"))->text();
}

QPushButton *button(const TuvoDBListing &listing, const char *name)
{
    return listing.findChild<QPushButton *>(QString::fromLatin1(name));
}

// Non-numeric values become 0.
QList<int> toInts(const QVariantList &values)
{
    QList<int> ints;
    for (const QVariant &value : values)
        ints << value.toInt();
    return ints;
}

/** Rows a, b, c, d with texts; rows are addressed by their index. */
void addSearchRows(RecordingListing &listing)
{
    // Kür in row 0 and kür zwei in row 2 match the same text when case is ignored; row 1 holds
    // Pflicht in its second column.
    listing.addRow(1, { "Anna", "Kür" });
    listing.addRow(2, { "Bernd", "Pflicht" });
    listing.addRow(3, { "Clara", "kür zwei" });
    listing.addRow(4, { "Dora", "Training" });
}

} // namespace

class TestTuvoDBListing : public QObject
{
    Q_OBJECT

private slots:
    void layoutAndTexts();
    void selectedIdsFollowChecksOrCurrentRow();
    void plusAndMinusSkipRowsWithoutCheckState();
    void statusCountsTopLevelAndChildRows();
    void search_data();
    void search();
    void searchWithoutCurrentRow_data();
    void searchWithoutCurrentRow();
    void openAndDuplicateTheSelection();
    void doubleClickOpensOnlyNumericIds();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void contextMenuDeletesCurrentRowAfterQuestion();
    void contextMenuIgnoresNegativeIds();
    void menuRebuiltOnLanguageChange();
    void sizeHintCoversTheColumns();
};

void TestTuvoDBListing::layoutAndTexts()
{
    // The test object is passed as the database pointer so that database() can be checked by
    // identity.
    TuvoDBListing plain(nullptr, this);
    QCOMPARE(plain.database(), this);
    QVERIFY(plain.tree()->isSortingEnabled());
    QVERIFY(!plain.tree()->rootIsDecorated());
    QCOMPARE(plain.tree()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(plain.findChild<QLabel *>(QStringLiteral("allLabel"))->text(), QStringLiteral("alle"));
    QCOMPARE(plain.findChild<QLineEdit *>(QStringLiteral("searchText"))->placeholderText(), QStringLiteral("Suchtext"));
    QCOMPARE(plain.findChild<QWidget *>(QStringLiteral("searchGroup"))->toolTip(),
        QStringLiteral("Volltextsuche in der Liste"));
    QCOMPARE(button(plain, "selectAllButton")->text(), QStringLiteral("+"));
    QCOMPARE(button(plain, "resetAllButton")->text(), QStringLiteral("-"));
    // The + and - buttons are kept no wider than they are tall.
    QVERIFY(button(plain, "selectAllButton")->maximumWidth() <= button(plain, "selectAllButton")->sizeHint().height());
    QCOMPARE(plain.listName(), QStringLiteral("???"));
    QCOMPARE(plain.childName(), QStringLiteral("child(ren)"));
    QVERIFY(plain.icon().isNull());
    QCOMPARE(status(plain), QStringLiteral("0 ??? ausgewählt"));
}

void TestTuvoDBListing::selectedIdsFollowChecksOrCurrentRow()
{
    RecordingListing listing;
    // An empty tree selects nothing.
    QCOMPARE(listing.selectedIDs(), QList<int>());

    QTreeWidgetItem *first = listing.addRow(11, { "a" });
    QTreeWidgetItem *second = listing.addRow(12, { "b" });
    QTreeWidgetItem *third = listing.addRow(13, { "c" });
    QTreeWidgetItem *child = listing.addChild(third, 14, { "c1" }, Qt::Unchecked);
    // A checked row whose ID is text, not a number.
    listing.addRow(QStringLiteral("kein"), { "d" }, Qt::Checked);
    // -1 leaves this row without a check box.
    listing.addRow(15, { "e" }, -1);

    // Only the row "kein" is checked, and its ID does not read as a number: nothing selected.
    listing.tree()->setCurrentItem(second);
    QCOMPARE(listing.selectedIDs(), QList<int>());

    // Once no row is checked, the current row's ID is used instead: 12.
    listing.tree()->topLevelItem(3)->setCheckState(0, Qt::Unchecked);
    QCOMPARE(listing.selectedIDs(), QList<int> { 12 });

    first->setCheckState(0, Qt::Checked);
    // PartiallyChecked counts as selected and child rows are included, so the result is 11 and
    // then 14.
    child->setCheckState(0, Qt::PartiallyChecked);
    QCOMPARE(listing.selectedIDs(), (QList<int> { 11, 14 }));
}

void TestTuvoDBListing::plusAndMinusSkipRowsWithoutCheckState()
{
    RecordingListing listing;
    QTreeWidgetItem *parent = listing.addRow(1, { "a" });
    listing.addChild(parent, 2, { "a1" }, Qt::Unchecked);
    QTreeWidgetItem *plain = listing.addRow(3, { "b" }, -1);

    // + checks every row that has a check state, children included, and leaves the row without one
    // untouched.
    QTest::mouseClick(button(listing, "selectAllButton"), Qt::LeftButton);
    QCOMPARE(listing.selectedIDs(), (QList<int> { 1, 2 }));
    QVERIFY(!plain->data(0, Qt::CheckStateRole).isValid());
    // The status counts the top-level row and the child separately.
    QCOMPARE(status(listing), QStringLiteral("1 ???, 1 child(ren) ausgewählt"));

    QTest::mouseClick(button(listing, "resetAllButton"), Qt::LeftButton);
    QCOMPARE(parent->checkState(0), Qt::Unchecked);
    QVERIFY(!plain->data(0, Qt::CheckStateRole).isValid());
    QCOMPARE(status(listing), QStringLiteral("0 ??? ausgewählt"));
}

void TestTuvoDBListing::statusCountsTopLevelAndChildRows()
{
    RecordingListing listing;
    QTreeWidgetItem *parent = listing.addRow(1, { "a" }, Qt::Checked);
    listing.addChild(parent, 2, { "a1" }, Qt::Checked);
    // Checked and PartiallyChecked children count, Unchecked ones do not: 1 top-level row and 2
    // children.
    listing.addChild(parent, 3, { "a2" }, Qt::PartiallyChecked);
    listing.addChild(parent, 4, { "a3" }, Qt::Unchecked);
    listing.addRow(5, { "b" }, Qt::Unchecked);
    // itemClicked is called directly here to compute the first status.
    listing.itemClicked();
    QCOMPARE(status(listing), QStringLiteral("1 ???, 2 child(ren) ausgewählt"));

    // A click on a row recounts.
    parent->child(2)->setCheckState(0, Qt::Checked);
    listing.tree()->topLevelItem(1)->setCheckState(0, Qt::Checked);
    // Emitting the tree's itemClicked runs the same recount. Now rows a and b are checked, along
    // with children a1, a2 and a3.
    emit listing.tree()->itemClicked(parent, 0);
    QCOMPARE(status(listing), QStringLiteral("2 ???, 3 child(ren) ausgewählt"));
}

void TestTuvoDBListing::search_data()
{
    // current is the row index before the search and expected the index after. up uses the
    // search-up button; otherwise Return in the field searches down.
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("expected");

    // From Anna, searching down skips the current row and finds kür zwei in row 2 despite the
    // different case.
    QTest::newRow("down finds the next match, ignoring case") << 0 << "KÜR" << false << 2;
    QTest::newRow("up finds the previous match") << 3 << "kür" << true << 2;
    QTest::newRow("second column counts") << 0 << "pflicht" << false << 1;
    // An empty text matches any row, so the search moves by one row.
    QTest::newRow("empty text matches the next row") << 1 << "" << false << 2;
    QTest::newRow("empty text upwards matches the row before") << 1 << "" << true << 0;
    // The search begins after the current row, so Bernd from row 1 finds nothing and the current
    // row stays.
    QTest::newRow("the current row is no match") << 1 << "Bernd" << false << 1;
    // Searches stop at either end without wrapping around.
    QTest::newRow("no wrap at the last row") << 3 << "Anna" << false << 3;
    QTest::newRow("no wrap at the first row") << 0 << "Dora" << true << 0;
    QTest::newRow("no match changes nothing") << 1 << "Zelmo" << false << 1;
}

void TestTuvoDBListing::search()
{
    QFETCH(int, current);
    QFETCH(QString, text);
    QFETCH(bool, up);
    QFETCH(int, expected);
    RecordingListing listing;
    addSearchRows(listing);
    listing.tree()->setCurrentItem(listing.tree()->topLevelItem(current));
    auto *field = listing.findChild<QLineEdit *>(QStringLiteral("searchText"));
    field->setText(text);
    if (up)
        QTest::mouseClick(button(listing, "searchUpButton"), Qt::LeftButton);
    else
        QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(listing.tree()->indexOfTopLevelItem(listing.tree()->currentItem()), expected);
}

void TestTuvoDBListing::searchWithoutCurrentRow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("up");
    QTest::addColumn<int>("expected");
    // Without a current row, searching down starts at row 0 itself. Searching up looks at row 0
    // only, so Clara upwards finds nothing and the current item stays null.
    QTest::newRow("down starts at the first row") << "Anna" << false << 0;
    QTest::newRow("down walks on") << "Clara" << false << 2;
    QTest::newRow("up looks at the first row") << "Anna" << true << 0;
    QTest::newRow("up looks at nothing else") << "Clara" << true << -1;
}

void TestTuvoDBListing::searchWithoutCurrentRow()
{
    QFETCH(QString, text);
    QFETCH(bool, up);
    QFETCH(int, expected);
    RecordingListing listing;
    addSearchRows(listing);
    listing.tree()->setCurrentItem(nullptr);
    QVERIFY(!listing.tree()->currentItem());
    listing.findChild<QLineEdit *>(QStringLiteral("searchText"))->setText(text);
    if (up)
        listing.searchUp();
    else
        QTest::mouseClick(button(listing, "searchDownButton"), Qt::LeftButton);
    QTreeWidgetItem *found = listing.tree()->currentItem();
    QCOMPARE(found ? listing.tree()->indexOfTopLevelItem(found) : -1, expected);
}

void TestTuvoDBListing::openAndDuplicateTheSelection()
{
    RecordingListing listing;
    listing.addRow(1, { "a" }, Qt::Checked);
    QTreeWidgetItem *second = listing.addRow(2, { "b" });
    listing.addRow(3, { "c" }, Qt::Checked);
    // Row b is current but ignored because checked rows exist. Each checked row is opened, first
    // plainly and then as a copy.
    listing.tree()->setCurrentItem(second);

    listing.openSelected();
    listing.dupSelected();
    QCOMPARE(listing.calls, QStringList({ "open 1 plain", "open 3 plain", "open 1 copy", "open 3 copy" }));
}

void TestTuvoDBListing::doubleClickOpensOnlyNumericIds()
{
    RecordingListing listing;
    QTreeWidgetItem *numbered = listing.addRow(7, { "a" });
    QTreeWidgetItem *named = listing.addRow(QStringLiteral("x"), { "b" });
    // Column 1 is double-clicked to show that the column does not matter. The text ID x is never
    // opened.
    emit listing.tree()->itemDoubleClicked(numbered, 1);
    emit listing.tree()->itemDoubleClicked(named, 0);
    QCOMPARE(listing.calls, QStringList { "open 7 plain" });

    TuvoDBListing plain(nullptr, nullptr);
    // The base openEntry returns false.
    QVERIFY(!plain.openEntry(7, false));
}

void TestTuvoDBListing::deleteAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("withRows");
    QTest::addColumn<QStringList>("calls");
    // The checked rows 4 and 6 are deleted in order; the unchecked row 5 stays.
    QTest::newRow("yes deletes the checked rows")
        << int(MessageBox::Yes) << true << QStringList({ "delete 4", "delete 6" });
    QTest::newRow("no deletes nothing") << int(MessageBox::No) << true << QStringList();
    // The question is shown even when there is nothing to delete.
    QTest::newRow("asked even with nothing to delete") << int(MessageBox::Yes) << false << QStringList();
}

void TestTuvoDBListing::deleteAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, withRows);
    QFETCH(QStringList, calls);
    RecordingListing listing;
    listing.setWindowTitle(QStringLiteral("Liste"));
    if (withRows) {
        listing.addRow(4, { "a" }, Qt::Checked);
        listing.addRow(5, { "b" });
        listing.addRow(6, { "c" }, Qt::Checked);
    }
    RecordingResponder boxes;
    // The queued answer is what the question box returns.
    boxes.answer({ MessageBox::StandardButton(answer) });
    listing.delSelected();
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("Liste"));
    QCOMPARE(boxes.last().text, QStringLiteral("Sollen die ausgewählten Einträge gelöscht werden ?"));
    QCOMPARE(boxes.last().icon, MessageBox::Question);
    QCOMPARE(boxes.last().buttons, MessageBox::Yes | MessageBox::No);
    // The listing's window title becomes the box title, and Yes is both offered and the default.
    QCOMPARE(boxes.last().defaultButton, MessageBox::Yes);
    QCOMPARE(listing.calls, calls);
}

void TestTuvoDBListing::contextMenuDeletesCurrentRowAfterQuestion()
{
    RecordingListing listing;
    // Row 8 is checked and row 9 is current, to show that the menu acts on the current row.
    listing.addRow(8, { "a" }, Qt::Checked);
    listing.tree()->setCurrentItem(listing.addRow(9, { "b" }));
    listing.show();
    QVERIFY(QTest::qWaitForWindowExposed(&listing));

    // The user picks the third entry of the menu that pops up.
    QStringList shown;
    // The popup is open while sendEvent runs, so the key presses are sent from a zero timer that
    // fires inside that time.
    QTimer::singleShot(0, &listing, [&shown] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions())
            shown << action->text();
        // Three Down presses reach the third entry, Delete, which asks the single-entry question.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    RecordingResponder boxes;
    boxes.answer({ MessageBox::Yes });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5));
    QApplication::sendEvent(&listing, &event);

    QCOMPARE(shown, QStringList({ "Bearbeiten", "Duplizieren", "Delete" }));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("Soll dieser Eintrag gelöscht werden ?"));
    // The current row, not the checked one.
    QCOMPARE(listing.calls, QStringList { "delete 9" });
}

void TestTuvoDBListing::contextMenuIgnoresNegativeIds()
{
    RecordingListing listing;
    // With a negative ID, no menu may pop up.
    listing.tree()->setCurrentItem(listing.addRow(-2, { "a" }));
    bool popped = false;
    // If a popup does appear, it is closed so the test can go on, and popped records it.
    QTimer::singleShot(0, &listing, [&popped] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            popped = true;
            popup->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5));
    QApplication::sendEvent(&listing, &event);
    // Runs the pending zero timer before the check.
    QCoreApplication::processEvents();
    QVERIFY(!popped);
    QVERIFY(listing.calls.isEmpty());
}

void TestTuvoDBListing::menuRebuiltOnLanguageChange()
{
    RecordingListing listing;
    for (int round = 0; round < 2; ++round) {
        // Sending the event twice checks that a rebuild replaces the actions rather than adding
        // three more.
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(&listing, &change);
        const QList<QAction *> actions = listing.contextMenu()->actions();
        QCOMPARE(actions.size(), 3);
        QVariantList data;
        for (QAction *action : actions)
            data << action->data();
        // The actions carry data 1, 2 and 3 in menu order.
        QCOMPARE(toInts(data), (QList<int> { 1, 2, 3 }));
        QCOMPARE(actions.at(0)->text(), QStringLiteral("Bearbeiten"));
        QCOMPARE(actions.at(2)->text(), QStringLiteral("Delete"));
    }
}

void TestTuvoDBListing::sizeHintCoversTheColumns()
{
    RecordingListing listing;
    // Without stretching, the columns keep the widths set next.
    listing.tree()->header()->setStretchLastSection(false);
    listing.tree()->setColumnWidth(0, 700);
    listing.tree()->setColumnWidth(1, 400);
    // The hint's width is the sum of the column widths plus 10; its height is the QFrame's own.
    QCOMPARE(listing.sizeHint().width(), 10 + 700 + 400);
    QCOMPARE(listing.sizeHint().height(), listing.QFrame::sizeHint().height());
}

ZELMO_TEST_MAIN(TestTuvoDBListing)
#include "tst_TuvoDBListing.moc"
