#ifndef ACTEAM_H
#define ACTEAM_H

#include "competition/ACTeamData.h"
#include "db/ExpandedAthlete.h"
#include "db/LanguagePack.h"
#include "db/TuvoDBList.h"
#include "db/TuvoDBString.h"
#include "rulebook/Altersklasse.h"

#include <QCoreApplication>
#include <QDate>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ACCompetitorData;
class MeldeListeDB;
class ReglementDB;

/**
 * The expanded view of the athletes of one team or one scoring sheet: a copy
 * of the team record, its athletes loaded with their clubs, and the answers
 * the sheet, its checks and forms need about them (clubs, nations, gender,
 * the team name to propose, validity and the possible age classes).
 *
 * Athlete selector (the int sel of the queries): 0 the regular athletes,
 * 1 the substitutes, 2 both, regular athletes first; any other value selects
 * nobody. The line-up reads the database and the rule book and never writes.
 *
 * A read that another program's lock stops is not taken for a team or an
 * athlete that is missing: readFailed() tells that the line-up is incomplete,
 * and athletes that a lock kept back are read again at their next use.
 */
class ACTeam
{
    Q_DECLARE_TR_FUNCTIONS(Teams)

public:
    /** The line-up of the stored team with that ID (none for 0). */
    ACTeam(MeldeListeDB *db, ReglementDB *reglement, int teamId);
    ACTeam(MeldeListeDB *db, ReglementDB *reglement, const ACTeamData &team);
    ACTeam(MeldeListeDB *db, ReglementDB *reglement, const ACCompetitorData &competitor);

    /** Takes a copy of the team and forgets athletes, messages and age classes; the team's own check. */
    bool setTeam(const ACTeamData &team);
    /** Reads the team (a cleared record when missing) and takes it; true when found or its check passes. */
    bool setTeamId(int teamId);
    /** Takes the sheet's team, completed from the stored team of the same ID. */
    bool setCompetitor(const ACCompetitorData &competitor);
    /** Empties the loaded athletes and the load messages. */
    void forgetAthletes();
    /** Forgets the age classes worked out, so their names follow the rule book in force. */
    void forgetAgeClasses();
    /**
     * True when a read of the stored team or of the athletes met a lock (as
     * TuvoDB::lockFailures counts them): what the line-up holds is incomplete.
     */
    bool readFailed() const { return !m_teamReadFailure.isEmpty() || m_athletesReadFailed; }

    /** The line-up's own copy of the team. */
    const ACTeamData &getTeamData() const { return m_team; }

    /** The athlete IDs of the team as they stand, empty places included. */
    QList<int> getAthleteIds(int sel) const;
    /** Loads the athletes of the team once per team ID; again while a lock kept some of them back. */
    void loadAthletes();
    /**
     * Takes the team's athletes from athletes read before, found by ID, in
     * place of reading each from the file; one not among them counts as not
     * in the file.
     */
    void takeAthletes(const QList<ExpandedAthlete> &known);
    /** The loaded athletes of the selection in team order; with upperCase their surnames in capitals. */
    void getAthletes(TuvoDBList<ExpandedAthlete> &list, int sel, bool upperCase = false);
    TuvoDBList<Athlete> athleteList(int sel);
    /** The distinct clubs in order of first appearance. */
    QList<int> getClubIds(int sel);
    /** True when the athletes come from more than one club. */
    bool isStartgemeinschaft();
    QStringList getClubNames(int sel);
    QStringList getFederations(int sel);
    QStringList getNations(int sel);
    /** The common gender: 0 without athletes, 3 mixed. */
    Geschlecht getGender(int sel);
    /** 1 nations, 2 nation (long name when only one), 3 clubs, 4 federations; else the team name. */
    QString getText(int kind);
    QString getDisciName();
    /** True when an athlete of the selection is older at the date (today when invalid) than the class allows. */
    bool exceedsAge(const Altersklasse &ageClass, const QDate &date, int sel);
    /** The team name to propose for the team's discipline. */
    QString makeTeamName() { return makeTeamName(true, nullptr); }
    /**
     * The same; keepNumber false leaves the current name's running number (2, II)
     * out of a club-named proposal. hasNumber, when given, tells whether the
     * current name carries such a number, whatever the discipline.
     */
    QString makeTeamName(bool keepNumber, bool *hasNumber);

    /**
     * Writes the team errors: faulty lists, athletes listed twice, name,
     * discipline, a team or athletes that could not be read, load messages.
     */
    void checkTeam(int sel);
    QString getTeamErrors() const { return m_teamErrors; }
    QString getAgeErrors() const { return m_ageErrors; }
    /** Team errors followed by age errors. */
    QString getErrors() const { return m_teamErrors + m_ageErrors; }
    /** The load messages: one line per athlete not found. */
    QString getLoadMessages() const { return m_loadMessages; }

    /** The age classes the line-up may start in at the date (today when invalid). */
    void getAgeClasses(QList<Altersklasse> &list, const QDate &date, int sel);
    /** The team's own class when possible, else the first possible one, 0 when none is. */
    AK getAgeClass(const QDate &date, int sel);
    QString getAgeClassName(const QDate &date, int sel);
    /** checkTeam and getAgeClasses: no team error and at least one possible class. */
    bool isValid(const QDate &date, int sel);
    /** Display names; with sel 2 the substitutes' in "( " and " )". */
    QStringList getAthleteNames(int sel);
    /** Person::age at the date of each athlete of the selection. */
    QList<int> getAges(int sel, const QDate &date);
    /** (class name, class number) of every possible class. */
    void getAgeClassChoices(QList<TuvoDBString> &list, const QDate &date, int sel);
    /** 1 the one club's logo, 2 the one federation's icon, 3 the one nation's flag; else a null image. */
    QImage getImage(int kind);
    /** The language pack the athletes share; an empty pack when they differ. */
    LanguagePack preferredLanguage(int sel);

private:
    /** Age for age classes: only the years count; no birth date counts as year 0. */
    static int ageAt(const Athlete &athlete, const QDate &date);
    QList<Altersklasse> computeAgeClasses(const QDate &date);
    /** What a read of one athlete gave. */
    enum class AthleteRead { Found, Missing, Failed };
    /** Fills the athletes in team order with those read finds, noting the missing ones. */
    void fillAthletes(const std::function<AthleteRead(int, ExpandedAthlete &)> &read);
    /** Reads the stored team; a failure that was a lock marks the line-up incomplete. */
    bool readTeam(ACTeamData &team, int teamId);

    MeldeListeDB *m_db = nullptr;
    int m_loadedTeamId = 0;
    TuvoDBList<ExpandedAthlete> m_athletes;
    QString m_loadMessages;
    ReglementDB *m_reglement = nullptr;
    ACTeamData m_team;
    QList<Altersklasse> m_ageClassCache;
    QDate m_cacheDate;
    QString m_ageErrors;
    bool m_substituteMisfit = false;
    QString m_teamErrors;
    /** Why the stored team could not be read (a lock); empty when it was read or not asked for. */
    QString m_teamReadFailure;
    bool m_athletesReadFailed = false;
    /** The athletes were asked for since the line-up was taken: those missing from the file are not asked again. */
    bool m_athletesLoaded = false;
};

#endif
