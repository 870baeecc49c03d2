#include "db/TuvoDB.h"

#include "db/DbLog.h"
#include "db/DurableFile.h"
#include "db/FileSeam.h"
#include "db/MessageSeam.h"
#include "db/TuvoSavepoint.h"
#include "db/TuvoUtil.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QLibrary>

#include <crypt.h>
#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <utility>

namespace {

// The Descriptor columns of a new file are written with this statement, so
// the column layout stays the same in every file the program has written.
const char createDescriptor[]
    = "CREATE TABLE Descriptor (  magic INTEGER, version VARCHAR(128),  rdPasswd VARCHAR(16), wrPasswd VARCHAR(16) ); ";

int busyTimeoutMs = 5000;

using CryptFunction = char *(*)(const char *, const char *, crypt_data *);

/**
 * crypt_r of the system's libcrypt, loaded at the first password check: a
 * file with passwords is rare, and the start need not load the library for
 * it. Null, with the reason logged, when it cannot be loaded.
 */
CryptFunction cryptFunction()
{
    // Never unloaded: the function is kept for the rest of the run.
    static QLibrary *const library = new QLibrary(QStringLiteral("crypt"), 1);
    static const CryptFunction function = [] {
        const auto found = reinterpret_cast<CryptFunction>(library->resolve("crypt_r"));
        if (!found)
            qCWarning(zelmoDb).noquote() << QCoreApplication::translate(
                "TuvoDB", "Das Kennwort kann nicht geprüft werden: die Bibliothek libcrypt.so.1 fehlt (%1).")
                                                .arg(library->errorString());
        return found;
    }();
    return function;
}

/** Every connection of the program that is open now: the data file's, the rule book's, a tool's. */
QVector<TuvoDB *> &openConnections()
{
    static QVector<TuvoDB *> connections;
    return connections;
}

QString cutUtf8(const QString &text, int bytes)
{
    // Cut on a character boundary: half a UTF-8 sequence would be stored as garbage.
    const QByteArray utf8 = text.toUtf8();
    return QString::fromUtf8(utf8.left(utf8PrefixLength(utf8, bytes)));
}

/** Tells which file did not open and why; the path is shown as it is, whatever it holds. */
void showOpenFailure(const QString &fileName, const QString &reason)
{
    showMessage(
        fileName.toHtmlEscaped() + QStringLiteral("<br>") + reason.toHtmlEscaped(), MessageBox::Critical, Qt::RichText);
}

} // namespace

TuvoDB::TuvoDB() = default;

TuvoDB::~TuvoDB()
{
    close();
    openConnections().removeAll(this);
}

QString TuvoDB::errorText(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("Ok");
    case 1:
        return QCoreApplication::translate("TuvoDB", "Keine Datenbank geöffnet.");
    case 2:
        return QCoreApplication::translate("TuvoDB", "Die Datenbank ist Zugriffgeschützt.");
    case 3:
        return QCoreApplication::translate("TuvoDB", "Die Datenbank ist lesegeschützt.");
    case 4:
        return QCoreApplication::translate("TuvoDB", "Die Datenbank ist schreibgeschützt.");
    case 5:
        return QCoreApplication::translate("TuvoDB", "Das Layout konnte nicht gelesen werden.");
    case 7:
        return QCoreApplication::translate("TuvoDB", "Die Ergebnisse konnten nicht gelesen werden.");
    case 8:
        return QCoreApplication::translate("TuvoDB", "Dies ist keine Datenbank vom erforderlichen Typ!");
    case 9:
        return QCoreApplication::translate("TuvoDB", "Der angegebene Index ist ungültig (<=0).");
    default:
        return QStringLiteral("????");
    }
}

QString TuvoDB::inUseText()
{
    return QCoreApplication::translate("TuvoDB", "Die Datendatei wird gerade von einem anderen Programm benutzt.");
}

QString TuvoDB::ownLockText()
{
    return QCoreApplication::translate("TuvoDB", "Die Datendatei ist gerade gesperrt.");
}

QString TuvoDB::inUseSentence() const
{
    return m_inUseSentence.isEmpty() ? inUseText() : m_inUseSentence;
}

