/*
 * Keeps a stored and an edited copy of one competitor sheet and runs every derivation, rule test
 * and save through one ACCompetitorSheet context, reloaded from the edited copy before use. The
 * constructors fill both copies from the database or from an import sheet. Setters such as
 * chooseDiscipline, chooseAgeClass and loadTeam change only the edited copy, and save() writes a
 * copy of it, then sets both copies to what was written. Database and rule-book reads are wrapped
 * in lock watches, so another program's lock ends in a refusal rather than a reported sheet fault.
 */
#include "editors/SheetEditSession.h"

#include "competition/MeldeListeDB.h"
#include "db/BaseText.h"
#include "db/TuvoProps.h"
#include "db/TuvoWait.h"
#include "editors/EditorsLog.h"
#include "rulebook/ReglementDB.h"
#include "sheets/SheetPrintHeader.h"

#include <QCoreApplication>

namespace {

// Translates under the fixed context "ACSheetEdit" rather than this class's own name.
QString tr(const char *text)
{
    return QCoreApplication::translate("ACSheetEdit", text);
}

} // namespace

// The context starts with an empty Competition. With id 0 or no database, m_stored stays
// default-constructed and becomes the edited copy too.
SheetEditSession::SheetEditSession(MeldeListeDB *db, ReglementDB *reglement, int id, bool copy)
    : m_db(db), m_reglement(reglement), m_sheet(db, reglement, Competition())
{
    m_quietWrites = true;
    // A sheet that cannot be loaded leaves an empty new sheet; one that
    // another program's lock kept from being read is refused instead.
    if (id > 0 && db && !db->getACCompetitorById(m_stored, id)) {
        // Records whether the failed read met another program's lock. m_stored is then reset to a
        // default sheet, whatever the failed read left in it.
        m_loadRefused = db->failedOnLock();
        m_stored = ACCompetitorData();
    }
    // A copy gets ID 0, so isEdited() counts it as not yet stored. For example, a sheet named "Kür
    // A" becomes "Kopie Kür A".
    if (copy) {
        m_stored.ID = 0;
        m_stored.setName(QStringLiteral("Kopie ") + m_stored.name);
    }
    m_edited = m_stored;
    m_sheet.setCompetitor(m_edited);
}

// m_importSheet is not owned and must outlive the session, since the destructor writes back into
// it.
SheetEditSession::SheetEditSession(ACCompetitorSheet *importSheet)
    : m_db(importSheet->db)
    , m_reglement(importSheet->reglement)
    , m_sheet(importSheet->db, importSheet->reglement, Competition())
    , m_importSheet(importSheet)
{
    m_quietWrites = true;
    m_stored = importSheet->competitor;
    m_edited = m_stored;
    m_sheet.setCompetitor(m_edited);
}

SheetEditSession::~SheetEditSession()
{
    // Only the last saved state goes back; unsaved edits in m_edited are dropped.
    if (m_importSheet)
        m_importSheet->setCompetitor(m_stored);
}

bool SheetEditSession::isEdited() const
{
    // ID 0 counts as edited even when nothing changed, so a new or copied sheet is edited from the
    // start.
    return m_stored.ID == 0 || m_edited != m_stored;
}

ACCompetitorSheet &SheetEditSession::context()
{
    // Reloads from m_edited on every call, because the setters change only m_edited and not the
    // context.
    m_sheet.setCompetitor(m_edited);
    return m_sheet;
}

void SheetEditSession::header(SheetPrintHeader &header)
{
    context().getHeader(header);
}

bool SheetEditSession::readRecord(ACCompetitorData &record, int ID)
{
    return m_db && m_db->getACCompetitorById(record, ID);
}

int SheetEditSession::insertRecord(ACCompetitorData &record)
{
    // The ID is cleared before the insert. Without a database, 0 is returned.
    record.ID = 0;
    return m_db ? m_db->insertACCompetitor(record) : 0;
}

bool SheetEditSession::updateRecord(ACCompetitorData &record)
{
    return m_db && m_db->updateCompetitor(record);
}

QString SheetEditSession::refusalText() const
{
    return m_db ? m_db->refusalText() : QString();
}

