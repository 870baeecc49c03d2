/*
 * Hands out the program's numbered icons from a compile-time table of built-in pictures. getIcon
 * checks the id and looks for a cached icon per id and singleState in a cache that the application
 * object owns. On a miss it wraps the entry in a PaintOnUseEngine, which calls paintIcon and
 * render only when the icon is first drawn, measured or given a pixmap. Entries with a theme name
 * are passed through QIcon::fromTheme on each call, with the cached icon as fallback.
 * paintedPictures counts every picture painted and is read through paintedIconPictures.
 */
#include "widgets/IconTable.h"

#include "widgets/IconPictures.h"

#include <QCoreApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

namespace {

/** Draws one built-in picture onto a transparent image of the entry's size. */
typedef void (*IconPainter)(QPainter &painter, const QSize &size);

// One row of the table. draw paints the Off picture at size. paintIcon adds a second picture only
// when secondDraw is non-null, so secondSize is read only in that case.
struct IconEntry
{
    // Must equal the row's index, because getIcon reaches an entry by indexing the array with the
    // id.
    int id;
    const char *themeName; // nullptr: no theme icon
    QSize size;
    IconPainter draw;
    QSize secondSize; // empty when the entry has one picture only
    IconPainter secondDraw;
};

/*
 * The numbered icon table, entry n holding id n. An id keeps its meaning in
 * every window. A second picture shows the checked state of a toggle: the
 * sound toggle is checked while the sound is on. Ids no window asks for keep their place, size and number of
 * states, and share one plain picture per size.
 */
constexpr IconEntry iconTable[] = {
    { 0, "edit-cut", QSize(32, 32), IconPictures::plain, QSize(), nullptr },
    { 1, "edit-copy", QSize(32, 32), IconPictures::copy, QSize(), nullptr },
    { 2, "edit-paste", QSize(32, 32), IconPictures::paste, QSize(), nullptr },
    { 3, "edit-undo", QSize(32, 32), IconPictures::undo, QSize(), nullptr },
    { 4, "edit-redo", QSize(32, 32), IconPictures::plain, QSize(), nullptr },
    { 5, "edit-delete", QSize(32, 32), IconPictures::remove, QSize(), nullptr },
    { 6, "edit-clear", QSize(32, 32), IconPictures::plain, QSize(), nullptr },
    { 7, "edit-find", QSize(32, 32), IconPictures::find, QSize(), nullptr },
    { 8, nullptr, QSize(32, 32), IconPictures::editOff, QSize(32, 32), IconPictures::editOn },
    { 9, nullptr, QSize(32, 32), IconPictures::plain, QSize(), nullptr },
    { 10, "format-text-bold", QSize(32, 32), IconPictures::plain, QSize(), nullptr },
    { 11, "format-text-italic", QSize(32, 32), IconPictures::plain, QSize(), nullptr },
    { 12, "format-text-underline", QSize(32, 32), IconPictures::plain, QSize(), nullptr },
    { 13, "format-text-strikethrough", QSize(32, 32), IconPictures::plain, QSize(), nullptr },
    { 14, "format-justify-left", QSize(32, 32), IconPictures::plain, QSize(), nullptr },
    { 15, "format-justify-center", QSize(32, 32), IconPictures::plain, QSize(), nullptr },
    { 16, "format-justify-right", QSize(32, 32), IconPictures::plain, QSize(), nullptr },
    { 17, nullptr, QSize(21, 17), IconPictures::plain, QSize(), nullptr },
    { 18, nullptr, QSize(21, 17), IconPictures::plain, QSize(), nullptr },
    { 19, "document-open", QSize(32, 32), IconPictures::plain, QSize(), nullptr },
    { 20, "document-new", QSize(32, 32), IconPictures::newDocument, QSize(), nullptr },
    { 21, "window-close", QSize(32, 32), IconPictures::close, QSize(), nullptr },
    { 22, nullptr, QSize(32, 32), IconPictures::exportFile, QSize(), nullptr },
    { 23, nullptr, QSize(32, 32), IconPictures::importFile, QSize(), nullptr },
    { 24, nullptr, QSize(64, 64), IconPictures::plain, QSize(), nullptr },
    { 25, "document-save", QSize(22, 22), IconPictures::save, QSize(), nullptr },
    { 26, "document-print", QSize(35, 34), IconPictures::print, QSize(), nullptr },
    { 27, "document-print-preview", QSize(34, 34), IconPictures::printPreview, QSize(), nullptr },
    { 28, "system-help", QSize(34, 34), IconPictures::help, QSize(), nullptr },
    { 29, "go-home", QSize(16, 16), IconPictures::home, QSize(), nullptr },
    { 30, nullptr, QSize(33, 34), IconPictures::test, QSize(), nullptr },
    { 31, nullptr, QSize(32, 32), IconPictures::insertRow, QSize(), nullptr },
    { 32, nullptr, QSize(32, 32), IconPictures::deleteRow, QSize(), nullptr },
    { 33, nullptr, QSize(64, 64), IconPictures::plain, QSize(64, 64), IconPictures::plain },
    { 34, "media-playback-start", QSize(32, 32), IconPictures::plain, QSize(), nullptr },
    { 35, "go-down", QSize(32, 31), IconPictures::down, QSize(), nullptr },
    { 36, "go-up", QSize(32, 31), IconPictures::up, QSize(), nullptr },
    { 37, "go-next", QSize(32, 32), IconPictures::next, QSize(), nullptr },
    { 38, "go-previous", QSize(32, 32), IconPictures::previous, QSize(), nullptr },
    { 39, "zoom-in", QSize(32, 32), IconPictures::zoomIn, QSize(), nullptr },
    { 40, "zoom-out", QSize(32, 32), IconPictures::zoomOut, QSize(), nullptr },
    { 41, nullptr, QSize(32, 32), IconPictures::fitPage, QSize(), nullptr },
    { 42, nullptr, QSize(32, 32), IconPictures::fitWidth, QSize(), nullptr },
    { 43, "view-fullscreen", QSize(32, 32), IconPictures::plain, QSize(), nullptr },
    { 44, "input-keyboard", QSize(128, 128), IconPictures::plain, QSize(), nullptr },
    { 45, "input-tablet", QSize(128, 128), IconPictures::plain, QSize(), nullptr },
    { 46, nullptr, QSize(48, 48), IconPictures::plain, QSize(), nullptr },
    { 47, nullptr, QSize(129, 92), IconPictures::registrationXml, QSize(), nullptr },
    { 48, "x-office-document", QSize(53, 52), IconPictures::plain, QSize(), nullptr },
    { 49, "x-office-spreadsheet", QSize(128, 128), IconPictures::plain, QSize(), nullptr },
    { 50, nullptr, QSize(64, 64), IconPictures::plain, QSize(), nullptr },
    { 51, nullptr, QSize(32, 32), IconPictures::pdf, QSize(), nullptr },
    { 52, "video-x-generic", QSize(32, 32), IconPictures::video, QSize(), nullptr },
    { 53, "image-x-generic", QSize(32, 32), IconPictures::image, QSize(), nullptr },
    { 54, "applications-internet", QSize(32, 32), IconPictures::internet, QSize(), nullptr },
    { 55, "folder", QSize(32, 32), IconPictures::folder, QSize(), nullptr },
    { 56, nullptr, QSize(48, 48), IconPictures::soundOff, QSize(48, 48), IconPictures::soundOn },
    { 57, nullptr, QSize(48, 48), IconPictures::clockSettings, QSize(), nullptr },
    { 58, nullptr, QSize(34, 34), IconPictures::plain, QSize(), nullptr },
    { 59, nullptr, QSize(57, 55), IconPictures::plain, QSize(), nullptr },
    { 60, nullptr, QSize(48, 48), IconPictures::plain, QSize(48, 48), IconPictures::plain },
    { 61, nullptr, QSize(32, 32), IconPictures::plain, QSize(32, 32), IconPictures::plain },
    { 62, nullptr, QSize(48, 48), IconPictures::plain, QSize(), nullptr },
    { 63, nullptr, QSize(32, 32), IconPictures::plain, QSize(), nullptr },
    { 64, nullptr, QSize(32, 32), IconPictures::plain, QSize(), nullptr },
    { 65, nullptr, QSize(32, 32), IconPictures::plain, QSize(), nullptr },
    { 66, nullptr, QSize(32, 32), IconPictures::plain, QSize(), nullptr },
    { 67, nullptr, QSize(29, 32), IconPictures::plain, QSize(), nullptr },
    { 68, nullptr, QSize(64, 64), IconPictures::unicycle, QSize(), nullptr },
    { 69, nullptr, QSize(64, 64), IconPictures::artisticCyclist, QSize(), nullptr },
    { 70, nullptr, QSize(64, 63), IconPictures::plain, QSize(), nullptr },
    { 71, nullptr, QSize(64, 64), IconPictures::plain, QSize(), nullptr },
    { 72, nullptr, QSize(48, 48), IconPictures::plain, QSize(), nullptr },
    { 73, nullptr, QSize(48, 48), IconPictures::plain, QSize(48, 48), IconPictures::plain },
    { 74, nullptr, QSize(32, 32), IconPictures::aboutQt, QSize(), nullptr },
    { 75, nullptr, QSize(38, 38), IconPictures::plain, QSize(), nullptr },
    { 76, nullptr, QSize(78, 86), IconPictures::plain, QSize(), nullptr },
    { 77, nullptr, QSize(64, 64), IconPictures::plain, QSize(), nullptr },
    { 78, nullptr, QSize(32, 32), IconPictures::commissioner, QSize(), nullptr },
    { 79, nullptr, QSize(51, 32), IconPictures::responsible, QSize(), nullptr },
    { 80, nullptr, QSize(32, 28), IconPictures::emergency, QSize(), nullptr },
    { 81, nullptr, QSize(96, 96), IconPictures::sheetEditor, QSize(), nullptr },
    { 82, nullptr, QSize(64, 64), IconPictures::teamXml, QSize(), nullptr },
    { 83, nullptr, QSize(19, 32), IconPictures::swapNames, QSize(), nullptr },
    { 84, nullptr, QSize(64, 44), IconPictures::plain, QSize(), nullptr },
    { 85, nullptr, QSize(32, 32), IconPictures::plain, QSize(32, 32), IconPictures::plain },
    { 86, nullptr, QSize(48, 48), IconPictures::plain, QSize(), nullptr },
    { 87, nullptr, QSize(48, 48), IconPictures::application, QSize(), nullptr },
    { 88, nullptr, QSize(48, 48), IconPictures::trainingCsv, QSize(), nullptr },
    { 89, nullptr, QSize(48, 48), IconPictures::judging, QSize(), nullptr },
    { 90, nullptr, QSize(48, 48), IconPictures::emblem, QSize(), nullptr },
    { 91, nullptr, QSize(48, 48), IconPictures::cycleballFile, QSize(), nullptr },
};

// Derived from the array itself, so 92 rows give 92, and getIcon accepts ids 0 to kIconCount - 1.
constexpr int kIconCount = int(sizeof(iconTable) / sizeof(iconTable[0]));

// Runs at compile time over every row and returns false at the first row whose id differs from its
// index, for example a row with id 5 placed at index 6.
constexpr bool entryNHoldsIdN()
{
    for (int n = 0; n < kIconCount; ++n)
        if (iconTable[n].id != n)
            return false;
    return true;
}
// Adding or removing a row stops the build here until the count is changed too.
static_assert(kIconCount == 92, "the icon table holds ids 0 to 91");
static_assert(entryNHoldsIdN(), "getIcon finds an entry by its index");

// Fills the image with transparency before drawing, so any area the painter leaves untouched stays
// see-through. The painter is ended before the image becomes a pixmap.
QPixmap render(IconPainter draw, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    draw(painter, size);
    painter.end();
    return QPixmap::fromImage(image);
}

/**
 * The icons painted so far, owned by the application object so that their
 * pixmaps go before the application does. Menus, buttons and every editor ask
 * for the same few icons again and again; painting one costs as much as a
 * text layout.
 */
class IconCache : public QObject
{
public:
    using QObject::QObject;
    // One icon per cache key. A copy of a QIcon shares its engine, so every icon handed out for a
    // key shares one painting.
    QHash<int, QIcon> icons;
};

// Creates the cache on first use as a child of the application object. The QPointer turns null
// when the application deletes the cache. With no application object this returns null, and
// getIcon then works uncached.
IconCache *iconCache()
{
    static QPointer<IconCache> cache;
    if (!cache && QCoreApplication::instance())
        cache = new IconCache(QCoreApplication::instance());
    return cache;
}

// Grows by one for each picture painted, so a two-state icon adds two.
int paintedPictures = 0;

QPixmap renderCounted(IconPainter draw, const QSize &size)
{
    ++paintedPictures;
    return render(draw, size);
}

// Makes a one-picture icon when singleState is set or the entry has no second painter. Otherwise
// it adds the Off and On pictures as Normal-mode pixmaps. For example, entry 56 with singleState
// false paints two pictures, and with singleState true paints one.
QIcon paintIcon(const IconEntry &entry, bool singleState)
{
    if (singleState || !entry.secondDraw)
        return QIcon(renderCounted(entry.draw, entry.size));
    QIcon icon;
    icon.addPixmap(renderCounted(entry.draw, entry.size), QIcon::Normal, QIcon::Off);
    icon.addPixmap(renderCounted(entry.secondDraw, entry.secondSize), QIcon::Normal, QIcon::On);
    return icon;
}

/**
 * An icon of the table that paints its pictures when it is first drawn or
 * measured: the menus of the main window hold dozens of icons, most of which
 * are never shown in a session, and painting them all delayed the start.
 * Everything else is answered by the painted icon, as before.
 */
class PaintOnUseEngine : public QIconEngine
{
public:
    // Stores the settings only; nothing is painted until a method below asks for the icon.
    PaintOnUseEngine(const IconEntry &entry, bool singleState) : m_entry(entry), m_singleState(singleState) { }

