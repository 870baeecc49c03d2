#include "ZelmoTest.h"

#include "db/LeftToTheEnd.h"
#include "db/TuvoWait.h"

#include <QList>
#include <QString>

#include <memory>

namespace {

/** Counts its own destruction: what the end leaves is never destroyed. */
struct Watched
{
    explicit Watched(int &destroyed) : m_destroyed(destroyed) { }
    ~Watched() { ++m_destroyed; }
    Watched(const Watched &) = delete;
    Watched &operator=(const Watched &) = delete;

private:
    int &m_destroyed;
};

} // namespace

/**
 * What an import built is freed as usual while the program runs on, and left
 * to the process's end (never freed, still reachable) once the program is
 * ending from outside: freeing a large list would hold the end up.
 */
class tst_LeftToTheEnd : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { TuvoWait::forgetEndFromOutside(); }

    void dropFreesNowOrLeavesItToTheEnd_data()
    {
        QTest::addColumn<bool>("ending");
        QTest::newRow("the program runs on") << false;
        QTest::newRow("the program is ending") << true;
    }

    void dropFreesNowOrLeavesItToTheEnd()
    {
        QFETCH(bool, ending);
        if (ending)
            TuvoWait::endWorkFromOutside();
        const int leftBefore = LeftToTheEnd::count();

        int destroyed = 0;
        auto object = std::make_unique<Watched>(destroyed);
        LeftToTheEnd::drop(object);
        QVERIFY(!object);
        QCOMPARE(destroyed, ending ? 0 : 1);

        // An implicitly shared list: what is left keeps its data, the dropped one is empty.
        QList<QString> list { QStringLiteral("Anna"), QStringLiteral("Berta") };
        const QList<QString> watcher = list;
        QVERIFY(!watcher.isDetached());
        LeftToTheEnd::drop(list);
        QVERIFY(list.isEmpty());
        // Still shared with the copy left to the end; alone again once it was freed.
        QCOMPARE(watcher.isDetached(), !ending);

        QCOMPARE(LeftToTheEnd::count() - leftBefore, ending ? 2 : 0);
    }
};

ZELMO_TEST_MAIN(tst_LeftToTheEnd)
#include "tst_LeftToTheEnd.moc"
