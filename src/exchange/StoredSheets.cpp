/*
 * Holds the starter table's sheet columns in memory and answers, without further queries, which
 * stored sheets match a filter sheet. read loads the table as file rows. Sheets the run writes
 * become own rows: add first, then written with the ID they got. An own row that a later read
 * finds unchanged stays apart and is not counted as a file row. Both sets are indexed by checksum
 * to narrow the scans of select and storedByOthers.
 */
#include "exchange/StoredSheets.h"

#include "competition/ACCompetitorData.h"
#include "db/Punkte.h"
#include "db/TuvoDB.h"

#include <QSet>

#include <algorithm>
#include <climits>

namespace {

/** The athlete places of a sheet row (s0 to s5). */
constexpr int places = 6;

QString charText(char c)
{
    return QString(QLatin1Char(c));
}

/** Each athlete once, without empty places, as the sheet query's filter takes them. */
QList<int> distinct(const QList<int> &athletes)
{
    QList<int> result;
    for (int id : athletes) {
        if (id > 0 && !result.contains(id))
            result.append(id);
    }
    return result;
}

} // namespace

bool StoredSheets::read(TuvoDB &db)
{
    QVector<Row> rows;
    QHash<qint32, QVector<int>> byChecksum;
    // The run's own written sheets by ID: met in the file as written, they are kept apart, so that they are never met
    // twice. Another program may have removed one, and stored another sheet under its ID.
    QHash<int, int> ownAt;
    for (int i = 0; i < m_own.size(); ++i) {
        if (m_own.at(i).sheet.id > 0)
            ownAt.insert(m_own.at(i).sheet.id, i);
    }
    QSet<int> stillOwn;
    // ORDER BY ID keeps m_file and each checksum list ascending by ID, so storedByOthers returns
    // the lowest matching ID.
    const bool ok = db.select("SELECT ID, WbName, Verein, s0, s1, s2, s3, s4, s5, m_w, Diszi, AK, Prufsumme, teamID "
                              "FROM starter ORDER BY ID;",
        {}, [&](const QueryRow &values) {
            Row row;
            row.sheet.id = values.toInt(0);
            // The name is put through setName and read back, giving the same field that rowOf and
            // selects compare.
            ACCompetitorData named;
            named.setName(values.text(1));
            row.sheet.name = named.name;
            row.club = values.toInt(2);
            for (int i = 0; i < places; ++i)
                row.athletes[i] = values.toInt(3 + i);
            row.gender = values.text(9);
            row.diszi = values.text(10);
            row.ak = values.text(11);
            // Cut to 32 bits just as rowOf cuts a sheet's checksum, so both sides compare alike.
            row.checksum = static_cast<qint32>(values.toInt64(12));
            row.team = values.toInt(13);
            const auto own = ownAt.constFind(row.sheet.id);
            // An own row found under its ID with every column unchanged stays an own row and is
            // not entered as a file row; if any column differs, the row is taken as another sheet
            // under that ID.
            if (own != ownAt.cend() && sameColumns(m_own.at(*own), row)) {
                stillOwn.insert(*own);
                return;
            }
            byChecksum[row.checksum].append(rows.size());
            rows.append(row);
        });
    // On a failed query nothing is replaced: the previous file and own rows stay as they were.
    if (!ok)
        return false;
    m_file = rows;
    m_fileByChecksum = byChecksum;
    // The run's sheets that are gone from the file, or hold another's now, are its own no more.
    QVector<Row> own;
    for (int i = 0; i < m_own.size(); ++i) {
        // Unwritten own rows (ID 0) are always kept; written ones only if the table still holds
        // them unchanged.
        if (m_own.at(i).sheet.id <= 0 || stillOwn.contains(i))
            own.append(m_own.at(i));
    }
    m_own.clear();
    m_ownByChecksum.clear();
    for (const Row &row : qAsConst(own)) {
        m_ownByChecksum[row.checksum].append(m_own.size());
        m_own.append(row);
    }
    m_read = true;
    return true;
}

bool StoredSheets::sameColumns(const Row &a, const Row &b)
{
    return a.sheet.name == b.sheet.name && a.club == b.club && std::equal(a.athletes, a.athletes + places, b.athletes)
        && a.gender == b.gender && a.diszi == b.diszi && a.ak == b.ak && a.checksum == b.checksum && a.team == b.team;
}

StoredSheets::Row StoredSheets::rowOf(const ACCompetitorData &sheet)
{
    // The columns as the layer stores them.
    Row row;
    row.sheet.id = 0;
    row.sheet.name = sheet.name;
    row.club = sheet.clubID;
    for (int i = 0; i < places; ++i)
        row.athletes[i] = i < sheet.team.athletes.size() ? sheet.team.athletes.at(i) : 0;
    row.gender = charText(geschlechtChar(sheet.getGender()));
    row.diszi = charText(disziChar(sheet.getDisci()));
    row.ak = charText(akChar(sheet.getAgeClass()));
    row.checksum = static_cast<qint32>(sheet.figures.checksum());
    row.team = sheet.team.ID;
    return row;
}

