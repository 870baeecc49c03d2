// The result lists of the judgement layer: averaged juries, categories and places.

#include "competition/CompetitionLog.h"
#include "competition/StarterClubText.h"
#include "competition/WertungListeDB.h"
#include "db/DbLog.h"

#include "db/TuvoUtil.h"

#include <QDebug>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace {

// Start number of sheets that never get a result record.
const int unrankedStartnummer = 999;

// Positions in a row of the result query.
enum ErgebnisColumn {
    // These positions must follow the SELECT list of ergebnisQuery. ColT1Pkt is the first of the
    // nine tactical columns T1 to T9, which take positions 19 to 27.
    ColWbId = 0,
    ColStartnummer = 1,
    ColWbName = 2,
    ColVereinName = 3,
    ColVerband = 4,
    ColVereinNation = 5,
    ColAufgestellt = 6,
    ColBest = 7,
    ColGender = 8,
    ColDiszi = 9,
    ColAk = 10,
    ColSportlerNation = 11,
    ColVerein = 12,
    ColPrufsumme = 13,
    ColGericht = 14,
    ColState = 15,
    ColTimeStamp = 16,
    ColAbzugSchw = 17,
    ColAbzugAusf = 18,
    ColT1Pkt = 19
};

// m_working is reused from row to row, so the whole field is zeroed first; otherwise a shorter
// text would keep the tail of a longer earlier one.
void copyText(char *field, int size, const QString &text)
{
    std::memset(field, 0, size_t(size));
    copyToUtf8Buf(field, text, size);
}

// Records with start number 0, such as category headers, or with 999 are never appended as
// results.
bool isNumbered(const Ergebnis_t &record)
{
    return record.Startnummer > 0 && record.Startnummer != unrankedStartnummer;
}

/** The result query: every sheet with its club and first athlete, and its judgements in the competition if any. */
QString ergebnisQuery(int wettId, Kategorie_t kategorie, const QString &verband)
{
    QStringList takt;
    for (int k = 1; k <= 9; ++k)
        takt.append(QStringLiteral("wertung.T%1_PKT").arg(k));
    QString sql
        = QStringLiteral("SELECT starter.ID, wertung.Startnummer,  starter.WbName, vereine.Name, vereine.Verband, "
                         "vereine.Nation , starter.aufgestellt, starter.Bestleistung, starter.m_w, starter.Diszi, "
                         "starter.Ak,  sportler.Nation , starter.Verein, starter.Prufsumme, wertung.Gericht, "
                         "wertung.state, wertung.timeStamp, wertung.AbzugSchw, wertung.AbzugAusf, %1 FROM starter, "
                         "vereine, sportler LEFT JOIN wertung ON starter.ID =  wertung.WbID AND wertung.WettID = %2 "
                         "WHERE (vereine.ID = starter.Verein OR starter.Verein = -vereine.ID ) AND sportler.ID = "
                         "starter.s0 ")
              .arg(takt.join(QStringLiteral(", ")) + QLatin1Char(' '))
              .arg(wettId);
    // When the category cannot be split, no category condition is added, so sheets of every
    // category are listed.
    DISZIPLINART keyDiszi = 0;
    Geschlecht keyGender = 0;
    AK keyAk = 0;
    if (splitKategorie(kategorie, keyDiszi, keyGender, keyAk)) {
        sql += QStringLiteral("AND starter.Diszi = %1 ").arg(sqlQuote(QString(QLatin1Char(disziChar(keyDiszi)))));
        sql += QStringLiteral("AND starter.AK = %1 ").arg(sqlQuote(QString(QLatin1Char(akChar(keyAk)))));
        sql += QStringLiteral("AND starter.m_w = %1 ").arg(sqlQuote(QString(QLatin1Char(geschlechtChar(keyGender)))));
    }
    if (!verband.isEmpty())
        sql += QStringLiteral("AND vereine.Verband = %1 ").arg(sqlQuote(verband));
    sql += QStringLiteral("ORDER BY starter.ID;");
    return sql;
}

} // namespace

bool WertungListeDB::getErgebnisListe(
    PtrList<Ergebnis_t> &list, int wettId, DISZIPLINART diszi, AK ak, Geschlecht gender, const QString &verband)
{
    return getErgebnisListe(list, wettId, makeKategorie(diszi, gender, ak), verband);
}

