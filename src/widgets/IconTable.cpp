#include "widgets/IconTable.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <cmath>

namespace {

/** Draws one built-in picture onto a transparent image of the entry's size. */
typedef void (*IconPainter)(QPainter &painter, const QSize &size);

struct IconEntry
{
    int id;
    const char *themeName; // nullptr: no theme icon
    QSize size;
    IconPainter draw;
    QSize secondSize; // empty when the entry has one picture only
    IconPainter secondDraw;
};

const QColor kOutline(0x30, 0x30, 0x30);

void drawFind(QPainter &p, const QSize &)
{
    // A magnifying glass: lens at the upper left, handle towards the lower right.
    p.setPen(QPen(QColor(0x5a, 0x3a, 0x1e), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20.5, 20.5), QPointF(28.5, 28.5));
    p.setPen(QPen(kOutline, 3));
    p.setBrush(QColor(0xb8, 0xdc, 0xf5, 200));
    p.drawEllipse(QPointF(13, 13), 9, 9);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(8, 8, 10, 10), 100 * 16, 70 * 16);
}

QPolygonF rightArrow()
{
    return QPolygonF({ QPointF(4, 12), QPointF(16, 12), QPointF(16, 5), QPointF(28, 16), QPointF(16, 27),
        QPointF(16, 20), QPointF(4, 20) });
}

void drawArrow(QPainter &p, bool forward)
{
    QLinearGradient fill(0, 5, 0, 27);
    fill.setColorAt(0, QColor(0x7c, 0xd3, 0x5a));
    fill.setColorAt(1, QColor(0x2e, 0x8b, 0x22));
    if (!forward) {
        // The backward arrow is the forward one mirrored about the vertical centre line.
        p.translate(32, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(QColor(0x1d, 0x5c, 0x15), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPolygon(rightArrow());
}

void drawNext(QPainter &p, const QSize &)
{
    drawArrow(p, true);
}
void drawPrevious(QPainter &p, const QSize &)
{
    drawArrow(p, false);
}

void drawPdf(QPainter &p, const QSize &)
{
    // A sheet of paper with a folded corner and a red band across it.
    const QPolygonF sheet({ QPointF(6, 2), QPointF(20, 2), QPointF(27, 9), QPointF(27, 30), QPointF(6, 30) });
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
    p.setBrush(Qt::white);
    p.drawPolygon(sheet);
    p.setBrush(QColor(0xd0, 0xd0, 0xd0));
    p.drawPolygon(QPolygonF({ QPointF(20, 2), QPointF(20, 9), QPointF(27, 9) }));
    p.setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 1));
    for (int y = 8; y <= 12; y += 2)
        p.drawLine(QPointF(9, y), QPointF(17, y));
    for (int y = 25; y <= 27; y += 2)
        p.drawLine(QPointF(9, y), QPointF(24, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc6, 0x1a, 0x1a));
    p.drawRoundedRect(QRectF(3, 14, 22, 9), 1.5, 1.5);
    // Three white blocks stand for the letters on the band.
    p.setBrush(Qt::white);
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(6 + i * 6.5, 16, 4.5, 5));
}

void drawWheel(QPainter &p, const QPointF &centre, qreal radius, int spokes)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kOutline, 3.5));
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
    for (int i = 0; i < spokes; ++i) {
        const qreal angle = M_PI * i / spokes;
        const QPointF offset(std::cos(angle) * (radius - 2), std::sin(angle) * (radius - 2));
        p.drawLine(centre - offset, centre + offset);
    }
    p.setBrush(kOutline);
    p.drawEllipse(centre, 2, 2);
}

void drawUnicycle(QPainter &p, const QSize &)
{
    const QPointF hub(32, 45);
    drawWheel(p, hub, 16, 6);
    // Seat post and fork, then the saddle on top.
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x9c), 3.5, Qt::SolidLine, Qt::RoundCap));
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
    saddle.moveTo(20, 9);
    saddle.cubicTo(24, 4, 40, 4, 45, 9);
    saddle.cubicTo(40, 14, 24, 14, 20, 9);
    p.drawPath(saddle);
}

