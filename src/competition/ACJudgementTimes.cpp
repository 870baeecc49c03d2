/*
 * Stores and compares the routine clock of a judgement in table ZeitenTable, one row per judgement
 * ID holding the total time and six minute marks. mark and setMark map k = 1 ... 6 onto u1 ... u6
 * and ignore any other k. store builds its INSERT from those accessors in column order, after
 * deleting the old row inside one savepoint.
 */
#include "competition/ACJudgementTimes.h"

#include "competition/CompetitionLog.h"
#include "competition/WertungColumns.h"
#include "db/DbLog.h"
#include "db/TuvoDB.h"
#include "db/TuvoSavepoint.h"

#include <QDebug>
#include <QString>

bool ACJudgementTimes::isSet() const
{
    // The minute marks are unsigned, so > 0 means non-zero; a total of either sign counts as set.
    return total != 0 || u1 > 0 || u2 > 0 || u3 > 0 || u4 > 0 || u5 > 0 || u6 > 0;
}

bool ACJudgementTimes::operator==(const ACJudgementTimes &other) const
{
    return total == other.total && u1 == other.u1 && u2 == other.u2 && u3 == other.u3 && u4 == other.u4
        && u5 == other.u5 && u6 == other.u6;
}

uint8_t ACJudgementTimes::mark(int k) const
{
    switch (k) {
    case 1:
        return u1;
    case 2:
        return u2;
    case 3:
        return u3;
    case 4:
        return u4;
    case 5:
        return u5;
    case 6:
        return u6;
    default:
        return 0;
    }
}

void ACJudgementTimes::setMark(int k, uint8_t row)
{
    // Entry k - 1 of this table is u_k; a k outside 1 ... 6 writes nothing.
    uint8_t *marks[] = { &u1, &u2, &u3, &u4, &u5, &u6 };
    if (k >= 1 && k <= 6)
        *marks[k - 1] = row;
}

// Returns false without writing when db is null, the savepoint does not open or the old row cannot
// be deleted.
bool ACJudgementTimes::store(TuvoDB *db, int judgementId) const
{
    if (!db)
        return false;
    // Delete and insert together: a failed insert must not lose the old times.
    TuvoSavepoint savepoint(*db, "store_zeiten");
    if (!savepoint.isOpen() || !remove(db, judgementId))
        return false;
    // Values follow table column order (ID, total, then marks 1 ... 6), the positions readTimes in
    // the judgement list reads back.
    QString sql = QStringLiteral("INSERT INTO %1 VALUES (").arg(QLatin1String(ZeitenTable));
    sql += QString::number(judgementId);
    sql += QStringLiteral(", ") + QString::number(total);
    for (int k = 1; k <= 6; ++k)
        sql += QStringLiteral(", ") + QString::number(mark(k));
    sql += QStringLiteral(");");
    qCDebug(zelmoSql).noquote() << sql;
    // commit is reached only after a successful insert; either one failing makes the result false.
    return db->exec(sql) && savepoint.commit();
}

bool ACJudgementTimes::ensureTable(TuvoDB *db)
{
    if (!db)
        return false;
    // An existing table is kept as it is; its columns are not compared with the schema.
    if (db->tableExists(QLatin1String(ZeitenTable)))
        return true;
    return db->exec(zeitenSchema().createStatement());
}

bool ACJudgementTimes::remove(TuvoDB *db, int judgementId)
{
    if (!db)
        return false;
    return db->exec(QStringLiteral("DELETE FROM %1 WHERE ID = %2;").arg(QLatin1String(ZeitenTable)).arg(judgementId));
}
