#include "ZelmoTest.h"

#include "widgets/TuvoTouchArea.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace {

/** Content with a fixed size hint. */
class SizedContent : public QWidget
{
public:
    explicit SizedContent(const QSize &hint) : m_hint(hint) { }
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

QSize availableSize()
{
    return QGuiApplication::primaryScreen()->availableGeometry().size();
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
    QCOMPARE(area.sizeHint(), QSize(150, 110));
}

void TestTuvoTouchArea::parentFitsContent_data()
{
    QTest::addColumn<QSize>("content");
    QTest::addColumn<QSize>("expected");

    const QSize screen = availableSize();
    QTest::newRow("fits") << QSize(200, 100) << QSize(230, 130);
    QTest::newRow("too tall") << QSize(300, screen.height() + 500) << QSize(330, screen.height());
    QTest::newRow("too wide") << QSize(screen.width() * 2, 50) << QSize(screen.width(), 80);
    QTest::newRow("too large") << QSize(5000, 4000) << screen;
    QTest::newRow("just fits") << screen - QSize(30, 30) << screen;
}

void TestTuvoTouchArea::parentFitsContent()
{
    QFETCH(QSize, content);
    QFETCH(QSize, expected);

    QWidget window;
    auto *area = new TuvoTouchArea(&window);
    area->setTouchWidget(new SizedContent(content));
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
    QVERIFY(!content->isHidden());
    QCOMPARE(content->parentWidget(), area->viewport());
    QVERIFY(area->viewport()->testAttribute(Qt::WA_AcceptTouchEvents));
    QVERIFY(area->viewport()->testAttribute(Qt::WA_TouchPadAcceptSingleTouchEvents));
}

ZELMO_TEST_MAIN(TestTuvoTouchArea)
#include "tst_TuvoTouchArea.moc"
