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
#include <type_traits>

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

/** The IDs the file gave its records: the decisions give each record its database ID, and may be made again. */
template<typename T> QVector<int> fileIdsOf(const TuvoDBList<T> &records)
{
    QVector<int> fileIds;
    for (const T &record : records)
        fileIds << record.ID;
    return fileIds;
}

/** The club's row by its ID, as the changes' question compares it. */
bool readRow(AddressDB *db, Club &row, int id)
{
    return db->getVerein(row, id, true);
}

bool readRow(AddressDB *db, Athlete &row, int id)
{
    return db->getPerson(row, id);
}

bool updateRow(AddressDB *db, Club &row)
{
    return db->updateVerein(row);
}

bool updateRow(AddressDB *db, Athlete &row)
{
    return db->updateAthlete(row);
}

QString changesQuestion(const Club &imported, const QString &changes)
{
    return AddressImportEngine::tr(
        "Die aktuelle Meldung enthält <b>Änderungen</b> für den Verein <b>%1</b>:<p>%2<p>Sollen "
        "die neuen Daten übernommen werden?")
        .arg(imported.Name.toHtmlEscaped(), changes);
}

QString changesQuestion(const Athlete &imported, const QString &changes)
{
    return AddressImportEngine::tr(
        "Die aktuelle Meldung enthält <b>Änderungen</b> für <b>%1</b>:<p>%2<p>Sollen die neuen "
        "Daten übernommen werden?")
        .arg(Person::displayName(imported).toHtmlEscaped(), changes);
}

/**
 * The athletes' clubs, file IDs, as the clubs' database IDs. Each athlete's
 * club is translated once, after the clubs' stage, so a file ID that equals a
 * database ID given out earlier can never move an athlete a second time.
 */
void translateClubs(const TuvoDBList<Club> &clubs, const QVector<int> &fileIds, TuvoDBList<Athlete> &athletes)
{
    QHash<int, int> databaseIds;
    for (int i = 0; i < clubs.size(); ++i) {
        if (clubs.at(i).ID > 0)
            databaseIds.insert(fileIds.at(i), clubs.at(i).ID);
    }
    // An athlete whose club was not taken over (a club without name) has no
    // club in the data file: 0 sends it to the incomplete-athlete road.
    for (Athlete &athlete : athletes)
        athlete.Verein = databaseIds.value(athlete.Verein, 0);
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
    m_clubWritten.clear();
    m_personWritten.clear();
    m_clubGiven.clear();
    m_personGiven.clear();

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
    m_heldIds.clear();
}

