/*
 * Tests a record list template whose lookups take their rules from a traits specialisation, and a
 * pointer list that can own its elements and walks them with a cursor. FakeAthlete's traits count
 * a record as the same by licence and as similar by name, and give the kind and name for message
 * texts. RecordingResponder captures each message box, so the tests can check its title, icon,
 * buttons and text, and can queue the answers the user would give. Each test builds its own list
 * and responder, but Counted::deleted is static, so a test that reads it must clear it first.
 */
#include "ZelmoTest.h"

#include "db/TuvoDBList.h"
#include "db/TuvoUtil.h"

namespace {

// A small record: same when the licence matches, similar by name.
struct FakeAthlete
{
    // The lookups skip any element whose id equals the probe's, 0 included, as equalIdIsSkipped
    // checks.
    int id = 0;
    QString name;
    QString licence;
};

// Counts its deletions and remembers their order.
struct Counted
{
    explicit Counted(int tag) : tag(tag) { }
    ~Counted() { deleted.append(tag); }
    int tag;
    // Shared by all instances and kept across test functions, so each test that checks it clears
    // it before use.
    static QList<int> deleted;
};
QList<int> Counted::deleted;

} // namespace

// TuvoDBList consults this for ids, sameness and likeness, and builds its box texts from kind and
// name, as in "Sportler 'Anna Meier' existiert bereits!".
template<> struct TuvoDBListTraits<FakeAthlete>
{
    static int id(const FakeAthlete &record) { return record.id; }
    static bool isSame(const FakeAthlete &element, const FakeAthlete &probe)
    {
        // An empty licence never counts as the same, so records without a licence can only be
        // found through likeness.
        return !element.licence.isEmpty() && element.licence == probe.licence;
    }
    static bool isSimilar(const FakeAthlete &element, const FakeAthlete &probe)
    {
        // The global qualifier is needed: unqualified, the name would find this static member,
        // which hides the TuvoUtil function.
        return ::isSimilar(element.name, probe.name, 75, 3);
    }
    static QString kind() { return QStringLiteral("Sportler"); }
    static QString name(const FakeAthlete &record) { return record.name; }
};

namespace {

// The licence defaults to empty, which isSame never treats as a match.
FakeAthlete athlete(int id, const char *name, const char *licence = "")
{
    FakeAthlete a;
    a.id = id;
    a.name = QString::fromUtf8(name);
    a.licence = QString::fromUtf8(licence);
    return a;
}

// A list type derived from the record list, as the judgement list is.
class CountingList : public TuvoDBList<FakeAthlete>
{
public:
    explicit CountingList(int *destroyed) : m_destroyed(destroyed) { }
    // Deleting a CountingList through a TuvoDBList pointer must reach this destructor; override
    // compiles only because the base destructor is virtual.
    ~CountingList() override { ++*m_destroyed; }

private:
    int *m_destroyed;
};

} // namespace

using Buttons = QList<MessageBox::StandardButton>;
// QTest::addColumn needs a registered metatype to use Buttons as a data column.
Q_DECLARE_METATYPE(Buttons)

class TestTuvoDBList : public QObject
{
    Q_OBJECT

private slots:
    void emptyListFindsNothing();
    void equalIdIsSkipped();
    void findSameTellsStoredName();
    void findSimilarAsksEachCandidate_data();
    void findSimilarAsksEachCandidate();
    void findSimilarWithoutAskTakesFirst();
    void findIdLooksForSameFirst();
    void listIsAValueList();
    void deletedThroughBasePointer();
    void borrowingPtrListLeavesElements();
    void owningPtrListDeletesInOrder();
    void cursorWalksAndStops();
};

void TestTuvoDBList::emptyListFindsNothing()
{
    RecordingResponder boxes;
    TuvoDBList<FakeAthlete> list;
    const FakeAthlete probe = athlete(0, "Anna Meier", "L1");
    // On an empty list every lookup returns nothing, and no box is shown even with tell or ask
    // set.
    QVERIFY(list.findSame(probe, true) == nullptr);
    QVERIFY(list.findSimilar(probe, true) == nullptr);
    QCOMPARE(list.findID(probe, true), 0);
    QCOMPARE(boxes.count(), 0);
}

void TestTuvoDBList::equalIdIsSkipped()
{
    RecordingResponder boxes;
    TuvoDBList<FakeAthlete> list;
    list << athlete(7, "Anna Meier", "L1");
    // The record being edited meets itself in the list: no match, no box.
    QVERIFY(list.findSame(athlete(7, "Anna Meier", "L1"), true) == nullptr);
    QVERIFY(list.findSimilar(athlete(7, "Anna Meier"), true) == nullptr);

    TuvoDBList<FakeAthlete> unsaved;
    unsaved << athlete(0, "Anna Meier", "L1");
    QVERIFY(unsaved.findSame(athlete(0, "Anna Meier", "L1"), true) == nullptr);
    QCOMPARE(unsaved.findID(athlete(0, "Anna Meier", "L1"), true), 0);
    QCOMPARE(boxes.count(), 0);
}

