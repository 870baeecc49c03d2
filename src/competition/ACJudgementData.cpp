#include "competition/ACJudgementData.h"

#include "competition/ACJudgementList.h"
#include "competition/CompetitionLog.h"
#include "competition/JudgementFilter.h"
#include "competition/WertungColumns.h"
#include "competition/Wertung_t.h"
#include "db/DbLog.h"
#include "db/TimeSource.h"
#include "db/TuvoDB.h"
#include "db/TuvoSavepoint.h"
#include "db/TuvoUtil.h"

#include <QCoreApplication>
#include <QDebug>

#include <cstring>

namespace {

/** Marks of an E row that flag a stored or imported judgement as summary form. */
bool isSummaryMarker(const MarkRecord &row)
{
    return row.X == 25 && row.W == 9 && row.S == 19 && row.O == 64;
}

/** In summary form X and W of an exercise row hold the deducted hundredths, high byte first. */
int summaryValue(const MarkRecord &row)
{
    return 256 * row.X + row.W;
}

qint64 secondsOf(const QDateTime &time)
{
    return time.isValid() ? time.toSecsSinceEpoch() : 0;
}

/** 0 seconds stands for a judgement that was never stored. */
QDateTime timeOf(qint64 seconds)
{
    return seconds == 0 ? QDateTime() : QDateTime::fromSecsSinceEpoch(seconds);
}

/**
 * The judgements of one sheet in the competition; false, with the reason in
 * the database, when they cannot be read. Without a sheet nothing is read:
 * the filter would select the judgements of every sheet, and an absence
 * could neither be recorded nor taken back.
 */
bool judgementsOfSheet(TuvoDB *db, int wbId, int wettId, ACJudgementList &list)
{
    if (!db || wbId <= 0) {
        if (db)
            db->setError(DB_INVALID_INDEX);
        return false;
    }
    const JudgementFilter filter(0, wbId, wettId);
    return getJudgement(db, list, &filter);
}

} // namespace

QString ACJudgementData::tooManyTacticalText()
{
    return QCoreApplication::translate(
        "ACJudgementData", "Mehr als neun Zeilen mit taktischen Punkten können nicht gespeichert werden.");
}

ACJudgementData::ACJudgementData()
{
    clear();
}

ACJudgementData::ACJudgementData(const Wertung_t &w)
{
    ID = w.ID;
    WbID = w.WbID;
    WettID = w.WettID;
    Startnummer = w.Startnummer;
    timeStamp = timeOf(w.timeStamp);
    State = w.State;
    Gericht = w.Gericht;
    Ansager = fromUtf8OrLatin1(w.Ansager, static_cast<int>(strnlen(w.Ansager, sizeof w.Ansager)));
    Schreiber = fromUtf8OrLatin1(w.Schreiber, static_cast<int>(strnlen(w.Schreiber, sizeof w.Schreiber)));
    Obmann = fromUtf8OrLatin1(w.Obmann, static_cast<int>(strnlen(w.Obmann, sizeof w.Obmann)));
    AbzugSchw = w.AbzugSchw;
    AbzugAusf = w.AbzugAusf;
    times.total = w.Zeit;
    for (int k = 1; k <= 6; ++k)
        times.setMark(k, w.Minute[k - 1]);

    auto takeRow = [](MarkRecord &row, const WertungRow_t &from) {
        row.X = from.X;
        row.W = from.W;
        row.S = from.S;
        row.O = from.O;
        row.P = from.P;
    };
    takeRow(marks[0], w.Anfang);
    for (int r = 1; r <= 30; ++r)
        takeRow(marks[r], w.Uebung[r - 1]);
    takeRow(marks[31], w.Ende);
    // Only exercise rows take tactical marks back; other entries are free or foreign.
    for (const WertungTaktisch_t &entry : w.Taktisch) {
        if (entry.LfdNr >= 1 && entry.LfdNr <= 30) {
            marks[entry.LfdNr].taktCount = entry.Anzahl;
            marks[entry.LfdNr].taktPoints = static_cast<uint16_t>(entry.Punkte);
        }
    }
}

ACJudgementData ACJudgementData::fromWertung(const Wertung_t &wertung)
{
    return ACJudgementData(wertung);
}

