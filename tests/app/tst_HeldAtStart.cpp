#include "ZelmoTest.h"

#include "LockedFile.h"
#include "ManualTime.h"
#include "SqlFailures.h"
#include "app/TrainerWindow.h"
#include "competition/WertungListeDB.h"
#include "db/Club.h"
#include "db/LanguageRegistry.h"
#include "db/TuvoDB.h"
#include "db/TuvoProps.h"
#include "helper_AppFixture.h"
#include "net/HttpUpdateChecker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace {

/** The window as main keeps it; its update checker, which outlives it in the program, goes with it here. */
class Window : public TrainerWindow
{
    Q_OBJECT
public:
    ~Window() override { delete updateChecker(); }
};

/** Where the window keeps its data file. */
QString dataFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/ViLo_Zelmo/databases/ZelmoTraining.ldb");
}

/** The user's data file with a club in it, made anew. */
bool writeDataFile(const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile::remove(path);
    WertungListeDB writer;
    if (!writer.open(path))
        return false;
    Club club;
    club.setName(QStringLiteral("RV Halle"));
    return writer.insertVerein(club) > 0;
}

/** The window went on with its data file, writable, with the club in it, and the settings on it. */
bool openedWithItsClub(Window &window)
{
    TuvoDBList<Club> clubs;
    return !window.endedAtStart() && window.database().isOpen() && !window.database().isWriteProtected()
        && window.database().getVereine(clubs) && clubs.size() == 1 && clubs.first().Name == QStringLiteral("RV Halle")
        && TuvoProps::instance()->db() == &window.database();
}

} // namespace

/** The start of the program while another program holds its data file or its rule book. */
class TestHeldAtStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fileHeldAtTheStartIsAskedAboutAndLeftAlone_data();
    void fileHeldAtTheStartIsAskedAboutAndLeftAlone();
    void olderFileUnderAWritersLockIsAskedAboutOncePerWait();
    void ruleBookHeldByAnotherProgramIsToldAsInUse();

private:
    std::unique_ptr<PackFolder> m_packs;
    std::unique_ptr<ManualTime> m_time;
};

void TestHeldAtStart::initTestCase()
{
    m_packs = std::make_unique<PackFolder>();
    QVERIFY(m_packs->ok);
    actAsTheTrainingProgram();
}

void TestHeldAtStart::init()
{
    m_time = std::make_unique<ManualTime>(1000, QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    LanguageRegistry::instance().scanFolder(m_packs->path());
    loadLanguage(QStringLiteral("DE"));
}

void TestHeldAtStart::cleanup()
{
    TuvoProps::instance()->setDB(nullptr);
    m_time.reset();
}

void TestHeldAtStart::fileHeldAtTheStartIsAskedAboutAndLeftAlone_data()
{
    QTest::addColumn<bool>("tryAgain");
    QTest::newRow("Wiederholen once the other program is done") << true;
    QTest::newRow("Beenden") << false;
}

void TestHeldAtStart::fileHeldAtTheStartIsAskedAboutAndLeftAlone()
{
    QFETCH(bool, tryAgain);
    // The user's data file, with a club in it.
    const QString path = dataFilePath();
    const QString folder = QFileInfo(path).path();
    QVERIFY(writeDataFile(path));
    const QByteArray before = bytesOf(path);
    const QStringList folderBefore = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // The start waits as usual for the file; a short usual wait keeps the test short.
    const UsualWait wait(100);

    // Another program holds the file through the whole open; while the question
    // waits, the file and its folder are as they were.
    auto lock = std::make_unique<ExclusiveLock>(path);
    QVERIFY(lock->held);
    RecordingResponder otherBoxes;
    QList<MessageRequest> questions;
    QStringList found;
    MessageSeam::setChoiceResponder([&](const MessageRequest &request) {
        questions.append(request);
        if (bytesOf(path) != before)
            found << QStringLiteral("file changed");
        if (QDir(folder).entryList(QDir::Files | QDir::Hidden) != folderBefore)
            found << QStringLiteral("folder changed");
        if (!tryAgain || questions.size() > 1)
            return 1;
        lock.reset();
        return 0;
    });
    Window window;
    QCOMPARE(found, QStringList());
    QCOMPARE(questions.size(), 1);
    const MessageRequest &question = questions.first();
    QCOMPARE(question.icon, MessageBox::Warning);
    QCOMPARE(question.format, Qt::RichText);
    QVERIFY2(
        question.text.contains(
            QStringLiteral("'<b>%1</b>' wird gerade von einem anderen Programm benutzt").arg(path.toHtmlEscaped())),
        qPrintable(question.text));
    QCOMPARE(question.ownButtons.size(), 2);
    QCOMPARE(question.ownButtons.at(0).text, QStringLiteral("Wiederholen"));
    QCOMPARE(question.ownButtons.at(1).text, QStringLiteral("Beenden"));
    QCOMPARE(question.defaultOwnButton, 0);
    // Neither the box of a refused file nor the warning of a write-protected or broken one.
    QCOMPARE(otherBoxes.count(), 0);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), folderBefore);

    if (!tryAgain) {
        QVERIFY(window.endedAtStart());
        QVERIFY(!window.database().isOpen());
        QVERIFY(!window.centralWidget());
        QCOMPARE(bytesOf(path), before);
        return;
    }
    QVERIFY(openedWithItsClub(window));
}

