/*
 * Exercises SingleInstance, which lets the first copy under a key listen on a local socket while
 * later copies hand it their file names and either stop or ask whether to start anyway. Each test
 * builds a first copy, then later copies or raw QLocalSocket peers for the same key, and watches
 * the first copy's gotRequest signal through a QSignalSpy. Requests use a count-and-strings
 * encoding from encodeRequest. The tests show that decodeRequest turns anything malformed, above
 * 1000 strings or above 64 KiB into an empty list. The expected peer uid is static and shared by
 * every instance, so cleanup sets it back to -1 after each test.
 */
#include "ZelmoTest.h"

#include "ManualTime.h"
#include "ModalDriver.h"
#include "app/PrivateFolder.h"
#include "app/SingleInstance.h"
#include "widgets/MessageBoxes.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Every copy in these tests uses this key, so they all meet at the one socket path that serverName
// derives from it.
const QString key = QStringLiteral("ZelmoTrainingTest");

// Builds the list as the program receives it: the program path first, then the files.
// laterCopyHandsOverItsFilesOnce shows that only the entries after the first travel as files.
QStringList arguments(std::initializer_list<const char *> files)
{
    QStringList list { QStringLiteral("/opt/zelmo/ZelmoTraining") };
    for (const char *file : files)
        list.append(QString::fromUtf8(file));
    return list;
}

/** Sends raw bytes to the first copy's socket, as another program of the user could. */
void sendRaw(const QByteArray &bytes)
{
    QLocalSocket socket;
    socket.connectToServer(SingleInstance::serverName(key));
    // A failed QVERIFY returns only from this helper, so the calling test goes on and then fails
    // at its own wait.
    QVERIFY(socket.waitForConnected(1000));
    socket.write(bytes);
    socket.flush();
    // waitForBytesWritten can return false when everything has already gone out, so an empty write
    // buffer also counts as sent.
    QVERIFY(socket.waitForBytesWritten(1000) || socket.bytesToWrite() == 0);
    socket.disconnectFromServer();
}

/** Leaves a socket file behind as a crashed copy does: bound, then closed without removing it. */
bool leaveDeadSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // qstrncpy always terminates, so a path longer than sun_path is cut short; the exists check
    // below then fails for it.
    qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
    // listen makes a real listening socket. Closing it without unlinking leaves a file on which
    // connects are refused, as after a crash.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && ::listen(fd, 1) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function, so a test that fails between setting and resetting the uid
    // override does not carry it into the next test.
    void cleanup() { SingleInstance::setExpectedPeerUid(-1); }
    void socketIsTheUsersOwn();
    void laterCopyHandsOverItsFilesOnce();
    void laterCopyWithoutFilesRaisesAndAsks_data();
    void laterCopyWithoutFilesRaisesAndAsks();
    void laterCopysRealBoxIsGerman_data();
    void laterCopysRealBoxIsGerman();
    void wireFormatIsCountAndStrings();
    void badMessagesGiveAnEmptyList_data();
    void badMessagesGiveAnEmptyList();
    void oversizedMessageOnTheSocketIsDropped();
    void socketLeftByACrashIsTakenOver();
    void fallbackFolderIsPrivate();
    void connectionOfAnotherUserIsRefused();
    void laterCopySendsNothingToAnotherUser();
    void idleAndTricklingPeersDoNotBlockTheOthers();
    void silentPeerIsDroppedAtItsDeadline();
    void thousandConnectionsLeaveNoSockets();
};

