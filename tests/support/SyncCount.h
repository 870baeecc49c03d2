#ifndef SYNCCOUNT_H
#define SYNCCOUNT_H

#include "db/FileSeam.h"

#include <QString>
#include <QtGlobal>

/**
 * The syncs SQLite asks of the disk, counted as the real "unix" layer makes
 * them (an fdatasync or fsync each), so that a test bounds what a run costs
 * the disk rather than its wall time.
 *
 * While it lives, a file-system layer of its own is SQLite's default: the real
 * layer with its syncs and removals counted. A sync of the data file counts
 * as one of the file; a sync of a journal as one of the journal, and the
 * first sync of a journal SQLite made counts one of the folder besides (the
 * real layer syncs the folder then, so that the journal's name is on disk); a
 * removal with SQLite's syncDir flag counts one of the folder. The
 * program's own syncs (FileSeam) count too: of a folder as one of the
 * folder, of a file of its own as another.
 */
class SyncCount
{
public:
    SyncCount();
    /** The real layer is SQLite's default again, and the program's file calls those before. */
    ~SyncCount();
    Q_DISABLE_COPY(SyncCount)

    /** Syncs of data files (opened as SQLite's main database). */
    int fileSyncs() const;
    /** Syncs of journals. */
    int journalSyncs() const;
    /** Syncs of folders: at a journal's first sync, at a removal that asks for it, and the program's. */
    int folderSyncs() const;
    /** The program's syncs of files of its own. */
    int otherSyncs() const;
    /** Every sync, of whatever kind. */
    int all() const { return fileSyncs() + journalSyncs() + folderSyncs() + otherSyncs(); }
    /** The counts, for a failure's message. */
    QString log() const;
    void clear();

private:
    FileSeam::Calls m_previous;
};

#endif
