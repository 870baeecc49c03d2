/*
 * Draws the shared building blocks (paper sheet, block arrow, magnifier, sign badge, table grid,
 * pencil, lit disc, shaded tile) and the editing, document and navigation pictures. Each picture
 * combines those blocks with shapes placed by hand. Every picture takes a painter its caller has
 * already set up and draws in fixed pixel coordinates. Only plain and the four arrows read the
 * size they are given. Pen and brush carry over from whatever drew last, so each step sets its own
 * before drawing. Only blockArrow and pencil save and restore the painter; arrow resets the
 * transform instead.
 */
#include "widgets/IconPictures.h"

#include <QBrush>
#include <QLineF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSize>

#include <algorithm>
#include <cmath>

namespace IconPictures {

namespace {

    // Grey of the ruled lines on sheets, the floppy label, the printout and the fit-width page;
    // kGreen, kRed and kBlue colour the arrows, badges, underline and brackets below.
    const QColor kPaperLine(0xa0, 0xa0, 0xa0);
    const QColor kGreen(0x2e, 0x8b, 0x22);
    const QColor kRed(0xc6, 0x1a, 0x1a);
    const QColor kBlue(0x1f, 0x5f, 0xb4);

    // Round caps and joins soften thick strokes and polygon corners. IconPicturesSubjects.cpp has
    // an identical helper in its own unnamed namespace, so a change here does not reach it.
    QPen roundPen(const QColor &colour, qreal width)
    {
        return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    }

