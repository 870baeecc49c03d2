/*
 * Tests the program's single HTTP engine against a local server that answers each path with
 * scripted answers and records every request it receives. Each test queues requests on the engine
 * and names a Receiver slot for the reply; that slot copies what matters of the reply into a
 * Delivery in the shared deliveries list. The test then compares that list with the server's
 * request record: order, number of tries, bodies, headers and arrival times. init and cleanup
 * delete the instance, so the next call to HttpEngine::instance() builds a fresh engine, and they
 * remove the stored access switch, so no queue, timer or setting reaches the next test. Timings
 * are checked only as lower bounds or read from the engine's named timers, because a busy machine
 * only stretches waits.
 */
#include "helper_FileSizeLimit.h"
#include "helper_NetMessages.h"

#include "LocalHttpServer.h"
#include "RichTextShown.h"
#include "ZelmoTest.h"
#include "net/HttpEngine.h"

#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QPointer>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <functional>

// Registers both types with the meta-type system, so that data rows can carry one scripted answer
// or a list of them through QFETCH.
Q_DECLARE_METATYPE(LocalHttpServer::Answer)
Q_DECLARE_METATYPE(QList<LocalHttpServer::Answer>)

namespace {

// What a receiving slot saw of its reply; the reply itself is gone afterwards.
struct Delivery
{
    // Tells apart replies that went to different Receiver objects, for example the "gone" and
    // "stays" receivers of the destroyed-receiver test.
    QString receiver;
    // The reply's URL. After a refused redirect this is still the first address, not the Location
    // target.
    QUrl url;
    // QNetworkReply::NetworkError stored as int, 0 when the reply succeeded. The engine's refusals
    // while access is off use 99, which is QNetworkReply::UnknownNetworkError.
    int error = 0;
    // Read even on success. The tests search it for the HTTP status, the system's disk-full reason
    // or the engine's own German wording.
    QString errorText;
    // readAll() drains the reply, so this is the only copy of the body. For a download it must
    // stay empty, because the content went to the file.
    QByteArray body;
    // HttpStatusCodeAttribute converted with toInt(), so it is 0 when no HTTP answer came: a local
    // file, a failed handshake or a request refused while access is off.
    int status = 0;
    // The reply's dynamic "FILEERROR" property. It is an invalid QVariant unless the engine set
    // one, so tests check isValid() before they look at its text.
    QVariant fileError;
    // Milliseconds on the server's elapsed clock, so it can be subtracted directly from a
    // Received::atMs. It stays 0 when the Receiver has no clock.
    qint64 atMs = 0;
    // The pause the engine waited before sending this request (0 when it went out at once).
    int pauseBeforeMs = -1;
    // State of the download target at the moment of delivery.
    bool targetIsFile = false;
    // The target's bytes at delivery time. readFile gives an empty array for a missing target and
    // for a folder, so tests read it together with targetIsFile.
    QByteArray targetContent;
    // True when target + ".part" still exists when the reply is delivered. Every finished
    // download, good or failed, must have removed it.
    bool partLeft = false;
};

/**
 * What a server may send of a ten-gigabyte answer before the engine's cut
 * reaches it: the network thread reads on until the abort, some 40 to 65 MiB
 * on a loaded machine with the sanitizers. A tenth of the answer shows the
 * cut, whatever the threads' speeds.
 */
constexpr qint64 kSentBeforeTheCut = qint64(1) << 30;

// Builds a body whose bytes depend on position, so a truncated, shifted or stale copy never
// compares equal. i*7 steps through the 26 letters, and i/251 shifts that cycle every 251 bytes:
// i=0 gives 'a', i=1 gives 'h', i=251 gives (1757+1)%26 = 16, so 'q'.
QByteArray patternBody(int size)
{
    QByteArray body;
    // Reserving the whole size up front keeps append from reallocating for large bodies such as
    // the 200000-byte one.
    body.reserve(size);
    for (int i = 0; i < size; ++i)
        body.append(char('a' + (i * 7 + i / 251) % 26));
    return body;
}

// Returns an empty array when the file cannot be opened, so a missing target and an empty one look
// the same here.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Stands in for the program's objects that receive replies. It holds a reference to the test's
// deliveries list, so it must not outlive that list. Each Receiver is declared after its server,
// so it is destroyed first and the clock lambda never outlives the server.
class Receiver : public QObject
{
    Q_OBJECT

public:
    // clock may be empty (nullptr), and then atMs stays 0. An empty target means the receiver
    // takes plain replies and records no file state.
    Receiver(
        const QString &name, QList<Delivery> &log, std::function<qint64()> clock, const QString &target = QString())
        : m_name(name), m_log(log), m_clock(std::move(clock)), m_target(target)
    { }

public slots:
    // Reads everything it needs before returning: the engine owns the reply, and the tests only
    // look at the copy in the log.
    void dataFromHttp(QNetworkReply *reply)
    {
        Delivery delivery;
        delivery.receiver = m_name;
        delivery.url = reply->url();
        delivery.error = reply->error();
        delivery.errorText = reply->errorString();
        delivery.body = reply->readAll();
        // HttpStatusCodeAttribute is absent for non-HTTP replies, and toInt() then yields 0.
        delivery.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The property name must match the one the engine sets on a reply whose file could not be
        // finished.
        delivery.fileError = reply->property("FILEERROR");
        // Read from the server's clock, not the wall clock, so it lines up with the arrival times
        // the server records.
        delivery.atMs = m_clock ? m_clock() : 0;
        // The engine starts its next pause only after this slot has returned,
        // so the timer still holds the pause that came before this request.
        if (const auto *pause = HttpEngine::instance()->findChild<QTimer *>(QStringLiteral("nextRequestTimer")))
            delivery.pauseBeforeMs = pause->interval();
        // Only downloads name a target. Checking it here captures the state the engine left at the
        // moment of delivery, before any later request can change it.
        if (!m_target.isEmpty()) {
            delivery.targetIsFile = QFileInfo(m_target).isFile();
            delivery.targetContent = readFile(m_target);
            delivery.partLeft = QFileInfo::exists(m_target + QStringLiteral(".part"));
        }
        m_log.append(delivery);
    }
    // A slot whose argument is not QNetworkReply*. The engine is expected to drop a request naming
    // it instead of connecting it.
    void wrongArgument(int) { }
    // Accepts the reply plus an extra int that no reply signal could fill, so it too must be
    // refused.
    void tooManyArguments(QNetworkReply *, int) { }

private:
    QString m_name;
    QList<Delivery> &m_log;
    std::function<qint64()> m_clock;
    QString m_target;
};

// The test class. engine points at the current singleton and is refreshed by every renewEngine,
// deliveries collects what all receivers of one test saw, and dir is the download folder shared by
// the whole test case.
class tst_HttpEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void answersQueuedRequestsInOrder();
    void sendsUserAgentWithoutHostName();
    void retriesFailingServerThenDeliversError_data();
    void retriesFailingServerThenDeliversError();
    void timeoutCountsInactivityOnly_data();
    void timeoutCountsInactivityOnly();
    void downloadsThroughPartialFile_data();
    void downloadsThroughPartialFile();
    void folderInTargetPlaceShowsBoxAndSendsNothing_data();
    void folderInTargetPlaceShowsBoxAndSendsNothing();
    void blockedTargetIsNamedAsText_data();
    void blockedTargetIsNamedAsText();
    void targetBlockedWhileQueuedIsDropped();
    void destroyedReceiverGetsNothingAndNextFollows();
    void incompatibleSlotDropsRequest_data();
    void incompatibleSlotDropsRequest();
    void slotSpellingsReachTheSlot_data();
    void slotSpellingsReachTheSlot();
    void requestWithoutSlotEndsInFinished();
    void postSendsFormWithoutReceiver();
    void putSendsRequestHeadersUnchanged();
    void switchedOffAccessDeliversError99AtOnce();
    void enableHttpStoresAndAppliesAnswer_data();
    void enableHttpStoresAndAppliesAnswer();
    void disableHttpAsksNothingAndSwitchesOff();
    void storedSettingDecidesAccessAtStart_data();
    void storedSettingDecidesAccessAtStart();
    void readsLocalFileWithoutScheme();
    void httpsVerifiesCertificateAndHostName_data();
    void httpsVerifiesCertificateAndHostName();
    void httpsRedirectToPlainHttpIsNotFollowed();
    void failedFinalRenameIsDeliveredWithFileError();
    void quitDropsQueueAndForgetsInstance();
    void answersBeyondTheirLimitFail_data();
    void answersBeyondTheirLimitFail();
    void drippingServerEndsAtTheDeadline();
    void statusOutside2xxIsAFailure_data();
    void statusOutside2xxIsAFailure();
    void downloadBeyondAnnouncedSizeLeavesNothing_data();
    void downloadBeyondAnnouncedSizeLeavesNothing();
    void fullDiskNamesTheReason_data();
    void fullDiskNamesTheReason();

private:
    /** A fresh engine, as the program has at start. */
    void renewEngine();
    // The returned lambda keeps a reference to server, so it is only handed to a Receiver declared
    // after that server in the same scope.
    std::function<qint64()> clockOf(const LocalHttpServer &server)
    {
        return [&server] { return server.elapsed(); };
    }

