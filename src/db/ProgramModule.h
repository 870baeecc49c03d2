#ifndef PROGRAMMODULE_H
#define PROGRAMMODULE_H

#include <QString>
#include <QStringList>

/**
 * A part of the program built as a module beside it ("libzelmo_<name>.so"),
 * loaded at its first use: the libraries behind a sound, a workbook import
 * and the like are not loaded by a start that never calls them (ELF loads
 * every library a program names at its start). A module exports one function,
 * `extern "C" void *zelmoModule()`, which answers the interface its user
 * declares; the module stays loaded until the process ends. Used from the GUI
 * thread only.
 */
class ProgramModule
{
public:
    /**
     * The interface of the named module, loaded now when it is not yet; null
     * when it is missing or broken, with the reason for the user in error
     * (German) when given.
     */
    template<typename Interface> static Interface *load(const char *name, QString *error = nullptr)
    {
        return static_cast<Interface *>(entry(name, error));
    }

    /** Whether the named module is loaded in this process (by this class or otherwise). */
    static bool isLoaded(const char *name);
    /** The module's file name, "libzelmo_<name>.so". */
    static QString fileName(const char *name);
    /** The folders searched, in order: the running program's own, unless others were set. */
    static QStringList searchFolders();
    /** Searches these folders in place of the program's own (a test's); empty restores the default. */
    static void setSearchFolders(const QStringList &folders);

private:
    static void *entry(const char *name, QString *error);
};

#endif
