/*
 * Tests the debug log against a manual clock. Each test opens the log with openDebugLog, sends
 * messages through qDebug, qWarning or debugMessageHandler, and reads the file back from disk to
 * see which lines have reached it. Debug lines wait in memory until a warning comes, the log is
 * flushed or closed, or a debug line arrives more than 1000 ms after the last flush. The tests
 * advance ManualTime for this instead of sleeping. The last three tests put a symbolic link,
 * another owner's file or a folder at the log's path before opening it.
 */
#include "ZelmoTest.h"

#include "ManualTime.h"
#include "app/DebugLog.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads the whole file. A file that cannot be opened yields a marker text, so a comparison with
// empty or expected content fails instead of passing on an empty read.
QByteArray onDisk(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Drops the single empty piece that a final newline leaves, so "a\nb\n" gives two lines. A doubled
// final newline still leaves one empty last line, which the time and type test counts.
QList<QByteArray> linesOnDisk(const QString &path)
{
    QList<QByteArray> lines = onDisk(path).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TestDebugLog : public QObject
{
    Q_OBJECT

private slots:
    // Closing after every test writes held lines and releases the file, so the next test's
    // openDebugLog starts from nothing.
    void cleanup() { closeDebugLog(); }
    void livesInThePrivateRuntimeFolder();
    void linesCarryTimeTypeAndText_data();
    void linesCarryTimeTypeAndText();
    void warningIsOnDiskAtOnce();
    void debugLinesReachTheDiskOncePerSecond();
    void flushPutsHeldLinesOnDisk();
    void nextStartReplacesTheFile();
    void symbolicLinkIsNotFollowed();
    void anotherUsersFileIsNotWrittenInto();
    void unopenableFileDropsMessages();
};

void TestDebugLog::livesInThePrivateRuntimeFolder()
{
    ManualTime time;
    const QString path = openDebugLog();
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QVERIFY(!runtime.isEmpty());
    QCOMPARE(path, runtime + QStringLiteral("/") + QCoreApplication::applicationName() + QStringLiteral(".log"));
    QVERIFY(QFileInfo(path).isFile());
    // Read and write for the owner, nothing for anyone else (Qt's "User" flags are the owner's mode bits).
    QCOMPARE(QFileInfo(path).permissions() & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);
}

void TestDebugLog::linesCarryTimeTypeAndText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("debug") << int(QtDebugMsg) << QByteArray("10:00:00:000 Debug first text");
    QTest::newRow("warning") << int(QtWarningMsg) << QByteArray("10:00:00:000 Warning first text");
    QTest::newRow("critical") << int(QtCriticalMsg) << QByteArray("10:00:00:000 Critical first text");
    QTest::newRow("information") << int(QtInfoMsg) << QByteArray("10:00:00:000 Assert first text");
}

void TestDebugLog::linesCarryTimeTypeAndText()
{
    QFETCH(int, type);
    QFETCH(QByteArray, line);
    ManualTime time;
    const QString path = openDebugLog();
    // Moving past 1000 ms before the first message makes even the debug row reach the disk at
    // once, so every data row finds its line.
    time.advance(1001);
    // Milliseconds of the time of day too.
    time.setDateTime(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    debugMessageHandler(QtMsgType(type), QMessageLogContext(), QStringLiteral("first text"));
    // 9 hours and 42 ms must appear as "09" and "042", padded to two and three digits.
    time.setDateTime(QDateTime(QDate(2024, 3, 15), QTime(9, 5, 7, 42)));
    // The text's own line end is kept, so an empty line follows it in the file: "line end\n\n"
    // leaves the empty third line compared below.
    debugMessageHandler(QtWarningMsg, QMessageLogContext(), QStringLiteral("ends in a line end\n"));
    const QList<QByteArray> lines = linesOnDisk(path);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), line);
    QCOMPARE(lines.at(1), QByteArray("09:05:07:042 Warning ends in a line end"));
    QCOMPARE(lines.at(2), QByteArray());
}

void TestDebugLog::warningIsOnDiskAtOnce()
{
    ManualTime time;
    const QString path = openDebugLog();
    qDebug("held back");
    // A debug line right after opening falls within the first second and is still held.
    QCOMPARE(onDisk(path), QByteArray());
    qWarning("at once");
    // Whatever was written before goes with it.
    const QList<QByteArray> lines = linesOnDisk(path);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).endsWith(" Debug held back"));
    QVERIFY(lines.at(1).endsWith(" Warning at once"));
}

