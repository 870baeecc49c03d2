#include "DataFile.h"
#include "LockedFile.h"
#include "ManualTime.h"
#include "ZelmoTest.h"

#include "helper_EntryLists.h"
#include "helper_ImportFaults.h"
#include "helper_ImportRuleBook.h"
#include "helper_ImportRun.h"
#include "helper_ImportUser.h"

#include "db/Competition.h"
#include "db/Nations.h"
#include "db/TuvoProps.h"
#include "exchange/formats/CahkImport.h"
#include "exchange/formats/VaskuXmlImport.h"
#include "exchange/formats/XmlImport.h"
#include "exchange/merge/ImportWrites.h"
#include "sheets/ACCompetitorSheet.h"

#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>
#include <utility>

namespace {

using Instant = ImportWrites::Instant;

/** The ID of a row of each table that stands above every stored one before the run: the run's rows come after it. */
constexpr int sentinelId = 1000000;

/** The kind of record another program changes, each merged by a stage of its own. */
enum class Kind { Club, Person, Code, Team, Sheet };
/** What the other program does to it. */
enum class Change {
    /** Stores the record the list brings, as a second copy importing the same list would. */
    SameStored,
    /** Renames the stored record the list names. */
    Renamed,
    /** Removes the stored record the list names, with every row that names it. */
    Deleted,
    /** Changes a column of that record that the list does not bring. */
    Altered,
    /**
     * Removes the run's newest row of the kind, with every row that names it,
     * and at once stores a stranger of its own, which SQLite gives the same ID.
     */
    ReplacedByStranger,
    /** Removes the rider of the list's new team that the run stored, with every row that names it. */
    RiderDeleted,
};

QString stageOf(Kind kind)
{
    switch (kind) {
    case Kind::Club:
        return QStringLiteral("Vereine");
    case Kind::Person:
        return QStringLiteral("Sportler");
    case Kind::Code:
        return QStringLiteral("Kürzel");
    case Kind::Team:
        return QStringLiteral("Mannschaften");
    case Kind::Sheet:
        break;
    }
    return QStringLiteral("Wertungsbögen");
}

/** The tables the kinds live in, with the kind word of the run's report. */
const QList<QPair<const char *, const char *>> tablesAndWords { { "vereine", "Vereine" }, { "sportler", "Sportler" },
    { "Teams", "Teams" }, { "starter", "Wertungsbögen" }, { "Nations", "Nationen" } };

/**
 * Another program on a connection of its own (SQLite's "unix" layer, past any
 * layer of the test's), that writes in a transaction of its own and waits for
 * this program's lock as such programs do. It counts what each table gained or
 * lost through it.
 */
class OtherProgram
{
public:
    explicit OtherProgram(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, "unix") == SQLITE_OK)
            sqlite3_busy_timeout(m_db, 5000);
    }
    ~OtherProgram() { sqlite3_close(m_db); }
    Q_DISABLE_COPY(OtherProgram)

    /** The first column of the first row, as a number; -1 when the query failed. */
    qint64 number(const QString &sql)
    {
        sqlite3_stmt *statement = nullptr;
        qint64 value = -1;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return value;
    }

    /**
     * Runs the statements in one transaction; a statement that yields a row
     * with a number 0 (a check "nothing like it stored yet") ends it without
     * writing the rest. The IDs it inserted are kept.
     */
    bool write(const QStringList &statements)
    {
        QMap<QString, qint64> before;
        if (!exec("BEGIN IMMEDIATE;"))
            return false;
        for (const auto &table : tablesAndWords)
            before[QLatin1String(table.first)] = number(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(table.first));
        for (const QString &sql : statements) {
            if (sql.startsWith(QLatin1String("SELECT"))) {
                if (number(sql) == 0)
                    break;
                continue;
            }
            if (!exec(sql.toUtf8().constData())) {
                exec("ROLLBACK;");
                return false;
            }
            if (sql.startsWith(QLatin1String("INSERT"))) {
                inserted << sqlite3_last_insert_rowid(m_db);
                const QRegularExpressionMatch into = QRegularExpression(
                    QStringLiteral("^INSERT (?:OR \\w+ )?INTO (\\w+)"), QRegularExpression::CaseInsensitiveOption)
                                                         .match(sql);
                insertedInto[into.captured(1).toLower()] << inserted.last();
            }
        }
        for (const auto &table : tablesAndWords) {
            const QString name = QLatin1String(table.first);
            gained[name] += number(QStringLiteral("SELECT COUNT(*) FROM %1;").arg(name)) - before.value(name);
        }
        return exec("COMMIT;");
    }

    QMap<QString, qint64> gained;
    QList<qint64> inserted;
    /** The same IDs by the table they went into (its name in lower case). */
    QMap<QString, QList<qint64>> insertedInto;
    QString error;

private:
    bool exec(const char *sql)
    {
        char *message = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK)
            return true;
        error = QString::fromUtf8(message ? message : "no connection") + QStringLiteral(": ") + QString::fromUtf8(sql);
        sqlite3_free(message);
        return false;
    }

    sqlite3 *m_db = nullptr;
};

/** The stored records the list names, by ID. */
struct Stored
{
    int alpha = 0;
    int anna = 0;
    int team = 0;
    int alt = 0;
    int ger = 0;
};

/** Four adults of RV Alpha on a 4er sheet with its team's name and e-mail. */
Entry fourOf(const QString &sheetName, const QStringList &letters, const QString &mail)
{
    Entry entry;
    entry.club = QStringLiteral("RV Alpha");
    entry.federation = QStringLiteral("BAY");
    entry.sheetName = sheetName;
    entry.teamName = sheetName;
    entry.teamMail = mail;
    for (const QString &letter : letters)
        entry.athletes << entryPerson(QStringLiteral("Vier") + letter, QStringLiteral("Rad") + letter);
    entry.exercises = QStringList { "4001a" };
    return entry;
}

/**
 * The list: in each stage a new record first, then those that ask (a club's
 * and a person's changes; a club, a person and a team like stored ones, kept
 * apart; a sheet stored under another name, taken), the rest new again; the
 * new singles sheet twice.
 */
QList<Entry> theList()
{
    Entry vierer = fourOf(QStringLiteral("Die Vier"), { "A", "B", "C", "D" }, QStringLiteral("vier@example.org"));
    vierer.bestDate = QStringLiteral("01.03.2024");
    vierer.bestPoints = QStringLiteral("98,40");
    vierer.bestPlace = QStringLiteral("Musterstadt");
    const Entry nina = singlesEntry(QStringLiteral("RV Neu"), QStringLiteral("Bogen N"), entryPerson("Nina", "Neu"));
    return { nina, singlesEntry(QStringLiteral("RV Alpha"), QStringLiteral("Bogen A"), entryPerson("Anna", "Ast")),
        singlesEntry(QStringLiteral("RV Alpha"), QStringLiteral("Bogen M"), entryPerson("Anna Maria", "Ast")), vierer,
        fourOf(QStringLiteral("Neue Vier"), { "A", "B", "C", "X" }, QStringLiteral("neu@example.org")), nina,
        singlesEntry(QStringLiteral("RV Zwei"), QStringLiteral("Bogen Z"), entryPerson("Zora", "Zwei")),
        singlesEntry(QStringLiteral("RV Alpha Nord"), QStringLiteral("Bogen Q"), entryPerson("Quirin", "Quast")) };
}

