#include "editors/ACSheetEdit.h"

#include "competition/MeldeListeDB.h"
#include "db/BaseText.h"
#include "db/MessageSeam.h"
#include "db/TuvoProps.h"
#include "db/TuvoWait.h"
#include "editors/ACAthleteSelectionTable.h"
#include "editors/ACFigureSelectionTable.h"
#include "editors/ACTeamSelector.h"
#include "editors/RecordEditor.h"
#include "rulebook/ReglementDB.h"
#include "sheets/SheetPrintHeader.h"
#include "widgets/DisziplinArtSelector.h"
#include "widgets/TuvoDBSelector.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>

#include <utility>

/**
 * Tells the user once per click or key of the editor that another program's
 * lock kept something of the data file or the rule book from it: the
 * outermost of nested ones tells, as it ends, when any of them met a lock. A
 * quiet outermost one (the editor follows a change the user did not make
 * here) tells nothing. How long the click waits is the program's rule
 * (TuvoWait), not this one's.
 */
class ACSheetEdit::LockTelling
{
public:
    explicit LockTelling(ACSheetEdit *editor, bool tell = true)
        : m_editor(editor), m_tell(tell), m_file(editor->meldeDb()), m_book(editor->reglement())
    {
        ++m_editor->m_tellingDepth;
    }
    ~LockTelling()
    {
        if (metLock() && m_editor->m_lockToTell.isNull())
            m_editor->m_lockToTell = refusalText();
        if (--m_editor->m_tellingDepth > 0 || m_editor->m_lockToTell.isNull())
            return;
        const QString refusal = std::exchange(m_editor->m_lockToTell, QString());
        if (m_tell && !m_editor->m_building)
            m_editor->m_session.tellWarning(refusal);
    }
    Q_DISABLE_COPY(LockTelling)

    bool metLock() const { return m_file.metLock() || m_book.metLock(); }
    QString refusalText() const { return m_file.metLock() ? m_file.refusalText() : m_book.refusalText(); }

private:
    ACSheetEdit *m_editor;
    bool m_tell;
    TuvoLockWatch m_file;
    TuvoLockWatch m_book;
};

ACSheetEdit *ACSheetEdit::openEditor(MeldeListeDB *db, ReglementDB *reglement, int id, bool copy, int)
{
    if (id != 0 && !copy) {
        if (auto *open = qobject_cast<ACSheetEdit *>(findDialog("ACSheetEdit", id))) {
            open->bringToFront();
            return open;
        }
    }
    const TuvoLockWatch building(db);
    auto *editor = new ACSheetEdit(db, reglement, id, copy);
    if (!RecordEditor::mayShow(editor, building))
        return nullptr;
    editor->bringToFront();
    return editor;
}

ACSheetEdit::ACSheetEdit(MeldeListeDB *db, ReglementDB *reglement, int id, bool copy)
    : TuvoDialog(nullptr, db, reglement), m_session(db, reglement, id, copy)
{
    buildAndFill();
}

ACSheetEdit::ACSheetEdit(ACCompetitorSheet *importSheet)
    : TuvoDialog(nullptr, importSheet->db, importSheet->reglement), m_session(importSheet)
{
    buildAndFill();
}

ACSheetEdit::~ACSheetEdit()
{
    // The tables and the search panel work on the session's sheet context, a
    // member that dies before the base class deletes the children.
    delete m_content;
}

MeldeListeDB *ACSheetEdit::meldeDb() const
{
    return static_cast<MeldeListeDB *>(database());
}

ReglementDB *ACSheetEdit::reglement() const
{
    return static_cast<ReglementDB *>(data());
}

void ACSheetEdit::buildAndFill()
{
    m_building = true;
    m_session.setAsker(RecordEditor::askerFor(this));
    m_session.setShowHook([this] { updateAll(); });
    m_session.setReportHook([this](const QString &html) {
        MessageSeam::inform(this, MessageBox::NoIcon, tr("Testergebnis"), html, Qt::RichText);
    });
    setWindowTitle(tr("Wertungsbogen"));
    buildForm();
    updateAll();
    fitToDesktop();
    m_building = false;

    if (MeldeListeDB *db = meldeDb()) {
        connect(db, &MeldeListeDB::signalStarterChanged, this, &ACSheetEdit::slotSheetChanged);
        connect(db, &MeldeListeDB::signalStarterRemoved, this, &ACSheetEdit::slotSheetRemoved);
        connect(db, &MeldeListeDB::signalTeamChanged, this, &ACSheetEdit::slotTeamChanged);
    }
}

int ACSheetEdit::getID()
{
    return m_session.stored().ID;
}

bool ACSheetEdit::isEdited()
{
    return m_session.isEdited();
}

void ACSheetEdit::offerEditedAthletes()
{
    const ACCompetitorData &edited = m_session.edited();
    const int team = edited.team.ID;
    if (team != 0) {
        if (m_athleteTable->singleTeam() != team)
            m_athleteTable->setSingleTeam(team);
        return;
    }
    const TuvoDBList<Athlete> &offered = m_athleteTable->offeredAthletes();
    for (int id : qAsConst(edited.team.athletes)) {
        if (id <= 0)
            continue;
        bool found = false;
        for (const Athlete &athlete : offered)
            found = found || athlete.ID == id;
        if (!found) {
            m_athleteTable->setSingleTeam(0);
            return;
        }
    }
}