void TestSingleInstance::socketIsTheUsersOwn()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QCOMPARE(SingleInstance::serverName(key), runtime + QStringLiteral("/") + key);
    SingleInstance first(key, arguments({}));
    QVERIFY(first.isServer());
    QVERIFY(first.isListening());
    QVERIFY(first.mayRun());
    const QFileInfo socket(SingleInstance::serverName(key));
    QVERIFY(socket.exists());
    // Neither the group nor others may connect.
    QCOMPARE(
        int(socket.permissions()
            & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther)),
        0);
    // The 0x0FFF mask drops Qt's owner bits (0x1000 to 0x4000), which repeat the user bits for the
    // process's own files. The folder must grant the user everything and nobody else anything.
    QCOMPARE(QFileInfo(runtime).permissions() & 0x0FFF,
        QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

void TestSingleInstance::laterCopyHandsOverItsFilesOnce()
{
    SingleInstance first(key, arguments({}));
    QSignalSpy requests(&first, &SingleInstance::gotRequest);
    RecordingResponder boxes;
    {
        // Duplicates are dropped and each name keeps its first place; a name with a space stays
        // one entry. So b, a, b, c d, a arrives as b, a, c d.
        SingleInstance second(key, arguments({ "b.xml", "a.xml", "b.xml", "c d.xml", "a.xml" }));
        QVERIFY(!second.isServer());
        QVERIFY(!second.isListening());
        QVERIFY(!second.mayRun());
    }
    // A later copy that has files to hand over shows no box.
    QCOMPARE(boxes.count(), 0);
    QVERIFY(requests.wait(5000));
    // The whole list comes as one signal, so the names travel in one message even though second
    // was destroyed before the wait.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).at(0).toStringList(), QStringList({ "b.xml", "a.xml", "c d.xml" }));
}

void TestSingleInstance::laterCopyWithoutFilesRaisesAndAsks_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("runs");
    // choose takes an index into the box's own buttons: 0 is Ja, 1 is Nein, and -1 is a box closed
    // without an answer. Only Ja lets the copy run.
    QTest::newRow("no") << 1 << false;
    QTest::newRow("yes") << 0 << true;
    QTest::newRow("closed") << -1 << false;
}

void TestSingleInstance::laterCopyWithoutFilesRaisesAndAsks()
{
    QFETCH(int, choice);
    QFETCH(bool, runs);
    SingleInstance first(key, arguments({}));
    QSignalSpy requests(&first, &SingleInstance::gotRequest);
    SingleInstance second(key, arguments({}));
    QVERIFY(requests.wait(5000));
    // A later copy without files still connects, and the first copy reports that as an empty list.
    QCOMPARE(requests.at(0).at(0).toStringList(), QStringList());

    RecordingResponder boxes;
    boxes.choose({ choice });
    // The box comes from mayRun, not from the constructor: the responder set up after second was
    // built still records exactly one box.
    QCOMPARE(second.mayRun(), runs);
    QCOMPARE(boxes.count(), 1);
    const MessageRequest &box = boxes.last();
    QCOMPARE(box.title, QStringLiteral("Programmstart"));
    QCOMPARE(box.icon, MessageBox::Critical);
    QCOMPARE(box.buttons, MessageBox::Yes | MessageBox::No);
    QCOMPARE(box.defaultButton, MessageBox::No);
    // Asked before any translation is installed: the buttons bring their German texts.
    QCOMPARE(box.ownButtons.size(), 2);
    QCOMPARE(box.ownButtons.at(0).text, QStringLiteral("&Ja"));
    QCOMPARE(box.ownButtons.at(0).role, MessageBox::YesRole);
    QCOMPARE(box.ownButtons.at(1).text, QStringLiteral("&Nein"));
    QCOMPARE(box.ownButtons.at(1).role, MessageBox::NoRole);
    // defaultOwnButton indexes ownButtons, so Nein is the default among the own buttons too.
    QCOMPARE(box.defaultOwnButton, 1);
    QVERIFY(
        box.text.startsWith(QStringLiteral("Das Programm <b>%1</b> scheint <b>schon einmal gestartet</b>").arg(key)));
    QVERIFY(box.text.contains(QStringLiteral("<b>trotzdem (noch einmal) starten</b>?")));
    // A copy let through serves nobody: a third copy still reaches the first.
    QVERIFY(!second.isServer());
    SingleInstance third(key, arguments({ "x.xml" }));
    QVERIFY(requests.wait(5000));
    QCOMPARE(requests.last().at(0).toStringList(), QStringList({ "x.xml" }));
}

