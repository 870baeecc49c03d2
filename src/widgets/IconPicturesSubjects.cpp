/*
 * Draws the person and wheel building blocks and the pictures of file kinds, media, people, cycles
 * and program signs. The drawing follows the action pictures: fixed pixel coordinates, the size
 * argument unused, and the sheet, grid, pencil, blockArrow and shadedTile pieces from
 * IconPicturesActions.cpp. Private helpers here add labels, banners, stars and a loudspeaker.
 * Coordinate ranges differ between pictures, from about 32 to about 126 pixels across, so each
 * one's coordinates fit only the canvas it is drawn for. Pen and brush carry over between steps,
 * so each step sets what it needs.
 */
#include "widgets/IconPictures.h"

#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSize>

#include <algorithm>
#include <cmath>

namespace IconPictures {

namespace {

    // Skin colour for heads and the cyclist's limbs; kFrameBlue colours the cycle frames.
    const QColor kSkin(0xe0, 0x8a, 0x2c);
    const QColor kFrameBlue(0x1f, 0x4e, 0x9c);

    // Identical to the helper in IconPicturesActions.cpp; each file keeps its own copy.
    QPen roundPen(const QColor &colour, qreal width)
    {
        return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    }

    /** A word in bold white letters centred in rect, the font filling its height. */
    void label(QPainter &p, const QRectF &rect, const QString &text, const QColor &colour = Qt::white)
    {
        // The pixel size is 80% of the rect's height, but at least 6. A 12-high banner gives
        // 9-pixel text; a 32-high one gives 25. The pen is set to colour because drawText uses the
        // pen.
        QFont font(QStringLiteral("Sans"));
        font.setBold(true);
        font.setPixelSize(std::max(6, int(rect.height() * 0.8)));
        p.setFont(font);
        p.setPen(colour);
        p.drawText(rect, Qt::AlignCenter, text);
    }

    void banner(QPainter &p, const QRectF &rect, const QColor &fill, const QString &text)
    {
        // A rounded rect without an outline, then the word over it. The painter's pen ends as the
        // text colour.
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(rect, 2, 2);
        label(p, rect, text);
    }

    QPolygonF star(const QPointF &centre, qreal outer, qreal inner)
    {
        QPolygonF points;
        // Ten points alternate between the outer and inner radius at 36-degree steps, starting at
        // -90 degrees, so the first tip points straight up: a five-pointed star. For
        // commissioner's badge (outer 4.5, inner 1.9) the top tip is at (20.5, 19.5).
        for (int i = 0; i < 10; ++i) {
            const qreal radius = (i % 2) ? inner : outer;
            const qreal angle = -M_PI / 2 + M_PI * i / 5;
            points << centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
        }
        return points;
    }

    void speaker(QPainter &p)
    {
        // Box and cone form one polygon at fixed coordinates, x 5 to 24 and y 8 to 40. soundOn and
        // soundOff add their marks to its right.
        p.setPen(roundPen(kOutline, 1.5));
        p.setBrush(QColor(0x5a, 0x63, 0x6e));
        p.drawPolygon(QPolygonF(
            { QPointF(5, 18), QPointF(13, 18), QPointF(24, 8), QPointF(24, 40), QPointF(13, 30), QPointF(5, 30) }));
    }

} // namespace

// The body path runs from the lower left over the curved shoulders to the lower right, and
// closeSubpath adds the straight bottom. The head is drawn after the body, so it overlaps the
// shoulders. For commissioner (head (16,9), scale 1.9): the body spans x 2.7 to 29.3 with its
// bottom at y 33.7, and the head radius is 7.22.
void person(QPainter &p, const QPointF &head, qreal scale, const QColor &clothes)
{
    // Head and shoulders; scale 1 is a person 16 pixels tall.
    p.setPen(QPen(clothes.darker(160), 1));
    p.setBrush(clothes);
    QPainterPath body;
    body.moveTo(head + QPointF(-7 * scale, 13 * scale));
    body.cubicTo(head + QPointF(-7 * scale, 5 * scale), head + QPointF(7 * scale, 5 * scale),
        head + QPointF(7 * scale, 13 * scale));
    body.closeSubpath();
    p.drawPath(body);
    p.setPen(QPen(kSkin.darker(140), 1));
    p.setBrush(kSkin);
    p.drawEllipse(head, 3.8 * scale, 3.8 * scale);
}

// The rim width is radius/4.5, but at least 1.5. Each spoke is a full diameter, and the angles
// step by 180/spokes degrees. spokes = 6 therefore gives 6 lines and 12 spoke ends 30 degrees
// apart, stopping 2 pixels inside the rim. The hub dot is drawn last in the rim colour, and the
// brush keeps that colour afterwards.
void wheel(QPainter &p, const QPointF &centre, qreal radius, int spokes, const QColor &rim)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rim, std::max<qreal>(1.5, radius / 4.5)));
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
    for (int i = 0; i < spokes; ++i) {
        const qreal angle = M_PI * i / spokes;
        const QPointF offset(std::cos(angle) * (radius - 2), std::sin(angle) * (radius - 2));
        p.drawLine(centre - offset, centre + offset);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(rim);
    p.drawEllipse(centre, 2, 2);
}

