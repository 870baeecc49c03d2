#ifndef ACTEAMSELECTOR_H
#define ACTEAMSELECTOR_H

#include "competition/ACTeamData.h"
#include "db/Punkte.h"
#include "db/TuvoDBList.h"
#include "widgets/TuvoDBSelector.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <cstdint>

class MeldeListeDB;
struct SheetLineUp;
class TuvoDBString;

/**
 * The fixed-size team record of the older interface: six athlete IDs
 * (missing ones 0), the discipline and the name as zero-terminated UTF-8,
 * cut to fit its 32 bytes.
 */
struct Mannschaft_t
{
    int32_t athletes[6];
    int32_t diszi;
    char name[32];
};

/**
 * The chooser of the athlete or team whose scoring sheets are shown, within
 * one discipline. It announces the chosen team as a whole record.
 *
 * Built with flags (the sheet form) it lists, once each, the teams that ride
 * the discipline's sheets, named by their athletes when they have no stored
 * name, and lets the user rename them (disciplines above 2): an unstored team
 * is then looked up or stored and its sheets assigned to it. Built without
 * flags (the team form) it lists an empty entry for no team and the stored
 * teams of the discipline. The list is a snapshot: the owner calls
 * updateStarter when sheets or teams may have changed. The sheet form shows
 * about 28 characters of a name and elides longer ones.
 *
 * A list that the data file does not give (another program holds it) is no
 * empty list: the teams shown stay, with their discipline.
 */
class ACTeamSelector : public TuvoDBSelector
{
    Q_OBJECT

public:
    ACTeamSelector(QWidget *parent, MeldeListeDB *db, DISZIPLINART diszi, int flags);
    ~ACTeamSelector() override;
    Q_DISABLE_COPY(ACTeamSelector)

    using TuvoDBSelector::selected;

    DISZIPLINART diszi() const { return m_diszi; }
    /** The listed teams in entry order (in team form without the empty first entry). */
    const TuvoDBList<ACTeamData> &teams() const { return m_teams; }

    /** The older record of a team: at most six regular athletes, the discipline and the cut name. */
    static Mannschaft_t toMannschaft(const ACTeamData &team);

    /**
     * Chooses the listed entry of the team (by its ID when it is stored, else
     * by its athletes) and announces it when that changes the entry; false
     * when the team is not listed.
     */
    bool chooseTeam(const ACTeamData &team);

    /**
     * The teams the form lists for the discipline, read from the file and not
     * shown yet (the sheet form reads its sheets' line-ups a piece at a
     * time, MeldeListeDB::getLineUps); false when the file did not give them.
     */
    bool readTeams(DISZIPLINART diszi, TuvoDBList<ACTeamData> &teams);
    /**
     * What the closed box shows first, read from the discipline's first
     * sheet and its sheets counted up to one piece of MeldeListeDB::getLineUps:
     * every team the form lists when the discipline has fewer (whole set
     * true), else the first team alone, the one readTeams lists first (whole
     * false). The team form reads all its teams. False when the file did not
     * give them.
     */
    bool readFirstTeams(DISZIPLINART diszi, TuvoDBList<ACTeamData> &teams, bool *whole);
    /**
     * Lists teams read for the discipline (readTeams) and reads nothing
     * itself: the team chosen before is chosen again when it is still
     * listed, also under a name written anew, and announced.
     */
    void showTeams(DISZIPLINART diszi, const TuvoDBList<ACTeamData> &teams);
    /**
     * Lists the whole list behind the first team (readFirstTeams) as
     * showTeams does, but announces the chosen team only when it is no longer
     * the one shown (another program changed it meanwhile): the lists under
     * it stand already.
     */
    void completeTeams(DISZIPLINART diszi, const TuvoDBList<ACTeamData> &teams);

    /**
     * The teams the sheet form lists for the line-ups of a discipline's
     * sheets, in sheet order: each team once (by its ID, and a team with the
     * same athletes as a listed stored one not again), an unstored team
     * named by its riders, and a team without substitutes listed unstored.
     * Linear in the sheets.
     */
    static TuvoDBList<ACTeamData> teamsOfLineUps(const QList<SheetLineUp> &lineUps);

signals:
    /** The chosen team; without one a team whose only athlete is -1, which selects no sheet. */
    void signalTeamSelected(ACTeamData team);
    /** The chosen team as the older record; null without one. */
    void signalMannschaftChanged(const Mannschaft_t *team);

public slots:
    /**
     * Lists the teams of another discipline; renaming only in sheet form and
     * above discipline 2. False, with the teams and discipline shown before,
     * when the teams could not be read.
     */
    bool setDiszi(DISZIPLINART diszi);
    /**
     * Reads the list again and chooses the team chosen before when it is
     * still listed, also under a name written anew (another name format).
     * False, with the list as it was, when the teams could not be read.
     */
    bool updateStarter();
    void selected(const TuvoDBString *item);
    /**
     * Stores the edit text as the chosen team's name; a failure's text goes into errText,
     * the name as the file holds it into storedName.
     */
    void changeEntry(QString &errText, QString &storedName);

private slots:
    void reportInsertFailure(QString &errText);

private:
    bool gatherTeamsFromSheets(DISZIPLINART diszi, TuvoDBList<ACTeamData> &teams);
    /** Stores the name for the team: an unstored one is looked up or stored first, and its sheets assigned. */
    bool storeName(ACTeamData &team, const QString &name);
    void clearEntries();
    /** The index into teams of the chosen entry; -1 for the empty entry or none. */
    int teamIndex() const;

    MeldeListeDB *m_db;
    DISZIPLINART m_diszi = 0;
    bool m_sheetForm;
    QList<TuvoDBString *> m_entries;
    TuvoDBList<ACTeamData> m_teams;
    /** Why the last rename of an unstored team failed; the selector asks for it as an insert. */
    QString m_insertFailure;
};

Q_DECLARE_METATYPE(ACTeamData)

#endif