bool WertungListeDB::getErgebnisListe(
    PtrList<Ergebnis_t> &list, int wettId, Kategorie_t kategorie, const QString &verband)
{
    // The start numbers and categories of the previous call must not carry over, so m_working is
    // zeroed. Any first row with a nonzero start number then opens a new sheet.
    QList<int> oocSheets;
    getOOCList(wettId, oocSheets);
    list.clear();
    list.setAutoDelete(true);
    std::memset(&m_working, 0, sizeof(m_working));

    const QString sql = ergebnisQuery(wettId, kategorie, verband);
    qCDebug(zelmoSql) << sql;

    QueryResult result;
    const bool ok = select(sql, result);
    if (!ok) {
        qCDebug(zelmoCompetition) << "getErgebnisListe failed: " << errorText();
    } else {
        clearJuries();
        // previous starts as a value different from the category asked for, so the first row in
        // that category produces a header record.
        Kategorie_t previous = kategorie + 1;
        for (const QStringList &row : result.rows)
            takeErgebnisRow(row, oocSheets, list, previous);
        // The last sheet is still in m_working after the final row and is appended here.
        appendNumberedErgebnis(list);
        if (!list.isEmpty())
            setPlaces(list);
    }
    // Joint-start club names are filled in even after a failed query, which leaves the list empty.
    nameJointStartClubs(list);
    return ok;
}

// Rows arrive ordered by sheet ID. A sheet with several judgements gives one row for each, and all
// of them go into the same working record. When the judgement row has no start number, the sheet's
// start number is looked up; a sheet that still has none is skipped.
void WertungListeDB::takeErgebnisRow(
    const QStringList &row, const QList<int> &oocSheets, PtrList<Ergebnis_t> &list, Kategorie_t &previous)
{
    const auto text = [&row](int column) { return column < row.size() ? row.at(column) : QString(); };
    const auto number = [&text](int column) { return stringToInt(text(column)); };
    const int wbId = number(ColWbId);
    int startnummer = number(ColStartnummer);
    if (startnummer == 0)
        startnummer = getStartnummer(wbId);
    if (startnummer == 0)
        return;
    // A new start number begins the next sheet; rows of the same one continue it.
    if (startnummer != m_working.Startnummer) {
        appendNumberedErgebnis(list);
        clearJuries();
        m_working.Startnummer = startnummer;
        m_working.WbID = wbId;
        m_working.OOC = oocSheets.contains(wbId);
    }
    copyText(m_working.WbName, sizeof(m_working.WbName), text(ColWbName));
    copyText(m_working.VereinName, sizeof(m_working.VereinName), text(ColVereinName));
    copyText(m_working.Verband, sizeof(m_working.Verband), text(ColVerband));
    copyText(m_working.Nation, sizeof(m_working.Nation), text(ColVereinNation));
    m_working.aufgestellt = number(ColAufgestellt);
    m_working.Bestleistung = number(ColBest);
    const Geschlecht gender = geschlechtFromString(text(ColGender));
    const DISZIPLINART diszi = disziFromString(text(ColDiszi));
    const AK ak = akFromString(text(ColAk));
    m_working.Kategorie = makeKategorie(diszi, gender, ak);
    // A header record is fully zeroed apart from its category. With start number 0 it never gets a
    // place, and it stands in the list before the sheet that opened it.
    if (m_working.Kategorie != previous) {
        auto *header = new Ergebnis_t;
        std::memset(header, 0, sizeof(Ergebnis_t));
        header->Kategorie = m_working.Kategorie;
        list.append(header);
        previous = m_working.Kategorie;
    }
    // Singles and pairs ride for the nation of their (first) athlete.
    if (diszi <= 3)
        copyText(m_working.Nation, sizeof(m_working.Nation), text(ColSportlerNation));
    // A negative club ID marks a joint start. For disciplines up to 2 the club name gets the
    // prefix "SG "; for the others the team name stands in place of the club.
    if (number(ColVerein) < 0) {
        if (diszi <= 2)
            copyText(m_working.VereinName, sizeof(m_working.VereinName), QStringLiteral("SG ") + text(ColVereinName));
        else
            copyText(m_working.VereinName, sizeof(m_working.VereinName), QString::fromUtf8(m_working.WbName));
    }
    m_working.Prufsumme = number(ColPrufsumme);
    // The jury number is checked before it becomes an index: the file may hold any number.
    const int gericht = number(ColGericht);
    const int state = number(ColState);
    if (state < ACJudgementData::StateClosed || gericht < 1 || gericht > 3)
        return;
    // Juries 1 to 3 use slots 0 to 2.
    JuryRow &juryRow = m_juries[size_t(gericht - 1)];
    const int timeStamp = number(ColTimeStamp);
    // Only the latest judgement of a jury counts.
    if (timeStamp < juryRow.timeStamp)
        return;
    juryRow.timeStamp = timeStamp;
    juryRow.state = state;
    juryRow.abzugSchw = number(ColAbzugSchw);
    juryRow.abzugAusf = number(ColAbzugAusf);
    // The nine tactical points are kept so that appendErgebnis can add them back to the result.
    for (int k = 0; k < 9; ++k)
        juryRow.taktisch[k] = number(ColT1Pkt + k);
}

