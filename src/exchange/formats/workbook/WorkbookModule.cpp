// The workbook module: zip packages through QuaZip and compound files through
// libgsf, loaded at the first workbook import (see WorkbookAccess.h).

// libgsf's GLib headers go first: Qt's keyword macros must not reach them.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>

#include "db/ModuleEntry.h"
#include "exchange/formats/WorkbookAccess.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

namespace {

// ZipArchive over QuaZip. open must come first, since the members that walk, name or select
// entries dereference m_zip. An entry is then chosen, opened, read and closed one at a time
// through m_file.
class QuaZipArchive : public ZipArchive
{
public:
    bool open(QIODevice *device) override
    {
        m_zip = std::make_unique<QuaZip>(device);
        // Entry names are read as UTF-8, so currentName returns them and selectEntry compares them
        // as decoded that way.
        m_zip->setUtf8Enabled(true);
        return m_zip->open(QuaZip::mdUnzip);
    }
    int declaredEntries() override { return m_zip->getEntriesCount(); }
    bool goToFirstEntry() override { return m_zip->goToFirstFile(); }
    bool goToNextEntry() override { return m_zip->goToNextFile(); }
    QString currentName() override { return m_zip->getCurrentFileName(); }
    // True while QuaZip's last operation on the archive reported no error.
    bool intact() override { return m_zip->getZipError() == UNZ_OK; }
    bool selectEntry(const QString &name) override
    {
        // An entry left open by a read that stopped is closed before the next is chosen.
        m_file.reset();
        // Unlike the compound file's names, entry names must match with their letter case.
        return m_zip->setCurrentFile(name, QuaZip::csSensitive);
    }
    // The uncompressed size that the entry's header declares. It is false, leaving size untouched,
    // when the entry's information cannot be read.
    bool declaredSize(quint64 &size) override
    {
        QuaZipFileInfo64 info;
        if (!m_zip->getCurrentFileInfo(&info))
            return false;
        size = info.uncompressedSize;
        return true;
    }
    bool openEntry() override
    {
        // A new QuaZipFile over the entry selected last; replacing an earlier one closes it first.
        m_file = std::make_unique<QuaZipFile>(m_zip.get());
        return m_file->open(QIODevice::ReadOnly);
    }
    // Only after openEntry succeeded: without it m_file is null.
    qint64 readEntry(char *buffer, qint64 size) override { return m_file->read(buffer, size); }
    bool closeEntry() override
    {
        m_file->close();
        // Closing is where QuaZip reports the check of the entry's bytes, so the error is read
        // after close and before m_file is dropped.
        const bool whole = m_file->getZipError() == UNZ_OK;
        m_file.reset();
        return whole;
    }

private:
    std::unique_ptr<QuaZip> m_zip;
    std::unique_ptr<QuaZipFile> m_file;
};

/** Owns one GObject reference. */
template<typename T> class GsfRef
{
public:
    // Takes over a reference the caller already holds; it adds none of its own.
    explicit GsfRef(T *object = nullptr) : m_object(object) { }
    ~GsfRef() { reset(); }
    GsfRef(const GsfRef &) = delete;
    GsfRef &operator=(const GsfRef &) = delete;
    T *get() const { return m_object; }
    // Drops the held reference before taking the new one; reset() with no argument only releases.
    void reset(T *object = nullptr)
    {
        if (m_object)
            g_object_unref(m_object);
        m_object = object;
    }

private:
    T *m_object;
};

// Consumes the error: its message is copied and then the GError is freed. A null error gives an
// empty text.
QString gerrorText(GError *error)
{
    const QString text = error ? QString::fromUtf8(error->message) : QString();
    if (error)
        g_error_free(error);
    return text;
}

class GsfCompoundFile : public CompoundFile
{
public:
    bool openFile(const QString &fileName, QString &error) override
    {
        GError *failure = nullptr;
        GsfRef<GsfInput> input(gsf_input_stdio_new(QFile::encodeName(fileName).constData(), &failure));
        if (!input.get()) {
            error = QStringLiteral("cannot read the file: %1").arg(gerrorText(failure));
            return false;
        }
        return openInput(input.get(), error);
    }

    bool openData(const QByteArray &data, QString &error) override
    {
        // The bytes are not copied: the caller keeps them.
        GsfRef<GsfInput> input(
            gsf_input_memory_new(reinterpret_cast<const guint8 *>(data.constData()), data.size(), FALSE));
        if (!input.get()) {
            error = QStringLiteral("cannot read the data");
            return false;
        }
        return openInput(input.get(), error);
    }

    // The child is found by name and released at once; only whether it exists is kept.
    bool hasStream(const char *name) override
    {
        GsfRef<GsfInput> stream(childByName(name));
        return stream.get() != nullptr;
    }

    bool openStream(const char *name) override
    {
        // Replaces the current stream; an unknown name leaves none open, so streamSize and
        // remaining give -1 and read gives nullptr.
        m_stream.reset(childByName(name));
        return m_stream.get() != nullptr;
    }

    qint64 streamSize() override { return m_stream.get() ? gsf_input_size(m_stream.get()) : -1; }
    qint64 remaining() override { return m_stream.get() ? gsf_input_remaining(m_stream.get()) : -1; }

    const char *read(qint64 size) override
    {
        if (!m_stream.get() || size < 0)
            return nullptr;
        // With no buffer given, libgsf returns its own: the pointer holds only until the next
        // read, and is null when fewer than size bytes remain.
        return reinterpret_cast<const char *>(gsf_input_read(m_stream.get(), size_t(size), nullptr));
    }

private:
    bool openInput(GsfInput *input, QString &error)
    {
        GError *failure = nullptr;
        // The old file's stream is let go before the file it lies in is replaced.
        m_stream.reset();
        m_ole.reset(gsf_infile_msole_new(input, &failure));
        if (!m_ole.get()) {
            error = QStringLiteral("not a compound file: %1").arg(gerrorText(failure));
            return false;
        }
        return true;
    }

    /** The child of that name, compared without letter case as the compound file format does. */
    GsfInput *childByName(const char *name) const
    {
        // With no file open there is no child to find.
        if (!m_ole.get())
            return nullptr;
        const int count = gsf_infile_num_children(m_ole.get());
        for (int i = 0; i < count; ++i) {
            const char *child = gsf_infile_name_by_index(m_ole.get(), i);
            // A child without a name is skipped; g_ascii_strcasecmp folds the case of ASCII
            // letters only.
            if (child && g_ascii_strcasecmp(child, name) == 0)
                return gsf_infile_child_by_index(m_ole.get(), i);
        }
        return nullptr;
    }

    // The stream is let go before the file it lies in (members end in reverse order).
    GsfRef<GsfInfile> m_ole;
    GsfRef<GsfInput> m_stream;
};

class Workbooks : public WorkbookModule
{
public:
    std::unique_ptr<ZipArchive> newZipArchive() override { return std::make_unique<QuaZipArchive>(); }
    std::unique_ptr<CompoundFile> newCompoundFile() override { return std::make_unique<GsfCompoundFile>(); }
};

} // namespace

// Unmangled so that the loader can find it by name. The static entry is built on the first call,
// and each call returns that same entry.
extern "C" Q_DECL_EXPORT const ModuleEntry *zelmoModuleEntry()
{
    // Never freed: the module stays loaded until the process ends.
    static const ModuleEntry entry = ModuleEntry::of<WorkbookModule>(new Workbooks);
    return &entry;
}
