#include "db/AddressDB.h"

#include "db/Club.h"
#include "db/Competition.h"
#include "db/DbLog.h"
#include "db/ExpandedAthlete.h"
#include "db/SportlerTable.h"
#include "db/TuvoDBString.h"
#include "db/TuvoUtil.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

const char namenTable[] = "namen";

QString namenStatement(const TuvoDBString &entry)
{
    return QStringLiteral("INSERT OR REPLACE INTO %1 VALUES ( %2, %3 );")
        .arg(QLatin1String(namenTable), entry.id() < 1 ? QStringLiteral("NULL") : QString::number(entry.id()),
            sqlQuote(sqlSafe(entry.text())));
}

// Person selectors of the queries: athletes, commissaires, responsible persons, everybody.
const quint32 allPersons = 0;

} // namespace

AddressDB::AddressDB()
{
    // The code-table signals carry the record by value, also across queued connections.
    qRegisterMetaType<NameIcon>("NameIcon");
    setExpectedMagic(magic);
}

AddressDB::~AddressDB() = default;

bool AddressDB::checkDB()
{
    // A Descriptor that another program's lock keeps from being read tells
    // nothing of the file: it is neither set up nor refused as foreign then.
    if (!readDescriptor())
        return false;
    // Only a file without any table is ours to set up; anything else must prove its type.
    if (getMagic() == -1) {
        bool read = false;
        const QStringList tables = getTables(&read);
        // Tables that cannot be read (another program holds the file) are no
        // sign of a new file: nothing is set up then.
        if (!read)
            return false;
        if (tables.isEmpty()) {
            qCDebug(zelmoDb) << "this is a new Database, setting up for usage ...";
            // The caller's savepoint undoes a half-made set-up; its reason stays the error text.
            if (!Club::createTable(*this) || !createSportlerTable() || !setMagic(magic))
                return false;
        }
    }
    if (getMagic() == magic)
        return AddressDB::upgradeTables();

    unlockRead(nullptr);
    unlockWrite(nullptr);
    setError(DB_WRONG_TYPE);
    qCDebug(zelmoDb) << errorText();
    return false;
}

bool AddressDB::upgradeTables()
{
    // A protected file is taken as it is: nothing may be written to it.
    if (!isOpen() || isReadProtected() || isWriteProtected())
        return true;
    if (!tableExists(QLatin1String(namenTable))) {
        qCDebug(zelmoDb) << "ADD TABLE namen";
        if (!exec(QStringLiteral("CREATE TABLE %1 ( ID INTEGER PRIMARY KEY,NAME VARCHAR );")
                      .arg(QLatin1String(namenTable))))
            return false;
    }
    if (!tableExists(QStringLiteral("wettkampf"))) {
        qCDebug(zelmoDb) << "ADD TABLE wettkampf";
        if (!Competition::createTable(*this) || !Competition::upgradeTable(*this))
            return false;
    }
    // Creating covers a file that lost a table; an existing one is upgraded.
    if (!Club::createTable(*this))
        return false;
    return createSportlerTable();
}

void AddressDB::removalFailed(int id)
{
    if (id <= 0)
        setError(DB_INVALID_INDEX);
}

bool AddressDB::clubsAreFree(int clubId)
{
    Athlete filter;
    filter.Verein = clubId;
    TuvoDBList<Athlete> persons;
    // A guard that cannot look must not let the delete through.
    if (!getPersons(persons, clubId ? &filter : nullptr))
        return false;
    if (!persons.isEmpty()) {
        setErrorText(QCoreApplication::translate("AddressDB", "Dem Verein sind noch Sportler zugeordnet!"));
        return false;
    }
    return true;
}

bool AddressDB::removeVerein(int id)
{
    // No stored club has such an ID: nothing to delete, nothing to announce.
    if (id <= 0) {
        setError(DB_INVALID_INDEX);
        return false;
    }
    if (!clubsAreFree(id))
        return false;
    if (!Club::deleteById(*this, id))
        return false;
    emit signalVereinRemoved(id);
    return true;
}

bool AddressDB::removeAllVereine()
{
    if (!clubsAreFree(0))
        return false;
    if (!Club::deleteAll(*this))
        return false;
    emit signalVereinRemoved(0);
    return true;
}

bool AddressDB::removeSportler(int id)
{
    if (!deleteSportler(id)) {
        removalFailed(id);
        return false;
    }
    emit signalSportlerRemoved(id);
    return true;
}

int AddressDB::joinSportler(int a, int b)
{
    int answer;
    // Compared as unsigned numbers, as the IDs always have been.
    const quint32 ua = static_cast<quint32>(a);
    const quint32 ub = static_cast<quint32>(b);
    if (ua == ub) {
        m_joined = false;
        answer = a;
    } else if (ua != 0 && ub != 0) {
        answer = ua < ub ? a : b;
        const int larger = ua < ub ? b : a;
        m_joined = true;
        qCDebug(zelmoDb, "doing joinSportler removing ID=%d", larger);
        removeSportler(larger);
    } else {
        m_joined = false;
        answer = ua != 0 ? a : b;
    }
    qCDebug(zelmoDb, "Sportler %d + %d joined to ID=%d", a, b, answer);
    return answer;
}

