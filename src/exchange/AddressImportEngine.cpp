#include "exchange/AddressImportEngine.h"

#include "competition/RecordWrite.h"
#include "db/AddressDB.h"
#include "db/Federations.h"
#include "db/MessageSeam.h"
#include "db/Nations.h"
#include "db/TuvoUtil.h"
#include "db/TuvoWait.h"
#include "db/UciLicence.h"
#include "exchange/AddressImport.h"
#include "exchange/ExchangeLog.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <optional>

namespace {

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
    return runAsOneWrite(db, [this, db] { return mergeAddresses(db); });
}

bool AddressImportEngine::readAddresses(AddressImport *reader)
{
    m_fileRefused = false;
    if (!reader) {
        errorText = tr("Das Format wird nicht unterstützt!");
        return false;
    }
    clubs.clear();
    athletes.clear();
    clubsAddedBeside = 0;
    athletesAddedBeside = 0;
    errorText.clear();
    summary = QStringLiteral("<html>");

    if (!reader->readAll()) {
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

bool AddressImportEngine::runAsOneWrite(AddressDB *db, const std::function<bool()> &stage)
{
    m_fileRefused = false;
    if (!db)
        return stage();
    const TuvoLockWatch watch(db);
    std::optional<RecordWrite> run;
    {
        // The user waits for the import: it waits for another program's write like a save.
        const TuvoWork starting(db);
        run.emplace(*db, "import_run");
    }
    if (!run->isOpen()) {
        refused(db, tr("Der Import kann nicht beginnen:"));
        return false;
    }
    const bool done = stage();
    // A lock met anywhere in the run may have hidden a record from a read
    // that a layer took as an empty answer: the run counts for nothing then.
    if (!m_fileRefused && watch.metLock())
        refused(db, tr("Die Daten konnten nicht gelesen werden:"), true);
    bool committed = false;
    if (m_fileRefused) {
        run->rollback();
    } else {
        const TuvoWork ending(db);
        committed = run->commit();
    }
    if (!committed) {
        if (!m_fileRefused)
            writeFailed(db);
        // No count of the run is true any more.
        summary = QStringLiteral("<html>");
        return false;
    }
    return done;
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

bool AddressImportEngine::mergeClubs(AddressDB *db)
{
    TuvoDBList<Club> stored;
    // Clubs that could not be read would all count as new.
    if (!db->getVereine(stored)) {
        readFailed(db);
        return false;
    }

    // File ID to database ID. Each athlete's club is translated once, after the
    // loop, so a file ID that equals a database ID given out earlier can never
    // move an athlete a second time.
    QHash<int, int> databaseIds;
    int added = 0;
    int identical = 0;
    bool stopped = false;
    for (Club &club : clubs) {
        if (club.Name.isEmpty()) {
            // A club that is not taken over has no database ID; keeping the
            // file's ID would let the next stage read it as one.
            club.ID = 0;
            continue;
        }
        const int fileId = club.ID;
        club.ID = 0;
        const Club *found = stored.findSame(club, false);
        if (!found)
            found = stored.findSimilar(club, true);

        int databaseId = 0;
        if (found && found->ID > 0) {
            databaseId = found->ID;
            if (!askClubChanges(databaseId, club, db))
                return false;
            qCDebug(zelmoExchange, "Verein in DB, mapping %d -> %d", fileId, databaseId);
            ++identical;
        } else {
            if (interactive) {
                editNewClub(db, club);
                databaseId = club.ID;
            } else {
                databaseId = db->insertVerein(club);
                qCDebug(zelmoExchange, "map Verein %d -> %d", fileId, databaseId);
                if (databaseId < 1) {
                    writeFailed(db);
                    return false;
                }
            }
            if (databaseId > 0)
                ++added;
        }
        if (databaseId < 1) {
            stopped = true;
            break;
        }
        club.ID = databaseId;
        databaseIds.insert(fileId, databaseId);
    }
    summary += tr("<br><b>%1 neue</b> Vereine übernommen<br><b>%2 identische</b> Vereine ignoriert<br>")
                   .arg(added + clubsAddedBeside)
                   .arg(identical);
    if (stopped)
        return false;

    // An athlete whose club was not taken over (a club without name) has no
    // club in the data file: 0 sends it to the incomplete-athlete road.
    for (Athlete &athlete : athletes)
        athlete.Verein = databaseIds.value(athlete.Verein, 0);
    return true;
}

bool AddressImportEngine::mergeAthletes(AddressDB *db)
{
    TuvoDBList<Athlete> persons;
    // Persons that could not be read would all count as new.
    if (!db->getPersons(persons)) {
        readFailed(db);
        return false;
    }
    // The same and the similar person always belong to the same club: each
    // athlete is compared with the stored persons of its club only.
    QHash<int, TuvoDBList<Athlete>> personsOfClub;
    for (const Athlete &person : qAsConst(persons))
        personsOfClub[person.Verein].append(person);

    int added = 0;
    int identical = 0;
    bool stopped = false;
    for (Athlete &athlete : athletes) {
        const int fileId = athlete.ID;
        athlete.ID = 0;
        TuvoDBList<Athlete> &candidates = personsOfClub[athlete.Verein];
        const Athlete *found = candidates.findSame(athlete, false);
        if (!found)
            found = candidates.findSimilar(athlete, true);

        if (found && found->ID > 0) {
            const int databaseId = found->ID;
            if (!askAthleteChanges(databaseId, athlete, db))
                return false;
            qCDebug(zelmoExchange, "Sportler in DB, mapping %d -> %d", fileId, databaseId);
            ++identical;
            athlete.ID = databaseId;
            continue;
        }

        checkUciLicence(athlete, false);
        if (interactive) {
            editNewAthlete(db, athlete);
        } else if (athlete.isValid() || athlete.checkFlags == CHECK_LICENCE) {
            if (db->insertAthlete(athlete) <= 0) {
                writeFailed(db);
                return false;
            }
        } else {
            qCDebug(zelmoExchange, "!sportler.isValid() 0x%x", athlete.checkFlags);
            incompleteAthlete(db, athlete);
        }
        if (athlete.ID <= 0) {
            stopped = true;
            break;
        }
        qCDebug(zelmoExchange, "map Sportler %d -> %d", fileId, athlete.ID);
        ++added;
    }
    summary += tr("<br><b>%1 neue</b> Sportler übernommen<br><b>%2 identische</b> Sportler ignoriert<br>")
                   .arg(added + athletesAddedBeside)
                   .arg(identical);
    return !stopped;
}

bool AddressImportEngine::askClubChanges(int id, const Club &imported, AddressDB *db)
{
    Club stored;
    if (!db->getVerein(stored, id, true)) {
        readFailed(db);
        return false;
    }
    QString changes;
    const bool filled = stored.merge(imported, false, &changes);
    if (!changes.isEmpty()) {
        const QString text
            = tr("Die aktuelle Meldung enthält <b>Änderungen</b> für den Verein <b>%1</b>:<p>%2<p>Sollen "
                 "die neuen Daten übernommen werden?")
                  .arg(imported.Name.toHtmlEscaped(), changes);
        if (MessageSeam::ask(nullptr, QStringLiteral("Import"), text, MessageBox::Yes | MessageBox::No, MessageBox::Yes,
                MessageBox::Question, Qt::RichText)
            != MessageBox::Yes)
            return true;
        stored.merge(imported, true, nullptr);
    } else if (!filled) {
        return true;
    }
    if (db->updateVerein(stored))
        return true;
    writeFailed(db);
    return false;
}

bool AddressImportEngine::askAthleteChanges(int id, const Athlete &imported, AddressDB *db)
{
    Athlete stored;
    if (!db->getPerson(stored, id)) {
        readFailed(db);
        return false;
    }
    QString changes;
    const bool filled = stored.merge(imported, false, &changes);
    if (!changes.isEmpty()) {
        const QString text = tr("Die aktuelle Meldung enthält <b>Änderungen</b> für <b>%1</b>:<p>%2<p>Sollen die neuen "
                                "Daten übernommen werden?")
                                 .arg(Person::displayName(imported).toHtmlEscaped(), changes);
        if (MessageSeam::ask(nullptr, QStringLiteral("Import"), text, MessageBox::Yes | MessageBox::No, MessageBox::Yes,
                MessageBox::Question, Qt::RichText)
            != MessageBox::Yes)
            return true;
        stored.merge(imported, true, nullptr);
    } else if (!filled) {
        return true;
    }
    if (db->updateAthlete(stored))
        return true;
    writeFailed(db);
    return false;
}

void AddressImportEngine::refused(AddressDB *db, const QString &what, bool lockMet)
{
    m_fileRefused = true;
    // A lock met in a read that a layer took as empty may not be the last failure.
    const QString reason = !db ? QString() : lockMet ? db->lockRefusalText() : db->refusalText();
    qCWarning(zelmoExchange).noquote() << "import stopped, nothing kept:" << (db ? db->errorText() : QString());
    errorText = what + QStringLiteral("<br><b>%1</b><br><br>").arg(reason.toHtmlEscaped())
        + tr("Der Import wurde abgebrochen; es wurde nichts übernommen.");
}

void AddressImportEngine::writeFailed(AddressDB *db)
{
    refused(db, tr("Die Daten konnten nicht gespeichert werden:"));
}

void AddressImportEngine::readFailed(AddressDB *db)
{
    refused(db, tr("Die Daten konnten nicht gelesen werden:"));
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
    bool result = true;
    if (bits & 1)
        result = importNations(db) && result;
    if (bits & 2)
        result = importFederations(db) && result;
    return result;
}

bool AddressImportEngine::importNations(AddressDB *db)
{
    QStringList texts;
    QSet<QString> seen;
    for (const Club &club : qAsConst(clubs))
        collectCodes(texts, seen, club.Nation);
    for (const Athlete &athlete : qAsConst(athletes))
        collectCodes(texts, seen, athlete.Nation);

    QStringList codes;
    // Codes that another program's lock kept from being read would all be stored again.
    const TuvoLockWatch watch(db);
    Nations::getCodes(*db, codes);
    if (watch.metLock()) {
        readFailed(db);
        return false;
    }
    int added = 0;
    int present = 0;
    for (const QString &text : qAsConst(texts)) {
        if (codes.contains(text)) {
            ++present;
            continue;
        }
        qCDebug(zelmoExchange) << "new Nation:" << text;
        Nations nation;
        nation.setName(text);
        if (db->insertNameIcon(nation) <= 0) {
            writeFailed(db);
            return false;
        }
        ++added;
    }
    summary += tr("<br><b>%1 neue</b> Nationen übernommen<br><b>%2 identische</b> Nationen ignoriert<br>")
                   .arg(added)
                   .arg(present);
    return true;
}

bool AddressImportEngine::importFederations(AddressDB *db)
{
    QStringList texts;
    QSet<QString> seen;
    for (const Club &club : qAsConst(clubs))
        collectCodes(texts, seen, club.Verband);

    QStringList codes;
    const TuvoLockWatch watch(db);
    Federations::getCodes(*db, codes);
    if (watch.metLock()) {
        readFailed(db);
        return false;
    }
    int added = 0;
    int present = 0;
    for (const QString &text : qAsConst(texts)) {
        if (codes.contains(text)) {
            ++present;
            continue;
        }
        Federations federation;
        federation.setName(text);
        if (db->insertNameIcon(federation) <= 0) {
            writeFailed(db);
            return false;
        }
        ++added;
    }
    summary += tr("<br><b>%1 neue</b> Verbände übernommen<br><b>%2 identische</b> Verbände ignoriert<br>")
                   .arg(added)
                   .arg(present);
    return true;
}