    // The shape is laid out in a 32-by-32 box with its middle at (16,16). The painter moves to the
    // picture centre, rotates, then shifts by -16, so the box middle lands on the centre. Angles
    // turn clockwise on screen because y points down: 90 points down and 180 points left.
    void arrow(QPainter &p, const QSize &size, qreal angle, const QColor &light, const QColor &dark)
    {
        // One block arrow drawn pointing right and turned about the picture's centre.
        const QPointF centre(size.width() / 2.0, size.height() / 2.0);
        p.translate(centre);
        p.rotate(angle);
        p.translate(-16, -16);
        // The gradient runs from y 5 to 27, the polygon's own top and bottom, and turns with it.
        // The light end therefore always lies to the left of the arrow's direction of travel.
        QLinearGradient fill(0, 5, 0, 27);
        fill.setColorAt(0, light);
        fill.setColorAt(1, dark);
        p.setPen(roundPen(dark.darker(150), 1.5));
        p.setBrush(fill);
        // Shaft from x 4 to 16 between y 12 and 20; head from x 16 to the tip at (28,16), spanning
        // y 5 to 27.
        p.drawPolygon(QPolygonF({ QPointF(4, 12), QPointF(16, 12), QPointF(16, 5), QPointF(28, 16), QPointF(16, 27),
            QPointF(16, 20), QPointF(4, 20) }));
        // resetTransform drops every transform, including any the caller set before the call. The
        // pen and brush set here stay in force afterwards.
        p.resetTransform();
    }

} // namespace

// The fold is 30% of the shorter side. For copy's first sheet (3.5, 2.5, 17, 21) the fold is 5.1,
// so the outline cuts the corner from (15.4, 2.5) to (20.5, 7.6).
void sheet(QPainter &p, const QRectF &rect, int textLines)
{
    // White paper with a folded upper right corner.
    const qreal fold = std::min(rect.width(), rect.height()) * 0.3;
    const QPolygonF outline({ rect.topLeft(), QPointF(rect.right() - fold, rect.top()),
        QPointF(rect.right(), rect.top() + fold), rect.bottomRight(), rect.bottomLeft() });
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
    p.setBrush(Qt::white);
    p.drawPolygon(outline);
    // The fold triangle is filled grey and outlined with the same pen, over the paper drawn just
    // before.
    p.setBrush(QColor(0xd0, 0xd0, 0xd0));
    p.drawPolygon(QPolygonF({ QPointF(rect.right() - fold, rect.top()), QPointF(rect.right() - fold, rect.top() + fold),
        QPointF(rect.right(), rect.top() + fold) }));
    // A textLines of zero (the default) or less leaves the sheet blank.
    if (textLines <= 0)
        return;
    p.setPen(QPen(kPaperLine, 1));
    const qreal left = rect.left() + rect.width() * 0.18;
    const qreal right = rect.right() - rect.width() * 0.18;
    const qreal top = rect.top() + fold + rect.height() * 0.08;
    // Lines start below the fold after a gap of 8% of the height, and share the space down to 10%
    // above the bottom. For copy's first sheet with 3 lines: left 6.56, right 17.44, top 9.28,
    // step (23.5 - 2.1 - 9.28) / 3 = 4.04, so lines fall at 9.28, 13.32 and 17.36.
    const qreal step = (rect.bottom() - rect.height() * 0.1 - top) / textLines;
    // Every third line (i = 2, 5, ...) stops halfway across, like the end of a paragraph; with
    // copy's numbers it ends at x 12.
    for (int i = 0; i < textLines; ++i)
        p.drawLine(QPointF(left, top + i * step), QPointF(i % 3 == 2 ? (left + right) / 2 : right, top + i * step));
}

// QLineF::angle() counts counter-clockwise on screen, so rotating by minus that angle lays the
// local x axis along from→to. The polygon is then drawn pointing right from the origin. The head
// is 0.9 times its width long. For exportFile, from (11,19) to (31,19) with shaft 6 and head 13:
// the length is 20 and headLength 11.7, so the shaft ends at x 19.3 and the head spans y 12.5 to
// 25.5.
void blockArrow(QPainter &p, const QPointF &from, const QPointF &to, qreal shaft, qreal head, const QColor &fill)
{
    const QLineF line(from, to);
    // Unlike arrow, save and restore undo the translate and rotate and also give back the caller's
    // pen and brush.
    p.save();
    p.translate(from);
    p.rotate(-line.angle());
    const qreal length = line.length();
    const qreal headLength = head * 0.9;
    p.setPen(roundPen(fill.darker(160), 1.2));
    p.setBrush(fill);
    p.drawPolygon(QPolygonF({ QPointF(0, -shaft / 2), QPointF(length - headLength, -shaft / 2),
        QPointF(length - headLength, -head / 2), QPointF(length, 0), QPointF(length - headLength, head / 2),
        QPointF(length - headLength, shaft / 2), QPointF(0, shaft / 2) }));
    p.restore();
}

// The handle is drawn first so the lens covers its inner end. The lens fill has alpha 200, so the
// handle's end shows faintly through it. The handle leaves the rim at 45 degrees down-right. For
// find (lens (13,13), radius 9, handle 17): rim point (19.36, 19.36), handle end (31.38, 31.38),
// handle stroke 4.95 wide, rim stroke max(2, 2.57) = 2.57.
void magnifier(QPainter &p, const QPointF &lens, qreal radius, qreal handle)
{
    const qreal diagonal = M_SQRT1_2;
    const QPointF rim = lens + QPointF(radius * diagonal, radius * diagonal);
    p.setPen(QPen(QColor(0x5a, 0x3a, 0x1e), radius * 0.55, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(rim + QPointF(1, 1), rim + QPointF(handle * diagonal, handle * diagonal));
    p.setPen(QPen(kOutline, std::max<qreal>(2, radius / 3.5)));
    p.setBrush(QColor(0xb8, 0xdc, 0xf5, 200));
    p.drawEllipse(lens, radius, radius);
    p.setPen(QPen(Qt::white, std::max<qreal>(1.5, radius / 5), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const qreal inner = radius * 0.6;
    // Qt arcs are in sixteenths of a degree, counter-clockwise, so the highlight runs from 100 to
    // 170 degrees at 0.6 of the radius, in the upper left. The brush is left at NoBrush.
    p.drawArc(QRectF(lens.x() - inner, lens.y() - inner, 2 * inner, 2 * inner), 100 * 16, 70 * 16);
}

// Flat caps keep each bar exactly 2 × 0.6 radius long, and the bar width is 0.45 radius. For
// radius 7 the bars are 8.4 long and 3.15 wide. Without plus, only the horizontal bar is drawn.
void signBadge(QPainter &p, const QPointF &centre, qreal radius, const QColor &fill, bool plus)
{
    p.setPen(QPen(fill.darker(150), 1));
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(Qt::white, radius * 0.45, Qt::SolidLine, Qt::FlatCap));
    const qreal arm = radius * 0.6;
    p.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
    if (plus)
        p.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
}

// rows must be positive, because the row height divides by it. The white body and the header row
// are filled without a pen first. The frame and dividing lines are then stroked over them, so no
// fill covers a line. For insertRow's grid (2.5, 4.5, 25, 20) with 4 rows and 3 columns: rows are
// 5 high, the header covers y 4.5 to 9.5, and the column lines fall at x 10.83 and 19.17.
void grid(QPainter &p, const QRectF &rect, int rows, int columns, const QColor &header)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(rect);
    const qreal rowHeight = rect.height() / rows;
    p.setBrush(header);
    p.drawRect(QRectF(rect.left(), rect.top(), rect.width(), rowHeight));
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect);
    for (int r = 1; r < rows; ++r)
        p.drawLine(QPointF(rect.left(), rect.top() + r * rowHeight), QPointF(rect.right(), rect.top() + r * rowHeight));
    for (int c = 1; c < columns; ++c) {
        const qreal x = rect.left() + rect.width() * c / columns;
        p.drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()));
    }
}

