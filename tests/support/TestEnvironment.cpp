#include "TestEnvironment.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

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
    QDir(m_dir.path()).mkpath(QStringLiteral(".config"));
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

void strictHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg
        && (message.contains(QLatin1String("No such signal")) || message.contains(QLatin1String("No such slot"))
            || message.contains(QLatin1String("QObject::connect")))) {
        std::fprintf(stderr, "FAIL! connection warning: %s\n", qPrintable(message));
        std::fflush(stderr);
        std::abort();
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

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
