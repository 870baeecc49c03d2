#include "exchange/merge/AddressImportEngine.h"

#include "db/AddressDB.h"
#include "db/Federations.h"
#include "db/MessageSeam.h"
#include "db/Nations.h"
#include "db/TuvoUtil.h"
#include "db/TuvoWait.h"
#include "db/UciLicence.h"
#include "exchange/formats/AddressImport.h"
#include "exchange/formats/ExchangeLog.h"
#include "exchange/formats/ImportProgress.h"
#include "exchange/merge/ImportWrites.h"
#include "exchange/merge/StoredPersons.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

const QString htmlStart = QStringLiteral("<html>");

/** Texts of a code column, each once, in the order met, without empty ones. */
void collectCodes(QStringList &codes, QSet<QString> &seen, const QString &text)
{
    if (text.isEmpty() || seen.contains(text))
        return;
    seen.insert(text);
    codes.append(text);
}

} // namespace

AddressImportEngine::AddressImportEngine() = default;

AddressImportEngine::~AddressImportEngine() = default;

bool AddressImportEngine::importAddresses(AddressImport *reader, AddressDB *db)
{
    if (!readAddresses(reader))
        return false;
    beginWrites(db);
    const bool merged = mergeAddresses(db);
    return endWrites(db) && merged;
}

bool AddressImportEngine::readAddresses(AddressImport *reader)
{
    m_fileRefused = false;
    m_stoppedByTheEnd = false;
    m_refusal.clear();
    if (!reader) {
        errorText = tr("Das Format wird nicht unterstützt!");
        return false;
    }
    clubs.clear();
    athletes.clear();
    clubsAddedBeside = 0;
    athletesAddedBeside = 0;
    errorText.clear();
    m_reports.clear();
    summary = htmlStart;
    m_clubOutcome.clear();
    m_personOutcome.clear();
    m_clubRecord.clear();
    m_personRecord.clear();
    m_clubListed.clear();
    m_personListed.clear();
    m_clubMatched.clear();
    m_personMatched.clear();

    if (!reader->readAll()) {
        if (stopsForTheEnd()) {
            // The end or the user's stop came while the list was read: nothing of it is in the file.
            errorText = stopReason() + QStringLiteral("<br><br>") + tr("Der Import wurde angehalten.")
                + QStringLiteral("<br>") + tr("Bis dahin wurde nichts übernommen.") + QStringLiteral("<br>");
            return false;
        }
        errorText = reader->errorText;
        qCDebug(zelmoExchange) << "AddressImportEngine: reading failed:" << errorText;
        return false;
    }
    clubs = reader->clubs;
    athletes = reader->athletes;

    deriveClubNations();
    tidyImportedClubs();
    return true;
}

bool AddressImportEngine::mergeAddresses(AddressDB *db)
{
    return mergeClubs(db) && mergeAthletes(db);
}

void AddressImportEngine::beginWrites(AddressDB *db)
{
    m_fileRefused = false;
    m_stoppedByTheEnd = false;
    m_refusal.clear();
    m_writes = std::make_unique<ImportWrites>(db);
    m_writesDb = db;
}

bool AddressImportEngine::endWrites(AddressDB *db)
{
    commitWrites(db);
    m_writes.reset();
    m_writesDb = nullptr;
    refreshSummary();
    if (!m_fileRefused && !m_stoppedByTheEnd)
        return true;
    // What the stages counted is what the file holds: the records of a short
    // write the file refused are counted nowhere.
    const QString kept = summary.mid(htmlStart.size());
    // A refusal that came first (the end ended a wait) is the reason told.
    const QString reason = m_fileRefused ? m_refusal : stopReason() + QStringLiteral("<br><br>");
    errorText = reason + tr("Der Import wurde angehalten.") + QStringLiteral("<br>");
    errorText += kept.isEmpty() ? tr("Bis dahin wurde nichts übernommen.") + QStringLiteral("<br>")
                                : tr("Bis dahin wurde übernommen:") + kept;
    errorText += QStringLiteral("<br>")
        + tr("Importieren Sie dieselbe Datei noch einmal, um den Rest zu übernehmen; was schon übernommen ist, "
             "wird dabei nicht doppelt angelegt.");
    return false;
}

void AddressImportEngine::refreshSummary()
{
    summary = htmlStart;
    for (const std::function<QString()> &report : qAsConst(m_reports))
        summary += report();
}

void AddressImportEngine::reading()
{
    if (m_writes)
        m_writes->reading();
}

bool AddressImportEngine::commitWrites(AddressDB *db)
{
    if (!m_writes || m_writes->commit())
        return true;
    refused(db, Step::Writing);
    return false;
}

bool AddressImportEngine::recordDone(AddressDB *db)
{
    if (!m_writes || m_writes->recordDone())
        return true;
    refused(db, Step::Writing);
    return false;
}

bool AddressImportEngine::lockMet() const
{
    return m_writes && m_writes->metLock();
}

