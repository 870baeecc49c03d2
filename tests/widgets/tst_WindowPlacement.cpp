#include "ZelmoTest.h"

#include "ManualTime.h"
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
    void callsOnceShownThoughNeverExposed_data();
    void callsOnceShownThoughNeverExposed();
};

namespace {

/** The window manager exposes nothing: minimised, or on another desktop. The platform window's exposures are eaten. */
class NoExposure : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::Expose; }
};

} // namespace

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

void TestWindowPlacement::callsOnceShownThoughNeverExposed_data()
{
    QTest::addColumn<bool>("minimised");
    // Shown minimised: no exposure before the user brings it back, so it counts as placed at once; the box comes
    // up with the window.
    QTest::newRow("shown minimised") << true;
    // Shown on another desktop: placed once the bound has passed without an exposure.
    QTest::newRow("shown, never exposed") << false;
}

void TestWindowPlacement::callsOnceShownThoughNeverExposed()
{
    QFETCH(bool, minimised);
    ManualTime time;
    QMainWindow window;
    QObject context;
    // The platform window exists before the wait begins, so that the test's filter runs before the wait's.
    window.winId();
    QVERIFY(window.windowHandle());
    NoExposure noExposure;
    int called = 0;
    whenWindowPlaced(&window, &context, [&called] { ++called; });
    window.windowHandle()->installEventFilter(&noExposure);
    if (minimised)
        window.showMinimized();
    else
        window.show();
    // Never inside the show.
    QCOMPARE(called, 0);
    QCoreApplication::processEvents();
    QCOMPARE(called, minimised ? 1 : 0);
    time.advance(placementBoundMs - 1);
    QCoreApplication::processEvents();
    QCOMPARE(called, minimised ? 1 : 0);
    time.advance(1);
    QCoreApplication::processEvents();
    QCOMPARE(called, 1);
    // Exposed at last, or shown again: once is all.
    window.windowHandle()->removeEventFilter(&noExposure);
    window.hide();
    window.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    time.advance(placementBoundMs);
    QCoreApplication::processEvents();
    QCOMPARE(called, 1);
}

ZELMO_TEST_MAIN(TestWindowPlacement)
#include "tst_WindowPlacement.moc"
