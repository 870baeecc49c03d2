#include "PowerCut.h"
#include "RecordingFiles.h"
#include "ZelmoTest.h"

#include "db/DurableFile.h"
#include "db/FileSeam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>

namespace {

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/** A file's bytes; null when nothing is there. */
QByteArray bytesAt(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray bytes = file.readAll();
    return bytes.isNull() ? QByteArray("") : bytes;
}

/** The recorded lines with the folder as "D" and the temporary's random letters as "*". */
QStringList plain(const QStringList &lines, const QString &folder)
{
    QStringList result;
    for (QString line : lines) {
        line.replace(folder, QStringLiteral("D"));
        line.replace(QRegularExpression(QStringLiteral("\\.tmp-[A-Za-z0-9]{8}")), QStringLiteral(".tmp-*"));
        result << line;
    }
    return result;
}

/** Bytes over several of the seam's writes' worth of sectors, so that a torn write shows. */
QByteArray newContent()
{
    QByteArray bytes;
    for (int i = 0; i < 300; ++i)
        bytes += "new line " + QByteArray::number(i) + '\n';
    return bytes;
}

/** The file to write, by its name in a temporary folder of its own, with a file of the given bytes there before. */
struct Target
{
    explicit Target(const char *name, const char *lying = nullptr)
        : path(dir.filePath(QLatin1String(name))), before(lying)
    {
        ready = dir.isValid() && (!lying || writeBytes(path, lying));
    }
    Q_DISABLE_COPY(Target)

    QString folder() const { return dir.path(); }

    QTemporaryDir dir;
    const QString path;
    /** What lay there before; null when nothing did. */
    const QByteArray before;
    bool ready = false;
};

} // namespace

/**
 * The durable write of a whole file: the temporary is synced before its
 * rename and the folder after it, a failed call anywhere fails the write
 * and leaves nothing of its own, a kill between the steps leaves the target
 * whole (old or new), and a power cut just after the success leaves the new
 * file. Folders made for a path are each synced into their parent.
 */
class TestDurableFile : public QObject
{
    Q_OBJECT

private slots:
    void writesThroughASyncedTemporary_data();
    void writesThroughASyncedTemporary();
    void aFailedCallFailsTheWriteAndLeavesNothingOfItsOwn_data();
    void aFailedCallFailsTheWriteAndLeavesNothingOfItsOwn();
    void aFolderWithoutASyncCountsAsSynced_data();
    void aFolderWithoutASyncCountsAsSynced();
    void aKillBetweenTheStepsLeavesTheTargetWhole_data();
    void aKillBetweenTheStepsLeavesTheTargetWhole();
    void withoutReplacingAFileThereIsKept();
    void aSecondNameIsTheSameFileAndNeverOverAnything();
    void anUnrenamedTemporaryIsKeptWhenAsked();
    void aPowerCutAfterTheSuccessLeavesTheFile_data();
    void aPowerCutAfterTheSuccessLeavesTheFile();
    void madeFoldersAreSyncedIntoTheirParents_data();
    void madeFoldersAreSyncedIntoTheirParents();
    void aFolderNotMadeOrNotSyncedFails_data();
    void aFolderNotMadeOrNotSyncedFails();
};

void TestDurableFile::writesThroughASyncedTemporary_data()
{
    QTest::addColumn<bool>("older");
    QTest::addColumn<bool>("replace");
    QTest::newRow("a new name") << false << true;
    QTest::newRow("over an older file") << true << true;
    QTest::newRow("a new name, not replacing") << false << false;
}

void TestDurableFile::writesThroughASyncedTemporary()
{
    QFETCH(bool, older);
    QFETCH(bool, replace);
    const Target target("list.csv", older ? "older" : nullptr);
    QVERIFY(target.ready);
    RecordingFiles files;

    QString reason;
    QVERIFY(DurableFile::writeFile(
        target.path, newContent(), replace ? DurableFile::Replace : DurableFile::NoReplace, &reason));
    QCOMPARE(bytesAt(target.path), newContent());
    QCOMPARE(QDir(target.folder()).entryList(QDir::Files | QDir::Hidden), QStringList { "list.csv" });
    // Its bytes on disk before the name takes them, and the name on disk before the write returns.
    const QString rename = replace ? QStringLiteral("rename ") : QStringLiteral("rename (no replace) ");
    QCOMPARE(plain(files.lines(), target.folder()),
        QStringList({ "create D/.list.csv.tmp-*", "write D/.list.csv.tmp-*", "sync D/.list.csv.tmp-*",
            "close D/.list.csv.tmp-*", rename + "D/.list.csv.tmp-* -> D/list.csv", "syncFolder D" }));
}