void ACSheetEdit::updateAll()
{
    const LockTelling click(this);
    SheetPrintHeader header;
    m_session.header(header);

    m_bestField->setText(header.bestPoints);
    m_placeField->setText(header.bestPlace);
    // An invalid date is not shown: the field keeps what it showed.
    m_dateField->setDate(m_session.edited().team.bestDate);
    m_nameField->setText(header.sheetName);

    // Redrawing drops athletes the table does not offer; the offer is narrowed again afterwards.
    offerEditedAthletes();
    m_athleteTable->setRowValues(m_session.edited().team.athletes);

    slotDisziChanged(m_session.edited().getDisci());
    showSelection();

    m_figureTable->readFromDB();
    m_figureTable->updateAll();
}

void ACSheetEdit::slotPbPlace(QString text)
{
    m_session.edit().setPbPlace(text);
}

void ACSheetEdit::slotPbDate(QDate date)
{
    m_session.edit().team.bestDate = date;
}

void ACSheetEdit::slotPbBest(QString text)
{
    // The field's validator keeps the value within the 16 bits it is stored in.
    m_session.edit().team.bestValue = quint16(parsePunkte(text));
}

void ACSheetEdit::slotName(QString text)
{
    m_session.edit().setName(text);
}

void ACSheetEdit::slotAhleteSelected()
{
    for (int row = 0; row < m_athleteTable->rowCount(); ++row)
        m_session.edit().setAthlete(row, qMax(0, m_athleteTable->rowValue(row)));
    updateAgeClassesAndGender();
}

void ACSheetEdit::updateAgeClassesAndGender()
{
    const LockTelling click(this);
    // Everything derived from the athletes is read before anything is shown:
    // a line-up that another program's lock kept from being read derives
    // nothing, and the editor keeps what it showed (the athletes chosen too).
    const ACCompetitorData before = m_session.edited();
    m_session.deriveGender();
    const QList<TuvoDBString> classes = m_ageSelector ? m_session.ageClasses() : QList<TuvoDBString>();
    const SheetEditSession::JointStart joint = m_session.jointStart(m_jointStartBox->isChecked());
    const int club = m_session.offeredClub(joint.checked);
    const QString name = m_session.proposedName();
    const QString clubs = m_session.clubsText();
    if (click.metLock()) {
        m_session.edit() = before;
        m_session.context();
        return;
    }

    if (m_ageSelector) {
        {
            // Refilling reports the entry it shows; only the sheet's own class may be reported.
            const QSignalBlocker blocker(m_ageSelector);
            m_ageSelector->setEntries(classes);
        }
        const int own = m_session.ageClassKey();
        bool offered = false;
        for (const TuvoDBString &entry : classes)
            offered = offered || entry.id() == own;
        // A class the athletes do not allow is not kept behind the one shown.
        m_ageSelector->setCurrentID(offered ? own : m_ageSelector->currentID());
    }

    {
        const QSignalBlocker blocker(m_jointStartBox);
        m_jointStartBox->setEnabled(joint.enabled);
        m_jointStartBox->setChecked(joint.checked);
    }

    const int team = m_session.edited().team.ID;
    if (team != 0) {
        if (m_athleteTable->singleTeam() != team)
            m_athleteTable->setSingleTeam(team);
    } else {
        // A team's offer ignores the club, so it is left first.
        if (m_athleteTable->singleTeam() != 0)
            m_athleteTable->setSingleTeam(0);
        if (m_athleteTable->singleClub() != club)
            m_athleteTable->setSingleClub(club);
    }

    if (!name.isNull())
        m_nameField->setText(name);

    m_clubLabel->setText(clubs);

    m_session.context();
    m_figureTable->updateAll();
}

void ACSheetEdit::slotTeamSelected(const TuvoDBString *entry)
{
    const LockTelling click(this);
    const ACCompetitorData before = m_session.edited();
    const int team = entry ? entry->id() : 0;
    const bool changed = m_session.chooseTeam(team) && entry;
    m_athleteTable->setSingleTeam(team);
    if (team == 0) {
        updateAgeClassesAndGender();
        return;
    }
    bool read = true;
    const QString name = m_session.loadTeam(team, changed, m_nameField->text(), &read);
    if (!read) {
        // A team that could not be read is not chosen: the sheet keeps its team and line-up.
        m_session.edit() = before;
        const QSignalBlocker blocker(m_teamSelector);
        m_teamSelector->setCurrentID(before.team.ID);
        if (m_athleteTable->singleTeam() != before.team.ID)
            m_athleteTable->setSingleTeam(before.team.ID);
        return;
    }
    if (!name.isNull())
        m_nameField->setText(name);
    m_athleteTable->setRowValues(m_session.edited().team.athletes);
}

void ACSheetEdit::slotAgeSelected(const TuvoDBString *age)
{
    const LockTelling click(this);
    m_session.chooseAgeClass(age ? age->id() : 0);
    m_figureTable->updateAll();
}