    // Each query first calls painted(), so whichever of drawing, pixmap, size or available-sizes
    // requests comes first triggers the painting, and later ones reuse it.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painted().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return painted().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return painted().actualSize(size, mode, state);
    }
    // The painted icon is copied along, so a clone of an engine that has already painted does not
    // paint again. A clone made earlier paints on its own.
    QIconEngine *clone() const override
    {
        auto *copy = new PaintOnUseEngine(m_entry, m_singleState);
        copy->m_painted = m_painted;
        return copy;
    }
    // Paints first on purpose. Adding to a null m_painted would make it non-null, and the entry's
    // own pictures would then never be painted.
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        painted().addPixmap(pixmap, mode, state);
    }
    // Only the available-sizes query is answered from the painted icon. Every other hook id goes
    // to QIconEngine's own handling.
    void virtual_hook(int id, void *data) override
    {
        if (id == AvailableSizesHook) {
            auto &argument = *static_cast<AvailableSizesArgument *>(data);
            argument.sizes = painted().availableSizes(argument.mode, argument.state);
            return;
        }
        QIconEngine::virtual_hook(id, data);
    }

private:
    // Paints on the first call that finds m_painted null and keeps the result for every later
    // call.
    QIcon &painted()
    {
        if (m_painted.isNull())
            m_painted = paintIcon(m_entry, m_singleState);
        return m_painted;
    }

    // Refers into the static table, which exists for the whole run.
    const IconEntry &m_entry;
    bool m_singleState;
    QIcon m_painted;
};

} // namespace

