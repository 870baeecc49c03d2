#include "DataFile.h"
#include "ZelmoTest.h"

#include "helper_ImportFaults.h"
#include "helper_ImportRuleBook.h"
#include "helper_ImportRun.h"

#include "db/Nations.h"
#include "db/TuvoProps.h"
#include "exchange/formats/XmlImport.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPair>
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <thread>

namespace {

/** Clubs of the list; the first storedClubs of them are in the data file before the run. */
constexpr int listClubs = 40;
constexpr int storedClubs = 30;
/** Above the IDs the run and the other program give out a row of each table stands, so that no ID is given twice. */
constexpr int sentinelId = 1000000;

const char *const syllables[] = { "ka", "lo", "mi", "ren", "tu", "sa", "be", "do", "fi", "gu", "ha", "je", "ki", "lu",
    "mo", "ne", "pa", "ri", "so", "te" };

QString capitalised(const QString &text)
{
    return text.left(1).toUpper() + text.mid(1);
}

/** A name of three syllables for every number below 8,000, each its own. */
QString syllableName(int n)
{
    return capitalised(QLatin1String(syllables[n % 20]) + QLatin1String(syllables[(n / 20) % 20])
        + QLatin1String(syllables[(n / 400) % 20]));
}

QString clubName(int c)
{
    static const char *const prefixes[] = { "Nord", "Sued", "Ost", "West", "Ober", "Unter", "Alt", "Neu" };
    static const char *const towns[] = { "hausen", "bach", "feld", "burg", "heim" };
    return QStringLiteral("RV ") + QLatin1String(prefixes[c % 8]) + QLatin1String(towns[c / 8]);
}

/** One athlete of the list: its entry and the club it rides for. */
struct ListPerson
{
    EntryPerson person;
    int club = 0;
};

/** The list and what of it the data file holds before the run. */
struct AttackList
{
    QList<Entry> entries;
    QList<ListPerson> persons;
    /** The singles' sheets: the index of its person, by the sheet's name. */
    QList<QPair<QString, int>> singles;
};

/**
 * Four singles and one 4er team in every five sheets, every athlete on one
 * sheet, the sheets' clubs in turn; birth years spread, so that few athletes
 * of a club are alike.
 */
AttackList makeList(int athletes)
{
    AttackList list;
    int n = 0;
    for (int sheet = 0; n < athletes; ++sheet) {
        Entry entry;
        const int club = sheet % listClubs;
        entry.club = clubName(club);
        entry.federation = QStringLiteral("BAY");
        const bool team = sheet % 5 == 4;
        entry.gender = sheet % 2 == 0 ? QStringLiteral("w") : QStringLiteral("m");
        for (int a = 0; a < (team ? 4 : 1); ++a, ++n) {
            EntryPerson person = entryPerson(syllableName(n), syllableName(7919 - n % 7919) + QStringLiteral("er"));
            person.gender = entry.gender;
            person.year = 1961 + (n / listClubs) % 40;
            person.licence = QStringLiteral("100%1").arg(n, 8, 10, QLatin1Char('0'));
            entry.athletes << person;
            list.persons << ListPerson { person, club };
        }
        if (team) {
            entry.sheetName = QStringLiteral("Team %1").arg(sheet);
            entry.teamName = entry.sheetName;
            entry.teamMail = QStringLiteral("team%1@example.org").arg(sheet);
            entry.exercises = QStringList { "4001a" };
        } else {
            entry.sheetName = QStringLiteral("Kür %1").arg(sheet);
            entry.exercises = QStringList { "1001a", "1002a" };
            list.singles << qMakePair(entry.sheetName, list.persons.size() - 1);
        }
        list.entries << entry;
    }
    return list;
}

Athlete athleteOf(const ListPerson &listed, int club)
{
    Athlete athlete;
    athlete.Verein = club;
    athlete.setVorname(listed.person.first);
    athlete.setNachname(listed.person.last);
    athlete.gender = listed.person.gender == QLatin1String("m") ? 1 : 2;
    athlete.birthDate = QDate(listed.person.year, 4, 12);
    athlete.setNation(QStringLiteral("GER"));
    athlete.Lizense = listed.person.licence;
    athlete.Attributes = ATTRIBUTE_ATHLETE;
    return athlete;
}

/** The rows of the data file before the run that the list names. */
struct Matched
{
    QList<int> clubs;
    QList<int> persons;
    QList<int> teams;
};

/**
 * The data file before the run: the list's first clubs, a tenth of its
 * singles' athletes (every other one with another licence, which the run
 * offers as a change) and every other team with its athletes; a row above
 * every ID that will be given out.
 */
bool storeMatched(DataFile &data, const AttackList &list, Matched &matched)
{
    if (!data.db.exec("BEGIN;"))
        return false;
    QHash<int, int> clubIds;
    for (int c = 0; c < storedClubs; ++c) {
        clubIds.insert(c, data.addClub(clubName(c), QStringLiteral("BAY"), QStringLiteral("GER")));
        matched.clubs << clubIds.value(c);
    }
    int person = 0;
    for (int e = 0; e < list.entries.size(); ++e) {
        const Entry &entry = list.entries.at(e);
        const int club = list.persons.at(person).club;
        const bool team = !entry.teamName.isEmpty();
        const bool stored = clubIds.contains(club) && (team ? e % 10 == 9 : e % 10 == 0);
        ACTeamData lineUp;
        lineUp.diszi = 4;
        for (int a = 0; a < entry.athletes.size(); ++a, ++person) {
            if (!stored)
                continue;
            Athlete athlete = athleteOf(list.persons.at(person), clubIds.value(club));
            if (!team && e % 20 == 0)
                athlete.Lizense = QStringLiteral("10099999999");
            if (data.db.insertAthlete(athlete) <= 0)
                return false;
            matched.persons << athlete.ID;
            lineUp.addAthlete(athlete.ID);
        }
        if (stored && team) {
            lineUp.setName(entry.teamName);
            lineUp.Email = entry.teamMail;
            if (data.db.insertTeam(lineUp) <= 0)
                return false;
            matched.teams << lineUp.ID;
        }
    }
    const QString sentinels = QStringLiteral("INSERT INTO vereine (ID, Name) VALUES (%1, 'Platzhalter');"
                                             "INSERT INTO sportler (ID, Verein, Vorname, Nachname) VALUES (%1, 0, "
                                             "'Platz', 'Halter');"
                                             "INSERT INTO Teams (ID, Diszi, Name) VALUES (%1, 9, 'Platzhalter');")
                                  .arg(sentinelId);
    QStringList codes;
    Nations::getCodes(data.db, codes);
    return data.db.exec(sentinels) && data.db.exec("CREATE TABLE otherProgram (a INTEGER);") && data.db.exec("COMMIT;");
}

/** What the other program does beside the run. */
enum class Attack {
    /**
     * Every few milliseconds it stores one of the list's persons or sheets,
     * as a second copy importing the same list would (it looks inside its
     * own transaction and stores only what is not there), or renames or
     * removes (with every row that names it) one of the clubs, persons and
     * teams the run matches.
     */
    Mixed,
    /**
     * Every few dozen milliseconds it removes the run's newest club or person
     * (with every row that names it) and at once stores one of its own, which
     * SQLite gives the same ID.
     */
    ReusedIds,
    /**
     * As ReusedIds, but what it stores is a copy of the row it removed in
     * every column but the name: alike in all that identifies a row besides
     * its name, as the clubs of one list are.
     */
    CopiedButName,
    /**
     * It commits every 1 to 5 ms, each transaction holding the file, readers
     * shut out, for a few milliseconds.
     */
    BusyWriter,
};

QString nameOf(Attack attack)
{
    switch (attack) {
    case Attack::Mixed:
        return QStringLiteral("mixed");
    case Attack::ReusedIds:
        return QStringLiteral("reused IDs");
    case Attack::CopiedButName:
        return QStringLiteral("copied but the name");
    case Attack::BusyWriter:
        break;
    }
    return QStringLiteral("busy writer");
}

/**
 * Another program beside the run, on a thread and a connection of its own,
 * attacking as told. It notes what it renamed, removed and replaced.
 */
class Attacker
{
public:
    Attacker(const QString &path, const AttackList &list, const Matched &matched, unsigned seed,
        Attack attack = Attack::Mixed)
        : m_list(list), m_matched(matched), m_rng(seed), m_attack(attack)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, "unix") == SQLITE_OK) {
            sqlite3_busy_timeout(m_db, 10000);
            exec("PRAGMA synchronous = OFF;");
        }
        // The sheets' statements are made here, by the layer, with a mark for the athlete's ID.
        for (const auto &single : list.singles) {
            ACCompetitorData sheet;
            sheet.setName(single.first);
            sheet.setAthlete(0, athleteMark);
            sheet.setDisci(1, true);
            sheet.setGender(list.persons.at(single.second).person.gender == QLatin1String("m") ? 1 : 2);
            sheet.setFigure(0, QStringLiteral("1001a"));
            sheet.setFigure(1, QStringLiteral("1002a"));
            m_sheetStatements << sheet.sqlInsertOrReplace();
        }
        for (const ListPerson &listed : list.persons) {
            Athlete athlete = athleteOf(listed, clubMark);
            m_personStatements << athlete.insertStatement();
            Club club;
            club.setName(clubName(listed.club));
            club.Verband = QStringLiteral("BAY");
            club.Nation = QStringLiteral("GER");
            m_clubStatements << club.sqlInsertOrReplace();
        }
        Club club;
        club.setName(QStringLiteral("Fremder Verein @"));
        club.Verband = QStringLiteral("NRW");
        club.Nation = QStringLiteral("AUT");
        m_strangerClub = club.sqlInsertOrReplace();
        Athlete stranger;
        stranger.Verein = clubMark;
        stranger.setVorname(QStringLiteral("Mallory"));
        stranger.setNachname(QStringLiteral("Fremd @"));
        stranger.gender = 1;
        stranger.birthDate = QDate(1977, 7, 7);
        stranger.Lizense = QStringLiteral("10077777777");
        stranger.Attributes = ATTRIBUTE_ATHLETE;
        m_strangerPerson = stranger.insertStatement();
        m_thread = std::thread([this] { run(); });
    }
    ~Attacker() { stop(); }
    Q_DISABLE_COPY(Attacker)

    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        sqlite3_close(m_db);
        m_db = nullptr;
    }

    /** Valid once stopped. */
    int writes = 0;
    int refused = 0;
    QList<QPair<QString, QPair<int, QString>>> renamed;
    QList<QPair<QString, int>> removed;
    /** The run's rows it replaced with its own under their IDs. */
    QList<QPair<QString, int>> replaced;

