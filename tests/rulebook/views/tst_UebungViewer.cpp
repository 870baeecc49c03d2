/*
 * Tests UebungViewer, a tree widget with the three columns exercise number, text and points. Each
 * test builds a viewer, fills it through ListChanged with figures made by the helpers below, and
 * checks headers, point formatting, row order and the uebungSelected signal emitted on a row
 * press. Other tests cover the drag started by a mouse move with the left button alone and the
 * column widths after a font change. Drag tests inspect the QDrag child before deferred deletion
 * removes it.
 */
#include "ZelmoTest.h"

#include "rulebook/views/UebungViewer.h"

#include <QDrag>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMimeData>
#include <QSignalSpy>

namespace {

ACFigure figure(const char *number, const QString &text, double value)
{
    // The number text becomes an ACFigureId; text and value pass through unchanged.
    return ACFigure(ACFigureId(number), text, value);
}

ACFigureList listOf(const ACFigure &single)
{
    ACFigureList list;
    list << single;
    return list;
}

ACFigureList sampleList()
{
    ACFigureList list;
    list << figure("1017b", QStringLiteral("Lenkerstand vorwärts"), 2.5)
         << figure("1001a", QStringLiteral("Reitsitz freihändig"), 0.3)
         << figure("1205a", QStringLiteral("Kehrsteiger"), 12);
    return list;
}

// Reads the first three columns of the given row; the row must exist.
QStringList rowTexts(const UebungViewer &viewer, int row)
{
    const QTreeWidgetItem *item = viewer.topLevelItem(row);
    return { item->text(0), item->text(1), item->text(2) };
}

/** Sends a mouse move with the given buttons held to the view's viewport. */
void moveWith(UebungViewer &viewer, Qt::MouseButtons buttons)
{
    // Aims at the centre of the first row so the move lands on an item.
    const QPoint pos = viewer.visualItemRect(viewer.topLevelItem(0)).center();
    // The held buttons go in the buttons field, while the event's own button is NoButton, as for
    // any move.
    QMouseEvent move(
        QEvent::MouseMove, pos, viewer.viewport()->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    // sendEvent delivers the move at once, so any drag exists when this helper returns.
    QApplication::sendEvent(viewer.viewport(), &move);
}

} // namespace

class TestUebungViewer : public QObject
{
    Q_OBJECT

private slots:
    void construction_data();
    void construction();
    void showsNumberTextAndValue_data();
    void showsNumberTextAndValue();
    void listOrderOrSortOrder_data();
    void listOrderOrSortOrder();
    void emptyListClears();
    void pressingRowEmitsNumber_data();
    void pressingRowEmitsNumber();
    void nullItemEmitsNothing();
    void dragCarriesNumber();
    void noDragWithoutLeftButtonAlone_data();
    void noDragWithoutLeftButtonAlone();
    void noDragWithoutCurrentItem();
    void fontChangeRefitsColumns();
};

void TestUebungViewer::construction_data()
{
    QTest::addColumn<bool>("sorting");
    QTest::newRow("unsorted") << false;
    QTest::newRow("sorted") << true;
}

void TestUebungViewer::construction()
{
    QFETCH(bool, sorting);

    UebungViewer viewer(nullptr, sorting);
    QCOMPARE(viewer.columnCount(), 3);
    const QTreeWidgetItem *labels = viewer.headerItem();
    QCOMPARE(labels->text(0), QStringLiteral("ÜbungsNr."));
    QCOMPARE(labels->text(1), QStringLiteral("Übungstext"));
    QCOMPARE(labels->text(2), QStringLiteral("Punkte"));
    QVERIFY(!viewer.rootIsDecorated());
    QCOMPARE(viewer.editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(viewer.isSortingEnabled(), sorting);
    QCOMPARE(viewer.frameShape(), QFrame::NoFrame);
    // Column 0 ascending is the sort indicator even when sorting is off.
    QCOMPARE(viewer.header()->sortIndicatorSection(), 0);
    QCOMPARE(viewer.header()->sortIndicatorOrder(), Qt::AscendingOrder);
    QVERIFY(!viewer.header()->stretchLastSection());
    // Only the text column stretches; the number and points columns keep fitted widths.
    QCOMPARE(viewer.header()->sectionResizeMode(1), QHeaderView::Stretch);
    QCOMPARE(viewer.topLevelItemCount(), 0);
}

void TestUebungViewer::showsNumberTextAndValue_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");

    // Points show two decimals, padded to five characters with leading spaces: 2.5 gives " 2.50",
    // 12 gives "12.00".
    QTest::newRow("2.5") << 2.5 << QStringLiteral(" 2.50");
    QTest::newRow("12") << 12.0 << QStringLiteral("12.00");
    QTest::newRow("0.3") << 0.3 << QStringLiteral(" 0.30");
    QTest::newRow("0") << 0.0 << QStringLiteral(" 0.00");
    // 10.456 rounds to 10.46; the next row shows that wider values such as 123.40 are not cut.
    QTest::newRow("rounded") << 10.456 << QStringLiteral("10.46");
    QTest::newRow("wider than five") << 123.4 << QStringLiteral("123.40");
}

void TestUebungViewer::showsNumberTextAndValue()
{
    QFETCH(double, value);
    QFETCH(QString, shown);

    UebungViewer viewer;
    viewer.ListChanged(listOf(figure("2101aa", QStringLiteral("Steuerrohrsteiger"), value)));
    QCOMPARE(viewer.topLevelItemCount(), 1);
    QCOMPARE(
        rowTexts(viewer, 0), QStringList({ QStringLiteral("2101aa"), QStringLiteral("Steuerrohrsteiger"), shown }));
    // Rows carry no editable flag, in addition to the viewer's NoEditTriggers.
    QVERIFY(!(viewer.topLevelItem(0)->flags() & Qt::ItemIsEditable));
}

void TestUebungViewer::listOrderOrSortOrder_data()
{
    QTest::addColumn<bool>("sorting");
    QTest::addColumn<QStringList>("numbers");

    QTest::newRow("list order") << false << QStringList({ "1017b", "1001a", "1205a" });
    QTest::newRow("sorted by number") << true << QStringList({ "1001a", "1017b", "1205a" });
}

void TestUebungViewer::listOrderOrSortOrder()
{
    QFETCH(bool, sorting);
    QFETCH(QStringList, numbers);

    UebungViewer viewer(nullptr, sorting);
    viewer.ListChanged(sampleList());
    QCOMPARE(viewer.topLevelItemCount(), numbers.size());
    for (int row = 0; row < numbers.size(); ++row)
        QCOMPARE(viewer.topLevelItem(row)->text(0), numbers.at(row));
    // indexOf finds 1017b in either order, so its three cells are checked in both rows.
    QCOMPARE(rowTexts(viewer, numbers.indexOf(QStringLiteral("1017b"))),
        QStringList({ QStringLiteral("1017b"), QStringLiteral("Lenkerstand vorwärts"), QStringLiteral(" 2.50") }));
}

void TestUebungViewer::emptyListClears()
{
    UebungViewer viewer(nullptr, true);
    viewer.ListChanged(sampleList());
    QCOMPARE(viewer.topLevelItemCount(), 3);
    // An empty list removes every row.
    viewer.ListChanged(ACFigureList());
    QCOMPARE(viewer.topLevelItemCount(), 0);

    // A second list replaces the first instead of adding to it.
    viewer.ListChanged(sampleList());
    viewer.ListChanged(listOf(figure("4001a", QStringLiteral("Sattelstand"), 1)));
    QCOMPARE(viewer.topLevelItemCount(), 1);
    QCOMPARE(viewer.topLevelItem(0)->text(0), QStringLiteral("4001a"));
}

void TestUebungViewer::pressingRowEmitsNumber_data()
{
    QTest::addColumn<int>("column");
    QTest::newRow("number") << 0;
    QTest::newRow("description") << 1;
    QTest::newRow("value") << 2;
}

void TestUebungViewer::pressingRowEmitsNumber()
{
    QFETCH(int, column);

    UebungViewer viewer(nullptr, true);
    viewer.ListChanged(sampleList());
    viewer.resize(500, 300);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QSignalSpy spy(&viewer, &UebungViewer::uebungSelected);

    // Row 1 of the sorted view is 1017b.
    const QTreeWidgetItem *item = viewer.topLevelItem(1);
    const QRect cell = viewer.visualRect(viewer.model()->index(1, column));
    QVERIFY(cell.isValid());
    // Each column of the data rows is clicked in turn; every one must report the number, not its
    // own cell text.
    QTest::mouseClick(viewer.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), item->text(0));
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("1017b"));

    // Pressing another row announces that row's number.
    QTest::mouseClick(viewer.viewport(), Qt::LeftButton, Qt::NoModifier,
        viewer.visualRect(viewer.model()->index(2, column)).center());
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("1205a"));
}