void TestHeldAtStart::olderFileUnderAWritersLockIsAskedAboutOncePerWait()
{
    // An older data file: the indexes of the judgements are made when it is opened.
    const QString path = dataFilePath();
    QVERIFY(writeDataFile(path));
    // Read without the layers, which would make the indexes.
    const auto indexes = [&path] {
        TuvoDB raw;
        QueryResult result;
        QStringList names;
        if (raw.open(path)
            && raw.select(
                "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%';", result)) {
            for (const QStringList &row : qAsConst(result.rows))
                names.append(row.value(0));
        }
        return names;
    };
    const QStringList made = indexes();
    QVERIFY(!made.isEmpty());
    {
        TuvoDB raw;
        QVERIFY(raw.open(path));
        for (const QString &index : made)
            QVERIFY(raw.exec(QStringLiteral("DROP INDEX %1;").arg(index)));
    }
    QVERIFY(indexes().isEmpty());

    // Another program is in the middle of a write: readers may read, the open's write must wait.
    // Each wait that ends without the file is logged as a failed statement.
    announceSqlFailures();
    const int usualWait = 400;
    const UsualWait wait(usualWait);
    auto writer = std::make_unique<WriterLock>(path);
    QVERIFY(writer->held);
    RecordingResponder otherBoxes;
    QElapsedTimer clock;
    QList<qint64> askedAt;
    MessageSeam::setChoiceResponder([&](const MessageRequest &) {
        askedAt.append(clock.elapsed());
        // The third question: the other program is done now.
        if (askedAt.size() == 3)
            writer.reset();
        return 0;
    });
    clock.start();
    Window window;
    const qint64 opened = clock.elapsed();

    // Each question follows a whole wait for the other program, never at once.
    QCOMPARE(askedAt.size(), 3);
    QVERIFY2(askedAt.at(0) >= usualWait - 50, qPrintable(QString::number(askedAt.at(0))));
    for (int i = 1; i < askedAt.size(); ++i) {
        QVERIFY2(askedAt.at(i) - askedAt.at(i - 1) >= usualWait - 50,
            qPrintable(QStringLiteral("question %1 came %2 ms after the one before")
                           .arg(i + 1)
                           .arg(askedAt.at(i) - askedAt.at(i - 1))));
    }
    QVERIFY2(opened < 10 * usualWait, qPrintable(QString::number(opened)));
    QCOMPARE(otherBoxes.count(), 0);
    QVERIFY(openedWithItsClub(window));
    // The open did what an older file needs, once the other program was done.
    QCOMPARE(indexes(), made);
}

void TestHeldAtStart::ruleBookHeldByAnotherProgramIsToldAsInUse()
{
    QVERIFY(writeDataFile(dataFilePath()));
    const QString ruleBook = m_packs->filePath(QStringLiteral("DE/Reglement.ldb"));
    const UsualWait wait(100);
    ExclusiveLock lock(ruleBook);
    QVERIFY(lock.held);
    RecordingResponder boxes;
    Window window;
    QVERIFY(lock.release());
    QCOMPARE(boxes.count(), 1);
    const MessageRequest &told = boxes.last();
    QCOMPARE(told.icon, MessageBox::Warning);
    QCOMPARE(told.format, Qt::RichText);
    QVERIFY2(
        told.text.contains(QStringLiteral("wird gerade von einem anderen Programm benutzt")), qPrintable(told.text));
    QVERIFY2(told.text.contains(ruleBook.toHtmlEscaped()), qPrintable(told.text));
    // Not the advice for a broken installation.
    QVERIFY2(!told.text.contains(QStringLiteral("andere Sprache")), qPrintable(told.text));
    QVERIFY2(!told.text.contains(QStringLiteral("Installation")), qPrintable(told.text));
}

ZELMO_TEST_MAIN(TestHeldAtStart)
#include "tst_HeldAtStart.moc"