// Counts only pictures actually painted. Icons handed out but never drawn or measured add nothing.
int paintedIconPictures()
{
    return paintedPictures;
}

QIcon getIcon(int id, bool singleState)
{
    // An id outside the table, such as -1 or 92, gives a null icon and leaves the cache untouched.
    if (id < 0 || id >= kIconCount)
        return QIcon();
    const IconEntry &entry = iconTable[id];
    // Only the painting is kept: the desktop's theme may change while the program runs.
    QIcon icon;
    IconCache *cache = iconCache();
    // Two keys per id, so the one-picture and two-picture forms are cached apart. For example, id
    // 56 gives key 112 with both states and key 113 with the Off picture only.
    const int key = id * 2 + (singleState ? 1 : 0);
    // With no cache, each call makes a new engine, so the same id may be painted again for each
    // icon handed out.
    if (cache)
        icon = cache->icons.value(key);
    // A miss creates the lazy engine, and stores it when a cache exists, so later calls for this
    // key share its painting.
    if (icon.isNull()) {
        icon = QIcon(new PaintOnUseEngine(entry, singleState));
        if (cache)
            cache->icons.insert(key, icon);
    }
    // The theme is asked again on every call; the built-in icon serves when the theme has no icon
    // of that name.
    if (entry.themeName)
        return QIcon::fromTheme(QString::fromLatin1(entry.themeName), icon);
    return icon;
}