    // Not owned here. It is refreshed after each delete and set to nullptr in cleanup, so it never
    // points at a deleted engine.
    HttpEngine *engine = nullptr;
    QList<Delivery> deliveries;
    // Created once for all tests. Each test uses its own file names in it, so leftovers of one
    // test do not block another.
    QTemporaryDir dir;
};

// Runs once before all tests. Both steps must come before the first engine sends anything or shows
// a box.
void tst_HttpEngine::initTestCase()
{
    // Lets QSignalSpy record the engine's finished signal.
    qRegisterMetaType<QNetworkReply *>();
    // Message boxes from the engine then reach the message seam. A box that no RecordingResponder
    // answers fails the test, and the tests count and read the boxes through it.
    routeNetMessagesToMessageSeam();
    // Every download target lives in this folder, so an invalid folder would make the file checks
    // meaningless.
    QVERIFY(dir.isValid());
}

// Deleting the instance forces HttpEngine::instance() to build a new engine, which reads the
// stored access switch again. This is how the tests mimic a program start.
void tst_HttpEngine::renewEngine()
{
    delete HttpEngine::instance();
    engine = HttpEngine::instance();
}

void tst_HttpEngine::init()
{
    // Removed before the engine is renewed, so the new engine starts from an absent setting, which
    // the start-up test shows means access allowed.
    QSettings().remove(QStringLiteral("HTTP_enabled"));
    renewEngine();
    // The list outlives the tests, so each test starts from an empty list.
    deliveries.clear();
}

void tst_HttpEngine::cleanup()
{
    // Nothing of one test's queue may reach the next.
    delete HttpEngine::instance();
    // The engine was deleted just above, so the pointer is cleared.
    engine = nullptr;
    // A test that switched access off must not leave the next test's engine switched off.
    QSettings().remove(QStringLiteral("HTTP_enabled"));
}

// Two requests are queued at once. The engine must send the second only after the first was
// answered and its pause has passed.
void tst_HttpEngine::answersQueuedRequestsInOrder()
{
    LocalHttpServer server;
    QVERIFY(server.isListening());
    server.script(QStringLiteral("/first"), LocalHttpServer::Answer::ok("one"));
    server.script(QStringLiteral("/second"), LocalHttpServer::Answer::ok("two"));
    // Given the server's clock, so its delivery times can be compared with the server's arrival
    // times.
    Receiver receiver(QStringLiteral("r"), deliveries, clockOf(server));

    engine->get(server.url(QStringLiteral("/first")), &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    engine->get(server.url(QStringLiteral("/second")), &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    // Polls while running the event loop, which is what drives the engine's transfers and timers.
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.size(), 2, 10000);

    QCOMPARE(deliveries.at(0).body, QByteArray("one"));
    QCOMPARE(deliveries.at(1).body, QByteArray("two"));
    QCOMPARE(deliveries.at(0).error, int(QNetworkReply::NoError));
    const auto requests = server.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).path, QByteArray("/first"));
    QCOMPARE(requests.at(1).path, QByteArray("/second"));
    // The second goes out only after the first was answered, after the pause of
    // a success (a failure's would be 1000 ms). The pause is read from the
    // engine, not from the wall clock, which a busy machine only stretches.
    QCOMPARE(deliveries.at(1).pauseBeforeMs, 100);
    // Arrival of the second request minus delivery of the first. For example, a delivery at 40 ms
    // and a pause of 100 ms put the second arrival at 140 ms or later.
    const qint64 gap = requests.at(1).atMs - deliveries.at(0).atMs;
    QVERIFY2(gap >= 100, qPrintable(QString::number(gap)));
}

// The User-Agent must carry the engine's name, the OS product name and the CPU architecture, but
// not the machine's host name.
void tst_HttpEngine::sendsUserAgentWithoutHostName()
{
    LocalHttpServer server;
    server.script(QStringLiteral("/ua"), LocalHttpServer::Answer::ok("x"));
    Receiver receiver(QStringLiteral("r"), deliveries, nullptr);
    engine->get(server.url(QStringLiteral("/ua")), &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.size(), 1, 10000);

    // Built here from the same QSysInfo values, so the comparison holds on any machine.
    const QByteArray expected = QStringLiteral("ViLo-HttpEngine (%1 %2)")
                                    .arg(QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture())
                                    .toUtf8();
    // Header names are looked up in lower case, as the server records them. The PUT test does the
    // same for X-Sheet.
    QCOMPARE(server.requests().at(0).headers.value("user-agent"), expected);
    // A second engine builds the same text, not one with a doubled suffix.
    renewEngine();
    // userAgent() is static, so it is read without going through the engine pointer.
    QCOMPARE(HttpEngine::userAgent(), expected);
}

// Two failure statuses and the QNetworkReply error that Qt reports for each: 500 gives
// InternalServerError, 404 gives ContentNotFoundError.
void tst_HttpEngine::retriesFailingServerThenDeliversError_data()
{
    QTest::addColumn<LocalHttpServer::Answer>("failure");
    QTest::addColumn<int>("error");
    QTest::newRow("server error") << LocalHttpServer::Answer::withStatus(500, "broken")
                                  << int(QNetworkReply::InternalServerError);
    QTest::newRow("not found") << LocalHttpServer::Answer::withStatus(404, "gone")
                               << int(QNetworkReply::ContentNotFoundError);
}

