#ifndef READERHOLDS_H
#define READERHOLDS_H

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>

/**
 * The read transactions of this program on a data file, counted, with a
 * moment before each in which another program may write.
 *
 * While it lives, a file-system layer of its own is SQLite's default: every
 * call goes on to the real "unix" layer. A hold begins when a connection of
 * this program that holds nothing of the watched file takes it as a reader
 * (SQLite's SHARED lock) and ends when it lets the file go again; one read
 * outside a transaction is one hold, a read transaction of many statements
 * too. Right before a hold begins, with nothing of the file held by that
 * connection, the layer runs the call given to beforeEachHold, on the
 * reading thread: another program's write (on a connection of the real
 * "unix" layer, past this one) then lands between two holds, or fails when
 * the file is not free. Made before the program opens the file, so that its
 * connection goes through the layer.
 */
class ReaderHolds
{
public:
    ReaderHolds();
    /** The real layer is SQLite's default again. */
    ~ReaderHolds();
    Q_DISABLE_COPY(ReaderHolds)

    /** From now on the holds of the data file at that path count; none before. */
    void watch(const QString &dataFile);
    /** Runs before each hold that counts; an empty call runs nothing. */
    void beforeEachHold(std::function<void()> call);
    /** The holds that began since watch. */
    int holds() const { return m_holds; }

    class Layer;

private:
    QString m_dataFile;
    std::function<void()> m_before;
    std::atomic<int> m_holds { 0 };
    bool m_inCall = false;

    friend class Layer;
};

#endif