void AddressImportEngine::refused(TuvoDB *db, Step step, bool lockMetThere)
{
    if (m_fileRefused)
        return;
    m_fileRefused = true;
    qCWarning(zelmoExchange).noquote() << "import stopped:" << (db ? db->errorText() : QString());
    QString reason;
    if (db && (lockMetThere || (db == m_writesDb && lockMet()) || db->failedOnLock())) {
        // A lock met in a read that a layer took as empty may not be the last failure.
        reason = db->lockRefusalText();
    } else if (db && db->failedOnFullDisk()) {
        reason = db->refusalText();
    } else if (db && db->sqliteCode() == 0 && !db->errorText().isEmpty() && db->errorText() != TuvoDB::errorText(0)) {
        // The layers' own words, without the name of the function that failed; a success's word is no reason.
        reason = db->errorText().remove(QRegularExpression(QStringLiteral("^\\w+ ?\\(\\): ")));
    } else {
        // SQLite's words stay in the log.
        reason = step == Step::Reading ? tr("Die Datendatei hat das Lesen verweigert.")
                                       : tr("Die Datendatei hat das Schreiben verweigert.");
    }
    const QString what = step == Step::Reading ? tr("Die Daten konnten nicht gelesen werden:")
                                               : tr("Die Daten konnten nicht gespeichert werden:");
    m_refusal = what + QStringLiteral("<br><b>%1</b><br><br>").arg(reason.toHtmlEscaped());
}

void AddressImportEngine::deriveClubNations()
{
    // The first athlete of each club that names a nation, found in one pass.
    QHash<int, QString> firstNation;
    for (const Athlete &athlete : qAsConst(athletes)) {
        if (!athlete.Nation.isEmpty() && !firstNation.contains(athlete.Verein))
            firstNation.insert(athlete.Verein, athlete.Nation);
    }
    for (Club &club : clubs) {
        if (club.Nation.isEmpty())
            club.Nation = firstNation.value(club.ID);
    }
}

void AddressImportEngine::tidyImportedClubs()
{
    QSet<int> referred;
    for (const Athlete &athlete : qAsConst(athletes))
        referred.insert(athlete.Verein);
    for (Club &club : clubs) {
        if (!athletes.isEmpty() && !referred.contains(club.ID)) {
            // A club no entry of the file needs is not taken over.
            club.setName(QString());
            continue;
        }
        club.Verband = club.Verband.simplified();
        club.Nation = club.Nation.simplified();
        club.Nummer = club.Nummer.simplified();
    }
}

bool AddressImportEngine::stopsForTheEnd()
{
    if (ImportProgress::goOn(ImportProgress::Records))
        return false;
    if (!m_stoppedByTheEnd) {
        m_stoppedByTheEnd = true;
        qCInfo(zelmoExchange) << "import stopped:"
                              << (ImportProgress::stoppedByUser() ? "the user stopped it" : "the program is ending");
    }
    return true;
}

QString AddressImportEngine::stopReason()
{
    return ImportProgress::stoppedByUser() ? tr("Sie haben den Import abgebrochen.") : tr("Das Programm wird beendet.");
}

int AddressImportEngine::countOf(const QVector<Outcome> &outcomes, Outcome outcome)
{
    return static_cast<int>(std::count(outcomes.cbegin(), outcomes.cend(), outcome));
}

void AddressImportEngine::noteRecord(QHash<int, int> &records, int id, int index)
{
    if (id > 0 && !records.contains(id))
        records.insert(id, index);
}

AddressImportEngine::Decision AddressImportEngine::decide(const StagePlan &plan, int i, Mode mode)
{
    // A decision made inside another's short write keeps the other's state.
    const Mode outer = std::exchange(m_mode, mode);
    const int record = std::exchange(m_record, i);
    const bool needsUser = std::exchange(m_needsUser, false);
    const bool needsEditor = std::exchange(m_needsEditor, false);
    const bool restart = std::exchange(m_restart, false);
    if (m_writes && mode != Mode::Held)
        m_writes->deciding(i);
    const bool decided = plan.decide(i);
    Decision decision = Decision::Stopped;
    if (decided)
        decision = Decision::Done;
    else if (m_needsEditor)
        decision = Decision::NeedsEditor;
    else if (m_needsUser)
        decision = Decision::NeedsUser;
    else if (m_restart)
        decision = Decision::Again;
    m_mode = outer;
    if (mode == Mode::Held) {
        m_record = record;
        m_needsUser = needsUser;
        m_needsEditor = needsEditor;
        m_restart = restart;
    }
    return decision;
}