// With the engine's default number of tries, the failing path is asked three times. Only then is
// the error delivered, and the queue goes on to /after.
void tst_HttpEngine::retriesFailingServerThenDeliversError()
{
    QFETCH(LocalHttpServer::Answer, failure);
    QFETCH(int, error);
    LocalHttpServer server;
    server.script(QStringLiteral("/fail"), failure);
    server.script(QStringLiteral("/after"), LocalHttpServer::Answer::ok("next"));
    Receiver receiver(QStringLiteral("r"), deliveries, clockOf(server));

    engine->get(server.url(QStringLiteral("/fail")), &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    engine->get(server.url(QStringLiteral("/after")), &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    // Allows 15 s, because two retry pauses and the pause after the failure add up to at least
    // 3000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.size(), 2, 15000);

    QCOMPARE(deliveries.at(0).error, error);
    QCOMPARE(deliveries.at(1).body, QByteArray("next"));
    const auto requests = server.requests();
    // Three tries of /fail plus the one /after request. A fourth try or a missing retry changes
    // this count.
    QCOMPARE(requests.size(), 4);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(requests.at(i).path, QByteArray("/fail"));
    // Each retry waits 1000 ms, and so does the next request after the failure.
    for (int i = 1; i < 3; ++i)
        QVERIFY2(requests.at(i).atMs - requests.at(i - 1).atMs >= 1000,
            qPrintable(QString::number(requests.at(i).atMs - requests.at(i - 1).atMs)));
    QVERIFY2(requests.at(3).atMs - deliveries.at(0).atMs >= 1000,
        qPrintable(QString::number(requests.at(3).atMs - deliveries.at(0).atMs)));
    // Read at delivery, the pause timer still holds the 1000 ms it waited before the third try.
    QCOMPARE(deliveries.at(0).pauseBeforeMs, 1000);
    // The pause before /after is the 1000 ms of a failure, not the 100 ms that follows a success.
    QCOMPARE(deliveries.at(1).pauseBeforeMs, 1000);
}

// Each row has the scripted answers in order, the engine's time-out, and the number of requests
// the server must see.
void tst_HttpEngine::timeoutCountsInactivityOnly_data()
{
    QTest::addColumn<QList<LocalHttpServer::Answer>>("answers");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<int>("attempts");
    // 50000 bytes, large enough to come in many reads rather than one.
    const QByteArray body = patternBody(50000);
    // A busy machine only ever stretches waits, so the clock is read for lower
    // bounds alone, and the time-outs are far longer than any pause between
    // two pieces of a transfer that moves.
    // The first attempt stalls; once its 2000 ms have run out it is aborted,
    // and the second attempt follows 1000 ms after that.
    QTest::newRow("stalled transfer aborted and tried again") << QList<LocalHttpServer::Answer>(
        { LocalHttpServer::Answer::stall(body, 100), LocalHttpServer::Answer::ok(body) })
                                                              << 2000 << 2;
    // Forty pieces 50 ms apart: longer in all than the time-out of 1500 ms, but
    // never anywhere near 1500 ms without progress.
    QTest::newRow("slow transfer kept alive by its progress")
        << QList<LocalHttpServer::Answer>({ LocalHttpServer::Answer::pieces(body, 1250, 50) }) << 1500 << 1;
}

// Checks that the time-out timer is already running when the first request reaches the server, and
// that it measures silence, not the length of a transfer.
void tst_HttpEngine::timeoutCountsInactivityOnly()
{
    QFETCH(QList<LocalHttpServer::Answer>, answers);
    QFETCH(int, timeoutMs);
    QFETCH(int, attempts);
    LocalHttpServer server;
    // All answers are scripted on the same path. The expected request count shows the server uses
    // them in turn for each repeated request: the stalled answer first, then the full one.
    for (const LocalHttpServer::Answer &answer : qAsConst(answers))
        server.script(QStringLiteral("/transfer"), answer);
    Receiver receiver(QStringLiteral("r"), deliveries, clockOf(server));
    // Set before the first get, so the request that starts runs with this time-out.
    engine->setTimeout(timeoutMs);
    // The engine's time-out as the first request arrives: which one runs, and
    // how long it still has to go. An abort cannot come before that.
    const auto *timeoutTimer = engine->findChild<QTimer *>(QStringLiteral("timeoutTimer"));
    QVERIFY(timeoutTimer);
    bool runningAtArrival = false;
    int intervalAtArrival = -1;
    int remainingAtArrival = -1;
    // The receiver is the context, so the lambda is disconnected once the receiver is destroyed.
    // Only index 0, the first arrival, is sampled.
    connect(&server, &LocalHttpServer::requestReceived, &receiver, [&](int index) {
        if (index != 0)
            return;
        runningAtArrival = timeoutTimer->isActive();
        intervalAtArrival = timeoutTimer->interval();
        remainingAtArrival = timeoutTimer->remainingTime();
    });

    engine->get(server.url(QStringLiteral("/transfer")), &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    // Up to 30 s: the stall row needs a full time-out, a 1000 ms pause and a second transfer.
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.size(), 1, 30000);

    QCOMPARE(deliveries.at(0).error, int(QNetworkReply::NoError));
    // The body of the last scripted answer, the only one that completes, so a partial first body
    // delivered by mistake fails here.
    QCOMPARE(deliveries.at(0).body, answers.last().body);
    const auto requests = server.requests();
    QCOMPARE(requests.size(), attempts);
    QVERIFY(runningAtArrival);
    QCOMPARE(intervalAtArrival, timeoutMs);
    // A remaining time above 0 and no more than the interval shows the timer was started before or
    // at the request's arrival.
    QVERIFY2(
        remainingAtArrival > 0 && remainingAtArrival <= timeoutMs, qPrintable(QString::number(remainingAtArrival)));
    if (attempts == 1) {
        // The transfer as a whole outlasted the time-out and still got through.
        const qint64 took = deliveries.at(0).atMs - requests.at(0).atMs;
        QVERIFY2(took > timeoutMs, qPrintable(QString::number(took)));
        return;
    }
    // Both clocks count whole milliseconds rounded down, so no slack is needed:
    // the time-out ran out, then the pause after a failure passed.
    const qint64 gap = requests.at(1).atMs - requests.at(0).atMs;
    // For example, with 1980 ms left at arrival, the second request cannot arrive earlier than
    // 2980 ms after the first.
    QVERIFY2(gap >= remainingAtArrival + 1000,
        qPrintable(QStringLiteral("%1 after %2 ms left").arg(gap).arg(remainingAtArrival)));
}

// Rows: the body size, the piece size (0 for one write), and whether progress signals are
// expected.
void tst_HttpEngine::downloadsThroughPartialFile_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<bool>("expectProgress");
    QTest::newRow("100 kB in pieces") << 100 * 1024 << 8192 << true;
    // One write of 1 KiB gives the engine no progress step to report.
    QTest::newRow("1 kB at once") << 1024 << 0 << false;
}

void tst_HttpEngine::downloadsThroughPartialFile()
{
    QFETCH(int, size);
    QFETCH(int, pieceSize);
    QFETCH(bool, expectProgress);
    LocalHttpServer server;
    const QByteArray body = patternBody(size);
    // Pieces 20 ms apart, or none when pieceSize is 0, so the second row comes in one write.
    server.script(QStringLiteral("/file.bin"), LocalHttpServer::Answer::pieces(body, pieceSize, pieceSize ? 20 : 0));
    const QString target = dir.filePath(QStringLiteral("download.bin"));
    // Leftovers of an earlier run are replaced, never appended to.
    for (const QString &stale : { target, target + QStringLiteral(".part") }) {
        QFile file(stale);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("stale");
    }
    Receiver receiver(QStringLiteral("r"), deliveries, clockOf(server), target);
    // downloadProgress carries the target path and the bytes written so far.
    QSignalSpy progress(engine, &HttpEngine::downloadProgress);

    // The overload with a target path writes the answer to that file, not into the reply.
    engine->get(server.url(QStringLiteral("/file.bin")), target, &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.size(), 1, 10000);

    const Delivery &delivery = deliveries.at(0);
    QCOMPARE(delivery.error, int(QNetworkReply::NoError));
    QVERIFY(!delivery.fileError.isValid());
    // Empty body: the content went to the file, not to the reply.
    QVERIFY(delivery.body.isEmpty());
    QVERIFY(delivery.targetIsFile);
    // The partial file is gone because the engine renamed it to the target.
    QVERIFY(!delivery.partLeft);
    QCOMPARE(delivery.targetContent.size(), body.size());
    QVERIFY(delivery.targetContent == body);

    if (!expectProgress) {
        QCOMPARE(progress.count(), 0);
        return;
    }
    // 100 KiB in 8 KiB pieces must give at least two reports.
    QVERIFY2(progress.count() >= 2, qPrintable(QString::number(progress.count())));
    qlonglong previous = 0;
    for (const QList<QVariant> &signal : qAsConst(progress)) {
        QCOMPARE(signal.at(0).toString(), target);
        const qlonglong written = signal.at(1).toLongLong();
        // Each report is at least 4096 bytes past the last one, so the engine reports in steps of
        // at least 4 KiB. For example, reports at 8192 and then 16384 pass.
        QVERIFY2(written - previous >= 4096, qPrintable(QStringLiteral("%1 after %2").arg(written).arg(previous)));
        previous = written;
    }
    // The last report never counts more than the body size.
    QVERIFY(previous <= size);
}

// "target" puts a folder where the download goes. "partial file" puts one where the engine writes
// the .part file.
void tst_HttpEngine::folderInTargetPlaceShowsBoxAndSendsNothing_data()
{
    QTest::addColumn<QString>("blocked");
    QTest::newRow("target") << QString();
    QTest::newRow("partial file") << QStringLiteral(".part");
}

void tst_HttpEngine::folderInTargetPlaceShowsBoxAndSendsNothing()
{
    QFETCH(QString, blocked);
    LocalHttpServer server;
    server.script(QStringLiteral("/file.bin"), LocalHttpServer::Answer::ok("data"));
    // A name with HTML in it: the box shows it as text.
    const QString target = dir.filePath(QStringLiteral("a<b>&c") + QTest::currentDataTag());
    QVERIFY(QDir().mkpath(target + blocked));
    Receiver receiver(QStringLiteral("r"), deliveries, nullptr);
    RecordingResponder boxes;

    // Checked without running the event loop: the box is shown inside this call.
    engine->get(server.url(QStringLiteral("/file.bin")), target, &receiver, SLOT(dataFromHttp(QNetworkReply *)));

    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, QStringLiteral("Download"));
    QCOMPARE(boxes.last().icon, MessageBox::Information);
    // The name in the box is HTML-escaped, so it appears as the literal path with its < > and &.
    QCOMPARE(boxes.last().text,
        QStringLiteral("<br>%1 existiert, ist aber keine Datei!<br><br>Die Datei kann nicht heruntergeladen werden!")
            .arg((target + blocked).toHtmlEscaped()));
    // The raw markup must not survive, or the box would render "<b>" as bold.
    QVERIFY(!boxes.last().text.contains(QStringLiteral("<b>&c")));
    // Nothing was queued: a later request is the first the server sees.
    server.script(QStringLiteral("/later"), LocalHttpServer::Answer::ok("later"));
    engine->get(server.url(QStringLiteral("/later")), &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.size(), 1, 10000);
    QCOMPARE(deliveries.at(0).body, QByteArray("later"));
    // One request in all: the refused download never reached the queue.
    QCOMPARE(server.requests().size(), 1);
    // The engine left the folder in place.
    QVERIFY(QFileInfo(target + blocked).isDir());
}