void SheetEditSession::deriveGender()
{
    m_sheet.setCompetitor(m_edited);
    // Reads getGender(0) of the context's team after loading the edited copy, so it follows the
    // current line-up.
    Geschlecht gender = m_sheet.team.getGender(0);
    // A team value of 3 is stored as 1.
    if (gender == 3)
        gender = 1;
    const DISZIPLINART diszi = m_edited.getDisci();
    // An all-female team of six may start in the open class chosen for it.
    const bool keepsGender = m_edited.getGender() != 0 && gender == 2 && (diszi == 6 || diszi == 7);
    if (!keepsGender) {
        m_edited.setGender(gender);
        // The context is reloaded only when the gender changed, so ageClasses() sees the new
        // value.
        m_sheet.setCompetitor(m_edited);
    }
}

QList<TuvoDBString> SheetEditSession::ageClasses()
{
    QList<TuvoDBString> classes;
    // Reads the context as last loaded; run deriveGender() or context() first for the current
    // line-up.
    m_sheet.getAgeClasses(classes);
    return classes;
}

int SheetEditSession::ageClassKey() const
{
    // Packs the gender above the low byte. Gender 2 with age class 5 gives 2*256+5 = 517, and
    // chooseAgeClass unpacks the same layout.
    return m_edited.getGender() * 256 + m_edited.getAgeClass();
}

void SheetEditSession::chooseAgeClass(int key)
{
    // Key 517 gives age class 5 and gender 2. A key below 256 sets only the age class and keeps
    // the gender, so key 0 sets age class 0.
    m_edited.setAgeClass(key & 0xff);
    if ((key >> 8) != 0)
        m_edited.setGender(key >> 8);
    m_sheet.setCompetitor(m_edited);
}

SheetEditSession::JointStart SheetEditSession::jointStart(bool checked)
{
    // A non-zero team ID or a multi-club line-up disables the box, checked only for several clubs.
    // Otherwise the discipline decides whether it is enabled and keeps the caller's state.
    const bool severalClubs = m_sheet.team.isStartgemeinschaft();
    if (m_edited.team.ID != 0 || severalClubs)
        return { false, severalClubs };
    if (isStartgemeinschaftAllowed(m_edited.getDisci()))
        return { true, checked };
    return { false, false };
}

int SheetEditSession::offeredClub(bool jointStartChecked)
{
    // Uses m_sheet as last loaded, not a fresh context(). The first club of getClubIds(2) is
    // offered, and 0 stands for all clubs.
    const QList<int> clubs = m_sheet.team.getClubIds(2);
    return jointStartChecked || clubs.isEmpty() ? 0 : clubs.first();
}

QString SheetEditSession::proposedName()
{
    // A null result means keep the current name.
    if (!m_edited.name.isEmpty())
        return QString();
    // check() runs on a local copy, so its flags never touch m_edited.team.
    ACTeamData team = m_edited.team;
    team.check();
    if (team.checkFlags & TeamDataBase::RegularsWrong)
        return QString();
    // The team's own name wins; otherwise the context builds one from the edited copy.
    return team.Name.isEmpty() ? m_sheet.getTeamName(m_edited) : team.Name;
}

QString SheetEditSession::clubsText()
{
    // Fills a whole header from the context as last loaded and keeps only its clubs field.
    SheetPrintHeader header;
    m_sheet.getHeader(header);
    return header.clubs;
}

bool SheetEditSession::chooseDiscipline(DISZIPLINART diszi)
{
    // Since 0 becomes 1, choosing 0 on a sheet already at 1 returns false.
    if (diszi == 0)
        diszi = 1;
    if (diszi == m_edited.getDisci())
        return false;
    // setDisci(…, false) may refuse. The switch is then forced with true only when the user
    // answers Ok; on Cancel the discipline stays.
    if (!m_edited.setDisci(diszi, false)) {
        if (ask(MessageBox::Critical, tr("Vor dem Wechsel der Disziplin müssen alle Übungen gelöscht werden!"),
                MessageBox::Ok | MessageBox::Cancel, MessageBox::Cancel)
            == MessageBox::Ok)
            m_edited.setDisci(diszi, true);
    }
    // A team rides the discipline it was made for.
    if (m_edited.getDisci() == diszi)
        m_edited.team.ID = 0;
    // The new discipline asks for a new name; the empty name is proposed anew.
    m_edited.setName(QString());
    // True even after Cancel, because the name was cleared in any case.
    return true;
}

