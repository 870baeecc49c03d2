#include "SelectorEditing.h"
#include "ZelmoTest.h"

#include "widgets/TuvoComboBox.h"
#include "widgets/TuvoDBSelector.h"

#include <QPushButton>

namespace {

const QString kInUse = QStringLiteral("Die Datendatei wird gerade von einem anderen Programm benutzt.");

const QList<TuvoDBString> kSheets { { QStringLiteral("Kür 2026"), 11 }, { QStringLiteral("neu"), 0 },
    { QStringLiteral("Pflicht"), 14 } };

/** A selector with the pencil, filled and shown so keys reach it. */
struct Pencil
{
    TuvoDBSelector selector { nullptr, TuvoDBSelector::EditButton | TuvoDBSelector::RemoveButton };

    Pencil()
    {
        selector.setEntries(kSheets);
        selector.setEditEnabled(true);
        selector.show();
    }
};

} // namespace

/** The owner's refusal of a store (its file is held) against its answers and questions. */
class TestTuvoDBSelectorRefusal : public QObject
{
    Q_OBJECT

private slots:
    void refusalIsToldWithoutAnOffer_data();
    void refusalIsToldWithoutAnOffer();
    void refusalHoldsForOneStoreOnly();
};

void TestTuvoDBSelectorRefusal::refusalIsToldWithoutAnOffer_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("questionFirst");
    QTest::addColumn<int>("updates");
    QTest::addColumn<QStringList>("shown");

    // A question of the owner still comes; what follows it is refused like the first store.
    QTest::newRow("stored entry") << 14 << false << 1 << QStringList { kInUse };
    QTest::newRow("entry not stored yet") << 0 << false << 1 << QStringList { kInUse };
    QTest::newRow("overwrite after a question")
        << 14 << true << 2
        << QStringList { QStringLiteral("Der Bogen hat Wertungen.<br><br>Was wollen Sie tun?"), kInUse };
}

void TestTuvoDBSelectorRefusal::refusalIsToldWithoutAnOffer()
{
    QFETCH(int, id);
    QFETCH(bool, questionFirst);
    QFETCH(int, updates);
    QFETCH(QStringList, shown);

    RecordingResponder boxes;
    boxes.choose({ 1 });
    Pencil fixture;
    fixture.selector.setCurrentID(id);
    const QString before = fixture.selector.currentText();
    int calls = 0;
    connect(&fixture.selector, &TuvoDBSelector::updateCurrentEntry, this, [&](QString &answer) {
        ++calls;
        if (questionFirst && calls == 1)
            answer = QStringLiteral("Der Bogen hat Wertungen.");
        else
            fixture.selector.refuseStore(kInUse);
    });
    int inserts = 0;
    connect(&fixture.selector, &TuvoDBSelector::insertCurrentEntry, this, [&](QString &) { ++inserts; });

    renameWithThePencil(fixture.selector, QStringLiteral("Kuer 2027"));

    QCOMPARE(calls, updates);
    QCOMPARE(inserts, 0);
    QStringList texts;
    for (const MessageRequest &request : boxes.requests)
        texts.append(request.text);
    QCOMPARE(texts, shown);
    // The refusal offers nothing: a plain warning with Ok, its words as they are.
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QCOMPARE(boxes.last().ownButtons.size(), 0);
    QCOMPARE(boxes.last().format, Qt::PlainText);
    // The entry is what its file holds.
    QCOMPARE(fixture.selector.currentText(), before);
    QCOMPARE(fixture.selector.editText(), before);
    QCOMPARE(fixture.selector.currentID(), id);
}

void TestTuvoDBSelectorRefusal::refusalHoldsForOneStoreOnly()
{
    RecordingResponder boxes;
    Pencil fixture;
    fixture.selector.setCurrentID(11);
    bool held = true;
    connect(&fixture.selector, &TuvoDBSelector::updateCurrentEntry, this, [&](QString &) {
        if (held)
            fixture.selector.refuseStore(kInUse);
    });

    renameWithThePencil(fixture.selector, QStringLiteral("Kuer 2027"));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(fixture.selector.currentText(), QStringLiteral("Kür 2026"));

    // The other program is done: the next rename is stored and nothing is told.
    held = false;
    renameWithThePencil(fixture.selector, QStringLiteral("Kuer 2027"));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(fixture.selector.currentText(), QStringLiteral("Kuer 2027"));
    QCOMPARE(fixture.selector.entries().at(0), TuvoDBString(QStringLiteral("Kuer 2027"), 11));
}

ZELMO_TEST_MAIN(TestTuvoDBSelectorRefusal)
#include "tst_TuvoDBSelectorRefusal.moc"
