#include "ZelmoTest.h"

#include "widgets/LateIconStyle.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyleFactory>
#include <QToolButton>

#include <memory>

namespace {

/**
 * The picture an icon gives at 16 pixels, in a format that compares pixel by pixel. Qt's icons of files in
 * several sizes give their first picture of a size from the file named for that size and every later one from
 * the file that fits the size it then knows: the icon is rendered once before the picture that counts.
 */
QImage picture(const QIcon &icon)
{
    icon.pixmap(QSize(16, 16));
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

/** The application's style is a LateIconStyle over Fusion while it lives. */
struct LateIcons
{
    LateIcons() : before(QApplication::style()->objectName())
    {
        QApplication::setStyle(new LateIconStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    }
    ~LateIcons() { QApplication::setStyle(QStyleFactory::create(before)); }
    Q_DISABLE_COPY(LateIcons)

    const QString before;
};

} // namespace

class TestLateIconStyle : public QObject
{
    Q_OBJECT

private slots:
    void iconIsTheBaseStylesOnceUsed_data();
    void iconIsTheBaseStylesOnceUsed();
    void menuBarLoadsItsExtensionIconWhenTheButtonShows();
};

void TestLateIconStyle::iconIsTheBaseStylesOnceUsed_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("late");
    QTest::newRow("horizontal extension") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << true;
    QTest::newRow("vertical extension") << int(QStyle::SP_ToolBarVerticalExtensionButton) << true;
    QTest::newRow("dialog's OK button") << int(QStyle::SP_DialogOkButton) << false;
    QTest::newRow("file") << int(QStyle::SP_FileIcon) << false;
}

void TestLateIconStyle::iconIsTheBaseStylesOnceUsed()
{
    QFETCH(int, which);
    QFETCH(bool, late);
    const auto pixmap = static_cast<QStyle::StandardPixmap>(which);
    const LateIconStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    const std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Fusion")));
    // The program knows the style in force by its name.
    QCOMPARE(style.objectName(), base->objectName());

    const int before = LateIconStyle::loadedIcons();
    const QIcon icon = style.standardIcon(pixmap);
    QCOMPARE(LateIconStyle::loadedIcons(), before);
    QVERIFY(!icon.isNull());
    QCOMPARE(LateIconStyle::loadedIcons(), before + (late ? 1 : 0));
    const QIcon given = base->standardIcon(pixmap);
    QCOMPARE(picture(icon), picture(given));
    QCOMPARE(icon.availableSizes(), given.availableSizes());
    QCOMPARE(icon.actualSize(QSize(64, 64)), given.actualSize(QSize(64, 64)));
    // Loaded once, however often it is used.
    QCOMPARE(LateIconStyle::loadedIcons(), before + (late ? 1 : 0));
}

void TestLateIconStyle::menuBarLoadsItsExtensionIconWhenTheButtonShows()
{
    const LateIcons style;
    const int before = LateIconStyle::loadedIcons();
    QMainWindow window;
    for (const char *title : { "Datei", "Einstellungen", "Hilfe" })
        window.menuBar()->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("Eintrag"));
    window.resize(600, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *extension = window.menuBar()->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
    QVERIFY(extension);
    QVERIFY(!extension->isVisible());
    QCOMPARE(LateIconStyle::loadedIcons(), before);

    // Too narrow for its menus, the bar shows the button, with the base style's icon.
    window.resize(80, 300);
    QTRY_VERIFY(extension->isVisible());
    QTRY_COMPARE(LateIconStyle::loadedIcons(), before + 1);
    const std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Fusion")));
    QCOMPARE(picture(extension->icon()),
        picture(base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, window.menuBar())));
}

ZELMO_TEST_MAIN(TestLateIconStyle)
#include "tst_LateIconStyle.moc"
