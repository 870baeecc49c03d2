/*
 * Tests the icon table behind getIcon(id, singleState) and the counter paintedIconPictures. Ids 0
 * to 91 each give an icon with one picture of a fixed size. The pictures are painted on first use
 * and then reused; a few entries also have a second picture for the On state, and named entries
 * prefer the current icon theme. Images are compared pixel by pixel through picture(). Before the
 * first test and after each one, useNoTheme points the theme search path at an empty temporary
 * folder, so built-in pictures are drawn unless a test writes its own theme with writeTheme.
 * paintedWhenFirstDrawn must run first because it needs id 56 not yet painted.
 */
#include "ZelmoTest.h"

#include "widgets/IconTable.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QMap>
#include <QPair>
#include <QPixmap>
#include <QSet>
#include <QTemporaryDir>
#include <QToolButton>

#include <climits>

namespace {

// Converting to ARGB32 lets images from any source compare with == by pixel values alone, whatever
// format the pixmap had.
QImage picture(const QIcon &icon, const QSize &size, QIcon::State state = QIcon::Off)
{
    return icon.pixmap(size, QIcon::Normal, state).toImage().convertToFormat(QImage::Format_ARGB32);
}

/** Number of distinct colours among the opaque pixels: a drawn picture has several. */
int opaqueColours(const QImage &image)
{
    // Pixels with partial alpha, such as transparent background and soft edges, are left out. A
    // solid tile gives 1, so the checks ">= 2" and ">= 3" below tell drawn pictures from plain
    // ones.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                colours.insert(image.pixel(x, y));
    return colours.size();
}

bool hasReddishPixel(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Strong red with little green and blue: (220, 40, 40) counts, while (220, 120, 40)
            // does not.
            if (qAlpha(pixel) == 255 && qRed(pixel) > 180 && qGreen(pixel) < 80 && qBlue(pixel) < 80)
                return true;
        }
    return false;
}

QImage solidPicture(const QColor &colour)
{
    // 32x32 matches the only directory, Size=32, of the theme written by writeTheme.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

/** Writes the icon theme "zelmotest" into root: one 32x32 picture for each name. */
bool writeTheme(const QString &root, const QStringList &names, const QImage &image)
{
    QDir dir(root);
    if (!dir.mkpath(QStringLiteral("zelmotest/32x32/actions")))
        return false;
    QFile index(dir.filePath(QStringLiteral("zelmotest/index.theme")));
    if (!index.open(QIODevice::WriteOnly))
        return false;
    // A minimal index.theme in the freedesktop icon theme format: QIcon looks names up only in
    // directories listed here, and this one is fixed at size 32.
    index.write("[Icon Theme]\nName=zelmotest\nDirectories=32x32/actions\n\n"
                "[32x32/actions]\nSize=32\nContext=Actions\nType=Fixed\n");
    index.close();
    for (const QString &name : names) {
        // Every name gets the same picture as <name>.png; an empty list gives a theme with no
        // icons at all.
        if (!image.save(dir.filePath(QStringLiteral("zelmotest/32x32/actions/%1.png").arg(name))))
            return false;
    }
    return true;
}

} // namespace

class TestIconTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    // First: it needs an entry no other test has drawn yet.
    void paintedWhenFirstDrawn();
    void everyEntryHasItsSize_data();
    void everyEntryHasItsSize();
    void usedIdsHavePicturesOfTheirOwn_data();
    void usedIdsHavePicturesOfTheirOwn();
    void unusedIdsShareOnePlainPicturePerSize();
    void secondPictures_data();
    void secondPictures();
    void onlyTwoStateEntriesHaveOnPicture();
    void themeNames_data();
    void themeNames();
    void picturesDifferBetweenEntries();
    void paintedOnce();
    void unknownIdGivesNullIcon_data();
    void unknownIdGivesNullIcon();
    void twoStateEntryHasOnPicture();
    void singleStateUsesFirstPictureOnly();
    void themeIconPreferredOverBuiltIn();
    void buttonShowsPictureOrNone();
    void checkableButtonShowsSecondPicture();

private:
    void useNoTheme();
    // An empty folder, used as the only theme search path.
    QTemporaryDir m_noThemes;
};

void TestIconTable::initTestCase()
{
    QVERIFY(m_noThemes.isValid());
    useNoTheme();
}

void TestIconTable::cleanup()
{
    useNoTheme();
}