// Returns the own-row index to pass to written once the sheet has its database ID.
int StoredSheets::add(const ACCompetitorData &sheet)
{
    const Row row = rowOf(sheet);
    m_ownByChecksum[row.checksum].append(m_own.size());
    m_own.append(row);
    return m_own.size() - 1;
}

void StoredSheets::written(int own, int id)
{
    if (own >= 0 && own < m_own.size())
        m_own[own].sheet.id = id;
}

void StoredSheets::forgetUnwritten()
{
    QVector<Row> kept;
    for (const Row &row : qAsConst(m_own)) {
        if (row.sheet.id > 0)
            kept.append(row);
    }
    m_own.clear();
    m_ownByChecksum.clear();
    for (const Row &row : qAsConst(kept)) {
        m_ownByChecksum[row.checksum].append(m_own.size());
        m_own.append(row);
    }
}

bool StoredSheets::selects(const ACCompetitorData &filter, const Row &row)
{
    // A filter with an ID matches only that row, whatever its other fields.
    if (filter.ID != 0)
        return row.sheet.id == filter.ID;
    const QList<int> athletes = distinct(filter.team.athletes);
    // A team ID replaces the discipline, athlete, club, gender and age-class checks; checksum and
    // name still apply.
    if (filter.team.ID >= 1) {
        if (row.team != filter.team.ID)
            return false;
    } else {
        if (filter.getDisci() != 0 && row.diszi != charText(disziChar(filter.getDisci())))
            return false;
        if (athletes.size() == 1) {
            if (row.athletes[0] != athletes.first())
                return false;
        } else if (athletes.isEmpty()) {
            // Joint-start sheets (negative club) pass every club filter.
            if (filter.clubID != 0 && row.club != filter.clubID && row.club >= 0)
                return false;
            if (filter.getGender() != 0 && row.gender != charText(geschlechtChar(filter.getGender())))
                return false;
            // The age class is checked only while given is 0.
            if (filter.getAgeClass() != 0 && filter.given == 0 && row.ak != charText(akChar(filter.getAgeClass())))
                return false;
        }
    }
    const qint32 checksum = static_cast<qint32>(filter.figures.checksum());
    if (checksum != 0 && row.checksum != checksum)
        return false;
    if (!filter.name.isEmpty() && row.sheet.name != filter.name)
        return false;
    if (athletes.size() < 2)
        return true;
    // Several athletes select the sheets of exactly that line-up, in any order.
    ACTeamData lineUp;
    lineUp.athletes = athletes;
    ACTeamData stored;
    for (int id : row.athletes)
        stored.addAthlete(id);
    return lineUp.hasSameRegulars(stored);
}

void StoredSheets::collect(const ACCompetitorData &filter, const QVector<Row> &rows,
    const QHash<qint32, QVector<int>> &byChecksum, QVector<Sheet> &found)
{
    const qint32 checksum = static_cast<qint32>(filter.figures.checksum());
    // A zero checksum narrows nothing, so every row is scanned; otherwise only the rows under that
    // checksum are looked at, and selects checks it again.
    if (checksum == 0) {
        for (const Row &row : rows) {
            if (selects(filter, row))
                found.append(row.sheet);
        }
        return;
    }
    for (int at : byChecksum.value(checksum)) {
        if (selects(filter, rows.at(at)))
            found.append(rows.at(at).sheet);
    }
}

QVector<StoredSheets::Sheet> StoredSheets::select(const ACCompetitorData &filter) const
{
    QVector<Sheet> found;
    collect(filter, m_file, m_fileByChecksum, found);
    collect(filter, m_own, m_ownByChecksum, found);
    // The sort is stable, so rows not yet written keep the order they were added in, after all
    // stored ones.
    std::stable_sort(found.begin(), found.end(), [](const Sheet &a, const Sheet &b) {
        // Not yet written: after every stored one.
        const auto key = [](const Sheet &sheet) { return sheet.id > 0 ? sheet.id : INT_MAX; };
        return key(a) < key(b);
    });
    return found;
}

int StoredSheets::storedByOthers(const ACCompetitorData &sheet) const
{
    // Without ID and team ID the filter goes by discipline, athletes, club and the rest; only file
    // rows are searched, never this run's own.
    ACCompetitorData filter = sheet;
    filter.ID = 0;
    filter.team.ID = 0;
    QVector<Sheet> found;
    collect(filter, m_file, m_fileByChecksum, found);
    for (const Sheet &stored : qAsConst(found)) {
        // The name is compared here too, so a sheet with an empty name only finds a stored sheet
        // with an empty name.
        if (stored.name == sheet.name)
            return stored.id;
    }
    return 0;
}
