/*
 * Keeps the data file's scoring sheets and the run's own sheets in two indexed parts, so that a
 * look compares only the rows under the filter's rarest key. read loads the stored sheets in one
 * query, setting aside those that still equal a written own row, and drops own rows the file no
 * longer holds as written. add and written keep the own part current while the run stores sheets.
 * select gathers the matching rows of both parts and orders them by ID, unwritten ones last, and
 * every row compared adds to m_visited.
 */
#include "exchange/merge/StoredSheets.h"

#include "competition/ACCompetitorData.h"
#include "db/Punkte.h"
#include "db/TuvoDB.h"
#include "db/TuvoUtil.h"

#include <QSet>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// Goes through unsigned char, so a character above 127 gives a code from 128 to 255, never a
// negative one.
int codeOf(char c)
{
    return static_cast<unsigned char>(c);
}

const QVector<int> noRows;

// A missing key gives the shared empty list, not null: to candidates, null means every row must be
// compared, while an empty list means none.
template<typename Key> const QVector<int> *rowsUnder(const QHash<Key, QVector<int>> &index, Key key)
{
    const auto it = index.constFind(key);
    return it == index.cend() ? &noRows : &it.value();
}

} // namespace

void StoredSheets::Part::append(const Row &row)
{
    const int at = rows.size();
    rows.append(row);
    const SheetColumns &columns = row.columns;
    if (columns.id != 0)
        byId[columns.id].append(at);
    // No filter asks for team 0 or checksum 0: those are no condition.
    if (columns.team != 0)
        byTeam[columns.team].append(at);
    if (columns.checksum != 0)
        byChecksum[columns.checksum].append(at);
    // An athlete who fills two places is indexed once, so the row appears at most once under that
    // athlete and the list stays ascending; places holding 0 or less are not indexed.
    for (int i = 0; i < SheetColumns::Places; ++i) {
        const int athlete = columns.athletes[i];
        const bool earlier = std::find(columns.athletes, columns.athletes + i, athlete) != columns.athletes + i;
        if (athlete > 0 && !earlier)
            byAthlete[athlete].append(at);
    }
}

void StoredSheets::Part::setId(int at, int id)
{
    Row &row = rows[at];
    // The row leaves its old ID's list, and an emptied list leaves the hash, so that the ID no
    // longer names it.
    if (row.columns.id != 0) {
        QVector<int> &before = byId[row.columns.id];
        before.removeOne(at);
        if (before.isEmpty())
            byId.remove(row.columns.id);
    }
    row.columns.id = id;
    if (id == 0)
        return;
    QVector<int> &under = byId[id];
    // Inserted at its ordered place rather than appended, since other rows may already sit under
    // this ID with higher positions.
    under.insert(std::lower_bound(under.begin(), under.end(), at), at);
}

const QVector<int> *StoredSheets::Part::candidates(const SheetFilter &filter) const
{
    // A sheet asked for by ID is that sheet, whatever else the filter holds.
    if (filter.id() != 0)
        return rowsUnder(byId, filter.id());
    // With no key in the filter, shortest stays null and collect compares every row; with a team
    // under 40 rows and an athlete under 3, only those 3 are compared.
    const QVector<int> *shortest = nullptr;
    const auto consider = [&shortest](const QVector<int> *rows) {
        if (!shortest || rows->size() < shortest->size())
            shortest = rows;
    };
    if (filter.team() != 0)
        consider(rowsUnder(byTeam, filter.team()));
    if (filter.checksum() != 0)
        consider(rowsUnder(byChecksum, filter.checksum()));
    for (int athlete : filter.heldAthletes())
        consider(rowsUnder(byAthlete, athlete));
    return shortest;
}

