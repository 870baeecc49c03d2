#ifndef JUDGEMENTSCORER_H
#define JUDGEMENTSCORER_H

#include "competition/ACJudgementData.h"
#include "competition/Wertung_t.h"
#include "db/Punkte.h"

#include <QObject>
#include <QString>

class ACCompetitorSheet;
class ReglementDB;
class TuvoDB;
class WertungListeDB;

/** The figures of the summary row under the mark table, ready to show. */
struct JudgementSummary
{
    /** Fault totals over all 32 rows; may exceed the 255 of one row. */
    int x = 0;
    int w = 0;
    int s = 0;
    int o = 0;
    /** Sum of the tactical points of all rows, hundredths. */
    int tactical = 0;
    Punkte_t difficulty = 0;
    Punkte_t execution = 0;
    /** The judgement's result from the sheet's declared points (the sum of its exercises, getAufgestellt). */
    Punkte_t result = 0;
    /** Texts of the labels: counts and difficulty empty when 0, result always shown. */
    QString xText;
    QString wText;
    QString sText;
    QString oText;
    QString difficultyText;
    QString resultText;
};

/**
 * The arithmetic of live judging: it steps the marks of one judgement, works
 * out both deductions and the result after every change, moves the judgement
 * through its states and stores it at once (insert at the first store, update
 * afterwards). The judging screen owns one, passes its table's current row
 * with every step (0 the faults before the first exercise, 1 to 30 the
 * exercises, 31 the faults after the last one, -1 none) and shows what the
 * signals report; the scorer itself knows no widget.
 *
 * Amounts are hundredths of a point. Fault weights: X 20, Welle 50,
 * Strich 100, Kreis 200.
 */
class JudgementScorer : public QObject
{
    Q_OBJECT

public:
    /** Mark rows of a judgement: the A row, 30 exercises, the E row. */
    static const int ARow = 0;
    static const int ERow = 31;
    /** The data file, the rule book (may be null) and the sheet being judged; none is owned. */
    JudgementScorer(WertungListeDB *db, ReglementDB *reglement, ACCompetitorSheet *sheet, QObject *parent = nullptr);
    ~JudgementScorer() override;
    Q_DISABLE_COPY(JudgementScorer)

    /** The judgement being edited; the screen sets names, times and the loaded record through it. */
    ACJudgementData &judgement() { return m_judgement; }
    const ACJudgementData &judgement() const { return m_judgement; }
    void setJudgement(const ACJudgementData &judgement) { m_judgement = judgement; }
    void setSheet(ACCompetitorSheet *sheet) { m_sheet = sheet; }
    void setReglement(ReglementDB *reglement) { m_reglement = reglement; }
    /**
     * Whether the next stores wait for another program's lock, a click's wait
     * at most (TuvoDB::clickWaitMs): not while the file is known to be held,
     * so that a judge's keys never freeze the window; a store that gives up
     * is tried again.
     */
    void setStoreWaits(bool waits) { m_storeWaits = waits; }

    /** Moves the judgement to another state and announces it; no store. */
    void setState(int state);

    /** Steps field 0 X, 1 Welle, 2 Strich or 3 Kreis of the row; counting down from 0 does nothing. */
    void updateAusfuhrung(int row, bool plus, int field);
    void stepX(int row, bool plus) { updateAusfuhrung(row, plus, MarkRecord::FieldX); }
    void stepWelle(int row, bool plus) { updateAusfuhrung(row, plus, MarkRecord::FieldW); }
    void stepStrich(int row, bool plus) { updateAusfuhrung(row, plus, MarkRecord::FieldS); }
    void stepKreis(int row, bool plus) { updateAusfuhrung(row, plus, MarkRecord::FieldO); }
    /** Steps the devaluation of an exercise row through 0, 10, 50 and 100 percent. */
    void stepProzent(int row, bool plus);
    /**
     * Steps the tactical level of an exercise row through the rule book's
     * values; a rule book that cannot be read (another program holds it)
     * refuses the key through refused.
     */
    void stepTaktisch(int row, bool plus);
    /** Closes a judgement whose finish was requested (state 3); nothing in any other state. */
    void abschliessen(int row = -1);
    /** Reopens a closed judgement for correction and stores it again. */
    void freigeben(int row = -1);

    /**
     * Works out both deductions and the result, moves a new judgement with
     * marks to state 1 and, unless noStore, stores it. Reports through the
     * signals; row is the table's current row for wertung.
     */
    void recalculateAndStore(bool noStore, int row = -1);

    /**
     * Inserts a judgement not stored yet, else updates it, waiting for another
     * program's lock as setStoreWaits says; the reason of a failure goes out
     * through storeFailed. Never inside a transaction that someone else opened
     * on the connection: what it wrote would go with that one's rollback, so
     * the store is refused (ownWriteText) until that transaction ended. The
     * first refusal of a run is logged, and the store that ends the run. A
     * judgement not stored yet takes its time stamp at its first try, refused
     * or not: that is the time it was judged, however late the file takes it.
     */
    void store();
    /** The judge gave up the inputs not stored: the next refusal starts a new run in the log. */
    void forgetRefusedStores();
    /**
     * The fault totals of the marks and the execution deduction they give
     * (x, w, s, o and execution of the summary), as the judging screen
     * reckons them after every key: every fault of all 32 rows at its weight.
     */
    static JudgementSummary faultSummary(const ACJudgementData &judgement);
    /** What the judge is told while a write of this program's own holds the connection. */
    static QString ownWriteText();

    /**
     * What the judge is told of a failed store: a lock in a sentence of its
     * own (another program's, or one of this program's), any other failure
     * in the database's words.
     */
    static QString storeFailureText(const TuvoDB &db);

signals:
    /** The marks changed: the table shows all rows anew. */
    void marksChanged(const ACJudgementData &judgement);
    /** The summary row under the table. */
    void summaryChanged(const JudgementSummary &summary);
    /** The state changed; the screen opens or closes the key map and the correction button. */
    void stateChanged(int state);
    /** The judgement was closed: the routine clock stops. */
    void stopClock();
    /** After a recalculation of a judgement that is not closed. */
    void wertung(const Wertung_t &wertung, int index);
    /** After a recalculation of a closed judgement. */
    void fullWertung(const Wertung_t &wertung);
    /**
     * A store failed; the text says why (see storeFailureText). The marks stay
     * in memory and the next change stores again.
     */
    void storeFailed(const QString &reason);
    /** A store succeeded (insert or update). */
    void stored();
    /** A mark was refused; the text says why. */
    void refused(const QString &text);

private:
    /** Totals, deductions and result of the marks as they stand; the deductions go into the judgement. */
    JudgementSummary computeSummary();
    /** Logs the first refusal of a run and tells the judge through storeFailed. */
    void refuseStore(const QString &logged, const QString &told);
    /** The row's mark record, null outside 0 to 31 (with the debug line of the caller). */
    MarkRecord *markRow(int row, int first, int last, const char *caller, int shown);

    WertungListeDB *m_db;
    ReglementDB *m_reglement;
    ACCompetitorSheet *m_sheet;
    ACJudgementData m_judgement;
    bool m_storeWaits = true;
    /** Stores refused since the last one that succeeded. */
    int m_refusedStores = 0;
};

Q_DECLARE_METATYPE(JudgementSummary)

#endif