TuvoDB::AsideRead TuvoDB::readColumnAside(
    const QString &fileName, const QString &table, const QString &column, QStringList &values)
{
    values.clear();
    sqlite3 *db = nullptr;
    const int opened = sqlite3_open_v2(fileName.toUtf8().constData(), &db,
        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE, nullptr);
    if (opened != SQLITE_OK) {
        sqlite3_close(db);
        return AsideRead::Failed;
    }
    sqlite3_busy_timeout(db, clickWaitMs);
    // A file that is no database is told at the first read of its schema.
    const auto outcome
        = [](int code) { return (code & 0xff) == SQLITE_NOTADB ? AsideRead::NoTable : AsideRead::Failed; };
    AsideRead result = AsideRead::Failed;
    sqlite3_stmt *statement = nullptr;
    int code = sqlite3_prepare_v2(
        db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1;", -1, &statement, nullptr);
    if (code == SQLITE_OK) {
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(statement, 1, name.constData(), name.size(), SQLITE_TRANSIENT);
        code = sqlite3_step(statement);
        result = code == SQLITE_ROW ? AsideRead::Read : code == SQLITE_DONE ? AsideRead::NoTable : outcome(code);
    } else {
        result = outcome(code);
    }
    sqlite3_finalize(statement);
    statement = nullptr;
    if (result == AsideRead::Read) {
        const QByteArray sql = QStringLiteral("SELECT %1 FROM %2;").arg(column, table).toUtf8();
        code = sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr);
        while (code == SQLITE_OK && (code = sqlite3_step(statement)) == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
            values << (text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, 0)) : QString());
            code = SQLITE_OK;
        }
        if (code != SQLITE_DONE) {
            values.clear();
            result = AsideRead::Failed;
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

QString TuvoDB::diskFullText()
{
    return QCoreApplication::translate(
        "TuvoDB", "Die Datendatei konnte nicht geschrieben werden: Auf dem Datenträger ist kein Platz mehr frei.");
}

bool TuvoDB::failedOnFullDisk() const
{
    return m_sqliteCode == SQLITE_FULL;
}

QString TuvoDB::refusalText() const
{
    if (failedOnOtherConnectionsLock())
        return inUseSentence();
    if (failedOnLock())
        return ownLockText();
    if (failedOnFullDisk())
        return diskFullText();
    return m_errorText;
}

bool TuvoDB::open(const QString &fileName, bool readOnly)
{
    if (m_db)
        close();
    setError(DB_OK);
    m_fileName = fileName;
    if (!openConnection(fileName, readOnly))
        return false;

    // A file held by another program reads as nothing at all: it must not be
    // taken for a new file to set up, nor for one of another kind. Counted are
    // the open's own statements, not those of events run beside its wait.
    const quint64 locksBefore = locksMetHere();
    bool accept = false;
    if (!readProtection(readOnly, accept))
        return refuseLockedOpen(fileName);
    if (accept && checkLayers(locksBefore)) {
        emit newDB();
        return true;
    }
    if (locksMetHere() != locksBefore)
        return refuseLockedOpen(fileName);

    readDescriptor();
    if (m_magic == m_expectedMagic)
        m_writeProtected = true;
    else
        close();
    showOpenFailure(fileName, m_errorText);
    emit newDB();
    return false;
}

bool TuvoDB::openConnection(const QString &fileName, bool readOnly)
{
    const int flags = readOnly
        ? (SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE)
        : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE);
    sqlite3 *db = nullptr;
    const bool existed = readOnly || QFileInfo::exists(fileName);
    const int rc = sqlite3_open_v2(fileName.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        setErrorText(db ? fromUtf8OrLatin1(sqlite3_errmsg(db)) : fromUtf8OrLatin1(sqlite3_errstr(rc)), rc & 0xff);
        if (db)
            sqlite3_close(db);
        showOpenFailure(fileName, m_errorText);
        return false;
    }
    // SQLite syncs the folder of the journals it makes, not of the file it made here: a new file's name is on disk
    // before its open is told as done. A new file whose name cannot be put there is removed again while it is
    // still empty, and the open fails.
    QString unsynced;
    if (!existed && QFileInfo::exists(fileName)
        && !DurableFile::syncFolder(QFileInfo(fileName).absolutePath(), &unsynced)) {
        sqlite3_close(db);
        if (QFileInfo(fileName).size() == 0)
            FileSeam::remove(fileName);
        const QString text = QCoreApplication::translate(
            "TuvoDB", "Die neue Datendatei konnte nicht sicher auf den Datenträger geschrieben werden: %1");
        setErrorText(text.arg(unsynced), SQLITE_IOERR);
        showOpenFailure(fileName, m_errorText);
        return false;
    }
    m_db = db;
    if (!openConnections().contains(this))
        openConnections().append(this);
    m_busyTimeout = busyTimeoutMs;
    m_savepointDepth = 0;
    m_hookCommitted = false;
    m_hookRolledBack = false;
    sqlite3_commit_hook(m_db, &TuvoDB::commitHook, this);
    sqlite3_rollback_hook(m_db, &TuvoDB::rollbackHook, this);
    // How long a statement waits for another program's lock is the wait rule's (TuvoWait).
    sqlite3_busy_handler(m_db, &TuvoDB::busyHandler, this);
    m_readProtected = false;
    m_writeProtected = false;
    // Nothing known of an earlier file may pass for this one's.
    m_descriptorValid = false;
    m_magic = -1;
    m_version.clear();
    m_rdPasswd.clear();
    m_wrPasswd.clear();
    return true;
}

