#ifndef DATAFILE_H
#define DATAFILE_H

#include "competition/ACCompetitorData.h"
#include "competition/ACJudgementData.h"
#include "competition/ACTeamData.h"
#include "competition/WertungListeDB.h"
#include "db/Athlete.h"
#include "db/Club.h"
#include "db/Competition.h"
#include "db/TuvoDB.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

/**
 * A complete data file in a temporary folder, opened through the judgement
 * layer, with short-hands that store master data, sheets and judgements
 * through the layers.
 */
class DataFile
{
public:
    /** The file at the path, or one in a temporary folder of its own. */
    explicit DataFile(const QString &filePath = QString()) : m_path(filePath)
    {
        if (m_path.isEmpty() && dir.isValid())
            m_path = dir.filePath(QStringLiteral("data.tdb"));
        if (!m_path.isEmpty())
            opened = db.open(m_path);
    }
    Q_DISABLE_COPY(DataFile)

    QString path() const { return m_path; }

    int addClub(const QString &name, const QString &verband = QString(), const QString &nation = QString())
    {
        Club club;
        club.setName(name);
        club.Verband = verband;
        club.Nation = nation;
        return db.insertVerein(club);
    }

    int addAthlete(const QString &first, const QString &last, int clubId, const QString &nation = QString())
    {
        return insertAthlete(first, last, clubId, nation, 0, QDate());
    }

    /** An athlete whose gender and birth date count, for line-ups and age classes. */
    int addAthlete(const QString &first, const QString &last, int clubId, Geschlecht gender, const QDate &birthDate)
    {
        return insertAthlete(first, last, clubId, QString(), gender, birthDate);
    }

    int addCompetition(const QString &name)
    {
        Competition competition;
        competition.Name = name;
        competition.Ort = QStringLiteral("Musterstadt");
        competition.Datum = QDate(2026, 5, 9);
        return db.insertWettkampf(competition);
    }

    /** A sheet of the club with the athletes, declared points in hundredths. */
    static ACCompetitorData makeSheet(int clubId, const QList<int> &athletes, DISZIPLINART diszi, Geschlecht gender,
        AK ak, Punkte_t given, const QString &name)
    {
        ACCompetitorData sheet;
        sheet.clubID = clubId;
        for (int i = 0; i < athletes.size(); ++i)
            sheet.setAthlete(i, athletes.at(i));
        sheet.setDisci(diszi, true);
        sheet.setGender(gender);
        sheet.setAgeClass(ak);
        sheet.setGiven(given);
        sheet.setName(name);
        return sheet;
    }

    int addSheet(int clubId, const QList<int> &athletes, DISZIPLINART diszi = 1, Geschlecht gender = 2, AK ak = 3,
        Punkte_t given = 10000, const QString &name = QStringLiteral("Bogen"))
    {
        ACCompetitorData sheet = makeSheet(clubId, athletes, diszi, gender, ak, given, name);
        return db.insertACCompetitor(sheet);
    }

    /** The athlete's singles team (discipline 1), named when a name is given; its ID. */
    int addSinglesTeam(int athlete, const QString &name = QString())
    {
        ACTeamData team;
        team.diszi = 1;
        team.addAthlete(athlete);
        if (!name.isNull())
            team.setName(name);
        return db.insertTeam(team);
    }

    /** A judgement of a jury; tactical points go to exercise row 1. */
    int addJudgement(int wbId, int wettId, int startnummer, int gericht, int state, int abzugSchw = 0,
        int abzugAusf = 0, int taktisch = 0)
    {
        ACJudgementData judgement;
        judgement.WbID = wbId;
        judgement.WettID = wettId;
        judgement.Startnummer = startnummer;
        judgement.Gericht = gericht;
        judgement.State = state;
        judgement.AbzugSchw = abzugSchw;
        judgement.AbzugAusf = abzugAusf;
        if (taktisch != 0) {
            judgement.marks[1].taktCount = 1;
            judgement.marks[1].taktPoints = taktisch;
        }
        return db.insertJudgement(judgement);
    }

    /** Sets the stored time stamp of a judgement. */
    bool setTimeStamp(int judgementId, int seconds)
    {
        return db.exec(
            QStringLiteral("UPDATE wertung SET timeStamp = %1 WHERE ID = %2;").arg(seconds).arg(judgementId));
    }

    /** The first column of every row of a query. */
    QStringList column(const QString &sql)
    {
        QueryResult result;
        QStringList values;
        if (db.select(sql, result)) {
            for (const QStringList &row : result.rows)
                values.append(row.value(0));
        }
        return values;
    }

    int countRows(const char *table)
    {
        return column(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(QLatin1String(table))).value(0).toInt();
    }

    QTemporaryDir dir;
    WertungListeDB db;
    bool opened = false;

private:
    int insertAthlete(const QString &first, const QString &last, int clubId, const QString &nation, Geschlecht gender,
        const QDate &birthDate)
    {
        Athlete athlete;
        athlete.setVorname(first);
        athlete.setNachname(last);
        athlete.setNation(nation);
        athlete.gender = gender;
        athlete.birthDate = birthDate;
        athlete.Verein = clubId;
        athlete.Attributes = ATTRIBUTE_ATHLETE;
        return db.insertAthlete(athlete);
    }

    QString m_path;
};

/**
 * The disk holds no page more for the connection: the file may not grow, and
 * the pages it has are filled (with tokens of nothing in the table of stored
 * kept judgements), so that the next token a store writes needs a page the
 * disk does not give.
 */
inline bool fillTheDisk(TuvoDB &db)
{
    QueryResult pages;
    if (!db.select("PRAGMA page_count;", pages)
        || !db.exec(QStringLiteral("PRAGMA max_page_count = %1;").arg(pages.value(0, 0))))
        return false;
    for (int n = 0; n < 100000; ++n) {
        if (!db.exec(QStringLiteral("INSERT INTO KeptCompleted VALUES ('filler-%1', 0);").arg(n)))
            return db.failedOnFullDisk();
    }
    return false;
}

#endif