void TestSingleInstance::laterCopysRealBoxIsGerman_data()
{
    QTest::addColumn<QString>("click");
    QTest::addColumn<bool>("runs");
    QTest::newRow("Ja") << QStringLiteral("Ja") << true;
    QTest::newRow("Nein") << QStringLiteral("Nein") << false;
    QTest::newRow("Escape") << QString() << false;
}

void TestSingleInstance::laterCopysRealBoxIsGerman()
{
    QFETCH(QString, click);
    QFETCH(bool, runs);
    SingleInstance first(key, arguments({}));
    SingleInstance second(key, arguments({}));
    QVERIFY(!second.isServer());

    // The box as the program shows it, with no translation installed, as at the start.
    NoResponders real;
    // With no responder recording, installMessageBoxes leads to a real box, which ModalDriver
    // answers when it is shown.
    installMessageBoxes();
    ModalDriver driver;
    QStringList buttons;
    QString defaultButton;
    bool answered = false;
    // Runs on the shown modal box while mayRun waits for it. Only visible buttons are collected,
    // as the user would see them.
    driver.then([&](QWidget *box) {
        for (QPushButton *button : box->findChildren<QPushButton *>()) {
            if (!button->isVisible())
                continue;
            buttons.append(button->text());
            if (button->isDefault())
                defaultButton = button->text();
        }
        if (click.isEmpty())
            QTest::keyClick(box, Qt::Key_Escape);
        else
            answered = ModalDriver::clickButton(box, click);
        // A box without the button is closed all the same: the test fails below instead of waiting.
        if (!click.isEmpty() && !answered)
            box->close();
    });
    // mayRun returns only after the driver has answered or closed the box, so every capture above
    // is filled before the comparisons.
    QCOMPARE(second.mayRun(), runs);
    QVERIFY(answered || click.isEmpty());
    QCOMPARE(driver.titles, QStringList { QStringLiteral("Programmstart") });
    // Sorting makes the check independent of the platform's button order. The texts keep their &
    // mnemonic marks.
    buttons.sort();
    QCOMPARE(buttons, QStringList({ QStringLiteral("&Ja"), QStringLiteral("&Nein") }));
    QCOMPARE(defaultButton, QStringLiteral("&Nein"));
}

void TestSingleInstance::wireFormatIsCountAndStrings()
{
    // Big-endian QDataStream layout: a qint32 count of 2, then each QString as a 32-bit byte
    // length followed by UTF-16 units. "a" takes 4 + 2 bytes and "äb" 4 + 4, so 18 bytes in all.
    const QByteArray bytes = SingleInstance::encodeRequest({ QStringLiteral("a"), QStringLiteral("\u00e4b") });
    QCOMPARE(bytes.toHex(),
        QByteArray("00000002"
                   "00000002"
                   "0061"
                   "00000004"
                   "00e40062"));
    QCOMPARE(SingleInstance::decodeRequest(bytes), QStringList({ "a", QString::fromUtf8("\u00e4b") }));
    // A count of zero is a well-formed empty request, not a bad one.
    QCOMPARE(SingleInstance::decodeRequest(QByteArray::fromHex("00000000")), QStringList());
    // A null string (length all ones) is one entry.
    QCOMPARE(SingleInstance::decodeRequest(QByteArray::fromHex("00000001ffffffff")).size(), 1);
}

void TestSingleInstance::badMessagesGiveAnEmptyList_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("garbage") << QByteArray("hello, first copy");
    QTest::newRow("count only") << QByteArray::fromHex("00000002");
    // The string declares 10 bytes but carries only 2.
    QTest::newRow("string cut short") << QByteArray::fromHex("000000010000000a0061");
    // A 3-byte string cannot be made of whole UTF-16 units.
    QTest::newRow("odd length") << QByteArray::fromHex("00000001000000030061ff");
    QTest::newRow("negative count") << QByteArray::fromHex("ffffff00");
    // The count is far past the 1000-string limit.
    QTest::newRow("huge count") << QByteArray::fromHex("7fffffff00000000");
    // This length is not the all-ones null marker, so it claims far more bytes than the message
    // holds.
    QTest::newRow("huge string") << QByteArray::fromHex("00000001fffffff0");
    QByteArray many;
    {
        QDataStream stream(&many, QIODevice::WriteOnly);
        stream << qint32(1001);
        // 1001 null strings take 4 + 1001 × 4 = 4008 bytes, well under 64 KiB, so this row fails
        // on the count limit alone.
        for (int i = 0; i < 1001; ++i)
            stream << QString();
    }
    QTest::newRow("1001 strings") << many;
    // 33000 characters give 4 + 4 + 66000 = 66008 bytes: a single well-formed string over the size
    // limit.
    QTest::newRow("over 64 KiB") << SingleInstance::encodeRequest({ QString(33000, QLatin1Char('x')) });
}