bool AddressImportEngine::runStage(AddressDB *db, const StagePlan &plan)
{
    if (stopsForTheEnd())
        return false;
    m_answers.clear();
    const std::function<bool()> read = plan.read ? plan.read : [] { return true; };
    ImportWrites::Stage stage;
    stage.name = plan.name;
    stage.read = read;
    stage.table = plan.table;
    stage.forgetQueued = plan.forgetQueued;
    // Inside a short write: the record decided again on the stage's new read, asking nobody.
    stage.decideAgain = [this, &plan](int i) {
        switch (decide(plan, i, Mode::Held)) {
        case Decision::Done:
            return ImportWrites::Redecided::Decided;
        case Decision::NeedsUser:
        case Decision::NeedsEditor:
        case Decision::Again:
            return ImportWrites::Redecided::NeedsUser;
        case Decision::Stopped:
            break;
        }
        return ImportWrites::Redecided::Refused;
    };
    reading();
    // Records that could not be read would all count as new.
    const bool readStored = m_writes ? m_writes->beginStage(stage) : read();
    if (!readStored || lockMet()) {
        refused(db, Step::Reading);
        if (m_writes) {
            m_writes->idle();
            m_writes->endStage();
        }
        return false;
    }
    if (m_writes)
        m_writes->idle();
    // The records whose decision needs the user: asked, in their turn, once nothing decided waits to be written.
    QVector<int> asking;
    bool stopped = false;
    // The end stops the run between two records, as the user's stop does: the
    // record under way is whole, and what is decided and stored so far is kept and counted.
    for (int i = 0; i < plan.count && !stopped;) {
        // The progress window hears of every record; it serves the events only while no short write is open, and
        // a stop the user asks for there is seen before the record is taken.
        ImportProgress::nextRecord(plan.name, i, plan.count);
        if (stopsForTheEnd()) {
            stopped = true;
            break;
        }
        reading();
        const Decision decision = decide(plan, i, Mode::Quiet);
        if (m_writes)
            m_writes->idle();
        if (decision == Decision::Again)
            continue;
        const bool needsUser = decision == Decision::NeedsUser || decision == Decision::NeedsEditor;
        if (needsUser)
            asking << i;
        if (m_writes && m_writes->hasQueued())
            m_writes->reach(ImportWrites::Instant::Decided);
        // Here the run holds nothing of the file and waits for nothing: the records decided are written, or
        // queued for the next short write. A record that needs the user (a box, an editor, a hook that may stop the
        // run) is asked and decided now, before the records after it, which meet its decision: whatever the clock
        // says of the short writes, a sheet the list names twice is asked about once.
        stopped = decision == Decision::Stopped || !recordDone(db) || !askWhenWritten(db, plan, asking, needsUser);
        ++i;
    }
    // The stage's decisions are written, and those that need the user asked and written.
    if (!stopped)
        stopped = !askWhenWritten(db, plan, asking, true);
    // The records decided before a stop are written and kept, and counted once they are. The end may come while
    // they are written: the rest is left, as the records not begun.
    if (stopped)
        commitWrites(db);
    else if (TuvoWait::endingFromOutside() && stopsForTheEnd())
        stopped = true;
    if (m_writes) {
        m_writes->takeNeedsUser();
        m_writes->endStage();
    }
    if (plan.report)
        m_reports.append(plan.report);
    refreshSummary();
    return !stopped;
}

bool AddressImportEngine::askWhenWritten(AddressDB *db, const StagePlan &plan, QVector<int> &asking, bool now)
{
    for (;;) {
        if (now && !commitWrites(db))
            return false;
        if (m_writes)
            asking += m_writes->takeNeedsUser();
        // Asked only with nothing decided that waits to be written: at the stage's end, or once the queue is.
        if (asking.isEmpty() || (m_writes && m_writes->hasQueued()))
            return true;
        std::sort(asking.begin(), asking.end());
        asking.erase(std::unique(asking.begin(), asking.end()), asking.end());
        qCDebug(zelmoExchange) << "the import asks about" << asking.size() << "records";
        // What the queue kept of the records (a sheet the run was about to store) is theirs no more.
        if (plan.forgetQueued)
            plan.forgetQueued();
        // Each record in its turn, in list order: first its questions, one after another, with nothing decided
        // meanwhile; then its decision on the answers, asking only what is new then (a question changed by another
        // program's write, an editor). The next record is asked only after that: it meets the decision, and its
        // question comes once the writes are (beforeUser).
        for (const int i : qAsConst(asking)) {
            for (const Mode mode : { Mode::Asking, Mode::Free }) {
                if (stopsForTheEnd())
                    return false;
                reading();
                Decision decision = Decision::Again;
                while (decision == Decision::Again)
                    decision = decide(plan, i, mode);
                if (m_writes)
                    m_writes->idle();
                // Asking, a record stops at its editor: it is decided (and the editor opened) afterwards.
                if (decision == Decision::Stopped && (mode == Mode::Free || m_fileRefused))
                    return false;
                if (mode == Mode::Free && m_writes && m_writes->hasQueued())
                    m_writes->reach(ImportWrites::Instant::Decided);
            }
        }
        asking.clear();
        if (!now)
            return true;
    }
}

bool AddressImportEngine::beforeUser(AddressDB *db, bool box)
{
    if (m_mode == Mode::Quiet || m_mode == Mode::Held || (m_mode == Mode::Asking && !box)) {
        m_needsUser = true;
        m_needsEditor = !box;
        return false;
    }
    if (!commitWrites(db))
        return false;
    if (m_writes && m_writes->interruptedDecision()) {
        // Another program's write made the stage decide again: this record too is decided on the new read.
        m_restart = true;
        return false;
    }
    if (m_writes)
        m_writes->reach(ImportWrites::Instant::Asking);
    return true;
}

std::optional<MessageBox::StandardButton> AddressImportEngine::askUser(AddressDB *db, const QString &title,
    const QString &text, MessageBox::StandardButtons buttons, MessageBox::StandardButton defaultButton,
    MessageBox::Icon icon)
{
    // The same question about the same record, after a decision was made again: the user answered it already.
    const QString key = QString::number(m_record) + QLatin1Char('\n') + title + QLatin1Char('\n') + text;
    const auto known = m_answers.constFind(key);
    if (known != m_answers.cend())
        return *known;
    if (!beforeUser(db, true))
        return std::nullopt;
    const MessageBox::StandardButton answer
        = MessageSeam::ask(nullptr, title, text, buttons, defaultButton, icon, Qt::RichText);
    m_answers.insert(key, answer);
    return answer;
}

