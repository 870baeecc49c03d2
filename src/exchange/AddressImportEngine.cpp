#include "exchange/AddressImportEngine.h"

#include "db/AddressDB.h"
#include "db/Federations.h"
#include "db/MessageSeam.h"
#include "db/Nations.h"
#include "db/TuvoUtil.h"
#include "db/TuvoWait.h"
#include "db/UciLicence.h"
#include "exchange/AddressImport.h"
#include "exchange/ExchangeLog.h"
#include "exchange/ImportProgress.h"
#include "exchange/ImportWrites.h"
#include "exchange/StoredPersons.h"

#include <QDebug>
#include <QHash>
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
    summary = htmlStart;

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

void AddressImportEngine::whenKept(std::function<void()> count)
{
    if (m_writes)
        m_writes->whenKept(std::move(count));
    else
        count();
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
    } else if (db && db->sqliteCode() == 0 && !db->errorText().isEmpty()) {
        // The layers' own words, without the name of the function that failed.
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

bool AddressImportEngine::runStage(AddressDB *db, const QString &stage, const std::function<bool()> &readStored,
    int count, const std::function<bool(int)> &mergeOne, const std::function<void()> &report)
{
    if (stopsForTheEnd())
        return false;
    reading();
    // Records that could not be read would all count as new. The file's version is looked at first: a write of
    // another program's between the look and the read only reads the records once more.
    if ((m_writes && !m_writes->look()) || (readStored && !readStored()) || lockMet()) {
        refused(db, Step::Reading);
        if (m_writes)
            m_writes->idle();
        return false;
    }
    if (m_writes) {
        m_writes->onOthersWrote(readStored);
        m_writes->idle();
    }
    bool stopped = false;
    // The end stops the run between two records, as the user's stop does: the
    // record under way is whole, and what is decided and stored so far is kept and counted.
    for (int i = 0; i < count && !stopped; ++i) {
        // The progress window hears of every record; it serves the events only while no short write is open, and
        // a stop the user asks for there is seen before the record is taken.
        ImportProgress::nextRecord(stage, i, count);
        stopped = stopsForTheEnd();
        if (stopped)
            break;
        reading();
        const bool merged = mergeOne(i);
        if (m_writes)
            m_writes->idle();
        stopped = !merged || !recordDone(db);
        // Here the run holds nothing of the file and waits for nothing: the records decided are written, or
        // queued for the next short write.
    }
    // The records decided before a stop are written and kept, and counted once they are. The end may come while
    // they are written: the rest is left, as the records not begun.
    if (!commitWrites(db) || (!stopped && TuvoWait::endingFromOutside() && stopsForTheEnd()))
        stopped = true;
    if (m_writes)
        m_writes->onOthersWrote({});
    report();
    return !stopped;
}

bool AddressImportEngine::readAgain() const
{
    return m_writes && m_writes->readAgain();
}

void AddressImportEngine::writeRecord(std::function<bool()> write)
{
    if (m_writes)
        m_writes->write(std::move(write));
    else
        write();
}

bool AddressImportEngine::mergeClubs(AddressDB *db)
{
    TuvoDBList<Club> stored;
    // The clubs this run stored: read again, they are not compared with, as they were not before they were written.
    QSet<int> own;
    const auto readClubs = [&] {
        if (!db->getVereine(stored))
            return false;
        stored.erase(
            std::remove_if(stored.begin(), stored.end(), [&](const Club &club) { return own.contains(club.ID); }),
            stored.end());
        return true;
    };
    // File ID to database ID. Each athlete's club is translated once, after the
    // stage, so a file ID that equals a database ID given out earlier can never
    // move an athlete a second time.
    QHash<int, int> databaseIds;
    int added = 0;
    int identical = 0;
    const auto mergeClub = [&](int i) {
        Club &club = clubs[i];
        if (club.Name.isEmpty()) {
            // A club that is not taken over has no database ID; keeping the
            // file's ID would let the next stage read it as one.
            club.ID = 0;
            return true;
        }
        const int fileId = club.ID;
        club.ID = 0;
        Club *found = nullptr;
        if (!lookUp(db, stored, club, found))
            return false;
        int databaseId = 0;
        if (found && found->ID > 0) {
            databaseId = found->ID;
            if (!askClubChanges(databaseId, club, db))
                return false;
            qCDebug(zelmoExchange, "Verein in DB, mapping %d -> %d", fileId, databaseId);
            ++identical;
        } else if (interactive) {
            if (!commitWrites(db))
                return false;
            // The editor stores the club itself, in a write of its own.
            editNewClub(db, club);
            databaseId = club.ID;
            if (databaseId > 0)
                ++added;
        } else {
            writeRecord([&, i, fileId] {
                Club &decided = clubs[i];
                // Another program stored the same club since the clubs were read: it is that one.
                const Club *same = readAgain() ? stored.findSame(decided, false) : nullptr;
                if (same && same->ID > 0) {
                    decided.ID = same->ID;
                    databaseIds.insert(fileId, same->ID);
                    ++identical;
                    return true;
                }
                const int id = db->insertVerein(decided);
                if (id < 1)
                    return false;
                qCDebug(zelmoExchange, "map Verein %d -> %d", fileId, id);
                decided.ID = id;
                own.insert(id);
                databaseIds.insert(fileId, id);
                whenKept([&added] { ++added; });
                return true;
            });
            return true;
        }
        if (databaseId < 1)
            return false;
        club.ID = databaseId;
        databaseIds.insert(fileId, databaseId);
        return true;
    };
    if (!runStage(db, tr("Vereine"), readClubs, clubs.size(), mergeClub, [&] {
            summary += tr("<br><b>%1 neue</b> Vereine übernommen<br><b>%2 identische</b> Vereine ignoriert<br>")
                           .arg(added + clubsAddedBeside)
                           .arg(identical);
        }))
        return false;

    // An athlete whose club was not taken over (a club without name) has no
    // club in the data file: 0 sends it to the incomplete-athlete road.
    for (Athlete &athlete : athletes)
        athlete.Verein = databaseIds.value(athlete.Verein, 0);
    return true;
}

bool AddressImportEngine::mergeAthletes(AddressDB *db)
{
    // The same and the similar person always belong to the same club: each
    // athlete is compared with the stored persons of its club only.
    QHash<int, StoredPersons> personsOfClub;
    // The persons this run stored, which it does not compare with (see mergeClubs).
    QSet<int> own;
    const auto readPersons = [&] {
        TuvoDBList<Athlete> persons;
        if (!db->getPersons(persons))
            return false;
        personsOfClub.clear();
        for (const Athlete &person : qAsConst(persons)) {
            if (!own.contains(person.ID))
                personsOfClub[person.Verein].append(person);
        }
        return true;
    };
    int added = 0;
    int identical = 0;
    const auto mergeAthlete = [&](int i) {
        Athlete &athlete = athletes[i];
        const int fileId = athlete.ID;
        athlete.ID = 0;
        Athlete *found = nullptr;
        if (!lookUp(db, personsOfClub[athlete.Verein], athlete, found))
            return false;
        if (found && found->ID > 0) {
            const int databaseId = found->ID;
            if (!askAthleteChanges(databaseId, athlete, db))
                return false;
            qCDebug(zelmoExchange, "Sportler in DB, mapping %d -> %d", fileId, databaseId);
            ++identical;
            athlete.ID = databaseId;
            return true;
        }
        // With questions the licence warning is a box, and nothing of the file may be held while it is up. A run
        // without them asks nothing per athlete (a list of thousands would be as many boxes): the log names them.
        if (interactive && !isUciId(athlete.Lizense) && !commitWrites(db))
            return false;
        if (!checkUciLicence(athlete, !interactive) && !interactive)
            qCInfo(zelmoExchange).noquote() << "licence is not a UCI-ID:" << athlete.displayName() << athlete.Lizense;
        if (interactive) {
            if (!commitWrites(db))
                return false;
            editNewAthlete(db, athlete);
        } else if (athlete.isValid() || athlete.checkFlags == CHECK_LICENCE) {
            writeRecord([&, i, fileId] {
                Athlete &decided = athletes[i];
                // Another program stored the same person since the persons were read: it is that one.
                const Athlete *same = readAgain() ? personsOfClub[decided.Verein].findSame(decided, false) : nullptr;
                if (same && same->ID > 0) {
                    decided.ID = same->ID;
                    ++identical;
                    return true;
                }
                if (db->insertAthlete(decided) <= 0 || decided.ID <= 0)
                    return false;
                qCDebug(zelmoExchange, "map Sportler %d -> %d", fileId, decided.ID);
                own.insert(decided.ID);
                whenKept([&added] { ++added; });
                return true;
            });
            return true;
        } else {
            qCDebug(zelmoExchange, "!sportler.isValid() 0x%x", athlete.checkFlags);
            if (!commitWrites(db))
                return false;
            incompleteAthlete(db, athlete);
        }
        if (athlete.ID <= 0)
            return false;
        qCDebug(zelmoExchange, "map Sportler %d -> %d", fileId, athlete.ID);
        // A person stored in an editor is in the file already.
        ++added;
        return true;
    };
    return runStage(db, tr("Sportler"), readPersons, athletes.size(), mergeAthlete, [&] {
        summary += tr("<br><b>%1 neue</b> Sportler übernommen<br><b>%2 identische</b> Sportler ignoriert<br>")
                       .arg(added + athletesAddedBeside)
                       .arg(identical);
    });
}

bool AddressImportEngine::askClubChanges(int id, const Club &imported, AddressDB *db)
{
    Club stored;
    if (!db->getVerein(stored, id, true) || lockMet()) {
        refused(db, Step::Reading);
        return false;
    }
    QString changes;
    const bool filled = stored.merge(imported, false, &changes);
    const bool accepted = !changes.isEmpty();
    if (accepted) {
        if (!beforeAsking(db))
            return false;
        const QString text
            = tr("Die aktuelle Meldung enthält <b>Änderungen</b> für den Verein <b>%1</b>:<p>%2<p>Sollen "
                 "die neuen Daten übernommen werden?")
                  .arg(imported.Name.toHtmlEscaped(), changes);
        if (MessageSeam::ask(nullptr, QStringLiteral("Import"), text, MessageBox::Yes | MessageBox::No, MessageBox::Yes,
                MessageBox::Question, Qt::RichText)
            != MessageBox::Yes)
            return true;
    } else if (!filled) {
        return true;
    }
    // The file was free while the run decided and the user read the question:
    // the changes go into the club as it is when they are written, not over
    // what another program wrote meanwhile.
    writeRecord([db, id, imported, accepted] {
        Club now;
        if (!db->getVerein(now, id, true))
            return false;
        now.merge(imported, accepted, nullptr);
        return db->updateVerein(now);
    });
    return true;
}

bool AddressImportEngine::askAthleteChanges(int id, const Athlete &imported, AddressDB *db)
{
    Athlete stored;
    if (!db->getPerson(stored, id) || lockMet()) {
        refused(db, Step::Reading);
        return false;
    }
    QString changes;
    const bool filled = stored.merge(imported, false, &changes);
    const bool accepted = !changes.isEmpty();
    if (accepted) {
        if (!beforeAsking(db))
            return false;
        const QString text = tr("Die aktuelle Meldung enthält <b>Änderungen</b> für <b>%1</b>:<p>%2<p>Sollen die neuen "
                                "Daten übernommen werden?")
                                 .arg(Person::displayName(imported).toHtmlEscaped(), changes);
        if (MessageSeam::ask(nullptr, QStringLiteral("Import"), text, MessageBox::Yes | MessageBox::No, MessageBox::Yes,
                MessageBox::Question, Qt::RichText)
            != MessageBox::Yes)
            return true;
    } else if (!filled) {
        return true;
    }
    // As for a club: written into the person as the file holds it then.
    writeRecord([db, id, imported, accepted] {
        Athlete now;
        if (!db->getPerson(now, id))
            return false;
        now.merge(imported, accepted, nullptr);
        return db->updateAthlete(now);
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
        db, texts, [db](QStringList &codes) { Nations::getCodes(*db, codes); },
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
        db, texts, [db](QStringList &codes) { Federations::getCodes(*db, codes); },
        [db](const QString &text) {
            Federations federation;
            federation.setName(text);
            return db->insertNameIcon(federation);
        },
        tr("<br><b>%1 neue</b> Verbände übernommen<br><b>%2 identische</b> Verbände ignoriert<br>"));
}

bool AddressImportEngine::importCodes(AddressDB *db, const QStringList &texts,
    const std::function<void(QStringList &)> &readCodes, const std::function<int(const QString &)> &insert,
    const QString &summaryLine)
{
    QStringList codes;
    int added = 0;
    int present = 0;
    const auto importCode = [&](int i) {
        const QString &text = texts.at(i);
        if (codes.contains(text)) {
            ++present;
            return true;
        }
        writeRecord([&, text] {
            // Another program stored the code since the codes were read.
            if (readAgain() && codes.contains(text)) {
                ++present;
                return true;
            }
            if (insert(text) <= 0)
                return false;
            whenKept([&added] { ++added; });
            return true;
        });
        return true;
    };
    // Codes that another program's lock kept from being read would all be stored again.
    return runStage(
        db, tr("Kürzel"),
        [&] {
            readCodes(codes);
            return true;
        },
        texts.size(), importCode, [&] { summary += summaryLine.arg(added).arg(present); });
}