void registrationXml(QPainter &p, const QSize &)
{
    // The federation's registration file: a sheet, the federation's striped
    // pennant and a large "XML" tag.
    sheet(p, QRectF(4.5, 2.5, 64, 87), 8);
    p.setPen(QPen(kOutline, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(74.5, 6.5, 42, 27));
    // Two dark stripes go over the white flag, then the pole along its left edge down to y 50. The
    // XML banner comes last and overlaps the sheet's lower right.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1a, 0x3d, 0x7c));
    p.drawRect(QRectF(75, 7, 41.5, 9));
    p.drawRect(QRectF(75, 24.5, 41.5, 8.5));
    p.setPen(QPen(kOutline, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(74.5, 6.5), QPointF(74.5, 50));
    banner(p, QRectF(52, 54, 74, 32), QColor(0xd4, 0x6a, 0x10), QStringLiteral("XML"));
}

void pdf(QPainter &p, const QSize &)
{
    // A sheet with a red band across it that names the format.
    sheet(p, QRectF(6.5, 2.5, 21, 28));
    // The sheet has no text lines of its own. The banner covers the middle, and only the two lines
    // below it, at y 25 and 27, are drawn.
    p.setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 1));
    for (int y = 25; y <= 27; y += 2)
        p.drawLine(QPointF(9, y), QPointF(24, y));
    // The banner starts at x 2, left of the sheet's edge at 6.5, so it sticks out on that side.
    banner(p, QRectF(2, 11, 26, 12), QColor(0xc6, 0x1a, 0x1a), QStringLiteral("PDF"));
}

void video(QPainter &p, const QSize &)
{
    // A strip of film with a play sign on it.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0x2a, 0x2a, 0x2e));
    p.drawRoundedRect(QRectF(2.5, 5.5, 27, 21), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe8, 0xe8, 0xe8));
    // Six sprocket holes per row, 4.3 apart, span x 4 to 27.9, inside the strip's 2.5 to 29.5.
    for (int i = 0; i < 6; ++i) {
        p.drawRect(QRectF(4 + i * 4.3, 7, 2.4, 2.4));
        p.drawRect(QRectF(4 + i * 4.3, 22.6, 2.4, 2.4));
    }
    p.setBrush(QColor(0xf5, 0xa6, 0x23));
    p.drawPolygon(QPolygonF({ QPointF(12, 11), QPointF(22, 16), QPointF(12, 21) }));
}

void image(QPainter &p, const QSize &)
{
    // A framed picture of a hill under the sun.
    p.setPen(QPen(QColor(0x6b, 0x45, 0x1f), 1));
    p.setBrush(QColor(0xb9, 0x7a, 0x3c));
    p.drawRect(QRectF(2.5, 4.5, 27, 23));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9c, 0xd2, 0xf5));
    p.drawRect(QRectF(5, 7, 22, 18));
    p.setBrush(QColor(0xff, 0xd3, 0x2a));
    p.drawEllipse(QPointF(21, 12), 3, 3);
    p.setBrush(QColor(0x4c, 0xa8, 0x3a));
    // A closed shape runs from the bottom left up over two bumps and down to the bottom right,
    // covering the lower part of the sky.
    QPainterPath hill;
    hill.moveTo(5, 25);
    hill.lineTo(5, 19);
    hill.cubicTo(10, 13, 14, 15, 18, 19);
    hill.cubicTo(21, 17, 24, 17, 27, 20);
    hill.lineTo(27, 25);
    hill.closeSubpath();
    p.drawPath(hill);
}