// One row for each name pair from hostileNames(): the first is the row tag, the second the name.
void tst_HttpEngine::blockedTargetIsNamedAsText_data()
{
    QTest::addColumn<QString>("name");
    for (const auto &row : hostileNames())
        QTest::newRow(row.first) << row.second;
}

void tst_HttpEngine::blockedTargetIsNamedAsText()
{
    QFETCH(QString, name);
    LocalHttpServer server;
    server.script(QStringLiteral("/file.bin"), LocalHttpServer::Answer::ok("data"));
    // A slash in the name makes folders on the way: the last one stands in the target's place.
    const QString target = dir.filePath(QStringLiteral("blocked ") + name);
    QVERIFY(QDir().mkpath(target));
    Receiver receiver(QStringLiteral("r"), deliveries, nullptr);
    RecordingResponder boxes;

    engine->get(server.url(QStringLiteral("/file.bin")), target, &receiver, SLOT(dataFromHttp(QNetworkReply *)));

    QCOMPARE(boxes.count(), 1);
    // The box is rich text, so the name must be escaped before it goes in.
    QCOMPARE(boxes.last().format, Qt::RichText);
    const RichTextShown shown(boxes.last().text);
    // Rendered, the box must read as the plain path and the two fixed sentences, with no links,
    // pictures or styling taken from the name.
    QCOMPARE(shown.text.trimmed(),
        QStringLiteral("%1 existiert, ist aber keine Datei!\n\nDie Datei kann nicht heruntergeladen werden!")
            .arg(target));
    QCOMPARE(shown.links, QStringList());
    QCOMPARE(shown.pictures, 0);
    QCOMPARE(shown.styled, QStringList());
}

// The target is free when the download is queued, but a folder takes its place while the download
// waits behind another request.
void tst_HttpEngine::targetBlockedWhileQueuedIsDropped()
{
    LocalHttpServer server;
    // Five bytes one at a time, 50 ms apart, so the first request is still running when the folder
    // is made.
    server.script(QStringLiteral("/first"), LocalHttpServer::Answer::pieces("first", 1, 50));
    server.script(QStringLiteral("/file.bin"), LocalHttpServer::Answer::ok("data"));
    server.script(QStringLiteral("/third"), LocalHttpServer::Answer::ok("third"));
    const QString target = dir.filePath(QStringLiteral("queued.bin"));
    Receiver receiver(QStringLiteral("r"), deliveries, nullptr, target);
    RecordingResponder boxes;

    engine->get(server.url(QStringLiteral("/first")), &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    engine->get(server.url(QStringLiteral("/file.bin")), target, &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    engine->get(server.url(QStringLiteral("/third")), &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    // Queuing alone shows no box, because the target was free at that point.
    QCOMPARE(boxes.count(), 0);
    // The folder turns up while the download waits: it is checked again before sending.
    QVERIFY(QDir().mkpath(target));
    // Two deliveries: /first and /third. The dropped download is not delivered.
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.size(), 2, 10000);

    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().text.contains(QStringLiteral("ist aber keine Datei!")));
    QCOMPARE(deliveries.at(0).body, QByteArray("first"));
    QCOMPARE(deliveries.at(1).body, QByteArray("third"));
    QCOMPARE(server.requests().size(), 2);
    // The second request that reached the server is /third, so /file.bin never went out.
    QCOMPARE(server.requests().at(1).path, QByteArray("/third"));
}

// A receiver deleted while its download runs gets nothing. Its queued request is dropped, and the
// next receiver's request still goes out.
void tst_HttpEngine::destroyedReceiverGetsNothingAndNextFollows()
{
    LocalHttpServer server;
    const QByteArray body = patternBody(60000);
    // 60000 bytes in ten 6000-byte pieces 30 ms apart, long enough for progress to fire while it
    // runs.
    server.script(QStringLiteral("/big"), LocalHttpServer::Answer::pieces(body, 6000, 30));
    server.script(QStringLiteral("/other"), LocalHttpServer::Answer::ok("other of the gone receiver"));
    server.script(QStringLiteral("/next"), LocalHttpServer::Answer::ok("next"));
    const QString target = dir.filePath(QStringLiteral("orphan.bin"));
    // QPointer becomes null once deleteLater has run, which the test checks later.
    QPointer<Receiver> gone = new Receiver(QStringLiteral("gone"), deliveries, nullptr);
    // The "stays" receiver names the orphaned download's target, so its delivery records what the
    // finished download left in the file.
    Receiver stays(QStringLiteral("stays"), deliveries, nullptr, target);
    QSignalSpy finished(engine, &HttpEngine::finished);
    // Gone while its download runs, at the next turn of the event loop.
    connect(engine, &HttpEngine::downloadProgress, gone.data(), &QObject::deleteLater);

    // The QPointer converts to the raw pointer, so the engine gets the same object the test
    // deletes.
    engine->get(server.url(QStringLiteral("/big")), target, gone, SLOT(dataFromHttp(QNetworkReply *)));
    engine->get(server.url(QStringLiteral("/other")), gone, SLOT(dataFromHttp(QNetworkReply *)));
    engine->get(server.url(QStringLiteral("/next")), &stays, SLOT(dataFromHttp(QNetworkReply *)));
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.size(), 1, 10000);

    QVERIFY(gone.isNull());
    QCOMPARE(deliveries.at(0).receiver, QStringLiteral("stays"));
    QCOMPARE(deliveries.at(0).body, QByteArray("next"));
    // No finished signal either: a reply meant for a deleted receiver is not passed on that way.
    QCOMPARE(finished.count(), 0);
    // The running download was finished and stored; the gone receiver's waiting request vanished.
    QCOMPARE(deliveries.at(0).targetContent, body);
    const auto requests = server.requests();
    // /big and /next only. /other, waiting for the deleted receiver, was never sent.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).path, QByteArray("/big"));
    QCOMPARE(requests.at(1).path, QByteArray("/next"));
}

// Slot signatures the engine must reject: one takes an int, the other takes an extra int.
void tst_HttpEngine::incompatibleSlotDropsRequest_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::newRow("other argument") << QByteArray(SLOT(wrongArgument(int)));
    QTest::newRow("more arguments") << QByteArray(SLOT(tooManyArguments(QNetworkReply *, int)));
}

