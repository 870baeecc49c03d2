/*
 * Caches title sizes per logical section. sectionSizeFromContents compares the section's current
 * text, alignment, font, style and sort indicator with the stored entry. On a match it returns the
 * stored size; otherwise it measures through the base and stores the result. changeEvent empties
 * the store when the style or font changes. Sections whose model gives a size hint, font or
 * decoration are measured every time.
 */
#include "widgets/ListingHeader.h"

#include <QAbstractItemModel>
#include <QEvent>

ListingHeader::ListingHeader(Qt::Orientation orientation, QWidget *parent) : QHeaderView(orientation, parent)
{ }

int ListingHeader::measuredTitles() const
{
    return m_measured;
}

bool ListingHeader::Measure::sameAs(const Measure &other) const
{
    return text == other.text && alignment == other.alignment && font == other.font && style == other.style
        && sortIndicator == other.sortIndicator;
}

QSize ListingHeader::sectionSizeFromContents(int logicalIndex) const
{
    const QAbstractItemModel *titles = model();
    // Without a model there is nothing to key on, so the base measures. The loop's short-circuit
    // keeps the null model from being read.
    bool ownLook = !titles;
    for (int role : { Qt::SizeHintRole, Qt::FontRole, Qt::DecorationRole })
        ownLook = ownLook || titles->headerData(logicalIndex, orientation(), role).isValid();
    if (ownLook) {
        ++m_measured;
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    }
    // The base polishes before it measures; the font and style are those after it.
    ensurePolished();
    Measure now;
    now.text = titles->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    now.alignment = titles->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole);
    now.font = font();
    now.style = style();
    // The indicator widens a title by its arrow, so a header that starts showing it misses every
    // stored measure.
    now.sortIndicator = isSortIndicatorShown();
    const auto known = m_measures.constFind(logicalIndex);
    if (known != m_measures.constEnd() && known->sameAs(now))
        return known->size;
    now.size = QHeaderView::sectionSizeFromContents(logicalIndex);
    ++m_measured;
    m_measures.insert(logicalIndex, now);
    return now.size;
}

void ListingHeader::changeEvent(QEvent *event)
{
    // A new style or font may measure the same text otherwise, whatever the keys say.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        m_measures.clear();
    QHeaderView::changeEvent(event);
}
