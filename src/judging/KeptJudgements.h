#ifndef KEPTJUDGEMENTS_H
#define KEPTJUDGEMENTS_H

#include "competition/ACJudgementData.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;
class TimeSourceTimer;
class WertungListeDB;

/** A judgement that the data file did not take before the program ended, kept for the next start. */
struct KeptJudgement
{
    /** The judgement as the judge left it. */
    ACJudgementData judgement;
    /**
     * What the file held of it after its last successful store; ID 0 for a
     * judgement the file never took (it is stored as a new one).
     */
    ACJudgementData inFile;
    /** Who was judged on which sheet, as the judging screen named them: the next start tells the user. */
    QString starter;
    QString sheet;
};

/**
 * The judgements of a data file kept beside it, in "<data file>.pending-judgements":
 * a small JSON file of the judgements' own fields, written whole or not at all.
 */
namespace KeptJudgements {

/** Where the judgements of the data file are kept. */
QString pathFor(const QString &dataFile);
/** Adds the judgement to those kept for the data file; false when the file could not be written. */
bool keep(const QString &dataFile, const KeptJudgement &kept);
/** The judgements kept for the data file, none when there are none; ok false when the file cannot be read. */
QList<KeptJudgement> read(const QString &dataFile, bool *ok = nullptr);

} // namespace KeptJudgements

/**
 * Stores at the start what the last run of the program kept beside the data
 * file, once the file is free: another program holding it (or a write of
 * this program's own) is waited out aside, a few times a second, on the
 * program's clock. All kept judgements go into the file in one write, and
 * the kept file goes only once that write is committed, so nothing is stored
 * twice. A judgement that changed in the file since its last store (or was
 * deleted) is not overwritten: what the judge entered afterwards is given up.
 * The user is told once, in a box, which judgements were completed and which
 * were given up.
 */
class KeptJudgementStore : public QObject
{
    Q_OBJECT

public:
    /** What came of the kept judgements. */
    enum class Outcome {
        /** Nothing kept, or all stored or given up and the kept file removed. */
        Done,
        /** The file is held (or a write of this program's is open): tried again. */
        Waiting,
        /** The file refused otherwise (read-only, damaged kept file): the kept file stays for a later start. */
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

signals:
    /** Nothing waits any more: stored, given up, or failed. */
    void finished(KeptJudgementStore::Outcome outcome);

private:
    Outcome tryStore();
    void retry();
    /** The one box that tells what became of the kept judgements. */
    void tell(const QStringList &completed, const QStringList &givenUp);

    WertungListeDB *m_db;
    QPointer<QWidget> m_window;
    TimeSourceTimer *m_retry;
};

#endif