void TestIconTable::useNoTheme()
{
    // A search path without any theme: every themed entry falls back to its picture.
    QIcon::setThemeSearchPaths({ m_noThemes.path() });
    // No folder of this name exists under that path, so no theme lookup can succeed.
    QIcon::setThemeName(QStringLiteral("zelmo-none"));
}

namespace {

/** Every id and the size of its picture, from the table of icons the program promises. */
const QList<QPair<int, QSize>> &tableSizes()
{
    // Built on the first call and reused by every later caller.
    static const QList<QPair<int, QSize>> sizes = [] {
        QList<QPair<int, QSize>> list;
        const QSize s32(32, 32), s48(48, 48), s64(64, 64), s128(128, 128);
        // Only the ids whose picture is not 32x32; every other id takes the default in the loop
        // below.
        const QMap<int, QSize> odd { { 17, QSize(21, 17) }, { 18, QSize(21, 17) }, { 24, s64 }, { 25, QSize(22, 22) },
            { 26, QSize(35, 34) }, { 27, QSize(34, 34) }, { 28, QSize(34, 34) }, { 29, QSize(16, 16) },
            { 30, QSize(33, 34) }, { 33, s64 }, { 35, QSize(32, 31) }, { 36, QSize(32, 31) }, { 44, s128 },
            { 45, s128 }, { 46, s48 }, { 47, QSize(129, 92) }, { 48, QSize(53, 52) }, { 49, s128 }, { 50, s64 },
            { 56, s48 }, { 57, s48 }, { 58, QSize(34, 34) }, { 59, QSize(57, 55) }, { 60, s48 }, { 62, s48 },
            { 67, QSize(29, 32) }, { 68, s64 }, { 69, s64 }, { 70, QSize(64, 63) }, { 71, s64 }, { 72, s48 },
            { 73, s48 }, { 75, QSize(38, 38) }, { 76, QSize(78, 86) }, { 77, s64 }, { 79, QSize(51, 32) },
            { 80, QSize(32, 28) }, { 81, QSize(96, 96) }, { 82, s64 }, { 83, QSize(19, 32) }, { 84, QSize(64, 44) },
            { 86, s48 }, { 87, s48 }, { 88, s48 }, { 89, s48 }, { 90, s48 }, { 91, s48 } };
        // 92 entries: id 0 is not in the map, so value(0, s32) gives 32x32, while 17 gives 21x17.
        for (int id = 0; id <= 91; ++id)
            list << qMakePair(id, odd.value(id, s32));
        return list;
    }();
    return sizes;
}

/** The ids some window, button, action or file kind asks for: each has a picture of its own. */
const QList<int> kUsedIds { 1, 2, 3, 5, 7, 8, 20, 21, 22, 23, 25, 26, 27, 28, 29, 30, 31, 32, 35, 36, 37, 38, 39, 40,
    41, 42, 47, 51, 52, 53, 54, 55, 56, 57, 68, 69, 74, 78, 79, 80, 81, 82, 83, 87, 88, 89, 90, 91 };

QImage pictureOfOwnSize(int id)
{
    const QIcon icon = getIcon(id);
    // The first size the icon reports is its own size, so pictures are compared unscaled. An icon
    // with no sizes gives an invalid QSize here.
    return picture(icon, icon.availableSizes(QIcon::Normal, QIcon::Off).value(0));
}

} // namespace

void TestIconTable::paintedWhenFirstDrawn()
{
    // A relative count, since the test starts from whatever was painted before it.
    const int before = paintedIconPictures();
    // Getting the icon paints nothing; painting waits for the first request for a picture.
    const QIcon sound = getIcon(56);
    const QIcon again = getIcon(56);
    QVERIFY(!sound.isNull());
    QCOMPARE(paintedIconPictures(), before);

    // Both pictures of the two-state entry at its first use, and never again.
    const QImage off = picture(sound, QSize(48, 48));
    // Asking for one state of the two-state entry paints both of its pictures, so the count rises
    // by 2.
    QCOMPARE(paintedIconPictures(), before + 2);
    QVERIFY(off != picture(again, QSize(48, 48), QIcon::On));
    // A fresh getIcon hands out the painted picture; the count stays at before + 2.
    QCOMPARE(picture(getIcon(56), QSize(48, 48)), off);
    QCOMPARE(paintedIconPictures(), before + 2);

    // The first-state form is an icon of its own, painted on its own first use.
    const QIcon single = getIcon(56, true);
    QCOMPARE(paintedIconPictures(), before + 2);
    QCOMPARE(single.availableSizes(QIcon::Normal, QIcon::Off), QList<QSize>({ QSize(48, 48) }));
    QCOMPARE(paintedIconPictures(), before + 3);
    QCOMPARE(picture(single, QSize(48, 48)), off);
}