/** The other program's statements: the change of the record of that kind. */
QStringList changeOf(Kind kind, Change change, const Stored &stored)
{
    const QString personsOfAlpha = QStringLiteral("SELECT ID FROM sportler WHERE Verein = %1").arg(stored.alpha);
    // The rows that name a person: sheets (s0 to s5), teams (s0 to s5, r1, r2) and the sheets of those teams.
    const auto naming = [](const QString &persons) {
        QStringList places;
        for (int i = 0; i < 6; ++i)
            places << QStringLiteral("s%1 IN (%2)").arg(i).arg(persons);
        const QString teams = QStringLiteral("SELECT ID FROM Teams WHERE %1 OR r1 IN (%2) OR r2 IN (%2)")
                                  .arg(places.join(QStringLiteral(" OR ")), persons);
        return QStringList { QStringLiteral("DELETE FROM starter WHERE %1 OR teamID IN (%2);")
                                 .arg(places.join(QStringLiteral(" OR ")), teams),
            QStringLiteral("DELETE FROM Teams WHERE ID IN (%1);").arg(teams) };
    };
    // The run's newest row of a table, kept for the statements after its removal.
    const auto newest = [](const char *table) {
        return QStringList { QStringLiteral("DROP TABLE IF EXISTS temp.newest;"),
            QStringLiteral("CREATE TEMP TABLE newest AS SELECT * FROM %1 WHERE ID = (SELECT MAX(ID) FROM %1);")
                .arg(QLatin1String(table)) };
    };
    if (change == Change::ReplacedByStranger && kind == Kind::Club) {
        Club stranger;
        stranger.setName(QStringLiteral("RV Fremd"));
        stranger.Verband = QStringLiteral("NRW");
        stranger.Nation = QStringLiteral("AUT");
        const QString personsOfNewest
            = QStringLiteral("SELECT ID FROM sportler WHERE Verein IN (SELECT ID FROM newest)");
        return newest("vereine") + naming(personsOfNewest)
            + QStringList { QStringLiteral("DELETE FROM starter WHERE Verein IN (SELECT ID FROM newest);"),
                  QStringLiteral("DELETE FROM sportler WHERE Verein IN (SELECT ID FROM newest);"),
                  QStringLiteral("DELETE FROM vereine WHERE ID IN (SELECT ID FROM newest);"),
                  stranger.sqlInsertOrReplace() };
    }
    if (change == Change::ReplacedByStranger && kind == Kind::Person) {
        // Of the same club and sex, born another day, with a licence of its own.
        constexpr int clubMark = 987654321;
        Athlete stranger = fileAthlete(0, clubMark, QStringLiteral("Mallory"), QStringLiteral("Fremd"));
        stranger.birthDate = QDate(1977, 7, 7);
        stranger.Lizense = QStringLiteral("10077777777");
        stranger.gender = 1;
        return newest("sportler") + naming(QStringLiteral("SELECT ID FROM newest"))
            + QStringList { QStringLiteral("DELETE FROM sportler WHERE ID IN (SELECT ID FROM newest);"),
                  stranger.insertStatement().replace(
                      QString::number(clubMark), QStringLiteral("(SELECT Verein FROM newest)")) };
    }
    if (change == Change::RiderDeleted) {
        const QString rider = QStringLiteral("SELECT ID FROM sportler WHERE Nachname = 'RadX'");
        return naming(rider) + QStringList { QStringLiteral("DELETE FROM sportler WHERE ID IN (%1);").arg(rider) };
    }
    switch (kind) {
    case Kind::Club:
        switch (change) {
        case Change::SameStored: {
            Club club;
            club.setName(QStringLiteral("RV Alpha Nord"));
            club.Verband = QStringLiteral("BAY");
            club.Nation = QStringLiteral("GER");
            return { QStringLiteral("SELECT COUNT(*) = 0 FROM vereine WHERE Name = 'RV Alpha Nord';"),
                club.sqlInsertOrReplace() };
        }
        case Change::Renamed:
            return { QStringLiteral("UPDATE vereine SET Name = 'RV Omega' WHERE ID = %1;").arg(stored.alpha) };
        case Change::Deleted:
            return naming(personsOfAlpha)
                + QStringList { QStringLiteral("DELETE FROM starter WHERE Verein = %1;").arg(stored.alpha),
                      QStringLiteral("DELETE FROM sportler WHERE Verein = %1;").arg(stored.alpha),
                      QStringLiteral("DELETE FROM vereine WHERE ID = %1;").arg(stored.alpha) };
        case Change::Altered:
            return { QStringLiteral("UPDATE vereine SET Nummer = '4711' WHERE ID = %1;").arg(stored.alpha) };
        case Change::ReplacedByStranger:
        case Change::RiderDeleted:
            break;
        }
        break;
    case Kind::Person:
        switch (change) {
        case Change::SameStored: {
            Athlete annaMaria = fileAthlete(0, stored.alpha, QStringLiteral("Anna Maria"), QStringLiteral("Ast"));
            return { QStringLiteral("SELECT COUNT(*) = 0 FROM sportler WHERE Vorname = 'Anna Maria';"),
                annaMaria.insertStatement() };
        }
        case Change::Renamed:
            return {
                QStringLiteral("UPDATE sportler SET Vorname = 'Zita', Nachname = 'Zeh' WHERE ID = %1;").arg(stored.anna)
            };
        case Change::Deleted:
            return naming(QString::number(stored.anna))
                + QStringList { QStringLiteral("DELETE FROM sportler WHERE ID = %1;").arg(stored.anna) };
        case Change::Altered:
            return { QStringLiteral("UPDATE sportler SET Ort = 'Altdorf' WHERE ID = %1;").arg(stored.anna) };
        case Change::ReplacedByStranger:
        case Change::RiderDeleted:
            break;
        }
        break;
    case Kind::Code:
        switch (change) {
        case Change::SameStored:
            return { QStringLiteral("SELECT COUNT(*) = 0 FROM Nations WHERE Name = 'ZZB';"),
                QStringLiteral("INSERT INTO Nations VALUES (NULL, 'ZZB', 'Zett', NULL);") };
        case Change::Renamed:
            return { QStringLiteral("UPDATE Nations SET Name = 'GEX' WHERE ID = %1;").arg(stored.ger) };
        case Change::Deleted:
            return { QStringLiteral("DELETE FROM Nations WHERE ID = %1;").arg(stored.ger) };
        case Change::Altered:
            return { QStringLiteral("UPDATE Nations SET LongName = 'Deutschland' WHERE ID = %1;").arg(stored.ger) };
        case Change::ReplacedByStranger:
        case Change::RiderDeleted:
            break;
        }
        break;
    case Kind::Team:
        switch (change) {
        case Change::SameStored: {
            const auto rider = [](const char *letter) {
                return QStringLiteral("(SELECT ID FROM sportler WHERE Nachname = 'Rad%1')").arg(QLatin1String(letter));
            };
            return { QStringLiteral("SELECT COUNT(*) = 0 FROM Teams WHERE s3 = %1;").arg(rider("X")),
                QStringLiteral("INSERT INTO Teams VALUES (NULL, %1, %2, %3, %4, 0, 0, 4, 'Neue Vier', '', 0, '', 0, "
                               "'w', 'E', 0, 0, 'neu@example.org');")
                    .arg(rider("A"), rider("B"), rider("C"), rider("X")) };
        }
        case Change::Renamed:
            return { QStringLiteral("UPDATE Teams SET Name = 'Die Fünf' WHERE ID = %1;").arg(stored.team) };
        case Change::Deleted:
            return { QStringLiteral("DELETE FROM starter WHERE teamID = %1;").arg(stored.team),
                QStringLiteral("DELETE FROM Teams WHERE ID = %1;").arg(stored.team) };
        case Change::Altered:
            return { QStringLiteral("UPDATE Teams SET Email = 'fuenf@example.org' WHERE ID = %1;").arg(stored.team) };
        case Change::ReplacedByStranger:
        case Change::RiderDeleted:
            break;
        }
        break;
    case Kind::Sheet:
        switch (change) {
        case Change::SameStored:
            // The sheet the list asks about, as the run stores it: the stored sheet's athlete and exercises.
            return { QStringLiteral("SELECT COUNT(*) = 0 FROM starter WHERE WbName = 'Bogen A';"),
                QStringLiteral("INSERT INTO starter SELECT NULL, Verein, 'Bogen A', s0, s1, s2, s3, s4, s5, "
                               "Prufsumme, PbDatum, PbOrt, m_w, Diszi, AK, "
                               "Bestleistung, aufgestellt, u0, u1, u2, u3, u4, u5, u6, u7, u8, u9, u10, u11, u12, u13, "
                               "u14, u15, u16, u17, u18, u19, u20, u21, u22, u23, u24, u25, u26, u27, u28, u29, teamID "
                               "FROM starter WHERE ID = %1;")
                    .arg(stored.alt) };
        case Change::Renamed:
            return { QStringLiteral("UPDATE starter SET WbName = 'Uralt' WHERE ID = %1;").arg(stored.alt) };
        case Change::Deleted:
            return { QStringLiteral("DELETE FROM wertung WHERE WbID = %1;").arg(stored.alt),
                QStringLiteral("DELETE FROM starter WHERE ID = %1;").arg(stored.alt) };
        case Change::Altered:
            return { QStringLiteral("UPDATE starter SET aufgestellt = 4711 WHERE ID = %1;").arg(stored.alt) };
        case Change::ReplacedByStranger:
        case Change::RiderDeleted:
            break;
        }
        break;
    }
    return {};
}

