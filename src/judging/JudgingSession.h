#ifndef JUDGINGSESSION_H
#define JUDGINGSESSION_H

#include "competition/ACJudgementData.h"
#include "competition/Wertung_t.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <memory>

class ACCompetitorSheet;
class JudgementScorer;
class QPainter;
class ReglementDB;
class RoutineClock;
class WertungListeDB;

/** The jury number of a judgement: 1 to 3, 0 in training. */
using Kampfgericht = int;

/**
 * One judging session without a window: the scoring sheet, the judgement
 * being edited through its scorer, the current row the judge's keys act on
 * (0 the A row, 1 to 30 the exercises, 31 the E row), the moves between the
 * exercises, loading a sheet or a stored judgement, taking over a judgement
 * from elsewhere, deleting the stored judgement, the minute marks of the
 * routine clock and whether the last store failed. The judging screen shows
 * what the signals report and passes the judge's actions on.
 */
class JudgingSession : public QObject
{
    Q_OBJECT

public:
    /** Neither the data file nor the rule book (may be null) is owned. */
    JudgingSession(
        WertungListeDB *db, ReglementDB *reglement, Kampfgericht gericht, int wettId, QObject *parent = nullptr);
    ~JudgingSession() override;
    Q_DISABLE_COPY(JudgingSession)

    /** The routine clock whose time the judgement takes; not owned, may be null. */
    void setClock(RoutineClock *clock);
    RoutineClock *clock() const { return m_clock; }

    JudgementScorer *scorer() const { return m_scorer; }
    ACCompetitorSheet *sheet() const { return m_sheet.get(); }
    const ACJudgementData &judgement() const;
    int state() const { return judgement().State; }
    /** True while the judgement is running (state 1 or 3). */
    bool isEdited() const { return !judgement().isNotRunning(); }
    Kampfgericht gericht() const { return m_gericht; }

    /** The row the judge's keys act on. */
    int currentRow() const { return m_currentRow; }
    /** Makes the row current; announced when it changes. */
    void setCurrentRow(int row);

    /**
     * Shows the sheet: a stored judgement (WertungsID above 0) closed, with
     * the sheet taken from the judgement, else a new judgement. Refused
     * (false) while a judgement runs.
     */
    bool load(int sheetId, int startnummer, int wertungsId);
    /** Takes over a judgement of the same start number unless the own one runs or is closed; false when refused. */
    bool takeOver(const ACJudgementData &judgement);
    /** Reads the sheet's line-up again, so its texts follow the language. */
    void reloadTexts();

    void setKampfgericht(Kampfgericht gericht);
    void setWettID(int wettId);
    void setKampfrichter(const QString &ansager, const QString &schreiber, const QString &obmann);

    /** Next (plus) or previous exercise, skipping empty slots; past the E row the finish is requested. */
    void stepUebung(bool plus);
    void stepX(bool plus);
    void stepWelle(bool plus);
    void stepStrich(bool plus);
    void stepKreis(bool plus);
    void stepProzent(bool plus);
    void stepTaktisch(bool plus);
    void abschliessen();
    /** Reopens a closed judgement for correction (state 3) and stores it again. */
    void freigeben();
    /** Announces the own judgement through fullWertung. */
    void statusRequest();

    /** A full minute of the routine: the minute row and, from minute 5, the late colour. */
    void minute(int min);
    /** 15 seconds before the end of the routine. */
    void achtung();
    /** Keeps the clock's time as the routine time. */
    void routineStopped();

    /** Deleting a judgement that has marks asks the judge first. */
    bool deleteNeedsQuestion() const { return judgement().State != ACJudgementData::StateNew; }
    /**
     * Removes the stored judgement, both steps in one savepoint, and ends it
     * (state 2); with a jury number a new judgement of the same sheet follows,
     * in training ended() tells the window to close. False, with the file and
     * the judgement as they were, when the file refused: see failureText().
     */
    bool deleteJudgement();
    /** The file's reason of the last failed delete. */
    QString failureText() const { return m_failureText; }

    /** A closed judgement (neither running nor new) can be printed. */
    bool isPrintable() const;
    /** Prints the judgement on its scoring sheet with the painter; the number of pages. */
    int printJudgement(QPainter *painter);

    /** True while the judgement differs from the file: a store failed and none succeeded since. */
    bool storePending() const { return !m_storeFailure.isNull(); }
    /** The reason of the last failed store; null once a store succeeded. */
    QString storeFailure() const { return m_storeFailure; }
    /** Stores the judgement again; true when it is in the file now. */
    bool retryStore();

    /** The background of the mark columns the clock's events ask for; white for a new sheet. */
    QColor markBackground() const { return m_markBackground; }

signals:
    /** A sheet was read: header and exercises show anew. */
    void sheetLoaded(int startnummer);
    void currentRowChanged(int row);
    /** The judge moved to the current row: the screen shows it in the middle. */
    void currentUebung(int row);
    void markBackgroundChanged(const QColor &colour);
    void wertung(const Wertung_t &wertung, int index);
    void fullWertung(const Wertung_t &wertung);
    /** A store failed; the reason (maybe empty) stays until a store succeeds. */
    void storeFailed(const QString &reason);
    /** The first store that succeeded after a failed one. */
    void storeRecovered();
    /** The judgement was deleted in training: the session is over. */
    void ended();

private:
    void setMarkBackground(const QColor &colour);

    WertungListeDB *m_db;
    ReglementDB *m_reglement;
    Kampfgericht m_gericht;
    int m_wettId;
    QString m_obmann;
    std::unique_ptr<ACCompetitorSheet> m_sheet;
    JudgementScorer *m_scorer;
    RoutineClock *m_clock = nullptr;
    int m_currentRow = 0;
    QString m_storeFailure;
    QString m_failureText;
    QColor m_markBackground;
};

#endif