// The second sheet is drawn later, so it covers the lower right of the first.
void copy(QPainter &p, const QSize &)
{
    sheet(p, QRectF(3.5, 2.5, 17, 21), 3);
    sheet(p, QRectF(11.5, 8.5, 17, 21), 4);
}

void paste(QPainter &p, const QSize &)
{
    // A clipboard with its clip, a sheet lying on it.
    p.setPen(QPen(QColor(0x6b, 0x45, 0x1f), 1));
    p.setBrush(QColor(0xb9, 0x7a, 0x3c));
    // The board comes first and the clip is drawn across its top edge. The sheet comes last and
    // lies over the board's lower right.
    p.drawRoundedRect(QRectF(4.5, 5.5, 19, 24), 2, 2);
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(0xb0, 0xb4, 0xbb));
    p.drawRoundedRect(QRectF(9.5, 2.5, 9, 6), 2, 2);
    sheet(p, QRectF(13.5, 11.5, 15, 18), 3);
}

void undo(QPainter &p, const QSize &)
{
    // A curved arrow turning back to the left.
    QPainterPath bend;
    // The path is stroked twice, wide and dark then narrow and light, which gives the bent shaft
    // an outline. The head polygon is drawn last, over the shaft's end at (12,11).
    bend.moveTo(26, 26);
    bend.cubicTo(29, 15, 22, 9, 12, 11);
    p.setPen(roundPen(QColor(0x1d, 0x4f, 0x91), 6.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(bend);
    p.setPen(roundPen(QColor(0x4a, 0x90, 0xd9), 3.5));
    p.drawPath(bend);
    p.setPen(roundPen(QColor(0x1d, 0x4f, 0x91), 1.2));
    p.setBrush(QColor(0x4a, 0x90, 0xd9));
    p.drawPolygon(QPolygonF({ QPointF(3, 11.5), QPointF(13, 3), QPointF(13, 20) }));
}

void remove(QPainter &p, const QSize &)
{
    // A waste bin: lid with handle, body with ribs.
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(QColor(0x8c, 0x9a, 0xa8));
    // Handle, then lid. The body below is a trapezoid narrowing from 18 to 14 wide, shaded by a
    // left-to-right gradient.
    p.drawRoundedRect(QRectF(12.5, 3, 7, 4), 1.5, 1.5);
    p.drawRoundedRect(QRectF(5, 6, 22, 4), 1.5, 1.5);
    QLinearGradient body(7, 0, 25, 0);
    body.setColorAt(0, QColor(0xa9, 0xb6, 0xc2));
    body.setColorAt(1, QColor(0x6a, 0x78, 0x86));
    p.setBrush(body);
    p.drawPolygon(QPolygonF({ QPointF(7, 11), QPointF(25, 11), QPointF(23, 30), QPointF(9, 30) }));
    p.setPen(QPen(QColor(0x45, 0x50, 0x5a), 1.5, Qt::SolidLine, Qt::RoundCap));
    // Ribs at x 12, 16 and 20, each set 3 in from the body's top (11) and bottom (30).
    for (qreal x : { 12.0, 16.0, 20.0 })
        p.drawLine(QPointF(x, 14), QPointF(x, 27));
}

void find(QPainter &p, const QSize &)
{
    // The lens sits up-left so the handle reaches the picture's lower-right corner, near (31.4,
    // 31.4).
    magnifier(p, QPointF(13, 13), 9, 17);
}

// Before scaling, the pencil lies along the local x axis from -13 (eraser end) to 14 (lead tip). A
// pen width of 1/scale keeps the outline one pixel wide after p.scale, so scale must not be zero.
// An angle of -45 points the tip up-right.
void pencil(QPainter &p, const QPointF &centre, qreal angle, qreal scale)
{
    p.save();
    p.translate(centre);
    p.rotate(angle);
    p.scale(scale, scale);
    p.setPen(QPen(kOutline, 1 / scale));
    p.setBrush(QColor(0xf0, 0x9a, 0x1a));
    p.drawRect(QRectF(-9, -3.5, 17, 7));
    p.setBrush(QColor(0xe8, 0x7f, 0x9a));
    p.drawRect(QRectF(-13, -3.5, 4, 7));
    p.setBrush(QColor(0xf3, 0xd9, 0xa4));
    p.drawPolygon(QPolygonF({ QPointF(8, -3.5), QPointF(14, 0), QPointF(8, 3.5) }));
    p.setBrush(kOutline);
    p.drawPolygon(QPolygonF({ QPointF(12, -1.2), QPointF(14, 0), QPointF(12, 1.2) }));
    p.restore();
}

void shinyDisc(QPainter &p, const QPointF &centre, qreal radius, const QColor &light, const QColor &dark)
{
    // The gradient's centre is moved up-left by 0.25 and 0.4 radii and reaches 1.2 radii. The
    // lower-right rim, about 1.47 radii away, lies past the gradient's end and is fully dark. The
    // upper-left rim, about 0.53 radii away, gets a mid tone.
    QRadialGradient fill(centre - QPointF(radius * 0.25, radius * 0.4), radius * 1.2);
    fill.setColorAt(0, light);
    fill.setColorAt(1, dark);
    p.setPen(QPen(dark.darker(140), 1.2));
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
}

void shadedTile(
    QPainter &p, const QRectF &rect, qreal corner, const QColor &top, const QColor &bottom, const QColor &edge)
{
    // The gradient uses picture coordinates from the rect's top to its bottom, so it fits the tile
    // wherever the tile is placed.
    QLinearGradient fill(0, rect.top(), 0, rect.bottom());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(QPen(edge, 1.2));
    p.setBrush(fill);
    p.drawRoundedRect(rect, corner, corner);
}

void editOff(QPainter &p, const QSize &)
{
    // The pencil is centred, and its 27-pixel length runs diagonally across the middle.
    pencil(p, QPointF(16, 16), -45, 1);
}

void editOn(QPainter &p, const QSize &)
{
    // Editing: the pencil on a highlighted ground, underlined.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xf1, 0xa8));
    // The highlight is drawn first and without a pen, so it has no edge and the pencil and
    // underline stay on top.
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    pencil(p, QPointF(16, 16), -45, 1);
    p.setPen(roundPen(kGreen, 2.5));
    p.drawLine(QPointF(5, 28), QPointF(27, 28));
}

void newDocument(QPainter &p, const QSize &)
{
    sheet(p, QRectF(5.5, 4.5, 19, 25), 4);
    // A yellow burst at the corner: something new.
    QPolygonF star;
    // Sixteen points alternate between radius 7.5 and 3 at 22.5-degree steps, giving an eight-ray
    // burst whose first ray points right. It overlaps the sheet's folded corner, which spans x
    // 18.8 to 24.5.
    const QPointF centre(23, 9);
    for (int i = 0; i < 16; ++i) {
        const qreal radius = (i % 2) ? 3 : 7.5;
        const qreal angle = M_PI * i / 8;
        star << centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
    }
    p.setPen(QPen(QColor(0xc7, 0x8a, 0x00), 1));
    p.setBrush(QColor(0xff, 0xd3, 0x2a));
    p.drawPolygon(star);
}

void close(QPainter &p, const QSize &)
{
    // The two white strokes cross at the disc's centre (16,16).
    shinyDisc(p, QPointF(16, 16), 13.5, QColor(0xf0, 0x5a, 0x4a), QColor(0xb0, 0x16, 0x10));
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
    p.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
}

void exportFile(QPainter &p, const QSize &)
{
    sheet(p, QRectF(2.5, 3.5, 18, 25), 5);
    blockArrow(p, QPointF(11, 19), QPointF(31, 19), 6, 13, QColor(0x3c, 0xa8, 0x2f));
}

void importFile(QPainter &p, const QSize &)
{
    sheet(p, QRectF(11.5, 3.5, 18, 25), 5);
    // The mirror of exportFile: the sheet moves right, and the arrow ends at x 21 over the sheet,
    // pointing into it.
    blockArrow(p, QPointF(1, 19), QPointF(21, 19), 6, 13, QColor(0x2f, 0x7c, 0xd0));
}

void save(QPainter &p, const QSize &)
{
    // A floppy disk: cut corner, metal shutter at the top, white label below.
    p.setPen(QPen(QColor(0x10, 0x25, 0x4a), 1));
    p.setBrush(QColor(0x2b, 0x56, 0x9a));
    // The body's upper right is cut by a 3-pixel diagonal from (17.5, 1.5) to (20.5, 4.5).
    p.drawPolygon(QPolygonF(
        { QPointF(1.5, 1.5), QPointF(17.5, 1.5), QPointF(20.5, 4.5), QPointF(20.5, 20.5), QPointF(1.5, 20.5) }));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc8, 0xcc, 0xd2));
    p.drawRect(QRectF(5, 2, 11, 6));
    p.setBrush(QColor(0x2b, 0x56, 0x9a));
    // A body-coloured slot is painted over the shutter.
    p.drawRect(QRectF(12, 3, 2.5, 4));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 11, 14, 9));
    p.setPen(QPen(kPaperLine, 1));
    p.drawLine(QPointF(6, 14.5), QPointF(16, 14.5));
    p.drawLine(QPointF(6, 17.5), QPointF(16, 17.5));
}