void TestIconTable::everyEntryHasItsSize_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QSize>("size");
    for (const auto &entry : tableSizes())
        QTest::addRow("%d", entry.first) << entry.first << entry.second;
}

void TestIconTable::everyEntryHasItsSize()
{
    QFETCH(int, id);
    QFETCH(QSize, size);

    const QIcon icon = getIcon(id);
    QVERIFY(!icon.isNull());
    // An empty name shows that the built-in picture is used, as no theme is installed.
    QVERIFY(icon.name().isEmpty());
    // Exactly one size per entry, and a picture asked for at that size has that size.
    QCOMPARE(icon.availableSizes(QIcon::Normal, QIcon::Off), QList<QSize>({ size }));
    QCOMPARE(picture(icon, size).size(), size);
    QVERIFY2(opaqueColours(picture(icon, size)) >= 2, "the picture is drawn");
}

void TestIconTable::usedIdsHavePicturesOfTheirOwn_data()
{
    QTest::addColumn<int>("id");
    for (int id : kUsedIds)
        QTest::addRow("%d", id) << id;
}

void TestIconTable::usedIdsHavePicturesOfTheirOwn()
{
    QFETCH(int, id);

    const QImage image = pictureOfOwnSize(id);
    // At least 3 colours, one more than the drawn-entry check, to tell it from the plain tile.
    QVERIFY2(opaqueColours(image) >= 3, "the picture is drawn, not the plain tile");
    // The plain picture of unused ids, drawn at the same size, differs.
    const QImage plain = picture(getIcon(9), QSize(32, 32)).scaled(image.size());
    QVERIFY(image != plain);
    // Pairwise check among used ids; only ids of the same size are compared.
    for (int other : kUsedIds) {
        if (other == id)
            continue;
        const QImage otherImage = pictureOfOwnSize(other);
        if (otherImage.size() == image.size())
            QVERIFY2(otherImage != image, qPrintable(QStringLiteral("same picture as %1").arg(other)));
    }
}

void TestIconTable::unusedIdsShareOnePlainPicturePerSize()
{
    // 9 and 63 are unused 32x32 entries, 46 and 62 unused 48x48 ones.
    QCOMPARE(picture(getIcon(9), QSize(32, 32)), picture(getIcon(63), QSize(32, 32)));
    QCOMPARE(picture(getIcon(46), QSize(48, 48)), picture(getIcon(62), QSize(48, 48)));
}

void TestIconTable::secondPictures_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QSize>("size");
    // The two-state entries, each with the size of its On picture.
    QTest::newRow("8 edit toggle") << 8 << QSize(32, 32);
    QTest::newRow("33") << 33 << QSize(64, 64);
    QTest::newRow("56 sound") << 56 << QSize(48, 48);
    QTest::newRow("60") << 60 << QSize(48, 48);
    QTest::newRow("61") << 61 << QSize(32, 32);
    QTest::newRow("73") << 73 << QSize(48, 48);
    QTest::newRow("85") << 85 << QSize(32, 32);
}

void TestIconTable::secondPictures()
{
    QFETCH(int, id);
    QFETCH(QSize, size);
    QCOMPARE(getIcon(id).availableSizes(QIcon::Normal, QIcon::On), QList<QSize>({ size }));
    // The single-state form of the same id has no On picture.
    QVERIFY(getIcon(id, true).availableSizes(QIcon::Normal, QIcon::On).isEmpty());
}

void TestIconTable::onlyTwoStateEntriesHaveOnPicture()
{
    // The same ids as secondPictures_data; every other id from 0 to 91 must lack an On picture.
    const QSet<int> twoState { 8, 33, 56, 60, 61, 73, 85 };
    for (int id = 0; id <= 91; ++id) {
        if (!twoState.contains(id))
            QVERIFY2(getIcon(id).availableSizes(QIcon::Normal, QIcon::On).isEmpty(), qPrintable(QString::number(id)));
    }
}

