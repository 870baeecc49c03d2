#include "ZelmoTest.h"

#include "DataFile.h"
#include "LockedFile.h"
#include "ManualTime.h"
#include "ModalDriver.h"
#include "SqlFailures.h"
#include "app/DatabaseFile.h"
#include "app/TrainerWindow.h"
#include "competition/WertungListeDB.h"
#include "db/Club.h"
#include "db/LanguageRegistry.h"
#include "db/TuvoDB.h"
#include "db/TuvoProps.h"
#include "helper_AppFixture.h"
#include "helper_ProgramWindow.h"
#include "judging/WertungDialog.h"
#include "judging/WertungEdit.h"
#include "judging/WertungTable.h"
#include "net/HttpUpdateChecker.h"
#include "widgets/DisziplinArtSelector.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace {

using Window = ProgramWindow;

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
    void waitForTheFileShowsAndMayBeEnded_data();
    void waitForTheFileShowsAndMayBeEnded();
    void ruleBookHeldAtTheStartIsToldOnceAndReadOnceFree();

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

void TestHeldAtStart::waitForTheFileShowsAndMayBeEnded_data()
{
    QTest::addColumn<int>("usual");
    QTest::addColumn<int>("retries");
    QTest::addColumn<bool>("end");
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<int>("below");
    // The user acts 800 ms after the window showed; a wait that went on to the end would take the usual wait.
    QTest::newRow("Beenden while the first open waits") << 30000 << 0 << true << 1000 << 3000;
    QTest::newRow("the file comes free while the first open waits") << 30000 << 0 << false << 1000 << 3000;
    QTest::newRow("Beenden while the open after Wiederholen waits") << 1500 << 1 << true << 2500 << 5000;
}

void TestHeldAtStart::waitForTheFileShowsAndMayBeEnded()
{
    QFETCH(int, usual);
    QFETCH(int, retries);
    QFETCH(bool, end);
    QFETCH(int, atLeast);
    QFETCH(int, below);
    announceSqlFailures();
    const QString path = dataFilePath();
    QVERIFY(writeDataFile(path));
    const QByteArray before = bytesOf(path);
    const UsualWait wait(usual);
    auto lock = std::make_unique<ExclusiveLock>(path);
    QVERIFY(lock->held);

    // The user looks at the window that says the program waits, and acts 800 ms later: texts and titles of each
    // showing.
    QStringList texts;
    QStringList titles;
    int questions = 0;
    bool waitingUnderQuestion = false;
    QTimer look;
    look.setInterval(50);
    QElapsedTimer shownFor;
    connect(&look, &QTimer::timeout, [&] {
        QWidget *waiting = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("dataFileWait") && widget->isVisible())
                waiting = widget;
        }
        if (!waiting)
            return;
        if (!shownFor.isValid()) {
            shownFor.start();
            for (QLabel *label : waiting->findChildren<QLabel *>())
                texts << label->text();
            titles << waiting->windowTitle();
            // A Return meant for the question before ends nothing: only Beenden does.
            QTest::keyClick(waiting, Qt::Key_Return);
        }
        // After Wiederholen the user waits for the window of the open that follows.
        if (shownFor.elapsed() < 800 || questions < retries)
            return;
        look.stop();
        if (end)
            QVERIFY(ModalDriver::clickButton(waiting, QStringLiteral("Beenden")));
        else
            lock.reset();
    });
    RecordingResponder otherBoxes;
    MessageSeam::setChoiceResponder([&](const MessageRequest &) {
        // Nothing of the window stands while the user is asked.
        for (QWidget *widget : QApplication::topLevelWidgets())
            waitingUnderQuestion |= widget->objectName() == QLatin1String("dataFileWait") && widget->isVisible();
        shownFor.invalidate();
        return ++questions <= retries ? 0 : 1;
    });
    look.start();

    QWidget window;
    window.setWindowTitle(QStringLiteral("ZelmoTronvelt"));
    WertungListeDB db;
    DataFileOpened opened = DataFileOpened::NotUsable;
    const qint64 took = millisecondsOf([&] { opened = openDataFile(&window, &db, path); });
    QVERIFY2(took >= atLeast && took < below, qPrintable(QString::number(took)));
    QCOMPARE(questions, retries);
    QVERIFY(!waitingUnderQuestion);
    QCOMPARE(otherBoxes.count(), 0);
    // Shown for every open that waits, the one after Wiederholen too.
    QCOMPARE(titles.size(), retries + 1);
    QCOMPARE(titles.last(), QStringLiteral("ZelmoTronvelt"));
    QCOMPARE(texts.size(), retries + 1);
    for (const QString &text : qAsConst(texts)) {
        QVERIFY2(
            text.contains(
                QStringLiteral("'<b>%1</b>' wird gerade von einem anderen Programm benutzt").arg(path.toHtmlEscaped())),
            qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Das Programm wartet, bis sie frei ist.")), qPrintable(text));
    }
    // The window goes with the wait.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(widget->objectName() != QLatin1String("dataFileWait"));
    if (end) {
        // Ended as the question's Beenden ends: nothing of the file is open, and the file is as it was.
        QCOMPARE(opened, DataFileOpened::Ended);
        QVERIFY(!db.isOpen());
        lock.reset();
        QCOMPARE(bytesOf(path), before);
    } else {
        QCOMPARE(opened, DataFileOpened::Usable);
        QVERIFY(db.isOpen());
    }
}