void print(QPainter &p, const QSize &)
{
    // A printer: paper going in at the top, the body, a printed sheet coming out.
    sheet(p, QRectF(9.5, 1.5, 16, 13));
    QLinearGradient body(0, 12, 0, 26);
    body.setColorAt(0, QColor(0xd8, 0xdb, 0xe0));
    body.setColorAt(1, QColor(0x8f, 0x96, 0xa0));
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(2.5, 12.5, 30, 13), 3, 3);
    p.setBrush(QColor(0x4a, 0x4f, 0x57));
    p.drawRect(QRectF(7.5, 21.5, 20, 3));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3c, 0xd0, 0x3c));
    p.drawEllipse(QPointF(27.5, 16.5), 1.6, 1.6);
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8.5, 23.5, 18, 9));
    p.setPen(QPen(kPaperLine, 1));
    p.drawLine(QPointF(11, 27.5), QPointF(24, 27.5));
    p.drawLine(QPointF(11, 30), QPointF(20, 30));
}

void printPreview(QPainter &p, const QSize &)
{
    sheet(p, QRectF(3.5, 2.5, 21, 27), 6);
    // The magnifier covers the lower right of the lined sheet.
    magnifier(p, QPointF(21, 20), 6.5, 12);
}

void help(QPainter &p, const QSize &)
{
    // The hook is two cubic curves that run from (12,13) over the top down to the stem end at (17,
    // 21.5). The dot at (17, 26.5) sits 5 below that end.
    shinyDisc(p, QPointF(17, 17), 15, QColor(0x6f, 0xb1, 0xf0), QColor(0x1b, 0x5a, 0xb0));
    // The question mark: a hook, its stem and the dot.
    QPainterPath hook;
    hook.moveTo(12, 13);
    hook.cubicTo(12, 6.5, 23, 6.5, 23, 12.5);
    hook.cubicTo(23, 17, 17, 16.5, 17, 21.5);
    p.setPen(roundPen(Qt::white, 4));
    p.setBrush(Qt::NoBrush);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(17, 26.5), 2.4, 2.4);
}

