#ifndef KEPTJUDGEMENTSTORE_H
#define KEPTJUDGEMENTSTORE_H

#include "judging/KeptJudgements.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;
class TimeSourceTimer;
class WertungListeDB;

/**
 * Stores at the start what the last runs of the program kept for the data
 * file (KeptJudgements), once the file is free: another program holding it
 * (or a write of this program's own) is waited out aside, a few times a
 * second, on the program's clock.
 *
 * All kept judgements go into the file in one write, each with its token, so
 * that whatever becomes of the kept file afterwards (a kill before its
 * removal, a removal that fails) none is ever stored twice. A kept judgement
 * goes only onto its own sheet (still there under its name, with the same
 * athletes, its competition too) and never over a judgement that changed in
 * the file since its last store (or was deleted): what the judge entered is
 * given up then. A kept file that cannot be read or belongs to another data
 * file is moved aside, never stored, never deleted. The user is told in a
 * box which judgements were completed and which were given up and why, and
 * of every kept file moved aside.
 */
class KeptJudgementStore : public QObject
{
    Q_OBJECT

public:
    /** What came of the kept judgements. */
    enum class Outcome {
        /** Nothing kept, or all stored or given up and the kept files gone. */
        Done,
        /** The file is held (or a write of this program's is open): tried again. */
        Waiting,
        /** The file refused otherwise (read-only, damaged): the kept files stay for a later start. */
        Failed
    };
    Q_ENUM(Outcome)

    /** The box stands over window (may be null). Neither is owned. */
    KeptJudgementStore(WertungListeDB *db, QWidget *window, QObject *parent = nullptr);
    ~KeptJudgementStore() override;
    Q_DISABLE_COPY(KeptJudgementStore)

    /** Stores the kept judgements now, or starts trying again while the file is held. */
    Outcome start();
    /** True while it waits for the file. */
    bool isWaiting() const;
    /** Who waits for the file while isWaiting(): "starter, Wertungsbogen „sheet“" each. */
    QStringList waitingJudgements() const;
    /** The IDs of the waiting judgements that the file holds without the kept inputs. */
    QList<int> waitingIds() const;

signals:
    /** Nothing waits any more: stored, given up, or failed. */
    void finished(KeptJudgementStore::Outcome outcome);
    /** Kept judgements began to wait for the file, or stopped waiting. */
    void waitingChanged();

private:
    /** Reads every place once: what cannot be read, or is another data file's, is moved aside and noted. */
    void gather();
    Outcome tryStore();
    void retry();
    /** Whether the entry's sheet is still the one it was judged on; readFailed tells a read that failed. */
    bool sheetStillThere(const KeptJudgement &entry, bool *readFailed);
    /** The kept files are stored: removed, or moved aside when they hold entries that were refused. */
    void clearKeptFiles();
    /** The one box that tells what became of the kept judgements. */
    void tell(const QStringList &completed, const QStringList &changed, const QStringList &sheetGone);

    WertungListeDB *m_db;
    QPointer<QWidget> m_window;
    TimeSourceTimer *m_retry;
    bool m_gathered = false;
    /** The entries of the kept files of this data file that passed the checks, each once. */
    QList<KeptJudgement> m_entries;
    /** The kept files of this data file that were read. */
    QStringList m_files;
    /** Of those, the ones that hold entries that were refused, with their descriptions. */
    QStringList m_filesWithRefused;
    QStringList m_refused;
    /** What the user is told of kept files moved aside or left, in the next box. */
    QStringList m_notices;
};

#endif
