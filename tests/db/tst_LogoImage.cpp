#include "PngDeclaringSize.h"
#include "ZelmoTest.h"

#include "db/LogoImage.h"

#include <QBuffer>
#include <QImage>

class tst_LogoImage : public QObject
{
    Q_OBJECT

private:
    static QByteArray png(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

private slots:
    void pictureSizeIsCheckedBeforeDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QSize>("size");

        QTest::newRow("4096 wide") << png(4096, 2) << true << QSize(300, 1);
        QTest::newRow("4096 high") << png(3, 4096) << true << QSize(1, 300);
        QTest::newRow("4097 wide") << png(4097, 1) << false << QSize(0, 0);
        QTest::newRow("4097 high") << png(1, 4097) << false << QSize(0, 0);
        QTest::newRow("30000 x 30000 declared") << pngDeclaringSize(30000, 30000) << false << QSize(0, 0);
    }

    void pictureSizeIsCheckedBeforeDecoding()
    {
        QFETCH(QByteArray, bytes);
        LogoImage logo(QSize(300, 300));
        QVERIFY(logo.setData(png(10, 10)));
        QTEST(logo.setData(bytes), "kept");
        // A refused picture leaves no logo, not the one before it.
        QTEST(logo.image().size(), "size");
    }
};

ZELMO_TEST_MAIN(tst_LogoImage)
#include "tst_LogoImage.moc"