void drawArtisticCyclist(QPainter &p, const QSize &)
{
    // An artistic cycle: two equal wheels, a steep frame and a rider standing
    // upright on it with the arms spread.
    const QPointF rear(15, 50), front(49, 50), crank(32, 50);
    drawWheel(p, rear, 12, 4);
    drawWheel(p, front, 12, 4);
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x9c), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({ rear, QPointF(29, 35), crank, rear }));
    p.drawPolyline(QPolygonF({ QPointF(29, 35), QPointF(45, 35), crank }));
    p.drawLine(QPointF(45, 35), front);
    p.drawLine(QPointF(45, 35), QPointF(46, 30));
    p.setPen(QPen(kOutline, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(42, 30), QPointF(50, 30));
    p.drawLine(QPointF(26, 34), QPointF(32, 34));

    const QColor skin(0xe0, 0x8a, 0x2c);
    p.setPen(QPen(skin, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(32, 12), QPointF(32, 24));
    p.drawPolyline(QPolygonF({ QPointF(18, 12), QPointF(32, 15), QPointF(46, 12) }));
    p.drawPolyline(QPolygonF({ QPointF(32, 24), QPointF(29, 30), QPointF(29, 34) }));
    p.drawPolyline(QPolygonF({ QPointF(32, 24), QPointF(38, 29), QPointF(44, 30) }));
    p.setPen(Qt::NoPen);
    p.setBrush(skin);
    p.drawEllipse(QPointF(32, 7), 4, 4);
}

void drawEmblem(QPainter &p, const QSize &)
{
    // A round badge: blue disc, golden ring and a stylised wheel with a star.
    const QPointF centre(24, 24);
    p.setPen(QPen(QColor(0xd4, 0xa0, 0x17), 3));
    p.setBrush(QColor(0x1a, 0x3d, 0x7c));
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
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = (i % 2) ? 3.2 : 8;
        const qreal angle = -M_PI / 2 + M_PI * i / 5;
        star << centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf5, 0xc5, 0x18));
    p.drawPolygon(star);
}

void drawPencil(QPainter &p, bool active)
{
    // A pencil lying diagonally; the active picture is coloured and underlined.
    if (active) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xff, 0xf1, 0xa8));
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 5, 5);
    }
    const QColor body = active ? QColor(0xf0, 0x9a, 0x1a) : QColor(0xa8, 0xa8, 0xa8);
    p.translate(16, 16);
    p.rotate(-45);
    p.setPen(QPen(kOutline, 1));
    p.setBrush(body);
    p.drawRect(QRectF(-9, -3.5, 17, 7));
    p.setBrush(active ? QColor(0xe8, 0x7f, 0x9a) : QColor(0xc8, 0xc8, 0xc8));
    p.drawRect(QRectF(-13, -3.5, 4, 7));
    p.setBrush(QColor(0xf3, 0xd9, 0xa4));
    p.drawPolygon(QPolygonF({ QPointF(8, -3.5), QPointF(14, 0), QPointF(8, 3.5) }));
    p.setBrush(kOutline);
    p.drawPolygon(QPolygonF({ QPointF(12, -1.2), QPointF(14, 0), QPointF(12, 1.2) }));
    p.resetTransform();
    if (active) {
        p.setPen(QPen(QColor(0x2e, 0x8b, 0x22), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 28), QPointF(27, 28));
    }
}

void drawEditOff(QPainter &p, const QSize &)
{
    drawPencil(p, false);
}
void drawEditOn(QPainter &p, const QSize &)
{
    drawPencil(p, true);
}

/*
 * The numbered icon table in ascending id order. Ids keep their meaning in
 * every window; entries the program does not use yet are simply absent.
 */
const IconEntry iconTable[] = {
    { 7, "edit-find", QSize(32, 32), drawFind, QSize(), nullptr },
    { 8, nullptr, QSize(32, 32), drawEditOff, QSize(32, 32), drawEditOn },
    { 37, "go-next", QSize(32, 32), drawNext, QSize(), nullptr },
    { 38, "go-previous", QSize(32, 32), drawPrevious, QSize(), nullptr },
    { 51, nullptr, QSize(32, 32), drawPdf, QSize(), nullptr },
    { 68, nullptr, QSize(64, 64), drawUnicycle, QSize(), nullptr },
    { 69, nullptr, QSize(64, 64), drawArtisticCyclist, QSize(), nullptr },
    { 90, nullptr, QSize(48, 48), drawEmblem, QSize(), nullptr },
};

QPixmap render(IconPainter draw, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, size);
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

QIcon getIcon(int id, bool singleState)
{
    const IconEntry *entry = nullptr;
    for (const IconEntry &candidate : iconTable) {
        if (candidate.id == id) {
            entry = &candidate;
            break;
        }
    }
    if (!entry)
        return QIcon();

    QIcon icon;
    if (singleState || !entry->secondDraw) {
        icon = QIcon(render(entry->draw, entry->size));
    } else {
        icon.addPixmap(render(entry->draw, entry->size), QIcon::Normal, QIcon::Off);
        icon.addPixmap(render(entry->secondDraw, entry->secondSize), QIcon::Normal, QIcon::On);
    }
    if (entry->themeName)
        return QIcon::fromTheme(QString::fromLatin1(entry->themeName), icon);
    return icon;
}
