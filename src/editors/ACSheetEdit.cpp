#include "editors/ACSheetEdit.h"

#include "competition/MeldeListeDB.h"
#include "db/BaseText.h"
#include "db/MessageSeam.h"
#include "db/TuvoProps.h"
#include "editors/ACAthleteSelectionTable.h"
#include "editors/ACFigureSelectionTable.h"
#include "editors/ACTeamSelector.h"
#include "rulebook/ReglementDB.h"
#include "sheets/SheetPrintHeader.h"
#include "widgets/DisziplinArtSelector.h"
#include "widgets/TuvoDBSelector.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>

ACSheetEdit *ACSheetEdit::openEditor(MeldeListeDB *db, ReglementDB *reglement, int id, bool copy, int)
{
    if (id != 0 && !copy) {
        if (auto *open = qobject_cast<ACSheetEdit *>(findDialog("ACSheetEdit", id))) {
            open->bringToFront();
            return open;
        }
    }
    auto *editor = new ACSheetEdit(db, reglement, id, copy);
    editor->bringToFront();
    return editor;
}

ACSheetEdit::ACSheetEdit(MeldeListeDB *db, ReglementDB *reglement, int id, bool copy)
    : TuvoDialog(nullptr, db, reglement), m_sheet(db, reglement, Competition())
{
    // A sheet that cannot be loaded leaves an empty new sheet.
    if (id > 0 && db && !db->getACCompetitorById(m_stored, id))
        m_stored = ACCompetitorData();
    if (copy) {
        m_stored.ID = 0;
        m_stored.setName(QStringLiteral("Kopie ") + m_stored.name);
    }
    buildAndFill();
}

ACSheetEdit::ACSheetEdit(ACCompetitorSheet *importSheet)
    : TuvoDialog(nullptr, importSheet->db, importSheet->reglement)
    , m_sheet(importSheet->db, importSheet->reglement, Competition())
    , m_importSheet(importSheet)
{
    m_stored = importSheet->competitor;
    buildAndFill();
}

ACSheetEdit::~ACSheetEdit()
{
    if (m_importSheet)
        m_importSheet->setCompetitor(m_stored);
    // The tables and the search panel work on the sheet context, a member that
    // dies before the base class deletes the children.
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
    m_edited = m_stored;
    m_sheet.setCompetitor(m_edited);
    setWindowTitle(tr("Wertungsbogen"));
    buildForm();
    updateAll();
    fitToDesktop();

    if (MeldeListeDB *db = meldeDb()) {
        connect(db, &MeldeListeDB::signalStarterChanged, this, &ACSheetEdit::slotSheetChanged);
        connect(db, &MeldeListeDB::signalStarterRemoved, this, &ACSheetEdit::slotSheetRemoved);
        connect(db, &MeldeListeDB::signalTeamChanged, this, &ACSheetEdit::slotTeamChanged);
    }
}

int ACSheetEdit::getID()
{
    return m_stored.ID;
}

bool ACSheetEdit::isEdited()
{
    return m_stored.ID == 0 || m_edited != m_stored;
}

MessageBox::StandardButton ACSheetEdit::ask(MessageBox::Icon icon, const QString &text,
    MessageBox::StandardButtons buttons, MessageBox::StandardButton defaultButton)
{
    MessageRequest request;
    request.icon = icon;
    request.title = windowTitle();
    request.text = text;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    request.format = Qt::RichText;
    return MessageSeam::show(request, this);
}

