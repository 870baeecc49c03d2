#ifndef SHEETEDITSESSION_H
#define SHEETEDITSESSION_H

#include "competition/ACCompetitorData.h"
#include "db/TuvoDBString.h"
#include "editors/RecordSession.h"
#include "sheets/ACCompetitorSheet.h"

#include <QList>
#include <QString>

class MeldeListeDB;
class ReglementDB;
struct SheetPrintHeader;

/**
 * The rules of the scoring-sheet editor without its window: the stored and
 * the edited sheet, what the editor derives from the athletes (gender, the
 * age classes offered and the sheet's own, whether a joint start of several
 * clubs may be chosen, the club or team whose athletes are offered, the name
 * proposed), the choice of discipline, age class and team, the rule test's
 * report and the save protocol with its questions.
 *
 * Everything it derives, checks or prints goes through its sheet context,
 * loaded with the edited copy before each use. The window's figure table and
 * rule-book panel work on the same context.
 */
class SheetEditSession : public RecordSession<ACCompetitorData>
{
public:
    /** How a save ended. */
    enum SaveResult {
        Saved, ///< written: both copies are the sheet written
        Refused, ///< a rule, a question or the database refused it: nothing changed
        NameProposed ///< the user takes the proposed name (proposedName()) and saves again
    };

    /** The state of the joint-start box. */
    struct JointStart
    {
        bool enabled = false;
        bool checked = false;
    };

    /**
     * The stored sheet with that ID (a new, empty sheet for 0 or a sheet that
     * cannot be loaded). A copy is the stored sheet named "Kopie " + its name,
     * with ID 0. reglement may be null.
     */
    SheetEditSession(MeldeListeDB *db, ReglementDB *reglement, int id, bool copy);
    /**
     * The session of a sheet being imported (not owned). When the session
     * ends, the sheet gets the stored copy back: the last saved state, or the
     * unchanged sheet when nothing was saved.
     */
    explicit SheetEditSession(ACCompetitorSheet *importSheet);
    ~SheetEditSession() override;
    Q_DISABLE_COPY(SheetEditSession)

    MeldeListeDB *database() const { return m_db; }
    ReglementDB *reglement() const { return m_reglement; }

    /** Always for a sheet not stored yet; else while the edited copy differs from the stored one. */
    bool isEdited() const override;

    /** The sheet context as it is (the figure table edits its exercises). */
    ACCompetitorSheet &sheet() { return m_sheet; }
    /** The sheet context, loaded with the edited copy. */
    ACCompetitorSheet &context();
    /** The header fields of the edited sheet (best points, place, name, clubs). */
    void header(SheetPrintHeader &header);

    /** Where the report of the rule test goes (a window shows it in a box titled "Testergebnis"). */
    void setReportHook(std::function<void(const QString &html)> report) { m_report = std::move(report); }
    /**
     * Runs the rule test on the edited copy and hands its report on; false,
     * without a report, when another program's lock kept the line-up from
     * being read.
     */
    bool test();
    /** The HTML report of the context's last rule test. */
    QString testReport() const;

    /**
     * The gender follows the athletes (mixed counts as open), except that
     * an all-female team of six keeps the open class chosen for it.
     */
    void deriveGender();
    /** The age classes the athletes allow (after deriveGender()). */
    QList<TuvoDBString> ageClasses();
    /** The key of the sheet's own age class among them: gender * 256 + age class. */
    int ageClassKey() const;
    /** The entry chosen (key as in ageClassKey(); 0 for none): its age class, and its gender when it has one. */
    void chooseAgeClass(int key);
    /**
     * The joint-start box for the line-up: fixed for a stored team or
     * athletes of several clubs (checked for the latter), free where the
     * discipline allows joint starts (keeping checked), else off.
     */
    JointStart jointStart(bool checked);
    /** The club whose athletes are offered; 0 for all (joint start, or no club yet). */
    int offeredClub(bool jointStartChecked);
    /**
     * The name for a sheet without one: the team's, else the one made from
     * the athletes; null when the sheet has a name or its regulars are wrong.
     */
    QString proposedName();
    /** The clubs of the line-up as the header shows them. */
    QString clubsText();

    /**
     * Another discipline (0 counts as 1): a sheet with exercises asks first
     * whether to drop them. A team rides the discipline it was made for, and
     * the name is emptied to be proposed anew. False when it was the same.
     */
    bool chooseDiscipline(DISZIPLINART diszi);
    /** The team entry chosen (0 for none); true when it is another team than before. */
    bool chooseTeam(int team);
    /**
     * Reads the team chosen into the edited copy; when the team changed and
     * the name shown (currentName) is another one, asks whether to take the
     * team's name. The name to show then; null to leave it. A team that
     * another program's lock kept from being read leaves the edited copy as
     * it was and sets read (when given) to false.
     */
    QString loadTeam(int team, bool changed, const QString &currentName, bool *read = nullptr);
    /**
     * The exercises as the figure table left them in the context, with the
     * declared points they give; false, the declared points left as they
     * were, when another program's lock kept the rule book from giving them
     * (the save's check gives them).
     */
    bool takeFigures();

    /**
     * Checks (a failing sheet shows the fault and the report), asks the
     * questions of entry-list sheets (raised points, a name without the
     * athletes) and of a renamed sheet (store as new), then writes the sheet
     * and its team's best as one write. The check and the write are the
     * save's work and wait the usual wait for another program; nothing of the
     * file is held while a question waits for the user. A check that could
     * not read the line-up, and a write that the file refused, show the
     * refusal and leave both copies as they were.
     */
    SaveResult save();
    /** The name a save proposed (NameProposed). */
    const QString &proposal() const { return m_proposal; }

    /** An athlete of the line-up. */
    bool concernsAthlete(int ID) const;
    /** A club of the line-up. */
    bool concernsClub(int ID);
    /** The database changed the edited sheet: it is read again (see followChange). */
    bool followSheetChange(int ID);
    /** The database changed the sheet's team: its best result follows; true when taken. */
    bool followTeamChange(int ID);

protected:
    bool readRecord(ACCompetitorData &record, int ID) override;
    int insertRecord(ACCompetitorData &record) override;
    bool updateRecord(ACCompetitorData &record) override;
    QString refusalText() const override;

private:
    /** What the save's check found, with the file and the rule book held only while it ran. */
    struct SaveCheck
    {
        bool passed = false;
        /** Another program's lock kept the line-up or the rules from being read; lockRefusal says whose. */
        bool metLock = false;
        QString lockRefusal;
        /** The name the sheet of an entry list's start should hold; empty without a start number. */
        QString proposed;
        Punkte_t declared = 0;
    };
    SaveCheck checkForSave();

    MeldeListeDB *m_db;
    ReglementDB *m_reglement;
    ACCompetitorSheet m_sheet;
    ACCompetitorSheet *m_importSheet = nullptr;
    std::function<void(const QString &)> m_report;
    QString m_proposal;
};

#endif
