#include "TestEnvironment.h"

#include "SqlFailures.h"
#include "TestFailure.h"

#include "db/TuvoWait.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

TestEnvironment::TestEnvironment() : m_dir(QDir::tempPath() + QStringLiteral("/zelmo-test-XXXXXX"))
{
    const QByteArray home = m_dir.path().toUtf8();
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    // The runtime folder holds the program's socket and log: private, as the desktop makes it.
    qputenv("XDG_RUNTIME_DIR", home + "/.runtime");
    QDir(m_dir.path()).mkpath(QStringLiteral(".config"));
    QDir(m_dir.path()).mkpath(QStringLiteral(".runtime"));
    QFile::setPermissions(m_dir.filePath(QStringLiteral(".runtime")),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path() + QStringLiteral("/.config"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path() + QStringLiteral("/.config"));
    QCoreApplication::setOrganizationName(QStringLiteral("ViLo_Zelmo_Test"));
    QCoreApplication::setApplicationName(QStringLiteral("ZelmoTronveltTest"));
}

TestEnvironment::~TestEnvironment() = default;

QString TestEnvironment::home() const
{
    return m_dir.path();
}

QString TestEnvironment::path(const QString &name) const
{
    return m_dir.filePath(name);
}

namespace {

QtMessageHandler previousHandler = nullptr;

struct ExpectedWarning
{
    QByteArray test;
    QRegularExpression pattern;
};
QList<ExpectedWarning> expectedWarnings;
// Test functions (with their data row) that break tables on purpose.
QList<QByteArray> failingSqlTests;

/** The running test function and data row, empty outside test functions. */
QByteArray currentTest()
{
    const char *function = QTest::currentTestFunction();
    if (!function)
        return QByteArray();
    const char *tag = QTest::currentDataTag();
    return QByteArray(function) + '/' + (tag ? tag : "");
}

/** True when the running test announced this warning one by one; the announcement is used up. */
bool takeExpected(const QString &message)
{
    const QByteArray test = currentTest();
    for (int i = 0; i < expectedWarnings.size(); ++i) {
        if (expectedWarnings.at(i).test == test && expectedWarnings.at(i).pattern.match(message).hasMatch()) {
            expectedWarnings.removeAt(i);
            return true;
        }
    }
    return false;
}

/** True when the running test announced this SQL failure, one by one or all of them. */
bool takeExpectedSql(const QString &message)
{
    return failingSqlTests.contains(currentTest()) || takeExpected(message);
}

void strictHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg
        && (message.contains(QLatin1String("No such signal")) || message.contains(QLatin1String("No such slot"))
            || message.contains(QLatin1String("QObject::connect")))) {
        std::fprintf(stderr, "FAIL! connection warning: %s\n", qPrintable(message));
        std::fflush(stderr);
        std::abort();
    }
    // A statement that fails where no test expects it is a fault, even when the
    // code under test copes with it: the log would hide it.
    if (type == QtWarningMsg && message.startsWith(QLatin1String("SQL FAILED")) && !takeExpectedSql(message)) {
        failTest(QStringLiteral("unannounced SQL failure: ") + message);
    }
    // Another program would wait on the file for as long as the user takes.
    if (type == QtWarningMsg && message.startsWith(QLatin1String("the user is asked while the program holds a file"))
        && !takeExpected(message)) {
        failTest(QStringLiteral("file held while the user is asked: ") + message);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

void expectSqlFailure(const QRegularExpression &pattern)
{
    expectedWarnings.append({ currentTest(), pattern });
    QTest::ignoreMessage(QtWarningMsg, pattern);
}

void expectHeldWhileAsking(const QRegularExpression &pattern)
{
    expectedWarnings.append({ currentTest(), pattern });
    QTest::ignoreMessage(QtWarningMsg, pattern);
}

void announceSqlFailures()
{
    failingSqlTests.append(currentTest());
}

void installStrictMessageHandler()
{
    previousHandler = qInstallMessageHandler(strictHandler);
}

void beginPlatformSetup()
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
}

void endPlatformSetup()
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
}

namespace {

/** Waits for deleteLater: its end starts the next turn, and another takes its place. */
class TurnMarker : public QObject
{
public:
    // Owned by the application, so that the last one goes with it.
    TurnMarker() : QObject(QCoreApplication::instance()) { deleteLater(); }
    ~TurnMarker() override
    {
        TuvoWait::newTurn();
        if (QCoreApplication::instance() && !QCoreApplication::closingDown())
            new TurnMarker;
    }
};

} // namespace

void installTurnPerTestFunction()
{
    new TurnMarker;
}
