#include "judging/StoreRefusal.h"

#include "db/TuvoDB.h"

#include <QCoreApplication>

namespace {

/** SQLite's primary result codes that TuvoDB::sqliteCode() gives for a file that cannot take a write. */
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteIoError = 10;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteCantOpen = 14;
constexpr int kSqliteNotADatabase = 26;

} // namespace

QString storeRefusal(const TuvoDB &db, const QString &otherwise)
{
    if (db.failedOnLock() || db.failedOnFullDisk())
        return db.refusalText();
    const QString readOnly = QCoreApplication::translate(
        "StoreRefusal", "Die Datendatei ist schreibgeschützt: Sie kann nur gelesen werden.");
    // Opened for reading only (a read-only medium, a protected file): the layers refuse before SQLite does.
    if (db.isWriteProtected())
        return readOnly;
    switch (db.sqliteCode()) {
    case 0:
        // No SQLite failure: the layers refused in a sentence of their own.
        return db.errorText().isEmpty() ? otherwise : db.errorText();
    case kSqliteReadOnly:
        return readOnly;
    case kSqliteIoError:
        return QCoreApplication::translate(
            "StoreRefusal", "Die Datendatei konnte wegen eines Fehlers des Datenträgers nicht geschrieben werden.");
    case kSqliteCorrupt:
    case kSqliteNotADatabase:
        return QCoreApplication::translate("StoreRefusal", "Die Datendatei ist beschädigt.");
    case kSqliteCantOpen:
        // The journal of the write cannot be made beside the file: its folder takes no new file.
        return QCoreApplication::translate(
            "StoreRefusal", "Die Datendatei konnte nicht geschrieben werden: Ihr Ordner nimmt keine neue Datei an.");
    default:
        return otherwise;
    }
}
