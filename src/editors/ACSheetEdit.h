#ifndef ACSHEETEDIT_H
#define ACSHEETEDIT_H

#include "competition/ACCompetitorData.h"
#include "db/Punkte.h"
#include "db/TuvoDBString.h"
#include "editors/SheetEditSession.h"
#include "sheets/ACCompetitorSheet.h"
#include "widgets/TuvoDialog.h"

#include <QDate>
#include <QString>

class ACAthleteSelectionTable;
class ACTeamSelector;
class ACFigureSelectionTable;
class DisziplinArtSelector;
class MeldeListeDB;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPrinter;
class QValidator;
class QWidget;
class ReglementDB;
class TuvoDBSelector;

/**
 * The editor of one scoring sheet: its athletes or team, discipline, age
 * class, personal best, name and up to 30 exercises, checked against the
 * rule book, stored through the entry-list layer and printed on the scoring
 * or the training form.
 *
 * The editor's session (SheetEditSession) keeps the sheet as last loaded or
 * saved (the stored copy, whose ID identifies the editor) and the sheet as the
 * user has changed it (the edited copy), and holds every rule: what is
 * derived, checked, asked and written. The editor shows the session and
 * hands the user's input to it; it computes no rule itself.
 *
 * A click or key waits for another program's lock on the data file no longer
 * than TuvoDB::clickWaitMs in all; when the lock kept the line-up from being
 * read, nothing is derived from it (the user's own choice stays) and the user
 * is told once. Saving may wait the usual wait, under a busy cursor.
 */
class ACSheetEdit : public TuvoDialog
{
    Q_OBJECT

public:
    /**
     * Raises the editor already open for the stored sheet, or opens a new
     * one: always for ID 0 or a copy. A copy is the stored sheet named
     * "Kopie " + its name, with ID 0. The last argument is ignored. Building
     * waits for another program's lock no longer than a click: when the lock
     * kept anything of the sheet from being read, the user is told and no
     * editor opens (null).
     */
    static ACSheetEdit *openEditor(MeldeListeDB *db, ReglementDB *reglement, int id, bool copy, int unused = 0);

    /**
     * The editor of the stored sheet with that ID (a new, empty sheet for 0
     * or a sheet that cannot be loaded). reglement may be null: then there is
     * no discipline and age-class choice.
     */
    ACSheetEdit(MeldeListeDB *db, ReglementDB *reglement, int id, bool copy);
    /**
     * The editor of a sheet being imported (not owned). When the editor is
     * destroyed, the sheet gets the stored copy back: the last saved state, or
     * the unchanged sheet when nothing was saved.
     */
    explicit ACSheetEdit(ACCompetitorSheet *importSheet);
    ~ACSheetEdit() override;
    Q_DISABLE_COPY(ACSheetEdit)

    /** The stored copy's ID. */
    int getID() override;
    /** Always for a sheet not stored yet; else while the edited copy differs from the stored one. */
    bool isEdited() override;

    const ACCompetitorData &storedSheet() const { return m_session.stored(); }
    const ACCompetitorData &editedSheet() const { return m_session.edited(); }
    /** Asks which form to print; true for the training form. */
    bool chooseForm();
    /** The form the last choice gave: false the scoring sheet (portrait), true the training sheet (landscape). */
    bool trainingForm() const { return m_trainingForm; }

    /** The validator of every editor's best-points field: up to 655,35 with a separator and two decimals. */
    static QValidator *bestPointsValidator();

public slots:
    /** Fills the form from the edited copy. */
    virtual void updateAll();
    /** Runs the rule test and shows its report. */
    void test() override;
    /** The edited copy becomes the stored copy again. */
    void undoAll() override;
    /** Checks, asks and writes the edited copy; true when it was written. */
    bool save() override;
    void slotSportlerChanged(int ID) override;
    void slotSportlerRemoved(int ID) override;
    void slotVereinChanged(int ID) override;
    void slotVereinRemoved(int ID) override;
    virtual void slotSheetChanged(int ID);
    virtual void slotSheetRemoved(int ID);
    virtual void slotTeamChanged(int ID);
    /** Asks for the form, then the printer dialog. */
    void print() override;
    /** Asks for the form, then the print preview. */
    virtual void preview();
    /** Prints the edited sheet on the printer, turned to the chosen form. */
    void printPreview(QPrinter *printer) override;
    void slotPbPlace(QString text);
    void slotPbDate(QDate date);
    void slotPbBest(QString text);
    void slotName(QString text);
    void slotAhleteSelected();
    void slotAgeSelected(const TuvoDBString *age);
    void slotTeamSelected(const TuvoDBString *entry);
    void slotDisziChanged(DISZIPLINART diszi);
    void updateAgeClassesAndGender();
    void slotFiguresChanged();

private:
    class LockTelling;

    /** Title, form, button bar and size; then the database signals. */
    void buildAndFill();
    /** Reads what a print shows of the line-up; false, after telling the user, when the file is held. */
    bool lineUpReadable();
    void buildForm();
    QWidget *buildFieldsGrid(QWidget *parent);
    QWidget *buildSplitter(QWidget *parent);
    QWidget *buildExercisePart(QWidget *parent);
    QWidget *buildSearchPart(QWidget *parent);
    void fitToDesktop();
    /** The selectors show the edited copy's discipline and team. */
    void showSelection();
    /** Makes the athlete table offer every athlete of the edited copy, so redrawing keeps them. */
    void offerEditedAthletes();
    MeldeListeDB *meldeDb() const;
    ReglementDB *reglement() const;

    bool m_trainingForm = false;

    ACAthleteSelectionTable *m_athleteTable = nullptr;
    ACFigureSelectionTable *m_figureTable = nullptr;
    QLineEdit *m_bestField = nullptr;
    QLineEdit *m_placeField = nullptr;
    QLineEdit *m_nameField = nullptr;
    QDateEdit *m_dateField = nullptr;
    QCheckBox *m_jointStartBox = nullptr;
    QLabel *m_clubLabel = nullptr;
    DisziplinArtSelector *m_disciplineSelector = nullptr;
    TuvoDBSelector *m_ageSelector = nullptr;
    ACTeamSelector *m_teamSelector = nullptr;
    QLabel *m_checksumLabel = nullptr;
    QLabel *m_declaredLabel = nullptr;

    SheetEditSession m_session;

    QWidget *m_content = nullptr;
    /** While the editor is built no click tells: the open itself is refused when the file is held. */
    bool m_building = false;
    /** The open LockTellings, and what the user is told of a lock one of them met (null for none). */
    int m_tellingDepth = 0;
    QString m_lockToTell;
};

#endif