void TestDurableFile::aFailedCallFailsTheWriteAndLeavesNothingOfItsOwn_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("older");
    QTest::addColumn<bool>("newInPlace");
    for (bool older : { false, true }) {
        const char *over = older ? "over an older file" : "a new name";
        const auto row = [&](const char *call, bool newInPlace) {
            QTest::addRow("%s fails, %s", call, over) << QString::fromLatin1(call) << EIO << older << newInPlace;
        };
        row("create", false);
        row("write", false);
        row("sync", false);
        row("close", false);
        row("rename", false);
        // The file lies in its place, but is not told as written.
        row("syncFolder", true);
        // A file system that cannot sync the file's bytes cannot say they are on disk: the write is not done.
        QTest::addRow("sync answers EINVAL, %s", over) << QStringLiteral("sync") << EINVAL << older << false;
    }
}

void TestDurableFile::aFailedCallFailsTheWriteAndLeavesNothingOfItsOwn()
{
    QFETCH(QString, call);
    QFETCH(int, error);
    QFETCH(bool, older);
    QFETCH(bool, newInPlace);
    const Target target("list.csv", older ? "older" : nullptr);
    QVERIFY(target.ready);
    // Another program's temporary of the same pattern beside it is not this write's own.
    const QString foreign = target.dir.filePath(QStringLiteral(".list.csv.tmp-12345678"));
    QVERIFY(writeBytes(foreign, "foreign"));
    RecordingFiles files;
    files.failCall(call, 1, error);

    QString reason;
    QVERIFY(!DurableFile::writeFile(target.path, newContent(), DurableFile::Replace, &reason));
    QCOMPARE(reason, qt_error_string(error));
    QVERIFY2(files.linesOf(call).value(0).endsWith(QLatin1String(" failed")), qPrintable(files.lines().join('\n')));
    QCOMPARE(bytesAt(target.path), newInPlace ? newContent() : target.before);
    QStringList left { ".list.csv.tmp-12345678" };
    if (older || newInPlace)
        left << "list.csv";
    QCOMPARE(QDir(target.folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name), left);
    QCOMPARE(bytesAt(foreign), QByteArray("foreign"));
}

void TestDurableFile::aFolderWithoutASyncCountsAsSynced_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("nth");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("done");
    // Some file systems answer a folder's sync with EINVAL: they order their names by their own rules, and
    // nothing more can be done there. Any other answer is a failure.
    QTest::newRow("a whole file, EINVAL") << QStringLiteral("writeFile") << 1 << EINVAL << true;
    QTest::newRow("a whole file, EIO") << QStringLiteral("writeFile") << 1 << EIO << false;
    QTest::newRow("a folder synced, EINVAL") << QStringLiteral("syncFolder") << 1 << EINVAL << true;
    QTest::newRow("a folder synced, EIO") << QStringLiteral("syncFolder") << 1 << EIO << false;
    QTest::newRow("folders made, into the parent, EINVAL") << QStringLiteral("makeFolders") << 1 << EINVAL << true;
    QTest::newRow("folders made, the last itself, EINVAL") << QStringLiteral("makeFolders") << 3 << EINVAL << true;
    QTest::newRow("folders made, every one, EINVAL") << QStringLiteral("makeFolders") << 0 << EINVAL << true;
    QTest::newRow("folders made, the last itself, EIO") << QStringLiteral("makeFolders") << 3 << EIO << false;
}

void TestDurableFile::aFolderWithoutASyncCountsAsSynced()
{
    QFETCH(QString, road);
    QFETCH(int, nth);
    QFETCH(int, error);
    QFETCH(bool, done);
    const Target target("list.csv");
    QVERIFY(target.ready);
    RecordingFiles files;
    files.failCall(QStringLiteral("syncFolder"), nth, error);

    QString reason;
    bool result = false;
    if (road == QLatin1String("writeFile"))
        result = DurableFile::writeFile(target.path, newContent(), DurableFile::Replace, &reason);
    else if (road == QLatin1String("syncFolder"))
        result = DurableFile::syncFolder(target.folder(), &reason);
    else
        result = DurableFile::makeFolders(target.dir.filePath(QStringLiteral("a/b")), &reason);
    QCOMPARE(result, done);
    QCOMPARE(reason, done ? QString() : qt_error_string(error));
    // The folder's sync was asked for and answered as the row says.
    QVERIFY2(files.linesOf(QStringLiteral("syncFolder")).join('\n').contains(QLatin1String(" failed")),
        qPrintable(files.lines().join('\n')));
    if (road == QLatin1String("writeFile"))
        QCOMPARE(bytesAt(target.path), newContent());
    if (road == QLatin1String("makeFolders"))
        QVERIFY(QFileInfo(target.dir.filePath(QStringLiteral("a/b"))).isDir());
}

