#ifndef LISTINGHEADER_H
#define LISTINGHEADER_H

#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QSize>
#include <QString>
#include <QVariant>

class QEvent;
class QStyle;

/**
 * The column titles of a listing, each measured once for as long as its text,
 * the header's font and style and the sort indicator stay the same.
 *
 * A header measures every title anew, in bold, whenever its sections are laid
 * out again, and a listing's header is laid out at every resize of its view:
 * the window's first layout passes measured the six titles of the judgement
 * list nine times over, a shaping of each text every time. A title with a
 * size, font or picture of its own is measured every time, as the base does.
 */
class ListingHeader : public QHeaderView
{
public:
    explicit ListingHeader(Qt::Orientation orientation, QWidget *parent = nullptr);

    /** How many titles were measured since the header was made. */
    int measuredTitles() const;

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void changeEvent(QEvent *event) override;

private:
    /** What a title's measure depends on, and the measure. */
    struct Measure
    {
        QString text;
        QVariant alignment;
        QFont font;
        const QStyle *style = nullptr;
        bool sortIndicator = false;
        QSize size;

        bool sameAs(const Measure &other) const;
    };

    mutable QHash<int, Measure> m_measures;
    mutable int m_measured = 0;
};

#endif