bool SheetEditSession::chooseTeam(int team)
{
    // Only the ID changes; the team's data stays until loadTeam reads it.
    const bool changed = team != m_edited.team.ID;
    m_edited.team.ID = team;
    return changed;
}

QString SheetEditSession::loadTeam(int team, bool changed, const QString &currentName, bool *read)
{
    if (read)
        *read = true;
    ACTeamData loaded;
    // Only a lock stops here. Any other failed read goes on, and whatever is left in loaded
    // replaces the line-up.
    if (m_db && !m_db->getTeam(loaded, team)) {
        // A team that could not be read leaves the line-up as it was.
        if (m_db->failedOnLock()) {
            if (read)
                *read = false;
            return QString();
        }
    }
    // Without a database the line-up stays, and only the name question can follow.
    if (m_db)
        m_edited.team = loaded;
    const QString teamName = m_edited.team.Name;
    // Asks only when the team changed, a name is shown and it differs. For example, shown "Team A"
    // with the team named "B" asks, and Yes returns "B". Both names are escaped for the HTML
    // question.
    if (changed && !currentName.isEmpty() && currentName != teamName) {
        const QString text = tr("Wollen Sie den Name des Wertungsbogens an den Teamnamen anpassen?")
            + QStringLiteral("<p>") + currentName.toHtmlEscaped() + QStringLiteral("<b> --> ")
            + teamName.toHtmlEscaped() + QStringLiteral("</b>");
        if (ask(MessageBox::Question, text, MessageBox::Yes | MessageBox::No, MessageBox::Yes) == MessageBox::Yes)
            return teamName;
    }
    return QString();
}

bool SheetEditSession::takeFigures()
{
    const TuvoLockWatch book(m_reglement);
    const Punkte_t given = m_sheet.getAufgestellt();
    // The figures are taken before the lock check, so they stay in the edited copy even when false
    // is returned.
    m_edited.figures = m_sheet.competitor.figures;
    // Points that the rule book could not give are no points: the declared ones stay until it can.
    if (book.metLock())
        return false;
    m_edited.setGiven(given);
    return true;
}

QString SheetEditSession::testReport() const
{
    struct Section
    {
        QString title;
        quint8 bit;
    };
    // Six sections in a fixed order. Each bit is tested against testedFlags before errorFlags, so
    // an untested section shows "nicht getestet" whatever its error bit.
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
        // Report lines belong to a section by a two-digit prefix: the first section takes lines
        // starting "00:", the sixth "05:". Lines without such a prefix appear nowhere.
        const QString prefix = QString::asprintf("%02d:", number++);
        // The lines name athletes and teams from the data file: text, never markup.
        for (const QString &line : lines) {
            if (line.startsWith(prefix))
                html += line.toHtmlEscaped() + QStringLiteral("<br>");
        }
    }
    return html + QStringLiteral("</BODY></HTML>");
}

bool SheetEditSession::test()
{
    // Both watches stay in scope while testAll runs, so a lock met on either source during the
    // test is seen.
    const TuvoLockWatch file(m_db);
    const TuvoLockWatch book(m_reglement);
    context().testAll(false);
    // Athletes or rules that another program's lock kept from being read are no fault of the sheet.
    if (file.metLock() || book.metLock())
        return false;
    if (m_report)
        m_report(testReport());
    return true;
}

SheetEditSession::SaveCheck SheetEditSession::checkForSave()
{
    SaveCheck check;
    // The check is the save's work; the questions after it hold nothing of the file.
    const TuvoWork checking(m_db);
    const TuvoLockWatch book(m_reglement);
    check.passed = context().testAll(false);
    // Declared points taken while the rule book was held are made good here.
    check.declared = m_sheet.getAufgestellt();
    // proposed is filled only for a passed test with a positive start number; otherwise it stays
    // empty.
    if (check.passed && m_edited.startNumber > 0)
        check.proposed = m_sheet.getTeamName(m_sheet.competitor);
    check.metLock = checking.metLock() || book.metLock();
    // When both met a lock, the database's refusal text is the one shown.
    check.lockRefusal = checking.metLock() ? checking.refusalText() : book.refusalText();
    return check;
}