void TestHeldAtStart::ruleBookHeldAtTheStartIsToldOnceAndReadOnceFree()
{
    announceSqlFailures();
    // The user's data file: the language chosen before, and a sheet of a single rider.
    const QString path = dataFilePath();
    QVERIFY(writeDataFile(path));
    {
        DataFile file(path);
        QVERIFY(file.opened);
        TuvoDBList<Club> clubs;
        QVERIFY(file.db.getVereine(clubs) && clubs.size() == 1);
        const int club = clubs.first().ID;
        const int emil = file.addAthlete(QStringLiteral("Emil"), QStringLiteral("Faber"), club, 1, QDate(2010, 1, 20));
        ACCompetitorData sheet = file.makeSheet(club, { emil }, 1, 1, 1, 0, QStringLiteral("Einer Kür"));
        sheet.setFigure(0, QStringLiteral("1001a"));
        QVERIFY(file.db.insertACCompetitor(sheet) > 0);
        TuvoProps::instance()->setDB(&file.db);
        QVERIFY(TuvoProps::instance()->setString(TuvoProps::Language, QStringLiteral("DE")));
        TuvoProps::instance()->setDB(nullptr);
    }
    // A program that starts has no language yet: the stored one is taken while the window is built.
    QSettings().setValue(QStringLiteral("LANGUAGE"), QStringLiteral("XX"));
    loadLanguage();
    QVERIFY(currentLanguage().code.isEmpty());

    // A long usual wait: a start or a click that waited for the rule book would show.
    const UsualWait wait(30000);
    const QString ruleBook = m_packs->filePath(QStringLiteral("DE/Reglement.ldb"));
    const QByteArray bookBefore = bytesOf(ruleBook);
    auto lock = std::make_unique<ExclusiveLock>(ruleBook);
    QVERIFY(lock->held);
    RecordingResponder boxes;
    std::unique_ptr<Window> window;
    const qint64 started = millisecondsOf([&] { window = std::make_unique<Window>(); });
    QVERIFY2(started < 3000, qPrintable(QString::number(started)));
    QVERIFY(openedWithItsClub(*window));
    QCOMPARE(currentLanguage().code, QStringLiteral("DE"));
    // The window shows, and hears of the language it took once more from its event loop.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCoreApplication::processEvents();
    // Told once, though the window takes its language more than once as it starts.
    QCOMPARE(boxes.count(), 1);
    const MessageRequest told = boxes.last();
    QCOMPARE(told.icon, MessageBox::Warning);
    QCOMPARE(told.format, Qt::RichText);
    QVERIFY2(
        told.text.contains(QStringLiteral("wird gerade von einem anderen Programm benutzt")), qPrintable(told.text));
    QVERIFY2(told.text.contains(ruleBook.toHtmlEscaped()), qPrintable(told.text));
    // Not the advice for a broken installation, nor a restart.
    QVERIFY2(!told.text.contains(QStringLiteral("andere Sprache")), qPrintable(told.text));
    QVERIFY2(!told.text.contains(QStringLiteral("Installation")), qPrintable(told.text));
    QVERIFY2(!told.text.contains(QStringLiteral("starten Sie")), qPrintable(told.text));
    QVERIFY(window->reglement().isHeld());
    {
        // Nobody clicks: nothing asks the held rule book again, and the window waits for nothing,
        // neither in the next turns of its event loop nor on its clock.
        const TuvoLockWatch idle(&window->reglement());
        QCoreApplication::processEvents();
        m_time->advance(60 * 1000);
        QCoreApplication::processEvents();
        QVERIFY(!idle.metLock());
        QCOMPARE(boxes.count(), 1);
    }

    // "Neue Wertung" while the rule book is still held: told once, no judging window, the main window stays.
    auto *judge = window->findChild<QPushButton *>(QStringLiteral("newJudgement"));
    QVERIFY(judge);
    boxes.clear();
    {
        ModalDriver noJudging;
        TuvoWait::newTurn();
        const qint64 took = millisecondsOf([&] { QTest::mouseClick(judge, Qt::LeftButton); });
        QVERIFY2(
            took >= TuvoDB::clickWaitMs - 50 && took < 10 * TuvoDB::clickWaitMs, qPrintable(QString::number(took)));
        QCOMPARE(noJudging.handled(), 0);
    }
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text,
        QStringLiteral(
            "Die Wertung kann nicht beginnen:\nDas Reglement wird gerade von einem anderen Programm benutzt."));
    QVERIFY(!window->isMinimized());

    // Once the rule book is free, the same session judges the sheet with its exercises.
    lock.reset();
    QCOMPARE(bytesOf(ruleBook), bookBefore);
    boxes.clear();
    QString name;
    QString firstExercise;
    ModalDriver driver;
    driver.then([&](QWidget *dialog) {
        auto *judging = qobject_cast<WertungDialog *>(dialog);
        QVERIFY(judging);
        name = judging->findChild<QLabel *>(QStringLiteral("nameLabel"))->text();
        const QTableWidgetItem *first = judging->editor()->table()->item(1, WertungTable::ColNumber);
        firstExercise = first ? first->text() : QString();
        dialog->close();
    });
    TuvoWait::newTurn();
    QTest::mouseClick(judge, Qt::LeftButton);
    QCOMPARE(driver.handled(), 1);
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(name, QStringLiteral("Einer Kür"));
    QCOMPARE(firstExercise, QStringLiteral("1001a"));
    QVERIFY(window->reglement().isOpen());
    // The panel lists the rule book's disciplines, now that it gave them.
    QTRY_COMPARE(
        window->findChild<DisziplinArtSelector *>(QStringLiteral("diszi"))->findChild<QComboBox *>()->currentText(),
        QStringLiteral("1er Kunstrad"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

ZELMO_TEST_MAIN(TestHeldAtStart)
#include "tst_HeldAtStart.moc"
