#include "ZelmoTest.h"

#include "widgets/ListingDelegate.h"

#include <QHeaderView>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTreeWidget>

#include <functional>

namespace {

using Change = std::function<void(QTreeWidget &)>;

/** Fusion with wider margins beside a cell's text. */
class WideMarginStyle : public QProxyStyle
{
public:
    WideMarginStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) { }

    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_FocusFrameHMargin)
            return 12;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

/** Fills a tree as a listing is filled: a few rows of dates and points, the first column sized to its texts. */
void fill(QTreeWidget &tree)
{
    tree.setColumnCount(3);
    tree.setHeaderLabels({ QStringLiteral("Datum"), QStringLiteral("Punkte"), QStringLiteral("Zeit") });
    tree.setRootIsDecorated(false);
    tree.header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    for (int row = 0; row < 5; ++row) {
        new QTreeWidgetItem(&tree,
            { QStringLiteral("2026-12-%1 12:13").arg(10 + row), QString::number(140.5 + row, 'f', 2),
                QStringLiteral("4:5%1").arg(row) });
    }
}

/** The width of every column and the height of every row the tree asks its delegate for. */
QList<int> measures(const QTreeWidget &tree)
{
    // QTreeView hides the view's public measures; the view's own are the same functions.
    const QAbstractItemView &view = tree;
    QList<int> each;
    for (int column = 0; column < tree.columnCount(); ++column)
        each << view.sizeHintForColumn(column);
    for (int row = 0; row < tree.topLevelItemCount(); ++row)
        each << view.sizeHintForRow(row);
    return each;
}

/** A tree with the listing's cells and one with Qt's, filled alike. */
struct TwoTrees
{
    TwoTrees()
    {
        delegate = new ListingDelegate(&listing);
        listing.setItemDelegate(delegate);
        fill(listing);
        fill(plain);
    }

    void apply(const Change &change)
    {
        change(listing);
        change(plain);
    }

    QTreeWidget listing;
    ListingDelegate *delegate = nullptr;
    /** Measures every cell every time, as Qt's delegate does. */
    QTreeWidget plain;
};

} // namespace

Q_DECLARE_METATYPE(Change)

class TestListingDelegate : public QObject
{
    Q_OBJECT

private slots:
    void textsMeasuredOnceOverLayouts();
    void aChangeMeasuresAgain_data();
    void aChangeMeasuresAgain();
};

void TestListingDelegate::textsMeasuredOnceOverLayouts()
{
    TwoTrees trees;
    trees.listing.resize(400, 200);
    trees.listing.show();
    QVERIFY(QTest::qWaitForWindowExposed(&trees.listing));
    QCOMPARE(measures(trees.listing), measures(trees.plain));
    const int first = trees.delegate->measuredCells();
    QVERIFY(first >= 15);

    // Each resize sizes the first column to its texts again, and Qt's delegate measures each of them anew.
    for (int width : { 300, 500, 350, 420 }) {
        trees.listing.resize(width, 200);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(trees.listing.header()->sectionSize(0) > 0);
    }
    QCOMPARE(measures(trees.listing), measures(trees.plain));
    QCOMPARE(trees.delegate->measuredCells(), first);
}

void TestListingDelegate::aChangeMeasuresAgain_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("a longer text") << Change([](QTreeWidget &tree) {
        tree.topLevelItem(2)->setText(0, QStringLiteral("2026-12-12 12:13 Landesmeisterschaft"));
    });
    QTest::newRow("a larger font of a cell") << Change([](QTreeWidget &tree) {
        QFont larger = tree.font();
        larger.setPointSize(larger.pointSize() * 2);
        tree.topLevelItem(1)->setFont(0, larger);
    });
    QTest::newRow("a larger font of the list") << Change([](QTreeWidget &tree) {
        QFont larger = tree.font();
        larger.setPointSize(larger.pointSize() * 2);
        tree.setFont(larger);
    });
    QTest::newRow("a check box") << Change(
        [](QTreeWidget &tree) { tree.topLevelItem(0)->setCheckState(0, Qt::Checked); });
    QTest::newRow("a picture") << Change([](QTreeWidget &tree) {
        QPixmap square(40, 40);
        square.fill(Qt::red);
        tree.setIconSize(QSize(40, 40));
        tree.topLevelItem(3)->setIcon(0, QIcon(square));
    });
    QTest::newRow("another style") << Change([](QTreeWidget &tree) {
        auto *wide = new WideMarginStyle;
        wide->setParent(&tree);
        tree.setStyle(wide);
    });
    QTest::newRow("a style sheet") << Change(
        [](QTreeWidget &tree) { tree.setStyleSheet(QStringLiteral("QTreeView::item { padding: 12px; }")); });
    QTest::newRow("a size of its own") << Change(
        [](QTreeWidget &tree) { tree.topLevelItem(4)->setSizeHint(0, QSize(333, 41)); });
}

void TestListingDelegate::aChangeMeasuresAgain()
{
    QFETCH(Change, change);
    TwoTrees trees;
    const QList<int> before = measures(trees.listing);
    QCOMPARE(before, measures(trees.plain));

    trees.apply(change);
    const QList<int> after = measures(trees.plain);
    QVERIFY(after != before);
    QCOMPARE(measures(trees.listing), after);
}

ZELMO_TEST_MAIN(TestListingDelegate)
#include "tst_ListingDelegate.moc"
