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
class TimeSourceTimer;
class TuvoLockWatch;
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
 *
 * Another program may hold the data file. A read it stops is a failure, never
 * an empty sheet or judgement, and no action waits on the file longer than a
 * click may (TuvoDB::clickWaitMs). Once a store was refused, the judge's keys
 * change the judgement in memory without waiting, and the store is tried
 * again a few times a second, without waiting, until the file takes it (a
 * try that another program's lock refuses, a reader's too, ends before it
 * writes anything, and logs nothing); the
 * same while a write of someone else's is open on the connection, which a
 * store never joins. At the end of the program a judgement the file did not
 * take is kept beside it (KeptJudgements) for the next start.
 */
class JudgingSession : public QObject
{
    Q_OBJECT

public:
    /** How often a refused store is tried again while another program holds the file, in milliseconds. */
    static constexpr int storeRetryMs = 250;

    /** Neither the data file nor the rule book (may be null) is owned. */
    JudgingSession(
        WertungListeDB *db, ReglementDB *reglement, Kampfgericht gericht, int wettId, QObject *parent = nullptr);
    ~JudgingSession() override;
    Q_DISABLE_COPY(JudgingSession)

    /** The routine clock whose time the judgement takes; not owned, may be null. */
    void setClock(RoutineClock *clock);
    RoutineClock *clock() const { return m_clock; }

    WertungListeDB *database() const { return m_db; }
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
     * (false) while a judgement runs, while inputs of the judgement shown
     * are not in the file, and for a stored judgement whose inputs kept at
     * the last end wait for the file (KeptJudgementStore::holdsBack). Everything is read before anything shows: when
     * the sheet, its line-up or the judgement cannot be read (another program holds the file, or it is missing), or the
     * rule book does not give the sheet's exercises (another program holds it), the session stays as it was and
     * failureText() tells why.
     */
    bool load(int sheetId, int startnummer, int wertungsId);
    /** True once a sheet was loaded: without one there is nothing to score. */
    bool hasSheet() const { return m_hasSheet; }
    /**
     * Takes over a judgement of the same start number unless the own one runs
     * or is closed, or no sheet is loaded; false when refused.
     */
    bool takeOver(const ACJudgementData &judgement);
    /** Lets the sheet's texts follow the language; the line-up read at the load stays. */
    void reloadTexts();

    void setKampfgericht(Kampfgericht gericht);
    /**
     * The competition of new judgements; the sheets are seen at its date.
     * False, with the sheets' competition as it was, when it could not be read
     * (failureText() tells why).
     */
    bool setWettID(int wettId);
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
     * Removes the stored judgement, both steps in one savepoint, waiting for
     * another program no longer than a click may, and ends it (state 2); with
     * a jury number a new judgement of the sheet shown follows, in training
     * ended() tells the window to close. Inputs not stored yet go with it.
     * False, with the file and the judgement as they were, when the file
     * refused: see failureText().
     */
    bool deleteJudgement();
    /**
     * What the user is told of the last failed load, competition change,
     * delete or print: the in-use sentence when another program held the file.
     */
    QString failureText() const { return m_failureText; }

    /** A closed judgement (neither running nor new) can be printed. */
    bool isPrintable() const;
    /**
     * Prints the judgement on its scoring sheet with the painter; the number
     * of pages, or -1 when a read on the way failed (see failureText()).
     */
    int printJudgement(QPainter *painter);

    /** True while the judgement differs from the file: a store failed and none succeeded since. */
    bool storePending() const { return !m_storeFailure.isNull(); }
    /** The reason of the last failed store; null once a store succeeded. */
    QString storeFailure() const { return m_storeFailure; }
    /**
     * Stores the judgement again, waiting a click's wait for another
     * program's lock (the judge waits for the answer); true when it is in the
     * file now.
     */
    bool retryStore();
    /** The same at the end of the program: the usual wait (TuvoWork), a click's wait when ended from outside. */
    bool storeAtTheEnd();
    /**
     * Keeps what the file did not take beside the data file for the next
     * start (KeptJudgements), with what the file held of the judgement at its
     * last store; nothing is pending afterwards. True when nothing was pending
     * or it was kept; false when it could be kept nowhere (it went to standard
     * error then, see KeptJudgements::keep).
     */
    bool keepUnstored();
    /** The judge gave up the inputs not stored: they are tried no more. */
    void dropUnstored();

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
    /**
     * Nothing waits to be stored any more: a store succeeded after a failed
     * one, or the unstored judgement was deleted.
     */
    void storeRecovered();
    /** The judgement was deleted in training: the session is over. */
    void ended();

private:
    void setMarkBackground(const QColor &colour);
    /** Shows the loaded sheet from the A row with the stored judgement closed, or (null) a new judgement. */
    void showJudgement(int startnummer, const ACJudgementData *stored);
    /**
     * A load that failed: a lock of the data file that the watch saw is told
     * as such, else the reason given (a missing record, a held rule book).
     */
    bool refuseLoad(const TuvoLockWatch &watch, const QString &otherwise);
    /** Tries the refused store again without waiting; stops once nothing waits to be stored. */
    void retryPendingStore();
    /** Nothing waits to be stored any more: no notice, no retries. */
    void forgetStoreFailure();
    /** Who is judged, as the judge knows them: the athletes of the line-up, else the team's name. */
    QString starterText() const;

    WertungListeDB *m_db;
    ReglementDB *m_reglement;
    Kampfgericht m_gericht;
    int m_wettId;
    QString m_obmann;
    std::unique_ptr<ACCompetitorSheet> m_sheet;
    JudgementScorer *m_scorer;
    RoutineClock *m_clock = nullptr;
    TimeSourceTimer *m_retry;
    /** The judgement as the file holds it after its last store or load; ID 0 when the file holds none. */
    ACJudgementData m_inFile;
    bool m_hasSheet = false;
    int m_currentRow = 0;
    QString m_storeFailure;
    QString m_failureText;
    QColor m_markBackground;
};

#endif