void tst_HttpEngine::incompatibleSlotDropsRequest()
{
    QFETCH(QByteArray, slot);
    LocalHttpServer server;
    server.script(QStringLiteral("/dropped"), LocalHttpServer::Answer::ok("dropped"));
    server.script(QStringLiteral("/kept"), LocalHttpServer::Answer::ok("kept"));
    Receiver receiver(QStringLiteral("r"), deliveries, nullptr);
    QSignalSpy finished(engine, &HttpEngine::finished);

    // constData() keeps the "1" code that SLOT() puts first, just as a caller would pass it.
    engine->get(server.url(QStringLiteral("/dropped")), &receiver, slot.constData());
    engine->get(server.url(QStringLiteral("/kept")), &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.size(), 1, 10000);

    QCOMPARE(deliveries.at(0).body, QByteArray("kept"));
    // Only /kept reached the server: the rejected request was dropped before sending.
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().at(0).path, QByteArray("/kept"));
    // A rejected request does not fall back to the finished signal.
    QCOMPARE(finished.count(), 0);
}

// Each row writes the same slot differently: SLOT()'s own form, a blank before the parenthesis,
// blanks inside. The engine is expected to find the slot in all three.
void tst_HttpEngine::slotSpellingsReachTheSlot_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::newRow("as SLOT() writes it") << QByteArray("1dataFromHttp(QNetworkReply*)");
    QTest::newRow("blank before the parenthesis") << QByteArray("1dataFromHttp (QNetworkReply *)");
    QTest::newRow("blanks inside") << QByteArray("1dataFromHttp( QNetworkReply * )");
}

void tst_HttpEngine::slotSpellingsReachTheSlot()
{
    QFETCH(QByteArray, slot);
    LocalHttpServer server;
    server.script(QStringLiteral("/x"), LocalHttpServer::Answer::ok("reached"));
    Receiver receiver(QStringLiteral("r"), deliveries, nullptr);

    engine->get(server.url(QStringLiteral("/x")), &receiver, slot.constData());
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.size(), 1, 10000);
    QCOMPARE(deliveries.at(0).body, QByteArray("reached"));
}

// A request without a slot, or without a receiver, is answered only through the engine's finished
// signal.
void tst_HttpEngine::requestWithoutSlotEndsInFinished()
{
    LocalHttpServer server;
    server.script(QStringLiteral("/plain"), LocalHttpServer::Answer::ok("announced"));
    Receiver receiver(QStringLiteral("r"), deliveries, nullptr);
    QList<QByteArray> announced;
    // Gives the connection a lifetime bounded by this test, so the lambda never outlives the local
    // announced list.
    QObject context;
    connect(engine, &HttpEngine::finished, &context,
        [&announced](QNetworkReply *reply) { announced.append(reply->readAll()); });

    engine->get(server.url(QStringLiteral("/plain")), &receiver, nullptr);
    // A null receiver with a slot name is treated like a missing slot.
    engine->get(server.url(QStringLiteral("/plain")), nullptr, SLOT(dataFromHttp(QNetworkReply *)));
    QTRY_COMPARE_WITH_TIMEOUT(announced.size(), 2, 10000);

    // Two copies of the same body, one from each request.
    QCOMPARE(announced, QList<QByteArray>({ "announced", "announced" }));
    QVERIFY(deliveries.isEmpty());
}

// post takes raw bytes or a QUrlQuery. Neither names a receiver, so the answers come through
// finished.
void tst_HttpEngine::postSendsFormWithoutReceiver()
{
    LocalHttpServer server;
    server.script(QStringLiteral("/form"), LocalHttpServer::Answer::ok("thanks"));
    QList<QByteArray> announced;
    QObject context;
    connect(engine, &HttpEngine::finished, &context,
        [&announced](QNetworkReply *reply) { announced.append(reply->readAll()); });
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("package"), QStringLiteral("ZelmoTronvelt"));
    query.addQueryItem(QStringLiteral("os"), QStringLiteral("linux"));

    engine->post(server.url(QStringLiteral("/form")), QByteArray("a=1&b=2"));
    engine->post(server.url(QStringLiteral("/form")), query);
    QTRY_COMPARE_WITH_TIMEOUT(announced.size(), 2, 10000);

    const auto requests = server.requests();
    QCOMPARE(requests.size(), 2);
    for (const auto &request : requests) {
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        // Posts carry the engine's user agent, unlike the PUT below.
        QCOMPARE(request.headers.value("user-agent"), HttpEngine::userAgent());
    }
    QCOMPARE(requests.at(0).body, QByteArray("a=1&b=2"));
    // The query is encoded in the order its items were added, joined by &.
    QCOMPARE(requests.at(1).body, QByteArray("package=ZelmoTronvelt&os=linux"));
    QCOMPARE(announced.at(0), QByteArray("thanks"));
}

// put sends the caller's QNetworkRequest with its headers as given.
void tst_HttpEngine::putSendsRequestHeadersUnchanged()
{
    LocalHttpServer server;
    server.script(QStringLiteral("/store"), LocalHttpServer::Answer::ok("stored"));
    Receiver receiver(QStringLiteral("r"), deliveries, nullptr);
    QNetworkRequest request(server.url(QStringLiteral("/store")));
    request.setRawHeader("X-Sheet", "42");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));

    engine->put(request, QByteArray("content"), &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.size(), 1, 10000);

    QCOMPARE(deliveries.at(0).body, QByteArray("stored"));
    const auto received = server.requests().at(0);
    QCOMPARE(received.method, QByteArray("PUT"));
    QCOMPARE(received.body, QByteArray("content"));
    QCOMPARE(received.headers.value("x-sheet"), QByteArray("42"));
    QCOMPARE(received.headers.value("content-type"), QByteArray("text/plain"));
    // The engine does not put its own user agent on a PUT request.
    QVERIFY(received.headers.value("user-agent") != HttpEngine::userAgent());
}

