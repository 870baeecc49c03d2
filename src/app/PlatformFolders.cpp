/*
 * Gives the local application-data folder and a Windows version code; windowsVersion returns a
 * value set through setWindowsVersion before asking the system.
 */
#include "app/PlatformFolders.h"

#include <QDir>
#include <QOperatingSystemVersion>
#include <QStandardPaths>

namespace {

// A function-local static holds the replacement; -1 means none is set.
int &versionOverride()
{
    static int version = -1;
    return version;
}

} // namespace

QString PlatformFolders::localAppData()
{
#ifdef Q_OS_WIN
    return QDir::homePath() + QStringLiteral("/AppData/Local");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
}

int PlatformFolders::windowsVersion()
{
    if (versionOverride() >= 0)
        return versionOverride();
    const QOperatingSystemVersion system = QOperatingSystemVersion::current();
    if (system.type() != QOperatingSystemVersion::Windows)
        return 0;
    // Checked newest first: Windows 10 also passes the Windows 7 test, so a reversed order would
    // give 0x90.
    if (system >= QOperatingSystemVersion::Windows10)
        return 0xc0;
    if (system >= QOperatingSystemVersion::Windows8_1)
        return 0xb0;
    if (system >= QOperatingSystemVersion::Windows8)
        return 0xa0;
    if (system >= QOperatingSystemVersion::Windows7)
        return 0x90;
    // Below Windows 7, major version 6 gives 0x80 and anything older 0x30.
    return system.majorVersion() >= 6 ? 0x80 : 0x30;
}

void PlatformFolders::setWindowsVersion(int version)
{
    versionOverride() = version;
}
