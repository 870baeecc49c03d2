#include "ZelmoTest.h"

#include "DataFile.h"
#include "LockedFile.h"
#include "ModalDriver.h"
#include "SqlFailures.h"
#include "app/DatabaseFile.h"
#include "app/SingleInstance.h"
#include "competition/WertungListeDB.h"
#include "widgets/MessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

namespace {

/** The boxes of the start, each brought about as the start meets it. */
enum class Start { SecondCopy, AlternativeFile, MigrationFailed, FileNotOpened, NoDataFile, PasswordFile, HeldFile };

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/** Opens the data file at path as the start does; the file is laid out by prepare. */
void openAtTheStart(const QString &path)
{
    WertungListeDB db;
    openDataFile(nullptr, &db, path);
}

/** Goes through the start's step that shows the row's boxes. */
void runStart(Start start, const QString &folder)
{
    const QString path = folder + QStringLiteral("/ZelmoTraining.ldb");
    switch (start) {
    case Start::SecondCopy: {
        SingleInstance first(QStringLiteral("ZelmoStartBoxes"), { QStringLiteral("/opt/zelmo/ZelmoTraining") });
        SingleInstance second(QStringLiteral("ZelmoStartBoxes"), { QStringLiteral("/opt/zelmo/ZelmoTraining") });
        QVERIFY(!second.isServer());
        second.mayRun();
        return;
    }
    case Start::AlternativeFile:
        QSettings().setValue(QStringLiteral("ALTERNATIVE_DB"), path);
        getFullDBName("ZelmoTraining.ldb");
        return;
    case Start::MigrationFailed:
        // The old installation's folder holds no data file.
        QVERIFY(writeBytes(QDir::homePath() + QStringLiteral("/Kunstrad/update/oldPath_Zelmo Tronvelt.txt"),
            QFile::encodeName(folder + QStringLiteral("/old")) + "\r\n"));
        getFullDBName("ZelmoTraining.ldb");
        return;
    case Start::FileNotOpened:
        // In a folder that does not exist: the file neither opens nor can be made.
        openAtTheStart(folder + QStringLiteral("/missing/ZelmoTraining.ldb"));
        return;
    case Start::NoDataFile:
        QVERIFY(writeBytes(path, QByteArray("name;club\nAnna;RV\n")));
        openAtTheStart(path);
        return;
    case Start::PasswordFile: {
        {
            DataFile file(path);
            QVERIFY(file.opened);
            QVERIFY(file.db.exec("UPDATE Descriptor SET wrPasswd = 'secret';"));
        }
        openAtTheStart(path);
        return;
    }
    case Start::HeldFile: {
        {
            DataFile file(path);
        }
        const UsualWait wait(100);
        const ExclusiveLock lock(path);
        QVERIFY(lock.held);
        openAtTheStart(path);
        return;
    }
    }
}

} // namespace

Q_DECLARE_METATYPE(Start)

/**
 * The boxes the start shows before any language, and with it Qt's translation
 * of its buttons, is installed: real boxes, offscreen, each button German.
 */
class TestStartBoxes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void everyBoxOfTheStartShowsGermanButtons_data();
    void everyBoxOfTheStartShowsGermanButtons();
};

void TestStartBoxes::init()
{
    QSettings().remove(QStringLiteral("ALTERNATIVE_DB"));
    QDir(QDir::homePath() + QStringLiteral("/Kunstrad")).removeRecursively();
    QCoreApplication::setApplicationName(QStringLiteral("ZelmoTronvelt"));
}

void TestStartBoxes::everyBoxOfTheStartShowsGermanButtons_data()
{
    QTest::addColumn<Start>("start");
    // The shown buttons of each box in turn, in the order of their texts.
    QTest::addColumn<QStringList>("boxes");
    const QString ok = QStringLiteral("OK");
    const QString abort = QStringLiteral("Abbrechen");
    QTest::newRow("second copy") << Start::SecondCopy << QStringList { QStringLiteral("&Ja, &Nein") };
    QTest::newRow("alternative data file") << Start::AlternativeFile << QStringList { ok };
    QTest::newRow("old installation not taken over") << Start::MigrationFailed << QStringList { ok };
    // The open's own box, the start's Abort, and the same once more for the new file that cannot be made.
    QTest::newRow("file that neither opens nor is made") << Start::FileNotOpened << QStringList { ok, abort, ok, ok };
    // The open's own box, the start's Abort, and where the file was moved.
    QTest::newRow("file that is no data file") << Start::NoDataFile << QStringList { ok, abort, ok };
    QTest::newRow("password-protected file") << Start::PasswordFile << QStringList { ok };
    QTest::newRow("file held by another program")
        << Start::HeldFile << QStringList { QStringLiteral("Beenden, Wiederholen") };
}

void TestStartBoxes::everyBoxOfTheStartShowsGermanButtons()
{
    QFETCH(Start, start);
    QFETCH(QStringList, boxes);
    // As at the start: nothing translates Qt's own texts.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
    QTemporaryDir folder;
    NoResponders real;
    installMessageBoxes();
    announceSqlFailures();
    QStringList shown;
    ModalDriver driver;
    for (int n = 0; n < boxes.size() + 1; ++n) {
        driver.then([&shown](QWidget *box) {
            QStringList texts;
            for (QPushButton *button : box->findChildren<QPushButton *>()) {
                if (button->isVisible())
                    texts.append(button->text());
            }
            texts.sort();
            shown.append(texts.join(QStringLiteral(", ")));
            // Escape answers as the user who wants nothing of the box: the start goes its shortest way.
            QTest::keyClick(box, Qt::Key_Escape);
        });
    }
    runStart(start, folder.path());
    QCOMPARE(shown, boxes);
}

ZELMO_TEST_MAIN(TestStartBoxes)

#include "tst_StartBoxes.moc"
