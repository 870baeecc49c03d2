#include "ZelmoTest.h"

#include "widgets/WindowPlacement.h"

#include <QLabel>
#include <QMainWindow>
#include <QWindow>

#include <memory>

/** What waits for a window to stand where the window manager placed it: its first exposure on the screen. */
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void callsOnceTheWindowIsExposed_data();
    void callsOnceTheWindowIsExposed();
};

void TestWindowPlacement::callsOnceTheWindowIsExposed_data()
{
    QTest::addColumn<bool>("shownBefore");
    QTest::addColumn<bool>("contextGone");
    QTest::addColumn<int>("calls");
    QTest::newRow("shown later") << false << false << 1;
    QTest::newRow("exposed already") << true << false << 1;
    QTest::newRow("context gone before the window shows") << false << true << 0;
}

void TestWindowPlacement::callsOnceTheWindowIsExposed()
{
    QFETCH(bool, shownBefore);
    QFETCH(bool, contextGone);
    QFETCH(int, calls);
    QMainWindow window;
    // A widget inside stands for its window.
    auto *inside = new QLabel(QStringLiteral("inside"), &window);
    window.setCentralWidget(inside);
    auto context = std::make_unique<QObject>();
    if (shownBefore) {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    int called = 0;
    bool exposedAtTheCall = false;
    whenWindowPlaced(inside, context.get(), [&] {
        ++called;
        exposedAtTheCall = window.windowHandle() && window.windowHandle()->isExposed();
    });
    // Never from within: what is called may show a modal box.
    QCOMPARE(called, 0);
    QCoreApplication::processEvents();
    QCOMPARE(called, shownBefore ? 1 : 0);
    if (contextGone)
        context.reset();

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    QCOMPARE(called, calls);
    QCOMPARE(exposedAtTheCall, calls > 0);
    // Shown again, the window is not placed anew for it.
    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    QCOMPARE(called, calls);
}

ZELMO_TEST_MAIN(TestWindowPlacement)
#include "tst_WindowPlacement.moc"
