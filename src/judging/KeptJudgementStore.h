#ifndef KEPTJUDGEMENTSTORE_H
#define KEPTJUDGEMENTSTORE_H

#include "db/MessageSeam.h"
#include "judging/KeptJudgementFiles.h"
#include "judging/KeptJudgementFormat.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;
class TimeSourceTimer;
class TuvoSavepoint;
class WertungListeDB;

/**
 * Stores at the start what the last runs of the program kept for the data
 * file (KeptJudgementFiles.h), also under an earlier name or place of the
 * data file. Until the file takes them (another program holds it,
 * a write of this program's own is open, the disk is full, the file is
 * damaged) they wait: they are tried again aside on the program's clock, the
 * main window names them (waitingChanged), neither printing nor judging takes
 * their judgements (holdsBack), and a refusal that is no lock is told once
 * with its reason, in German (SQLite's words in the box's details and the
 * log). A try takes the file for itself before it writes anything, so that a
 * wait for another program's lock, a reader's too, costs a few statements a
 * try and one line in the log. A data file opened for reading only is never
 * written in this run, whatever becomes of its permissions: its kept
 * judgements wait, untried, for the next start that can write it, and the
 * user is told so.
 *
 * All kept judgements go into the file in one write, each with its token, so
 * that whatever becomes of the kept file afterwards (a kill before its
 * removal, a removal that fails) none is ever stored twice. That write is
 * synced to the disk whatever the file's ordinary setting, and only then is a
 * kept file removed, and only when every entry in it is recorded in the file
 * as stored. A kept judgement goes only onto its own sheet (still there under
 * its name, with the same athletes, its competition too) and never over a
 * judgement that changed in the file since its last store (or was deleted):
 * such an entry is given up, recorded as dealt with, and its kept file is
 * moved aside, never deleted, so that the marks can be taken over by hand. So
 * is a kept file at the data file's places that cannot be read; another data
 * file's is left where it is. The user is told in one box which judgements
 * were completed, which were given up and why, where every kept file moved
 * aside lies now, which kept file of an earlier name they came from, and
 * every kept file that was left because it could not be placed.
 */
class KeptJudgementStore : public QObject
{
    Q_OBJECT

public:
    /** What came of the kept judgements. */
    enum class Outcome {
        /** Nothing kept, or all stored or given up and their kept files removed or moved aside. */
        Done,
        /**
         * The file did not take them (held, full, damaged): they wait and are
         * tried again; or it was opened for reading only: they wait for the
         * next start that can write it.
         */
        Waiting,
        /** No data file is open: nothing was tried, the kept files stay for a later start. */
        Failed
    };
    Q_ENUM(Outcome)

    /** The most judgements a box of the store names; the whole list is in its details. */
    static constexpr int maxNamesInABox = 10;
    /**
     * When kept judgements that the file refused otherwise than by a lock are
     * tried again, in milliseconds: first after retryAfterRefusalMs, then
     * twice as long each time, at most longestRetryAfterRefusalMs.
     */
    static constexpr int retryAfterRefusalMs = 2000;
    static constexpr int longestRetryAfterRefusalMs = 16000;

    /** The box stands over window (may be null). Neither is owned. */
    KeptJudgementStore(WertungListeDB *db, QWidget *window, QObject *parent = nullptr);
    ~KeptJudgementStore() override;
    Q_DISABLE_COPY(KeptJudgementStore)

    /** Stores the kept judgements now, or lets them wait and tries again. */
    Outcome start();
    /** True while kept judgements wait for the file. */
    bool isWaiting() const;
    /** While isWaiting(): only a lock keeps them out (another program's, or a write of this program's). */
    bool waitsForLock() const { return isWaiting() && m_refusedByLock; }
    /**
     * While isWaiting(): the file was opened for reading only, so nothing is
     * tried in this run; the next start that can write the file stores them.
     */
    bool waitsForAWritableStart() const { return m_waitsForAWritableStart; }
    /** While isWaiting(): why the file did not take them, a German sentence (SQLite's words are in the log). */
    QString waitReason() const { return isWaiting() ? m_refusal : QString(); }
    /** Who waits for the file while isWaiting(): "starter, Wertungsbogen „sheet“" each. */
    QStringList waitingJudgements() const;
    /** The IDs of the waiting judgements that the file holds without the kept inputs. */
    QList<int> waitingIds() const;
    /**
     * Kept inputs of the judgement wait for a store on the data file: it is
     * neither judged anew nor printed until they are in.
     */
    static bool holdsBack(const WertungListeDB *db, int judgementId);

signals:
    /** Nothing waits any more: stored, given up, or failed. */
    void finished(KeptJudgementStore::Outcome outcome);
    /** Kept judgements began to wait for the file, stopped waiting, or wait for another reason now. */
    void waitingChanged();

private:
    /** A kept file of this data file that was read, with the tokens of its entries. */
    struct GatheredFile
    {
        QString path;
        QStringList tokens;
        /** It holds entries that failed the reader's checks: moved aside, whatever else it holds. */
        bool holdsRefused = false;
        /** Found under another name: the data file's earlier path it was kept for; empty for one at its places. */
        QString keptFor;
    };
    /** What one store of the kept entries did. */
    struct StoreReport
    {
        QStringList completed;
        /** Why the end kept each of completed, as the judge was told then (empty: not known). */
        QStringList completedWhy;
        QStringList changed;
        QStringList sheetGone;
        /** The tokens this store recorded, with the judgement each was stored as (0: given up). */
        QHash<QString, int> recorded;
    };

