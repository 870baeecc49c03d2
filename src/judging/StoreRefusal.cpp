#include "judging/StoreRefusal.h"

#include "db/TuvoDB.h"

#include <QCoreApplication>

#include <sqlite3.h>

QString storeRefusal(const TuvoDB &db, const QString &otherwise)
{
    if (db.failedOnLock() || db.failedOnFullDisk())
        return db.refusalText();
    const QString readOnly = QCoreApplication::translate(
        "StoreRefusal", "Die Datendatei ist schreibgeschützt: Sie kann nur gelesen werden.");
    // Opened for reading only (a read-only medium, a protected file): the layers refuse before SQLite does.
    if (db.isWriteProtected())
        return readOnly;
    // SQLite's primary result code of the failure, read here alone: what it means for a write is told in German.
    switch (db.sqliteCode()) {
    case SQLITE_OK:
        // No SQLite failure: the layers refused in a sentence of their own.
        return db.errorText().isEmpty() ? otherwise : db.errorText();
    case SQLITE_READONLY:
        return readOnly;
    case SQLITE_IOERR:
        return QCoreApplication::translate(
            "StoreRefusal", "Die Datendatei konnte wegen eines Fehlers des Datenträgers nicht geschrieben werden.");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QCoreApplication::translate("StoreRefusal", "Die Datendatei ist beschädigt.");
    case SQLITE_CANTOPEN:
        // The journal of the write cannot be made beside the file: its folder takes no new file.
        return QCoreApplication::translate(
            "StoreRefusal", "Die Datendatei konnte nicht geschrieben werden: Ihr Ordner nimmt keine neue Datei an.");
    default:
        return otherwise;
    }
}