void ACJudgementData::clear()
{
    ID = 0;
    WbID = 0;
    WettID = 0;
    Startnummer = 0;
    Gericht = 0;
    State = 0;
    AbzugSchw = 0;
    AbzugAusf = 0;
    timeStamp = QDateTime();
    for (MarkRecord &row : marks)
        row.clear();
    Ansager = QString();
    Schreiber = QString();
    Obmann = QString();
    times = ACJudgementTimes();
}

bool ACJudgementData::operator==(const ACJudgementData &other) const
{
    return WbID == other.WbID && ID == other.ID && WettID == other.WettID && Startnummer == other.Startnummer
        && timeStamp == other.timeStamp && Gericht == other.Gericht && State == other.State
        && AbzugSchw == other.AbzugSchw && AbzugAusf == other.AbzugAusf && marks == other.marks
        && Ansager == other.Ansager && Schreiber == other.Schreiber && Obmann == other.Obmann && times == other.times;
}

bool ACJudgementData::operator==(const Wertung_t &wertung) const
{
    return *this == ACJudgementData(wertung);
}

bool ACJudgementData::isSummaryForm() const
{
    if (isSummaryMarker(marks[31]))
        return true;
    const MarkRecord &a = marks[0];
    if (20 * a.X + 50 * a.W + 100 * a.S + 200 * a.O != AbzugAusf)
        return false;
    for (int r = 1; r <= 30; ++r) {
        const MarkRecord &row = marks[r];
        if (row.P != 0) {
            const int v = summaryValue(row);
            if (v <= 0 || v % 10 != 0)
                return false;
        } else if (row.X != 0 || row.W != 0) {
            return false;
        }
    }
    if (AbzugSchw != 0 || AbzugAusf != 0)
        return true;
    return State == StateClosed;
}

MarkRecord ACJudgementData::markTotals() const
{
    MarkRecord sum;
    for (const MarkRecord &row : marks)
        sum += row;
    if (isSummaryForm()) {
        sum.X = marks[0].X;
        sum.W = marks[0].W;
        sum.S = marks[0].S;
        sum.O = marks[0].O;
    }
    sum.P = 0;
    sum.taktCount = 0;
    return sum;
}

int ACJudgementData::taktischePunkte() const
{
    return markTotals().taktPoints;
}

Punkte_t ACJudgementData::result(Punkte_t declared) const
{
    // Summed in 64 bits: the deductions of a foreign file may lie near the int limits.
    return clampToInt(qint64(declared) + taktischePunkte() - AbzugAusf - AbzugSchw);
}

QList<QPair<int, double>> ACJudgementData::getAbzugList() const
{
    QList<QPair<int, double>> list;
    if (!isSummaryForm())
        return list;
    for (int r = 1; r <= 30; ++r) {
        if (marks[r].P != 0)
            list.append(qMakePair(int(marks[r].P), summaryValue(marks[r]) / 100.0));
    }
    return list;
}

void ACJudgementData::toWertung(Wertung_t &w) const
{
    std::memset(&w, 0, sizeof w);
    w.ID = ID;
    w.WbID = WbID;
    w.WettID = WettID;
    w.Startnummer = Startnummer;
    w.State = State;
    w.Gericht = Gericht;
    w.AbzugSchw = AbzugSchw;
    w.AbzugAusf = AbzugAusf;
    w.timeStamp = static_cast<int32_t>(secondsOf(timeStamp));
    toUtf8Buf(w.Ansager, Ansager, sizeof w.Ansager);
    toUtf8Buf(w.Schreiber, Schreiber, sizeof w.Schreiber);
    toUtf8Buf(w.Obmann, Obmann, sizeof w.Obmann);

    auto putRow = [](WertungRow_t &to, const MarkRecord &row) {
        to.X = row.X;
        to.W = row.W;
        to.S = row.S;
        to.O = row.O;
        to.P = row.P;
    };
    putRow(w.Anfang, marks[0]);
    for (int r = 1; r <= 30; ++r)
        putRow(w.Uebung[r - 1], marks[r]);
    putRow(w.Ende, marks[31]);

    w.Zeit = static_cast<uint16_t>(times.total);
    for (int k = 1; k <= 6; ++k)
        w.Minute[k - 1] = times.mark(k);

    int entry = 0;
    for (int r = 0; r < RowCount; ++r) {
        if (marks[r].taktCount == 0)
            continue;
        if (entry == 9) {
            qCWarning(zelmoCompetition, "ACJudgementData::toWertung too many tactical!");
            break;
        }
        w.Taktisch[entry].Punkte = marks[r].taktPoints;
        w.Taktisch[entry].LfdNr = static_cast<uint8_t>(r);
        w.Taktisch[entry].Anzahl = marks[r].taktCount;
        ++entry;
    }
}