bool AddressDB::removeWettkampf(int id)
{
    if (!Competition::deleteById(*this, id)) {
        removalFailed(id);
        return false;
    }
    emit signalWettkampfRemoved(id);
    return true;
}

int AddressDB::insertVerein(Club &club)
{
    const int id = club.insertInto(*this);
    if (id <= 0)
        return -1;
    emit signalVereinChanged(id);
    return id;
}

bool AddressDB::updateVerein(Club &club)
{
    const bool stored = club.ID > 0;
    if (!club.updateIn(*this)) {
        // Without an ID the record knows why; otherwise SQLite does.
        // SQLite's reason keeps its code, so a lock is still told apart.
        if (stored)
            prefixErrorText(QStringLiteral("updateVerein(): "));
        else
            setErrorText(QStringLiteral("updateVerein(): ") + errorText(club.dbError));
        return false;
    }
    emit signalVereinChanged(club.ID);
    return true;
}

bool AddressDB::getVereine(TuvoDBList<Club> &list, const Club *filter, int sortOrder)
{
    return Club::selectClubs(*this, list, filter, sortOrder, true);
}

bool AddressDB::getVereineOhneLogo(TuvoDBList<Club> &list, const Club *filter, int sortOrder)
{
    return Club::selectClubs(*this, list, filter, sortOrder, false);
}

bool AddressDB::getVerein(Club &club, int id, bool withLogo)
{
    return Club::selectById(*this, club, id, withLogo);
}

int AddressDB::insertAthlete(Athlete &person)
{
    const int id = person.insertInto(*this);
    if (id <= 0)
        return -1;
    emit signalSportlerChanged(id);
    return id;
}

bool AddressDB::updateAthlete(Athlete &person)
{
    const bool stored = person.ID > 0;
    if (!person.updateIn(*this)) {
        // SQLite's reason keeps its code, so a lock is still told apart.
        if (stored)
            prefixErrorText(QStringLiteral("updateAthlete(): "));
        else
            setErrorText(QStringLiteral("updateAthlete(): ") + errorText(person.dbError));
        return false;
    }
    emit signalSportlerChanged(person.ID);
    return true;
}

bool AddressDB::getAthletes(TuvoDBList<Athlete> &list, const Athlete *filter, int sortOrder)
{
    return querySportler(list, filter, ATTRIBUTE_ATHLETE, sortOrder);
}

bool AddressDB::getCommissaires(TuvoDBList<Athlete> &list, const Athlete *filter, int sortOrder)
{
    return querySportler(list, filter, ATTRIBUTE_COMMISSAIRE, sortOrder);
}

bool AddressDB::getResponsibles(TuvoDBList<Athlete> &list, const Athlete *filter, int sortOrder)
{
    return querySportler(list, filter, ATTRIBUTE_RESPONSIBLE, sortOrder);
}

bool AddressDB::getPersons(TuvoDBList<Athlete> &list, const Athlete *filter, int sortOrder)
{
    return querySportler(list, filter, allPersons, sortOrder);
}

bool AddressDB::getPerson(Athlete &person, int id)
{
    return readSportler(person, id);
}

bool AddressDB::getExpandedAthlete(ExpandedAthlete &athlete, int id)
{
    if (!readSportler(athlete, id))
        return false;
    // The club texts must never be those of the person read before.
    athlete.clubName.clear();
    athlete.clubVerband.clear();
    Club club;
    if (!Club::selectById(*this, club, athlete.Verein, false))
        return false;
    athlete.clubName = club.Name;
    athlete.clubVerband = club.Verband;
    return true;
}

bool AddressDB::getPersonOrClubContact(Athlete &person, int id)
{
    if (id > 0)
        return readSportler(person, id);
    if (id == 0)
        return false;
    Club club;
    if (!Club::selectById(*this, club, -id, true))
        return false;
    // A club contact is handed out like a person of that club.
    person = club.contact;
    person.Verein = -id;
    person.Attributes |= ATTRIBUTE_CONTACT;
    person.Nation = club.Nation;
    return true;
}

int AddressDB::insertWettkampf(Competition &competition)
{
    const int id = competition.insertInto(*this);
    if (id > 0)
        emit signalWettkampfChanged(id);
    return id;
}

bool AddressDB::updateCompetition(Competition &competition)
{
    const bool stored = competition.ID > 0;
    if (!competition.updateIn(*this)) {
        if (stored)
            prefixErrorText(QStringLiteral("updateCompetition(): "));
        else
            setErrorText(QStringLiteral("updateCompetition(): ") + errorText(static_cast<int>(competition.dbError)));
        return false;
    }
    emit signalWettkampfChanged(competition.ID);
    return true;
}