bool AddressImportEngine::tellUser(AddressDB *db, MessageBox::Icon icon, const QString &title, const QString &text)
{
    const QString key = QString::number(m_record) + QLatin1Char('\n') + title + QLatin1Char('\n') + text;
    if (m_answers.contains(key))
        return true;
    if (!beforeUser(db, true))
        return false;
    MessageSeam::inform(nullptr, icon, title, text, Qt::RichText);
    m_answers.insert(key, MessageBox::Ok);
    return true;
}

bool AddressImportEngine::decideOnNewRead(AddressDB *db)
{
    if (m_mode == Mode::Held) {
        // Inside a short write the stage has just read: the record is decided again outside it.
        m_needsUser = true;
        return false;
    }
    qCDebug(zelmoExchange) << "a record the import read is gone: the stage reads again";
    if (m_writes && !m_writes->readAgain()) {
        refused(db, Step::Reading);
        return false;
    }
    m_restart = true;
    return false;
}

bool AddressImportEngine::foundNothing(TuvoDB *db) const
{
    // A read that ran and gave no row leaves the success's word; a refused one its reason.
    return db && db->sqliteCode() == 0 && db->errorText() == TuvoDB::errorText(0) && !lockMet();
}

bool AddressImportEngine::editorStored(AddressDB *db)
{
    if (m_writes && !m_writes->readAgain()) {
        refused(db, Step::Reading);
        return false;
    }
    return true;
}

void AddressImportEngine::whenKept(std::function<void()> count)
{
    if (m_writes)
        m_writes->whenKept(std::move(count));
    else
        count();
}

void AddressImportEngine::decideAgainHere()
{
    if (m_writes)
        m_writes->decideAgainHere();
}

void AddressImportEngine::writeRecord(std::function<bool()> write, std::function<void()> kept)
{
    // Asking first, the record's decision is made afterwards, on the answers.
    if (m_mode == Mode::Asking)
        return;
    if (m_writes) {
        m_writes->write(std::move(write), std::move(kept));
    } else if (write() && kept) {
        kept();
    }
}

void AddressImportEngine::idTaken(
    int index, int id, int count, const std::function<int &(int)> &idAt, QVector<Outcome> &outcomes)
{
    for (int other = 0; other < count; ++other) {
        if (other == index || idAt(other) != id)
            continue;
        qCInfo(
            zelmoExchange, "row %d of record %d is gone, its ID given again: the record is decided again", id, other);
        idAt(other) = 0;
        outcomes[other] = Outcome::None;
        if (m_writes)
            m_writes->decideAgainLater(other);
    }
}

bool AddressImportEngine::changeRow(int id, const std::function<bool()> &change)
{
    return m_writes ? m_writes->changeRow(id, change) : change();
}

bool AddressImportEngine::inserted(int id)
{
    return !m_writes || m_writes->inserted(id);
}

QString AddressImportEngine::keyOf(const Athlete &person)
{
    return person.Vorname + QLatin1Char('\n') + person.Nachname + QLatin1Char('\n') + QString::number(person.Verein)
        + QLatin1Char('\n') + QString::number(person.birthDate.year());
}

int AddressImportEngine::clubNow(int id) const
{
    const int index = m_clubRecord.value(id, -1);
    return index < 0 ? id : clubs.at(index).ID;
}

int AddressImportEngine::personNow(int id) const
{
    const int index = m_personRecord.value(id, -1);
    return index < 0 ? id : athletes.at(index).ID;
}

int AddressImportEngine::removedRecord(const QHash<int, int> &records, int id, const std::function<int(int)> &holds)
{
    const int index = records.value(id, -1);
    if (index < 0)
        return -1;
    const int held = holds(index);
    if (held < 0)
        return -2;
    return held ? -1 : index;
}

bool AddressImportEngine::clubHolds(const Club &now, int index) const
{
    const Club &listed = clubs.at(index);
    const auto found = m_clubMatched.constFind(now.ID);
    const Club *matched = found == m_clubMatched.cend() ? nullptr : &*found;
    return keeps(now, listed, matched, [](const Club &club) { return club.Verband; })
        && keeps(now, listed, matched, [](const Club &club) { return club.Nation; })
        && keeps(now, listed, matched, [](const Club &club) { return club.contact.Str; })
        && keeps(now, listed, matched, [](const Club &club) { return club.contact.PLZ; })
        && keeps(now, listed, matched, [](const Club &club) { return club.contact.Ort; });
}

