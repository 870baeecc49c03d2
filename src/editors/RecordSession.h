#ifndef RECORDSESSION_H
#define RECORDSESSION_H

#include "competition/RecordWrite.h"
#include "db/AddressDB.h"
#include "db/MessageSeam.h"
#include "db/TuvoWait.h"

#include <QScopedValueRollback>
#include <QString>

#include <functional>
#include <utility>

/**
 * How a session puts a question to the user: icon, rich text (record values
 * escaped), buttons and the default one; the answer is the button chosen.
 * The window supplies it; in the program it is a box of the message seam
 * titled with the window's title.
 */
using SessionAsker = std::function<MessageBox::StandardButton(
    MessageBox::Icon, const QString &, MessageBox::StandardButtons, MessageBox::StandardButton)>;

/**
 * What the person, club and sheet editors share of their protocol, without
 * the record type: the questions asked through the window's asker, and the
 * hook by which the window shows the edited record again.
 */
class RecordSessionBase
{
public:
    /** What the window does after the database removed the record. */
    enum Removal {
        Ignored, ///< not the record of this session, or the session removed it itself
        SaveAnew, ///< the user keeps the values: the window saves them as a new record
        Close ///< the values are dropped (stored = edited): the window closes
    };

    virtual ~RecordSessionBase() = default;

    /** Without an asker every question is answered with its default button. */
    void setAsker(SessionAsker asker) { m_asker = std::move(asker); }
    /** Called whenever the session replaced the edited record by one read from the database. */
    void setShowHook(std::function<void()> show) { m_show = std::move(show); }
    /**
     * The record asked for could not be read when the session was made
     * (another program held the file): the session holds no record, and a
     * window must not show it as one.
     */
    bool loadRefused() const { return m_loadRefused; }
    /**
     * A write of the session's own holds the file now: the changes it
     * announces are the session's own and are followed at once, not after the
     * write (see RecordEditor::followLater).
     */
    bool ownWriteOpen() const { return m_ownWrite; }

    /** A question through the asker; the default button when there is none. */
    MessageBox::StandardButton ask(MessageBox::Icon icon, const QString &text, MessageBox::StandardButtons buttons,
        MessageBox::StandardButton defaultButton) const;

    /** The faults of the last check (HTML lines) in a critical box with Ok. */
    void showFaults(const QString &faults) const;
    /** The question whether the record found is the same one and may be joined with it; true for Yes. */
    bool askToJoin(const QString &question) const;
    /** A database refusal in plain words, as a warning with Ok. */
    void tellWarning(const QString &text) const;
    /** The record was read again from the database after a change there; a warning with Ok. */
    void tellReloaded(const QString &text) const;
    /** A failed write: the database's error text in a critical box with Ok. */
    void showDatabaseError(const QString &errorText) const;
    /**
     * The record shown was removed from the database: true when the user wants
     * the values saved as a new record, false (the default) to discard them.
     */
    bool keepRemovedRecord() const;

protected:
    void show() const
    {
        if (m_show)
            m_show();
    }

    /** After a write of the session's own: what it was told meanwhile, when the write counts (written). */
    void tellAfterOwnWrite(bool written)
    {
        const QString notice = std::exchange(m_noticeAfterWrite, QString());
        if (written && !notice.isNull())
            tellReloaded(notice);
    }

    bool m_loadRefused = false;
    /** Set while a write of the session's own is open (see ownWriteOpen()). */
    bool m_ownWrite = false;
    /** What the user is told once the session's own write is over (null for nothing). */
    QString m_noticeAfterWrite;

private:
    SessionAsker m_asker;
    std::function<void()> m_show;
};

/**
 * The stored and the edited copy of one record and the protocol around them:
 * undo, the change and removal signals of the database, the write as insert
 * or update, and the import record that learns every save. The person, club
 * and sheet sessions derive from it and add their checks.
 */