void internet(QPainter &p, const QSize &)
{
    // A globe: blue sea, green land, lines of longitude and latitude.
    const QPointF centre(16, 16);
    // As in shinyDisc, the gradient's centre lies up-left of the disc's centre, so the lower right
    // is darker.
    QRadialGradient sea(QPointF(12, 11), 18);
    sea.setColorAt(0, QColor(0x8c, 0xc8, 0xf5));
    sea.setColorAt(1, QColor(0x1b, 0x5a, 0xb0));
    p.setPen(Qt::NoPen);
    p.setBrush(sea);
    p.drawEllipse(centre, 13.5, 13.5);
    p.setBrush(QColor(0x4c, 0xa8, 0x3a));
    // Two land masses form two subpaths of one path; the second moveTo starts the other.
    QPainterPath land;
    land.moveTo(8, 8);
    land.cubicTo(13, 5, 18, 8, 15, 12);
    land.cubicTo(13, 15, 17, 19, 13, 24);
    land.cubicTo(9, 22, 6, 16, 8, 8);
    land.moveTo(20, 15);
    land.cubicTo(25, 12, 28, 17, 26, 21);
    land.cubicTo(24, 25, 20, 22, 20, 15);
    p.drawPath(land);
    // Grid lines in white at alpha 150 let the land show through. The rim outline is stroked last
    // so it covers the grid lines' ends.
    p.setPen(QPen(QColor(255, 255, 255, 150), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 6, 13.5);
    p.drawLine(QPointF(16, 2.5), QPointF(16, 29.5));
    p.drawLine(QPointF(2.5, 16), QPointF(29.5, 16));
    p.setPen(QPen(QColor(0x10, 0x3a, 0x78), 1.2));
    p.drawEllipse(centre, 13.5, 13.5);
}

void folder(QPainter &p, const QSize &)
{
    const QColor edge(0xa8, 0x78, 0x10);
    p.setPen(QPen(edge, 1));
    p.setBrush(QColor(0xe0, 0xa8, 0x2a));
    // The back with its tab comes first. The front is drawn over it with a slanted top edge whose
    // right end, at x 31, juts out past the back's 29.5.
    p.drawPolygon(QPolygonF({ QPointF(2.5, 7.5), QPointF(11.5, 7.5), QPointF(14.5, 10.5), QPointF(29.5, 10.5),
        QPointF(29.5, 27.5), QPointF(2.5, 27.5) }));
    QLinearGradient front(0, 13, 0, 28);
    front.setColorAt(0, QColor(0xff, 0xd8, 0x6a));
    front.setColorAt(1, QColor(0xf0, 0xb4, 0x30));
    p.setBrush(front);
    p.drawPolygon(QPolygonF({ QPointF(5.5, 13.5), QPointF(31, 13.5), QPointF(29.5, 27.5), QPointF(2.5, 27.5) }));
}

void soundOn(QPainter &p, const QSize &)
{
    speaker(p);
    p.setPen(roundPen(QColor(0x2e, 0x8b, 0x22), 3));
    p.setBrush(Qt::NoBrush);
    // Three arcs centred on (22,24), with radii 7, 13 and 19, each run from -45 to 45 degrees (Qt
    // counts sixteenths of a degree). They open to the right of the cone and cross the middle line
    // at x 29, 35 and 41.
    for (int i = 0; i < 3; ++i) {
        const qreal radius = 7 + i * 6;
        p.drawArc(QRectF(22 - radius, 24 - radius, 2 * radius, 2 * radius), -45 * 16, 90 * 16);
    }
}

void soundOff(QPainter &p, const QSize &)
{
    speaker(p);
    p.setPen(roundPen(QColor(0xc6, 0x1a, 0x1a), 4));
    // A cross spanning x 30 to 43 beside the cone takes the place of the arcs.
    p.drawLine(QPointF(30, 17), QPointF(43, 31));
    p.drawLine(QPointF(43, 17), QPointF(30, 31));
}

void clockSettings(QPainter &p, const QSize &)
{
    // A cog wheel: the clock's settings.
    const QPointF centre(24, 24);
    QPainterPath cog;
    const int teeth = 8;
    // 32 corners, 11.25 degrees apart. Where i mod 4 is 1 or 2 the corner lies on the tip radius
    // 21; otherwise it lies on the foot radius 16. The result is 8 teeth.
    for (int i = 0; i < teeth * 4; ++i) {
        // Four corners per tooth: foot, tip, tip, foot.
        const qreal radius = (i % 4 == 1 || i % 4 == 2) ? 21 : 16;
        const qreal angle = 2 * M_PI * i / (teeth * 4);
        const QPointF point = centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
        if (i == 0)
            cog.moveTo(point);
        else
            cog.lineTo(point);
    }
    cog.closeSubpath();
    // The circle is a second subpath, and QPainterPath's default odd-even fill leaves it as a hole
    // in the cog.
    cog.addEllipse(centre, 7, 7);
    QLinearGradient metal(0, 4, 0, 44);
    metal.setColorAt(0, QColor(0xc4, 0xca, 0xd2));
    metal.setColorAt(1, QColor(0x6a, 0x74, 0x80));
    p.setPen(roundPen(QColor(0x3a, 0x40, 0x48), 1.5));
    p.setBrush(metal);
    p.drawPath(cog);
}

void unicycle(QPainter &p, const QSize &)
{
    const QPointF hub(32, 45);
    // The wheel is drawn first so the post, cranks and saddle cover it. The cranks go from the hub
    // to (40,51) and (24,39), and each ends in a 6-pixel pedal stroke.
    wheel(p, hub, 16, 6);
    // Seat post and fork, then the saddle on top.
    p.setPen(QPen(kFrameBlue, 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(32, 12), hub);
    p.setPen(QPen(kOutline, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(hub, QPointF(40, 51));
    p.drawLine(hub, QPointF(24, 39));
    p.setPen(QPen(kOutline, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(37, 51), QPointF(43, 51));
    p.drawLine(QPointF(21, 39), QPointF(27, 39));
    p.setPen(QPen(kOutline, 1));
    p.setBrush(QColor(0x22, 0x22, 0x22));
    QPainterPath saddle;
    // The saddle is two cubic curves between (20,9) and (45,9), one bulging up and one down.
    saddle.moveTo(20, 9);
    saddle.cubicTo(24, 4, 40, 4, 45, 9);
    saddle.cubicTo(40, 14, 24, 14, 20, 9);
    p.drawPath(saddle);
}

void artisticCyclist(QPainter &p, const QSize &)
{
    // An artistic cycle: two equal wheels, a steep frame and a rider standing
    // upright on it with the arms spread.
    const QPointF rear(15, 50), front(49, 50), crank(32, 50);
    // The crank point lies on the line between the two hubs, and the frame's triangles share the
    // corner (29,35).
    wheel(p, rear, 12, 4);
    wheel(p, front, 12, 4);
    p.setPen(roundPen(kFrameBlue, 2.5));
    p.setBrush(Qt::NoBrush);
    // A closed rear triangle. It is followed by the top tube to (45,35) and back down to the
    // crank, the fork to the front hub, and the stem up to (46,30).
    p.drawPolyline(QPolygonF({ rear, QPointF(29, 35), crank, rear }));
    p.drawPolyline(QPolygonF({ QPointF(29, 35), QPointF(45, 35), crank }));
    p.drawLine(QPointF(45, 35), front);
    p.drawLine(QPointF(45, 35), QPointF(46, 30));
    p.setPen(QPen(kOutline, 2, Qt::SolidLine, Qt::RoundCap));
    // Handlebar from x 42 to 50 at y 30; saddle from 26 to 32 at y 34.
    p.drawLine(QPointF(42, 30), QPointF(50, 30));
    p.drawLine(QPointF(26, 34), QPointF(32, 34));

    // The rider is drawn in skin colour: body from y 12 to 24, arms spread to (18,12) and (46,12),
    // one leg down to (29,34) by the saddle, the other to (44,30) on the handlebar. The head is
    // drawn last as a filled circle.
    p.setPen(roundPen(kSkin, 3));
    p.drawLine(QPointF(32, 12), QPointF(32, 24));
    p.drawPolyline(QPolygonF({ QPointF(18, 12), QPointF(32, 15), QPointF(46, 12) }));
    p.drawPolyline(QPolygonF({ QPointF(32, 24), QPointF(29, 30), QPointF(29, 34) }));
    p.drawPolyline(QPolygonF({ QPointF(32, 24), QPointF(38, 29), QPointF(44, 30) }));
    p.setPen(Qt::NoPen);
    p.setBrush(kSkin);
    p.drawEllipse(QPointF(32, 7), 4, 4);
}

void aboutQt(QPainter &p, const QSize &)
{
    // The toolkit's name on a green tile.
    p.setPen(QPen(QColor(0x2a, 0x6e, 0x1e), 1));
    p.setBrush(QColor(0x41, 0xa6, 0x3c));
    p.drawRoundedRect(QRectF(1.5, 3.5, 29, 25), 5, 5);
    // The text rect is shorter than the tile but shares its middle at y 16, so the 16-pixel text
    // sits centred in the tile.
    label(p, QRectF(1.5, 6, 29, 20), QStringLiteral("Qt"));
}

void commissioner(QPainter &p, const QSize &)
{
    // An official in dark blue with a golden star on the chest.
    person(p, QPointF(16, 9), 1.9, QColor(0x1a, 0x3d, 0x7c));
    p.setPen(QPen(QColor(0x8a, 0x64, 0x00), 0.8));
    p.setBrush(QColor(0xf5, 0xc5, 0x18));
    // The star sits on the chest, right of the body's middle.
    p.drawPolygon(star(QPointF(20.5, 24), 4.5, 1.9));
}

void responsible(QPainter &p, const QSize &)
{
    // A person beside a clipboard with ticked lines: the one in charge.
    person(p, QPointF(14, 8.5), 1.8, QColor(0x8a, 0x2b, 0x8f));
    p.setPen(QPen(QColor(0x6b, 0x45, 0x1f), 1));
    p.setBrush(QColor(0xb9, 0x7a, 0x3c));
    p.drawRoundedRect(QRectF(30.5, 4.5, 18, 25), 2, 2);
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(32.5, 8.5, 14, 19));
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(QColor(0xb0, 0xb4, 0xbb));
    p.drawRoundedRect(QRectF(35.5, 2.5, 8, 4), 1.5, 1.5);
    // Three rows 5 apart, from y 13, each with a small tick and then a grey line, so the pen
    // changes inside the loop.
    for (int i = 0; i < 3; ++i) {
        const qreal y = 13 + i * 5;
        p.setPen(roundPen(QColor(0x2e, 0x8b, 0x22), 1.5));
        p.drawPolyline(QPolygonF({ QPointF(34, y), QPointF(35.5, y + 1.5), QPointF(38, y - 1.5) }));
        p.setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 1));
        p.drawLine(QPointF(39.5, y), QPointF(45, y));
    }
}

void emergency(QPainter &p, const QSize &)
{
    // A white cross on red: whom to call in an emergency.
    p.setPen(QPen(QColor(0x80, 0x10, 0x0c), 1));
    p.setBrush(QColor(0xd4, 0x20, 0x1a));
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 25), 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Both bars are centred on (16,14), the tile's middle.
    p.drawRect(QRectF(12.5, 5, 7, 18));
    p.drawRect(QRectF(7, 10.5, 18, 7));
}

void sheetEditor(QPainter &p, const QSize &)
{
    // A scoring sheet with its exercise table and a pencil across it.
    sheet(p, QRectF(10.5, 4.5, 62, 86));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1a, 0x3d, 0x7c));
    p.drawRect(QRectF(17, 12, 30, 5));
    grid(p, QRectF(16.5, 24.5, 50, 56), 8, 4, QColor(0xcc, 0xcc, 0xff));
    // Scale 1.7 makes the pencil about 46 pixels long, lying across the grid's lower right.
    pencil(p, QPointF(58, 62), -50, 1.7);
}