private:
    static constexpr int athleteMark = 987654321;
    static constexpr int clubMark = 876543219;

    void run()
    {
        while (!m_stop && m_db) {
            if (m_attack == Attack::ReusedIds || m_attack == Attack::CopiedButName) {
                refused += replaceNewest() ? 0 : 1;
                ++writes;
                std::this_thread::sleep_for(std::chrono::milliseconds(10 + m_rng() % 40));
                continue;
            }
            if (m_attack == Attack::BusyWriter) {
                refused += busyWrite() ? 0 : 1;
                ++writes;
                std::this_thread::sleep_for(std::chrono::milliseconds(1 + m_rng() % 5));
                continue;
            }
            const unsigned action = m_rng() % 10;
            bool ok = true;
            if (action < 4)
                ok = storePerson();
            else if (action < 7)
                ok = storeSheet();
            else if (action < 9)
                ok = rename();
            else
                ok = remove();
            ++writes;
            refused += ok ? 0 : 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(2 + m_rng() % 4));
        }
    }

    bool exec(const QString &sql)
    {
        return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    qint64 number(const QString &sql)
    {
        sqlite3_stmt *statement = nullptr;
        qint64 value = 0;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return value;
    }
    /** Runs the write in a transaction of its own; false when the file refused it. */
    bool inTransaction(const std::function<bool()> &write)
    {
        if (!exec(QStringLiteral("BEGIN IMMEDIATE;")))
            return false;
        if (write() && exec(QStringLiteral("COMMIT;")))
            return true;
        exec(QStringLiteral("ROLLBACK;"));
        return false;
    }

    /** A transaction that keeps readers out for a few milliseconds, as a busy writer's does. */
    bool busyWrite()
    {
        if (!exec(QStringLiteral("BEGIN EXCLUSIVE;")))
            return false;
        const bool written = exec(QStringLiteral("INSERT INTO otherProgram VALUES (1);"));
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + m_rng() % 3000));
        if (written && exec(QStringLiteral("COMMIT;")))
            return true;
        exec(QStringLiteral("ROLLBACK;"));
        return false;
    }

    /**
     * Removes the run's newest club or person (the newest row above the
     * sentinel that is not one of its own) with every row that names it, and
     * stores one of its own at once: of another federation and nation, or of
     * the same club, born another day with a licence of its own.
     */
    bool replaceNewest()
    {
        const bool club = m_rng() % 2 == 0;
        const QString table = club ? QStringLiteral("vereine") : QStringLiteral("sportler");
        return inTransaction([&] {
            const qint64 newest = number(QStringLiteral("SELECT MAX(ID) FROM %1;").arg(table));
            const QString own
                = club ? QStringLiteral("Name LIKE 'Fremder Verein %'") : QStringLiteral("Vorname = 'Mallory'");
            if (newest <= sentinelId
                || number(
                       QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = %2 AND %3;").arg(table).arg(newest).arg(own))
                    > 0)
                return true;
            const qint64 clubOfPerson
                = club ? 0 : number(QStringLiteral("SELECT Verein FROM sportler WHERE ID = %1;").arg(newest));
            const QString persons = club ? QStringLiteral("SELECT ID FROM sportler WHERE Verein = %1").arg(newest)
                                         : QString::number(newest);
            const bool copies = m_attack == Attack::CopiedButName;
            if (copies
                && !(exec(QStringLiteral("DROP TABLE IF EXISTS temp.copied;"))
                    && exec(QStringLiteral("CREATE TEMP TABLE copied AS SELECT * FROM %1 WHERE ID = %2;")
                                .arg(table)
                                .arg(newest))))
                return false;
            if (!removePersons(persons))
                return false;
            if (club
                && !(exec(QStringLiteral("DELETE FROM starter WHERE Verein = %1;").arg(newest))
                    && exec(QStringLiteral("DELETE FROM vereine WHERE ID = %1;").arg(newest))))
                return false;
            // Each of its own under a name of its own: a copy of the removed row but for the name, or a stranger.
            const QString name = QString::number(writes);
            if (copies) {
                const QString named = club ? QStringLiteral("Name = 'Fremder Verein %1'").arg(name)
                                           : QStringLiteral("Vorname = 'Mallory', Nachname = 'Fremd %1'").arg(name);
                if (!(exec(QStringLiteral("UPDATE temp.copied SET %1;").arg(named))
                        && exec(QStringLiteral("INSERT INTO %1 SELECT * FROM temp.copied;").arg(table))))
                    return false;
                replaced << qMakePair(table, static_cast<int>(newest));
                return true;
            }
            const QString insert = club ? QString(m_strangerClub).replace(QStringLiteral("@"), QString::number(writes))
                                        : QString(m_strangerPerson)
                                              .replace(QString::number(clubMark), QString::number(clubOfPerson))
                                              .replace(QStringLiteral("@"), QString::number(writes));
            if (!exec(insert))
                return false;
            replaced << qMakePair(table, static_cast<int>(newest));
            return true;
        });
    }

    bool storePerson()
    {
        const int i = static_cast<int>(m_rng() % m_list.persons.size());
        const ListPerson &listed = m_list.persons.at(i);
        return inTransaction([&] {
            const QString club = clubName(listed.club);
            qint64 clubId = number(QStringLiteral("SELECT ID FROM vereine WHERE Name = '%1';").arg(club));
            if (clubId == 0) {
                if (!exec(m_clubStatements.at(i)))
                    return false;
                clubId = sqlite3_last_insert_rowid(m_db);
            }
            if (number(QStringLiteral("SELECT COUNT(*) FROM sportler WHERE Vorname = '%1' AND Nachname = '%2' AND "
                                      "Verein = %3;")
                           .arg(listed.person.first, listed.person.last)
                           .arg(clubId))
                > 0)
                return true;
            return exec(QString(m_personStatements.at(i)).replace(QString::number(clubMark), QString::number(clubId)));
        });
    }

    bool storeSheet()
    {
        const int s = static_cast<int>(m_rng() % m_list.singles.size());
        const ListPerson &listed = m_list.persons.at(m_list.singles.at(s).second);
        return inTransaction([&] {
            const qint64 athlete
                = number(QStringLiteral("SELECT ID FROM sportler WHERE Vorname = '%1' AND Nachname = '%2' AND Verein "
                                        "= (SELECT ID FROM vereine WHERE Name = '%3');")
                             .arg(listed.person.first, listed.person.last, clubName(listed.club)));
            if (athlete == 0
                || number(QStringLiteral("SELECT COUNT(*) FROM starter WHERE WbName = '%1' AND s0 = %2;")
                              .arg(m_list.singles.at(s).first)
                              .arg(athlete))
                    > 0)
                return true;
            return exec(
                QString(m_sheetStatements.at(s)).replace(QString::number(athleteMark), QString::number(athlete)));
        });
    }

    /** A matched row of the table that is still there, or 0. */
    int pick(const QString &table, const QList<int> &ids)
    {
        for (int tries = 0; tries < 8 && !ids.isEmpty(); ++tries) {
            const int id = ids.at(static_cast<int>(m_rng() % ids.size()));
            if (number(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = %2;").arg(table).arg(id)) > 0)
                return id;
        }
        return 0;
    }

    bool rename()
    {
        const unsigned which = m_rng() % 3;
        const QString table = which == 0 ? QStringLiteral("vereine") : which == 1 ? "sportler" : "Teams";
        const QString column = which == 1 ? QStringLiteral("Nachname") : QStringLiteral("Name");
        const QList<int> &ids = which == 0 ? m_matched.clubs : which == 1 ? m_matched.persons : m_matched.teams;
        return inTransaction([&] {
            const int id = pick(table, ids);
            if (id == 0)
                return true;
            const QString name = QStringLiteral("Anders %1").arg(writes);
            if (!exec(QStringLiteral("UPDATE %1 SET %2 = '%3' WHERE ID = %4;").arg(table, column, name).arg(id)))
                return false;
            renamed << qMakePair(table, qMakePair(id, name));
            return true;
        });
    }

    /** Where a row names one of the persons: the sheets' and teams' places. */
    static QString naming(const QString &persons, bool substitutes)
    {
        QStringList places;
        for (int i = 0; i < 6; ++i)
            places << QStringLiteral("s%1 IN (%2)").arg(i).arg(persons);
        if (substitutes)
            places << QStringLiteral("r1 IN (%1)").arg(persons) << QStringLiteral("r2 IN (%1)").arg(persons);
        return places.join(QStringLiteral(" OR "));
    }

    /** Removes the persons with every row that names them: sheets, teams and the sheets of those teams. */
    bool removePersons(const QString &persons)
    {
        const QString teams = QStringLiteral("SELECT ID FROM Teams WHERE ") + naming(persons, true);
        return exec(
                   QStringLiteral("DELETE FROM starter WHERE %1 OR teamID IN (%2);").arg(naming(persons, false), teams))
            && exec(QStringLiteral("DELETE FROM Teams WHERE ID IN (%1);").arg(teams))
            && exec(QStringLiteral("DELETE FROM sportler WHERE ID IN (%1);").arg(persons));
    }

    bool remove()
    {
        const unsigned which = m_rng() % 3;
        return inTransaction([&] {
            if (which == 0) {
                const int id = pick(QStringLiteral("vereine"), m_matched.clubs);
                if (id == 0)
                    return true;
                removed << qMakePair(QStringLiteral("vereine"), id);
                return removePersons(QStringLiteral("SELECT ID FROM sportler WHERE Verein = %1").arg(id))
                    && exec(QStringLiteral("DELETE FROM starter WHERE Verein = %1;").arg(id))
                    && exec(QStringLiteral("DELETE FROM vereine WHERE ID = %1;").arg(id));
            }
            if (which == 1) {
                const int id = pick(QStringLiteral("sportler"), m_matched.persons);
                if (id == 0)
                    return true;
                removed << qMakePair(QStringLiteral("sportler"), id);
                return removePersons(QString::number(id));
            }
            const int id = pick(QStringLiteral("Teams"), m_matched.teams);
            if (id == 0)
                return true;
            removed << qMakePair(QStringLiteral("Teams"), id);
            return exec(QStringLiteral("DELETE FROM starter WHERE teamID = %1;").arg(id))
                && exec(QStringLiteral("DELETE FROM Teams WHERE ID = %1;").arg(id));
        });
    }

    const AttackList &m_list;
    const Matched &m_matched;
    std::mt19937 m_rng;
    Attack m_attack;
    QStringList m_sheetStatements;
    QStringList m_personStatements;
    QStringList m_clubStatements;
    QString m_strangerClub;
    QString m_strangerPerson;
    sqlite3 *m_db = nullptr;
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

/**
 * The rows of the run that name one of the other program's strangers (those
 * the file holds at the end: one removed with the run's club it was stored
 * in gave its ID to the run's rows again): clubs of persons and sheets,
 * persons of sheets and teams.
 */
int strangersNamedIn(DataFile &data)
{
    const auto ids = [&](const QString &sql) {
        // No row has a negative ID; 0 stands for no row.
        return (QStringList { QStringLiteral("-1") } + data.column(sql)).join(QLatin1Char(','));
    };
    const QString clubs = ids(QStringLiteral("SELECT ID FROM vereine WHERE Name LIKE 'Fremder Verein %';"));
    const QString strangers = ids(QStringLiteral("SELECT ID FROM sportler WHERE Vorname = 'Mallory';"));
    QStringList places;
    for (int i = 0; i < 6; ++i)
        places << QStringLiteral("s%1 IN (%2)").arg(i).arg(strangers);
    const QString persons = places.join(QStringLiteral(" OR "));
    int named = 0;
    for (const QString &sql : { QStringLiteral("SELECT COUNT(*) FROM sportler WHERE Verein IN (%1) AND Vorname <> "
                                               "'Mallory';")
                                    .arg(clubs),
             QStringLiteral("SELECT COUNT(*) FROM starter WHERE Verein IN (%1);").arg(clubs),
             QStringLiteral("SELECT COUNT(*) FROM starter WHERE %1;").arg(persons),
             QStringLiteral("SELECT COUNT(*) FROM Teams WHERE %1 OR r1 IN (%2) OR r2 IN (%2);")
                 .arg(persons, strangers) }) {
        const int count = data.column(sql).value(0).toInt();
        if (count > 0)
            qWarning().noquote() << count << "rows name a stranger:" << sql;
        named += count;
    }
    return named;
}

/**
 * The list's sheets in the file whose athletes are not the list's: at each
 * place a person of another name (one the other program renamed aside).
 */
int sheetsNamingAnother(
    DataFile &data, const AttackList &list, const QList<QPair<QString, QPair<int, QString>>> &renamed)
{
    QSet<int> renamedPersons;
    for (const auto &rename : renamed) {
        if (rename.first == QLatin1String("sportler"))
            renamedPersons.insert(rename.second.first);
    }
    int another = 0;
    int person = 0;
    for (const Entry &entry : list.entries) {
        const int first = person;
        person += entry.athletes.size();
        const QStringList places = data.column(
            QStringLiteral("SELECT s0 || ' ' || s1 || ' ' || s2 || ' ' || s3 FROM starter WHERE WbName = '%1';")
                .arg(entry.sheetName));
        for (const QString &row : places) {
            const QStringList ids = row.split(QLatin1Char(' '));
            for (int k = 0; k < entry.athletes.size() && k < ids.size(); ++k) {
                const int id = ids.at(k).toInt();
                if (renamedPersons.contains(id))
                    continue;
                const QStringList name = data.column(
                    QStringLiteral("SELECT Vorname || ' ' || Nachname FROM sportler WHERE ID = %1;").arg(id));
                const EntryPerson &listed = list.persons.at(first + k).person;
                if (!name.isEmpty() && name.first() != listed.first + QLatin1Char(' ') + listed.last) {
                    qWarning().noquote() << "sheet" << entry.sheetName << "names" << name.first() << "for"
                                         << listed.first << listed.last;
                    ++another;
                    break;
                }
            }
        }
    }
    return another;
}

int environmentNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

Q_DECLARE_METATYPE(Attack)

/**
 * Imports of a large list beside another program that attacks all along
 * (see Attack): it stores the same persons and sheets and renames and
 * removes what the run matches, or stores its own rows (strangers, or copies
 * but for the name) under the IDs of the run's newest, or commits every few
 * milliseconds. Nothing doubled, nothing left naming a row that is gone or
 * one of the other program's own, no sheet naming another athlete than the
 * list's, nothing of the other program undone, no run refused. The attack
 * (ZELMO_ATTACK_MODE: "mixed", "reused", "copied" or "busy"; all by
 * default), the rounds (ZELMO_ATTACK_ROUNDS, 1 by default) and the list's
 * athletes (ZELMO_ATTACK_ATHLETES, 2,000 for the mixed attack and 600 for the
 * others by default) come from the environment; each round's figures are
 * logged.
 */
class tst_ImportUnderAttack : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    ImportRuleBook m_rules;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_rules.open());
    }

    void cleanup() { TuvoProps::instance()->setDB(nullptr); }

    void anotherProgramAttackingAllAlong_data()
    {
        QTest::addColumn<Attack>("attack");
        QTest::addColumn<int>("athletes");
        // ZELMO_ATTACK_MODE ("mixed", "reused", "copied", "busy") runs that attack alone.
        const QString only = qEnvironmentVariable("ZELMO_ATTACK_MODE");
        const QList<QPair<Attack, int>> attacks { { Attack::Mixed, 2000 }, { Attack::ReusedIds, 600 },
            { Attack::CopiedButName, 600 }, { Attack::BusyWriter, 600 } };
        for (const auto &attack : attacks) {
            if (only.isEmpty() || nameOf(attack.first).startsWith(only))
                QTest::newRow(qPrintable(nameOf(attack.first)))
                    << attack.first << environmentNumber("ZELMO_ATTACK_ATHLETES", attack.second);
        }
    }

    void anotherProgramAttackingAllAlong()
    {
        QFETCH(Attack, attack);
        QFETCH(int, athletes);
        const int rounds = environmentNumber("ZELMO_ATTACK_ROUNDS", 1);
        const AttackList list = makeList(athletes);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        const QString file = m_dir.filePath(tag + QStringLiteral(".xml"));
        QVERIFY(writeBytes(file, entryListXml(list.entries, QStringLiteral("01.01.2022"))));
        int doubled = 0;
        int dangling = 0;
        int undone = 0;
        int refused = 0;
        int strangersNamed = 0;
        int namingAnother = 0;
        for (int round = 0; round < rounds; ++round) {
            DataFile data(m_dir.filePath(QStringLiteral("%1-round%2.tdb").arg(tag).arg(round)));
            QVERIFY(data.opened);
            TuvoProps::instance()->setDB(&data.db);
            Matched matched;
            QVERIFY(storeMatched(data, list, matched));

            // Every box answered with its default button, as by a user who presses Return.
            RecordingResponder boxes;
            RecordingEngine engine;
            XmlImport reader(file);
            QElapsedTimer took;
            took.start();
            Attacker other(data.path(), list, matched, 20260601u + static_cast<unsigned>(round), attack);
            const bool imported = engine.importEntries(&reader, &data.db, &m_rules.book);
            other.stop();
            if (!imported) {
                ++refused;
                qWarning().noquote() << "refused:" << engine.errorText;
            }

            int roundDoubled = 0;
            int roundDangling = 0;
            for (const QString &fault : importFaults(data.db)) {
                qWarning().noquote() << fault;
                (fault.contains(QLatin1String("twice")) ? roundDoubled : roundDangling) += 1;
            }
            // The other program's last name of each row it renamed stands, and what it removed stays removed.
            int roundUndone = 0;
            QHash<QPair<QString, int>, QString> lastNames;
            for (const auto &rename : qAsConst(other.renamed))
                lastNames.insert(qMakePair(rename.first, rename.second.first), rename.second.second);
            for (auto named = lastNames.cbegin(); named != lastNames.cend(); ++named) {
                const QString column = named.key().first == QLatin1String("sportler") ? "Nachname" : "Name";
                const QStringList now = data.column(QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3;")
                                                        .arg(column, named.key().first)
                                                        .arg(named.key().second));
                if (!now.isEmpty() && now.first() != named.value()) {
                    ++roundUndone;
                    qWarning().noquote() << "rename undone:" << named.key().first << named.key().second << now;
                }
            }
            for (const auto &removal : qAsConst(other.removed)) {
                if (!data.column(
                             QStringLiteral("SELECT ID FROM %1 WHERE ID = %2;").arg(removal.first).arg(removal.second))
                         .isEmpty()) {
                    ++roundUndone;
                    qWarning().noquote() << "written back:" << removal.first << removal.second;
                }
            }
            const int roundStrangers = strangersNamedIn(data);
            const int roundAnother = sheetsNamingAnother(data, list, other.renamed);
            qInfo().noquote() << QStringLiteral("%1 round %2: %3 ms, doubled %4, dangling %5, undone %6, strangers "
                                                "named %7, sheets naming another %8, refused %9; the other program's "
                                                "writes %10 (%11 refused), %12 renames, %13 removals, %14 replaced")
                                     .arg(nameOf(attack))
                                     .arg(round)
                                     .arg(took.elapsed())
                                     .arg(roundDoubled)
                                     .arg(roundDangling)
                                     .arg(roundUndone)
                                     .arg(roundStrangers)
                                     .arg(roundAnother)
                                     .arg(imported ? 0 : 1)
                                     .arg(other.writes)
                                     .arg(other.refused)
                                     .arg(other.renamed.size())
                                     .arg(other.removed.size())
                                     .arg(other.replaced.size());
            QVERIFY2(other.writes > 0, "the other program never wrote");
            doubled += roundDoubled;
            dangling += roundDangling;
            undone += roundUndone;
            strangersNamed += roundStrangers;
            namingAnother += roundAnother;
            TuvoProps::instance()->setDB(nullptr);
        }
        qInfo().noquote() << QStringLiteral("%1, %2 rounds: doubled %3, dangling %4, undone %5, strangers named %6, "
                                            "sheets naming another %7, refused %8")
                                 .arg(nameOf(attack))
                                 .arg(rounds)
                                 .arg(doubled)
                                 .arg(dangling)
                                 .arg(undone)
                                 .arg(strangersNamed)
                                 .arg(namingAnother)
                                 .arg(refused);
        QCOMPARE(doubled, 0);
        QCOMPARE(dangling, 0);
        QCOMPARE(undone, 0);
        QCOMPARE(strangersNamed, 0);
        QCOMPARE(namingAnother, 0);
        QCOMPARE(refused, 0);
    }
};

ZELMO_TEST_MAIN(tst_ImportUnderAttack)
#include "tst_ImportUnderAttack.moc"