void TestTuvoDBList::findSameTellsStoredName()
{
    RecordingResponder boxes;
    TuvoDBList<FakeAthlete> list;
    list << athlete(1, "Bernd Weber", "L1") << athlete(2, "Anna Meier", "L2") << athlete(3, "Anna Meyer", "L2");

    // Anna Meier and Anna Meyer both carry L2, so the first in list order wins, and the box names
    // the stored record, not the probe's "A. Meier".
    FakeAthlete *found = list.findSame(athlete(0, "A. Meier", "L2"), true);
    QVERIFY(found == &list[1]);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("findSame"));
    QCOMPARE(boxes.last().icon, MessageBox::Critical);
    QCOMPARE(boxes.last().buttons, MessageBox::StandardButtons(MessageBox::Ok));
    QCOMPARE(boxes.last().defaultButton, MessageBox::Ok);
    QCOMPARE(boxes.last().text, QStringLiteral("Sportler 'Anna Meier' existiert bereits!\n"));

    // Without tell: the same element, silently.
    QVERIFY(list.findSame(athlete(0, "A. Meier", "L2"), false) == &list[1]);
    QCOMPARE(boxes.count(), 1);
    // A matching name with another licence is not the same: findSame looks only at the licence, so
    // there is no result and no box.
    QVERIFY(list.findSame(athlete(0, "Anna Meier", "L9"), true) == nullptr);
    QCOMPARE(boxes.count(), 1);
}

void TestTuvoDBList::findSimilarAsksEachCandidate_data()
{
    QTest::addColumn<Buttons>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("found"); // position among the similar candidates, -1 for none

    // Answers are used one per box in order; with "no no yes" the third candidate is found, which
    // is list index 3 once mapped through candidates.
    QTest::newRow("no no yes") << Buttons { MessageBox::No, MessageBox::No, MessageBox::Yes } << 3 << 2;
    QTest::newRow("no no no") << Buttons { MessageBox::No, MessageBox::No, MessageBox::No } << 3 << -1;
    QTest::newRow("yes at once") << Buttons { MessageBox::Yes } << 1 << 0;
    // Escape does not confirm, so the questions go on to the next candidate.
    QTest::newRow("escape goes on") << Buttons { MessageBox::Escape, MessageBox::Yes } << 2 << 1;
}

void TestTuvoDBList::findSimilarAsksEachCandidate()
{
    QFETCH(Buttons, answers);
    QFETCH(int, questions);
    QFETCH(int, found);

    TuvoDBList<FakeAthlete> list;
    // "Anna  Meier", with two spaces, counts as similar, so three of the four elements can be
    // asked about.
    list << athlete(1, "Anna Meier") << athlete(2, "Anna Meiers") << athlete(3, "Bernd Weber")
         << athlete(4, "Anna  Meier");
    // Element 3 (Bernd Weber) is not similar: indices of the candidates are 0, 1, 3.
    const QList<int> candidates = { 0, 1, 3 };

    RecordingResponder boxes;
    for (MessageBox::StandardButton answer : answers)
        boxes.answer({ answer });
    FakeAthlete *result = list.findSimilar(athlete(0, "Anna Meier"), true);

    // Asking stops at the first Yes, so the box count equals the questions a row expects.
    QCOMPARE(boxes.count(), questions);
    if (found < 0)
        QVERIFY(result == nullptr);
    else
        QVERIFY(result == &list[candidates.at(found)]);
    for (int i = 0; i < boxes.count(); ++i) {
        const MessageRequest &box = boxes.requests.at(i);
        QCOMPARE(box.title, QStringLiteral("findSimilar"));
        QCOMPARE(box.icon, MessageBox::Question);
        QCOMPARE(box.buttons, MessageBox::Yes | MessageBox::No);
        QCOMPARE(box.defaultButton, MessageBox::No);
        // Each box names the probe first and then the candidate asked about in that round.
        QCOMPARE(box.text,
            QString::fromUtf8("Die Sportler <b>Anna Meier</b> und <b>%1</b> sind sehr ähnlich.<p>"
                              "Handelt es sich um den gleichen Sportler ?")
                .arg(list.at(candidates.at(i)).name));
    }
}

void TestTuvoDBList::findSimilarWithoutAskTakesFirst()
{
    RecordingResponder boxes;
    TuvoDBList<FakeAthlete> list;
    list << athlete(1, "Bernd Weber") << athlete(2, "Anna Meiers") << athlete(3, "Anna Meier", "L1");
    // Without ask, the first similar element, "Anna Meiers" at index 1, is taken even though index
    // 2 shares the licence: findSimilar does not check sameness.
    QVERIFY(list.findSimilar(athlete(0, "Anna Meier", "L1"), false) == &list[1]);
    QVERIFY(list.findSimilar(athlete(0, "Carla Schulz"), false) == nullptr);
    QCOMPARE(boxes.count(), 0);
}

