/*
 * Tests TuvoAction and insertMenuSorted, which place an action or sub-menu into a QMenu by an
 * integer number kept in the action's data. fill builds a menu from a short text description, the
 * new entry is added, and texts reads the resulting order back for comparison. Further tests check
 * that triggered is connected only when both a receiver and a member are given, and that a
 * shortcut is set only when one is passed. They also check that the icon form keeps its icon, text
 * and parent.
 */
#include "ZelmoTest.h"

#include "widgets/TuvoAction.h"

#include <QMenu>

namespace {

/** Counts the calls of its slot. */
class Receiver : public QObject
{
    Q_OBJECT

public:
    // Incremented by act, so a test can tell how many times triggered reached the receiver.
    int calls = 0;

public slots:
    void act() { ++calls; }
};

/** Lets the test see how many receivers the action's triggered signal has. */
class ProbeAction : public TuvoAction
{
public:
    using TuvoAction::TuvoAction;
    // receivers is protected in QObject, so this subclass exposes it and takes over TuvoAction's
    // constructors.
    int triggeredReceivers() const { return receivers(SIGNAL(triggered(bool))); }
};

/**
 * Fills a menu from a description: "10" a numbered action, "plain" an action
 * without a number, "sep" a separator without a number, "sep8" a separator numbered 8.
 */
void fill(QMenu &menu, const QStringList &entries)
{
    // Each entry is matched in turn: plain first, then any sep prefix. Everything else is read as
    // a number.
    for (const QString &entry : entries) {
        if (entry == QLatin1String("plain")) {
            // addAction leaves data empty, so this action has no number.
            menu.addAction(entry);
        } else if (entry.startsWith(QLatin1String("sep"))) {
            QAction *separator = menu.addSeparator();
            // Only a suffix after sep gives a number. sep8 stores 8 in data; a bare sep stores
            // nothing.
            if (entry.size() > 3)
                separator->setData(entry.mid(3).toInt());
            // The entry text is also put on the separator so that texts can show where it sits.
            separator->setText(entry);
        } else {
            // Numbered entries are TuvoActions that place themselves, with the text doubling as
            // the number, so "10" gets 10. A non-numeric text reads as 0 through toInt.
            new TuvoAction(&menu, entry, entry.toInt());
        }
    }
}

// Reads back the menu's action texts in display order, separators included.
QStringList texts(const QMenu &menu)
{
    QStringList names;
    for (const QAction *action : menu.actions())
        names << action->text();
    return names;
}

} // namespace

class TestTuvoAction : public QObject
{
    Q_OBJECT

private slots:
    void placedByNumber_data();
    void placedByNumber();
    void subMenuPlacedByNumber_data();
    void subMenuPlacedByNumber();
    void connectsOnlyWithReceiverAndMember_data();
    void connectsOnlyWithReceiverAndMember();
    void shortcutOnlyWhenGiven();
    void iconFormKeepsIconAndParent();
};

void TestTuvoAction::placedByNumber_data()
{
    QTest::addColumn<QStringList>("menu");
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("expected");

    // The new action has 20 and goes before the existing 20, so among equal numbers the newest
    // comes first.
    QTest::newRow("before the equal number")
        << QStringList { "10", "20", "30" } << 20 << QStringList { "10", "new", "20", "30" };
    QTest::newRow("larger than all: appended")
        << QStringList { "10", "20", "30" } << 40 << QStringList { "10", "20", "30", "new" };
    QTest::newRow("empty menu") << QStringList() << 5 << QStringList { "new" };
    QTest::newRow("no numbered entries: appended")
        << QStringList { "plain", "sep" } << 5 << QStringList { "plain", "sep", "new" };
    // Entries without a number are passed over. The new 7 goes before the first larger number, 10,
    // and so after the bare separator.
    QTest::newRow("unnumbered separator passed over")
        << QStringList { "5", "sep", "10" } << 7 << QStringList { "5", "sep", "new", "10" };
    QTest::newRow("unnumbered action passed over")
        << QStringList { "5", "plain", "10" } << 7 << QStringList { "5", "plain", "new", "10" };
    // A numbered separator takes part in the comparison: 7 is smaller than 8, so the new entry
    // goes before sep8.
    QTest::newRow("numbered separator is an anchor")
        << QStringList { "5", "sep8", "10" } << 7 << QStringList { "5", "new", "sep8", "10" };
    // 0 must work as an ordinary number, both below 1 and equal to an existing 0.
    QTest::newRow("0 sorts before 1") << QStringList { "1", "2" } << 0 << QStringList { "new", "1", "2" };
    QTest::newRow("0 before an existing 0") << QStringList { "0", "3" } << 0 << QStringList { "new", "0", "3" };
}