void TestSingleInstance::badMessagesGiveAnEmptyList()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(SingleInstance::decodeRequest(bytes), QStringList());

    SingleInstance first(key, arguments({}));
    QSignalSpy requests(&first, &SingleInstance::gotRequest);
    // Over the socket the same bytes still produce a gotRequest signal, with an empty list, rather
    // than no signal.
    sendRaw(bytes);
    QVERIFY(requests.wait(5000));
    QCOMPARE(requests.at(0).at(0).toStringList(), QStringList());
}

void TestSingleInstance::oversizedMessageOnTheSocketIsDropped()
{
    // 1000 strings fit; one byte over 64 KiB does not, even when well formed.
    QStringList thousand;
    for (int i = 0; i < 1000; ++i)
        thousand.append(QStringLiteral("f%1.xml").arg(i));
    // 1000 short names survive the round trip, so the count limit lets exactly 1000 through.
    QCOMPARE(SingleInstance::decodeRequest(SingleInstance::encodeRequest(thousand)), thousand);
    // (65536 − 8) / 2 = 32764 characters, plus 4 bytes of count and 4 of length, make exactly
    // 65536 bytes.
    const QByteArray fits = SingleInstance::encodeRequest({ QString((64 * 1024 - 8) / 2, QLatin1Char('y')) });
    QCOMPARE(fits.size(), 64 * 1024);
    QCOMPARE(SingleInstance::decodeRequest(fits).size(), 1);

    SingleInstance first(key, arguments({}));
    QSignalSpy requests(&first, &SingleInstance::gotRequest);
    sendRaw(fits);
    QVERIFY(requests.wait(5000));
    QCOMPARE(requests.last().at(0).toStringList().size(), 1);
    sendRaw(fits + QByteArray("z"));
    QVERIFY(requests.wait(5000));
    QCOMPARE(requests.last().at(0).toStringList(), QStringList());
}

void TestSingleInstance::socketLeftByACrashIsTakenOver()
{
    const QString name = SingleInstance::serverName(key);
    // Removes the file a previous run may have left, so that the bind in leaveDeadSocket can
    // create it anew.
    QFile::remove(name);
    QVERIFY(leaveDeadSocket(name));
    // The first copy finds the file but nobody answering, so it takes the name over and listens.
    SingleInstance first(key, arguments({}));
    QVERIFY(first.isServer());
    QVERIFY(first.isListening());
    QSignalSpy requests(&first, &SingleInstance::gotRequest);
    SingleInstance second(key, arguments({ "after-crash.xml" }));
    QVERIFY(!second.isServer());
    QVERIFY(requests.wait(5000));
    QCOMPARE(requests.at(0).at(0).toStringList(), QStringList({ "after-crash.xml" }));
}

