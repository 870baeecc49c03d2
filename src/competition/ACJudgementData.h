#ifndef ACJUDGEMENTDATA_H
#define ACJUDGEMENTDATA_H

#include "competition/ACJudgementTimes.h"
#include "competition/MarkRecord.h"
#include "db/Punkte.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVector>

#include <array>

class ACJudgementList;
class SqlValue;
class TuvoDB;
struct Wertung_t;

/**
 * One judgement: what one jury records while one competitor performs the
 * routine of one scoring sheet. Row 0 holds the faults before the first
 * exercise, rows 1 to 30 the exercises, row 31 the faults after the last one.
 * It is a plain value, copied through the judging screen's signals.
 */
class ACJudgementData
{
public:
    /** Rows of marks of every judgement. */
    static const int RowCount = 32;

    /** States of a judgement. */
    enum StateValue {
        StateNew = 0,
        StateRunning = 1,
        StateBrokenOff = 2,
        StateWaiting = 3,
        StateClosed = 4,
        StateCertificate = 5,
        StateAbsent = 6
    };

    ACJudgementData();
    /** The judgement an older record describes. */
    explicit ACJudgementData(const Wertung_t &wertung);
    static ACJudgementData fromWertung(const Wertung_t &wertung);

    /** Zeroes every field; the error code and the last statement are kept. */
    void clear();

    /** Equal data; error code and statement text do not count. */
    bool operator==(const ACJudgementData &other) const;
    bool operator!=(const ACJudgementData &other) const { return !(*this == other); }
    bool operator==(const Wertung_t &wertung) const;
    bool operator!=(const Wertung_t &wertung) const { return !(*this == wertung); }

    bool hasWb() const { return WbID > 0; }
    /** False while marks are being entered (states 1 and 3). */
    bool isNotRunning() const { return State != StateRunning && State != StateWaiting; }
    /** True for the absence records (states 5 and 6), which carry no marks. */
    bool isAbsence() const { return State == StateCertificate || State == StateAbsent; }

    /** True when the judgement keeps only totals (see markTotals). */
    bool isSummaryForm() const;
    /** Fault counts and tactical points over all rows; in summary form the counts of row 0. */
    MarkRecord markTotals() const;
    /** Tactical points of the whole judgement, hundredths: the one reading of the tactical sum. */
    int taktischePunkte() const;
    /**
     * The routine's result in hundredths: the declared points given, plus the
     * tactical points, minus both deductions. Each output passes the declared
     * points it reckons with: the judging screen, both exports and the scoring
     * sheet's first row take the sheet's sum of exercise values, the listing,
     * the scoring sheet's total and the training sheet the points stored with
     * the sheet. The printed sheet shows both, so a list changed since it was
     * declared shows.
     */
    Punkte_t result(Punkte_t declared) const;
    /** In summary form, (percent, deducted points) of each devalued exercise; else empty. */
    QList<QPair<int, double>> getAbzugList() const;

    /** The older record of this judgement (at most nine tactical rows fit). */
    void toWertung(Wertung_t &wertung) const;
    Wertung_t toWertung() const;

    /** Writes the whole record to the debug log. */
    void debugPrint() const;

    /** The refusal text of a judgement with more tactical rows than the table holds. */
    static QString tooManyTacticalText();

    /**
     * The statement that stores this judgement (kept in sqlText). Empty when
     * more than nine rows carry tactical marks: the table has no room for them.
     */
    QString sqlInsertUpdate();
    /**
     * The value of every column of table wertung in stored order, as
     * sqlInsertUpdate writes them (ID NULL when not stored, names cleaned for
     * SQL). False and no values when more than nine rows carry tactical marks.
     */
    bool columnValues(QVector<SqlValue> &values) const;
    /**
     * Stores as a new judgement with a new ID; the ID or -1. Its time stamp is
     * the time it was judged: the one it carries (a first store that was
     * refused and is tried again, a judgement kept at an end and stored by the
     * next start), else now.
     */
    int insert(TuvoDB *db);
    /** Takes now (the time seam's) as the time it was judged, in the whole seconds the table keeps. */
    void stampNow();
    /** Writes a stored judgement over its row; the time stamp stays. */
    bool update(TuvoDB *db);

    /** Creates table wertung (without tactical columns) when missing, then upgradeTables. */
    static bool createTable(TuvoDB *db);
    /** Creates table zeiten when missing and adds the missing tactical columns. */
    static bool upgradeTables(TuvoDB *db);

    /** Deletes one judgement and its times; competition judgements only as absence records. */
    static bool removeById(TuvoDB *db, int id);
    /** Deletes the judgements of one sheet (all sheets for wbId <= 0) and their times. */
    static bool removeAll(TuvoDB *db, int wbId);
    /** The latest finished judgement of each jury; state gets the state of the last candidate. */
    static bool getFinalJudgements(TuvoDB *db, ACJudgementList &list, int wbId, int wettId, int *state);
    /** Deletes the absence records of a sheet in a competition. */
    static bool removeAbsences(TuvoDB *db, int wbId, int wettId);
    /** Replaces the absence records by one new one, unless a real judgement exists. */
    static bool setAbsence(TuvoDB *db, int wbId, int wettId, bool certificate);

    int WbID = 0;
    int WettID = 0;
    int Startnummer = 0;
    /** When the judgement was judged: its first store, or the first try of it; null before. */
    QDateTime timeStamp;
    /** Jury 1, 2 or 3. */
    int Gericht = 0;
    int State = 0;
    /** Total deductions in hundredths. */
    int AbzugSchw = 0;
    int AbzugAusf = 0;
    std::array<MarkRecord, RowCount> marks;
    QString Ansager;
    QString Schreiber;
    QString Obmann;
    ACJudgementTimes times;
    /** Row in table wertung; 0 or less when not stored. */
    int ID = 0;
    /** DBError code of the last failed operation. */
    int dbError = 0;
    /** The last statement built by sqlInsertUpdate. */
    QString sqlText;
};

Q_DECLARE_METATYPE(ACJudgementData)

#endif
