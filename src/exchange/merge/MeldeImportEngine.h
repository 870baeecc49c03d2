#ifndef MELDEIMPORTENGINE_H
#define MELDEIMPORTENGINE_H

#include "competition/ACCompetitorData.h"
#include "competition/ACTeamData.h"
#include "db/ExpandedAthlete.h"
#include "db/MessageSeam.h"
#include "db/TuvoDBList.h"
#include "exchange/merge/AddressImportEngine.h"
#include "exchange/merge/StoredSheets.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <optional>

class ACCompetitorSheet;
class MeldeImporter;
class MeldeListeDB;
class ReglementDB;
class StoredTeams;

/**
 * A whole import run once a reader is chosen: the addresses, then the teams,
 * the check that the file was written for the rule book in use, and every
 * competitor of the file as a scoring sheet: named when it has no name,
 * checked against the rules, skipped when it is stored already, stored
 * otherwise (or handed to the sheet editor hook in an interactive run). One
 * summary box reports the counts of every stage. Each team and sheet is
 * written the moment it is merged, as the addresses are (see
 * AddressImportEngine): a run the file refuses stops there, keeps what it
 * stored, shows no summary and tells in errorText what was taken over.
 */
class MeldeImportEngine : public AddressImportEngine
{
    Q_OBJECT

public:
    MeldeImportEngine();
    ~MeldeImportEngine() override;

    /** The whole run; false when it stopped, with errorText saying why (or empty). */
    bool importEntries(MeldeImporter *reader, MeldeListeDB *db, ReglementDB *reglement);

    /** A sheet that fails its rule check; afterwards its competitor has a database ID when stored, else 0. */
    virtual void importError(ACCompetitorSheet &sheet);
    /** A checked sheet that is not stored yet, in an interactive run; afterwards as importError. */
    virtual void editSheet(ACCompetitorSheet &sheet);

    /**
     * Translates the competitors' references and merges their teams into the
     * stored ones; false when the file refused a read or a write (the run
     * stops, see fileRefused).
     */
    bool importTeams(MeldeImporter *reader, MeldeListeDB *db);
    /**
     * True when the file's rule-book year is that of the book in use, or the
     * user accepts the difference (which makes the run interactive).
     */
    bool checkReglementYear(ReglementDB *reglement, int year);
    /** What findExistingSheet found. */
    enum class Existing {
        /** No stored sheet stands for it, or the user wants it imported all the same. */
        New,
        /** A stored sheet, or one the run is about to store, stands for it. */
        Stored,
        /** The file refused the read of the sheets or the commit before a question. */
        Refused,
        /** The decision is to be made again before the question is asked (see AddressImportEngine::beforeUser). */
        Again
    };

    /** The change lines of the rule book since the file's year, each an HTML list item. */
    static QStringList reglementChanges(int year);