void teamXml(QPainter &p, const QSize &)
{
    // An entry sheet carrying a team of three.
    sheet(p, QRectF(6.5, 2.5, 46, 58), 2);
    // The middle person is drawn last, larger and lower, so it stands in front of the other two.
    person(p, QPointF(19, 26), 1.25, QColor(0x2b, 0x56, 0x9a));
    person(p, QPointF(41, 26), 1.25, QColor(0x2b, 0x56, 0x9a));
    person(p, QPointF(30, 29), 1.45, QColor(0xd4, 0x6a, 0x10));
    banner(p, QRectF(28, 48, 35, 15), QColor(0xd4, 0x6a, 0x10), QStringLiteral("XML"));
}

void swapNames(QPainter &p, const QSize &)
{
    // Two arrows side by side, one up and one down: the names change places.
    const QColor fill(0x2f, 0x7c, 0xd0);
    // The first arrow, from (5,29) to (5,3), points up: QLineF::angle is 90, so blockArrow rotates
    // by -90. The second points down. Both are 26 long with heads 8.1 long.
    blockArrow(p, QPointF(5, 29), QPointF(5, 3), 3.5, 9, fill);
    blockArrow(p, QPointF(14, 3), QPointF(14, 29), 3.5, 9, fill);
}

void application(QPainter &p, const QSize &)
{
    // The program's own sign: a wheel on an orange tile.
    shadedTile(
        p, QRectF(1.5, 1.5, 45, 45), 9, QColor(0xff, 0x9a, 0x3c), QColor(0xd2, 0x4a, 0x10), QColor(0x8a, 0x30, 0x0a));
    // The wheel, rimmed in white, sits centred on the tile. The Z-shaped stroke over it is drawn
    // last.
    wheel(p, QPointF(24, 24), 16, 6, Qt::white);
    p.setPen(roundPen(QColor(0x1a, 0x3d, 0x7c), 4));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({ QPointF(16, 16), QPointF(32, 16), QPointF(16, 32), QPointF(32, 32) }));
}

