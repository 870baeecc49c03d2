/*
 * Measures listing cells once per text. sizeHint gathers the cell's font, features, decoration
 * position and its widget's style. It returns the stored size when the entry for the same text
 * matches all four, and otherwise asks the base and stores the answer. Cells the base may size
 * differently each time skip the store. m_measured counts every measurement that reaches the base.
 */
#include "widgets/ListingDelegate.h"

#include <QApplication>
#include <QStyle>
#include <QVariant>
#include <QWidget>

ListingDelegate::ListingDelegate(QObject *parent) : QStyledItemDelegate(parent)
{ }

int ListingDelegate::measuredCells() const
{
    return m_measured;
}

bool ListingDelegate::Measure::sameAs(const Measure &other) const
{
    return font == other.font && features == other.features && decorationPosition == other.decorationPosition
        && style == other.style;
}

QSize ListingDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    Measure now;
    now.font = cell.font;
    now.features = cell.features;
    now.decorationPosition = cell.decorationPosition;
    // Styles are compared by address, so a view given another style misses every stored measure
    // and refills the store.
    now.style = cell.widget ? cell.widget->style() : QApplication::style();
    // A style sheet may size a cell by its state (selected, under the mouse), which is no part of the measure.
    const bool ownLook = index.data(Qt::SizeHintRole).isValid()
        || (cell.features & (QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::WrapText))
        || now.style->inherits("QStyleSheetStyle");
    if (ownLook) {
        ++m_measured;
        return QStyledItemDelegate::sizeHint(option, index);
    }
    const auto known = m_measures.constFind(cell.text);
    if (known != m_measures.constEnd() && known->sameAs(now))
        return known->size;
    now.size = QStyledItemDelegate::sizeHint(option, index);
    ++m_measured;
    // The store is emptied whole rather than trimmed. A listing with more distinct texts than
    // kMostMeasures starts over at the next new text.
    if (m_measures.size() >= kMostMeasures)
        m_measures.clear();
    m_measures.insert(cell.text, now);
    return now.size;
}