bool AddressImportEngine::personHolds(const Athlete &now, int index) const
{
    // The list's athlete names its club by the ID the clubs' stage gave it; its row, by the club's row now.
    Athlete listed = athletes.at(index);
    if (now.Verein == clubNow(listed.Verein))
        listed.Verein = now.Verein;
    const auto found = m_personMatched.constFind(now.ID);
    const Athlete *matched = found == m_personMatched.cend() ? nullptr : &*found;
    return keeps(now, listed, matched, [](const Athlete &person) { return person.birthDate; })
        && keeps(now, listed, matched, [](const Athlete &person) { return person.Lizense; })
        && keeps(now, listed, matched, [](const Athlete &person) { return person.gender; })
        && keeps(now, listed, matched, [](const Athlete &person) { return person.Verein; });
}

int AddressImportEngine::standsIn(QVector<Outcome> &outcomes, int removed, int index, int stored, bool added)
{
    qCInfo(zelmoExchange, "row %d is gone or another's: the run's record %d stands in %d", removed, index, stored);
    // The list record counts as new when stored anew, as the same when another program's was found.
    const Outcome outcome = stored <= 0 ? Outcome::None : added ? Outcome::Added : Outcome::Identical;
    whenKept([&outcomes, index, outcome] {
        if (index < outcomes.size())
            outcomes[index] = outcome;
    });
    return stored;
}

int AddressImportEngine::clubThere(AddressDB *db, int id)
{
    const int index = id > 0 ? removedRecord(m_clubRecord, id,
                          [&](int listed) {
                              Club now;
                              if (!db->getVerein(now, clubs.at(listed).ID, false))
                                  return foundNothing(db) ? 0 : -1;
                              return clubHolds(now, listed) ? 1 : 0;
                          })
                             : -1;
    if (index < 0)
        return index == -2 ? -1 : clubNow(id);
    const int gone = clubs.at(index).ID;
    // Another program removed the club (with what named it), or stored another under its ID: the list's club, as
    // for a club never stored.
    Club club = clubs.at(index);
    club.ID = 0;
    TuvoDBList<Club> now;
    if (!db->getVereine(now))
        return -1;
    const Club *same = now.findSame(club, false);
    const int stored = same ? same->ID : db->insertVerein(club);
    if (stored < 1)
        return -1;
    if (same && stored == gone) {
        // The row is the list's club after all, with what another program changed: that is what the run knows now.
        m_clubMatched.insert(stored, *same);
        return stored;
    }
    if (same)
        m_clubMatched.insert(stored, *same);
    else
        m_clubMatched.remove(stored);
    clubs[index].ID = stored;
    return standsIn(m_clubOutcome, gone, index, stored, !same);
}

int AddressImportEngine::personThere(AddressDB *db, int id)
{
    const int index = id > 0 ? removedRecord(m_personRecord, id,
                          [&](int listed) {
                              Athlete now;
                              if (!db->getPerson(now, athletes.at(listed).ID))
                                  return foundNothing(db) ? 0 : -1;
                              return personHolds(now, listed) ? 1 : 0;
                          })
                             : -1;
    if (index < 0)
        return index == -2 ? -1 : personNow(id);
    const int gone = athletes.at(index).ID;
    // Another program removed the person, or stored another under its ID: the list's athlete, in its club as it
    // is now.
    Athlete athlete = athletes.at(index);
    athlete.ID = 0;
    athlete.Verein = clubThere(db, athlete.Verein);
    if (athlete.Verein < 0)
        return -1;
    Athlete filter;
    filter.Verein = athlete.Verein;
    TuvoDBList<Athlete> now;
    if (!db->getPersons(now, &filter))
        return -1;
    const Athlete *same = now.findSame(athlete, false);
    const int stored = same ? same->ID : db->insertAthlete(athlete) > 0 ? athlete.ID : -1;
    if (stored < 1)
        return -1;
    if (same && stored == gone) {
        m_personMatched.insert(stored, *same);
        return stored;
    }
    if (same)
        m_personMatched.insert(stored, *same);
    else
        m_personMatched.remove(stored);
    athletes[index].ID = stored;
    return standsIn(m_personOutcome, gone, index, stored, !same);
}