void trainingCsv(QPainter &p, const QSize &)
{
    // A table of training times: a spreadsheet sheet and a small clock.
    sheet(p, QRectF(4.5, 2.5, 34, 43));
    // A grid of 5 rows by 3 columns sits on the sheet. The clock at (36,36) overlaps the sheet's
    // lower-right corner and the grid.
    grid(p, QRectF(9.5, 14.5, 24, 24), 5, 3, QColor(0x9c, 0xd8, 0x8c));
    const QPointF centre(36, 36);
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(Qt::white);
    p.drawEllipse(centre, 10, 10);
    p.setPen(roundPen(QColor(0x2e, 0x8b, 0x22), 2));
    // The hands reach 7 straight up and about 5.4 toward the lower right.
    p.drawLine(centre, centre + QPointF(0, -7));
    p.drawLine(centre, centre + QPointF(5, 2));
}

void judging(QPainter &p, const QSize &)
{
    // A judge's score card on its handle: dark card, white figures.
    p.setPen(QPen(QColor(0x3a, 0x40, 0x48), 1.5));
    p.setBrush(QColor(0xb0, 0xb4, 0xbb));
    // The handle is drawn first, so the card's bottom edge lies over its top.
    p.drawRect(QRectF(21.5, 38.5, 5, 8));
    shadedTile(
        p, QRectF(4.5, 3.5, 39, 35), 5, QColor(0x3a, 0x6c, 0xc0), QColor(0x12, 0x2f, 0x66), QColor(0x0a, 0x1c, 0x40));
    // A 26-high text rect gives 20-pixel figures, centred on the card.
    label(p, QRectF(4.5, 8, 39, 26), QStringLiteral("9,5"));
}

