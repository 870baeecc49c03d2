#include "ZelmoTest.h"

#include "app/SingleInstance.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QStandardPaths>

#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString key = QStringLiteral("ZelmoTrainingTest");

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
    QVERIFY(socket.waitForConnected(1000));
    socket.write(bytes);
    socket.flush();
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
    qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 && ::listen(fd, 1) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void socketIsTheUsersOwn();
    void laterCopyHandsOverItsFilesOnce();
    void laterCopyWithoutFilesRaisesAndAsks_data();
    void laterCopyWithoutFilesRaisesAndAsks();
    void wireFormatIsCountAndStrings();
    void badMessagesGiveAnEmptyList_data();
    void badMessagesGiveAnEmptyList();
    void oversizedMessageOnTheSocketIsDropped();
    void socketLeftByACrashIsTakenOver();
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
    QCOMPARE(QFileInfo(runtime).permissions() & 0x0FFF,
        QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

void TestSingleInstance::laterCopyHandsOverItsFilesOnce()
{
    SingleInstance first(key, arguments({}));
    QSignalSpy requests(&first, &SingleInstance::gotRequest);
    RecordingResponder boxes;
    {
        SingleInstance second(key, arguments({ "b.xml", "a.xml", "b.xml", "c d.xml", "a.xml" }));
        QVERIFY(!second.isServer());
        QVERIFY(!second.isListening());
        QVERIFY(!second.mayRun());
    }
    QCOMPARE(boxes.count(), 0);
    QVERIFY(requests.wait(5000));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).at(0).toStringList(), QStringList({ "b.xml", "a.xml", "c d.xml" }));
}

void TestSingleInstance::laterCopyWithoutFilesRaisesAndAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("runs");
    QTest::newRow("no") << int(QMessageBox::No) << false;
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("closed") << int(QMessageBox::NoButton) << false;
}

void TestSingleInstance::laterCopyWithoutFilesRaisesAndAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, runs);
    SingleInstance first(key, arguments({}));
    QSignalSpy requests(&first, &SingleInstance::gotRequest);
    SingleInstance second(key, arguments({}));
    QVERIFY(requests.wait(5000));
    QCOMPARE(requests.at(0).at(0).toStringList(), QStringList());

    RecordingResponder boxes;
    boxes.answer({ QMessageBox::StandardButton(answer) });
    QCOMPARE(second.mayRun(), runs);
    QCOMPARE(boxes.count(), 1);
    const MessageRequest &box = boxes.last();
    QCOMPARE(box.title, QStringLiteral("Programmstart"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.defaultButton, QMessageBox::No);
    QVERIFY(
        box.text.startsWith(QStringLiteral("Das Programm <b>%1</b> scheint <b>schon einmal gestartet</b>").arg(key)));
    QVERIFY(box.text.contains(QStringLiteral("<b>trotzdem (noch einmal) starten</b>?")));
    // A copy let through serves nobody: a third copy still reaches the first.
    QVERIFY(!second.isServer());
    SingleInstance third(key, arguments({ "x.xml" }));
    QVERIFY(requests.wait(5000));
    QCOMPARE(requests.last().at(0).toStringList(), QStringList({ "x.xml" }));
}

void TestSingleInstance::wireFormatIsCountAndStrings()
{
    const QByteArray bytes = SingleInstance::encodeRequest({ QStringLiteral("a"), QStringLiteral("\u00e4b") });
    QCOMPARE(bytes.toHex(),
        QByteArray("00000002"
                   "00000002"
                   "0061"
                   "00000004"
                   "00e40062"));
    QCOMPARE(SingleInstance::decodeRequest(bytes), QStringList({ "a", QString::fromUtf8("\u00e4b") }));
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
    QTest::newRow("string cut short") << QByteArray::fromHex("000000010000000a0061");
    QTest::newRow("odd length") << QByteArray::fromHex("00000001000000030061ff");
    QTest::newRow("negative count") << QByteArray::fromHex("ffffff00");
    QTest::newRow("huge count") << QByteArray::fromHex("7fffffff00000000");
    QTest::newRow("huge string") << QByteArray::fromHex("00000001fffffff0");
    QByteArray many;
    {
        QDataStream stream(&many, QIODevice::WriteOnly);
        stream << qint32(1001);
        for (int i = 0; i < 1001; ++i)
            stream << QString();
    }
    QTest::newRow("1001 strings") << many;
    QTest::newRow("over 64 KiB") << SingleInstance::encodeRequest({ QString(33000, QLatin1Char('x')) });
}

void TestSingleInstance::badMessagesGiveAnEmptyList()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(SingleInstance::decodeRequest(bytes), QStringList());

    SingleInstance first(key, arguments({}));
    QSignalSpy requests(&first, &SingleInstance::gotRequest);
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
    QCOMPARE(SingleInstance::decodeRequest(SingleInstance::encodeRequest(thousand)), thousand);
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
    QFile::remove(name);
    QVERIFY(leaveDeadSocket(name));
    SingleInstance first(key, arguments({}));
    QVERIFY(first.isServer());
    QVERIFY(first.isListening());
    QSignalSpy requests(&first, &SingleInstance::gotRequest);
    SingleInstance second(key, arguments({ "after-crash.xml" }));
    QVERIFY(!second.isServer());
    QVERIFY(requests.wait(5000));
    QCOMPARE(requests.at(0).at(0).toStringList(), QStringList({ "after-crash.xml" }));
}

ZELMO_TEST_MAIN(TestSingleInstance)

#include "tst_SingleInstance.moc"
