/*
 * Runs fixed SQL checks on a data file after an import and returns one line per fault found: names
 * stored twice among clubs, persons, teams, sheets and nation codes, and rows pointing at a club,
 * team or athlete ID that no longer exists. Each query selects a single text column, so its rows
 * go into the list as they are, and an empty list means no check found anything.
 */
#ifndef HELPER_IMPORTFAULTS_H
#define HELPER_IMPORTFAULTS_H

#include "db/TuvoDB.h"

#include <QString>
#include <QStringList>

/** Rows that another row names and that are gone, and records stored twice; each described. */
inline QStringList importFaults(TuvoDB &db)
{
    QStringList found;
    const QString persons = QStringLiteral("(SELECT ID FROM sportler)");
    QStringList places;
    // Each of the six slot columns s0 to s5 must name an existing person when it is set; for i = 2
    // the clause is (s2 > 0 AND s2 NOT IN (SELECT ID FROM sportler)).
    for (int i = 0; i < 6; ++i)
        places << QStringLiteral("(s%1 > 0 AND s%1 NOT IN %2)").arg(i).arg(persons);
    // An ID of zero or below counts as no reference, so only positive IDs are checked against
    // their tables.
    const QStringList checks {
        // Nothing doubled.
        "SELECT 'club twice: ' || Name FROM vereine GROUP BY Name HAVING COUNT(*) > 1;",
        "SELECT 'person twice: ' || Vorname || ' ' || Nachname FROM sportler GROUP BY Vorname, Nachname, Verein "
        "HAVING COUNT(*) > 1;",
        "SELECT 'team twice: ' || Name FROM Teams GROUP BY Diszi, s0, s1, s2, s3, s4, s5 HAVING COUNT(*) > 1;",
        "SELECT 'sheet twice: ' || WbName FROM starter GROUP BY WbName, s0, s1, s2, s3, s4, s5, Prufsumme "
        "HAVING COUNT(*) > 1;",
        "SELECT 'code twice: ' || Name FROM Nations GROUP BY Name HAVING COUNT(*) > 1;",
        // Nothing named that is gone.
        "SELECT 'person of a gone club: ' || Nachname FROM sportler WHERE Verein > 0 AND Verein NOT IN "
        "(SELECT ID FROM vereine);",
        QStringLiteral("SELECT 'sheet naming a gone row: ' || WbName FROM starter WHERE (Verein > 0 AND Verein NOT IN "
                       "(SELECT ID FROM vereine)) OR (teamID > 0 AND teamID NOT IN (SELECT ID FROM Teams)) OR %1;")
            .arg(places.join(QStringLiteral(" OR "))),
        QStringLiteral("SELECT 'team naming a gone athlete: ' || Name FROM Teams WHERE %1 OR (r1 > 0 AND r1 NOT IN "
                       "%2) OR (r2 > 0 AND r2 NOT IN %2);")
            .arg(places.join(QStringLiteral(" OR ")), persons),
    };
    for (const QString &check : checks) {
        QueryResult result;
        // A query that fails is reported as a fault of its own, so a check that could not run
        // still leaves the list non-empty.
        if (!db.select(check, result))
            found << QStringLiteral("unreadable: ") + db.errorText();
        for (const QStringList &row : qAsConst(result.rows))
            found << row.value(0);
    }
    return found;
}

#endif