    /** Database IDs of the sheets stored during the current run. */
    QList<int> importedSheetIds;
    /** The run's copy of the reader's competitors, with database references. */
    TuvoDBList<ACCompetitorData> competitors;

private:
    /**
     * The stages of the run, the file read already; report gets the summary
     * to show once every write of the run is committed.
     */
    bool runEntries(MeldeImporter *reader, MeldeListeDB *db, ReglementDB *reglement, QString &report);
    /** The rows a sheet's write looks for, by the IDs the decision gave them: the ones the earlier stages gave. */
    struct SheetRows
    {
        QHash<int, int> clubs;
        QHash<int, int> persons;
        QHash<int, int> teams;
    };
    /** A sheet's name and rule-book check as its decision made them: they depend on the list and the rule book. */
    struct CheckedSheet
    {
        /** The competitor the check was given, and as the check left it (named, its category). */
        ACCompetitorData asked;
        ACCompetitorData checked;
        bool passed = false;
        /** The checked sheet naming the rows that stand for its records now (now: the competitor as given now). */
        ACCompetitorData on(const ACCompetitorData &now) const;
    };
    /**
     * Competitor i as a sheet: named, checked, skipped when stored already,
     * queued to be stored or handed to a hook. Nothing of the file is held
     * for it. False when the data file refused a read or a write, or the rule
     * book a read (the run stops), or the decision ends short.
     */
    bool importSheet(Deciding &decision, ACCompetitorSheet &sheet);
    /** Competitor i naming the rows that stand for its records now; rows gets the IDs its write looks for. */
    ACCompetitorData competitorNow(int i, SheetRows &rows) const;
    /**
     * The sheet set, named and checked against the rule book: whether it
     * passed; empty when the decision ends. The check takes the athletes
     * from known when given, else from the file.
     */
    std::optional<bool> checkSheet(Deciding &decision, ACCompetitorSheet &sheet, const ACCompetitorData &competitor,
        const std::optional<QList<ExpandedAthlete>> &known);
    /**
     * The competitor's athletes, in the team's order, as the rows the run
     * stored for them hold them (each with its club's name and federation):
     * what the run wrote is what the file holds while nobody else wrote.
     * Empty when one of them is a row the run did not store itself (a stored
     * one it matched, one an editor stored): the check reads them then.
     */
    std::optional<QList<ExpandedAthlete>> athletesWritten(const ACCompetitorData &competitor) const;
    /** The rest of a sheet's decision once checked (competitor as checked): looked up, then handed on or queued. */
    bool decideChecked(Deciding &decision, ACCompetitorSheet &sheet, const ACCompetitorData &competitor, bool checked,
        const SheetRows &rows);
    /** The queued write of a new sheet. */
    bool storeSheet(MeldeListeDB *db, int i, int own, const SheetRows &rows, ACCompetitorData decided);
    /**
     * Inside a short write: the rows the sheet names (by the IDs rows gives
     * them) are there, each standing in from the list where another program
     * removed it. 1 when they are the ones named, 0 when one stood in (the
     * sheet names another then), -1 when the file refused.
     */
    int namedRowsThere(MeldeListeDB *db, const SheetRows &rows, const ACCompetitorData &decided);
    /** Inside a short write: the sheet stored, its rows there. */
    bool insertSheet(MeldeListeDB *db, int i, int own, ACCompetitorData decided);
    /** Whether a person or the team the competitor names is gone from the file; empty when the file refused. */
    std::optional<bool> namesGoneRow(MeldeListeDB *db, const ACCompetitorData &competitor);
    /**
     * Names a sheet without name after its team; false when the file refused
     * the run's writes before its box, the rule book was held, or the
     * decision ends short (see AddressImportEngine::beforeUser).
     */
    bool prepareSheet(Deciding &decision, ACCompetitorSheet &sheet);
    /**
     * Whether a stored sheet stands for this one: the same athletes (or
     * category) and exercises, under its name or, asked, under another one.
     */
    Existing findExistingSheet(Deciding &decision, MeldeListeDB *db, const ACCompetitorData &competitor);
    /** Competitor i's team decided: the same or a similar stored one, a new one, or none. */
    bool mergeTeam(Deciding &decision, MeldeListeDB *db, const StoredTeams &stored, OwnRows &own);
    /** What a team the run stored holds, as OwnRows keeps it. */
    static QString teamKey(const ACTeamData &team);
    /**
     * Inside a short write: the team a sheet names as id, there now, or the
     * list's team decided again when another program removed it (0 when the
     * list's team is one that is not stored); -1 when the file refused it.
     */
    int teamThere(MeldeListeDB *db, int id);
    /** The list's team of competitor i, with the persons stored anew in place of removed ones. */
    ACTeamData listTeam(int i) const;
    int teamNow(int id) const;
    /** A sheet found stored (Stored), or the look refused or to be made again; false ends the decision. */
    bool sheetFound(MeldeListeDB *db, Existing existing, int i);
    /** After a hook that may store the sheet (an editor): counts it, and the stored sheets are read again. */
    bool storedByTheUser(MeldeListeDB *db, const ACCompetitorSheet &sheet, int i);

    /** The stored sheets of the sheets' stage, with those the run stores. */
    StoredSheets m_sheets;
    /** The user's answers about stored sheets in the sheets' stage, by question: a sheet named twice meets them. */
    QHash<QString, MessageBox::StandardButton> m_sheetAnswers;
    /**
     * The sheets of the queued decisions as their last decision outside the
     * hold named and checked them, by competitor: a short write that decides
     * them again takes them from here. Forgotten once nothing waits to be
     * written, so that a list of thousands keeps no more than a queue's.
     */
    QHash<int, CheckedSheet> m_checkedSheets;
    /** Each competitor's team as the list gives it, its athletes translated. */
    QVector<ACTeamData> m_listTeams;
    QVector<Outcome> m_teamOutcome;
    QVector<Outcome> m_sheetOutcome;
    /** A stored team's record, by the ID its row had when the teams' stage ended (the IDs the sheets name). */
    QHash<int, int> m_teamRecord;
    /** Each competitor's team ID when the teams' stage ended, by which its sheet names it. */
    QVector<int> m_teamListed;
    /** The stored team the run matched a list team with, by its ID, as it read it. */
    QHash<int, ACTeamData> m_teamMatched;
    /** Competitors whose team's row another of the run's inserts was given: their team stands in anew. */
    QSet<int> m_teamGiven;
};

#endif
