#ifndef LISTINGDELEGATE_H
#define LISTINGDELEGATE_H

#include <QFont>
#include <QHash>
#include <QSize>
#include <QString>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

class QStyle;

/**
 * The cells of a listing, the size of each text measured once for as long as
 * its font, the cell's check box and the view's style stay the same.
 *
 * A column sized to its contents is measured anew, every cell of it, at each
 * layout of the view, and the row heights ask every cell of a row: the
 * window's first layout passes measured the judgement list's date column
 * twelve times over, a shaping of each text every time. A cell with a picture,
 * wrapped text or a size of its own is measured every time, as the base does.
 */
class ListingDelegate : public QStyledItemDelegate
{
public:
    explicit ListingDelegate(QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    /** How many cells were measured since the delegate was made. */
    int measuredCells() const;

private:
    /** What a text's measure depends on besides the text, and the measure. */
    struct Measure
    {
        QFont font;
        QStyleOptionViewItem::ViewItemFeatures features;
        QStyleOptionViewItem::Position decorationPosition = QStyleOptionViewItem::Left;
        const QStyle *style = nullptr;
        QSize size;

        bool sameAs(const Measure &other) const;
    };

    /** A listing of many different texts keeps no more measures than this. */
    static const int kMostMeasures = 4096;

    mutable QHash<QString, Measure> m_measures;
    mutable int m_measured = 0;
};

#endif