bool StoredSheets::read(TuvoDB &db)
{
    Part file;
    // The run's own written sheets by ID: met in the file as written, they are kept apart, so that they are never met
    // twice. Another program may have removed one, and stored another sheet under its ID.
    QHash<int, int> ownAt;
    for (int i = 0; i < m_own.rows.size(); ++i) {
        if (m_own.rows.at(i).columns.id > 0)
            ownAt.insert(m_own.rows.at(i).columns.id, i);
    }
    QSet<int> stillOwn;
    const bool ok = db.select("SELECT ID, WbName, Verein, s0, s1, s2, s3, s4, s5, m_w, Diszi, AK, Prufsumme, teamID "
                              "FROM starter ORDER BY ID;",
        {}, [&](const QueryRow &values) {
            Row row;
            SheetColumns &columns = row.columns;
            columns.id = values.toInt(0);
            columns.name = values.text(1);
            // The record's name is cleaned as setName cleans it; most names need nothing and share the text.
            row.name = sqlSafe(columns.name);
            if (row.name == columns.name)
                row.name = columns.name;
            columns.club = values.toInt(2);
            for (int i = 0; i < SheetColumns::Places; ++i)
                columns.athletes[i] = values.toInt(3 + i);
            columns.gender = SheetColumns::code(values.text(9));
            columns.diszi = SheetColumns::code(values.text(10));
            columns.ak = SheetColumns::code(values.text(11));
            columns.checksum = static_cast<qint32>(values.toInt64(12));
            columns.team = values.toInt(13);
            const auto own = ownAt.constFind(columns.id);
            // A stored sheet equal to the run's written one stays in the own part only, so select
            // finds it once; a different sheet under that ID goes to the file part, and the own
            // row is dropped below.
            if (own != ownAt.cend() && sameColumns(m_own.rows.at(*own).columns, columns)) {
                stillOwn.insert(*own);
                return;
            }
            file.append(row);
        });
    if (!ok)
        return false;
    // The file part is replaced only after the query succeeded; a refused read leaves the previous
    // one and m_read unchanged.
    m_file = std::move(file);
    // The run's sheets that are gone from the file, or hold another's now, are its own no more.
    QVector<Row> kept;
    for (int i = 0; i < m_own.rows.size(); ++i) {
        // Unwritten rows (ID 0 or less) are kept whatever the file holds.
        if (m_own.rows.at(i).columns.id <= 0 || stillOwn.contains(i))
            kept.append(m_own.rows.at(i));
    }
    if (kept.size() != m_own.rows.size())
        keepOwn(kept);
    m_read = true;
    return true;
}

bool StoredSheets::sameColumns(const SheetColumns &a, const SheetColumns &b)
{
    return a.name == b.name && a.club == b.club && std::equal(a.athletes, a.athletes + SheetColumns::Places, b.athletes)
        && a.gender == b.gender && a.diszi == b.diszi && a.ak == b.ak && a.checksum == b.checksum && a.team == b.team;
}

void StoredSheets::keepOwn(const QVector<Row> &kept)
{
    // Built anew because dropping rows shifts the positions every index list holds.
    Part own;
    for (const Row &row : kept)
        own.append(row);
    m_own = std::move(own);
}

void StoredSheets::forgetUnwritten()
{
    QVector<Row> kept;
    for (const Row &row : qAsConst(m_own.rows)) {
        if (row.columns.id > 0)
            kept.append(row);
    }
    keepOwn(kept);
}

StoredSheets::Row StoredSheets::rowOf(const ACCompetitorData &sheet)
{
    // The columns as the layer stores them.
    Row row;
    SheetColumns &columns = row.columns;
    // The compared column takes the cleaned name, while the row's name keeps the sheet's name as
    // given.
    columns.name = sqlSafe(sheet.name);
    row.name = sheet.name;
    columns.club = sheet.clubID;
    for (int i = 0; i < SheetColumns::Places; ++i)
        columns.athletes[i] = i < sheet.team.athletes.size() ? sheet.team.athletes.at(i) : 0;
    columns.gender = codeOf(geschlechtChar(sheet.getGender()));
    columns.diszi = codeOf(disziChar(sheet.getDisci()));
    columns.ak = codeOf(akChar(sheet.getAgeClass()));
    columns.checksum = static_cast<qint32>(sheet.figures.checksum());
    columns.team = sheet.team.ID;
    return row;
}

int StoredSheets::add(const ACCompetitorData &sheet)
{
    m_own.append(rowOf(sheet));
    // The row's position in the own part, which written takes to set its ID.
    return m_own.rows.size() - 1;
}

void StoredSheets::written(int own, int id)
{
    if (own >= 0 && own < m_own.rows.size())
        m_own.setId(own, id);
}

void StoredSheets::collect(const SheetFilter &filter, const Part &part, QVector<Sheet> &found) const
{
    const auto take = [&](const Row &row) {
        // Counted before the filter is tested: every row compared counts, whether or not it is
        // selected.
        ++m_visited;
        if (filter.selects(row.columns))
            found.append({ row.columns.id, row.name });
    };
    if (const QVector<int> *candidates = part.candidates(filter)) {
        for (int at : *candidates)
            take(part.rows.at(at));
    } else {
        for (const Row &row : part.rows)
            take(row);
    }
}

QVector<StoredSheets::Sheet> StoredSheets::select(const ACCompetitorData &filter) const
{
    const SheetFilter conditions(&filter);
    QVector<Sheet> found;
    collect(conditions, m_file, found);
    collect(conditions, m_own, found);
    // A stable sort, so that rows with equal keys keep file rows before own ones, and unwritten
    // ones stay in the order added; IDs 7, 0, 3 come out as 3, 7, 0.
    std::stable_sort(found.begin(), found.end(), [](const Sheet &a, const Sheet &b) {
        // Not yet written: after every stored one.
        const auto key = [](const Sheet &sheet) { return sheet.id > 0 ? sheet.id : INT_MAX; };
        return key(a) < key(b);
    });
    return found;
}