void ACSheetEdit::offerEditedAthletes()
{
    const int team = m_edited.team.ID;
    if (team != 0) {
        if (m_athleteTable->singleTeam() != team)
            m_athleteTable->setSingleTeam(team);
        return;
    }
    const TuvoDBList<Athlete> &offered = m_athleteTable->offeredAthletes();
    for (int id : qAsConst(m_edited.team.athletes)) {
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
    m_sheet.setCompetitor(m_edited);
    SheetPrintHeader header;
    m_sheet.getHeader(header);

    m_bestField->setText(header.bestPoints);
    m_placeField->setText(header.bestPlace);
    // An invalid date is not shown: the field keeps what it showed.
    m_dateField->setDate(m_edited.team.bestDate);
    m_nameField->setText(header.sheetName);

    // Redrawing drops athletes the table does not offer; the offer is narrowed again afterwards.
    offerEditedAthletes();
    m_athleteTable->setRowValues(m_edited.team.athletes);

    slotDisziChanged(m_edited.getDisci());
    showSelection();

    m_figureTable->readFromDB();
    m_figureTable->updateAll();
}

void ACSheetEdit::slotPbPlace(QString text)
{
    m_edited.setPbPlace(text);
}

void ACSheetEdit::slotPbDate(QDate date)
{
    m_edited.team.bestDate = date;
}

void ACSheetEdit::slotPbBest(QString text)
{
    // The field's validator keeps the value within the 16 bits it is stored in.
    m_edited.team.bestValue = quint16(parsePunkte(text));
}

void ACSheetEdit::slotName(QString text)
{
    m_edited.setName(text);
}

void ACSheetEdit::slotAhleteSelected()
{
    for (int row = 0; row < m_athleteTable->rowCount(); ++row)
        m_edited.setAthlete(row, qMax(0, m_athleteTable->rowValue(row)));
    updateAgeClassesAndGender();
}

void ACSheetEdit::updateAgeClassesAndGender()
{
    m_sheet.setCompetitor(m_edited);

    Geschlecht gender = m_sheet.team.getGender(0);
    if (gender == 3)
        gender = 1;
    const DISZIPLINART diszi = m_edited.getDisci();
    // An all-female team of six may start in the open class chosen for it.
    const bool keepsGender = m_edited.getGender() != 0 && gender == 2 && (diszi == 6 || diszi == 7);
    if (!keepsGender) {
        m_edited.setGender(gender);
        m_sheet.setCompetitor(m_edited);
    }

    if (m_ageSelector) {
        QList<TuvoDBString> classes;
        m_sheet.getAgeClasses(classes);
        {
            // Refilling reports the entry it shows; only the sheet's own class may be reported.
            const QSignalBlocker blocker(m_ageSelector);
            m_ageSelector->setEntries(classes);
        }
        const int own = m_edited.getGender() * 256 + m_edited.getAgeClass();
        bool offered = false;
        for (const TuvoDBString &entry : qAsConst(classes))
            offered = offered || entry.id() == own;
        // A class the athletes do not allow is not kept behind the one shown.
        m_ageSelector->setCurrentID(offered ? own : m_ageSelector->currentID());
    }

    const bool severalClubs = m_sheet.team.isStartgemeinschaft();
    {
        const QSignalBlocker blocker(m_jointStartBox);
        if (m_edited.team.ID != 0 || severalClubs) {
            m_jointStartBox->setEnabled(false);
            m_jointStartBox->setChecked(severalClubs);
        } else if (isStartgemeinschaftAllowed(diszi)) {
            m_jointStartBox->setEnabled(true);
        } else {
            m_jointStartBox->setEnabled(false);
            m_jointStartBox->setChecked(false);
        }
    }

    if (m_edited.team.ID != 0) {
        if (m_athleteTable->singleTeam() != m_edited.team.ID)
            m_athleteTable->setSingleTeam(m_edited.team.ID);
    } else {
        const QList<int> clubs = m_sheet.team.getClubIds(2);
        const int club = m_jointStartBox->isChecked() || clubs.isEmpty() ? 0 : clubs.first();
        // A team's offer ignores the club, so it is left first.
        if (m_athleteTable->singleTeam() != 0)
            m_athleteTable->setSingleTeam(0);
        if (m_athleteTable->singleClub() != club)
            m_athleteTable->setSingleClub(club);
    }

    if (m_edited.name.isEmpty()) {
        ACTeamData team = m_edited.team;
        team.check();
        if (!(team.checkFlags & TeamDataBase::RegularsWrong))
            m_nameField->setText(team.Name.isEmpty() ? m_sheet.getTeamName(m_edited) : team.Name);
    }

    SheetPrintHeader header;
    m_sheet.getHeader(header);
    m_clubLabel->setText(header.clubs);

    m_sheet.setCompetitor(m_edited);
    m_figureTable->updateAll();
}

void ACSheetEdit::slotTeamSelected(const TuvoDBString *entry)
{
    const int team = entry ? entry->id() : 0;
    const bool changed = entry && team != m_edited.team.ID;
    m_edited.team.ID = team;
    m_athleteTable->setSingleTeam(team);
    if (team == 0) {
        updateAgeClassesAndGender();
        return;
    }
    if (MeldeListeDB *db = meldeDb())
        db->getTeam(m_edited.team, team);
    const QString teamName = m_edited.team.Name;
    const QString current = m_nameField->text();
    if (changed && !current.isEmpty() && current != teamName) {
        const QString text = tr("Wollen Sie den Name des Wertungsbogens an den Teamnamen anpassen?")
            + QStringLiteral("<p>") + current.toHtmlEscaped() + QStringLiteral("<b> --> ") + teamName.toHtmlEscaped()
            + QStringLiteral("</b>");
        if (ask(MessageBox::Question, text, MessageBox::Yes | MessageBox::No, MessageBox::Yes) == MessageBox::Yes)
            m_nameField->setText(teamName);
    }
    m_athleteTable->setRowValues(m_edited.team.athletes);
}

void ACSheetEdit::slotAgeSelected(const TuvoDBString *age)
{
    if (age) {
        m_edited.setAgeClass(age->id() & 0xff);
        if ((age->id() >> 8) != 0)
            m_edited.setGender(age->id() >> 8);
    } else {
        m_edited.setAgeClass(0);
    }
    m_sheet.setCompetitor(m_edited);
    m_figureTable->updateAll();
}

void ACSheetEdit::slotDisziChanged(DISZIPLINART diszi)
{
    if (diszi == 0)
        diszi = 1;
    if (diszi == m_edited.getDisci())
        return;
    if (!m_edited.setDisci(diszi, false)) {
        if (ask(MessageBox::Critical, tr("Vor dem Wechsel der Disziplin müssen alle Übungen gelöscht werden!"),
                MessageBox::Ok | MessageBox::Cancel, MessageBox::Cancel)
            == MessageBox::Ok)
            m_edited.setDisci(diszi, true);
    }
    // A team rides the discipline it was made for.
    if (m_edited.getDisci() == diszi)
        m_edited.team.ID = 0;
    m_athleteTable->setRowLimit(m_edited.team.maxAthletes());
    showSelection();
    // The new discipline asks for a new name; the empty name is proposed anew.
    m_nameField->setText(QString());
    m_edited.setName(QString());
    updateAll();
}

void ACSheetEdit::showSelection()
{
    const DISZIPLINART diszi = m_edited.getDisci();
    // The selector announces the change; the sheet has it already.
    if (m_disciplineSelector && m_disciplineSelector->getDiszi() != diszi)
        m_disciplineSelector->setDiszi(diszi);
    if (m_teamSelector) {
        // Refilling reports an entry of its own; the sheet's team is the one to show.
        const QSignalBlocker blocker(m_teamSelector);
        m_teamSelector->setDiszi(diszi);
        if (m_teamSelector->currentID() != m_edited.team.ID)
            m_teamSelector->setCurrentID(m_edited.team.ID);
    }
}

void ACSheetEdit::slotFiguresChanged()
{
    m_checksumLabel->setText(QString::asprintf("%08X", m_sheet.competitor.figures.checksum()));
    m_edited.setGiven(m_sheet.getAufgestellt());
    m_declaredLabel->setText(QString::fromLatin1(formatPunkte(m_edited.given)));
    m_edited.figures = m_sheet.competitor.figures;
}

void ACSheetEdit::undoAll()
{
    m_edited = m_stored;
    updateAll();
}

QString ACSheetEdit::testReport() const
{
    struct Section
    {
        QString title;
        quint8 bit;
    };
    const Section sections[] = {
        { baseText(60), ACCompetitorSheet::CheckAthletes },
        { baseText(61), ACCompetitorSheet::CheckAgeClass },
        { tr("Übungen"), ACCompetitorSheet::CheckFigures },
        { tr("Übergänge"), ACCompetitorSheet::CheckTransitions },
        { tr("Standdrehungen"), ACCompetitorSheet::CheckTurnsOnSpot },
        { tr("Einzeln"), ACCompetitorSheet::CheckSeparate },
    };
    const QStringList lines = m_sheet.report.split(QLatin1Char('\n'));
    QString html = QStringLiteral("<HTML><BODY>");
    int number = 0;
    for (const Section &section : sections) {
        html += QStringLiteral("<br><b>") + section.title + QStringLiteral("</b>");
        if (!(m_sheet.testedFlags & section.bit))
            html += QStringLiteral("  .....  <b>") + tr("nicht getestet") + QStringLiteral("</b><br>");
        else if (m_sheet.errorFlags & section.bit)
            html += QStringLiteral("  .....  <font color=\"#FF0000\"><b>") + tr("FEHLER")
                + QStringLiteral("</b></font><br>");
        else
            html += QStringLiteral("  .....  <font color=\"#00FF00\"><b>OK</b></font><br>");
        const QString prefix = QString::asprintf("%02d:", number++);
        // The lines name athletes and teams from the data file: text, never markup.
        for (const QString &line : lines) {
            if (line.startsWith(prefix))
                html += line.toHtmlEscaped() + QStringLiteral("<br>");
        }
    }
    return html + QStringLiteral("</BODY></HTML>");
}

void ACSheetEdit::test()
{
    m_sheet.setCompetitor(m_edited);
    m_sheet.testAll(false);
    MessageRequest request;
    request.icon = MessageBox::NoIcon;
    request.title = tr("Testergebnis");
    request.text = testReport();
    request.format = Qt::RichText;
    MessageSeam::show(request, this);
}

bool ACSheetEdit::save()
{
    m_sheet.setCompetitor(m_edited);
    if (!m_sheet.testAll(false)) {
        ask(MessageBox::Critical,
            tr("Die Daten konnten nicht gespeichert werden, weil der Wertungsbogen Fehler enthält!"), MessageBox::Ok,
            MessageBox::Ok);
        test();
        return false;
    }

    // Written through a copy: a refused write leaves both copies as they are.
    ACCompetitorData written = m_edited;
    written.clubID = m_sheet.competitor.clubID;

    // Only sheets from an entry list carry a start number.
    if (written.startNumber > 0) {
        if (m_stored.given > 0 && m_stored.given < written.given) {
            const QString from = QString::fromLatin1(formatPunkte(m_stored.given));
            const QString to = QString::fromLatin1(formatPunkte(written.given));
            const QString text = tr("Die aufgestellten Punkte wurden von <b>%1</b> auf <b>%2 erhöht!</b><br><br>Für "
                                    "<b>Welt- und Europameisterschaften</b> ist dies nicht zulässig!<br>In einigen "
                                    "Ländern (z.B. Deutschland) ist dies lt. <b>nationaler Regelungen</b> für "
                                    "Meisterschaften ebenfalls nicht zulässig!<br><br>Wollen Sie den Wertungsbogen "
                                    "ändern?<br>")
                                     .arg(from, to);
            if (ask(MessageBox::Critical, text, MessageBox::Yes | MessageBox::No, MessageBox::No) != MessageBox::Yes)
                return false;
        }
        const QString proposed = m_sheet.getTeamName(m_sheet.competitor);
        if (!written.name.contains(proposed)) {
            const QString what = written.getDisci() <= 2 ? tr("den/die Sportlernamen") : tr("den Vereinsnamen");
            const QString text = tr("Der Name des Wertungsbogens sollte <b>%1</b> enthalten<br><br>Wollen Sie den "
                                    "Namen des Wertungsbogen anpassen?")
                                     .arg(what);
            if (ask(MessageBox::Critical, text, MessageBox::Yes | MessageBox::No, MessageBox::Yes) == MessageBox::Yes) {
                m_nameField->setText(proposed);
                return false;
            }
        }
    }

    if (written.ID > 0 && !m_stored.name.isEmpty() && written.name != m_stored.name) {
        const QString text = tr("Sie haben den Namen des Wertungsbogens '%1' geändert.<br><br>Wollen Sie die "
                                "Änderungen <b>als neuen Bogen speichern?</b>")
                                 .arg(m_stored.name.toHtmlEscaped());
        if (ask(MessageBox::Question, text, MessageBox::Yes | MessageBox::No, MessageBox::Yes) == MessageBox::Yes)
            written.ID = 0;
    }

    MeldeListeDB *db = meldeDb();
    bool ok = false;
    if (db) {
        m_writing = true;
        if (written.ID <= 0) {
            written.ID = 0;
            ok = db->insertACCompetitor(written) > 0;
        } else {
            ok = db->updateCompetitor(written);
        }
        m_writing = false;
    }
    if (!ok) {
        ask(MessageBox::Critical, db ? db->errorText().toHtmlEscaped() : QString(), MessageBox::Ok, MessageBox::Ok);
        return false;
    }
    m_edited = written;
    m_stored = written;
    updateAll();
    return true;
}

void ACSheetEdit::slotSportlerChanged(int ID)
{
    if (ID > 0 && m_edited.team.athletes.contains(ID))
        updateAll();
}

void ACSheetEdit::slotSportlerRemoved(int ID)
{
    slotSportlerChanged(ID);
}

void ACSheetEdit::slotVereinChanged(int ID)
{
    m_sheet.setCompetitor(m_edited);
    if (ID != 0 && m_sheet.team.getClubIds(2).contains(ID))
        updateAll();
}

void ACSheetEdit::slotVereinRemoved(int ID)
{
    slotVereinChanged(ID);
}

void ACSheetEdit::slotTeamChanged(int ID)
{
    if (m_teamSelector) {
        // The list shows names and teams as they were read.
        const QSignalBlocker blocker(m_teamSelector);
        m_teamSelector->updateStarter();
    }
    if (ID <= 0 || ID != m_edited.team.ID)
        return;
    ACTeamData team;
    if (!meldeDb() || !meldeDb()->getTeam(team, ID))
        return;
    m_edited.team.bestDate = team.bestDate;
    m_edited.team.bestPlace = team.bestPlace;
    m_edited.team.bestValue = team.bestValue;
    updateAll();
}

void ACSheetEdit::slotSheetChanged(int ID)
{
    if (m_writing || ID <= 0 || ID != m_edited.ID || !meldeDb())
        return;
    ACCompetitorData read;
    if (!meldeDb()->getACCompetitorById(read, ID) || read == m_edited)
        return;
    ask(MessageBox::Warning, tr("Wertungsbogen NEU aus der Datenbank übernommen !"), MessageBox::Ok, MessageBox::Ok);
    m_edited = read;
    updateAll();
}

void ACSheetEdit::slotSheetRemoved(int ID)
{
    if (ID <= 0 || ID != m_edited.ID)
        return;
    const MessageBox::StandardButton answer = ask(MessageBox::Warning,
        tr("Der Datensatz wurde in der Datenbank gelöscht!<br>Was sollen mit den hier angezeigten/eingegebenen Werten "
           "passieren? "),
        MessageBox::Discard | MessageBox::Save, MessageBox::Discard);
    if (answer == MessageBox::Save) {
        m_edited.ID = 0;
        save();
        return;
    }
    m_stored = m_edited;
    close();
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

void ACSheetEdit::print()
{
    chooseForm();
    TuvoDialog::print();
}

void ACSheetEdit::preview()
{
    chooseForm();
    TuvoDialog::preview();
}

void ACSheetEdit::printPreview(QPrinter *printer)
{
    if (!printer)
        return;
    // The sheet context chooses the form by the page's shape.
    printer->setPageOrientation(m_trainingForm ? QPageLayout::Landscape : QPageLayout::Portrait);
    m_sheet.setCompetitor(m_edited);
    m_sheet.print(printer, ACCompetitorSheet::KeepOrientation);
}