void TestUebungViewer::nullItemEmitsNothing()
{
    UebungViewer viewer;
    QSignalSpy spy(&viewer, &UebungViewer::uebungSelected);
    // The slot is called directly; a null item yields no signal whatever the column.
    viewer.uebungClicked(nullptr, 1);
    QCOMPARE(spy.count(), 0);
}

void TestUebungViewer::dragCarriesNumber()
{
    UebungViewer viewer(nullptr, true);
    ACFigureList list;
    list << figure("1017b", QStringLiteral("Lenkerstand"), 2.5) << figure("1001a", QStringLiteral("Reitsitz"), 0.3);
    viewer.ListChanged(list);
    viewer.resize(600, 300);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QTreeWidgetItem *item = viewer.topLevelItem(1);
    QCOMPARE(item->text(0), QStringLiteral("1017b"));
    // The drag takes the current item, which noDragWithoutCurrentItem shows is required.
    viewer.setCurrentItem(item);

    moveWith(viewer, Qt::LeftButton);
    // The finished drag is deleted later; look at it before the event loop runs.
    auto *drag = viewer.findChild<QDrag *>();
    QVERIFY(drag);
    QCOMPARE(drag->mimeData()->text(), QStringLiteral("1017b"));
    // Only moving is offered, no copy or link.
    QCOMPARE(drag->supportedActions(), Qt::DropActions(Qt::MoveAction));

    const QPixmap pixmap = drag->pixmap();
    const QImage picture = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
    // The picture covers the number and text columns at one row's height, without the points
    // column.
    QCOMPARE(
        picture.size(), QSize(viewer.columnWidth(0) + viewer.columnWidth(1), viewer.visualItemRect(item).height()));
    const QRgb gray = QColor(QStringLiteral("lightgray")).rgb();
    // The background is light gray; the top-right pixel lies outside the label.
    QCOMPARE(picture.pixel(picture.width() - 1, 0), gray);

    // The label "1017b | Lenkerstand" starts at the left edge, spans its text
    // width and sits around the middle of the row.
    int left = picture.width(), right = -1, top = picture.height(), bottom = -1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != gray) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
    QVERIFY2(right >= 0, "the label is drawn");
    const int labelWidth
        = QFontMetrics(viewer.font(), &pixmap).horizontalAdvance(QStringLiteral("1017b | Lenkerstand"));
    QVERIFY(left <= 3);
    // A margin of three pixels allows for glyph edges and antialiasing.
    QVERIFY2(qAbs(right - labelWidth) <= 3, qPrintable(QStringLiteral("%1 vs %2").arg(right).arg(labelWidth)));
    QVERIFY(qAbs((top + bottom) / 2 - picture.height() / 2) <= 3);

    // Processing deferred deletions destroys the drag, which shows it was scheduled with
    // deleteLater.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!viewer.findChild<QDrag *>());
}

