#include "db/ProgramModule.h"

#include "db/DbLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>

namespace {

/** A module loaded: its library and the interface it answered. */
struct Loaded
{
    QLibrary *library = nullptr;
    void *entry = nullptr;
};

/** Every module loaded, by name. */
QHash<QByteArray, Loaded> &loadedModules()
{
    // Never freed, nor are the modules unloaded: their objects may live until the process ends.
    static auto *modules = new QHash<QByteArray, Loaded>;
    return *modules;
}

QStringList &setFolders()
{
    static QStringList folders;
    return folders;
}

} // namespace

QString ProgramModule::fileName(const char *name)
{
    return QStringLiteral("libzelmo_%1.so").arg(QLatin1String(name));
}

QStringList ProgramModule::searchFolders()
{
    if (!setFolders().isEmpty())
        return setFolders();
    // Linux names the running program file here, with or without an application object.
    return QStringList { QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath() };
}

void ProgramModule::setSearchFolders(const QStringList &folders)
{
    setFolders() = folders;
}

bool ProgramModule::isLoaded(const char *name)
{
    return loadedModules().contains(QByteArray(name));
}

void *ProgramModule::entry(const char *name, QString *error)
{
    QHash<QByteArray, Loaded> &modules = loadedModules();
    const auto found = modules.constFind(QByteArray(name));
    if (found != modules.constEnd())
        return found->entry;

    const QString file = fileName(name);
    QString reason
        = QCoreApplication::translate("ProgramModule", "Das Programmteil %1 fehlt neben dem Programm.").arg(file);
    for (const QString &folder : searchFolders()) {
        const QString path = QDir(folder).filePath(file);
        if (!QFileInfo(path).isFile())
            continue;
        auto *library = new QLibrary(path);
        using Entry = void *(*)();
        const auto function = library->load() ? reinterpret_cast<Entry>(library->resolve("zelmoModule")) : nullptr;
        void *interface = function ? function() : nullptr;
        if (!interface) {
            qCWarning(zelmoDb).noquote() << "module" << path << "cannot be used:" << library->errorString();
            reason = QCoreApplication::translate("ProgramModule", "Das Programmteil %1 lässt sich nicht laden: %2")
                         .arg(path, library->errorString());
            delete library;
            break;
        }
        modules.insert(QByteArray(name), Loaded { library, interface });
        return interface;
    }
    if (error)
        *error = reason;
    return nullptr;
}