Wertung_t ACJudgementData::toWertung() const
{
    Wertung_t w;
    toWertung(w);
    return w;
}

void ACJudgementData::debugPrint() const
{
    qCDebug(zelmoCompetition).nospace() << "ACJudgementData: " << ID << " " << WbID << " " << WettID << " "
                                        << Startnummer;
    qCDebug(zelmoCompetition).nospace() << timeStamp << " jury=" << Gericht << " state=" << State
                                        << " devalDifficulty=" << AbzugSchw << " devalPerformance=" << AbzugAusf;
    qCDebug(zelmoCompetition).nospace() << "Announcer=" << Ansager << " Writer=" << Schreiber << " Chief=" << Obmann;
    for (int r = 0; r < RowCount; ++r) {
        const MarkRecord &m = marks[r];
        qCDebug(zelmoCompetition).nospace().noquote() << "[" << r << "]\t" << m.X << "," << m.W << "," << m.S << ","
                                                      << m.O << "," << m.P << "," << m.taktCount << "," << m.taktPoints;
    }
    QString line = QStringLiteral("Times:  %1").arg(times.total);
    for (int k = 1; k <= 6; ++k)
        line += QStringLiteral("  %1").arg(times.mark(k));
    qCDebug(zelmoCompetition).noquote() << line;
}

bool ACJudgementData::columnValues(QVector<SqlValue> &values) const
{
    QList<int> taktRows;
    for (int r = 0; r < RowCount; ++r) {
        if (marks[r].taktCount != 0)
            taktRows.append(r);
    }
    // Nine tactical slots: more values would only be refused by the database.
    if (taktRows.size() > WertungTaktSlots) {
        qCWarning(zelmoCompetition, "ACJudgementData::sqlInsertUpdate too many tactical!");
        values.clear();
        return false;
    }

    auto value = [this, &taktRows](const WertungColumn &column) -> SqlValue {
        switch (column.field) {
        case WertungField::ID:
            return ID >= 1 ? SqlValue(ID) : SqlValue();
        case WertungField::WbID:
            return SqlValue(WbID);
        case WertungField::WettID:
            return SqlValue(WettID);
        case WertungField::Startnummer:
            return SqlValue(Startnummer);
        case WertungField::TimeStamp:
            return SqlValue(secondsOf(timeStamp));
        case WertungField::State:
            return SqlValue(State);
        case WertungField::Gericht:
            return SqlValue(Gericht);
        case WertungField::Ansager:
            return SqlValue(sqlSafe(Ansager));
        case WertungField::Schreiber:
            return SqlValue(sqlSafe(Schreiber));
        case WertungField::Obmann:
            return SqlValue(sqlSafe(Obmann));
        case WertungField::AbzugSchw:
            return SqlValue(AbzugSchw);
        case WertungField::AbzugAusf:
            return SqlValue(AbzugAusf);
        case WertungField::Mark:
            return SqlValue(marks[column.row].value(column.part));
        case WertungField::TaktRow:
            return SqlValue(column.row < taktRows.size() ? taktRows.at(column.row) : 0);
        case WertungField::TaktCount:
            return SqlValue(column.row < taktRows.size() ? marks[taktRows.at(column.row)].taktCount : 0);
        case WertungField::TaktPoints:
            return SqlValue(column.row < taktRows.size() ? marks[taktRows.at(column.row)].taktPoints : 0);
        }
        return SqlValue(0);
    };

    const QVector<WertungColumn> &columns = wertungColumns();
    values.resize(columns.size());
    for (int i = 0; i < columns.size(); ++i)
        values[i] = value(columns.at(i));
    return true;
}

QString ACJudgementData::sqlInsertUpdate()
{
    QVector<SqlValue> values;
    if (!columnValues(values)) {
        sqlText.clear();
        return sqlText;
    }
    QString sql = QStringLiteral("INSERT OR REPLACE INTO %1 VALUES ( ").arg(QLatin1String(WertungTable));
    const QVector<WertungColumn> &columns = wertungColumns();
    for (int i = 0; i < columns.size(); ++i) {
        if (i > 0)
            sql += QStringLiteral(", ");
        const SqlValue &value = values.at(i);
        switch (value.kind()) {
        case SqlValue::Null:
            sql += QStringLiteral("NULL");
            break;
        case SqlValue::Number:
            sql += QString::number(value.number());
            break;
        case SqlValue::Text:
            sql += sqlQuote(value.text());
            break;
        }
        if (columns.at(i).groupEnd)
            sql += QLatin1Char(' ');
    }
    sql += QStringLiteral(");");
    sqlText = sql;
    return sqlText;
}

