/*
 * Builds the club text of a sheet through the AddressDB. A positive club reads that club's name.
 * Otherwise, each nonempty athlete place is read for its club, repeated clubs are dropped, and the
 * club names are joined with " / ". Any failed read is logged and returns false.
 */
#include "competition/StarterClubText.h"

#include "competition/CompetitionLog.h"
#include "competition/Starter_t.h"
#include "db/AddressDB.h"
#include "db/Athlete.h"
#include "db/Club.h"

#include <QDebug>
#include <QList>
#include <QStringList>

bool starterClubText(AddressDB &db, const Starter_t &starter, QString &text)
{
    // Cleared first, so that a failure before any name is read leaves the text empty.
    text.clear();
    // A sheet of one club names that club.
    if (starter.Verein > 0) {
        Club club;
        if (!db.getVerein(club, starter.Verein, false)) {
            qCDebug(zelmoCompetition, "Verein ID=%d not found in Melde-Database", starter.Verein);
            return false;
        }
        text = club.Name;
        return true;
    }
    // A joint start names the clubs of its athletes, each once, in athlete order.
    QList<int> clubs;
    for (int i = 0; i < Starter_t::AthleteCount; ++i) {
        const int athleteId = starter.athlete(i);
        // Club 0 or a negative club both take this path.
        if (athleteId == 0)
            continue;
        Athlete athlete;
        if (!db.getPerson(athlete, athleteId)) {
            qCDebug(zelmoCompetition, "Sportler ID=%d not found in Melde-Database", athleteId);
            return false;
        }
        if (!clubs.contains(athlete.Verein))
            clubs.append(athlete.Verein);
    }
    QStringList names;
    for (int clubId : clubs) {
        Club club;
        if (!db.getVerein(club, clubId, false)) {
            qCDebug(zelmoCompetition, "Verein ID=%d not found in Melde-Database", clubId);
            // Keeps the names read before the failure; for clubs {3, 8} with 8 missing, only club
            // 3's name remains.
            text = names.join(QStringLiteral(" / "));
            return false;
        }
        names.append(club.Name);
    }
    text = names.join(QStringLiteral(" / "));
    return true;
}
