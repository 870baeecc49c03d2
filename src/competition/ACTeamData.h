#ifndef ACTEAMDATA_H
#define ACTEAMDATA_H

#include "competition/TeamDataBase.h"
#include "db/TuvoDBList.h"

#include <QDate>
#include <QString>

class TuvoDB;
struct Starter_t;

/**
 * A team as stored in table Teams: the line-up of TeamDataBase with the limits
 * of its discipline, its personal best and a contact address. Every scoring
 * sheet embeds one to hold who rides it.
 */
class ACTeamData : public TeamDataBase
{
public:
    /** The table the teams live in. */
    static const char *const TableName;

    ACTeamData() = default;
    /** Copies the line-up part; personal best, Email and statement text stay empty. */
    explicit ACTeamData(const TeamDataBase &base);
    ACTeamData(const ACTeamData &) = default;
    ACTeamData &operator=(const ACTeamData &) = default;
    ~ACTeamData() override = default;

    void clear() override;
    int minAthletes() const override;
    int maxAthletes() const override;
    int maxSubstitutes() const override;
    void debugPrint() const override;

    /** The line-up comparison plus personal best and Email (not the statement text). */
    bool operator==(const ACTeamData &other) const;
    bool operator!=(const ACTeamData &other) const { return !(*this == other); }

    /** Builds the INSERT OR REPLACE statement of this team, keeps it in sqlText and returns it. */
    QString sqlInsertOrReplace();
    /** Stores the team as a new row; the new ID (also kept in ID), -1 on failure. */
    int insertInto(TuvoDB *db);
    /** Writes the team over its row; an ID below 1 gives DBError 9 and false. */
    bool updateIn(TuvoDB *db);
    /**
     * Writes the team's personal best (date, place, points) into its row
     * when the row holds none or an older one; the row's other columns stay
     * as they are. taken tells whether the row took it (not when another
     * writer stored a newer best meanwhile, or the row is gone). An ID below
     * 1 gives DBError 9 and false; a best without date writes nothing.
     */
    bool updateBestIn(TuvoDB *db, bool &taken);

    static bool deleteById(TuvoDB *db, int id);
    /** The teams matching the set fields of the filter; all teams without filter. */
    static bool selectTeams(TuvoDB *db, TuvoDBList<ACTeamData> &list, const ACTeamData *filter);
    static bool selectByDiszi(TuvoDB *db, TuvoDBList<ACTeamData> &list, DISZIPLINART diszi);
    /** The team with that ID; false and a cleared record unless exactly one row matched. */
    static bool selectById(TuvoDB *db, ACTeamData &team, int id);
    /** Creates table Teams, or upgrades it when it exists. */
    static bool createTable(TuvoDB *db);
    /** Adds the columns that files of older versions lack. */
    static bool upgradeTable(TuvoDB *db);

    /** Writes the line-up and personal best into an older sheet record. */
    void toStarter(Starter_t &starter) const;
    /** Reads the line-up and personal best of an older sheet record; the ID stays. */
    void fromStarter(const Starter_t &starter);

    /** Date of the personal best; invalid = none. */
    QDate bestDate;
    QString bestPlace;
    /** Personal best in hundredths of a point. */
    quint16 bestValue = 0;
    QString Email;
    /** The last statement built by sqlInsertOrReplace. */
    QString sqlText;
};

/** Teams in lists are the same with the same athletes and alike when they share most of them. */
template<> struct TuvoDBListTraits<ACTeamData>
{
    static int id(const ACTeamData &team) { return team.ID; }
    static bool isSame(const ACTeamData &element, const ACTeamData &probe) { return element.hasSameAthletes(probe); }
    static bool isSimilar(const ACTeamData &element, const ACTeamData &probe) { return element.isSimilar(probe); }
    static QString kind() { return QStringLiteral("Team"); }
    static QString name(const ACTeamData &team) { return team.Name; }
};

#endif