bool AddressImportEngine::mergeClubs(AddressDB *db)
{
    // A club's file ID: the decisions give each club its database ID, and may be made again.
    QVector<int> fileIds;
    for (const Club &club : qAsConst(clubs))
        fileIds << club.ID;
    m_clubOutcome.fill(Outcome::None, clubs.size());
    // The stage's read, owned by whoever looks at it: a read again replaces it, and frees nothing a look holds.
    std::shared_ptr<const TuvoDBList<Club>> stored = std::make_shared<const TuvoDBList<Club>>();
    // The clubs this run stored: read again, they are not compared with, as they were not before they were written.
    OwnRows own;
    // The stored club each list club was matched with, by its position in the list.
    QHash<int, int> matched;
    StagePlan plan;
    plan.name = tr("Vereine");
    plan.count = clubs.size();
    plan.table = "vereine";
    plan.read = [&] {
        auto read = std::make_shared<TuvoDBList<Club>>();
        if (!db->getVereine(*read))
            return false;
        read->erase(std::remove_if(
                        read->begin(), read->end(), [&](const Club &club) { return isOwn(own, club.ID, keyOf(club)); }),
            read->end());
        stored = std::move(read);
        return true;
    };
    plan.decide = [&](int i) {
        Club club = clubs.at(i);
        club.ID = 0;
        clubs[i].ID = 0;
        m_clubOutcome[i] = Outcome::None;
        // A club that is not taken over has no database ID; keeping the file's ID would let the next stage read it as
        // one.
        if (club.Name.isEmpty())
            return true;
        const std::shared_ptr<const TuvoDBList<Club>> read = stored;
        std::optional<Club> found;
        // Matched before, by the look or the user's answer: the row stays the club's while it is there, whatever
        // another program renamed, so that what the user answered about it is written there.
        const int before = matched.value(i);
        for (int at = 0; before > 0 && !found && at < read->size(); ++at) {
            if (read->at(at).ID == before)
                found = read->at(at);
        }
        // Gone from the file: the club is looked for anew, and a row stored later under its ID is another.
        if (!found)
            matched.remove(i);
        if (!found && !lookUp(db, *read, club, found))
            return false;
        if (found && found->ID > 0) {
            matched.insert(i, found->ID);
            if (!askClubChanges(found->ID, club, db))
                return false;
            qCDebug(zelmoExchange, "Verein in DB, mapping %d -> %d", fileIds.at(i), found->ID);
            m_clubMatched.insert(found->ID, *found);
            clubs[i].ID = found->ID;
            m_clubOutcome[i] = Outcome::Identical;
            return true;
        }
        if (interactive) {
            if (!beforeUser(db, false))
                return false;
            // The editor stores the club itself, in a write of its own.
            editNewClub(db, club);
            if (club.ID < 1)
                return false;
            clubs[i] = club;
            own.insert(club.ID, keyOf(club));
            m_clubOutcome[i] = Outcome::Added;
            return editorStored(db);
        }
        writeRecord(
            [this, db, i, club, &own]() mutable {
                const int id = db->insertVerein(club);
                if (id < 1 || !inserted(id))
                    return false;
                qCDebug(zelmoExchange, "map Verein -> %d", id);
                idTaken(
                    i, id, clubs.size(), [this](int at) -> int & { return clubs[at].ID; }, m_clubOutcome);
                own.insert(id, keyOf(club));
                clubs[i].ID = id;
                return true;
            },
            [this, i] { m_clubOutcome[i] = Outcome::Added; });
        return true;
    };
    plan.report = [this] {
        return tr("<br><b>%1 neue</b> Vereine übernommen<br><b>%2 identische</b> Vereine ignoriert<br>")
            .arg(countOf(m_clubOutcome, Outcome::Added) + clubsAddedBeside)
            .arg(countOf(m_clubOutcome, Outcome::Identical));
    };
    const bool merged = runStage(db, plan);
    for (int i = 0; i < clubs.size(); ++i) {
        noteRecord(m_clubRecord, clubs.at(i).ID, i);
        m_clubListed << clubs.at(i).ID;
    }
    if (!merged)
        return false;

    // File ID to database ID. Each athlete's club is translated once, after the stage, so a file ID that equals a
    // database ID given out earlier can never move an athlete a second time.
    QHash<int, int> databaseIds;
    for (int i = 0; i < clubs.size(); ++i) {
        if (clubs.at(i).ID > 0)
            databaseIds.insert(fileIds.at(i), clubs.at(i).ID);
    }
    // An athlete whose club was not taken over (a club without name) has no
    // club in the data file: 0 sends it to the incomplete-athlete road.
    for (Athlete &athlete : athletes)
        athlete.Verein = databaseIds.value(athlete.Verein, 0);
    return true;
}