void home(QPainter &p, const QSize &)
{
    // Wall first, then the roof over the wall's top edge, then the door without an outline. The
    // shapes span only x 0.5 to 15.5 and y 1 to 14.5.
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(0xf2, 0xe3, 0xc4));
    p.drawRect(QRectF(3.5, 7.5, 9, 7));
    p.setBrush(QColor(0xc6, 0x3a, 0x22));
    p.drawPolygon(QPolygonF({ QPointF(0.5, 8.5), QPointF(8, 1), QPointF(15.5, 8.5) }));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7a, 0x4a, 0x1e));
    p.drawRect(QRectF(7, 10, 3, 4.5));
}

void test(QPainter &p, const QSize &)
{
    sheet(p, QRectF(3.5, 2.5, 22, 29), 6);
    // A green tick across the sheet: checked.
    p.setPen(roundPen(QColor(0x1d, 0x5c, 0x15), 7));
    p.setBrush(Qt::NoBrush);
    // The tick is stroked twice, wide and dark then narrow and light, so it gets an outline. It
    // runs past the sheet's right edge at x 25.5 to x 29.
    const QPolygonF tick({ QPointF(10, 20), QPointF(16, 27), QPointF(29, 10) });
    p.drawPolyline(tick);
    p.setPen(roundPen(QColor(0x4c, 0xc0, 0x3a), 4));
    p.drawPolyline(tick);
}