void TestSingleInstance::fallbackFolderIsPrivate()
{
    // QStandardPaths takes the runtime location from XDG_RUNTIME_DIR, so changing it redirects
    // serverName. The old value is saved so it can be set back at the end.
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    // A runtime folder of another user is no place for the socket.
    QTemporaryDir foreign;
    QVERIFY(foreign.isValid());
    QCOMPARE(::chmod(QFile::encodeName(foreign.path()).constData(), 0700), 0);
    // Giving the folder to another uid needs root privilege. The folder's mode is private but it
    // is not the user's own.
    QCOMPARE(::chown(QFile::encodeName(foreign.path()).constData(), 65534, 65534), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(foreign.path()));
    // When the runtime folder is refused, serverName uses this folder in the home directory. It
    // must be a real directory with mode 0700 owned by the effective user.
    const QString fallback = QDir::homePath() + QStringLiteral("/.ViLo_Zelmo-run");
    {
        QCOMPARE(SingleInstance::serverName(key), fallback + QStringLiteral("/") + key);
        struct stat info;
        // lstat does not follow a symlink, so a link at the fallback path would fail the S_ISDIR
        // check.
        QCOMPARE(::lstat(QFile::encodeName(fallback).constData(), &info), 0);
        QVERIFY(S_ISDIR(info.st_mode));
        QCOMPARE(int(info.st_mode & 0777), 0700);
        QCOMPARE(info.st_uid, ::geteuid());

        SingleInstance first(key, arguments({}));
        QVERIFY(first.isListening());
        QSignalSpy requests(&first, &SingleInstance::gotRequest);
        SingleInstance second(key, arguments({ "fallback.xml" }));
        QVERIFY(!second.isServer());
        QVERIFY(requests.wait(5000));
        QCOMPARE(requests.at(0).at(0).toStringList(), QStringList({ "fallback.xml" }));
    }
    // Opened by hand, the folder is closed again.
    QCOMPARE(::chmod(QFile::encodeName(fallback).constData(), 0755), 0);
    QCOMPARE(privateRuntimeFolder(), fallback);
    QVERIFY(isPrivateFolder(fallback));
    // Taken first by somebody else, it is not used at all: the copy runs alone and sends nothing.
    QCOMPARE(::chown(QFile::encodeName(fallback).constData(), 65534, 65534), 0);
    // An empty server name means no socket at all: the copy neither connects nor listens, and it
    // may run.
    QCOMPARE(SingleInstance::serverName(key), QString());
    {
        SingleInstance alone(key, arguments({ "x.xml" }));
        QVERIFY(alone.isServer());
        QVERIFY(!alone.isListening());
        QVERIFY(alone.mayRun());
    }
    // The fallback folder is removed and the environment restored, so later tests go back to the
    // real runtime folder.
    QVERIFY(QDir(fallback).removeRecursively());
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
}

void TestSingleInstance::connectionOfAnotherUserIsRefused()
{
    // This first copy trusts another user only, so this process is a stranger to it.
    SingleInstance::setExpectedPeerUid(4242);
    SingleInstance first(key, arguments({}));
    // The override is read when the first copy is built, so resetting it at once leaves only that
    // copy expecting the other uid.
    SingleInstance::setExpectedPeerUid(-1);
    QVERIFY(first.isListening());
    QSignalSpy requests(&first, &SingleInstance::gotRequest);
    sendRaw(SingleInstance::encodeRequest({ QStringLiteral("stolen.xml") }));
    // QTRY_COMPARE runs the event loop until the refusal is counted. The stranger's bytes produce
    // no request, and its connection is not kept open.
    QTRY_COMPARE(first.refusedPeers(), 1);
    QCOMPARE(requests.size(), 0);
    QCOMPARE(first.openConnections(), 0);
}

void TestSingleInstance::laterCopySendsNothingToAnotherUser()
{
    SingleInstance first(key, arguments({}));
    QSignalSpy requests(&first, &SingleInstance::gotRequest);
    // The listener is not of the user this copy expects: it gets no file name.
    SingleInstance::setExpectedPeerUid(4242);
    SingleInstance second(key, arguments({ "secret.xml" }));
    // Only the later copy was built under the override. It checked the listener's uid, found a
    // stranger and sent no file name, then runs alone without listening.
    SingleInstance::setExpectedPeerUid(-1);
    QVERIFY(second.isServer());
    QVERIFY(!second.isListening());
    QVERIFY(second.mayRun());
    // The first copy only saw a connection that brought nothing.
    QVERIFY(requests.wait(5000));
    QCOMPARE(requests.at(0).at(0).toStringList(), QStringList());
    // The first copy's socket is still in place for the user's own copies.
    SingleInstance third(key, arguments({ "own.xml" }));
    QVERIFY(!third.isServer());
    QVERIFY(requests.wait(5000));
    QCOMPARE(requests.last().at(0).toStringList(), QStringList({ "own.xml" }));
}

