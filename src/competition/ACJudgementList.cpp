#include "competition/ACJudgementList.h"

#include "competition/JudgementFilter.h"
#include "competition/WertungColumns.h"
#include "db/Punkte.h"
#include "db/TuvoDB.h"
#include "db/TuvoUtil.h"

#include <QDebug>

#include <cmath>

namespace {

/** Fills a judgement from one row of table wertung, column by column in table order. */
void readJudgementRow(const QStringList &row, ACJudgementData &judgement)
{
    const QVector<WertungColumn> &columns = wertungColumns();
    // Tactical triples are gathered first: the row of a triple decides where it goes.
    int taktRow[WertungTaktSlots] = {};
    int taktCount[WertungTaktSlots] = {};
    int taktPoints[WertungTaktSlots] = {};
    for (int i = 0; i < columns.size(); ++i) {
        const WertungColumn &column = columns.at(i);
        const QString text = i < row.size() ? row.at(i) : QString();
        switch (column.field) {
        case WertungField::ID:
            judgement.ID = stringToInt(text);
            break;
        case WertungField::WbID:
            judgement.WbID = stringToInt(text);
            break;
        case WertungField::WettID:
            judgement.WettID = stringToInt(text);
            break;
        case WertungField::Startnummer:
            judgement.Startnummer = stringToInt(text);
            break;
        case WertungField::TimeStamp: {
            const qint64 seconds = stringToInt64(text);
            judgement.timeStamp = seconds == 0 ? QDateTime() : QDateTime::fromSecsSinceEpoch(seconds);
            break;
        }
        case WertungField::State:
            judgement.State = stringToInt(text);
            break;
        case WertungField::Gericht:
            judgement.Gericht = stringToInt(text);
            break;
        case WertungField::Ansager:
            judgement.Ansager = text;
            break;
        case WertungField::Schreiber:
            judgement.Schreiber = text;
            break;
        case WertungField::Obmann:
            judgement.Obmann = text;
            break;
        case WertungField::AbzugSchw:
            judgement.AbzugSchw = stringToInt(text);
            break;
        case WertungField::AbzugAusf:
            judgement.AbzugAusf = stringToInt(text);
            break;
        case WertungField::Mark: {
            MarkRecord &mark = judgement.marks[column.row];
            uint8_t *fields[] = { &mark.X, &mark.W, &mark.S, &mark.O, &mark.P };
            *fields[column.part] = static_cast<uint8_t>(stringToInt(text));
            break;
        }
        case WertungField::TaktRow:
            taktRow[column.row] = stringToInt(text);
            break;
        case WertungField::TaktCount:
            taktCount[column.row] = stringToInt(text);
            break;
        case WertungField::TaktPoints:
            taktPoints[column.row] = stringToInt(text);
            break;
        }
    }
    for (int entry = 0; entry < WertungTaktSlots; ++entry) {
        const int r = taktRow[entry];
        if (r == 0)
            continue; // a free slot
        if (r < 1 || r > 30) {
            qDebug("tactical out-of-range: %d %d %d ", r, taktCount[entry], taktPoints[entry]);
            continue;
        }
        judgement.marks[r].taktCount = static_cast<uint8_t>(taktCount[entry]);
        judgement.marks[r].taktPoints = static_cast<uint16_t>(taktPoints[entry]);
    }
}

/** The routine times stored under the judgement's ID; zero times when the query fails. */
void readTimes(TuvoDB *db, ACJudgementData &judgement)
{
    QueryResult result;
    if (!db->select(QStringLiteral("SELECT * FROM %1 WHERE ID = %2;").arg(QLatin1String(ZeitenTable)).arg(judgement.ID),
            result))
        return;
    for (int r = 0; r < result.rowCount(); ++r) {
        judgement.times.total = stringToInt(result.value(r, 1));
        for (int k = 1; k <= 6; ++k)
            judgement.times.setMark(k, static_cast<uint8_t>(stringToInt(result.value(r, 1 + k))));
    }
    const ACJudgementTimes &t = judgement.times;
    qDebug("Times for %d: %s %d,%d,%d,%d,%d,%d", judgement.ID, formatZeit(t.total), t.u1, t.u2, t.u3, t.u4, t.u5, t.u6);
}

} // namespace

JuryAverage ACJudgementList::average() const
{
    JuryAverage result;
    const int n = size();
    if (n == 0)
        return result;
    int32_t s = 0;
    int32_t a = 0;
    int32_t t = 0;
    for (const ACJudgementData &judgement : *this) {
        s += judgement.AbzugSchw;
        a += judgement.AbzugAusf;
        t += judgement.taktischePunkte();
    }
    // The + 0.05 rounds a mean that ends in half a hundredth to the smaller deduction.
    result.net = 30000 - static_cast<int>(std::rint((double(n) * 30000.0 + t - s - a) / n + 0.05));
    result.execution = static_cast<int>(std::rint(double(a) / n));
    result.tactical = static_cast<int>(std::rint(double(t) / n));
    result.difficulty = result.tactical + result.net - result.execution;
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
    QString sql = QStringLiteral("SELECT * FROM %1").arg(QLatin1String(WertungTable));
    if (filter) {
        if (filter->ID != 0) {
            sql += QStringLiteral(" WHERE ID = %1").arg(filter->ID);
        } else {
            bool where = false;
            if (filter->WbID > 0) {
                sql += QStringLiteral(" WHERE WbID = %1").arg(filter->WbID);
                where = true;
            }
            if (filter->WettID >= 0)
                sql += (where ? QStringLiteral(" AND ") : QStringLiteral(" WHERE "))
                    + QStringLiteral("WettID = %1").arg(filter->WettID);
        }
    }
    sql += QLatin1Char(';');

    QueryResult result;
    if (!db->select(sql, result)) {
        qDebug().noquote() << "getJudgement failed: " + db->errorText();
        return false;
    }
    for (const QStringList &row : qAsConst(result.rows)) {
        ACJudgementData judgement;
        readJudgementRow(row, judgement);
        readTimes(db, judgement);
        list.append(judgement);
    }
    return true;
}
