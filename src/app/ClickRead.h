#ifndef CLICKREAD_H
#define CLICKREAD_H

#include "db/TuvoDB.h"

#include <QString>

#include <memory>
#include <optional>

class QWidget;
class TuvoSavepoint;

/**
 * The reads of one click that belong together (a chooser and the lists under
 * it, a print), in one read transaction of the data file. The first read
 * takes the file as a reader: from then on
 * another program cannot take the file whole until the click is over, so
 * the later reads neither wait nor meet its lock, and they all see the same
 * file. When the first read met another program's lock, taken() is false,
 * the transaction is over already and the click reads nothing more. Of a run
 * of refusals on the same file (a held file whose lists are asked for again
 * a few times a second) the log holds the first only.
 */
class ClickRead
{
public:
    /** How long the first read waits for another program's lock. */
    enum Wait {
        /** The click's wait (TuvoWait). */
        Click,
        /** None: a list asked for again a few times a second while the file is held. */
        Aside
    };

    /** Without a file (db null or closed) nothing is held and taken() is true. */
    explicit ClickRead(TuvoDB *db, Wait wait = Click);
    ~ClickRead();
    Q_DISABLE_COPY(ClickRead)

    bool taken() const { return m_taken; }
    /**
     * Why the file was not read (the in-use sentence for another program's
     * lock); once it was taken, why the last read of the click failed.
     */
    QString refusal() const { return m_taken && m_db ? m_db->refusalText() : m_refusal; }

private:
    const TuvoDB *m_db;
    std::optional<TuvoAside> m_aside;
    std::unique_ptr<TuvoSavepoint> m_read;
    bool m_taken = true;
    QString m_refusal;
};

/**
 * Tells over parent, in a box with the title of parent's window, why the
 * data file refused what the user asked (a refusal text of the file).
 */
void tellRefusal(QWidget *parent, const QString &refusal);

/** Tells over parent why the data file that keeps the settings refused a choice; nothing without a file. */
void tellSettingRefused(QWidget *parent);

#endif