void ACJudgementData::stampNow()
{
    // Whole seconds, as the table keeps them, so the record equals its stored row.
    timeStamp = QDateTime::fromSecsSinceEpoch(TimeSource::currentDateTime().toSecsSinceEpoch());
}

int ACJudgementData::insert(TuvoDB *db)
{
    if (!db) {
        dbError = DB_NO_DATABASE;
        return -1;
    }
    if (WbID <= 0) {
        dbError = DB_INVALID_INDEX;
        return -1;
    }
    ID = 0;
    // A store that was refused and is tried again later keeps the time it was judged: a judgement kept over an end
    // must not pass for a later one than those judged after it.
    if (!timeStamp.isValid())
        stampNow();
    QVector<SqlValue> values;
    if (!columnValues(values)) {
        db->setErrorText(tooManyTacticalText());
        dbError = DB_LAYOUT;
        ID = -1;
        return ID;
    }
    // The judgement and its times are one store: a times write that fails
    // (a full disk) must not leave a judgement whose times read back as 0.
    // It takes the file for itself first: a store tried again a few times a
    // second while another program reads the file stops before it writes.
    TuvoSavepoint savepoint(*db, "store_wertung", TuvoSavepoint::Alone);
    if (!savepoint.isOpen()) {
        ID = -1;
        return ID;
    }
    if (!db->exec(wertungReplaceStatement(), values, &ID))
        ID = -1;
    if (ID >= 1 && (State == StateBrokenOff || State == StateClosed) && !times.store(db, ID))
        ID = -1;
    if (ID >= 1 && !savepoint.commit())
        ID = -1;
    return ID;
}

bool ACJudgementData::update(TuvoDB *db)
{
    if (ID <= 0) {
        dbError = DB_INVALID_INDEX;
        if (db)
            db->setError(DB_INVALID_INDEX);
        return false;
    }
    if (!db) {
        dbError = DB_NO_DATABASE;
        return false;
    }
    QVector<SqlValue> values;
    if (!columnValues(values)) {
        db->setErrorText(tooManyTacticalText());
        dbError = DB_LAYOUT;
        return false;
    }
    TuvoSavepoint savepoint(*db, "store_wertung", TuvoSavepoint::Alone);
    if (!savepoint.isOpen())
        return false;
    // The row is changed in place: its sheet and so its index entry stay as they are.
    int changed = 0;
    if (!db->exec(wertungUpdateStatement(), values, nullptr, &changed))
        return false;
    // No row of this ID on this sheet (deleted meanwhile, or the record names
    // another sheet): the whole record is written under its ID.
    if (changed == 0 && !db->exec(wertungReplaceStatement(), values))
        return false;
    if ((State == StateBrokenOff || State == StateClosed) && !times.store(db, ID))
        return false;
    return savepoint.commit();
}

bool ACJudgementData::createTable(TuvoDB *db)
{
    if (!db)
        return false;
    if (!db->tableExists(QLatin1String(WertungTable))) {
        if (!db->exec(wertungSchema().createStatement(wertungCreateColumnCount())))
            return false;
    }
    return upgradeTables(db);
}

bool ACJudgementData::upgradeTables(TuvoDB *db)
{
    if (!db || !db->isOpen() || db->isReadProtected() || db->isWriteProtected())
        return true;
    bool ok = ACJudgementTimes::ensureTable(db);
    QueryResult result;
    db->getColumns(WertungTable, result);
    const QVector<TableColumn> &columns = wertungSchema().columns();
    // Tactical entries come in triples LFD, CNT, PKT after the mark columns.
    for (int entry = 0; entry < WertungTaktSlots; ++entry) {
        const int first = wertungCreateColumnCount() + 3 * entry;
        if (result.names.contains(columns.at(first).name))
            continue;
        for (int i = first; i < first + 3; ++i) {
            const QString sql = wertungSchema().addColumnStatement(columns.at(i).name);
            qCDebug(zelmoSql).noquote() << sql;
            ok = db->exec(sql);
            if (!ok)
                return false;
        }
    }
    return ok;
}

