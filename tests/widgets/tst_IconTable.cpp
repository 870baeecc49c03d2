#include "ZelmoTest.h"

#include "widgets/IconTable.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QTemporaryDir>

#include <climits>

namespace {

QImage picture(const QIcon &icon, const QSize &size, QIcon::State state = QIcon::Off)
{
    return icon.pixmap(size, QIcon::Normal, state).toImage().convertToFormat(QImage::Format_ARGB32);
}

/** Number of distinct colours among the opaque pixels: a drawn picture has several. */
int opaqueColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                colours.insert(image.pixel(x, y));
    return colours.size();
}

} // namespace

class TestIconTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void builtInPictures_data();
    void builtInPictures();
    void picturesDifferBetweenEntries();
    void unknownIdGivesNullIcon_data();
    void unknownIdGivesNullIcon();
    void twoStateEntryHasOnPicture();
    void singleStateUsesFirstPictureOnly();
    void themeIconPreferredOverBuiltIn();

private:
    void useNoTheme();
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
    QIcon::setThemeName(QStringLiteral("zelmo-none"));
}

void TestIconTable::builtInPictures_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QSize>("size");

    QTest::newRow("7 find") << 7 << QSize(32, 32);
    QTest::newRow("8 edit toggle") << 8 << QSize(32, 32);
    QTest::newRow("37 next") << 37 << QSize(32, 32);
    QTest::newRow("38 previous") << 38 << QSize(32, 32);
    QTest::newRow("51 pdf") << 51 << QSize(32, 32);
    QTest::newRow("68 unicycle") << 68 << QSize(64, 64);
    QTest::newRow("69 artistic cyclist") << 69 << QSize(64, 64);
    QTest::newRow("90 emblem") << 90 << QSize(48, 48);
}

void TestIconTable::builtInPictures()
{
    QFETCH(int, id);
    QFETCH(QSize, size);

    const QIcon icon = getIcon(id);
    QVERIFY(!icon.isNull());
    QVERIFY(icon.name().isEmpty());
    QCOMPARE(icon.availableSizes(QIcon::Normal, QIcon::Off), QList<QSize>({ size }));
    const QImage image = picture(icon, size);
    QCOMPARE(image.size(), size);
    QVERIFY2(opaqueColours(image) >= 3, "the picture is drawn");
}

void TestIconTable::picturesDifferBetweenEntries()
{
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
    QTest::newRow("-1") << -1;
    QTest::newRow("92") << 92;
    QTest::newRow("1000") << 1000;
    QTest::newRow("INT_MIN") << INT_MIN;
}

void TestIconTable::unknownIdGivesNullIcon()
{
    QFETCH(int, id);
    QVERIFY(getIcon(id).isNull());
    QVERIFY(getIcon(id, true).isNull());
}

void TestIconTable::twoStateEntryHasOnPicture()
{
    const QIcon icon = getIcon(8);
    QCOMPARE(icon.availableSizes(QIcon::Normal, QIcon::On), QList<QSize>({ QSize(32, 32) }));
    QVERIFY(picture(icon, QSize(32, 32), QIcon::On) != picture(icon, QSize(32, 32), QIcon::Off));
    QCOMPARE(picture(icon, QSize(32, 32), QIcon::Off), picture(getIcon(8, true), QSize(32, 32)));

    // A one-picture entry shows the same picture in both states.
    const QIcon pdf = getIcon(51);
    QVERIFY(pdf.availableSizes(QIcon::Normal, QIcon::On).isEmpty());
    QCOMPARE(picture(pdf, QSize(32, 32), QIcon::On), picture(pdf, QSize(32, 32), QIcon::Off));
}

void TestIconTable::singleStateUsesFirstPictureOnly()
{
    const QIcon icon = getIcon(8, true);
    QVERIFY(!icon.isNull());
    QCOMPARE(picture(icon, QSize(32, 32), QIcon::On), picture(icon, QSize(32, 32), QIcon::Off));
    QCOMPARE(picture(icon, QSize(32, 32), QIcon::On), picture(getIcon(8), QSize(32, 32), QIcon::Off));
}

void TestIconTable::themeIconPreferredOverBuiltIn()
{
    // A small theme that offers "edit-find" only.
    QTemporaryDir themes;
    QVERIFY(themes.isValid());
    QDir root(themes.path());
    QVERIFY(root.mkpath(QStringLiteral("zelmotest/32x32/actions")));
    QFile index(root.filePath(QStringLiteral("zelmotest/index.theme")));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=zelmotest\nDirectories=32x32/actions\n\n"
                "[32x32/actions]\nSize=32\nContext=Actions\nType=Fixed\n");
    index.close();
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(root.filePath(QStringLiteral("zelmotest/32x32/actions/edit-find.png"))));

    const QImage builtInFind = picture(getIcon(7), QSize(32, 32));
    const QImage builtInPrevious = picture(getIcon(38), QSize(32, 32));
    QIcon::setThemeSearchPaths({ themes.path() });
    QIcon::setThemeName(QStringLiteral("zelmotest"));

    const QIcon find = getIcon(7);
    QCOMPARE(find.name(), QStringLiteral("edit-find"));
    const QImage themed = picture(find, QSize(32, 32));
    QCOMPARE(themed.pixel(16, 16), QColor(Qt::red).rgb());
    QVERIFY(themed != builtInFind);

    // The theme lacks "go-previous": the built-in picture stands in.
    const QIcon previous = getIcon(38);
    QVERIFY(previous.name().isEmpty());
    QCOMPARE(picture(previous, QSize(32, 32)), builtInPrevious);
}

ZELMO_TEST_MAIN(TestIconTable)
#include "tst_IconTable.moc"
