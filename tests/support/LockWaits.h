#ifndef LOCKWAITS_H
#define LOCKWAITS_H

#include <QString>
#include <QVector>
#include <QtGlobal>

/**
 * The program's waits for another program's lock, counted as SQLite's busy
 * handler sleeps them, so that a test bounds what was waited rather than the
 * wall time, which a busy machine stretches.
 *
 * While it lives, a file-system layer of its own is SQLite's default: the real
 * "unix" layer with its sleep recorded (sqlite3_sleep, the busy handler's one
 * way to wait, sleeps through the default layer). Each sleep is one step of
 * a wait; a wait begins with the handler's first step, 1 ms, after any other
 * step (a wait whose last step was cut to 1 ms runs on into the next).
 */
class LockWaits
{
public:
    struct Wait
    {
        int sleeps = 0;
        /** What the handler asked for and how long its sleeps took, in microseconds. */
        qint64 askedUs = 0;
        qint64 sleptUs = 0;
        /** What the wait took as the program reckons it: each sleep as long as asked, or longer when it overslept. */
        qint64 reckonedUs = 0;

        qint64 ms() const { return reckonedUs / 1000; }
    };

    LockWaits();
    /** The real layer is SQLite's default again. */
    ~LockWaits();
    Q_DISABLE_COPY(LockWaits)

    /** The waits so far, in their order. */
    QVector<Wait> waits() const;
    /** All the waits took, as the program reckons it, in milliseconds. */
    qint64 waitedMs() const;
    /** Each wait as "milliseconds in n sleeps", for a failure's message. */
    QString log() const;
    void clear();
};

#endif