void TestDurableFile::aKillBetweenTheStepsLeavesTheTargetWhole_data()
{
    QTest::addColumn<int>("stop");
    QTest::addColumn<bool>("older");
    QTest::addColumn<bool>("newInPlace");
    const char *const steps[] = { "create", "write", "sync", "close", "rename", "syncFolder" };
    for (bool older : { false, true }) {
        for (int step = 1; step <= 6; ++step) {
            QTest::addRow("killed at %s, %s", steps[step - 1], older ? "over an older file" : "a new name")
                << step << older << (step > 5);
        }
    }
}

void TestDurableFile::aKillBetweenTheStepsLeavesTheTargetWhole()
{
    QFETCH(int, stop);
    QFETCH(bool, older);
    QFETCH(bool, newInPlace);
    const Target target("list.csv", older ? "older" : nullptr);
    QVERIFY(target.ready);
    RecordingFiles files;
    files.stopAt(stop);

    QVERIFY(!DurableFile::writeFile(target.path, newContent()));
    // Old or new, never a part of the new one.
    QCOMPARE(bytesAt(target.path), newInPlace ? newContent() : target.before);
    // A temporary the kill left holds no name of the program's files.
    for (const QString &name : QDir(target.folder()).entryList(QDir::Files | QDir::Hidden)) {
        if (name != QLatin1String("list.csv"))
            QVERIFY2(name.startsWith(QLatin1String(".list.csv.tmp-")), qPrintable(name));
    }
}

void TestDurableFile::withoutReplacingAFileThereIsKept()
{
    const Target target("kept.json", "there before");
    QVERIFY(target.ready);
    RecordingFiles files;

    DurableFile file(target.path, DurableFile::NoReplace);
    QVERIFY(file.open());
    QVERIFY(file.write(newContent()));
    QVERIFY(!file.commit());
    QCOMPARE(file.error(), EEXIST);
    QCOMPARE(bytesAt(target.path), QByteArray("there before"));
    QCOMPARE(QDir(target.folder()).entryList(QDir::Files | QDir::Hidden), QStringList { "kept.json" });
    QCOMPARE(
        plain(files.linesOf(QStringLiteral("remove")), target.folder()), QStringList { "remove D/.kept.json.tmp-*" });
}

void TestDurableFile::aSecondNameIsTheSameFileAndNeverOverAnything()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first"));
    const QString second = dir.filePath(QStringLiteral("second"));
    const QString other = dir.filePath(QStringLiteral("other"));
    QVERIFY(writeBytes(first, "the file"));
    QVERIFY(writeBytes(other, "another file"));

    QCOMPARE(FileSeam::link(first, second), 0);
    // One file under two names: a write under one is read under the other, a removal takes only the name.
    QVERIFY(writeBytes(first, "written later"));
    QCOMPARE(bytesAt(second), QByteArray("written later"));
    QCOMPARE(FileSeam::remove(first), 0);
    QCOMPARE(bytesAt(second), QByteArray("written later"));

    QCOMPARE(FileSeam::link(second, other), EEXIST);
    QCOMPARE(bytesAt(other), QByteArray("another file"));
    QCOMPARE(FileSeam::link(first, dir.filePath(QStringLiteral("third"))), ENOENT);
    // A link at the name is named again itself, as a rename would move it.
    const QString pointer = dir.filePath(QStringLiteral("pointer"));
    QVERIFY(QFile::link(second, pointer));
    QCOMPARE(FileSeam::link(pointer, dir.filePath(QStringLiteral("pointer2"))), 0);
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("pointer2"))).isSymLink());
}

