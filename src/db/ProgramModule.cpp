#include "db/ProgramModule.h"

#include "db/DbLog.h"
#include "db/ModuleEntry.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/** A module loaded: the loader's handle, the open file it was loaded from, its path and what it answered. */
struct Loaded
{
    void *handle = nullptr;
    int descriptor = -1;
    QString path;
    ModuleEntry entry {};
};

/** Every module loaded, by name. */
QHash<QByteArray, Loaded> &loadedModules()
{
    // Never freed, nor are the modules unloaded: their objects may live until the process ends.
    static auto *modules = new QHash<QByteArray, Loaded>;
    return *modules;
}

/**
 * Why a module found was not loaded, by name: a broken file is read once a
 * process, not again at every sound of the routine clock.
 */
QHash<QByteArray, QString> &refusedModules()
{
    static QHash<QByteArray, QString> refused;
    return refused;
}

QStringList &setFolders()
{
    static QStringList folders;
    return folders;
}

QList<ProgramModule::Record> &setRecordList()
{
    static QList<ProgramModule::Record> records;
    return records;
}

QString broken()
{
    return QCoreApplication::translate("ProgramModule", "es ist beschädigt.");
}

QString ofAnotherVersion()
{
    return QCoreApplication::translate("ProgramModule", "es gehört nicht zu dieser Programmversion.");
}

QString cannotLoad(const QString &path, const QString &reason)
{
    return QCoreApplication::translate("ProgramModule", "Das Programmteil %1 lässt sich nicht laden: %2")
        .arg(path, reason);
}

/**
 * Whether header starts an ELF file whose section header table ends at the
 * file's end, where the linker writes it: such a file was not cut short.
 */
bool wholeElf(const QByteArray &header, qint64 size)
{
    // ELF's magic number: 0x7f, then "ELF".
    static const QByteArray elfMagic = QByteArray::fromHex("7f454c46");
    if (header.size() < 64 || !header.startsWith(elfMagic))
        return false;
    const bool bigEndian = header.at(5) == 2;
    const auto field = [&header, bigEndian](int offset, int bytes) {
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | quint8(header.at(offset + (bigEndian ? i : bytes - 1 - i)));
        return value;
    };
    quint64 tableOffset = 0;
    quint64 entrySize = 0;
    quint64 entries = 0;
    if (header.at(4) == 2) {
        tableOffset = field(0x28, 8);
        entrySize = field(0x3a, 2);
        entries = field(0x3c, 2);
    } else if (header.at(4) == 1) {
        tableOffset = field(0x20, 4);
        entrySize = field(0x2e, 2);
        entries = field(0x30, 2);
    } else {
        return false;
    }
    return entries > 0 && tableOffset <= quint64(size) && entrySize * entries == quint64(size) - tableOffset;
}

/**
 * Why the open file cannot be the module the build recorded (its German
 * reason); empty when it is that module. Read before the loader sees it: a
 * file cut short is mapped all the same, and the first page past its end
 * kills the process when touched.
 */
QString refusalOf(int descriptor, const QString &path, const ProgramModule::Record *record)
{
    const QString unreadable = QCoreApplication::translate("ProgramModule", "es lässt sich nicht lesen.");
    struct stat status = {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0) {
        qCWarning(zelmoDb).noquote() << "module" << path << "cannot be read:" << std::strerror(errno);
        return unreadable;
    }
    if (!S_ISREG(status.st_mode)) {
        qCWarning(zelmoDb).noquote() << "module" << path << "is no file";
        return broken();
    }
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        qCWarning(zelmoDb).noquote() << "module" << path << "cannot be read:" << file.errorString();
        return unreadable;
    }
    const qint64 size = status.st_size;
    const QByteArray header = file.read(64);
    // A whole library of another size is another build's; one of the recorded size, or no whole library, is damaged.
    const bool whole = wholeElf(header, size);
    if (!record) {
        qCWarning(zelmoDb).noquote() << "module" << path << "was not built with this program";
        return whole ? ofAnotherVersion() : broken();
    }
    if (size != record->size) {
        qCWarning(zelmoDb).noquote() << "module" << path << "has" << size << "bytes, built with" << record->size;
        return whole ? ofAnotherVersion() : broken();
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(header);
    if (!hash.addData(&file) || file.pos() != size) {
        qCWarning(zelmoDb).noquote() << "module" << path << "cannot be read:" << file.errorString();
        return unreadable;
    }
    if (hash.result().toHex() != record->sha256) {
        qCWarning(zelmoDb).noquote() << "module" << path << "differs from the one built with this program";
        return broken();
    }
    return QString();
}

/**
 * The loader's object of handle when it is the open file descriptor refers
 * to, null otherwise: the loader hands back an object loaded before from the
 * same file under another name, which is the same file only while that name
 * still leads to it.
 */
link_map *objectFrom(void *handle, int descriptor)
{
    link_map *object = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &object) != 0 || !object || !object->l_name)
        return nullptr;
    struct stat loaded = {};
    struct stat checked = {};
    if (::stat(object->l_name, &loaded) != 0 || ::fstat(descriptor, &checked) != 0 || loaded.st_dev != checked.st_dev
        || loaded.st_ino != checked.st_ino)
        return nullptr;
    return object;
}