SheetEditSession::SaveResult SheetEditSession::save()
{
    const SaveCheck check = checkForSave();
    // Only sheets from an entry list carry a start number; their name is checked against the one proposed.
    const QString &proposed = check.proposed;
    if (check.metLock) {
        // The check could not read the line-up or the rules: nothing is known of its faults.
        showDatabaseError(check.lockRefusal);
        return Refused;
    }
    if (!check.passed) {
        ask(MessageBox::Critical,
            tr("Die Daten konnten nicht gespeichert werden, weil der Wertungsbogen Fehler enthält!"), MessageBox::Ok,
            MessageBox::Ok);
        // The faults are those the check found.
        if (m_report)
            m_report(testReport());
        return Refused;
    }

    // Written through a copy: a refused write leaves both copies as they are.
    ACCompetitorData written = m_edited;
    // clubID is taken from the context as checkForSave left it, not from m_edited.
    written.clubID = m_sheet.competitor.clubID;
    // The check's declared points replace any set earlier by takeFigures, including points skipped
    // there because of a lock.
    written.setGiven(check.declared);

    if (written.startNumber > 0) {
        // Raised points are questioned only when points were stored before, so a stored 0 never
        // asks. For example, stored 80 and written 85 asks, and any answer but Yes refuses.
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
                return Refused;
        }
        // Here the test passed and the start number is positive, so checkForSave filled proposed.
        // A name that does not contain it is questioned.
        if (!written.name.contains(proposed)) {
            const QString what = written.getDisci() <= 2 ? tr("den/die Sportlernamen") : tr("den Vereinsnamen");
            const QString text = tr("Der Name des Wertungsbogens sollte <b>%1</b> enthalten<br><br>Wollen Sie den "
                                    "Namen des Wertungsbogen anpassen?")
                                     .arg(what);
            if (ask(MessageBox::Critical, text, MessageBox::Yes | MessageBox::No, MessageBox::Yes) == MessageBox::Yes) {
                // Returns before writing anything; the caller shows proposal() and saves again.
                m_proposal = proposed;
                return NameProposed;
            }
        }
    }

    // Asked only for a stored sheet whose stored name was not empty. Yes sets ID 0, the state this
    // session treats as a sheet not stored yet.
    if (written.ID > 0 && !m_stored.name.isEmpty() && written.name != m_stored.name) {
        const QString text = tr("Sie haben den Namen des Wertungsbogens '%1' geändert.<br><br>Wollen Sie die "
                                "Änderungen <b>als neuen Bogen speichern?</b>")
                                 .arg(m_stored.name.toHtmlEscaped());
        if (ask(MessageBox::Question, text, MessageBox::Yes | MessageBox::No, MessageBox::Yes) == MessageBox::Yes)
            written.ID = 0;
    }

    if (!m_db) {
        showDatabaseError(QString());
        return Refused;
    }
    // The sheet and the team's personal best are written together or not at all.
    QString refusal;
    if (!writeWhole(
            *m_db, "sheet_save", [this, &written] { return write(written); }, refusal)) {
        qCDebug(zelmoEditors).noquote() << "sheet not saved:" << m_db->errorText();
        showDatabaseError(refusal);
        return Refused;
    }
    // Both copies are set only after a successful write, so a refusal above leaves them as they
    // were.
    m_edited = written;
    m_stored = written;
    return Saved;
}

bool SheetEditSession::concernsAthlete(int ID) const
{
    // Checks the edited copy's line-up directly; an ID of 0 or below never matches.
    return ID > 0 && m_edited.team.athletes.contains(ID);
}

bool SheetEditSession::concernsClub(int ID)
{
    // Reloads the context so the club list follows the current line-up; ID 0 never matches.
    const QList<int> clubs = context().team.getClubIds(2);
    return ID != 0 && clubs.contains(ID);
}

bool SheetEditSession::followSheetChange(int ID)
{
    return followChange(ID, tr("Wertungsbogen NEU aus der Datenbank übernommen !"), false);
}

bool SheetEditSession::followTeamChange(int ID)
{
    // Only the team on this sheet is followed. Only its best date, place and value are copied,
    // leaving the edited line-up and name as they are.
    if (ID <= 0 || ID != m_edited.team.ID || !m_db)
        return false;
    ACTeamData team;
    if (!m_db->getTeam(team, ID))
        return false;
    m_edited.team.bestDate = team.bestDate;
    m_edited.team.bestPlace = team.bestPlace;
    m_edited.team.bestValue = team.bestValue;
    return true;
}