void TestSingleInstance::idleAndTricklingPeersDoNotBlockTheOthers()
{
    SingleInstance first(key, arguments({}));
    // Long enough that none of the peers below runs out during the test.
    first.setReadDeadline(60000);
    QSignalSpy requests(&first, &SingleInstance::gotRequest);
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    // Twenty peers connect and stay silent, each holding an open connection.
    for (int i = 0; i < 20; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(SingleInstance::serverName(key));
        QVERIFY(idle.back()->waitForConnected(1000));
    }
    QLocalSocket trickler;
    trickler.connectToServer(SingleInstance::serverName(key));
    QVERIFY(trickler.waitForConnected(1000));
    QTimer drip;
    connect(&drip, &QTimer::timeout, &trickler, [&trickler] {
        // One zero byte every 20 ms: the trickler's message never completes, yet fresh data keeps
        // arriving.
        trickler.write("\x00", 1);
        trickler.flush();
    });
    drip.start(20);
    // Twenty idle peers plus the trickler.
    QTRY_COMPARE(first.openConnections(), 21);

    // The window's loop runs: a later copy is served at once beside them, each
    // of which a reader that waited on its peer would have given a second.
    SingleInstance second(key, arguments({ "beside.xml" }));
    QVERIFY(requests.wait(5000));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).at(0).toStringList(), QStringList({ "beside.xml" }));
    // Serving the later copy dropped none of the waiting peers.
    for (const auto &socket : idle)
        QCOMPARE(socket->state(), QLocalSocket::ConnectedState);
    QCOMPARE(trickler.state(), QLocalSocket::ConnectedState);
    drip.stop();
}

void TestSingleInstance::silentPeerIsDroppedAtItsDeadline()
{
    // ManualTime drives the clock that the read deadline follows, so the test moves time with
    // advance instead of sleeping.
    ManualTime clock;
    SingleInstance first(key, arguments({}));
    first.setReadDeadline(300);
    QSignalSpy requests(&first, &SingleInstance::gotRequest);
    QLocalSocket silent;
    silent.connectToServer(SingleInstance::serverName(key));
    QVERIFY(silent.waitForConnected(1000));
    // Two bytes start a message but do not even complete its count, so the first copy keeps
    // waiting for more.
    silent.write("\x00\x00", 2);
    silent.flush();
    QTRY_COMPARE(first.openConnections(), 1);
    clock.advance(299);
    // 299 ms is one short of the 300 ms deadline, so the connection must still be open.
    QCOMPARE(first.openConnections(), 1);
    QCOMPARE(silent.state(), QLocalSocket::ConnectedState);
    // At its deadline the first copy ends the connection: the peer sees it closed.
    clock.advance(1);
    QTRY_COMPARE(silent.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(requests.size(), 0);
    QCOMPARE(first.openConnections(), 0);
    // socketsHeld counts socket objects still alive and may lag behind openConnections, hence the
    // retrying compare.
    QTRY_COMPARE(first.socketsHeld(), 0);
}

void TestSingleInstance::thousandConnectionsLeaveNoSockets()
{
    SingleInstance first(key, arguments({}));
    QSignalSpy requests(&first, &SingleInstance::gotRequest);
    const QByteArray request = SingleInstance::encodeRequest({ QStringLiteral("f.xml") });
    for (int i = 1; i <= 1000; ++i) {
        sendRaw(request);
        // The server takes them as they come; a backlog of unaccepted ones would refuse the next.
        if (i % 10 == 0)
            QTRY_COMPARE(requests.size(), i);
    }
    // Each connection ended after its one message, so none is left open.
    QCOMPARE(first.openConnections(), 0);
    // Every read connection's socket is deleted, not kept until the server goes.
    QTRY_COMPARE(first.socketsHeld(), 0);
}

ZELMO_TEST_MAIN(TestSingleInstance)

#include "tst_SingleInstance.moc"