void TestIconTable::themeNames_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("themeName");
    // Ids with a theme name; ids not listed, such as 8, 56 and 90 below, have none.
    const QList<QPair<int, const char *>> names { { 0, "edit-cut" }, { 1, "edit-copy" }, { 2, "edit-paste" },
        { 3, "edit-undo" }, { 4, "edit-redo" }, { 5, "edit-delete" }, { 6, "edit-clear" }, { 7, "edit-find" },
        { 10, "format-text-bold" }, { 11, "format-text-italic" }, { 12, "format-text-underline" },
        { 13, "format-text-strikethrough" }, { 14, "format-justify-left" }, { 15, "format-justify-center" },
        { 16, "format-justify-right" }, { 19, "document-open" }, { 20, "document-new" }, { 21, "window-close" },
        { 25, "document-save" }, { 26, "document-print" }, { 27, "document-print-preview" }, { 28, "system-help" },
        { 29, "go-home" }, { 34, "media-playback-start" }, { 35, "go-down" }, { 36, "go-up" }, { 37, "go-next" },
        { 38, "go-previous" }, { 39, "zoom-in" }, { 40, "zoom-out" }, { 43, "view-fullscreen" },
        { 44, "input-keyboard" }, { 45, "input-tablet" }, { 48, "x-office-document" }, { 49, "x-office-spreadsheet" },
        { 52, "video-x-generic" }, { 53, "image-x-generic" }, { 54, "applications-internet" }, { 55, "folder" } };
    for (const auto &name : names)
        QTest::addRow("%d %s", name.first, name.second) << name.first << QString::fromLatin1(name.second);
    // Rows with an empty name write a theme with no icons, so the built-in picture must stay.
    QTest::newRow("8 none") << 8 << QString();
    QTest::newRow("56 none") << 56 << QString();
    QTest::newRow("90 none") << 90 << QString();
}

void TestIconTable::themeNames()
{
    QFETCH(int, id);
    QFETCH(QString, themeName);

    // A theme that holds every name of the table shows its own picture for exactly the named entries.
    QTemporaryDir themes;
    QVERIFY(themes.isValid());
    const QImage red = solidPicture(Qt::red);
    // The theme holds only this row's name, or nothing at all for unnamed rows.
    QVERIFY(writeTheme(themes.path(), themeName.isEmpty() ? QStringList() : QStringList { themeName }, red));
    // Taken before the switch, while the empty theme set up by useNoTheme is in effect.
    const QImage builtIn = picture(getIcon(id), QSize(32, 32));
    QIcon::setThemeSearchPaths({ themes.path() });
    QIcon::setThemeName(QStringLiteral("zelmotest"));

    // Asked for only after the theme switch.
    const QIcon icon = getIcon(id);
    QCOMPARE(icon.name(), themeName);
    if (themeName.isEmpty())
        QCOMPARE(picture(icon, QSize(32, 32)), builtIn);
    else
        QCOMPARE(picture(icon, QSize(32, 32)).pixel(16, 16), QColor(Qt::red).rgb());
}

void TestIconTable::paintedOnce()
{
    // Menus and editors ask for the same icons over and over: the second ask
    // hands out the picture of the first, a two-state entry keeps both forms apart.
    QCOMPARE(getIcon(90).cacheKey(), getIcon(90).cacheKey());
    QCOMPARE(getIcon(73, false).cacheKey(), getIcon(73, false).cacheKey());
    // The two-state and single-state forms of 73 are distinct icons.
    QVERIFY(getIcon(73, false).cacheKey() != getIcon(73, true).cacheKey());
    QCOMPARE(picture(getIcon(73, true), QSize(48, 48)), picture(getIcon(73, true), QSize(48, 48)));
}

void TestIconTable::picturesDifferBetweenEntries()
{
    // Entries drawn at 32x32; every pair must differ, 28 comparisons for 8 ids.
    const QList<int> ids { 7, 8, 37, 38, 51, 68, 69, 90 };
    QList<QImage> images;
    for (int id : ids)
        images << picture(getIcon(id), QSize(32, 32));
    for (int i = 0; i < images.size(); ++i)
        for (int j = i + 1; j < images.size(); ++j)
            QVERIFY2(
                images.at(i) != images.at(j), qPrintable(QStringLiteral("%1 vs %2").arg(ids.at(i)).arg(ids.at(j))));
}

void TestIconTable::unknownIdGivesNullIcon_data()
{
    QTest::addColumn<int>("id");
    // Just below the table, just above it at 92, far above it, and the most negative int.
    QTest::newRow("-1") << -1;
    QTest::newRow("92") << 92;
    QTest::newRow("1000") << 1000;
    QTest::newRow("INT_MIN") << INT_MIN;
}

void TestIconTable::unknownIdGivesNullIcon()
{
    QFETCH(int, id);
    QVERIFY(getIcon(id).isNull());
    // The single-state form of an unknown id is null too.
    QVERIFY(getIcon(id, true).isNull());
}

