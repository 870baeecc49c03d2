/*
 * Checks that LogoImage refuses a picture more than 4096 pixels on either side, including one that
 * only declares a huge size, and scales an accepted picture into its 300 by 300 box.
 */
#include "TestPictures.h"
#include "ZelmoTest.h"

#include "db/LogoImage.h"

#include <QImage>

class tst_LogoImage : public QObject
{
    Q_OBJECT

private:
private slots:
    void pictureSizeIsCheckedBeforeDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QSize>("size");

        // Scaled into 300 by 300 with its proportions kept, 4096 by 2 becomes 300 by about 0.15,
        // which is expected as 300 by 1.
        QTest::newRow("4096 wide") << pngOfSize(4096, 2) << true << QSize(300, 1);
        QTest::newRow("4096 high") << pngOfSize(3, 4096) << true << QSize(1, 300);
        QTest::newRow("4097 wide") << pngOfSize(4097, 1) << false << QSize(0, 0);
        QTest::newRow("4097 high") << pngOfSize(1, 4097) << false << QSize(0, 0);
        QTest::newRow("30000 x 30000 declared") << pngDeclaringSize(30000, 30000) << false << QSize(0, 0);
    }

    void pictureSizeIsCheckedBeforeDecoding()
    {
        QFETCH(QByteArray, bytes);
        LogoImage logo(QSize(300, 300));
        // A logo is loaded first, so that a refusal can be seen to clear it.
        QVERIFY(logo.setData(pngOfSize(10, 10)));
        QTEST(logo.setData(bytes), "kept");
        // A refused picture leaves no logo, not the one before it.
        QTEST(logo.image().size(), "size");
    }
};

ZELMO_TEST_MAIN(tst_LogoImage)
#include "tst_LogoImage.moc"
