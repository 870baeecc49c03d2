#ifndef PLATFORMFOLDERS_H
#define PLATFORMFOLDERS_H

#include <QString>

/**
 * What the data file's location needs of the operating system: the user's
 * local application-data folder ("AppData/Local" under the home folder on
 * Windows, the user's data folder elsewhere) and the Windows version in the
 * numbering of QSysInfo's old WinVersion values (0x80 Vista, 0x90 Windows 7,
 * 0xa0 Windows 8, 0xb0 Windows 8.1, 0xc0 Windows 10; 0 off Windows).
 */
class PlatformFolders
{
public:
    static QString localAppData();
    static int windowsVersion();
    /** Replaces the Windows version (tests of the Windows roads); -1 restores the system's. */
    static void setWindowsVersion(int version);
};

#endif