void insertRow(QPainter &p, const QSize &)
{
    // The badge is drawn after the grid and overlaps the grid's lower-right corner at (27.5,
    // 24.5). deleteRow differs only in the badge's colour and the missing vertical bar.
    grid(p, QRectF(2.5, 4.5, 25, 20), 4, 3, QColor(0xcc, 0xcc, 0xff));
    signBadge(p, QPointF(24, 24), 7, QColor(0x3c, 0xa8, 0x2f), true);
}

void deleteRow(QPainter &p, const QSize &)
{
    grid(p, QRectF(2.5, 4.5, 25, 20), 4, 3, QColor(0xcc, 0xcc, 0xff));
    signBadge(p, QPointF(24, 24), 7, kRed, false);
}

// The four arrow pictures share one shape and differ only in rotation and colours. They centre the
// shape on size rather than on fixed coordinates.
void down(QPainter &p, const QSize &size)
{
    arrow(p, size, 90, QColor(0x7a, 0xb4, 0xf0), kBlue);
}

void up(QPainter &p, const QSize &size)
{
    arrow(p, size, -90, QColor(0x7a, 0xb4, 0xf0), kBlue);
}

void next(QPainter &p, const QSize &size)
{
    arrow(p, size, 0, QColor(0x7c, 0xd3, 0x5a), kGreen);
}

void previous(QPainter &p, const QSize &size)
{
    arrow(p, size, 180, QColor(0x7c, 0xd3, 0x5a), kGreen);
}

void zoomIn(QPainter &p, const QSize &)
{
    magnifier(p, QPointF(13, 13), 10, 17);
    p.setPen(QPen(kOutline, 2.5));
    p.drawLine(QPointF(8, 13), QPointF(18, 13));
    p.drawLine(QPointF(13, 8), QPointF(13, 18));
}

void zoomOut(QPainter &p, const QSize &)
{
    magnifier(p, QPointF(13, 13), 10, 17);
    p.setPen(QPen(kOutline, 2.5));
    p.drawLine(QPointF(8, 13), QPointF(18, 13));
}

void fitPage(QPainter &p, const QSize &)
{
    sheet(p, QRectF(9.5, 6.5, 13, 19), 4);
    // Corner brackets hug the whole page.
    p.setPen(roundPen(kBlue, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({ QPointF(3, 9), QPointF(3, 3), QPointF(9, 3) }));
    p.drawPolyline(QPolygonF({ QPointF(23, 3), QPointF(29, 3), QPointF(29, 9) }));
    p.drawPolyline(QPolygonF({ QPointF(29, 23), QPointF(29, 29), QPointF(23, 29) }));
    p.drawPolyline(QPolygonF({ QPointF(9, 29), QPointF(3, 29), QPointF(3, 23) }));
}

void fitWidth(QPainter &p, const QSize &)
{
    // The sheet is drawn blank, and its own lines are placed above and below y 16 so none crosses
    // the arrow.
    sheet(p, QRectF(6.5, 3.5, 19, 26), 0);
    // A double arrow spans the page from edge to edge.
    p.setPen(roundPen(kBlue, 2.5));
    p.setBrush(kBlue);
    p.drawLine(QPointF(5, 16), QPointF(27, 16));
    // The heads are filled with the line's own colour and outlined by the round pen. Their tips at
    // x 1.5 and 30.5 reach past the sheet's edges at 6.5 and 25.5.
    p.drawPolygon(QPolygonF({ QPointF(1.5, 16), QPointF(7, 11), QPointF(7, 21) }));
    p.drawPolygon(QPolygonF({ QPointF(30.5, 16), QPointF(25, 11), QPointF(25, 21) }));
    p.setPen(QPen(kPaperLine, 1));
    p.drawLine(QPointF(10, 9), QPointF(22, 9));
    p.drawLine(QPointF(10, 23), QPointF(22, 23));
    p.drawLine(QPointF(10, 26), QPointF(18, 26));
}

void plain(QPainter &p, const QSize &size)
{
    // The one plain picture of ids the program does not use: a neutral tile.
    const QRectF tile = QRectF(QPointF(0, 0), size).adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(QPen(QColor(0x88, 0x88, 0x88), 1));
    p.setBrush(QColor(0xe4, 0xe4, 0xe4));
    p.drawRoundedRect(tile, 3, 3);
}

} // namespace IconPictures