void TestDebugLog::debugLinesReachTheDiskOncePerSecond()
{
    ManualTime time;
    const QString path = openDebugLog();
    qDebug("one");
    time.advance(10);
    qDebug("two");
    time.advance(990);
    // At exactly 1000 ms nothing is written yet; only a gap of more than 1000 ms writes the held
    // lines.
    qDebug("three, 1000 ms after the flush");
    QCOMPARE(onDisk(path), QByteArray());
    time.advance(1);
    qDebug("four, 1001 ms after it");
    QCOMPARE(linesOnDisk(path).size(), 4);
    // 500 ms after the flush by line four, the fifth line waits until the close writes it.
    time.advance(500);
    qDebug("five");
    QCOMPARE(linesOnDisk(path).size(), 4);
    closeDebugLog();
    QCOMPARE(linesOnDisk(path).size(), 5);
}

void TestDebugLog::flushPutsHeldLinesOnDisk()
{
    ManualTime time;
    // Flushing while no log is open must do nothing harmful.
    flushDebugLog();
    const QString path = openDebugLog();
    qDebug("held back");
    QCOMPARE(onDisk(path), QByteArray());
    flushDebugLog();
    QCOMPARE(linesOnDisk(path).size(), 1);
    QVERIFY(linesOnDisk(path).at(0).endsWith(" Debug held back"));
    // The flush starts the second anew: a debug line just after it waits.
    time.advance(1000);
    qDebug("one second after the flush");
    QCOMPARE(linesOnDisk(path).size(), 1);
    closeDebugLog();
    // Closing already wrote the held line, so this flush adds nothing more.
    flushDebugLog();
    QCOMPARE(linesOnDisk(path).size(), 2);
}

void TestDebugLog::nextStartReplacesTheFile()
{
    ManualTime time;
    const QString path = openDebugLog();
    qWarning("first run");
    closeDebugLog();
    QVERIFY(onDisk(path).contains("first run"));
    // Reopening gives the same path, and the single line found afterwards shows the first run's
    // content is gone.
    QCOMPARE(openDebugLog(), path);
    qWarning("second run");
    const QList<QByteArray> lines = linesOnDisk(path);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.at(0).endsWith("second run"));
}

void TestDebugLog::symbolicLinkIsNotFollowed()
{
    ManualTime time;
    const QString path
        = debugLogFolder() + QStringLiteral("/") + QCoreApplication::applicationName() + QStringLiteral(".log");
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("planted.txt"));
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not the log");
    }
    QFile::remove(path);
    // The log's name now points at a file elsewhere; that file must keep its content.
    QVERIFY(QFile::link(target, path));

    QCOMPARE(openDebugLog(), path);
    qWarning("private line");
    QCOMPARE(onDisk(target), QByteArray("not the log"));
    QVERIFY(!QFileInfo(path).isSymLink());
    QVERIFY(onDisk(path).contains("private line"));
}

void TestDebugLog::anotherUsersFileIsNotWrittenInto()
{
    ManualTime time;
    const QString path
        = debugLogFolder() + QStringLiteral("/") + QCoreApplication::applicationName() + QStringLiteral(".log");
    // Planted by another user; a second name keeps the planted file in reach after the program is done.
    QFile::remove(path);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("planted");
    }
    const QString kept = path + QStringLiteral(".planted");
    QFile::remove(kept);
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(kept).constData()), 0);
    // Changing the owner succeeds only with the privileges the comment below assumes.
    QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);

    QCOMPARE(openDebugLog(), path);
    qWarning("private line");
    // Root could open it, but the log is a file of its own.
    QCOMPARE(onDisk(kept), QByteArray("planted"));
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The file at the path belongs to the running user, so the log is a new file and not the
    // planted one.
    QCOMPARE(info.st_uid, ::geteuid());
    QVERIFY(onDisk(path).contains("private line"));
    QFile::remove(kept);
}

void TestDebugLog::unopenableFileDropsMessages()
{
    ManualTime time;
    // A folder in the log's place that cannot be removed: nothing is written, nothing fails.
    const QString path
        = debugLogFolder() + QStringLiteral("/") + QCoreApplication::applicationName() + QStringLiteral(".log");
    QFile::remove(path);
    // A folder that is not empty stands at the log's path, so it can be neither opened as a file
    // nor removed.
    QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    openDebugLog();
    qWarning("dropped");
    QVERIFY(QFileInfo(path).isDir());
    closeDebugLog();
    // Removes the folder so that later runs find the path free.
    QVERIFY(QDir(path).removeRecursively());
}

ZELMO_TEST_MAIN(TestDebugLog)

#include "tst_DebugLog.moc"
