#ifndef WRITERHOLDS_H
#define WRITERHOLDS_H

#include <QMutex>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <atomic>

/**
 * A disk whose every sync takes a set time, and a record of each stretch in
 * which a connection held the data file as a writer.
 *
 * While it lives, a file-system layer of its own is SQLite's default: every
 * call goes on to the real "unix" layer, but the syncs of the files in the
 * data file's folder (a file's, and the folder's when SQLite removes its
 * journal) only take syncMs and never reach the disk, so that a commit takes
 * as long as the test says, whatever else the machine's disk is doing. A
 * connection opened with the "unix" layer by name (another program) passes
 * by it.
 *
 * A hold begins when a connection takes the data file's RESERVED lock (the
 * one a writer holds) and ends when it lets it go, at the end of its commit
 * or rollback. Times are those of std::chrono::steady_clock, in microseconds
 * (WriterHolds::now()), so that they compare with another thread's. Each hold
 * also tells how long the machine kept the holding thread from a core in it,
 * which no plan of the holder's can shorten.
 */
class WriterHolds
{
public:
    struct Hold
    {
        qint64 beganUs = 0;
        qint64 endedUs = 0;
        /** When its first sync began (its commit's), or 0 when it synced nothing. */
        qint64 firstSyncUs = 0;
        int syncs = 0;
        /**
         * How long the holding thread waited for a core during the hold (the
         * machine stalled it), in microseconds; 0 where the kernel does not tell.
         */
        qint64 stalledUs = 0;

        qint64 ms() const { return (endedUs - beganUs) / 1000; }
        /** From its first sync to its end: the commit's part. */
        qint64 commitMs() const { return firstSyncUs ? (endedUs - firstSyncUs) / 1000 : 0; }
        bool covers(qint64 us) const { return beganUs <= us && us < endedUs; }
    };

    /** Made before the program opens dataFile, so that its connection goes through the layer. */
    WriterHolds(const QString &dataFile, int syncMs);
    /** The real layer is SQLite's default again; connections still open pass through. */
    ~WriterHolds();
    Q_DISABLE_COPY(WriterHolds)

    /** From now on each sync takes that long. */
    void setSyncMs(int syncMs) { m_syncMs = syncMs; }
    /** The holds that ended so far, in their order. */
    QVector<Hold> holds() const;
    /** Each hold as "milliseconds(commit's milliseconds)", "[stalled milliseconds]" after, for a failure's message. */
    static QString log(const QVector<Hold> &holds);
    static qint64 now();
    /**
     * How long the calling thread has waited for a core since it began, in
     * microseconds: the kernel's count of its waits in the run queue
     * (/proc/thread-self/schedstat); -1 where the kernel does not tell.
     */
    static qint64 stalledUs();

    class Layer;

private:
    QString m_dataFile;
    QString m_folder;
    std::atomic<int> m_syncMs;
    mutable QMutex m_mutex;
    QVector<Hold> m_holds;
    /** The hold under way, while m_holding. */
    Hold m_current;
    bool m_holding = false;

    friend class Layer;
};

#endif