// With access off, a request is answered inside the call with error 99 and never reaches the
// server.
void tst_HttpEngine::switchedOffAccessDeliversError99AtOnce()
{
    LocalHttpServer server;
    server.script(QStringLiteral("/x"), LocalHttpServer::Answer::ok("x"));
    const QString target = dir.filePath(QStringLiteral("never.bin"));
    Receiver receiver(QStringLiteral("r"), deliveries, nullptr, target);
    RecordingResponder boxes;
    // The scripted answer No makes enableHttp switch access off.
    boxes.answer({ MessageBox::No });
    engine->enableHttp();
    QVERIFY(!engine->internetAccess());

    engine->get(server.url(QStringLiteral("/x")), &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    // Delivered within the call, without a turn of the event loop.
    QCOMPARE(deliveries.size(), 1);
    QCOMPARE(deliveries.at(0).error, 99);
    // The refusal text tells the user where the setting lives. It contains a <br>, so it is meant
    // for rich text.
    QCOMPARE(deliveries.at(0).errorText,
        QStringLiteral("Internetzugriff ausgeschaltet!<br> siehe Menü - Einstellungen - Internetzugriff "));
    QCOMPARE(deliveries.at(0).url, server.url(QStringLiteral("/x")));
    // Nothing was fetched, so the body is empty.
    QVERIFY(deliveries.at(0).body.isEmpty());

    // A download is refused the same way, without retry and without a file.
    engine->get(server.url(QStringLiteral("/x")), target, &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    QCOMPARE(deliveries.size(), 2);
    QCOMPARE(deliveries.at(1).error, 99);
    // The refused download created no target file.
    QVERIFY(!QFileInfo::exists(target));
    // Neither request reached the server.
    QCOMPARE(server.requests().size(), 0);
}

// The box answer and the access expected after it. NoButton stands for a box closed without a
// choice, which counts as a refusal.
void tst_HttpEngine::enableHttpStoresAndAppliesAnswer_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("yes") << int(MessageBox::Yes) << true;
    QTest::newRow("no") << int(MessageBox::No) << false;
    QTest::newRow("closed") << int(MessageBox::NoButton) << false;
}

void tst_HttpEngine::enableHttpStoresAndAppliesAnswer()
{
    QFETCH(int, answer);
    QFETCH(bool, allowed);
    RecordingResponder boxes;
    // Start from the opposite, so that the answer visibly changes the switch.
    QSettings().setValue(QStringLiteral("HTTP_enabled"), !allowed);
    renewEngine();
    QCOMPARE(engine->internetAccess(), !allowed);

    boxes.answer({ MessageBox::StandardButton(answer) });
    engine->enableHttp();

    QCOMPARE(boxes.count(), 1);
    const MessageRequest &box = boxes.last();
    QCOMPARE(box.title, QStringLiteral("Internetzugriff"));
    QCOMPARE(box.icon, MessageBox::Critical);
    // Yes and No are offered, and No is the default, so just pressing Enter refuses access.
    QCOMPARE(box.buttons, MessageBox::Yes | MessageBox::No);
    QCOMPARE(box.defaultButton, MessageBox::No);
    QVERIFY(box.text.endsWith(QStringLiteral("Wollen Sie den <b>Internetzugriff</b> erlauben?")));
    QVERIFY(box.details.startsWith(QStringLiteral("Das Problem liegt an OpenSSL.")));
    // The details begin with the OpenSSL explanation and leave out the two text parts checked
    // here.
    QVERIFY(!box.details.contains(QStringLiteral("auskommentieren")));
    QVERIFY(!box.details.contains(QStringLiteral("# providers")));
    // The answer is both stored and applied to the running engine.
    QCOMPARE(QSettings().value(QStringLiteral("HTTP_enabled")).toBool(), allowed);
    QCOMPARE(engine->internetAccess(), allowed);
}

// disableHttp shows no box, switches off at once, and stores false.
void tst_HttpEngine::disableHttpAsksNothingAndSwitchesOff()
{
    LocalHttpServer server;
    server.script(QStringLiteral("/x"), LocalHttpServer::Answer::ok("x"));
    QVERIFY(engine->internetAccess());
    RecordingResponder boxes;

    engine->disableHttp();
    QCOMPARE(boxes.count(), 0);
    QVERIFY(!engine->internetAccess());
    // Stored as an explicit false rather than removed, because an absent setting means access
    // allowed.
    QVERIFY(QSettings().contains(QStringLiteral("HTTP_enabled")));
    QCOMPARE(QSettings().value(QStringLiteral("HTTP_enabled")).toBool(), false);

    // Off at once: the next request is refused without reaching the server.
    Receiver receiver(QStringLiteral("r"), deliveries, nullptr);
    engine->get(server.url(QStringLiteral("/x")), &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    QCOMPARE(deliveries.size(), 1);
    QCOMPARE(deliveries.at(0).error, 99);
    QCOMPARE(server.requests().size(), 0);

    // Switching off twice asks nothing either, and the next start stays off.
    engine->disableHttp();
    QCOMPARE(boxes.count(), 0);
    // A new engine reads the stored false and starts switched off.
    renewEngine();
    QVERIFY(!engine->internetAccess());
}

// The stored value, or QVariant() for none, and the access it must give at start.
void tst_HttpEngine::storedSettingDecidesAccessAtStart_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("absent") << QVariant() << true;
    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("false") << QVariant(false) << false;
}

void tst_HttpEngine::storedSettingDecidesAccessAtStart()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, allowed);
    LocalHttpServer server;
    server.script(QStringLiteral("/x"), LocalHttpServer::Answer::ok("x"));
    // An invalid QVariant means the setting stays absent, because init removed it.
    if (stored.isValid())
        QSettings().setValue(QStringLiteral("HTTP_enabled"), stored);
    // The engine reads the setting only when it is built, so it is built after the setting is
    // written.
    renewEngine();
    QCOMPARE(engine->internetAccess(), allowed);

    Receiver receiver(QStringLiteral("r"), deliveries, nullptr);
    engine->get(server.url(QStringLiteral("/x")), &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    // The refused request is already delivered within get, so QTRY passes at once in that case.
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.size(), 1, 10000);
    // 0 is NoError, and 99 is the switched-off refusal.
    QCOMPARE(deliveries.at(0).error, allowed ? 0 : 99);
    QCOMPARE(server.requests().size(), allowed ? 1 : 0);
}