bool AddressImportEngine::mergeAthletes(AddressDB *db)
{
    using PersonsOfClub = QHash<int, StoredPersons>;
    // The same and the similar person always belong to the same club: each
    // athlete is compared with the stored persons of its club only.
    std::shared_ptr<const PersonsOfClub> stored = std::make_shared<const PersonsOfClub>();
    // The persons this run stored, which it does not compare with (see mergeClubs).
    OwnRows own;
    // The stored person each list athlete was matched with, by its position in the list.
    QHash<int, int> matched;
    QVector<int> fileIds;
    for (const Athlete &athlete : qAsConst(athletes))
        fileIds << athlete.ID;
    m_personOutcome.fill(Outcome::None, athletes.size());
    StagePlan plan;
    plan.name = tr("Sportler");
    plan.count = athletes.size();
    plan.table = "sportler";
    plan.read = [&] {
        TuvoDBList<Athlete> persons;
        if (!db->getPersons(persons))
            return false;
        auto read = std::make_shared<PersonsOfClub>();
        for (const Athlete &person : qAsConst(persons)) {
            if (!isOwn(own, person.ID, keyOf(person)))
                (*read)[person.Verein].append(person);
        }
        stored = std::move(read);
        return true;
    };
    plan.decide = [&](int i) {
        Athlete athlete = athletes.at(i);
        athlete.ID = 0;
        athletes[i].ID = 0;
        m_personOutcome[i] = Outcome::None;
        // A club another program removed was stored anew: its athletes are of that one.
        const int listedClub = athlete.Verein;
        athlete.Verein = clubNow(listedClub);
        const std::shared_ptr<const PersonsOfClub> read = stored;
        std::optional<Athlete> found;
        const auto ofClub = read->constFind(athlete.Verein);
        // Matched before: the person stays that row's while it is there, as a club does (see mergeClubs).
        const int before = matched.value(i);
        for (int at = 0; before > 0 && !found && ofClub != read->cend() && at < ofClub->size(); ++at) {
            if (ofClub->at(at).ID == before)
                found = ofClub->at(at);
        }
        if (!found)
            matched.remove(i);
        if (!found && !lookUp(db, ofClub == read->cend() ? StoredPersons() : *ofClub, athlete, found))
            return false;
        if (found && found->ID > 0) {
            matched.insert(i, found->ID);
            if (!askAthleteChanges(found->ID, athlete, db))
                return false;
            qCDebug(zelmoExchange, "Sportler in DB, mapping %d -> %d", fileIds.at(i), found->ID);
            m_personMatched.insert(found->ID, *found);
            athletes[i].ID = found->ID;
            m_personOutcome[i] = Outcome::Identical;
            return true;
        }
        if (interactive) {
            // With questions the licence warning is a box, and nothing of the file may be held while it is up.
            if (!beforeUser(db, false))
                return false;
            checkUciLicence(athlete, false);
            editNewAthlete(db, athlete);
        } else if (athlete.isValid() || athlete.checkFlags == CHECK_LICENCE) {
            // A run without questions asks nothing per athlete (a list of thousands would be as many boxes): the
            // log names them.
            if (!isUciId(athlete.Lizense))
                qCInfo(zelmoExchange).noquote()
                    << "licence is not a UCI-ID:" << athlete.displayName() << athlete.Lizense;
            writeRecord(
                [this, db, i, athlete, listedClub, &own]() mutable {
                    // The athlete's club is there; one stored anew may hold the same person already.
                    const int club = clubThere(db, listedClub);
                    if (club < 0)
                        return false;
                    if (club != athlete.Verein) {
                        decideAgainHere();
                        return true;
                    }
                    if (db->insertAthlete(athlete) <= 0 || athlete.ID <= 0 || !inserted(athlete.ID))
                        return false;
                    qCDebug(zelmoExchange, "map Sportler -> %d", athlete.ID);
                    idTaken(
                        i, athlete.ID, athletes.size(), [this](int at) -> int & { return athletes[at].ID; },
                        m_personOutcome);
                    own.insert(athlete.ID, keyOf(athlete));
                    athletes[i].ID = athlete.ID;
                    return true;
                },
                [this, i] { m_personOutcome[i] = Outcome::Added; });
            return true;
        } else {
            qCDebug(zelmoExchange, "!sportler.isValid() 0x%x", athlete.checkFlags);
            if (!beforeUser(db, false))
                return false;
            incompleteAthlete(db, athlete);
        }
        if (athlete.ID <= 0)
            return false;
        qCDebug(zelmoExchange, "map Sportler %d -> %d", fileIds.at(i), athlete.ID);
        // A person stored in an editor is in the file already.
        athletes[i] = athlete;
        own.insert(athlete.ID, keyOf(athlete));
        m_personOutcome[i] = Outcome::Added;
        return editorStored(db);
    };
    plan.report = [this] {
        return tr("<br><b>%1 neue</b> Sportler übernommen<br><b>%2 identische</b> Sportler ignoriert<br>")
            .arg(countOf(m_personOutcome, Outcome::Added) + athletesAddedBeside)
            .arg(countOf(m_personOutcome, Outcome::Identical));
    };
    const bool merged = runStage(db, plan);
    for (int i = 0; i < athletes.size(); ++i) {
        noteRecord(m_personRecord, athletes.at(i).ID, i);
        m_personListed << athletes.at(i).ID;
    }
    return merged;
}

bool AddressImportEngine::askClubChanges(int id, const Club &imported, AddressDB *db)
{
    Club stored;
    if (!db->getVerein(stored, id, true)) {
        if (foundNothing(db))
            return decideOnNewRead(db);
        refused(db, Step::Reading);
        return false;
    }
    // The club was matched with the list's: the differences of the row as it is, but a name another program gave
    // it meanwhile, which stays. The question names what the answer writes: a difference that came meanwhile makes
    // another question.
    QString changes;
    const bool filled = stored.mergeMatched(imported, false, &changes);
    const bool accepted = !changes.isEmpty();
    if (accepted) {
        const std::optional<MessageBox::StandardButton> answer = askUser(db, QStringLiteral("Import"),
            tr("Die aktuelle Meldung enthält <b>Änderungen</b> für den Verein <b>%1</b>:<p>%2<p>Sollen "
               "die neuen Daten übernommen werden?")
                .arg(imported.Name.toHtmlEscaped(), changes),
            MessageBox::Yes | MessageBox::No, MessageBox::Yes);
        if (!answer)
            return false;
        if (*answer != MessageBox::Yes)
            return true;
    } else if (!filled) {
        return true;
    }
    // Decided on the club as it was read; written into the club as it is inside the write, which the stage's read
    // stands for (another program's change since makes the decision be made again first).
    writeRecord([this, db, id, imported, accepted] {
        Club now;
        if (!db->getVerein(now, id, true))
            return foundNothing(db);
        return changeRow(id, [&] {
            now.mergeMatched(imported, accepted, nullptr);
            return db->updateVerein(now);
        });
    });
    return true;
}

