#ifndef PROGRAMMODULE_H
#define PROGRAMMODULE_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

/**
 * A part of the program built as a module beside it ("libzelmo_<name>.so"),
 * loaded at its first use: the libraries behind a sound, a workbook import
 * and the like are not loaded by a start that never calls them (ELF loads
 * every library a program names at its start). A module is loaded only when
 * its file is the one built with this program (the size and SHA-256 the
 * build recorded): the loader maps a truncated file and dies at the first
 * page past its end, and a module of another build may serve another table
 * of functions. The file checked is the file loaded: it is opened once, its
 * bytes are checked through that descriptor and the loader is given the same
 * open file, so no subfolder a loader searches (haswell/, glibc-hwcaps/...)
 * and no file renamed into place meanwhile can bring another. It then answers
 * the interface it serves by name and version (db/ModuleEntry.h), which must
 * be those its user declares. A module stays loaded, and its file open,
 * until the process ends. Used from the GUI thread only.
 */
class ProgramModule
{
public:
    /** What the build recorded of a module it made: its file's size and the SHA-256 of its bytes, in hex. */
    struct Record
    {
        QByteArray name;
        qint64 size = 0;
        QByteArray sha256;
    };

    /**
     * The interface of the named module, loaded now when it is not yet; null
     * when it is missing, broken or of another build or interface, with the
     * reason for the user in error (German) when given.
     */
    template<typename Interface> static Interface *load(const char *name, QString *error = nullptr)
    {
        return static_cast<Interface *>(entry(name, Interface::moduleInterface, Interface::moduleVersion, error));
    }

    /** Whether the named module is loaded in this process (by this class). */
    static bool isLoaded(const char *name);
    /** The module's file name, "libzelmo_<name>.so". */
    static QString fileName(const char *name);
    /** The folders searched, in order: the running program's own, unless others were set. */
    static QStringList searchFolders();
    /**
     * Searches these folders in place of the program's own (a test's); empty
     * restores the default. A module refused before is looked at anew.
     */
    static void setSearchFolders(const QStringList &folders);
    /** The records a module file is checked against: the build's, unless others were set. */
    static QList<Record> records();
    /**
     * Checks against these in place of the build's records (a test's, for a
     * module file it made); empty restores them. A module refused before is
     * looked at anew.
     */
    static void setRecords(const QList<Record> &records);

private:
    static void *entry(const char *name, const char *interfaceName, int interfaceVersion, QString *error);
    /** The records written by the build (ModuleRecords.cmake). */
    static QList<Record> builtRecords();
};

#endif