void TestIconTable::twoStateEntryHasOnPicture()
{
    const QIcon icon = getIcon(8);
    QCOMPARE(icon.availableSizes(QIcon::Normal, QIcon::On), QList<QSize>({ QSize(32, 32) }));
    // On and Off differ, and the Off picture equals the single-state form's only picture.
    QVERIFY(picture(icon, QSize(32, 32), QIcon::On) != picture(icon, QSize(32, 32), QIcon::Off));
    QCOMPARE(picture(icon, QSize(32, 32), QIcon::Off), picture(getIcon(8, true), QSize(32, 32)));

    // A one-picture entry shows the same picture in both states.
    const QIcon pdf = getIcon(51);
    QVERIFY(pdf.availableSizes(QIcon::Normal, QIcon::On).isEmpty());
    // Without an On picture, asking for the On state gives the Off picture.
    QCOMPARE(picture(pdf, QSize(32, 32), QIcon::On), picture(pdf, QSize(32, 32), QIcon::Off));
}

void TestIconTable::singleStateUsesFirstPictureOnly()
{
    const QIcon icon = getIcon(8, true);
    QVERIFY(!icon.isNull());
    // The single-state form has no On picture, so the On request returns the first picture, the
    // same as the two-state icon's Off picture.
    QCOMPARE(picture(icon, QSize(32, 32), QIcon::On), picture(icon, QSize(32, 32), QIcon::Off));
    QCOMPARE(picture(icon, QSize(32, 32), QIcon::On), picture(getIcon(8), QSize(32, 32), QIcon::Off));
}

void TestIconTable::themeIconPreferredOverBuiltIn()
{
    // A small theme that offers "edit-find" only.
    QTemporaryDir themes;
    QVERIFY(themes.isValid());
    QVERIFY(writeTheme(themes.path(), { QStringLiteral("edit-find") }, solidPicture(Qt::red)));

    // The built-in pictures are captured before the switch for the comparisons below.
    const QImage builtInFind = picture(getIcon(7), QSize(32, 32));
    const QImage builtInPrevious = picture(getIcon(38), QSize(32, 32));
    QIcon::setThemeSearchPaths({ themes.path() });
    QIcon::setThemeName(QStringLiteral("zelmotest"));

    const QIcon find = getIcon(7);
    QCOMPARE(find.name(), QStringLiteral("edit-find"));
    const QImage themed = picture(find, QSize(32, 32));
    // The solid red theme tile shows at the centre pixel.
    QCOMPARE(themed.pixel(16, 16), QColor(Qt::red).rgb());
    QVERIFY(themed != builtInFind);

    // The theme lacks "go-previous": the built-in picture stands in.
    const QIcon previous = getIcon(38);
    QVERIFY(previous.name().isEmpty());
    QCOMPARE(picture(previous, QSize(32, 32)), builtInPrevious);
}

void TestIconTable::buttonShowsPictureOrNone()
{
    QToolButton withPicture;
    withPicture.setIcon(getIcon(21));
    QVERIFY(!withPicture.icon().isNull());
    QToolButton without;
    // 92 is just past the table: a null icon, so the button shows no picture.
    without.setIcon(getIcon(92));
    QVERIFY(without.icon().isNull());
    // A null icon gives a null pixmap at any size.
    QVERIFY(without.icon().pixmap(32, 32).isNull());
}

void TestIconTable::checkableButtonShowsSecondPicture()
{
    // The sound toggle: the picture follows the button's checked state unless singleState.
    const QSize size(48, 48);
    QToolButton toggle;
    toggle.setCheckable(true);
    // QToolButton draws the On picture when checked and the Off picture when unchecked.
    toggle.setIcon(getIcon(56));
    const QImage off = picture(toggle.icon(), size, QIcon::Off);
    const QImage on = picture(toggle.icon(), size, QIcon::On);
    QVERIFY(off != on);
    // Unchecked means the sound is off: that picture carries the red cross, the checked one does not.
    QVERIFY(hasReddishPixel(off));
    QVERIFY(!hasReddishPixel(on));
    // The single-state form has no On picture, so even checked the button shows the unchecked
    // picture.
    toggle.setIcon(getIcon(56, true));
    QCOMPARE(picture(toggle.icon(), size, QIcon::On), off);
}

ZELMO_TEST_MAIN(TestIconTable)
#include "tst_IconTable.moc"