/** What the change left that must stand after the run: a query that counts 1 while it does. */
QString standing(Kind kind, Change change, const Stored &stored, qint64 theirs)
{
    const QMap<Kind, QPair<QString, int>> rows { { Kind::Club, { QStringLiteral("vereine"), stored.alpha } },
        { Kind::Person, { QStringLiteral("sportler"), stored.anna } }, { Kind::Code, { "Nations", stored.ger } },
        { Kind::Team, { QStringLiteral("Teams"), stored.team } }, { Kind::Sheet, { "starter", stored.alt } } };
    const QString table = rows.value(kind).first;
    const int id = rows.value(kind).second;
    // The sheet of the list's last athlete names her, in the list's club.
    const QString quirinsSheet = QStringLiteral(
        "(SELECT COUNT(*) FROM starter s JOIN sportler p ON p.ID = s.s0 JOIN vereine v ON v.ID = p.Verein "
        "WHERE s.WbName = 'Bogen Q' AND p.Nachname = 'Quast' AND v.Name = 'RV Alpha Nord') = 1");
    switch (change) {
    case Change::SameStored:
        return QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = %2;").arg(table).arg(theirs);
    case Change::Deleted:
        return QStringLiteral("SELECT COUNT(*) = 0 FROM %1 WHERE ID = %2;").arg(table).arg(id);
    case Change::ReplacedByStranger: {
        // The stranger stands, no row of the run names it, and the list's records are stored in its place.
        QStringList naming;
        for (int i = 0; i < 6; ++i)
            naming << QStringLiteral("s%1 = %2").arg(i).arg(theirs);
        const QString namesStranger = kind == Kind::Club
            ? QStringLiteral(
                "(SELECT COUNT(*) FROM sportler WHERE Verein = %1) + (SELECT COUNT(*) FROM starter WHERE "
                "Verein = %1) = 0 AND (SELECT COUNT(*) FROM vereine WHERE ID = %1 AND Name = 'RV Fremd') = 1")
                  .arg(theirs)
            : QStringLiteral(
                "(SELECT COUNT(*) FROM starter WHERE %1) + (SELECT COUNT(*) FROM Teams WHERE %1 OR r1 = %2 OR "
                "r2 = %2) = 0 AND (SELECT COUNT(*) FROM sportler WHERE ID = %2 AND Nachname = 'Fremd') = 1")
                  .arg(naming.join(QStringLiteral(" OR ")))
                  .arg(theirs);
        return QStringLiteral("SELECT %1 AND %2;").arg(namesStranger, quirinsSheet);
    }
    case Change::RiderDeleted:
        // The new team and its sheet name the list's rider, stored anew.
        return QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM Teams t JOIN sportler p ON p.ID = t.s3 WHERE t.Email = 'neu@example.org' AND "
            "p.Nachname = 'RadX') = 1 AND (SELECT COUNT(*) FROM starter s JOIN sportler p ON p.ID IN (s.s0, s.s1, "
            "s.s2, "
            "s.s3) WHERE s.WbName = 'Neue Vier' AND p.Nachname = 'RadX') = 1;");
    case Change::Renamed:
    case Change::Altered:
        break;
    }
    const QMap<Kind, QString> renamed { { Kind::Club, "Name = 'RV Omega'" },
        { Kind::Person, "Vorname = 'Zita' AND Nachname = 'Zeh'" }, { Kind::Code, "Name = 'GEX'" },
        { Kind::Team, "Name = 'Die Fünf'" }, { Kind::Sheet, "WbName = 'Uralt'" } };
    const QMap<Kind, QString> altered { { Kind::Club, "Nummer = '4711'" }, { Kind::Person, "Ort = 'Altdorf'" },
        { Kind::Code, "LongName = 'Deutschland'" }, { Kind::Team, "Email = 'fuenf@example.org'" },
        { Kind::Sheet, "aufgestellt = 4711" } };
    return QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = %2 AND %3;")
        .arg(table)
        .arg(id)
        .arg(change == Change::Renamed ? renamed.value(kind) : altered.value(kind));
}

/**
 * What the run decided before its first question of the stage, which must be
 * in the file when the question comes: a query that counts 1 when it is.
 */
QString writtenBeforeAsking(Kind kind, const Stored &stored)
{
    switch (kind) {
    case Kind::Club:
        return QStringLiteral("SELECT COUNT(*) FROM vereine WHERE Name = 'RV Neu';");
    case Kind::Person:
        return QStringLiteral("SELECT COUNT(*) FROM sportler WHERE Nachname = 'Neu';");
    case Kind::Team:
        return QStringLiteral("SELECT COUNT(*) FROM Teams WHERE ID = %1 AND BestDatum <> 0;").arg(stored.team);
    case Kind::Sheet:
        return QStringLiteral("SELECT COUNT(*) FROM starter WHERE WbName = 'Bogen N';");
    case Kind::Code:
        break;
    }
    return QString();
}

/** The number the run's report gives for the new records of a kind. */
int reportedNew(const QString &report, const QString &word)
{
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("<b>(\\d+) neue</b> %1 übernommen").arg(word)).match(report);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QString nameOf(Kind kind)
{
    const QMap<Kind, QString> names { { Kind::Club, "club" }, { Kind::Person, "person" }, { Kind::Code, "code" },
        { Kind::Team, "team" }, { Kind::Sheet, "sheet" } };
    return names.value(kind);
}

QString nameOf(Change change)
{
    const QMap<Change, QString> names { { Change::SameStored, "the same stored" }, { Change::Renamed, "renamed" },
        { Change::Deleted, "deleted with what names it" }, { Change::Altered, "altered" },
        { Change::ReplacedByStranger, "the run's newest replaced by a stranger under its ID" },
        { Change::RiderDeleted, "its new rider deleted with what names it" } };
    return names.value(change);
}

QString nameOf(Instant instant)
{
    const QMap<Instant, QString> names { { Instant::BeforeRead, "before the stage's read" },
        { Instant::Decided, "between a decision and its write" },
        { Instant::BeforeTake, "between the look and the take" }, { Instant::AtTake, "at the take" },
        { Instant::Asking, "at a question" } };
    return names.value(instant);
}