bool AddressImportEngine::endWrites(AddressDB *db)
{
    commitWrites(db);
    // What is told next (the summary, or what was kept before a stop) is on disk.
    if (m_writes && !m_writes->makeDurable())
        refused(db, Step::Writing);
    m_writes.reset();
    m_writesDb = nullptr;
    m_heldIds.clear();
    m_heldIds.squeeze();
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

void AddressImportEngine::reach(ImportWrites::Instant instant) const
{
    if (m_writes)
        m_writes->reach(instant);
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

bool AddressImportEngine::mergeClubs(AddressDB *db)
{
    const QVector<int> fileIds = fileIdsOf(clubs);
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
    plan.decide = [&](int, Deciding &decision) {
        const std::shared_ptr<const TuvoDBList<Club>> read = stored;
        return decideClub(decision, db, *read, own, matched);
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

    translateClubs(clubs, fileIds, athletes);
    return true;
}

bool AddressImportEngine::decideClub(
    Deciding &decision, AddressDB *db, const TuvoDBList<Club> &stored, OwnRows &own, QHash<int, int> &matched)
{
    const int i = decision.record;
    Club club = clubs.at(i);
    club.ID = 0;
    clubs[i].ID = 0;
    m_clubOutcome[i] = Outcome::None;
    m_clubWritten.remove(i);
    // A club that is not taken over has no database ID; keeping the file's ID would let the next stage read it as
    // one.
    if (club.Name.isEmpty())
        return true;
    std::optional<Club> found;
    if (!findStored(decision, db, stored, club, matched, found))
        return false;
    if (found && found->ID > 0)
        return takeMatched(decision, db, club, *found, matched, m_clubMatched, clubs, m_clubOutcome);
    if (interactive) {
        if (!beforeUser(decision, db, false))
            return false;
        // The editor stores the club itself, in a write of its own.
        editNewClub(db, club);
        return storedInEditor(db, i, club, clubs, m_clubOutcome, own, m_clubWritten);
    }
    decision.write([this, db, i, club, &own] { return storeClub(db, i, club, own); },
        [this, i] { m_clubOutcome[i] = Outcome::Added; });
    return true;
}

bool AddressImportEngine::storeClub(AddressDB *db, int i, Club club, OwnRows &own)
{
    const int id = db->insertVerein(club);
    if (id < 1 || !inserted(id))
        return false;
    qCDebug(zelmoExchange, "map Verein -> %d", id);
    idTaken(
        i, id, clubs.size(), [this](int at) -> int & { return clubs[at].ID; }, m_clubOutcome);
    if (!noteWritten(db, "vereine", id, i, m_clubWritten))
        return false;
    own.insert(id, keyOf(club));
    clubs[i].ID = id;
    return true;
}

bool AddressImportEngine::mergeAthletes(AddressDB *db)
{
    // The same and the similar person always belong to the same club: each
    // athlete is compared with the stored persons of its club only.
    std::shared_ptr<const PersonsOfClub> stored = std::make_shared<const PersonsOfClub>();
    // The persons this run stored, which it does not compare with (see mergeClubs).
    OwnRows own;
    // The stored person each list athlete was matched with, by its position in the list.
    QHash<int, int> matched;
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
    plan.decide = [&](int, Deciding &decision) {
        const std::shared_ptr<const PersonsOfClub> read = stored;
        return decideAthlete(decision, db, *read, own, matched);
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

bool AddressImportEngine::decideAthlete(
    Deciding &decision, AddressDB *db, const PersonsOfClub &stored, OwnRows &own, QHash<int, int> &matched)
{
    static const StoredPersons none;
    const int i = decision.record;
    Athlete athlete = athletes.at(i);
    athlete.ID = 0;
    athletes[i].ID = 0;
    m_personOutcome[i] = Outcome::None;
    m_personWritten.remove(i);
    // A club another program removed was stored anew: its athletes are of that one.
    const int listedClub = athlete.Verein;
    athlete.Verein = clubNow(listedClub);
    const auto ofClub = stored.constFind(athlete.Verein);
    std::optional<Athlete> found;
    if (!findStored(decision, db, ofClub == stored.cend() ? none : *ofClub, athlete, matched, found))
        return false;
    if (found && found->ID > 0)
        return takeMatched(decision, db, athlete, *found, matched, m_personMatched, athletes, m_personOutcome);
    if (!interactive && (athlete.isValid() || athlete.checkFlags == CHECK_LICENCE)) {
        // A run without questions asks nothing per athlete (a list of thousands would be as many boxes): the log
        // names them.
        if (!isUciId(athlete.Lizense))
            qCInfo(zelmoExchange).noquote() << "licence is not a UCI-ID:" << athlete.displayName() << athlete.Lizense;
        decision.write(
            [this, db, i, athlete, listedClub, &own] { return storeAthlete(db, i, athlete, listedClub, own); },
            [this, i] { m_personOutcome[i] = Outcome::Added; });
        return true;
    }
    if (!interactive)
        qCDebug(zelmoExchange, "!sportler.isValid() 0x%x", athlete.checkFlags);
    // With questions the licence warning is a box, and nothing of the file may be held while it is up.
    if (!beforeUser(decision, db, false))
        return false;
    if (interactive) {
        checkUciLicence(athlete, false);
        editNewAthlete(db, athlete);
    } else {
        incompleteAthlete(db, athlete);
    }
    return storedInEditor(db, i, athlete, athletes, m_personOutcome, own, m_personWritten);
}

bool AddressImportEngine::storeAthlete(AddressDB *db, int i, Athlete athlete, int listedClub, OwnRows &own)
{
    // The athlete's club is there; one stored anew may hold the same person already.
    const int club = clubThere(db, listedClub);
    if (club < 0)
        return false;
    if (club != athlete.Verein) {
        decideLater(i);
        return true;
    }
    if (db->insertAthlete(athlete) <= 0 || athlete.ID <= 0 || !inserted(athlete.ID))
        return false;
    qCDebug(zelmoExchange, "map Sportler -> %d", athlete.ID);
    idTaken(
        i, athlete.ID, athletes.size(), [this](int at) -> int & { return athletes[at].ID; }, m_personOutcome);
    if (!noteWritten(db, "sportler", athlete.ID, i, m_personWritten))
        return false;
    own.insert(athlete.ID, keyOf(athlete));
    athletes[i].ID = athlete.ID;
    return true;
}

template<typename Record>
bool AddressImportEngine::takeMatched(Deciding &decision, AddressDB *db, const Record &record, const Record &found,
    QHash<int, int> &matched, QHash<int, Record> &matchedRows, TuvoDBList<Record> &list, QVector<Outcome> &outcomes)
{
    const int i = decision.record;
    matched.insert(i, found.ID);
    if (!askChanges(decision, found.ID, record, db))
        return false;
    qCDebug(zelmoExchange, "record %d of the list in the file: %d", i, found.ID);
    matchedRows.insert(found.ID, found);
    list[i].ID = found.ID;
    outcomes[i] = Outcome::Identical;
    return true;
}

template<typename Record>
bool AddressImportEngine::storedInEditor(AddressDB *db, int i, const Record &record, TuvoDBList<Record> &list,
    QVector<Outcome> &outcomes, OwnRows &own, QHash<int, quint64> &written)
{
    if (record.ID < 1)
        return false;
    qCDebug(zelmoExchange, "record %d of the list stored in an editor: %d", i, record.ID);
    // A record stored in an editor is in the file already: the run's own row, as the editor wrote it.
    list[i] = record;
    own.insert(record.ID, keyOf(record));
    outcomes[i] = Outcome::Added;
    if (!editorStored(db))
        return false;
    if (noteWritten(db, std::is_same<Record, Club>::value ? "vereine" : "sportler", record.ID, i, written))
        return true;
    refused(db, Step::Reading);
    return false;
}

template<typename Record>
bool AddressImportEngine::askChanges(Deciding &decision, int id, const Record &imported, AddressDB *db)
{
    Record stored;
    if (!readRow(db, stored, id)) {
        if (foundNothing(db))
            return decideOnNewRead(decision, db);
        refused(db, Step::Reading);
        return false;
    }
    // The record was matched with the list's: the differences of the row as it is, but a name another program gave
    // it meanwhile, which stays. The question names what the answer writes: a difference that came meanwhile makes
    // another question.
    QString changes;
    const bool filled = stored.mergeMatched(imported, false, &changes);
    const bool accepted = !changes.isEmpty();
    if (accepted) {
        const std::optional<MessageBox::StandardButton> answer = askUser(decision, db, QStringLiteral("Import"),
            changesQuestion(imported, changes), MessageBox::Yes | MessageBox::No, MessageBox::Yes);
        if (!answer)
            return false;
        if (*answer != MessageBox::Yes)
            return true;
    } else if (!filled) {
        return true;
    }
    // Decided on the row as it was read; written into the row as it is inside the write, which the stage's read
    // stands for (another program's change since makes the decision be made again first).
    decision.write([this, db, id, imported, accepted] {
        Record now;
        if (!readRow(db, now, id))
            return foundNothing(db);
        return changeRow(id, [&] {
            now.mergeMatched(imported, accepted, nullptr);
            return updateRow(db, now);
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
    plan.decide = [&](int i, Deciding &decision) {
        const QString &text = texts.at(i);
        outcome[i] = Outcome::None;
        if (codes->contains(text)) {
            outcome[i] = Outcome::Identical;
            return true;
        }
        decision.write(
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