    /**
     * Reads the kept files once: at the data file's places (what cannot be
     * read there is moved aside) and under other names (KeptJudgements::
     * findElsewhere). What is not stored here is noted for the user.
     */
    void gather();
    /** Takes a kept file of this data file: its entries, its notices, and it for settleKeptFiles. */
    QList<KeptJudgement> takeOwn(const KeptPlaceFile &file, const QString &dataFile);
    /** Notes a kept file that cannot be read, moved aside at a place or left where it was found. */
    void noteUnreadable(const KeptPlaceFile &file);
    /** Notes another data file's kept file at a place of this one: one whose data file left this very path too. */
    void noteOtherAtAPlace(const KeptPlaceFile &file, const QString &dataFile);
    /** Notes the kept files found under other names whose data files are gone, in one notice. */
    void noteStrangers(const QList<KeptPlaceFile> &strangers);
    /** Removes the records of kept files whose every entry the data file holds as dealt with. */
    void settleRecords(const QHash<QString, int> &completions);
    /** One try: Done, with report filled, or Waiting with the refusal noted. */
    Outcome tryStore(StoreReport &report);
    /** Stores the entry within the open write, or gives it up; false when the file refused a statement. */
    bool storeEntry(const KeptJudgement &entry, StoreReport &report);
    /** The part of storeEntry for a judgement the file held before: completed, or given up when it changed. */
    bool completeJudgement(const KeptJudgement &entry, int *storedAs, StoreReport &report);
    /** Whether the entry's sheet is still the one it was judged on; readFailed tells a read that failed. */
    bool sheetStillThere(const KeptJudgement &entry, bool *readFailed);
    /** The write was refused: rolled back, and the refusal noted for the status bar and the box. */
    Outcome refused(TuvoSavepoint *savepoint);
    /** Each kept file read goes: removed when all it holds is stored, else moved aside and named. */
    void settleKeptFiles(const QHash<QString, int> &completions);
    /** Waits on (with the retry timer, telling once what is no lock) or ends, telling what became of them. */
    Outcome follow(Outcome outcome, const StoreReport &report);
    void retry();
    /** The one box that tells what became of the kept judgements. */
    void tell(const StoreReport &report);
    /** The box, once, that tells that kept judgements wait for another reason than a lock. */
    void tellWaiting();
    /** The names one under another, at most maxNamesInABox of them unless whole. */
    static QString listed(const QStringList &names, bool whole);
    /** What the box says of the completed judgements, with the reason that held each at the end. */
    static QString completedText(const StoreReport &report, bool whole);
    /**
     * Shows a box of the store, with details when given. The retries go on
     * while it waits for the user; a box one of them asks for follows it.
     */
    void inform(bool warning, const QString &text, const QString &details);

    WertungListeDB *m_db;
    QPointer<QWidget> m_window;
    TimeSourceTimer *m_retry;
    bool m_gathered = false;
    /** The entries of the kept files of this data file that passed the checks, each once. */
    QList<KeptJudgement> m_entries;
    /** The kept files of this data file that were read. */
    QList<GatheredFile> m_files;
    /** Descriptions of the entries that failed the reader's checks. */
    QStringList m_refused;
    /** What the user is told of kept files moved aside or left, in the next box. */
    QStringList m_notices;
    /** Where kept files found under another name came from, told with what was stored of them. */
    QStringList m_origins;
    /** Why the last try was refused, in German; with whether that was a lock. */
    QString m_refusal;
    bool m_refusedByLock = false;
    /** SQLite's words of the last refusal that was no lock, for the box's details. */
    QString m_refusalWords;
    /** What the log holds of the wait so far: the lock it began with, or SQLite's words of the last refusal. */
    bool m_lockLogged = false;
    QString m_loggedWords;
    /** The file was opened for reading only: nothing is tried until the next start. */
    bool m_waitsForAWritableStart = false;
    /** The refusal that the main window last heard of (waitingChanged). */
    QString m_announced;
    /** Tries refused otherwise than by a lock since the last lock or store. */
    int m_refusalsInARow = 0;
    /** A refusal that is no lock was told (in a box): told once. */
    bool m_toldRefusal = false;
    /** A box of the store waits for the user. */
    bool m_telling = false;
    /** Boxes of the store in their order: those a retry under a standing box has to tell wait for it. */
    QList<MessageRequest> m_toTell;
    /** The records of this data file's kept files (KeptJudgements::findElsewhere), removed once all are stored. */
    QList<KeptRecord> m_records;
};

#endif