bool TuvoDB::readProtection(bool readOnly, bool &accept)
{
    // The pragma reads the file's schema already, so it is the first to meet
    // another program's lock; any other failure of it (a file that is no
    // database) fails the reads that follow.
    const quint64 locksBefore = locksMetHere();
    {
        // A statement like any other: an event run beside its wait must not enter the connection.
        const Entry entry(*this);
        if (!entry.entered())
            return false;
        // A power cut or a crash of the system must leave the file whole, holding every store that was told as
        // done: the judge moves on once a key's store returned. Without syncs the journal may not be on disk when
        // the file's pages are written over, and the file is lost. With the rollback journal (which other
        // programs that open the file expect) the journal's removal is the commit: FULL syncs the file and the
        // journal but not that removal, so a cut just after a commit can still roll it back; EXTRA syncs the
        // folder after it too. A commit then takes about a millisecond instead of a tenth of one, where a judge
        // presses a few keys a second.
        char *message = nullptr;
        startStatement();
        const int pragma = sqlite3_exec(m_db, durableWrites, nullptr, nullptr, &message);
        const QString reason = fromUtf8OrLatin1(message ? message : sqlite3_errmsg(m_db));
        sqlite3_free(message);
        if ((pragma & 0xff) == SQLITE_BUSY || (pragma & 0xff) == SQLITE_LOCKED) {
            noteSqliteFailure(reason, pragma);
        } else if (pragma != SQLITE_OK) {
            // Stores that a power cut could take back are not offered: the open fails with this reason, and a file
            // of the own layer that can still be read stays open to be read and printed, as after any failed check.
            qCWarning(zelmoDb).noquote() << "the durable setting failed at the open of" << m_fileName << reason;
            setErrorText(QCoreApplication::translate("TuvoDB", "Die Datei kann nicht gelesen werden: %1").arg(reason),
                pragma & 0xff);
            accept = false;
            return true;
        }
    }
    if (locksMetHere() != locksBefore || !readDescriptor())
        return false;

    const bool countsReadOnly = readOnly || !QFileInfo(m_fileName).isWritable();
    if (!m_rdPasswd.isEmpty())
        m_readProtected = true;
    accept = true;
    if (!m_wrPasswd.isEmpty()) {
        m_writeProtected = true;
        accept = !(countsReadOnly && !m_descriptorValid);
    } else if (countsReadOnly) {
        m_writeProtected = true;
        accept = m_descriptorValid;
    }
    // A read-only file without a Descriptor row belongs to no layer: say so instead of refusing it with "Ok".
    if (!accept)
        setError(DB_WRONG_TYPE);
    return true;
}