bool AddressImportEngine::askAthleteChanges(int id, const Athlete &imported, AddressDB *db)
{
    Athlete stored;
    if (!db->getPerson(stored, id)) {
        if (foundNothing(db))
            return decideOnNewRead(db);
        refused(db, Step::Reading);
        return false;
    }
    // As for a club: a name another program gave the person meanwhile stays.
    QString changes;
    const bool filled = stored.mergeMatched(imported, false, &changes);
    const bool accepted = !changes.isEmpty();
    if (accepted) {
        const std::optional<MessageBox::StandardButton> answer = askUser(db, QStringLiteral("Import"),
            tr("Die aktuelle Meldung enthält <b>Änderungen</b> für <b>%1</b>:<p>%2<p>Sollen die neuen "
               "Daten übernommen werden?")
                .arg(Person::displayName(imported).toHtmlEscaped(), changes),
            MessageBox::Yes | MessageBox::No, MessageBox::Yes);
        if (!answer)
            return false;
        if (*answer != MessageBox::Yes)
            return true;
    } else if (!filled) {
        return true;
    }
    // As for a club: written into the person as the file holds it then.
    writeRecord([this, db, id, imported, accepted] {
        Athlete now;
        if (!db->getPerson(now, id))
            return foundNothing(db);
        return changeRow(id, [&] {
            now.mergeMatched(imported, accepted, nullptr);
            return db->updateAthlete(now);
        });
    });
    return true;
}

void AddressImportEngine::editNewClub(AddressDB *, Club &)
{ }

void AddressImportEngine::incompleteAthlete(AddressDB *, Athlete &athlete)
{
    showMessage(
        tr("Die Sportlerdaten für<br>%1<br>sind nicht vollständig!").arg(Person::displayName(athlete).toHtmlEscaped()),
        MessageBox::Critical, Qt::RichText);
    athlete.ID = 0;
}

void AddressImportEngine::editNewAthlete(AddressDB *, Athlete &)
{ }

bool AddressImportEngine::importNameIcons(AddressDB *db, int bits)
{
    // Inside a run its writes are the run's; on its own it is a run of its own.
    const bool ownRun = !m_writes;
    if (ownRun)
        beginWrites(db);
    bool result = true;
    if (bits & 1)
        result = importNations(db) && result;
    if (bits & 2 && !m_fileRefused && !m_stoppedByTheEnd)
        result = importFederations(db) && result;
    return (!ownRun || endWrites(db)) && result;
}

bool AddressImportEngine::importNations(AddressDB *db)
{
    QStringList texts;
    QSet<QString> seen;
    for (const Club &club : qAsConst(clubs))
        collectCodes(texts, seen, club.Nation);
    for (const Athlete &athlete : qAsConst(athletes))
        collectCodes(texts, seen, athlete.Nation);
    return importCodes(
        db, "Nations", texts, [db](QStringList &codes) { Nations::getCodes(*db, codes); },
        [db](const QString &text) {
            qCDebug(zelmoExchange) << "new Nation:" << text;
            Nations nation;
            nation.setName(text);
            return db->insertNameIcon(nation);
        },
        tr("<br><b>%1 neue</b> Nationen übernommen<br><b>%2 identische</b> Nationen ignoriert<br>"));
}

bool AddressImportEngine::importFederations(AddressDB *db)
{
    QStringList texts;
    QSet<QString> seen;
    for (const Club &club : qAsConst(clubs))
        collectCodes(texts, seen, club.Verband);
    return importCodes(
        db, "Federations", texts, [db](QStringList &codes) { Federations::getCodes(*db, codes); },
        [db](const QString &text) {
            Federations federation;
            federation.setName(text);
            return db->insertNameIcon(federation);
        },
        tr("<br><b>%1 neue</b> Verbände übernommen<br><b>%2 identische</b> Verbände ignoriert<br>"));
}

bool AddressImportEngine::importCodes(AddressDB *db, const char *table, const QStringList &texts,
    const std::function<void(QStringList &)> &readCodes, const std::function<int(const QString &)> &insert,
    const QString &summaryLine)
{
    auto codes = std::make_shared<const QStringList>();
    QVector<Outcome> outcome(texts.size(), Outcome::None);
    StagePlan plan;
    plan.name = tr("Kürzel");
    plan.count = texts.size();
    plan.table = table;
    // Codes that another program's lock kept from being read would all be stored again.
    plan.read = [&] {
        QStringList read;
        readCodes(read);
        codes = std::make_shared<const QStringList>(read);
        return true;
    };
    plan.decide = [&](int i) {
        const QString &text = texts.at(i);
        outcome[i] = Outcome::None;
        if (codes->contains(text)) {
            outcome[i] = Outcome::Identical;
            return true;
        }
        writeRecord(
            [this, &insert, text] {
                const int id = insert(text);
                return id > 0 && inserted(id);
            },
            [&outcome, i] { outcome[i] = Outcome::Added; });
        return true;
    };
    plan.report = [&outcome, summaryLine] {
        return summaryLine.arg(countOf(outcome, Outcome::Added)).arg(countOf(outcome, Outcome::Identical));
    };
    const int reports = m_reports.size();
    const bool merged = runStage(db, plan);
    // The stage's counts end with it: its report is kept as text.
    if (m_reports.size() > reports)
        m_reports.last() = [report = m_reports.last()()] { return report; };
    return merged;
}
