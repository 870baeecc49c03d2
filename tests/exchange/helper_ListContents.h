#ifndef HELPER_LISTCONTENTS_H
#define HELPER_LISTCONTENTS_H

#include "competition/ACCompetitorData.h"
#include "db/Athlete.h"
#include "db/Club.h"
#include "exchange/formats/MeldeImporter.h"

#include <QHash>
#include <QString>
#include <QStringList>

/**
 * What a reader took from its list, by name, as the list holds it: each
 * club with its contact, each person with the club the person belongs to,
 * each sheet with the athletes of its line-up. Two reads that take the same list give the same lines.
 */
inline QString fullName(const Person &person)
{
    return (person.Vorname + QLatin1Char(' ') + person.Nachname).trimmed();
}

inline QStringList listContents(const MeldeImporter &reader)
{
    QStringList lines;
    QHash<int, QString> clubNames;
    for (const Club &club : reader.clubs) {
        clubNames.insert(club.ID, club.Name);
        lines << QStringLiteral("Verein %1, Kontakt %2").arg(club.Name, fullName(club.contact));
    }
    QHash<int, QString> athleteNames;
    for (const Athlete &athlete : reader.athletes) {
        athleteNames.insert(athlete.ID, fullName(athlete));
        lines << QStringLiteral("Sportler %1, %2").arg(fullName(athlete), clubNames.value(athlete.Verein));
    }
    for (const ACCompetitorData &sheet : reader.competitors) {
        QStringList lineUp;
        for (const int athlete : sheet.team.athletes)
            lineUp << athleteNames.value(athlete);
        lines << QStringLiteral("Bogen %1: %2").arg(sheet.name, lineUp.join(QStringLiteral(" / ")));
    }
    return lines;
}

#endif