bool ACJudgementData::removeById(TuvoDB *db, int id)
{
    if (!db || id == 0)
        return false;
    ACJudgementList found;
    const JudgementFilter filter(id);
    // Without the stored judgement nothing tells whether it belongs to a competition:
    // refuse, and keep the database's reason.
    if (!getJudgement(db, found, &filter))
        return false;
    if (!found.isEmpty()) {
        const ACJudgementData &judgement = found.first();
        if (judgement.WettID != 0 && !judgement.isAbsence()) {
            qCDebug(zelmoCompetition) << "Wettkampf Wertungen können nicht gelöscht werden!";
            return false;
        }
    }
    const bool ok = db->exec(QStringLiteral("DELETE FROM %1 WHERE ID = %2;").arg(QLatin1String(WertungTable)).arg(id));
    if (ok)
        ACJudgementTimes::remove(db, id);
    return ok;
}

bool ACJudgementData::removeAll(TuvoDB *db, int wbId)
{
    if (!db)
        return false;
    // The times are keyed by judgement ID: note the sheet's IDs before they go.
    QList<int> ids;
    if (wbId > 0) {
        ACJudgementList list;
        const JudgementFilter filter(0, wbId, -1);
        getJudgement(db, list, &filter);
        for (const ACJudgementData &judgement : qAsConst(list))
            ids.append(judgement.ID);
    }
    // A savepoint, so a caller's open transaction (the team conversion of an
    // older file clears absence records) neither refuses nor loses this delete.
    TuvoSavepoint savepoint(*db, "delete_wertung");
    if (!savepoint.isOpen())
        return false;
    QString sql = QStringLiteral("DELETE FROM %1").arg(QLatin1String(WertungTable));
    if (wbId > 0)
        sql += QStringLiteral(" WHERE WbID = %1").arg(wbId);
    if (!db->exec(sql))
        return false;
    if (wbId <= 0) {
        if (!db->exec(QStringLiteral("DELETE FROM %1 ;").arg(QLatin1String(ZeitenTable))))
            return false;
    } else {
        for (int id : qAsConst(ids)) {
            if (!ACJudgementTimes::remove(db, id))
                return false;
        }
    }
    if (!savepoint.commit())
        return false;
    db->vacuum();
    return true;
}

bool ACJudgementData::getFinalJudgements(TuvoDB *db, ACJudgementList &list, int wbId, int wettId, int *state)
{
    list.clear();
    if (state)
        *state = 7;
    if (!db || wbId <= 0 || wettId <= 0)
        return false;
    ACJudgementList all;
    const JudgementFilter filter(0, wbId, wettId);
    const bool ok = getJudgement(db, all, &filter);
    for (int jury = 1; jury <= 3; ++jury) {
        const ACJudgementData *best = nullptr;
        for (const ACJudgementData &judgement : qAsConst(all)) {
            if (judgement.Gericht != jury)
                continue;
            // Only a later judgement than the best so far can replace it, and only once finished.
            if (best && !(judgement.timeStamp > best->timeStamp))
                continue;
            if (state)
                *state = judgement.State;
            if (judgement.State == StateClosed || judgement.isAbsence())
                best = &judgement;
        }
        if (best)
            list.append(*best);
    }
    return ok;
}

bool ACJudgementData::removeAbsences(TuvoDB *db, int wbId, int wettId)
{
    ACJudgementList list;
    if (!judgementsOfSheet(db, wbId, wettId, list))
        return false;
    for (const ACJudgementData &judgement : qAsConst(list)) {
        if (judgement.isAbsence() && !removeById(db, judgement.ID))
            return false;
    }
    return true;
}

bool ACJudgementData::setAbsence(TuvoDB *db, int wbId, int wettId, bool certificate)
{
    ACJudgementList list;
    if (!judgementsOfSheet(db, wbId, wettId, list))
        return false;
    for (const ACJudgementData &judgement : qAsConst(list)) {
        if (!judgement.isAbsence())
            return false;
    }
    if (!removeAbsences(db, wbId, wettId))
        return false;
    ACJudgementData absence;
    absence.WbID = wbId;
    absence.WettID = wettId;
    absence.Gericht = 1;
    absence.State = certificate ? StateCertificate : StateAbsent;
    return absence.insert(db) > 0;
}