/** Whether address lies in object: a look-up by handle also searches the libraries the object names. */
bool liesIn(void *address, const link_map *object)
{
    Dl_info info = {};
    void *holder = nullptr;
    return address && dladdr1(address, &info, &holder, RTLD_DL_LINKMAP) != 0 && holder == object;
}

/** The record of the named module; null when the build made none of that name. */
const ProgramModule::Record *recordOf(const QList<ProgramModule::Record> &records, const QByteArray &name)
{
    for (const ProgramModule::Record &record : records) {
        if (record.name == name)
            return &record;
    }
    return nullptr;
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
    refusedModules().clear();
}

QList<ProgramModule::Record> ProgramModule::records()
{
    return setRecordList().isEmpty() ? builtRecords() : setRecordList();
}

void ProgramModule::setRecords(const QList<Record> &records)
{
    setRecordList() = records;
    refusedModules().clear();
}

bool ProgramModule::isLoaded(const char *name)
{
    return loadedModules().contains(QByteArray(name));
}

void *ProgramModule::entry(const char *name, const char *interfaceName, int interfaceVersion, QString *error)
{
    const QByteArray key(name);
    QHash<QByteArray, Loaded> &modules = loadedModules();
    auto found = modules.constFind(key);
    QString reason = refusedModules().value(key);
    if (found == modules.constEnd() && reason.isEmpty()) {
        const QString file = fileName(name);
        reason
            = QCoreApplication::translate("ProgramModule", "Das Programmteil %1 fehlt neben dem Programm.").arg(file);
        const QList<Record> known = records();
        for (const QString &folder : searchFolders()) {
            const QString path = QDir(folder).filePath(file);
            if (!QFileInfo(path).isFile())
                continue;
            // Opened once: the bytes checked are read from this file, and the loader is given this same file by its
            // descriptor. Given a path, it may map another: Qt's library loader tries subfolders such as haswell/
            // before the path named, and a file renamed into place after the check would be mapped unchecked.
            // Not blocking: a pipe swapped in for the file is refused, not waited on.
            const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            const QString refusal = refusalOf(descriptor, path, recordOf(known, key));
            if (!refusal.isEmpty()) {
                if (descriptor >= 0)
                    ::close(descriptor);
                reason = cannotLoad(path, refusal);
                refusedModules().insert(key, reason);
                break;
            }
            // A name with a slash is opened as it is, never searched for. Named by this process's number rather
            // than /proc/self: the loader keeps the name, and a debugger or the sanitizers' symbolizer opens it
            // from a process of its own. The module finds no library beside it ($ORIGIN would name the fd
            // folder): it links system libraries only.
            const QByteArray opened
                = "/proc/" + QByteArray::number(qint64(::getpid())) + "/fd/" + QByteArray::number(descriptor);
            void *handle = dlopen(opened.constData(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const QString loaderError = QString::fromLocal8Bit(dlerror());
                qCWarning(zelmoDb).noquote() << "module" << path << "cannot be loaded:" << loaderError;
                ::close(descriptor);
                reason = cannotLoad(path,
                    QCoreApplication::translate("ProgramModule", "das System lädt es nicht (%1).").arg(loaderError));
                refusedModules().insert(key, reason);
                break;
            }
            // Kept open while the module stays loaded: the loader knows it by this name, and another file opened
            // under the same number would be taken for it.
            const link_map *object = objectFrom(handle, descriptor);
            if (!object) {
                qCWarning(zelmoDb).noquote() << "module" << path << "was not the file loaded";
                reason = cannotLoad(path,
                    QCoreApplication::translate(
                        "ProgramModule", "es wurde beim Laden gegen eine andere Datei getauscht."));
                refusedModules().insert(key, reason);
                break;
            }
            void *function = dlsym(handle, "zelmoModuleEntry");
            using Entry = const ModuleEntry *(*)();
            const ModuleEntry *answered = liesIn(function, object) ? reinterpret_cast<Entry>(function)() : nullptr;
            if (!answered || answered->magic != ModuleEntry::currentMagic || !answered->interfaceName
                || !answered->object) {
                qCWarning(zelmoDb).noquote() << "module" << path << "answers no entry of this program's kind";
                // Loaded, but without an entry of this program's kind: built for another one.
                reason = cannotLoad(path, ofAnotherVersion());
                refusedModules().insert(key, reason);
                break;
            }
            found = modules.insert(key, Loaded { handle, descriptor, path, *answered });
            break;
        }
    }
    if (found != modules.constEnd()) {
        const ModuleEntry &answered = found->entry;
        if (std::strcmp(answered.interfaceName, interfaceName) == 0 && answered.interfaceVersion == interfaceVersion)
            return answered.object;
        qCWarning(zelmoDb).noquote() << "module" << found->path << "serves" << answered.interfaceName
                                     << answered.interfaceVersion << "in place of" << interfaceName << interfaceVersion;
        reason = cannotLoad(found->path, ofAnotherVersion());
    }
    if (error)
        *error = reason;
    return nullptr;
}
