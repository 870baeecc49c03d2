/*
 * Tests that a ListingHeader gives the same title widths and size hint as a plain QHeaderView
 * reading the same model, while counting how often it measures titles through measuredTitles().
 * TitledTree pairs the two headers over one model, so a change to a title's text or size hint
 * reaches both at once; font, sort indicator and style are set on each. The first test shows the
 * tree, resizes it several times, and expects the count to stay where the first layout left it.
 * The second test applies one change at a time and expects the ListingHeader's widths to follow
 * the reference's new ones.
 */
#include "ZelmoTest.h"

#include "widgets/ListingHeader.h"

#include <QStyleFactory>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

const QStringList titles { QStringLiteral("Datum / Wettkampf"), QStringLiteral("Ausführung"), QStringLiteral("Zeit") };

/** A tree with the listing's header, as TuvoDBListing makes it, with three titles. */
struct TitledTree
{
    TitledTree()
    {
        header = new ListingHeader(Qt::Horizontal, &tree);
        header->setStretchLastSection(true);
        tree.setHeader(header);
        tree.setHeaderLabels(titles);
        // QTreeView::setSortingEnabled turns the sort indicator on only for the tree's own header,
        // so the reference turns its on below to reserve the same room beside each title.
        tree.setSortingEnabled(true);
        // Sharing the tree's model lets edits through headerItem() change what both headers
        // measure.
        reference.setModel(tree.model());
        reference.setSortIndicatorShown(true);
    }

    /** The width each title asks for: the listing's header's and a plain header's over the same titles. */
    QList<int> widths(const QHeaderView &of) const
    {
        QList<int> each;
        for (int section = 0; section < of.count(); ++section)
            each << of.sectionSizeHint(section);
        return each;
    }

    QTreeWidget tree;
    ListingHeader *header = nullptr;
    /** Measures every title every time, as Qt's header does. */
    QHeaderView reference { Qt::Horizontal };
};

using Change = std::function<void(TitledTree &)>;

} // namespace

Q_DECLARE_METATYPE(Change)

class TestListingHeader : public QObject
{
    Q_OBJECT

private slots:
    void titlesMeasuredOnceOverLayouts();
    void aChangeMeasuresAgain_data();
    void aChangeMeasuresAgain();
};

void TestListingHeader::titlesMeasuredOnceOverLayouts()
{
    TitledTree titled;
    titled.tree.resize(400, 200);
    titled.tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&titled.tree));
    const int first = titled.header->measuredTitles();
    // Every one of the three titles is measured at least once when the header is first laid out.
    QVERIFY(first >= titles.size());

    // Each resize lays the sections out again, and Qt's header then measures every title anew.
    for (int width : { 300, 500, 350, 420 }) {
        titled.tree.resize(width, 200);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(titled.header->sizeHint().height() > 0);
    }
    // An unchanged count shows that the resizes reused the earlier measures instead of measuring
    // again.
    QCOMPARE(titled.header->measuredTitles(), first);
    QCOMPARE(titled.widths(*titled.header), titled.widths(titled.reference));
}

void TestListingHeader::aChangeMeasuresAgain_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("a longer title") << Change([](TitledTree &titled) {
        titled.tree.headerItem()->setText(1, QStringLiteral("Ausführung der Übung im Ganzen"));
    });
    QTest::newRow("a shorter title") << Change(
        [](TitledTree &titled) { titled.tree.headerItem()->setText(0, QStringLiteral("D")); });
    QTest::newRow("a larger font") << Change([](TitledTree &titled) {
        QFont larger = titled.header->font();
        larger.setPointSize(larger.pointSize() * 2);
        titled.header->setFont(larger);
        titled.reference.setFont(larger);
    });
    QTest::newRow("no sort indicator") << Change([](TitledTree &titled) {
        titled.header->setSortIndicatorShown(false);
        titled.reference.setSortIndicatorShown(false);
    });
    QTest::newRow("another style") << Change([](TitledTree &titled) {
        // QWidget::setStyle takes no ownership, so the tree, as parent, deletes the style.
        QStyle *windows = QStyleFactory::create(QStringLiteral("Windows"));
        windows->setParent(&titled.tree);
        titled.header->setStyle(windows);
        titled.reference.setStyle(windows);
    });
    // A size hint in the model replaces what the reference would otherwise measure for that title.
    QTest::newRow("a title of its own size")
        << Change([](TitledTree &titled) { titled.tree.headerItem()->setData(2, Qt::SizeHintRole, QSize(333, 41)); });
}

void TestListingHeader::aChangeMeasuresAgain()
{
    QFETCH(Change, change);
    TitledTree titled;
    const QList<int> before = titled.widths(*titled.header);
    QCOMPARE(before, titled.widths(titled.reference));

    change(titled);
    const QList<int> after = titled.widths(titled.reference);
    // Without this check a change that left the widths as they were would pass without proving
    // anything.
    QVERIFY(after != before);
    QCOMPARE(titled.widths(*titled.header), after);
    // The size hint also covers height, which the larger font raises.
    QCOMPARE(titled.header->sizeHint(), titled.reference.sizeHint());
}

ZELMO_TEST_MAIN(TestListingHeader)
#include "tst_ListingHeader.moc"