bool AddressDB::getWettkaempfe(TuvoDBList<Competition> &list, const Competition *filter)
{
    return Competition::selectCompetitions(*this, list, filter);
}

bool AddressDB::getWettkampf(Competition &competition, int id)
{
    return Competition::selectById(*this, competition, id);
}

int AddressDB::insertNameIcon(NameIcon &item)
{
    const int id = item.insertInto(*this);
    if (id <= 0)
        return -1;
    emit signalNameIconChanged(item);
    return id;
}

bool AddressDB::updateNameIcon(NameIcon &item)
{
    if (!item.updateIn(*this)) {
        setErrorText(QStringLiteral("updateNameIcon(): failed"));
        return false;
    }
    emit signalNameIconChanged(item);
    return true;
}

bool AddressDB::removeNameIcon(NameIcon &item)
{
    // The delete clears the record; listeners get it as it was.
    const NameIcon removed = item;
    if (!item.deleteFrom(*this)) {
        removalFailed(removed.ID);
        return false;
    }
    emit signalNameIconRemoved(removed);
    return true;
}

int AddressDB::insertName(TuvoDBString &entry)
{
    // A name is always added as a new row, whatever ID the entry came with.
    entry.setId(0);
    const int id = insert(namenStatement(entry));
    entry.setId(id);
    if (id != -1)
        emit signalNameChanged(id);
    return id;
}

bool AddressDB::updateName(TuvoDBString &entry)
{
    if (entry.id() < 1) {
        setErrorText(QStringLiteral("updateName(): ") + errorText(DB_INVALID_INDEX));
        return false;
    }
    if (!exec(namenStatement(entry)))
        return false;
    emit signalNameChanged(entry.id());
    return true;
}

bool AddressDB::removeName(int id)
{
    if (!exec(QStringLiteral("DELETE FROM %1 WHERE ID = %2;").arg(QLatin1String(namenTable)).arg(id)))
        return false;
    emit signalNameRemoved(id);
    return true;
}

bool AddressDB::getNamen(QList<TuvoDBString> &list)
{
    list.clear();
    QueryResult result;
    if (!select(QStringLiteral("SELECT ID, NAME FROM %1  ORDER BY NAME;").arg(QLatin1String(namenTable)), result)) {
        qCDebug(zelmoDb).noquote() << "getNamen failed: " + errorText();
        return false;
    }
    for (const QStringList &row : qAsConst(result.rows)) {
        TuvoDBString entry;
        entry.setId(stringToInt(row.value(0)));
        entry.setText(row.value(1));
        list.append(entry);
    }
    return true;
}

QString AddressDB::portablePerson(int id)
{
    QString text;
    // The person's name and club name identify the record in another file, where IDs differ.
    if (id > 0) {
        Athlete person;
        readSportler(person, id);
        text = Person::formatName(person, true) + QLatin1Char('|');
        Club club;
        if (Club::selectById(*this, club, person.Verein, false))
            text += club.Name;
    } else {
        Club club;
        if (Club::selectById(*this, club, -id, false))
            text = club.Name;
    }
    qCDebug(zelmoDb) << "portablePerson:" << id << "-->" << text << "-->" << portablePersonId(text);
    return text;
}

int AddressDB::portablePersonId(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('|'));
    if (parts.size() < 1 || parts.size() > 2)
        return 0;
    // An empty part would be no condition at all and match whatever record happens to be alone.
    for (const QString &part : parts) {
        if (part.simplified().isEmpty())
            return 0;
    }
    Club clubFilter;
    clubFilter.setName(parts.last());
    TuvoDBList<Club> clubs;
    if (!getVereineOhneLogo(clubs, &clubFilter) || clubs.size() != 1)
        return 0;
    // Only an unambiguous text names a record.
    const int clubId = clubs.first().ID;
    if (parts.size() == 1)
        return -clubId;

    Athlete personFilter;
    personFilter.Verein = clubId;
    personFilter.setName(parts.first());
    TuvoDBList<Athlete> persons;
    if (!getPersons(persons, &personFilter) || persons.size() != 1)
        return 0;
    return persons.first().ID;
}

// The person table's SQL lives with its record; the layer only runs it on itself.
bool AddressDB::createSportlerTable()
{
    return SportlerTable::createSportlerTable(*this);
}

bool AddressDB::upgradeSportlerTable()
{
    return SportlerTable::upgradeSportlerTable(*this);
}

bool AddressDB::deleteSportler(int id)
{
    return SportlerTable::deleteSportler(*this, id);
}

bool AddressDB::removeAllSportler()
{
    return SportlerTable::removeAllSportler(*this);
}

bool AddressDB::querySportler(TuvoDBList<Athlete> &list, const Athlete *filter, quint32 attributes, int sortOrder)
{
    return SportlerTable::querySportler(*this, list, filter, attributes, sortOrder);
}

bool AddressDB::readSportler(Athlete &record, int id)
{
    return SportlerTable::readSportler(*this, record, id);
}