template<typename Record> class RecordSession : public RecordSessionBase
{
public:
    const Record &stored() const { return m_stored; }
    const Record &edited() const { return m_edited; }
    /** The edited copy, for the window's fields to write into. */
    Record &edit() { return m_edited; }

    /** Both copies become the record. */
    void load(const Record &record)
    {
        m_stored = record;
        m_edited = record;
    }
    /** The edited copy differs from the stored one. */
    virtual bool isEdited() const { return !(m_stored == m_edited); }
    /** The edited copy becomes the stored copy again. */
    void undo() { m_edited = m_stored; }
    /** The edited copy counts as stored; the import record learns it. */
    void markSaved()
    {
        m_stored = m_edited;
        passToImport();
    }

    /** The record every save copies itself into (null for none). */
    void setImportRecord(Record *record) { m_import = record; }
    Record *importRecord() const { return m_import; }
    void passToImport() const
    {
        if (m_import)
            *m_import = m_edited;
    }

    /**
     * The database changed record ID: when it is the edited one and reads
     * differently, the user is told (text) and the edited copy takes the
     * record read; with alsoStored the stored copy too. True when replaced.
     */
    bool followChange(int ID, const QString &text, bool alsoStored)
    {
        if (ID <= 0 || ID != m_edited.ID || m_writing || m_endingWrite)
            return false;
        Record read;
        if (!readRecord(read, ID) || read == m_edited)
            return false;
        // The session's own write came back otherwise than written (the file
        // cleans texts): taken now, told once the write is over and nothing
        // of the file is held.
        if (m_ownWrite)
            m_noticeAfterWrite = text;
        else
            tellReloaded(text);
        m_edited = read;
        if (alsoStored)
            m_stored = read;
        show();
        return true;
    }

    /**
     * The database removed record ID: asks whether to keep the values. Kept,
     * the edited copy loses its ID for the window's save; dropped, it counts
     * as stored so closing asks nothing.
     */
    Removal followRemoval(int ID)
    {
        if (ID <= 0 || ID != m_edited.ID || m_joining || m_endingWrite)
            return Ignored;
        if (keepRemovedRecord()) {
            m_edited.ID = 0;
            return SaveAnew;
        }
        m_stored = m_edited;
        return Close;
    }

    /**
     * Writes the record: inserted when its ID is 0 or less (a failed insert
     * leaves ID 0 again), else updated. With quietWrites set, the change
     * signals of the session's own write are no outside change. A refusal is
     * not shown here: the caller tells refusalText() once its write has ended.
     */
    bool write(Record &record)
    {
        const bool adding = record.ID <= 0;
        m_writing = m_quietWrites;
        bool written;
        if (adding) {
            written = insertRecord(record) > 0;
            if (!written)
                record.ID = 0;
        } else {
            written = updateRecord(record);
        }
        m_writing = false;
        return written;
    }

protected:
    /**
     * Runs the steps of a save as one write that takes the file as a writer at
     * once (RecordWrite): all of them or none. They are the save's work and
     * wait the usual wait for another program; the steps ask the user
     * nothing, since the file is held until the write ends. False, with
     * refusal set to what the user is told, when a step or the commit was
     * refused.
     */
    bool writeWhole(AddressDB &db, const char *name, const std::function<bool()> &steps, QString &refusal)
    {
        bool written;
        {
            const TuvoWork saving(&db);
            const QScopedValueRollback<bool> own(m_ownWrite, true);
            RecordWrite change(db, name);
            written = change.isOpen() && steps();
            if (!written)
                refusal = refusalText();
            m_endingWrite = true;
            if (!written) {
                change.rollback();
            } else if (!change.commit()) {
                written = false;
                refusal = refusalText();
            }
            m_endingWrite = false;
        }
        tellAfterOwnWrite(written);
        return written;
    }

    /** Reads the record with that ID from the database; false when there is none. */
    virtual bool readRecord(Record &record, int ID) = 0;
    /** Inserts the record; its new ID (sets record.ID), 0 or less on failure. */
    virtual int insertRecord(Record &record) = 0;
    virtual bool updateRecord(Record &record) = 0;
    /**
     * What the user is told of the last failure: the in-use sentence when
     * another program held the file, the database's words otherwise.
     */
    virtual QString refusalText() const = 0;

    /** The change signals of the session's own writes are not followed (see write()). */
    bool m_quietWrites = false;
    /** Set while the session joins two records: the removal of the one joined is its own. */
    bool m_joining = false;
    /**
     * Set while the session's own write ends: what a rolled-back write
     * announces again is the file as it was, which the session's copies are
     * put back to themselves.
     */
    bool m_endingWrite = false;
    Record m_stored;
    Record m_edited;

private:
    Record *m_import = nullptr;
    bool m_writing = false;
};

#endif
