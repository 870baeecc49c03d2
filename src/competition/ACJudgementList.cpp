#include "competition/ACJudgementList.h"

#include "competition/CompetitionLog.h"
#include "competition/JudgementFilter.h"
#include "competition/WertungColumns.h"
#include "db/Punkte.h"
#include "db/TuvoDB.h"
#include "db/TuvoUtil.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDebug>
#include <QHash>
#include <QVector>

#include <cmath>

namespace {

/** A judgement query's condition, with the sheet and competition as bound numbers. */
struct JudgementQuery
{
    QByteArray condition;
    QVector<qint64> values;
};

/** Fills a judgement from one row of table wertung, column by column in table order. */
void readJudgementRow(const QueryRow &row, ACJudgementData &judgement)
{
    const QVector<WertungColumn> &columns = wertungColumns();
    // Tactical triples are gathered first: the row of a triple decides where it goes.
    int taktRow[WertungTaktSlots] = {};
    int taktCount[WertungTaktSlots] = {};
    int taktPoints[WertungTaktSlots] = {};
    for (int i = 0; i < columns.size(); ++i) {
        const WertungColumn &column = columns.at(i);
        switch (column.field) {
        case WertungField::ID:
            judgement.ID = row.toInt(i);
            break;
        case WertungField::WbID:
            judgement.WbID = row.toInt(i);
            break;
        case WertungField::WettID:
            judgement.WettID = row.toInt(i);
            break;
        case WertungField::Startnummer:
            judgement.Startnummer = row.toInt(i);
            break;
        case WertungField::TimeStamp: {
            const qint64 seconds = row.toInt64(i);
            judgement.timeStamp = seconds == 0 ? QDateTime() : QDateTime::fromSecsSinceEpoch(seconds);
            break;
        }
        case WertungField::State:
            judgement.State = row.toInt(i);
            break;
        case WertungField::Gericht:
            judgement.Gericht = row.toInt(i);
            break;
        case WertungField::Ansager:
            judgement.Ansager = row.text(i);
            break;
        case WertungField::Schreiber:
            judgement.Schreiber = row.text(i);
            break;
        case WertungField::Obmann:
            judgement.Obmann = row.text(i);
            break;
        case WertungField::AbzugSchw:
            judgement.AbzugSchw = row.toInt(i);
            break;
        case WertungField::AbzugAusf:
            judgement.AbzugAusf = row.toInt(i);
            break;
        case WertungField::Mark: {
            MarkRecord &mark = judgement.marks[column.row];
            uint8_t *fields[] = { &mark.X, &mark.W, &mark.S, &mark.O, &mark.P };
            *fields[column.part] = static_cast<uint8_t>(row.toInt(i));
            break;
        }
        case WertungField::TaktRow:
            taktRow[column.row] = row.toInt(i);
            break;
        case WertungField::TaktCount:
            taktCount[column.row] = row.toInt(i);
            break;
        case WertungField::TaktPoints:
            taktPoints[column.row] = row.toInt(i);
            break;
        }
    }
    for (int entry = 0; entry < WertungTaktSlots; ++entry) {
        const int r = taktRow[entry];
        if (r == 0)
            continue; // a free slot
        if (r < 1 || r > 30) {
            qCDebug(zelmoCompetition, "tactical out-of-range: %d %d %d ", r, taktCount[entry], taktPoints[entry]);
            continue;
        }
        judgement.marks[r].taktCount = static_cast<uint8_t>(taktCount[entry]);
        judgement.marks[r].taktPoints = static_cast<uint16_t>(taktPoints[entry]);
    }
}

/**
 * The routine times of the listed judgements, read in one statement over the
 * judgements the condition selects (the training panel rereads a sheet at
 * every key press of live judging). Several rows of one judgement: the last
 * wins. When the query fails the times stay zero.
 */
void readTimes(TuvoDB *db, ACJudgementList &list, const JudgementQuery &query)
{
    const QByteArray sql = QByteArray("SELECT * FROM ") + ZeitenTable + " WHERE ID IN (SELECT ID FROM " + WertungTable
        + query.condition + ");";
    QHash<int, ACJudgementTimes> byId;
    const bool read = db->select(sql.constData(), query.values, [&byId](const QueryRow &row) {
        ACJudgementTimes &times = byId[row.toInt(0)];
        times.total = row.toInt(1);
        for (int k = 1; k <= 6; ++k)
            times.setMark(k, static_cast<uint8_t>(row.toInt(1 + k)));
    });
    if (!read)
        return;
    for (ACJudgementData &judgement : list) {
        judgement.times = byId.value(judgement.ID);
        const ACJudgementTimes &t = judgement.times;
        qCDebug(zelmoCompetition, "Times for %d: %s %d,%d,%d,%d,%d,%d", judgement.ID, formatZeit(t.total), t.u1, t.u2,
            t.u3, t.u4, t.u5, t.u6);
    }
}

/** The WHERE clause of a judgement query (with a leading blank, empty for all) and its numbers. */
JudgementQuery judgementQuery(const JudgementFilter *filter)
{
    JudgementQuery query;
    if (!filter)
        return query;
    if (filter->ID != 0) {
        query.condition = " WHERE ID = ?1";
        query.values << filter->ID;
        return query;
    }
    QByteArrayList parts;
    if (filter->WbID > 0) {
        query.values << filter->WbID;
        parts << "WbID = ?" + QByteArray::number(query.values.size());
    }
    if (filter->WettID >= 0) {
        query.values << filter->WettID;
        parts << "WettID = ?" + QByteArray::number(query.values.size());
    }
    if (!parts.isEmpty())
        query.condition = " WHERE " + parts.join(" AND ");
    return query;
}

} // namespace

JuryAverage ACJudgementList::average() const
{
    JuryAverage result;
    const int n = size();
    if (n == 0)
        return result;
    // 64-bit sums and ranged results: a damaged file may hold any deduction.
    qint64 s = 0;
    qint64 a = 0;
    qint64 t = 0;
    for (const ACJudgementData &judgement : *this) {
        s += judgement.AbzugSchw;
        a += judgement.AbzugAusf;
        t += judgement.taktischePunkte();
    }
    // The + 0.05 rounds a mean that ends in half a hundredth to the smaller deduction.
    result.net = roundToInt(30000.0 - std::rint((double(n) * 30000.0 + double(t) - double(s) - double(a)) / n + 0.05));
    result.execution = roundToInt(double(a) / n);
    result.tactical = roundToInt(double(t) / n);
    result.difficulty = clampToInt(qint64(result.tactical) + result.net - result.execution);
    return result;
}

bool ACJudgementList::hasJudgements() const
{
    for (const ACJudgementData &judgement : *this) {
        if (!judgement.isAbsence())
            return true;
    }
    return false;
}

bool getJudgement(TuvoDB *db, ACJudgementList &list, const JudgementFilter *filter)
{
    list.clear();
    if (!db)
        return false;
    const JudgementQuery query = judgementQuery(filter);
    const QByteArray sql = QByteArray("SELECT * FROM ") + WertungTable + query.condition + ';';
    const bool read = db->select(sql.constData(), query.values, [&list](const QueryRow &row) {
        list.append(ACJudgementData());
        readJudgementRow(row, list.last());
    });
    if (!read) {
        list.clear();
        qCDebug(zelmoCompetition).noquote() << "getJudgement failed: " + db->errorText();
        return false;
    }
    if (!list.isEmpty())
        readTimes(db, list, query);
    return true;
}