void ACSheetEdit::slotDisziChanged(DISZIPLINART diszi)
{
    const LockTelling click(this);
    if (!m_session.chooseDiscipline(diszi))
        return;
    m_athleteTable->setRowLimit(m_session.edited().team.maxAthletes());
    showSelection();
    // The new discipline asks for a new name; the empty name is proposed anew.
    m_nameField->setText(QString());
    updateAll();
}

void ACSheetEdit::showSelection()
{
    const DISZIPLINART diszi = m_session.edited().getDisci();
    // The selector announces the change; the sheet has it already.
    if (m_disciplineSelector && m_disciplineSelector->getDiszi() != diszi)
        m_disciplineSelector->setDiszi(diszi);
    if (m_teamSelector) {
        // Refilling reports an entry of its own; the sheet's team is the one to show.
        const QSignalBlocker blocker(m_teamSelector);
        m_teamSelector->setDiszi(diszi);
        if (m_teamSelector->currentID() != m_session.edited().team.ID)
            m_teamSelector->setCurrentID(m_session.edited().team.ID);
    }
}

void ACSheetEdit::slotFiguresChanged()
{
    const LockTelling click(this);
    m_session.takeFigures();
    m_checksumLabel->setText(QString::asprintf("%08X", m_session.edited().figures.checksum()));
    m_declaredLabel->setText(QString::fromLatin1(formatPunkte(m_session.edited().given)));
}

void ACSheetEdit::undoAll()
{
    const LockTelling click(this);
    m_session.undo();
    updateAll();
}

void ACSheetEdit::test()
{
    // A line-up that could not be read gives no report; the scope tells why.
    const LockTelling click(this);
    m_session.test();
}

bool ACSheetEdit::save()
{
    switch (m_session.save()) {
    case SheetEditSession::Saved:
        updateAll();
        return true;
    case SheetEditSession::NameProposed:
        m_nameField->setText(m_session.proposal());
        return false;
    case SheetEditSession::Refused:
        break;
    }
    return false;
}

void ACSheetEdit::slotSportlerChanged(int ID)
{
    // Changes made elsewhere are followed as far as the file can be read, without a box.
    const LockTelling following(this, false);
    if (m_session.concernsAthlete(ID))
        updateAll();
}

void ACSheetEdit::slotSportlerRemoved(int ID)
{
    slotSportlerChanged(ID);
}

void ACSheetEdit::slotVereinChanged(int ID)
{
    const LockTelling following(this, false);
    if (m_session.concernsClub(ID))
        updateAll();
}

void ACSheetEdit::slotVereinRemoved(int ID)
{
    slotVereinChanged(ID);
}

void ACSheetEdit::slotTeamChanged(int ID)
{
    const LockTelling following(this, false);
    if (m_teamSelector) {
        // The list shows names and teams as they were read.
        const QSignalBlocker blocker(m_teamSelector);
        m_teamSelector->updateStarter();
    }
    if (m_session.followTeamChange(ID))
        updateAll();
}

void ACSheetEdit::slotSheetChanged(int ID)
{
    if (!m_session.ownWriteOpen() && RecordEditor::followLater(this, meldeDb(), [this, ID] { slotSheetChanged(ID); }))
        return;
    const LockTelling following(this, false);
    m_session.followSheetChange(ID);
}

void ACSheetEdit::slotSheetRemoved(int ID)
{
    if (!m_session.ownWriteOpen() && RecordEditor::followLater(this, meldeDb(), [this, ID] { slotSheetRemoved(ID); }))
        return;
    RecordEditor::actOnRemoval(this, m_session.followRemoval(ID));
}

bool ACSheetEdit::chooseForm()
{
    MessageRequest request;
    request.icon = MessageBox::Question;
    request.title = windowTitle();
    request.text = tr("Welches Formular ?");
    request.buttons = MessageBox::NoButton;
    request.ownButtons = { MessageButton { baseText(0), MessageBox::ActionRole, QIcon() },
        MessageButton { baseText(1), MessageBox::ActionRole, QIcon() } };
    m_trainingForm = MessageSeam::choose(request, this) != 0;
    return m_trainingForm;
}

bool ACSheetEdit::lineUpReadable()
{
    const LockTelling click(this);
    SheetPrintHeader header;
    m_session.header(header);
    return !click.metLock();
}

void ACSheetEdit::print()
{
    // A form without the athletes that could not be read is no form to print.
    if (!lineUpReadable())
        return;
    chooseForm();
    TuvoDialog::print();
}

void ACSheetEdit::preview()
{
    if (!lineUpReadable())
        return;
    chooseForm();
    TuvoDialog::preview();
}

void ACSheetEdit::printPreview(QPrinter *printer)
{
    if (!printer)
        return;
    // Painting reads the line-up again; the page is drawn while the preview waits.
    const LockTelling painting(this, false);
    // The sheet context chooses the form by the page's shape.
    printer->setPageOrientation(m_trainingForm ? QPageLayout::Landscape : QPageLayout::Portrait);
    m_session.context().print(printer, ACCompetitorSheet::KeepOrientation);
}
