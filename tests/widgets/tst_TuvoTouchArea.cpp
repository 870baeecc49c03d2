/*
 * Checks TuvoTouchArea, a scroll area that, given a parent, fills it through a zero-margin
 * vertical layout and resizes that parent to its own size hint, the content plus 30 pixels each
 * way, bounded by the primary screen's available area. setTouchWidget moves the content into the
 * viewport, shows it and turns on touch attributes. A control wheel changes the area's font by
 * whole notches of 120, from 1 point up to twice the application font, and resizes the parent
 * again. A plain wheel scrolls, and up and down reach the window only while no vertical scrolling
 * is possible.
 */
#include "ZelmoTest.h"

#include "widgets/TuvoTouchArea.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

/** Content with a fixed size hint. */
class SizedContent : public QWidget
{
public:
    // The hint is fixed, so the size sums in the tests are exact.
    explicit SizedContent(const QSize &hint) : m_hint(hint) { }
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

QSize availableSize()
{
    // The primary screen's available geometry is the bound the area puts on its parent's size.
    return QGuiApplication::primaryScreen()->availableGeometry().size();
}

/** A window that records the arrow keys that reach it. */
class KeyWindow : public QWidget
{
public:
    QList<int> keys;

protected:
    // Records each key press the area passes on to its window.
    void keyPressEvent(QKeyEvent *event) override { keys.append(event->key()); }
};

bool sendWheel(QWidget *target, int delta, Qt::KeyboardModifiers modifiers)
{
    // The centre of the target in its own coordinates; the global position is the same point
    // mapped.
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    // Only the angle delta is set, one notch being 120; the pixel delta stays empty.
    QWheelEvent wheel(at, target->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
    // Accepted means the area consumed the wheel, which every control wheel must be.
    return wheel.isAccepted();
}

} // namespace

class TestTuvoTouchArea : public QObject
{
    Q_OBJECT

private slots:
    void frameAndPolicies();
    void fillsItsParent();
    void withoutParentNoLayoutIsMade();
    void parentFitsContent_data();
    void parentFitsContent();
    void touchWidgetIsShownAndTouchable();
    void controlWheelZooms_data();
    void controlWheelZooms();
    void zoomResizesTheParent();
    void wheelWithoutControlScrolls();
    void arrowKeysReachTheWindowOnlyWithoutBar_data();
    void arrowKeysReachTheWindowOnlyWithoutBar();
};

void TestTuvoTouchArea::frameAndPolicies()
{
    TuvoTouchArea area;
    QCOMPARE(area.frameShape(), QFrame::NoFrame);
    QCOMPARE(area.frameShadow(), QFrame::Plain);
    QVERIFY(area.widgetResizable());
    QCOMPARE(area.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(area.sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    QVERIFY(area.testAttribute(Qt::WA_AcceptTouchEvents));
}

void TestTuvoTouchArea::fillsItsParent()
{
    QWidget window;
    auto *area = new TuvoTouchArea(&window);
    auto *layout = qobject_cast<QVBoxLayout *>(window.layout());
    QVERIFY(layout);
    QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(layout->count(), 1);
    QCOMPARE(layout->itemAt(0)->widget(), area);

    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(area->geometry(), window.rect());
}

void TestTuvoTouchArea::withoutParentNoLayoutIsMade()
{
    TuvoTouchArea area;
    auto *content = new SizedContent(QSize(120, 80));
    area.setTouchWidget(content);
    QCOMPARE(area.widget(), content);
    // Content 120x80 plus 30 each way gives 150x110; with no parent there is nothing to resize.
    QCOMPARE(area.sizeHint(), QSize(150, 110));
}

void TestTuvoTouchArea::parentFitsContent_data()
{
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QSize>("expected");

    const QSize screen = availableSize();
    QTest::newRow("fits") << QSize(200, 100) << QSize(230, 130);
    // Each dimension is bounded on its own: 300 plus 30 stays 330 wide while the height stops at
    // the screen.
    QTest::newRow("too tall") << QSize(300, screen.height() + 500) << QSize(330, screen.height());
    QTest::newRow("too wide") << QSize(screen.width() * 2, 50) << QSize(screen.width(), 80);
    QTest::newRow("too large") << QSize(5000, 4000) << screen;
    // The screen less 30, plus the area's 30, lands exactly on the screen size.
    QTest::newRow("just fits") << screen - QSize(30, 30) << screen;
}

void TestTuvoTouchArea::parentFitsContent()
{
    QFETCH(QSize, content);
    QFETCH(QSize, expected);

    QWidget window;
    auto *area = new TuvoTouchArea(&window);
    area->setTouchWidget(new SizedContent(content));
    // The hint itself is unbounded; only the parent's size is held to the screen.
    QCOMPARE(area->sizeHint(), content + QSize(30, 30));
    QCOMPARE(window.size(), expected);
}

void TestTuvoTouchArea::touchWidgetIsShownAndTouchable()
{
    QWidget window;
    auto *area = new TuvoTouchArea(&window);
    auto *content = new QLabel(QStringLiteral("Inhalt"));
    content->hide();
    area->setTouchWidget(content);
    // A hidden content widget is shown again when it is set.
    QVERIFY(!content->isHidden());
    QCOMPARE(content->parentWidget(), area->viewport());
    QVERIFY(area->viewport()->testAttribute(Qt::WA_AcceptTouchEvents));
    QVERIFY(area->viewport()->testAttribute(Qt::WA_TouchPadAcceptSingleTouchEvents));
}

void TestTuvoTouchArea::controlWheelZooms_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<int>("expected");

    // The application font is 9 points under the offscreen platform; its double is the cap.
    const int cap = 2 * QApplication::font().pointSize();
    // Each full 120 is one point: 360 gives three and 119 none, and three steps of 60 each count
    // as no notch rather than adding up.
    QTest::newRow("one notch away") << 10 << QList<int> { 120 } << 11;
    QTest::newRow("one notch towards") << 10 << QList<int> { -120 } << 9;
    QTest::newRow("three notches at once") << 10 << QList<int> { 360 } << 13;
    QTest::newRow("less than a notch") << 10 << QList<int> { 119 } << 10;
    QTest::newRow("small steps never add up") << 10 << QList<int> { 60, 60, 60 } << 10;
    // Growth stops at the cap: cap-1 plus five notches ends at cap, and a font above the cap falls
    // to it on the next notch.
    QTest::newRow("capped at twice the application font") << cap - 1 << QList<int> { 600 } << cap;
    QTest::newRow("above the cap falls to it") << cap + 4 << QList<int> { 120 } << cap;
    // A step that would leave under one point is dropped, not clamped: 1 less a notch and 2 less
    // five notches keep their size.
    QTest::newRow("zero points are ignored") << 1 << QList<int> { -120 } << 1;
    QTest::newRow("below zero ignored") << 2 << QList<int> { -600 } << 2;
}

void TestTuvoTouchArea::controlWheelZooms()
{
    QFETCH(int, start);
    QFETCH(QList<int>, deltas);
    QFETCH(int, expected);

    QWidget window;
    auto *area = new TuvoTouchArea(&window);
    auto *content = new QLabel(QStringLiteral("Inhalt"));
    area->setTouchWidget(content);
    QFont font = area->font();
    font.setPointSize(start);
    area->setFont(font);

    for (int delta : deltas)
        QVERIFY2(sendWheel(area->viewport(), delta, Qt::ControlModifier), "a control wheel is always consumed");
    QCOMPARE(area->font().pointSize(), expected);
    // The content inherits the font.
    QCOMPARE(content->font().pointSize(), expected);
}

void TestTuvoTouchArea::zoomResizesTheParent()
{
    QWidget window;
    auto *area = new TuvoTouchArea(&window);
    auto *content = new QLabel(QStringLiteral("Ein Text, der mit der Schrift wächst"));
    area->setTouchWidget(content);
    const QSize before = window.size();

    QVERIFY(sendWheel(area->viewport(), 480, Qt::ControlModifier));
    QVERIFY(window.width() > before.width());
    // After the zoom the parent again equals the content hint plus 30, bounded by the screen.
    QCOMPARE(window.size(), (content->sizeHint() + QSize(30, 30)).boundedTo(availableSize()));
}

void TestTuvoTouchArea::wheelWithoutControlScrolls()
{
    QWidget window;
    auto *area = new TuvoTouchArea(&window);
    auto *content = new SizedContent(QSize(200, availableSize().height() * 3));
    // The minimum size keeps the resizable area from shrinking the content to the viewport, so
    // there is something to scroll.
    content->setMinimumSize(content->sizeHint());
    area->setTouchWidget(content);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int size = area->font().pointSize();

    // A negative delta scrolls down and leaves the font as it was.
    sendWheel(area->viewport(), -120, Qt::NoModifier);
    QCOMPARE(area->font().pointSize(), size);
    QVERIFY(area->verticalScrollBar()->value() > 0);
}

void TestTuvoTouchArea::arrowKeysReachTheWindowOnlyWithoutBar_data()
{
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QList<int>>("reaching");

    const QList<int> all { Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right };
    QTest::newRow("content fits") << QSize(200, 100) << all;
    // Content twice the screen height needs a vertical bar, so up and down scroll it and only left
    // and right reach the window.
    QTest::newRow("taller than the screen")
        << QSize(200, availableSize().height() * 2) << QList<int> { Qt::Key_Left, Qt::Key_Right };
}

void TestTuvoTouchArea::arrowKeysReachTheWindowOnlyWithoutBar()
{
    QFETCH(QSize, content);
    QFETCH(QList<int>, reaching);

    KeyWindow window;
    auto *area = new TuvoTouchArea(&window);
    auto *sized = new SizedContent(content);
    // The area stretches its content to the viewport, never below this.
    sized->setMinimumSize(content);
    area->setTouchWidget(sized);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    area->setFocus();

    for (int key : { Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right })
        QTest::keyClick(area, Qt::Key(key));
    // Sorted because only which keys arrive matters, not their order.
    std::sort(reaching.begin(), reaching.end());
    std::sort(window.keys.begin(), window.keys.end());
    QCOMPARE(window.keys, reaching);
    if (reaching.size() == 2) {
        // Down then Up scrolled and came back.
        QTest::keyClick(area, Qt::Key_Down);
        QVERIFY(area->verticalScrollBar()->value() > 0);
    }
}

ZELMO_TEST_MAIN(TestTuvoTouchArea)
#include "tst_TuvoTouchArea.moc"