// For discipline 2, a club name beginning with "SG" is replaced by the clubs that starterClubText
// lists for the sheet, when the sheet can be read. Header records are walked and logged too.
void WertungListeDB::nameJointStartClubs(PtrList<Ergebnis_t> &list)
{
    for (Ergebnis_t *record : list) {
        DISZIPLINART diszi = 0;
        Geschlecht gender = 0;
        AK ak = 0;
        splitKategorie(record->Kategorie, diszi, gender, ak);
        if (diszi == 2 && std::strncmp(record->VereinName, "SG", 2) == 0) {
            Starter_t starter;
            if (getStarterById(starter, record->WbID)) {
                QString clubs;
                if (starterClubText(*this, starter, clubs))
                    copyText(record->VereinName, sizeof(record->VereinName), clubs);
            }
        }
        qCDebug(zelmoCompetition) << "OOC:" << record->Startnummer << (record->OOC ? "true" : "false");
    }
}

void WertungListeDB::appendNumberedErgebnis(PtrList<Ergebnis_t> &list)
{
    if (isNumbered(m_working))
        appendErgebnis(list);
}

// For each jury, the result is the announced value minus the two deductions plus the tactical
// points. The average adds 1 before the division only when there are several juries: 100 and 97
// give (197 + 1) / 2 = 99, while three juries summing 290 give 291 / 3 = 97.
void WertungListeDB::appendErgebnis(PtrList<Ergebnis_t> &list)
{
    // The sums run in 64 bits: a damaged file may hold any deduction, and the
    // averages are held to the record's range.
    int counted = 0;
    qint64 sum = 0;
    qint64 sumAusf = 0;
    int latest = 0;
    int state = 0;
    // A time stamp of 0 is taken to mean that this jury gave no judgement, and such a jury is not
    // counted.
    for (const JuryRow &jury : m_juries) {
        if (jury.timeStamp == 0)
            continue;
        ++counted;
        qint64 taktisch = 0;
        for (int points : jury.taktisch)
            taktisch += points;
        sum += qint64(m_working.aufgestellt) - (qint64(jury.abzugSchw) + jury.abzugAusf - taktisch);
        sumAusf += jury.abzugAusf;
        latest = std::max(latest, jury.timeStamp);
        if (jury.state >= ACJudgementData::StateClosed)
            state = jury.state;
    }
    int ergebnis = 0;
    int abzugAusf = 0;
    if (counted > 0) {
        ergebnis = clampToInt((sum + (counted > 1 ? 1 : 0)) / counted);
        abzugAusf = clampToInt(sumAusf / counted);
    }
    auto *record = new Ergebnis_t;
    std::memcpy(record, &m_working, sizeof(Ergebnis_t));
    // The last byte of each name is forced to 0, so a field filled to the end still ends in a
    // terminator.
    record->WbName[sizeof(record->WbName) - 1] = 0;
    record->VereinName[sizeof(record->VereinName) - 1] = 0;
    record->Platz = 0;
    record->Ergebnis = ergebnis;
    record->AbzugAusf = abzugAusf;
    record->timeStamp = latest;
    // Special results replace the average: no counted jury gives NoResult, and otherwise the state
    // of the last counted jury with a closed state or higher decides between Certificate and
    // Absent.
    if (counted == 0)
        record->Ergebnis = Ergebnis_t::NoResult;
    else if (state == ACJudgementData::StateCertificate)
        record->Ergebnis = Ergebnis_t::Certificate;
    else if (state == ACJudgementData::StateAbsent)
        record->Ergebnis = Ergebnis_t::Absent;
    list.append(record);
}

// Works category by category: each pass takes the category of the first numbered record still
// without a place, ranks all unplaced records of that category, and ends once none is left. Places
// start at 1, so Platz 0 marks a record not yet ranked.
void WertungListeDB::setPlaces(PtrList<Ergebnis_t> &list)
{
    for (;;) {
        Kategorie_t current = 0;
        for (const Ergebnis_t *record : list) {
            if (record->Startnummer > 0 && record->Platz == 0) {
                current = record->Kategorie;
                break;
            }
        }
        if (current == 0)
            return;
        QList<Ergebnis_t *> ranking;
        for (Ergebnis_t *record : list) {
            if (record->Startnummer > 0 && record->Platz == 0 && record->Kategorie == current)
                ranking.append(record);
        }
        // In competition first, then the higher result, then the smaller execution deduction.
        std::stable_sort(ranking.begin(), ranking.end(), [](const Ergebnis_t *a, const Ergebnis_t *b) {
            if (a->OOC != b->OOC)
                return !a->OOC;
            if (a->Ergebnis != b->Ergebnis)
                return a->Ergebnis > b->Ergebnis;
            return a->AbzugAusf < b->AbzugAusf;
        });
        // Out-of-competition sheets are sorted after the others, and their places continue the
        // same count. Results of 95, 95 and 90 get places 1, 1 and 3.
        int count = 0;
        const Ergebnis_t *previous = nullptr;
        for (Ergebnis_t *record : ranking) {
            ++count;
            // Equal results share a place; the next place skips.
            if (previous && previous->OOC == record->OOC && previous->Ergebnis == record->Ergebnis
                && previous->AbzugAusf == record->AbzugAusf)
                record->Platz = previous->Platz;
            else
                record->Platz = count;
            previous = record;
        }
    }
}
