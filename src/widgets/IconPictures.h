#ifndef ICONPICTURES_H
#define ICONPICTURES_H

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;
class QSize;

/*
 * The built-in pictures of the icon table. Each one draws onto a transparent
 * image of its entry's size with antialiasing on; coordinates are pixels of
 * that size. The shared pieces (sheets, arrows, magnifier, persons) keep one
 * look across the pictures.
 */
namespace IconPictures {

const QColor kOutline(0x30, 0x30, 0x30);

// Shared pieces.
void sheet(QPainter &p, const QRectF &rect, int textLines = 0);
void blockArrow(QPainter &p, const QPointF &from, const QPointF &to, qreal shaft, qreal head, const QColor &fill);
void magnifier(QPainter &p, const QPointF &lens, qreal radius, qreal handle);
void signBadge(QPainter &p, const QPointF &centre, qreal radius, const QColor &fill, bool plus);
void person(QPainter &p, const QPointF &head, qreal scale, const QColor &clothes);
void wheel(QPainter &p, const QPointF &centre, qreal radius, int spokes, const QColor &rim = kOutline);
void grid(QPainter &p, const QRectF &rect, int rows, int columns, const QColor &header);
/** A pencil pointing along angle (degrees, clockwise from the right); scale 1 is 27 pixels long. */
void pencil(QPainter &p, const QPointF &centre, qreal angle, qreal scale);
/** A disc lit from the upper left. */
void shinyDisc(QPainter &p, const QPointF &centre, qreal radius, const QColor &light, const QColor &dark);
/** A rounded tile shaded from top to bottom. */
void shadedTile(
    QPainter &p, const QRectF &rect, qreal corner, const QColor &top, const QColor &bottom, const QColor &edge);

// Editing and documents (IconPicturesActions.cpp).
void copy(QPainter &p, const QSize &);
void paste(QPainter &p, const QSize &);
void undo(QPainter &p, const QSize &);
void remove(QPainter &p, const QSize &);
void find(QPainter &p, const QSize &);
void editOff(QPainter &p, const QSize &);
void editOn(QPainter &p, const QSize &);
void newDocument(QPainter &p, const QSize &);
void close(QPainter &p, const QSize &);
void exportFile(QPainter &p, const QSize &);
void importFile(QPainter &p, const QSize &);
void save(QPainter &p, const QSize &);
void print(QPainter &p, const QSize &);
void printPreview(QPainter &p, const QSize &);
void help(QPainter &p, const QSize &);
void home(QPainter &p, const QSize &);
void test(QPainter &p, const QSize &);
void insertRow(QPainter &p, const QSize &);
void deleteRow(QPainter &p, const QSize &);
void down(QPainter &p, const QSize &);
void up(QPainter &p, const QSize &);
void next(QPainter &p, const QSize &);
void previous(QPainter &p, const QSize &);
void zoomIn(QPainter &p, const QSize &);
void zoomOut(QPainter &p, const QSize &);
void fitPage(QPainter &p, const QSize &);
void fitWidth(QPainter &p, const QSize &);
void plain(QPainter &p, const QSize &size);

// Things, people and files (IconPicturesSubjects.cpp).
void registrationXml(QPainter &p, const QSize &);
void pdf(QPainter &p, const QSize &);
void video(QPainter &p, const QSize &);
void image(QPainter &p, const QSize &);
void internet(QPainter &p, const QSize &);
void folder(QPainter &p, const QSize &);
void soundOn(QPainter &p, const QSize &);
void soundOff(QPainter &p, const QSize &);
void clockSettings(QPainter &p, const QSize &);
void unicycle(QPainter &p, const QSize &);
void artisticCyclist(QPainter &p, const QSize &);
void aboutQt(QPainter &p, const QSize &);
void commissioner(QPainter &p, const QSize &);
void responsible(QPainter &p, const QSize &);
void emergency(QPainter &p, const QSize &);
void sheetEditor(QPainter &p, const QSize &);
void teamXml(QPainter &p, const QSize &);
void swapNames(QPainter &p, const QSize &);
void application(QPainter &p, const QSize &);
void trainingCsv(QPainter &p, const QSize &);
void judging(QPainter &p, const QSize &);
void emblem(QPainter &p, const QSize &);
void cycleballFile(QPainter &p, const QSize &);

} // namespace IconPictures

#endif