void tst_HttpEngine::readsLocalFileWithoutScheme()
{
    const QString path = dir.filePath(QStringLiteral("local.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("local content\n");
    file.close();
    Receiver receiver(QStringLiteral("r"), deliveries, nullptr);

    // A plain path gives a URL without a scheme. The engine must still read it as a local file.
    const QUrl url(path);
    QVERIFY(url.scheme().isEmpty());
    engine->get(url, &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.size(), 1, 10000);

    QCOMPARE(deliveries.at(0).error, int(QNetworkReply::NoError));
    QCOMPARE(deliveries.at(0).body, QByteArray("local content\n"));
}

// Whether the test certificate is trusted, which host name the URL uses, and the expected error (0
// for success).
void tst_HttpEngine::httpsVerifiesCertificateAndHostName_data()
{
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("error");
    QTest::newRow("test certificate trusted") << true << QStringLiteral("127.0.0.1") << 0;
    // Without setTestCertificates only the system store is used, and the handshake fails against
    // the server's certificate.
    QTest::newRow("system store only") << false << QStringLiteral("127.0.0.1")
                                       << int(QNetworkReply::SslHandshakeFailedError);
    // The certificate is trusted, but the URL uses localhost: the expected failure shows the host
    // name is checked as well.
    QTest::newRow("trusted, other host name")
        << true << QStringLiteral("localhost") << int(QNetworkReply::SslHandshakeFailedError);
}

void tst_HttpEngine::httpsVerifiesCertificateAndHostName()
{
    QFETCH(bool, trusted);
    QFETCH(QString, host);
    QFETCH(int, error);
    LocalHttpServer server(LocalHttpServer::Https);
    QVERIFY2(server.isListening(), qPrintable(server.startError()));
    server.script(QStringLiteral("/secure"), LocalHttpServer::Answer::ok("secret"));
    Receiver receiver(QStringLiteral("r"), deliveries, nullptr);
    // One try, so a failed handshake is delivered at once instead of after retry pauses.
    engine->setMaxAttempts(1);
    if (trusted)
        engine->setTestCertificates({ LocalHttpServer::certificate() });
    QUrl url = server.url(QStringLiteral("/secure"));
    url.setHost(host);

    engine->get(url, &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.size(), 1, 10000);

    QCOMPARE(deliveries.at(0).error, error);
    QCOMPARE(deliveries.at(0).body, error ? QByteArray() : QByteArray("secret"));
    // A failed handshake ends before any HTTP request, so the server records none.
    QCOMPARE(server.requests().size(), error ? 0 : 1);
}

void tst_HttpEngine::httpsRedirectToPlainHttpIsNotFollowed()
{
    LocalHttpServer plain;
    plain.script(QStringLiteral("/insecure"), LocalHttpServer::Answer::ok("insecure"));
    LocalHttpServer secure(LocalHttpServer::Https);
    QVERIFY2(secure.isListening(), qPrintable(secure.startError()));
    // A 302 from HTTPS that points at plain HTTP.
    LocalHttpServer::Answer redirect = LocalHttpServer::Answer::withStatus(302);
    redirect.headers.append({ "Location", plain.url(QStringLiteral("/insecure")).toEncoded() });
    secure.script(QStringLiteral("/moved"), redirect);
    // The HTTPS server's certificate is trusted, so only the redirect decides the outcome.
    engine->setTestCertificates({ LocalHttpServer::certificate() });
    Receiver receiver(QStringLiteral("r"), deliveries, nullptr);

    engine->get(secure.url(QStringLiteral("/moved")), &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.size(), 1, 10000);

    // The 302 itself is delivered, with the first URL: the redirect was not followed.
    QCOMPARE(deliveries.at(0).status, 302);
    QCOMPARE(deliveries.at(0).url, secure.url(QStringLiteral("/moved")));
    QCOMPARE(secure.requests().size(), 1);
    // The plain server was never contacted.
    QCOMPARE(plain.requests().size(), 0);
}

// The transfer succeeds, but the final rename of the .part file fails. That failure must come back
// as FILEERROR.
void tst_HttpEngine::failedFinalRenameIsDeliveredWithFileError()
{
    LocalHttpServer server;
    const QByteArray body = patternBody(40000);
    // 40000 bytes in 8000-byte pieces 40 ms apart, so progress fires before the transfer ends.
    server.script(QStringLiteral("/file.bin"), LocalHttpServer::Answer::pieces(body, 8000, 40));
    const QString target = dir.filePath(QStringLiteral("renamed.bin"));
    Receiver receiver(QStringLiteral("r"), deliveries, nullptr, target);
    // Tests run as root, so a file mode would stop nothing: a folder takes the target's place instead.
    bool blocked = false;
    QObject context;
    // On the first progress report a folder takes the target's place, and it stays there until the
    // rename. blocked records that mkpath succeeded.
    connect(engine, &HttpEngine::downloadProgress, &context, [&blocked, target] {
        if (!blocked)
            blocked = QDir().mkpath(target);
    });

    engine->get(server.url(QStringLiteral("/file.bin")), target, &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.size(), 1, 10000);

    QVERIFY(blocked);
    const Delivery &delivery = deliveries.at(0);
    QCOMPARE(delivery.error, int(QNetworkReply::NoError));
    // The file error is set and names the target path.
    QVERIFY(delivery.fileError.isValid());
    QVERIFY(delivery.fileError.toString().contains(target));
    // The target is the folder, not a file.
    QVERIFY(!delivery.targetIsFile);
    QVERIFY(QFileInfo(target).isDir());
    // The .part file was removed even though the rename failed.
    QVERIFY(!delivery.partLeft);
    // Ended at once, with the program's number of tries: a second try would find the folder in its way.
    QCOMPARE(server.requests().size(), 1);
}

// After quit, the old engine sends nothing more, even when its pause timer fires. instance() then
// builds a new engine.
void tst_HttpEngine::quitDropsQueueAndForgetsInstance()
{
    LocalHttpServer server;
    // Stalls after sending part of the body, so the first request is still running when quit
    // comes.
    server.script(QStringLiteral("/stall"), LocalHttpServer::Answer::stall(patternBody(10000), 10));
    server.script(QStringLiteral("/waiting"), LocalHttpServer::Answer::ok("waiting"));
    Receiver receiver(QStringLiteral("r"), deliveries, nullptr);
    HttpEngine *old = engine;
    QSignalSpy finished(old, &HttpEngine::finished);

    old->get(server.url(QStringLiteral("/stall")), &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    old->get(server.url(QStringLiteral("/waiting")), &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    // Waits until the stalled request reached the server, so quit meets a running request and one
    // still queued.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 1, 10000);
    old->quit();

    // The old engine still exists, so a different address means a new engine.
    engine = HttpEngine::instance();
    QVERIFY(engine != old);
    // A caller that kept the old engine gets nothing sent any more.
    old->get(server.url(QStringLiteral("/waiting")), &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    // A queued request goes out when the pause runs out: the pause is not
    // running, and running out at once (as after its 100 ms) sends nothing.
    auto *pause = old->findChild<QTimer *>(QStringLiteral("nextRequestTimer"));
    QVERIFY(pause);
    QVERIFY(!pause->isActive());
    // Emits the timer's timeout as if the pause had run out.
    QVERIFY(QMetaObject::invokeMethod(pause, "timeout"));
    // Lets any queued handling run before the checks.
    QCoreApplication::processEvents();
    QVERIFY(deliveries.isEmpty());
    QCOMPARE(finished.count(), 0);
    // Still only the stalled request: nothing from the old queue went out.
    QCOMPARE(server.requests().size(), 1);
    // The old engine is no longer the instance, so cleanup's delete would not reach it.
    delete old;

    engine->get(server.url(QStringLiteral("/waiting")), &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.size(), 1, 10000);
    QCOMPARE(deliveries.at(0).body, QByteArray("waiting"));
    // The stalled request and the new engine's: nothing of the old queue went out.
    QCOMPARE(server.requests().size(), 2);
}

// Each row has an answer and the size limit passed to get. The rows cover an announced size, an
// unannounced one, and a huge answer with and without Content-Length.
void tst_HttpEngine::answersBeyondTheirLimitFail_data()
{
    QTest::addColumn<LocalHttpServer::Answer>("answer");
    QTest::addColumn<qint64>("limit");
    // 5000 bytes with Content-Length, over the 4096 limit: refusable from the header alone.
    QTest::newRow("announced over the limit") << LocalHttpServer::Answer::ok(patternBody(5000)) << qint64(4096);
    // 20000 bytes in 2000-byte pieces without Content-Length: the limit is only passed while
    // reading.
    LocalHttpServer::Answer unannounced = LocalHttpServer::Answer::pieces(patternBody(20000), 2000, 0);
    unannounced.omitLength = true;
    QTest::newRow("unannounced, over the limit") << unannounced << qint64(4096);
    // Ten gigabytes of short lines, as a hostile service might send for a version.
    LocalHttpServer::Answer huge = LocalHttpServer::Answer::huge("4.3.7\n", qint64(10) << 30);
    huge.omitLength = true;
    QTest::newRow("ten gigabytes") << huge << qint64(4096);
    // The same 10 GiB with its size announced, checked against the engine's default limit instead
    // of 4096.
    QTest::newRow("ten gigabytes announced")
        << LocalHttpServer::Answer::huge("4.3.7\n", qint64(10) << 30) << HttpEngine::defaultMaxBytes;
}

void tst_HttpEngine::answersBeyondTheirLimitFail()
{
    QFETCH(LocalHttpServer::Answer, answer);
    QFETCH(qint64, limit);
    LocalHttpServer server;
    server.script(QStringLiteral("/big"), answer);
    server.script(QStringLiteral("/after"), LocalHttpServer::Answer::ok("next"));
    Receiver receiver(QStringLiteral("r"), deliveries, nullptr);

    // The limit is the last argument of get. Requests without one use the engine's default.
    engine->get(server.url(QStringLiteral("/big")), &receiver, SLOT(dataFromHttp(QNetworkReply *)), limit);
    engine->get(server.url(QStringLiteral("/after")), &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.size(), 2, 20000);

    const Delivery &refused = deliveries.at(0);
    // A refused size is UnknownContentError, with an empty body.
    QCOMPARE(refused.error, int(QNetworkReply::UnknownContentError));
    QVERIFY2(refused.errorText.contains(QStringLiteral("zu groß")), qPrintable(refused.errorText));
    QVERIFY(refused.body.isEmpty());
    // Too large stays too large: no second try, and the queue goes on. Counted by path: Qt's own HTTP layer
    // may send the next request again on a connection the server closed under it, which is not a second try.
    int tries = 0;
    for (const LocalHttpServer::Received &request : server.requests())
        tries += request.path == QByteArray("/big") ? 1 : 0;
    QCOMPARE(tries, 1);
    QCOMPARE(deliveries.at(1).body, QByteArray("next"));
    // The refusal came long before the end of a huge answer.
    QVERIFY2(server.fillerSent() < kSentBeforeTheCut, qPrintable(QString::number(server.fillerSent())));
}

// One byte every 100 ms never leaves 5000 ms of silence, so only the 1500 ms deadline on the whole
// request can end it.
void tst_HttpEngine::drippingServerEndsAtTheDeadline()
{
    LocalHttpServer server;
    // One byte every 100 ms for a minute: never idle long enough for the time-out.
    server.script(QStringLiteral("/drip"), LocalHttpServer::Answer::pieces(patternBody(600), 1, 100));
    Receiver receiver(QStringLiteral("r"), deliveries, nullptr);
    engine->setTimeout(5000);
    engine->setDeadline(1500);
    // One try, so the first deadline gives the only delivery.
    engine->setMaxAttempts(1);

    engine->get(server.url(QStringLiteral("/drip")), &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.size(), 1, 20000);
    // The deadline is reported as TimeoutError, with text saying the answer did not arrive in
    // time.
    QCOMPARE(deliveries.at(0).error, int(QNetworkReply::TimeoutError));
    QVERIFY2(
        deliveries.at(0).errorText.contains(QStringLiteral("rechtzeitig")), qPrintable(deliveries.at(0).errorText));
    QVERIFY(deliveries.at(0).body.isEmpty());
}

// Redirect statuses and 304, for a page and for a download. None of them counts as success.
void tst_HttpEngine::statusOutside2xxIsAFailure_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("download");
    QTest::newRow("301 page") << 301 << false;
    QTest::newRow("302 page as a download") << 302 << true;
    QTest::newRow("304") << 304 << false;
}

void tst_HttpEngine::statusOutside2xxIsAFailure()
{
    QFETCH(int, status);
    QFETCH(bool, download);
    LocalHttpServer server;
    // A body with a version-like text, which must not be delivered as content.
    LocalHttpServer::Answer moved = LocalHttpServer::Answer::withStatus(status, "<html>4.3.9 moved</html>");
    // Points at a path that has no scripted answer. The single recorded request shows the redirect
    // was not followed.
    moved.headers.append({ "Location", server.url(QStringLiteral("/elsewhere")).toEncoded() });
    server.script(QStringLiteral("/moved"), moved);
    const QString target = dir.filePath(QStringLiteral("moved.bin"));
    Receiver receiver(QStringLiteral("r"), deliveries, nullptr, download ? target : QString());

    if (download)
        engine->get(server.url(QStringLiteral("/moved")), target, &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    else
        engine->get(server.url(QStringLiteral("/moved")), &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.size(), 1, 10000);

    const Delivery &delivery = deliveries.at(0);
    QVERIFY(delivery.error != int(QNetworkReply::NoError));
    QCOMPARE(delivery.status, status);
    // The error text names the status, for example 301.
    QVERIFY2(delivery.errorText.contains(QString::number(status)), qPrintable(delivery.errorText));
    QVERIFY(delivery.body.isEmpty());
    QCOMPARE(server.requests().size(), 1);
    if (download) {
        // A download with a failing status leaves neither a target file nor a .part file.
        QVERIFY(!delivery.targetIsFile);
        QVERIFY(!delivery.partLeft);
    }
}

// Answers larger than the 20000 bytes set with limitDownload: without Content-Length, with a
// 60000-byte Content-Length, and 10 GiB without one.
void tst_HttpEngine::downloadBeyondAnnouncedSizeLeavesNothing_data()
{
    QTest::addColumn<LocalHttpServer::Answer>("answer");
    LocalHttpServer::Answer unannounced = LocalHttpServer::Answer::pieces(patternBody(60000), 6000, 0);
    unannounced.omitLength = true;
    QTest::newRow("without Content-Length") << unannounced;
    QTest::newRow("announced larger") << LocalHttpServer::Answer::ok(patternBody(60000));
    LocalHttpServer::Answer endless = LocalHttpServer::Answer::huge(patternBody(100), qint64(10) << 30);
    endless.omitLength = true;
    QTest::newRow("ten gigabytes") << endless;
}

void tst_HttpEngine::downloadBeyondAnnouncedSizeLeavesNothing()
{
    QFETCH(LocalHttpServer::Answer, answer);
    LocalHttpServer server;
    server.script(QStringLiteral("/setup.bin"), answer);
    const QString target = dir.filePath(QStringLiteral("setup.bin"));
    Receiver receiver(QStringLiteral("r"), deliveries, nullptr, target);
    // Two tries are allowed, but a single recorded request shows an oversized download is not
    // tried again.
    engine->setMaxAttempts(2);

    engine->get(server.url(QStringLiteral("/setup.bin")), target, &receiver, SLOT(dataFromHttp(QNetworkReply *)));
    // The check file said 20000 bytes.
    engine->limitDownload(target, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(deliveries.size(), 1, 20000);

    const Delivery &delivery = deliveries.at(0);
    // Going over the limit is UnknownContentError. Neither the target nor a .part file is left.
    QCOMPARE(delivery.error, int(QNetworkReply::UnknownContentError));
    QVERIFY(!delivery.targetIsFile);
    QVERIFY(!delivery.partLeft);
    QCOMPARE(server.requests().size(), 1);
    // The answer was cut, not read to its end.
    QVERIFY2(server.fillerSent() < kSentBeforeTheCut, qPrintable(QString::number(server.fillerSent())));
}

// Each row has an answer, the bytes a file may reach, and whether the disk fills only after the
// transfer.
void tst_HttpEngine::fullDiskNamesTheReason_data()
{
    QTest::addColumn<LocalHttpServer::Answer>("answer");
    // Bytes a file may have before the disk is full.
    QTest::addColumn<int>("room");
    // The disk fills with the rest written after the transfer: the reason comes as the file error.
    QTest::addColumn<bool>("atTheEnd");
    const QByteArray body = patternBody(200000);
    // 200000 bytes in 8192-byte pieces 5 ms apart, so the 16 KiB limit is reached while the answer
    // is still running.
    QTest::newRow("in pieces while the answer runs")
        << LocalHttpServer::Answer::pieces(body, 8192, 5) << 16 * 1024 << false;
    // Faster than the reply reports progress: its last report, after it has ended, brings the whole answer.
    QTest::newRow("whole answer after the reply ended") << LocalHttpServer::Answer::ok(body) << 16 * 1024 << false;
    // Below one piece: all of it is written once the transfer is over.
    QTest::newRow("short answer at the end") << LocalHttpServer::Answer::ok(body.left(3000)) << 1024 << true;
}

void tst_HttpEngine::fullDiskNamesTheReason()
{
    QFETCH(LocalHttpServer::Answer, answer);
    QFETCH(int, room);
    QFETCH(bool, atTheEnd);
    LocalHttpServer server;
    server.script(QStringLiteral("/setup.bin"), answer);
    const QString target = dir.filePath(QStringLiteral("full.bin"));
    Receiver receiver(QStringLiteral("r"), deliveries, nullptr, target);
    QTemporaryDir probe;
    QVERIFY(probe.isValid());

    QString reason;
    bool delivered = false;
    {
        // Limits the size of files the process may write. It applies only inside this block, so
        // the checks and cleanup afterwards can write freely.
        FileSizeLimit limit { rlim_t(room) };
        QVERIFY(limit.active);
        // The reason is looked up in a separate temporary folder under the same limit, so the
        // download target is not touched.
        reason = FileSizeLimit::reasonIn(probe.path(), rlim_t(room));
        engine->get(server.url(QStringLiteral("/setup.bin")), target, &receiver, SLOT(dataFromHttp(QNetworkReply *)));
        // Waits inside the block, so the whole transfer and its writes run under the limit.
        delivered = QTest::qWaitFor([this] { return !deliveries.isEmpty(); }, 20000);
    }

    QVERIFY(!reason.isEmpty());
    QVERIFY(delivered);
    QCOMPARE(deliveries.size(), 1);
    const Delivery &delivery = deliveries.at(0);
    if (atTheEnd) {
        // The transfer itself went well; the file did not.
        QCOMPARE(delivery.error, int(QNetworkReply::NoError));
        // At the end, the transfer reports success, and the system's reason comes back in
        // FILEERROR.
        QVERIFY2(delivery.fileError.toString().contains(reason), qPrintable(delivery.fileError.toString()));
    } else {
        // During the transfer, the reply itself fails. Its text must carry the system's reason,
        // not the generic cancel message.
        QVERIFY(delivery.error != int(QNetworkReply::NoError));
        // The system's reason, not "Operation canceled".
        QVERIFY2(delivery.errorText.contains(reason), qPrintable(delivery.errorText));
        QVERIFY(!delivery.errorText.contains(QStringLiteral("canceled")));
    }
    // Neither the target nor a .part file is left in either case.
    QVERIFY(!delivery.targetIsFile);
    QVERIFY(!delivery.partLeft);
    // A full disk stays full: not tried again.
    QCOMPARE(server.requests().size(), 1);
}

// Builds the test program's main function for this class. The .moc include below provides the
// meta-object code for the Q_OBJECT classes declared in this file.
ZELMO_TEST_MAIN(tst_HttpEngine)
#include "tst_HttpEngine.moc"