void TestTuvoAction::placedByNumber()
{
    QFETCH(QStringList, menu);
    QFETCH(int, id);
    QFETCH(QStringList, expected);

    QMenu target;
    fill(target, menu);
    // The constructor itself inserts the action into target; no addAction call is made.
    auto *action = new TuvoAction(&target, QStringLiteral("new"), id);
    QCOMPARE(texts(target), expected);
    QCOMPARE(action->parent(), &target);
    // The number is stored as an int QVariant, not as text.
    QCOMPARE(action->data().type(), QVariant::Int);
    QCOMPARE(action->data().toInt(), id);
}

void TestTuvoAction::subMenuPlacedByNumber_data()
{
    // Reuses the same table, so a sub-menu must land exactly where an action of the same number
    // would.
    placedByNumber_data();
}

void TestTuvoAction::subMenuPlacedByNumber()
{
    QFETCH(QStringList, menu);
    QFETCH(int, id);
    QFETCH(QStringList, expected);

    QMenu target;
    fill(target, menu);
    // The sub-menu's title becomes the text of its menu action, so it shows as "new" in texts.
    QMenu sub(QStringLiteral("new"));
    // insertMenuSorted returns the menu action it created, which carries both the sub-menu and the
    // number.
    QAction *action = insertMenuSorted(&target, &sub, id);
    QCOMPARE(texts(target), expected);
    QCOMPARE(action->menu(), &sub);
    QCOMPARE(action->data().toInt(), id);

    // The sub-menu is an anchor for later entries: one of the same number goes before it.
    new TuvoAction(&target, QStringLiteral("same"), id);
    const QStringList entries = texts(target);
    // "same" must sit directly before "new".
    QCOMPARE(entries.indexOf(QStringLiteral("same")) + 1, entries.indexOf(QStringLiteral("new")));
}

void TestTuvoAction::connectsOnlyWithReceiverAndMember_data()
{
    // The four rows cover each combination of receiver and member. Only with both present is a
    // connection, and so a call, expected.
    QTest::addColumn<bool>("withReceiver");
    QTest::addColumn<bool>("withMember");
    QTest::addColumn<int>("calls");
    QTest::newRow("both") << true << true << 1;
    QTest::newRow("receiver only") << true << false << 0;
    QTest::newRow("member only") << false << true << 0;
    QTest::newRow("neither") << false << false << 0;
}

void TestTuvoAction::connectsOnlyWithReceiverAndMember()
{
    QFETCH(bool, withReceiver);
    QFETCH(bool, withMember);
    QFETCH(int, calls);

    QMenu menu;
    Receiver receiver;
    // The menu itself listens to its actions.
    const int menuListens = ProbeAction(&menu, QStringLiteral("Vorschau"), 27).triggeredReceivers();
    auto *action = new ProbeAction(&menu, QStringLiteral("Drucken"), withReceiver ? &receiver : nullptr,
        withMember ? SLOT(act()) : nullptr, QKeySequence(), 26);
    QCOMPARE(action->triggeredReceivers() - menuListens, calls);
    // trigger emits triggered at once to a receiver in the same thread, so calls is already
    // updated on the next line.
    action->trigger();
    QCOMPARE(receiver.calls, calls);
}

void TestTuvoAction::shortcutOnlyWhenGiven()
{
    QMenu menu;
    Receiver receiver;
    // An empty QKeySequence leaves the action without a shortcut.
    auto *plain = new TuvoAction(&menu, QStringLiteral("Öffnen"), &receiver, SLOT(act()), QKeySequence(), 1);
    QVERIFY(plain->shortcut().isEmpty());
    auto *quick = new TuvoAction(
        &menu, QStringLiteral("Drucken"), &receiver, SLOT(act()), QKeySequence(QStringLiteral("Ctrl+P")), 2);
    QCOMPARE(quick->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    // Numbers 1 and 2 keep the actions in creation order.
    QCOMPARE(texts(menu), QStringList({ "Öffnen", "Drucken" }));
}

void TestTuvoAction::iconFormKeepsIconAndParent()
{
    QMenu menu;
    Receiver receiver;
    // A filled pixmap gives a non-null icon to check for.
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    auto *action = new TuvoAction(
        &menu, QIcon(picture), QStringLiteral("Hilfe"), &receiver, SLOT(act()), QKeySequence(QStringLiteral("F1")), 28);
    QVERIFY(!action->icon().isNull());
    QCOMPARE(action->text(), QStringLiteral("Hilfe"));
    QCOMPARE(action->parent(), &menu);
    // The action is the menu's only entry, placed there by its own constructor.
    QCOMPARE(menu.actions(), QList<QAction *>({ action }));
    action->trigger();
    QCOMPARE(receiver.calls, 1);
}

ZELMO_TEST_MAIN(TestTuvoAction)
#include "tst_TuvoAction.moc"