void emblem(QPainter &p, const QSize &)
{
    // A round badge: blue disc, golden ring and a stylised wheel with a star.
    const QPointF centre(24, 24);
    p.setPen(QPen(QColor(0xd4, 0xa0, 0x17), 3));
    p.setBrush(QColor(0x1a, 0x3d, 0x7c));
    // The disc's ring comes from the pen. Inside it come a white ring of radius 15, then eight
    // diameters 28 long within it. The star is drawn last, over their crossing.
    p.drawEllipse(centre, 21.5, 21.5);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 15, 15);
    p.setPen(QPen(QColor(0xc8, 0xd8, 0xf0), 1));
    for (int i = 0; i < 8; ++i) {
        const qreal angle = M_PI * i / 8;
        const QPointF offset(std::cos(angle) * 14, std::sin(angle) * 14);
        p.drawLine(centre - offset, centre + offset);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf5, 0xc5, 0x18));
    p.drawPolygon(star(centre, 8, 3.2));
}

void cycleballFile(QPainter &p, const QSize &)
{
    // A sheet with a cycle ball in front of it.
    sheet(p, QRectF(4.5, 2.5, 32, 40), 5);
    const QPointF centre(33, 33);
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(QColor(0xf0, 0xe6, 0xc8));
    p.drawEllipse(centre, 12, 12);
    // The ball's seams.
    p.setPen(QPen(QColor(0x8a, 0x5a, 0x20), 1.5));
    p.setBrush(Qt::NoBrush);
    // The seams are arcs of two 14-pixel circles centred 11 to the left and right of the ball's
    // centre. Each arc draws the 120-degree side that faces the middle, bulging to within 4 pixels
    // of the centre line.
    p.drawArc(QRectF(centre.x() - 18, centre.y() - 7, 14, 14), -60 * 16, 120 * 16);
    p.drawArc(QRectF(centre.x() + 4, centre.y() - 7, 14, 14), 120 * 16, 120 * 16);
    p.drawLine(centre + QPointF(0, -12), centre + QPointF(0, 12));
}

} // namespace IconPictures