void TestDurableFile::anUnrenamedTemporaryIsKeptWhenAsked()
{
    const Target target("kept.json", "there before");
    QVERIFY(target.ready);
    RecordingFiles files;

    DurableFile file(target.path, DurableFile::NoReplace);
    file.setKeepUnrenamed(true);
    QVERIFY(file.open() && file.write(newContent()));
    QVERIFY(!file.commit());
    // Whole and synced, and its name synced too: nothing removes it.
    QCOMPARE(bytesAt(file.temporaryName()), newContent());
    QCOMPARE(bytesAt(target.path), QByteArray("there before"));
    QCOMPARE(files.linesOf(QStringLiteral("remove")), QStringList());
    QCOMPARE(plain(files.lines().mid(files.lines().size() - 2), target.folder()),
        QStringList({ "rename (no replace) D/.kept.json.tmp-* -> D/kept.json failed", "syncFolder D" }));
}

void TestDurableFile::aPowerCutAfterTheSuccessLeavesTheFile_data()
{
    QTest::addColumn<bool>("older");
    QTest::addColumn<QString>("skipped");
    QTest::newRow("a new name") << false << QString();
    QTest::newRow("over an older file") << true << QString();
    // The rows without a sync show what the cut catches.
    QTest::newRow("a new name, folder not synced") << false << QStringLiteral("syncFolder");
    QTest::newRow("over an older file, folder not synced") << true << QStringLiteral("syncFolder");
    QTest::newRow("over an older file, temporary not synced") << true << QStringLiteral("sync");
}

void TestDurableFile::aPowerCutAfterTheSuccessLeavesTheFile()
{
    QFETCH(bool, older);
    QFETCH(QString, skipped);
    const Target target("list.csv", older ? "older" : nullptr);
    QVERIFY(target.ready);
    // No data file in the folder: only the file written counts.
    const CutWrite run = writeUnderAPowerCut(
        target.dir.filePath(QStringLiteral("none.ldb")), target.path,
        [&] { return DurableFile::writeFile(target.path, newContent()); }, skipped);

    QVERIFY(run.written);
    QVERIFY2(run.outcome.cuts >= 5, qPrintable(run.outcome.summary()));
    if (skipped.isEmpty())
        QVERIFY2(run.outcome.failed() == 0, qPrintable(run.outcome.summary()));
    else
        QVERIFY2(run.outcome.untold > 0, qPrintable(run.outcome.summary()));
}

void TestDurableFile::madeFoldersAreSyncedIntoTheirParents_data()
{
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("three new") << QString()
                               << QStringList { "makeFolder D/a", "syncFolder D", "makeFolder D/a/b", "syncFolder D/a",
                                      "makeFolder D/a/b/c", "syncFolder D/a/b", "syncFolder D/a/b/c" };
    QTest::newRow("one new") << QStringLiteral("a/b")
                             << QStringList { "makeFolder D/a/b/c", "syncFolder D/a/b", "syncFolder D/a/b/c" };
    QTest::newRow("none new") << QStringLiteral("a/b/c") << QStringList();
}

void TestDurableFile::madeFoldersAreSyncedIntoTheirParents()
{
    QFETCH(QString, existing);
    QFETCH(QStringList, calls);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (!existing.isEmpty())
        QVERIFY(QDir(dir.path()).mkpath(existing));
    RecordingFiles files;

    QVERIFY(DurableFile::makeFolders(dir.filePath(QStringLiteral("a/b/c"))));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("a/b/c"))).isDir());
    QCOMPARE(plain(files.lines(), dir.path()), calls);
}

void TestDurableFile::aFolderNotMadeOrNotSyncedFails_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("nth");
    QTest::newRow("the second folder not made") << QStringLiteral("makeFolder") << 2;
    QTest::newRow("the first folder not synced into its parent") << QStringLiteral("syncFolder") << 1;
    QTest::newRow("the last folder not synced itself") << QStringLiteral("syncFolder") << 3;
}

void TestDurableFile::aFolderNotMadeOrNotSyncedFails()
{
    QFETCH(QString, call);
    QFETCH(int, nth);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    RecordingFiles files;
    files.failCall(call, nth, EIO);

    QString reason;
    QVERIFY(!DurableFile::makeFolders(dir.filePath(QStringLiteral("a/b")), &reason));
    QCOMPARE(reason, qt_error_string(EIO));
    QVERIFY2(files.lines().last().endsWith(QLatin1String(" failed")), qPrintable(files.lines().join('\n')));
}

ZELMO_TEST_MAIN(TestDurableFile)
#include "tst_DurableFile.moc"