bool TuvoDB::checkLayers(quint64 locksBefore)
{
    // Nothing is written to a protected file: the layers take it as it is.
    if (m_readProtected || m_writeProtected)
        return checkDB() && locksMetHere() == locksBefore;

    // Most opens find the file as the layers want it and only read: such a
    // check takes the file as a reader, so another program that only reads
    // (a backup) delays nothing. A check that must write (a new or an older
    // file) while another program writes is refused at its first write at
    // once, SQLite's way out of a deadlock: it is done again from the start
    // as a writer, which waits for that write.
    const quint64 gaveUpBefore = m_gaveUp;
    const quint64 failuresBefore = m_lockFailures;
    const QVector<quint64> levelsBefore = m_locksAtLevel;
    if (checkInOneWrite(TuvoSavepoint::Deferred, locksBefore))
        return true;
    if (locksMetHere() == locksBefore || m_gaveUp != gaveUpBefore)
        return false;
    m_lockFailures = failuresBefore;
    m_locksAtLevel = levelsBefore;
    return checkInOneWrite(TuvoSavepoint::AsWriter, locksBefore);
}

bool TuvoDB::checkInOneWrite(int mode, quint64 locksBefore)
{
    // Setting up a new file and upgrading an older one is all or nothing: a
    // failure or a killed process leaves the file as it was, so it is set up
    // or upgraded anew at the next open instead of staying half made. A read
    // of a layer that met a lock may have answered as if a table were
    // missing: then nothing of the check counts.
    m_afterCheck.clear();
    m_checking = true;
    bool kept = false;
    {
        TuvoSavepoint check(*this, "check_layers", static_cast<TuvoSavepoint::Mode>(mode));
        kept = check.isOpen() && checkDB() && locksMetHere() == locksBefore && check.commit();
        if (!kept)
            check.rollback();
    }
    m_checking = false;
    // Told once nothing of the file is held any more, and only of what was kept.
    const QVector<std::function<void()>> calls = std::exchange(m_afterCheck, {});
    if (kept) {
        for (const std::function<void()> &call : calls)
            call();
    }
    return kept;
}

void TuvoDB::afterCheck(std::function<void()> call)
{
    if (m_checking)
        m_afterCheck.append(std::move(call));
    else
        call();
}

bool TuvoDB::refuseLockedOpen(const QString &fileName)
{
    // Closed, not kept write-protected: what the file holds was never seen. The
    // caller tells the user that the file is in use; the box of a refused file
    // would name a wrong reason.
    qCWarning(zelmoDb).noquote() << "the file" << fileName << "is in use:" << m_lockText;
    close();
    setErrorText(m_lockText, m_lockCode);
    emit newDB();
    return false;
}

void TuvoDB::close()
{
    bool abandoned = false;
    {
        const Entry entry(*this);
        // Never while a statement of the connection runs: it would go on on a closed connection.
        if (!entry.entered())
            return;
        if (m_db) {
            // SQLite rolls an open transaction back without its hook.
            abandoned = sqlite3_get_autocommit(m_db) == 0;
            // A statement left unfinalized would keep the connection open.
            finalizeKeptStatements();
            // The next connection counts its changes from 0 again.
            m_writeCount += quint64(sqlite3_total_changes64(m_db)) + 1;
            sqlite3_close(m_db);
            m_db = nullptr;
            m_savepointDepth = 0;
            openConnections().removeAll(this);
        }
    }
    if (abandoned)
        announce(TransactionEnd::RolledBack);
    qCDebug(zelmoDb) << "TuvoDB::close()";
}

bool TuvoDB::readDescriptor()
{
    const QString savedError = m_errorText;
    const int savedCode = m_sqliteCode;
    const bool savedReadProtected = m_readProtected;
    m_readProtected = false;
    QueryResult result;
    const bool read = select("SELECT * FROM Descriptor;", result);
    m_readProtected = savedReadProtected;
    // A lock says nothing about the row: what was known stays, and the lock
    // is the reason the caller sees.
    if (!read && failedOnLock())
        return false;
    setErrorText(savedError, savedCode);
    m_descriptorValid = false;
    if (!result.rows.isEmpty() && result.rows.first().size() == 4) {
        const QStringList &row = result.rows.first();
        m_magic = stringToInt(row.at(0));
        m_version = row.at(1);
        m_rdPasswd = row.at(2);
        m_wrPasswd = row.at(3);
        m_descriptorValid = true;
    } else {
        m_magic = -1;
        m_version.clear();
        m_rdPasswd.clear();
        m_wrPasswd.clear();
    }
    return true;
}

int TuvoDB::getMagic()
{
    readDescriptor();
    return m_magic;
}