void TestTuvoDBList::findIdLooksForSameFirst()
{
    TuvoDBList<FakeAthlete> list;
    list << athlete(1, "Anna Meiers") << athlete(2, "Anna Meier", "L1");

    RecordingResponder boxes;
    // The same record wins over an earlier similar one, without any box.
    QCOMPARE(list.findID(athlete(0, "Anna Meier", "L1"), true), 2);
    QCOMPARE(boxes.count(), 0);
    // Without ask, likeness is not enough.
    QCOMPARE(list.findID(athlete(0, "Anna Meier"), false), 0);
    QCOMPARE(boxes.count(), 0);
    // With ask, the confirmed similar record.
    boxes.answer({ MessageBox::Yes });
    // The probe has no licence, so no element is the same; the first similar element is asked
    // about, and Yes returns its id, 1.
    QCOMPARE(list.findID(athlete(0, "Anna Meier"), true), 1);
    QCOMPARE(boxes.count(), 1);
    // Nothing confirmed: 0.
    boxes.answer({ MessageBox::No, MessageBox::No });
    // Both elements are similar and both answers are No, so two more boxes appear, making three in
    // all, and the result is 0.
    QCOMPARE(list.findID(athlete(0, "Anna Meier"), true), 0);
    QCOMPARE(boxes.count(), 3);
}

void TestTuvoDBList::listIsAValueList()
{
    TuvoDBList<FakeAthlete> list;
    FakeAthlete a = athlete(1, "Anna Meier");
    // append stores a copy, so changing a afterwards leaves the list alone.
    list.append(a);
    a.name = QStringLiteral("changed");
    QCOMPARE(list.at(0).name, QStringLiteral("Anna Meier"));

    TuvoDBList<FakeAthlete> copy = list;
    copy[0].name = QStringLiteral("copy");
    QCOMPARE(list.at(0).name, QStringLiteral("Anna Meier"));

    // A pointer from a lookup points into the list.
    FakeAthlete *similar = list.findSimilar(athlete(0, "Anna Meier"), false);
    QVERIFY(similar);
    // Writing through the returned pointer changes the element stored in the list.
    similar->licence = QStringLiteral("L5");
    QCOMPARE(list.at(0).licence, QStringLiteral("L5"));
}

void TestTuvoDBList::deletedThroughBasePointer()
{
    int destroyed = 0;
    TuvoDBList<FakeAthlete> *list = new CountingList(&destroyed);
    list->append(athlete(1, "Anna"));
    delete list;
    QCOMPARE(destroyed, 1);
}

void TestTuvoDBList::borrowingPtrListLeavesElements()
{
    Counted::deleted.clear();
    Counted a(1);
    Counted b(2);
    {
        PtrList<Counted> list;
        // A new PtrList borrows its elements by default, and its cursor starts at 0.
        QVERIFY(!list.autoDelete);
        QCOMPARE(list.cursor, 0);
        list.append(&a);
        list.append(&b);
        // With autoDelete off, clear only drops the pointers; a and b live on the stack and must
        // not be deleted.
        list.clear();
        QCOMPARE(list.count(), 0);
        list.append(&a);
    }
    QVERIFY(Counted::deleted.isEmpty());
}

void TestTuvoDBList::owningPtrListDeletesInOrder()
{
    Counted::deleted.clear();
    {
        PtrList<Counted> list;
        list.setAutoDelete(true);
        for (int i = 1; i <= 3; ++i)
            list.append(new Counted(i));
        list.clear();
        QCOMPARE(list.count(), 0);
        // With autoDelete on, clear deletes the elements in list order.
        QCOMPARE(Counted::deleted, QList<int>({ 1, 2, 3 }));

        list.append(new Counted(4));
        list.append(new Counted(5));
    }
    // The destructor deletes what is left, each element once.
    QCOMPARE(Counted::deleted, QList<int>({ 1, 2, 3, 4, 5 }));
}

void TestTuvoDBList::cursorWalksAndStops()
{
    PtrList<Counted> list;
    QVERIFY(list.first() == nullptr);
    QVERIFY(list.next() == nullptr);

    // Setting the field directly also turns on ownership, so clear below deletes one and two.
    list.autoDelete = true;
    Counted *one = new Counted(1);
    Counted *two = new Counted(2);
    list.append(one);
    list.append(two);
    QVERIFY(list.first() == one);
    QVERIFY(list.next() == two);
    // Past the end, next returns nothing and leaves the cursor at the count, here 2, instead of
    // moving further.
    QVERIFY(list.next() == nullptr);
    QCOMPARE(list.cursor, 2);
    QVERIFY(list.next() == nullptr);
    QCOMPARE(list.cursor, 2);
    QVERIFY(list.first() == one);
    QCOMPARE(list.cursor, 0);
    QVERIFY(list.next() == two);
    // clear leaves the cursor alone.
    list.clear();
    // After clear the cursor still reads 1, which lies beyond the empty list, so next returns
    // nothing.
    QCOMPARE(list.cursor, 1);
    QVERIFY(list.next() == nullptr);
}

ZELMO_TEST_MAIN(TestTuvoDBList)
#include "tst_TuvoDBList.moc"