/** The reader of a list in that format. */
std::unique_ptr<MeldeImporter> readerOf(EntryLists::Format format, const QString &path)
{
    switch (format) {
    case EntryLists::Xml:
    case EntryLists::Xqz:
        return std::make_unique<XmlImport>(path);
    case EntryLists::Vasku:
        return std::make_unique<VaskuXmlImport>(path);
    case EntryLists::Xlsx:
    case EntryLists::Xls:
        return std::make_unique<CahkImport>(path);
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Instant)

/**
 * The import's decisions while another program writes the data file: at each
 * instant a run has, for each kind of record and each change another program
 * makes, the run ends with nothing doubled, nothing left naming a row that is
 * gone, nothing of the other program's change undone, and the counts of its
 * report what the file holds.
 */
class tst_ImportDecisions : public QObject
{
    Q_OBJECT

private:
    ManualTime m_time { 1000, QDateTime(QDate(2026, 6, 1), QTime(10, 0)) };
    QTemporaryDir m_dir;
    ImportRuleBook m_rules;

    /**
     * The data file before the run: the list's club, person, team and sheet
     * are stored, one of each, and above the IDs the run gives out a row of
     * each table stands, so that no ID is given twice.
     */
    bool prepare(DataFile &data, Stored &stored)
    {
        if (!data.db.exec("BEGIN;"))
            return false;
        stored.alpha = data.addClub(QStringLiteral("RV Alpha"), QStringLiteral("BW"), QStringLiteral("GER"));
        Athlete anna = fileAthlete(0, stored.alpha, QStringLiteral("Anna"), QStringLiteral("Ast"));
        anna.Lizense = QStringLiteral("10011111111");
        stored.anna = data.db.insertAthlete(anna);
        ACTeamData team;
        team.diszi = 4;
        for (const char *letter : { "A", "B", "C", "D" }) {
            Athlete rider
                = fileAthlete(0, stored.alpha, QStringLiteral("Vier") + letter, QStringLiteral("Rad") + letter);
            team.addAthlete(data.db.insertAthlete(rider));
        }
        team.setName(QStringLiteral("Die Vier"));
        stored.team = data.db.insertTeam(team);
        // Another team of the discipline after it, which the look for a team like the list's meets after asking.
        ACTeamData other;
        other.diszi = 4;
        for (const char *letter : { "E", "F", "G", "H" }) {
            Athlete rider
                = fileAthlete(0, stored.alpha, QStringLiteral("Vier") + letter, QStringLiteral("Rad") + letter);
            other.addAthlete(data.db.insertAthlete(rider));
        }
        other.setName(QStringLiteral("Andere Vier"));
        const int otherTeam = data.db.insertTeam(other);
        ACCompetitorData sheet = data.makeSheet(stored.alpha, { stored.anna }, 1, 2, 7, 0, QStringLiteral("Alt"));
        sheet.setFigure(0, QStringLiteral("1001a"));
        sheet.setFigure(1, QStringLiteral("1002a"));
        stored.alt = data.db.insertACCompetitor(sheet);
        QStringList codes;
        Nations::getCodes(data.db, codes);
        stored.ger = data.column(QStringLiteral("SELECT ID FROM Nations WHERE Name = 'GER';")).value(0).toInt();
        const bool sentinels
            = data.db.exec("INSERT INTO vereine (ID, Name) VALUES (1000000, 'Platzhalter');"
                           "INSERT INTO sportler (ID, Verein, Vorname, Nachname) VALUES (1000000, 0, "
                           "'Platz', 'Halter');"
                           "INSERT INTO Teams (ID, Diszi, Name) VALUES (1000000, 9, 'Platzhalter');"
                           "INSERT INTO starter (ID, Verein, WbName) VALUES (1000000, 0, 'Platzhalter');"
                           "INSERT INTO Nations (ID, Name) VALUES (1000000, 'ZZZ');"
                           "CREATE TABLE otherProgram (a INTEGER);");
        return data.db.exec("COMMIT;") && sentinels && otherTeam > 0 && stored.alpha > 0 && stored.anna > 0
            && stored.team > 0 && stored.alt > 0 && stored.ger > 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_rules.open());
    }

    void cleanup() { TuvoProps::instance()->setDB(nullptr); }

    void anotherProgramsWriteAtEachInstant_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Instant>("instant");
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("interactive");
        // The stage in which the other program writes: the kind's own, or a later one that names the record.
        QTest::addColumn<QString>("stage");
        // It wrote into a table of its own as the stage began, so that the stage knows its table's digest: the
        // change is told by the digest alone.
        QTest::addColumn<bool>("twice");
        const QList<Instant> instants { Instant::BeforeRead, Instant::Decided, Instant::BeforeTake, Instant::AtTake,
            Instant::Asking };
        const QList<Change> changes { Change::SameStored, Change::Renamed, Change::Deleted, Change::Altered };
        for (Kind kind : { Kind::Club, Kind::Person, Kind::Code, Kind::Team, Kind::Sheet }) {
            for (Instant instant : instants) {
                // The code table's stage asks nothing.
                if (kind == Kind::Code && instant == Instant::Asking)
                    continue;
                for (Change change : changes) {
                    QTest::newRow(qPrintable(
                        nameOf(kind) + QLatin1Char(' ') + nameOf(change) + QLatin1Char(' ') + nameOf(instant)))
                        << kind << instant << change << false << stageOf(kind) << false;
                }
            }
        }
        // A record matched in its own stage and removed in a later one, before a write that names it.
        const QList<QPair<Kind, Kind>> later { { Kind::Club, Kind::Person }, { Kind::Club, Kind::Sheet },
            { Kind::Person, Kind::Team }, { Kind::Person, Kind::Sheet }, { Kind::Team, Kind::Sheet } };
        for (const auto &pair : later) {
            QTest::newRow(qPrintable(nameOf(pair.first) + QStringLiteral(" deleted with what names it ")
                + nameOf(Instant::Decided) + QStringLiteral(", in the stage of the ") + nameOf(pair.second)))
                << pair.first << Instant::Decided << Change::Deleted << false << stageOf(pair.second) << false;
        }
        // A run with the editors, which store the new records themselves: the stage reads again after each.
        for (Kind kind : { Kind::Club, Kind::Person, Kind::Sheet }) {
            for (Instant instant : { Instant::BeforeRead, Instant::Asking }) {
                for (Change change : changes) {
                    // What the user stores in an editor is the user's: another program's same record meanwhile
                    // is the editor's to find.
                    if (instant == Instant::Asking && change == Change::SameStored)
                        continue;
                    QTest::newRow(qPrintable(QStringLiteral("with editors, ") + nameOf(kind) + QLatin1Char(' ')
                        + nameOf(change) + QLatin1Char(' ') + nameOf(instant)))
                        << kind << instant << change << true << stageOf(kind) << false;
                }
            }
        }
        // The run's newest club or person removed and another program's own stored at once under its ID, in a later
        // stage that names it: the run's rows name the list's record, never the stranger.
        const QList<QPair<Kind, Kind>> replaced { { Kind::Club, Kind::Person }, { Kind::Club, Kind::Sheet },
            { Kind::Person, Kind::Team }, { Kind::Person, Kind::Sheet } };
        for (const auto &pair : replaced) {
            for (Instant instant : instants) {
                // The sheets' questions come once every sheet is written: the run names nothing afterwards.
                if (pair.second == Kind::Sheet && instant == Instant::Asking)
                    continue;
                QTest::newRow(qPrintable(nameOf(pair.first) + QLatin1Char(' ') + nameOf(Change::ReplacedByStranger)
                    + QLatin1Char(' ') + nameOf(instant) + QStringLiteral(", in the stage of the ")
                    + nameOf(pair.second)))
                    << pair.first << instant << Change::ReplacedByStranger << false << stageOf(pair.second) << false;
            }
        }
        // The rider the run stored for the list's new team removed before the team is written.
        for (Instant instant : instants) {
            QTest::newRow(qPrintable(nameOf(Kind::Team) + QLatin1Char(' ') + nameOf(Change::RiderDeleted)
                + QLatin1Char(' ') + nameOf(instant)))
                << Kind::Team << instant << Change::RiderDeleted << false << stageOf(Kind::Team) << false;
        }
        // Another program that writes twice in a stage: the second write, into the stage's table, is told by the
        // table's digest alone.
        for (Kind kind : { Kind::Club, Kind::Person, Kind::Team, Kind::Sheet }) {
            for (Instant instant : { Instant::Decided, Instant::BeforeTake, Instant::AtTake }) {
                for (Change change : { Change::SameStored, Change::Deleted }) {
                    QTest::newRow(qPrintable(QStringLiteral("written twice, ") + nameOf(kind) + QLatin1Char(' ')
                        + nameOf(change) + QLatin1Char(' ') + nameOf(instant)))
                        << kind << instant << change << false << stageOf(kind) << true;
                }
            }
        }
    }

    void anotherProgramsWriteAtEachInstant()
    {
        QFETCH(Kind, kind);
        QFETCH(Instant, instant);
        QFETCH(Change, change);
        QFETCH(bool, interactive);
        QFETCH(QString, stage);
        QFETCH(bool, twice);
        DataFile data;
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        Stored stored;
        QVERIFY(prepare(data, stored));

        // Another program writes at the instant, in the stage of the kind, once.
        OtherProgram other(data.path());
        bool changed = false;
        QString failure;
        // The stage's reads while the run holds the file: only a write that came after the look before the take
        // may make the stage read inside the hold.
        int readsHeld = 0;
        bool wroteFirst = false;
        const InstantHook hook([&](Instant at, const QString &now) {
            if (at == Instant::Reading && data.db.inTransaction())
                ++readsHeld;
            if (twice && !wroteFirst && at == Instant::BeforeRead && now == stage) {
                wroteFirst = true;
                if (!other.write({ QStringLiteral("INSERT INTO otherProgram VALUES (1);") }))
                    failure += other.error;
            }
            if (changed || at != instant || now != stage)
                return;
            changed = true;
            // Whatever was decided before the question is in the file when it comes.
            if (at == Instant::Asking && !interactive && other.number(writtenBeforeAsking(kind, stored)) != 1)
                failure += QStringLiteral("not written before the question; ");
            if (!other.write(changeOf(kind, change, stored)))
                failure += other.error;
        });

        SayingYes answers;
        RecordingEngine engine;
        engine.interactive = interactive;
        engine.store = interactive;
        bool imported = false;
        QString report;
        if (kind == Kind::Code) {
            // The code table's stage, after the addresses: the list's clubs and athletes name a new nation before
            // the stored one, and another new one after it.
            ScriptedReader reader;
            reader.fileClubs << fileClub(-1, QStringLiteral("RV Zeta"), QStringLiteral("ZZA"))
                             << fileClub(-2, QStringLiteral("RV Alpha"), QStringLiteral("GER"));
            Athlete zoe = fileAthlete(-1, -1, QStringLiteral("Zoe"), QStringLiteral("Zett"));
            zoe.setNation(QStringLiteral("ZZB"));
            Athlete anna = fileAthlete(-2, -2, QStringLiteral("Anna"), QStringLiteral("Ast"));
            anna.Lizense = QStringLiteral("10011111111");
            reader.fileAthletes << zoe << anna;
            imported = engine.importAddresses(&reader, &data.db) && engine.importNameIcons(&data.db, 1);
            report = engine.summary;
        } else {
            const QString file = m_dir.filePath(QStringLiteral("list.xml"));
            QVERIFY(writeBytes(file, entryListXml(theList(), QStringLiteral("01.01.2022"))));
            XmlImport reader(file);
            imported = engine.importEntries(&reader, &data.db, &m_rules.book);
            report = answers.requests.isEmpty() ? QString() : answers.requests.last().text;
        }
        QVERIFY2(changed, "the instant never came");
        QVERIFY(wroteFirst == twice);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        if (instant != Instant::AtTake)
            QVERIFY2(
                readsHeld == 0, qPrintable(QStringLiteral("the stage read %1 times holding the file").arg(readsHeld)));
        QVERIFY2(imported, qPrintable(engine.errorText));
        QVERIFY(!data.db.inTransaction());

        // Nothing doubled, nothing named that is gone, nothing of the other program's change undone.
        const QStringList found = importFaults(data.db);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
        const qint64 theirs = other.inserted.isEmpty() ? 0 : other.inserted.last();
        QVERIFY2(data.column(standing(kind, change, stored, theirs)).value(0) == QLatin1String("1"),
            qPrintable(standing(kind, change, stored, theirs)));
        // The report counts what the run added and the file holds: the rows above the sentinels that are not the
        // other program's. A row of the run's that the other program removed counts no more.
        for (const auto &table : tablesAndWords) {
            const QString name = QLatin1String(table.first);
            const int reported = reportedNew(report, QLatin1String(table.second));
            if (reported < 0)
                continue;
            QStringList theirIds { QStringLiteral("0") };
            for (qint64 id : other.insertedInto.value(name.toLower()))
                theirIds << QString::number(id);
            const QString held = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID > %2 AND ID NOT IN (%3);")
                                     .arg(name)
                                     .arg(sentinelId)
                                     .arg(theirIds.join(QLatin1Char(',')));
            const int added = data.column(held).value(0).toInt();
            QVERIFY2(reported == added,
                qPrintable(
                    QStringLiteral("%1: %2 reported, %3 held; %4").arg(name).arg(reported).arg(added).arg(report)));
        }
        if (kind != Kind::Code)
            QCOMPARE(engine.importedSheetIds.size(), reportedNew(report, QStringLiteral("Wertungsbögen")));
    }

    void alikeClubsKeepTheirAthletes_data()
    {
        // The clubs of one list are alike in all but their names: the list's federation and nation. Stored before
        // the run (in this order, the newest last), the list's clubs, its athletes as "first last:club" in list
        // order, and the other program's write as the athletes' stage reads or at the clubs' question.
        QTest::addColumn<QStringList>("storedClubs");
        QTest::addColumn<QStringList>("listClubs");
        QTest::addColumn<QStringList>("listAthletes");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<Instant>("instant");
        QTest::addColumn<QStringList>("statements");
        const QStringList bothRemoved { QStringLiteral("DELETE FROM vereine WHERE Name IN ('RV Eins', 'RV Zwei');") };
        Club stranger;
        stranger.setName(QStringLiteral("RV Fremd"));
        stranger.Verband = QStringLiteral("NRW");
        stranger.Nation = QStringLiteral("AUT");
        // The stand-in of RV Zwei is given the ID RV Eins had: RV Eins stands in anew for Erik.
        QTest::newRow("two new clubs removed, the second's athlete first")
            << QStringList() << QStringList { "RV Eins", "RV Zwei" }
            << QStringList { "Zora Zwei:RV Zwei", "Erik Eins:RV Eins" } << stageOf(Kind::Person) << Instant::BeforeRead
            << bothRemoved;
        // The same with RV Eins matched: only the notice of the given ID tells it from a rename.
        QTest::newRow("a stored and a new club removed, the new one's athlete first")
            << QStringList { "RV Eins" } << QStringList { "RV Eins", "RV Zwei" }
            << QStringList { "Zora Zwei:RV Zwei", "Erik Eins:RV Eins" } << stageOf(Kind::Person) << Instant::BeforeRead
            << bothRemoved;
        // The stranger takes RV Eins's ID, RV Eins's stand-in RV Zwei's: a record after it in the list.
        QTest::newRow("two stored clubs removed and a stranger stored, the first's athlete first")
            << QStringList { "RV Eins", "RV Zwei" } << QStringList { "RV Eins", "RV Zwei" }
            << QStringList { "Erik Eins:RV Eins", "Zora Zwei:RV Zwei" } << stageOf(Kind::Person) << Instant::BeforeRead
            << (bothRemoved + QStringList { stranger.sqlInsertOrReplace() });
        // RV Eins is written before the question about the club like RV Alpha and removed while it stands: the
        // next club stored is given its ID in another short write of the clubs' stage.
        QTest::newRow("a new club removed at a question, its ID given to the next of the stage")
            << QStringList { "RV Alpha" } << QStringList { "RV Eins", "RV Alpha Nord", "RV Zwei" }
            << QStringList { "Erik Eins:RV Eins", "Nora Nord:RV Alpha Nord", "Zora Zwei:RV Zwei" }
            << stageOf(Kind::Club) << Instant::Asking
            << QStringList { QStringLiteral("DELETE FROM vereine WHERE ID = (SELECT MAX(ID) FROM vereine);") };
    }

    void alikeClubsKeepTheirAthletes()
    {
        QFETCH(QStringList, storedClubs);
        QFETCH(QStringList, listClubs);
        QFETCH(QStringList, listAthletes);
        QFETCH(QString, stage);
        QFETCH(Instant, instant);
        QFETCH(QStringList, statements);
        DataFile data;
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        QStringList codes;
        Nations::getCodes(data.db, codes);
        for (const QString &name : qAsConst(storedClubs))
            QVERIFY(data.addClub(name, QStringLiteral("BAY"), QStringLiteral("GER")) > 0);
        ScriptedReader reader;
        for (int c = 0; c < listClubs.size(); ++c) {
            Club club = fileClub(-1 - c, listClubs.at(c), QStringLiteral("GER"));
            club.Verband = QStringLiteral("BAY");
            reader.fileClubs << club;
        }
        for (int a = 0; a < listAthletes.size(); ++a) {
            const QStringList person = listAthletes.at(a).split(QLatin1Char(':'));
            const QStringList names = person.first().split(QLatin1Char(' '));
            Athlete athlete = fileAthlete(-1 - a, -1 - listClubs.indexOf(person.last()), names.first(), names.last());
            athlete.birthDate = QDate(1990 + a, 4, 12);
            reader.fileAthletes << athlete;
        }
        OtherProgram other(data.path());
        bool wrote = false;
        const InstantHook hook([&](Instant at, const QString &now) {
            if (!wrote && at == instant && now == stage)
                wrote = other.write(statements);
        });
        SayingYes answers;
        RecordingEngine engine;
        QVERIFY2(engine.importAddresses(&reader, &data.db), qPrintable(engine.errorText));
        QVERIFY2(wrote, qPrintable(other.error));
        const QStringList found = importFaults(data.db);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
        // Every athlete rides for a club of its list club's name, and none for the stranger.
        for (const QString &listed : qAsConst(listAthletes)) {
            const QStringList person = listed.split(QLatin1Char(':'));
            const QStringList clubsOf
                = data.column(QStringLiteral("SELECT v.Name FROM sportler p LEFT JOIN vereine v ON v.ID = p.Verein "
                                             "WHERE p.Vorname || ' ' || p.Nachname = '%1';")
                                  .arg(person.first()));
            QVERIFY2(clubsOf == QStringList { person.last() },
                qPrintable(person.first() + QStringLiteral(" rides for: ") + clubsOf.join(QStringLiteral(", "))));
        }
        for (const QString &club : qAsConst(listClubs)) {
            QVERIFY2(data.column(QStringLiteral("SELECT COUNT(*) FROM vereine WHERE Name = '%1';").arg(club))
                    == QStringList { "1" },
                qPrintable(club));
        }
    }

    void namedRowsAreTheListsRecords_data()
    {
        // The run names a club (in the athletes' stage) or a person (in the sheets') that another program replaced,
        // under its ID, by a stranger that differs from the list's record in one identifying column only (a
        // matched row), or in its name only (a row the run inserted itself), or that the run's insert was given.
        QTest::addColumn<QString>("stage");
        QTest::addColumn<Instant>("instant");
        QTest::addColumn<QStringList>("statements");
        const auto replaced = [](const char *table, const QString &row, const QString &set) {
            return QStringList { QStringLiteral("DROP TABLE IF EXISTS temp.stranger;"),
                QStringLiteral("CREATE TEMP TABLE stranger AS SELECT * FROM %1 WHERE ID = (%2);")
                    .arg(QLatin1String(table), row),
                QStringLiteral("DELETE FROM %1 WHERE ID IN (SELECT ID FROM temp.stranger);").arg(QLatin1String(table)),
                QStringLiteral("UPDATE temp.stranger SET %1;").arg(set),
                QStringLiteral("INSERT INTO %1 SELECT * FROM temp.stranger;").arg(QLatin1String(table)) };
        };
        const QString alpha = QStringLiteral("SELECT ID FROM vereine WHERE Name = 'RV Alpha'");
        const QString anna = QStringLiteral("SELECT ID FROM sportler WHERE Vorname = 'Anna'");
        const QList<QPair<const char *, QString>> clubColumns { { "federation", "Verband = 'NRW'" },
            { "nation", "Nation = 'AUT'" }, { "street", "Str = 'Fremdweg 9'" }, { "postcode", "PLZ = '99999'" },
            { "town", "Ort = 'Fremdstadt'" } };
        for (const auto &column : clubColumns) {
            QTest::newRow(qPrintable(QStringLiteral("stored club replaced by one of another ") + column.first))
                << stageOf(Kind::Person) << Instant::BeforeRead
                << replaced("vereine", alpha, QStringLiteral("Name = 'RV Fremd', ") + column.second);
        }
        const QList<QPair<const char *, QString>> personColumns { { "birth date", "Jahrgang = Jahrgang + 400 * 86400" },
            { "licence", "Lizense = '10099999999'" }, { "sex", "m_w = 'm'" },
            { "club", "Verein = (SELECT ID FROM vereine WHERE Name = 'RV Beta')" } };
        for (const auto &column : personColumns) {
            QTest::newRow(qPrintable(QStringLiteral("stored person replaced by one of another ") + column.first))
                << stageOf(Kind::Sheet) << Instant::BeforeRead
                << replaced(
                       "sportler", anna, QStringLiteral("Vorname = 'Mallory', Nachname = 'Fremd', ") + column.second);
        }
        QTest::newRow("the run's newest club replaced by a copy but its name")
            << stageOf(Kind::Person) << Instant::BeforeRead
            << replaced("vereine", QStringLiteral("SELECT MAX(ID) FROM vereine"), QStringLiteral("Name = 'RV Fremd'"));
        QTest::newRow("the run's newest person replaced by a copy but its name")
            << stageOf(Kind::Sheet) << Instant::BeforeRead
            << replaced("sportler", QStringLiteral("SELECT MAX(ID) FROM sportler"),
                   QStringLiteral("Vorname = 'Mallory', Nachname = 'Fremd'"));
        // Nina is written before the question about the person like Anna and removed while it stands: the next
        // person stored is given her ID in another short write of the athletes' stage.
        QTest::newRow("a new person removed at a question, its ID given to the next of the stage")
            << stageOf(Kind::Person) << Instant::Asking
            << QStringList { QStringLiteral("DELETE FROM sportler WHERE ID = (SELECT MAX(ID) FROM sportler);") };
    }

    void namedRowsAreTheListsRecords()
    {
        QFETCH(QString, stage);
        QFETCH(Instant, instant);
        QFETCH(QStringList, statements);
        DataFile data;
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        QStringList codes;
        Nations::getCodes(data.db, codes);
        // RV Beta and RV Alpha with its address and Anna, the newest rows of their tables, are stored before the run.
        QVERIFY(data.addClub(QStringLiteral("RV Beta"), QStringLiteral("BAY"), QStringLiteral("GER")) > 0);
        const int alpha = data.addClub(QStringLiteral("RV Alpha"), QStringLiteral("BAY"), QStringLiteral("GER"));
        QVERIFY(data.db.exec(
            QStringLiteral("UPDATE vereine SET Str = 'Hauptstr. 1', PLZ = '12345', Ort = 'Alphastadt' WHERE ID = %1;")
                .arg(alpha)));
        Athlete anna = fileAthlete(0, alpha, QStringLiteral("Anna"), QStringLiteral("Ast"));
        const int annaId = data.db.insertAthlete(anna);
        QVERIFY(annaId > 0);
        const QList<QPair<QString, QString>> sheets { { "Bogen A", "Anna Ast" }, { "Bogen N", "Nina Neu" },
            { "Bogen M", "Anna Maria Ast" }, { "Bogen P", "Paul Post" } };
        QList<Entry> entries;
        for (const auto &sheet : sheets) {
            const QStringList names = sheet.second.split(QLatin1Char(' '));
            entries << singlesEntry(QStringLiteral("RV Alpha"), sheet.first,
                entryPerson(names.mid(0, names.size() - 1).join(QLatin1Char(' ')), names.last()));
        }
        // The run's own club, its newest.
        entries << singlesEntry(QStringLiteral("RV Neu"), QStringLiteral("Bogen O"), entryPerson("Otto", "Ohm"));
        const QString file = m_dir.filePath(QStringLiteral("named.xml"));
        QVERIFY(writeBytes(file, entryListXml(entries, QStringLiteral("01.01.2022"))));
        OtherProgram other(data.path());
        bool wrote = false;
        const InstantHook hook([&](Instant at, const QString &now) {
            if (!wrote && at == instant && now == stage)
                wrote = other.write(statements);
        });
        SayingYes answers;
        RecordingEngine engine;
        XmlImport reader(file);
        QVERIFY2(engine.importEntries(&reader, &data.db, &m_rules.book), qPrintable(engine.errorText));
        QVERIFY2(wrote, qPrintable(other.error));
        const QStringList found = importFaults(data.db);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
        // Each sheet names its list athlete, in the list's club; the stranger is named by nothing of the run's.
        for (const Entry &entry : qAsConst(entries)) {
            const QStringList named = data.column(
                QStringLiteral("SELECT p.Vorname || ' ' || p.Nachname || ':' || IFNULL(v.Name, '') FROM starter s "
                               "LEFT JOIN sportler p ON p.ID = s.s0 LEFT JOIN vereine v ON v.ID = p.Verein "
                               "WHERE s.WbName = '%1';")
                    .arg(entry.sheetName));
            const QString listed = entry.athletes.first().first + QLatin1Char(' ') + entry.athletes.first().last
                + QLatin1Char(':') + entry.club;
            QVERIFY2(named == QStringList { listed },
                qPrintable(entry.sheetName + QStringLiteral(" names: ") + named.join(QStringLiteral(", "))));
        }
        const QString strangers = QStringLiteral("(SELECT ID FROM vereine WHERE Name = 'RV Fremd')");
        QCOMPARE(data.column(QStringLiteral("SELECT (SELECT COUNT(*) FROM sportler WHERE Verein IN %1 AND ID > %2) + "
                                            "(SELECT COUNT(*) FROM starter WHERE Verein IN %1 OR s0 IN (SELECT ID FROM "
                                            "sportler WHERE Nachname = 'Fremd' OR Verein IN %1));")
                                 .arg(strangers)
                                 .arg(annaId)),
            QStringList { "0" });
    }

    void writeBetweenTwoShortWritesIsSeen_data()
    {
        // After the sheets' first short write, once Berta's sheet is decided, another program (or the run's own
        // connection, as an editor writes) changes the athlete the run stored for her: a copy of her but for her
        // name under her ID, or her row removed. The next short write reads her row back and stores her anew.
        QTest::addColumn<bool>("ownConnection");
        QTest::addColumn<QStringList>("statements");
        const auto replaced = [](const char *first) {
            const QString row = QStringLiteral("SELECT ID FROM sportler WHERE Vorname = '%1'").arg(first);
            return QStringList { QStringLiteral("DROP TABLE IF EXISTS temp.stranger;"),
                QStringLiteral("CREATE TEMP TABLE stranger AS SELECT * FROM sportler WHERE ID = (%1);").arg(row),
                QStringLiteral("DELETE FROM sportler WHERE ID IN (SELECT ID FROM temp.stranger);"),
                QStringLiteral("UPDATE temp.stranger SET Vorname = 'Mallory', Nachname = 'Fremd';"),
                QStringLiteral("INSERT INTO sportler SELECT * FROM temp.stranger;") };
        };
        const auto removed = [](const char *first) {
            return QStringList { QStringLiteral("DELETE FROM sportler WHERE Vorname = '%1';").arg(first) };
        };
        QTest::newRow("another program replaces her by a stranger") << false << replaced("Berta");
        QTest::newRow("another program removes her") << false << removed("Berta");
        QTest::newRow("the run's connection replaces her by a stranger") << true << replaced("Berta");
    }

    void writeBetweenTwoShortWritesIsSeen()
    {
        QFETCH(bool, ownConnection);
        QFETCH(QStringList, statements);
        DataFile data;
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        QStringList codes;
        Nations::getCodes(data.db, codes);
        QList<Entry> entries;
        for (const QString &name : { QStringLiteral("Anna"), QStringLiteral("Berta"), QStringLiteral("Clara") }) {
            entries << singlesEntry(QStringLiteral("RV Alpha"), QStringLiteral("Bogen ") + name.left(1),
                entryPerson(name, QStringLiteral("Rad")));
        }
        const QString file = m_dir.filePath(QStringLiteral("between.xml"));
        QVERIFY(writeBytes(file, entryListXml(entries, QStringLiteral("01.01.2022"))));
        OtherProgram other(data.path());
        // The clock moves on once the first sheet is decided: it is written in a short write of its own, the others
        // at the stage's end.
        int decided = 0;
        int takesBefore = -1;
        int takes = 0;
        bool wrote = false;
        QString failure;
        const InstantHook hook([&](Instant at, const QString &stage) {
            if (stage != stageOf(Kind::Sheet))
                return;
            if (at == Instant::AtTake)
                ++takes;
            if (at != Instant::Decided)
                return;
            if (++decided == 1)
                m_time.advance(ImportWrites::giveWayMs);
            if (decided != 2)
                return;
            takesBefore = takes;
            if (ownConnection) {
                wrote = true;
                for (const QString &sql : qAsConst(statements))
                    wrote = wrote && data.db.exec(sql);
                if (!wrote)
                    failure = data.db.errorText();
            } else if (!(wrote = other.write(statements))) {
                failure = other.error;
            }
        });
        SayingYes answers;
        RecordingEngine engine;
        XmlImport reader(file);
        QVERIFY2(engine.importEntries(&reader, &data.db, &m_rules.book), qPrintable(engine.errorText));
        QVERIFY2(wrote, qPrintable(failure));
        QCOMPARE(takesBefore, 1);
        QVERIFY(takes >= 2);
        QVERIFY2(engine.calls.isEmpty(), qPrintable(engine.calls.join(QStringLiteral("; "))));
        const QStringList found = importFaults(data.db);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
        // Each sheet names its list athlete, with the class and sex she gives it, and the stranger none.
        const QStringList sheets = data.column(QStringLiteral(
            "SELECT s.WbName || ' (' || s.AK || s.m_w || '): ' || p.Vorname || ' ' || p.Nachname || ', ' "
            "|| IFNULL(v.Name, '') "
            "FROM starter s LEFT JOIN sportler p ON p.ID = s.s0 LEFT JOIN vereine v ON v.ID = p.Verein "
            "ORDER BY s.WbName;"));
        const QStringList listed { "Bogen A (3w): Anna Rad, RV Alpha", "Bogen B (3w): Berta Rad, RV Alpha",
            "Bogen C (3w): Clara Rad, RV Alpha" };
        QVERIFY2(sheets == listed, qPrintable(sheets.join(QStringLiteral("; "))));
        QCOMPARE(engine.importedSheetIds.size(), entries.size());
    }

    void matchedAthleteRemovedBeforeItsSheetStandsIn_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("the family's list") << int(EntryLists::Xml);
        QTest::newRow("the federation's list") << int(EntryLists::Vasku);
        QTest::newRow("an XLSX workbook") << int(EntryLists::Xlsx);
        QTest::newRow("an XLS workbook") << int(EntryLists::Xls);
    }

    void matchedAthleteRemovedBeforeItsSheetStandsIn()
    {
        // The list imported once, its sheets removed, then imported again: another program removes an athlete the
        // run matched as the sheets' stage begins. Her sheet names her stored anew, as any row removed, in every
        // format, and nobody is asked or shown an editor for it.
        QFETCH(int, format);
        const auto form = static_cast<EntryLists::Format>(format);
        const QString file = m_dir.filePath(QStringLiteral("again") + EntryLists::suffix(form));
        QVERIFY(EntryLists::write(form, 3, 2022, file));
        DataFile data;
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        QStringList codes;
        Nations::getCodes(data.db, codes);
        {
            SayingYes answers;
            RecordingEngine engine;
            const std::unique_ptr<MeldeImporter> reader = readerOf(form, file);
            QVERIFY2(engine.importEntries(reader.get(), &data.db, &m_rules.book), qPrintable(engine.errorText));
            QCOMPARE(engine.importedSheetIds.size(), 3);
        }
        QVERIFY(data.db.exec("DELETE FROM starter;"));
        OtherProgram other(data.path());
        bool wrote = false;
        const InstantHook hook([&](Instant at, const QString &stage) {
            if (!wrote && at == Instant::BeforeRead && stage == stageOf(Kind::Sheet))
                wrote = other.write({ QStringLiteral("DELETE FROM sportler WHERE Vorname = 'Rita1';") });
        });
        SayingYes answers;
        RecordingEngine engine;
        const std::unique_ptr<MeldeImporter> reader = readerOf(form, file);
        QVERIFY2(engine.importEntries(reader.get(), &data.db, &m_rules.book), qPrintable(engine.errorText));
        QVERIFY2(wrote, qPrintable(other.error));
        QVERIFY2(engine.calls.isEmpty(), qPrintable(engine.calls.join(QStringLiteral("; "))));
        QCOMPARE(engine.importedSheetIds.size(), 3);
        const QStringList found = importFaults(data.db);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
        QCOMPARE(data.column(QStringLiteral("SELECT p.Vorname FROM starter s JOIN sportler p ON p.ID = s.s0 "
                                            "ORDER BY p.Vorname;")),
            (QStringList { "Rita0", "Rita1", "Rita2" }));
    }

    void athleteRemovedMidStageStandsInBeforeHerSheetIsChecked_data()
    {
        QTest::addColumn<int>("format");
        // The run's own connection removes her, as an editor would, instead of another program.
        QTest::addColumn<bool>("ownConnection");
        const QList<QPair<const char *, EntryLists::Format>> formats { { "the family's list", EntryLists::Xml },
            { "the federation's list", EntryLists::Vasku }, { "an XLSX workbook", EntryLists::Xlsx },
            { "an XLS workbook", EntryLists::Xls } };
        for (const auto &format : formats) {
            QTest::newRow(qPrintable(QStringLiteral("another program, ") + QLatin1String(format.first)))
                << int(format.second) << false;
            QTest::newRow(qPrintable(QStringLiteral("the run's connection, ") + QLatin1String(format.first)))
                << int(format.second) << true;
        }
    }

    void athleteRemovedMidStageStandsInBeforeHerSheetIsChecked()
    {
        // The first sheet is written in a short write of its own; once the second is checked, another program
        // removes the third sheet's athlete, the run's own row: nothing of the run's was written since. Her sheet
        // names her stored anew, with the class and sex she gives it, in every format, and nobody is asked or shown
        // an editor for it.
        QFETCH(int, format);
        QFETCH(bool, ownConnection);
        const auto form = static_cast<EntryLists::Format>(format);
        const QString file = m_dir.filePath(QStringLiteral("midstage") + EntryLists::suffix(form));
        QVERIFY(EntryLists::write(form, 3, 2022, file));
        DataFile data;
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        QStringList codes;
        Nations::getCodes(data.db, codes);
        OtherProgram other(data.path());
        int decided = 0;
        int checked = 0;
        int takesBefore = -1;
        int takes = 0;
        bool wrote = false;
        const InstantHook hook([&](Instant at, const QString &stage) {
            if (stage != stageOf(Kind::Sheet))
                return;
            if (at == Instant::AtTake)
                ++takes;
            if (at == Instant::Decided && ++decided == 1)
                m_time.advance(ImportWrites::giveWayMs);
            if (at == Instant::Checked && ++checked == 2) {
                takesBefore = takes;
                const char *removal = "DELETE FROM sportler WHERE Vorname = 'Rita2';";
                wrote = ownConnection ? data.db.exec(removal) : other.write({ QLatin1String(removal) });
            }
        });
        SayingYes answers;
        RecordingEngine engine;
        const std::unique_ptr<MeldeImporter> reader = readerOf(form, file);
        QVERIFY2(engine.importEntries(reader.get(), &data.db, &m_rules.book), qPrintable(engine.errorText));
        QVERIFY2(wrote, qPrintable(ownConnection ? data.db.errorText() : other.error));
        QCOMPARE(takesBefore, 1);
        QVERIFY2(engine.calls.isEmpty(), qPrintable(engine.calls.join(QStringLiteral("; "))));
        QCOMPARE(engine.importedSheetIds.size(), 3);
        const QStringList found = importFaults(data.db);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
        // The three women are of one class: each sheet has the class and sex of the first, which was written before
        // anything was removed.
        const QStringList sheets = data.column(QStringLiteral("SELECT s.AK || s.m_w || ' ' || p.Vorname FROM starter s "
                                                              "JOIN sportler p ON p.ID = s.s0 ORDER BY p.Vorname;"));
        const QString first = sheets.value(0).section(QLatin1Char(' '), 0, 0);
        QVERIFY2(sheets == (QStringList { first + " Rita0", first + " Rita1", first + " Rita2" }),
            qPrintable(sheets.join(QStringLiteral("; "))));
    }

    void sheetsCheckedOnTheRunsRowsAreAsTheFileHoldsThem_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("the family's list, girls of every class") << -1;
        QTest::newRow("the federation's list") << int(EntryLists::Vasku);
        QTest::newRow("an XLSX workbook") << int(EntryLists::Xlsx);
    }

    void sheetsCheckedOnTheRunsRowsAreAsTheFileHoldsThem()
    {
        // A run alone checks its sheets on the athletes it stored itself, without reading them back: each stored
        // sheet is what a check on the rows the file holds makes of it, class, sex and club.
        QFETCH(int, format);
        DataFile data;
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        QStringList codes;
        Nations::getCodes(data.db, codes);
        std::unique_ptr<MeldeImporter> reader;
        if (format < 0) {
            QList<Entry> entries;
            for (int year = 2006; year <= 2018; ++year) {
                EntryPerson girl = entryPerson(QStringLiteral("Jahrgang%1").arg(year), QStringLiteral("Rad"));
                girl.year = year;
                entries << singlesEntry(year % 2 ? QStringLiteral("RV Alpha") : QStringLiteral("RV Beta"),
                    QStringLiteral("Bogen %1").arg(year), girl);
            }
            const QString file = m_dir.filePath(QStringLiteral("classes.xml"));
            QVERIFY(writeBytes(file, entryListXml(entries, QStringLiteral("01.01.2022"))));
            reader = std::make_unique<XmlImport>(file);
        } else {
            const auto form = static_cast<EntryLists::Format>(format);
            const QString file = m_dir.filePath(QStringLiteral("checked") + EntryLists::suffix(form));
            QVERIFY(EntryLists::write(form, 5, 2022, file));
            reader = readerOf(form, file);
        }
        SayingYes answers;
        RecordingEngine engine;
        QVERIFY2(engine.importEntries(reader.get(), &data.db, &m_rules.book), qPrintable(engine.errorText));
        QVERIFY2(engine.calls.isEmpty(), qPrintable(engine.calls.join(QStringLiteral("; "))));
        QVERIFY(!engine.importedSheetIds.isEmpty());
        for (const int id : qAsConst(engine.importedSheetIds)) {
            ACCompetitorSheet sheet(&data.db, &m_rules.book, Competition());
            QVERIFY(sheet.readFromDB(id));
            const ACCompetitorData stored = sheet.competitor;
            QVERIFY2(sheet.testAll(false), qPrintable(sheet.report));
            QVERIFY2(sheet.competitor.getAgeClass() == stored.getAgeClass()
                    && sheet.competitor.getGender() == stored.getGender()
                    && sheet.competitor.getClubID() == stored.getClubID(),
                qPrintable(QStringLiteral("%1: class %2, sex %3, club %4 stored; %5, %6, %7 on the file's rows")
                               .arg(stored.name)
                               .arg(stored.getAgeClass())
                               .arg(stored.getGender())
                               .arg(stored.getClubID())
                               .arg(sheet.competitor.getAgeClass())
                               .arg(sheet.competitor.getGender())
                               .arg(sheet.competitor.getClubID())));
        }
    }

    void jointStartSheetIsStored()
    {
        // A 4er line-up of two clubs: its sheet names no club of its own, and is stored as it is.
        DataFile data;
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        Entry four = fourOf(QStringLiteral("Gemischt"), { "A", "B", "C", "D" }, QStringLiteral("g@example.org"));
        for (int i = 0; i < four.athletes.size(); ++i)
            four.athletes[i].club = i < 2 ? QStringLiteral("RV Alpha") : QStringLiteral("RV Beta");
        QStringList codes;
        Nations::getCodes(data.db, codes);
        const QString file = m_dir.filePath(QStringLiteral("joint.xml"));
        QVERIFY(writeBytes(file, entryListXml({ four }, QStringLiteral("01.01.2022"))));
        SayingYes answers;
        RecordingEngine engine;
        XmlImport reader(file);
        QVERIFY2(engine.importEntries(&reader, &data.db, &m_rules.book), qPrintable(engine.errorText));
        QCOMPARE(data.column(QStringLiteral("SELECT WbName FROM starter;")), QStringList { "Gemischt" });
        QVERIFY2(data.column(QStringLiteral("SELECT Verein FROM starter;")).value(0).toInt() <= 0,
            qPrintable(data.column(QStringLiteral("SELECT Verein FROM starter;")).join(QLatin1Char(' '))));
        const QStringList found = importFaults(data.db);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
    }

    void teamKeepsItsNewestBest()
    {
        // The stored team twice in the list, first with a best of 2024, then with an older one: both are newer than
        // the row as the stage read it, but the second is written into the row as it is then, which holds the first.
        DataFile data;
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        Stored stored;
        QVERIFY(prepare(data, stored));
        Entry newer = fourOf(QStringLiteral("Die Vier"), { "A", "B", "C", "D" }, QStringLiteral("vier@example.org"));
        newer.bestDate = QStringLiteral("01.03.2024");
        newer.bestPoints = QStringLiteral("98,40");
        newer.bestPlace = QStringLiteral("Musterstadt");
        Entry older = newer;
        older.sheetName = QStringLiteral("Die Vier Kür");
        older.bestDate = QStringLiteral("01.03.2023");
        older.bestPoints = QStringLiteral("90,10");
        older.bestPlace = QStringLiteral("Altstadt");
        const QString file = m_dir.filePath(QStringLiteral("bests.xml"));
        QVERIFY(writeBytes(file, entryListXml({ newer, older }, QStringLiteral("01.01.2022"))));
        SayingYes answers;
        RecordingEngine engine;
        XmlImport reader(file);
        QVERIFY2(engine.importEntries(&reader, &data.db, &m_rules.book), qPrintable(engine.errorText));
        QCOMPARE(data.column(QStringLiteral("SELECT BestOrt FROM Teams WHERE ID = %1;").arg(stored.team)),
            QStringList { "Musterstadt" });
        const QString report = answers.requests.isEmpty() ? QString() : answers.requests.last().text;
        const QRegularExpressionMatch updated
            = QRegularExpression(QStringLiteral("<b>(\\d+)</b> Teams <b>aktualisiert</b>")).match(report);
        QVERIFY2(updated.hasMatch() && updated.captured(1) == QLatin1String("1"), qPrintable(report));
    }

    void questionChangedByAnotherWriteIsAskedOnTheNewRead()
    {
        // Two teams like stored ones: the second's question is asked, then another program renames the stored team it
        // names, so that the question is another one on the stage's next read. The team is not written on the
        // answer to the old one: it is asked again, and decided on the new answer.
        DataFile data;
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        Stored stored;
        QVERIFY(prepare(data, stored));
        const QString file = m_dir.filePath(QStringLiteral("teams.xml"));
        QVERIFY(writeBytes(file,
            entryListXml({ fourOf(QStringLiteral("Efgy"), { "E", "F", "G", "Y" }, QStringLiteral("e@example.org")),
                             fourOf(QStringLiteral("Abcx"), { "A", "B", "C", "X" }, QStringLiteral("a@example.org")) },
                QStringLiteral("01.01.2022"))));
        OtherProgram other(data.path());
        int questions = 0;
        const InstantHook hook([&](Instant at, const QString &stage) {
            if (at == Instant::Asking && stage == stageOf(Kind::Team) && ++questions == 2)
                QVERIFY(other.write(changeOf(Kind::Team, Change::Renamed, stored)));
        });
        SayingYes answers;
        RecordingEngine engine;
        XmlImport reader(file);
        QVERIFY2(engine.importEntries(&reader, &data.db, &m_rules.book), qPrintable(engine.errorText));
        QStringList asked;
        for (const MessageRequest &request : qAsConst(answers.requests)) {
            if (request.title == QLatin1String("findSimilar"))
                asked << request.text;
        }
        // Each team like a stored one asked about, the second once more under the stored team's new name.
        QCOMPARE(asked.size(), 3);
        QVERIFY2(asked.last().contains(QStringLiteral("Die Fünf")), qPrintable(asked.last()));
        const QStringList found = importFaults(data.db);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
        QCOMPARE(data.column(standing(Kind::Team, Change::Renamed, stored, 0)).value(0), QStringLiteral("1"));
        QCOMPARE(data.countRows("Teams"), 5);
    }

    void sheetDecidedAgainKeepsItsRuleBookCheck_data()
    {
        // The rule book is read to check the sheet, and to name a team's sheet after its category.
        QTest::addColumn<bool>("team");
        QTest::newRow("a named single") << false;
        QTest::newRow("a team's sheet without name") << true;
    }

    void sheetDecidedAgainKeepsItsRuleBookCheck()
    {
        // A new sheet waits to be written when another program stores a sheet and, as the short write looks,
        // holds the rule book until the file is taken. The sheet is decided again on the new read: looked up
        // again, its name and check kept (they stand on the list and the rule book alone), and written.
        QFETCH(bool, team);
        const Entry entry = team
            ? fourOf(QString(), { "A", "B", "C", "D" }, QStringLiteral("v@example.org"))
            : singlesEntry(QStringLiteral("RV Alpha"), QStringLiteral("Bogen N"), entryPerson("Nina", "Neu"));
        DataFile data;
        QVERIFY(data.opened);
        TuvoProps::instance()->setDB(&data.db);
        const QString file = m_dir.filePath(QStringLiteral("checked.xml"));
        QVERIFY(writeBytes(file, entryListXml({ entry }, QStringLiteral("01.01.2022"))));
        OtherProgram other(data.path());
        std::unique_ptr<ExclusiveLock> book;
        bool wrote = false;
        const InstantHook hook([&](Instant at, const QString &stage) {
            if (stage != stageOf(Kind::Sheet))
                return;
            if (at == Instant::BeforeTake && !book) {
                wrote = other.write({ QStringLiteral("INSERT INTO starter (Verein, WbName) VALUES (0, 'Fremd');") });
                book = std::make_unique<ExclusiveLock>(m_rules.book.fileName());
            }
            if (at == Instant::AtTake && book && book->held)
                QVERIFY(book->release());
        });
        SayingYes answers;
        RecordingEngine engine;
        XmlImport reader(file);
        QVERIFY2(engine.importEntries(&reader, &data.db, &m_rules.book), qPrintable(engine.errorText));
        QVERIFY2(wrote, qPrintable(other.error));
        QVERIFY(book && !book->held);
        const QStringList stored = data.column(QStringLiteral("SELECT WbName FROM starter WHERE WbName <> "
                                                              "'Fremd' AND ID <> 1000000;"));
        QCOMPARE(stored.size(), 1);
        QVERIFY2(
            team ? !stored.first().isEmpty() : stored.first() == QLatin1String("Bogen N"), qPrintable(stored.first()));
        QCOMPARE(engine.importedSheetIds.size(), 1);
    }
};

ZELMO_TEST_MAIN(tst_ImportDecisions)
#include "tst_ImportDecisions.moc"
