/*
 * Shows exercises in a flat, read-only table and turns row presses and left-button moves into a
 * selection signal and a text drag. ListChanged replaces all rows, and fitColumns refits the
 * columns after each change of rows or font.
 */
#include "rulebook/views/UebungViewer.h"

#include "db/BaseText.h"

#include <QColor>
#include <QDrag>
#include <QEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

const int kColumns = 3;
const int kNumberColumn = 0;
const int kTextColumn = 1;

} // namespace

UebungViewer::UebungViewer(QWidget *parent, bool sorting) : QTreeWidget(parent)
{
    setColumnCount(kColumns);
    setRootIsDecorated(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(sorting);
    setFrameShape(QFrame::NoFrame);
    // The number label is two lines on the printed sheet, one here.
    setHeaderLabels({ baseText(18).remove(QLatin1Char('\n')), baseText(19), baseText(42) });
    sortByColumn(kNumberColumn, Qt::AscendingOrder);
    header()->setStretchLastSection(false);
    // Only the text column takes spare width; the number and value columns keep their fitted size.
    header()->setSectionResizeMode(kTextColumn, QHeaderView::Stretch);
    fitColumns();
    connect(this, &QTreeWidget::itemPressed, this, &UebungViewer::uebungClicked);
}

bool UebungViewer::event(QEvent *e)
{
    if (e->type() == QEvent::FontChange)
        fitColumns();
    return QTreeWidget::event(e);
}

QSize UebungViewer::sizeHint() const
{
    // Answers with the scroll area's size hint; ListChanged calls updateGeometry so that layouts
    // ask for it again.
    return QAbstractScrollArea::sizeHint();
}

void UebungViewer::mouseMoveEvent(QMouseEvent *e)
{
    // Any move with only the left button held drags at once; moves never reach
    // the tree's own handling, so it starts no rubber band or drag of its own.
    QTreeWidgetItem *item = currentItem();
    // The drag uses the current item set by the press, not the row under the cursor. A move with
    // no current item, or with any other button held, does nothing.
    if (e->buttons() != Qt::LeftButton || !item)
        return;

    const QString number = item->text(kNumberColumn);
    auto *mime = new QMimeData;
    mime->setText(number);

    // The drag image is as wide as the number and text columns together and as high as the dragged
    // row.
    QPixmap picture(columnWidth(kNumberColumn) + columnWidth(kTextColumn), visualItemRect(item).height());
    picture.fill(QColor(QStringLiteral("lightgray")));
    QPainter painter(&picture);
    painter.setFont(font());
    painter.drawText(
        picture.rect(), Qt::AlignLeft | Qt::AlignVCenter, number + QStringLiteral(" | ") + item->text(kTextColumn));
    painter.end();

    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(picture);
    // exec returns only when the drag ends and offers a move only; the MIME text holds just the
    // exercise number.
    drag->exec(Qt::MoveAction);
}

void UebungViewer::ListChanged(ACFigureList liste)
{
    clear();
    for (const ACFigure &figure : liste) {
        // The value is printed with two decimals, padded to five characters, so 3.5 shows as "
        // 3.50".
        auto *item
            = new QTreeWidgetItem({ figure.number.toString(), figure.text, QString::asprintf("%5.2f", figure.value) });
        addTopLevelItem(item);
    }
    fitColumns();
    updateGeometry();
}

void UebungViewer::uebungClicked(QTreeWidgetItem *item, int col)
{
    Q_UNUSED(col)
    if (item)
        emit uebungSelected(item->text(kNumberColumn));
}

void UebungViewer::fitColumns()
{
    for (int column = 0; column < kColumns; ++column)
        resizeColumnToContents(column);
}
