#ifndef MELDELISTEDB_H
#define MELDELISTEDB_H

#include "competition/ACCompetitorData.h"
#include "competition/ACTeamData.h"
#include "competition/Starter_t.h"
#include "db/AddressDB.h"
#include "db/Punkte.h"
#include "db/TuvoDBList.h"

#include <QList>
#include <QString>

#include <functional>

/**
 * The entry-list layer of the data file (file type 640111): the scoring
 * sheets of the competitors (table starter) and the teams (table Teams) on
 * top of the master data. It refuses to delete clubs and athletes that sheets
 * or teams still use, carries athlete references along when two athletes are
 * joined and announces every change of a sheet or team with a signal, emitted
 * once after the successful write and never after a failed one.
 */
class MeldeListeDB : public AddressDB
{
    Q_OBJECT

public:
    MeldeListeDB();
    ~MeldeListeDB() override;
    Q_DISABLE_COPY(MeldeListeDB)

    static const int magic = 640111;

    /** Sets up a new file (through the master-data layer), upgrades a file of this type, refuses any other. */
    bool checkDB() override;
    /** Refused while a sheet of the club exists; joint-start sheets do not count. */
    bool removeVerein(int id) override;
    /** Refused while any sheet names the athlete or a team holds the athlete. */
    bool removeSportler(int id) override;
    /** Joins two athletes and points the sheets of the removed one at the kept one. */
    int joinSportler(int id1, int id2) override;
    /** Upgrades the master data, then tables starter and Teams; all three always run. */
    bool upgradeTables() override;

    /** Writes an older sheet record over its row; 1 when written, 0 when not. */
    virtual int updateStarter(Starter_t &starter);
    /** Asks the hook listeners, then writes the sheet through updateACCompetitor. */
    virtual bool updateCompetitor(ACCompetitorData &competitor);
    /** Writes the sheet over its row. */
    virtual bool updateACCompetitor(ACCompetitorData &competitor);
    /** Deletes one sheet. */
    virtual bool removeStarter(int id);
    /** Start numbers are not kept with the sheets: always 0. */
    virtual int getStartnummer(int starterId);

    /** Stores a new sheet; its new ID (also written into the competitor) or -1. */
    int insertACCompetitor(ACCompetitorData &competitor);
    /** Renames a sheet; no signal. */
    bool updateWbName(int id, const QString &name);
    bool getACCompetitors(TuvoDBList<ACCompetitorData> &list, const ACCompetitorData *filter = nullptr, int order = 0);
    /** True and the competitor filled only when exactly one sheet has the ID. */
    bool getACCompetitorById(ACCompetitorData &competitor, int id);
    /**
     * The declared points (hundredths) of the sheet with the ID as getACCompetitorById gives them, without
     * reading the rest of the sheet; false, with declared 0, when no sheet has the ID or the file did not answer.
     */
    bool getDeclaredPoints(int id, int &declared);
    bool getACCompetitorsByKategorie(TuvoDBList<ACCompetitorData> &list, Kategorie_t kategorie, int order = 0);
    bool getACCompetitorsOfTeam(TuvoDBList<ACCompetitorData> &list, int teamId, int order = 0);
    /**
     * The line-ups of the sheets of a discipline (all for 0), without their exercises, a piece at a time;
     * with atMost of 0 or more only the first that many.
     */
    bool getLineUps(QList<SheetLineUp> &list, DISZIPLINART diszi, int atMost = -1);
    /** The sheets of a discipline (all for 0), counted up to atMost when it is 0 or more; -1 when not read. */
    int countSheets(DISZIPLINART diszi, int atMost = -1);
    int countStarters();

    /** Stores a new team; the new ID or -1. */
    int insertTeam(ACTeamData &team);
    bool updateTeam(ACTeamData &team);
    /**
     * Writes the team's personal best into its row when the row holds none
     * or an older one, nothing else of it (ACTeamData::updateBestIn); taken
     * tells whether it did, and only then is the team announced.
     */
    bool updateTeamBest(ACTeamData &team, bool &taken);
    bool getTeam(ACTeamData &team, int id);
    bool getTeams(TuvoDBList<ACTeamData> &list, const ACTeamData *filter = nullptr);
    bool getTeamsByDiszi(TuvoDBList<ACTeamData> &list, DISZIPLINART diszi);
    /** Refused while sheets name the team. */
    bool removeTeam(int id);
    /**
     * Gives the team's ID to the sheets of its regular athletes that have no
     * team yet; the number of sheets written, -1 for a team without ID.
     */
    int assignCompetitorsToTeam(ACTeamData &team);

    /** The older sheet records matching the filter (all without); the list owns them. */
    bool getStarter(PtrList<Starter_t> &list, const Starter_t *filter = nullptr, int order = 0);
    /** True and the record filled only when exactly one sheet has the ID. */
    bool getStarterById(Starter_t &starter, int id);

    /** The store statement of an older sheet record, for the row of its ID. */
    static QString starterStatement(const Starter_t &starter);

signals:
    /** Before an older record is written; a listener clears ok to refuse. */
    void starterHook(Starter_t &starter, bool &ok);
    /** Before a sheet is written; a listener clears ok to refuse. */
    void competitorHook(ACCompetitorData &competitor, bool &ok);
    void signalStarterChanged(int ID);
    void signalStarterRemoved(int ID);
    void signalTeamChanged(int ID);
    void signalTeamRemoved(int ID);

protected:
    /** Puts the prefix before the reason of a failed write (or names the record's own code when it has no ID). */
    void writeFailure(const char *prefix, int code, int id);
    /** Whether some sheet names the athlete at any position; false with the reason when the query failed. */
    bool sheetsNameAthlete(int athleteId, bool &found);

    /**
     * A write of several steps in one savepoint (the conversion of the older
     * team table) holds back the team, sheet and judgement announcements of
     * its steps: listeners must not hear of rows that a rollback takes back.
     * The hooks are still asked at once.
     */
    void holdAnnouncements();
    /** Emits what was held back when deliver is set, else forgets it. */
    void releaseAnnouncements(bool deliver);
    /** Emits the announcement now, or keeps it while announcements are held. */
    void announce(std::function<void()> emission);

private:
    bool m_holding = false;
    QList<std::function<void()>> m_held;
};

#endif