void TestUebungViewer::noDragWithoutLeftButtonAlone_data()
{
    QTest::addColumn<int>("buttons");
    QTest::newRow("none") << int(Qt::NoButton);
    QTest::newRow("right") << int(Qt::RightButton);
    // None, right alone or left together with right must not start a drag; only the left button
    // alone does.
    QTest::newRow("left and right") << int(Qt::LeftButton | Qt::RightButton);
}

void TestUebungViewer::noDragWithoutLeftButtonAlone()
{
    QFETCH(int, buttons);

    UebungViewer viewer;
    viewer.ListChanged(sampleList());
    viewer.setCurrentItem(viewer.topLevelItem(0));
    moveWith(viewer, Qt::MouseButtons(buttons));
    QVERIFY(!viewer.findChild<QDrag *>());
}

void TestUebungViewer::noDragWithoutCurrentItem()
{
    UebungViewer viewer;
    viewer.ListChanged(sampleList());
    // Filling the list sets no current item, so the move below has nothing to drag.
    QVERIFY(!viewer.currentItem());
    moveWith(viewer, Qt::LeftButton);
    QVERIFY(!viewer.findChild<QDrag *>());
}

void TestUebungViewer::fontChangeRefitsColumns()
{
    UebungViewer viewer;
    viewer.ListChanged(sampleList());
    const int before = viewer.columnWidth(0);
    const int valueBefore = viewer.columnWidth(2);
    QFont larger = viewer.font();
    // Tripling the point size must widen the fitted number and points columns, so widths follow
    // the font instead of staying fixed.
    larger.setPointSize(larger.pointSize() * 3);
    viewer.setFont(larger);
    QVERIFY2(
        viewer.columnWidth(0) > before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(viewer.columnWidth(0))));
    QVERIFY(viewer.columnWidth(2) > valueBefore);
}

ZELMO_TEST_MAIN(TestUebungViewer)
#include "tst_UebungViewer.moc"
