#ifndef ACCOMPETITORDATA_H
#define ACCOMPETITORDATA_H

#include "competition/ACTeamData.h"
#include "db/ExpandedAthlete.h"
#include "db/Punkte.h"
#include "db/TuvoDBList.h"
#include "rulebook/ACFigureIdList.h"

#include <QList>
#include <QString>

class MeldeListeDB;
class TuvoDB;
struct SheetLineUp;
struct Starter_t;

/**
 * One scoring sheet and its competitor: up to 30 declared exercises, the
 * declared difficulty and the team that rides it. It is one row of table
 * starter; the statements of that table are members of this class so the
 * database layers can wrap them.
 */
class ACCompetitorData
{
public:
    /** The table the sheets live in. */
    static const char *const TableName;

    /** Query orders of getACCompetitors. */
    enum Order {
        OrderNone = 0,
        OrderDiszi = 1,
        OrderAgeClass = 2,
        OrderGiven = 3,
        OrderBest = 4,
        OrderIdAscending = 5,
        OrderIdDescending = 6
    };

    ACCompetitorData();
    /** A sheet from the older fixed-size record. */
    explicit ACCompetitorData(const Starter_t &starter);
    ACCompetitorData(const ACCompetitorData &) = default;
    ACCompetitorData &operator=(const ACCompetitorData &) = default;
    virtual ~ACCompetitorData() = default;

    /** Back to the empty sheet; the statement text stays. */
    void clear();

    /** The team check of the line-up; true when no check flag is set. */
    virtual bool check();
    virtual int getClubID() const;
    virtual bool setGender(Geschlecht gender);
    /** Sets the stored discipline; one contradicting the exercises only with force, which empties them. */
    virtual bool setDisci(DISZIPLINART diszi, bool force);
    virtual bool setAgeClass(AK ak);
    /** Puts the athlete at position 0 to 5, padding the list with empty places. */
    virtual bool setAthlete(int index, int athleteId);
    /** Stores an exercise number in a slot; the stored discipline follows the list. */
    virtual bool setFigure(int index, const QString &text);
    /** Declared difficulty in hundredths. */
    virtual void setGiven(Punkte_t hundredths);
    /** Declared difficulty in points, rounded to hundredths (ties to even) and held to the int range; NaN gives 0. */
    virtual void setGivenPoints(double points);

    /** The discipline of the exercises, else the stored one. */
    DISZIPLINART getDisci() const;
    Geschlecht getGender() const { return team.gender; }
    AK getAgeClass() const { return team.ak; }
    /** The exercise number of a slot as text; empty outside 0 to 29. */
    QString getFigure(int index) const;
    /** The regular athlete at a position; 0 outside the list. */
    int getAthlete(int index) const;
    /** True while the sheet shows no exercise values: first slot empty or no discipline. */
    bool figureListEmpty() const;

    /** Stores the name SQL-cleaned; a sheet without team also renames its team part. */
    void setName(const QString &text);
    void setPbPlace(const QString &text);

    bool operator==(const ACCompetitorData &other) const;
    bool operator!=(const ACCompetitorData &other) const { return !(*this == other); }
    /** Same athletes and same exercises (by checksum). */
    bool isSame(const ACCompetitorData &other) const;
    /** The teams are alike (see TeamDataBase::isSimilar). */
    bool isSimilar(const ACCompetitorData &other) const;

    /**
     * Takes set values of the other sheet: with apply every differing one,
     * without it only where this sheet has none; the other differences are
     * reported as HTML lines in difference. True when anything was taken.
     */
    bool merge(const ACCompetitorData &other, bool apply, QString *difference = nullptr);
    void debugPrint() const;

    /** The older fixed-size record of this sheet. */
    void toStarter(Starter_t &starter) const;
    /** Compares with an older record the way the two storage paths are checked against each other. */
    bool operator==(const Starter_t &starter) const;

    /** Creates table starter (and Teams), or upgrades it when it exists. */
    static bool createTable(TuvoDB *db);
    /** Adds the columns that files of older versions lack, here and in Teams. */
    static bool upgradeTable(TuvoDB *db);
    /** Builds the store statement (with the team's personal best update) into sqlText. */
    QString sqlInsertOrReplace();
    /** Stores the sheet as a new row; the new ID (also kept in ID), -1 on failure. */
    int insertInto(TuvoDB *db);
    /** Writes the sheet over its row; an ID below 1 gives DBError 9 and false. */
    bool updateIn(TuvoDB *db);
    /**
     * Runs a store statement of sqlInsertOrReplace()'s kind (the sheet row and
     * the team's personal best) as one transaction: all of it or none. The new
     * row's ID goes to rowId when given.
     */
    static bool storeStatement(TuvoDB *db, const QString &sql, int *rowId = nullptr);
    /** The ORDER BY tail (with its semicolon) of a sheet query for one of the Order codes. */
    static QString orderClause(int order);
    /** The sheets matching the set fields of the filter (all without), in one of the Order codes. */
    static bool getACCompetitors(
        TuvoDB *db, TuvoDBList<ACCompetitorData> &list, const ACCompetitorData *filter, int order);
    /**
     * The line-ups of the sheets of a discipline (all sheets for 0) in the
     * table's row order, without the exercises: what a list of the teams
     * that ride them shows. Read in pieces of a few hundred sheets, each a
     * statement of its own, so that outside a transaction the file is held
     * for one piece at a time; false, with an empty list, when a piece was
     * refused. With atMost of 0 or more only that many, the first ones.
     */
    static bool getLineUps(TuvoDB *db, QList<SheetLineUp> &list, DISZIPLINART diszi, int atMost = -1);
    /**
     * How many sheets the discipline has (all sheets for 0), counted up to
     * atMost when it is 0 or more; -1 when the file did not answer.
     */
    static int countSheets(TuvoDB *db, DISZIPLINART diszi, int atMost = -1);
    /** All sheet IDs in ascending order; empty when the query fails. */
    static QList<int> getStarterIds(TuvoDB *db);
    /**
     * Gives the team's ID to the sheets of its regular athletes that have no
     * team yet, writing through the entry-list layer; the number written, 0
     * for a team without regular athletes, -1 for a team without ID.
     */
    static int assignCompetitorsToTeam(MeldeListeDB *db, ACTeamData &team);

    /** Start number in a competition; not stored with the sheet. */
    int startNumber = 0;
    /** Club of the sheet; negative for a joint start of several clubs. */
    int clubID = 0;
    /** Sheet name, kept SQL-cleaned. */
    QString name;
    ACFigureIdList figures;
    /** Athletes, stored discipline, gender, age class, team ID and personal best. */
    ACTeamData team;
    /** Declared difficulty in hundredths. */
    Punkte_t given = 0;
    /** Row ID in table starter; 0 while not stored. */
    int ID = 0;
    int dbError = 0;
    /** The last statement built for this record. */
    QString sqlText;
};

/** The line-up of one scoring sheet, as the lists of teams show it. */
struct SheetLineUp
{
    /** The sheet's team as getACCompetitors reads it. */
    ACTeamData team;
    /**
     * The sheet's athletes that are stored with a stored club, each once:
     * ID, names, club and the club's name, all a team name is made of.
     */
    QList<ExpandedAthlete> riders;
};

#endif
