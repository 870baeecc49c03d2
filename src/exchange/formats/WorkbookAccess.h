#ifndef WORKBOOKACCESS_H
#define WORKBOOKACCESS_H

#include <QtGlobal>

#include <memory>

class QByteArray;
class QIODevice;
class QString;

/**
 * The entries of a zip archive (an XLSX package) as the workbook module reads
 * them with QuaZip. Names are UTF-8; the limits are the caller's to keep.
 */
class ZipArchive
{
public:
    virtual ~ZipArchive() = default;

    /** Opens the zip in the device (which must outlive the archive); false when it is none. */
    virtual bool open(QIODevice *device) = 0;
    /** The count of entries the zip's end record declares. */
    virtual int declaredEntries() = 0;
    /** Moves to the first, then the next entry of the directory; false at its end or a broken entry. */
    virtual bool goToFirstEntry() = 0;
    virtual bool goToNextEntry() = 0;
    /** The name of the entry moved to. */
    virtual QString currentName() = 0;
    /** Whether the archive met no error so far (a walk that ended early did). */
    virtual bool intact() = 0;
    /** Moves to the entry of exactly that name; false when there is none. */
    virtual bool selectEntry(const QString &name) = 0;
    /** The size the selected entry declares, uncompressed; false when its header cannot be read. */
    virtual bool declaredSize(quint64 &size) = 0;
    /** Opens the selected entry for reading; false when it cannot be. */
    virtual bool openEntry() = 0;
    /** Reads up to size bytes of the open entry: 0 at its end, -1 on an error. */
    virtual qint64 readEntry(char *buffer, qint64 size) = 0;
    /** Closes the open entry; false when it was damaged (its check sum did not match). */
    virtual bool closeEntry() = 0;
};

/**
 * An OLE2 compound file (an XLS workbook) as the workbook module reads it
 * with libgsf: one stream of it at a time, read in pieces.
 */
class CompoundFile
{
public:
    virtual ~CompoundFile() = default;

    /** Opens the compound file; false with the reason (for the log) when it cannot be read or is none. */
    virtual bool openFile(const QString &fileName, QString &error) = 0;
    /** The same for the bytes of a compound file, which must outlive the object. */
    virtual bool openData(const QByteArray &data, QString &error) = 0;
    /** Whether the top folder holds a stream of that name, compared without letter case. */
    virtual bool hasStream(const char *name) = 0;
    /** Opens that stream for reading; false when there is none. */
    virtual bool openStream(const char *name) = 0;
    /** The open stream's size and what is left of it to read; negative when unknown. */
    virtual qint64 streamSize() = 0;
    virtual qint64 remaining() = 0;
    /** The next size bytes of the open stream, valid until the next read; null when they cannot be read. */
    virtual const char *read(qint64 size) = 0;
};

/**
 * The workbook module ("workbook", built beside the program), loaded at the
 * first workbook import: QuaZip, libgsf and GLib are not loaded by a start
 * that never reads one.
 */
class WorkbookModule
{
public:
    /**
     * What the workbook module answers as its interface (db/ModuleEntry.h);
     * counts up with every change of the classes of this header.
     */
    static constexpr const char *moduleInterface = "WorkbookModule";
    static constexpr int moduleVersion = 1;

    virtual ~WorkbookModule() = default;

    virtual std::unique_ptr<ZipArchive> newZipArchive() = 0;
    virtual std::unique_ptr<CompoundFile> newCompoundFile() = 0;
};

#endif