QString TuvoDB::getVersion()
{
    readDescriptor();
    return m_version;
}

bool TuvoDB::ensureDescriptor()
{
    if (!m_db || m_readProtected || m_writeProtected) {
        setError(DB_WRITE_PROTECTED);
        return false;
    }
    if (m_descriptorValid)
        return true;
    // A new file has no Descriptor yet; IF EXISTS keeps that ordinary case out
    // of the "SQL FAILED" lines of the log.
    if (!exec("DROP TABLE IF EXISTS Descriptor;") || !exec(createDescriptor))
        return false;
    const QString insert = QStringLiteral("INSERT INTO Descriptor VALUES (  %1 , %2, %3 , %4 ); ")
                               .arg(m_magic)
                               .arg(sqlQuote(cutUtf8(m_version, 15)), sqlQuote(cutUtf8(m_rdPasswd, 15)),
                                   sqlQuote(cutUtf8(m_wrPasswd, 15)));
    return exec(insert);
}

bool TuvoDB::setMagic(int magic)
{
    if (!ensureDescriptor())
        return false;
    return exec(QStringLiteral("UPDATE Descriptor SET magic = %1;").arg(magic));
}

bool TuvoDB::setVersion(const QString &version)
{
    if (!ensureDescriptor())
        return false;
    return exec(QStringLiteral("UPDATE Descriptor SET version = %1;").arg(sqlQuote(cutUtf8(version, 128))));
}

bool TuvoDB::vacuum()
{
    if (!m_db || m_readProtected || m_writeProtected) {
        setError(DB_WRITE_PROTECTED);
        return false;
    }
    if (inTransaction())
        return true;
    return exec("VACUUM;");
}

bool TuvoDB::inTransaction()
{
    // Asked also while a statement waits for a lock (a flag of the connection, read on the same thread).
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

bool TuvoDB::holdsFile() const
{
    // Also asked while a statement of the connection waits for a lock, from the same thread.
    return m_db && (sqlite3_get_autocommit(m_db) == 0 || sqlite3_txn_state(m_db, nullptr) != SQLITE_TXN_NONE);
}

bool TuvoDB::nothingHeldWhileAsking(const char *asking)
{
    bool none = true;
    for (const TuvoDB *db : qAsConst(openConnections())) {
        if (!db->holdsFile())
            continue;
        none = false;
        qCWarning(zelmoDb).noquote() << QStringLiteral("the user is asked while the program holds a file: %1 (%2)")
                                            .arg(db->fileName(), QString::fromUtf8(asking));
    }
    return none;
}

quint64 TuvoDB::changeStamp()
{
    // SQLite's count also covers a write run through select.
    return m_writeCount + (m_db ? quint64(sqlite3_total_changes64(m_db)) : 0);
}

void TuvoDB::setBusyTimeout(int milliseconds)
{
    busyTimeoutMs = qMax(0, milliseconds);
}

int TuvoDB::busyTimeout()
{
    return busyTimeoutMs;
}

void TuvoDB::setConnectionBusyTimeout(int milliseconds)
{
    m_busyTimeout = qMax(0, milliseconds);
}

bool TuvoDB::checkPassword(const char *password, const QString &hash) const
{
    if (hash.isEmpty() || std::strlen(password) < 2)
        return false;
    const CryptFunction crypt = cryptFunction();
    if (!crypt)
        return false;
    const char salt[3] = { password[0], password[1], 0 };
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    const char *computed = crypt(password, salt, data.get());
    if (!computed || computed[0] == '*')
        return false;
    const QByteArray expected = hash.toUtf8();
    return expected.size() == static_cast<int>(std::strlen(computed))
        && std::memcmp(expected.constData(), computed, static_cast<size_t>(expected.size())) == 0;
}

bool TuvoDB::unlockRead(const char *password)
{
    readDescriptor();
    if (password && checkPassword(password, m_rdPasswd)) {
        m_readProtected = false;
        return true;
    }
    m_readProtected = true;
    return false;
}

bool TuvoDB::unlockWrite(const char *password)
{
    readDescriptor();
    if (password && checkPassword(password, m_wrPasswd)) {
        m_writeProtected = false;
        return true;
    }
    m_writeProtected = true;
    return false;
}

bool TuvoDB::checkDB()
{
    return true;
}
