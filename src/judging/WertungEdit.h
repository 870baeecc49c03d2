#ifndef WERTUNGEDIT_H
#define WERTUNGEDIT_H

#include "competition/ACJudgementData.h"
#include "competition/Wertung_t.h"
#include "judging/JudgingSession.h"

#include <QString>
#include <QWidget>

class ACCompetitorSheet;
class ElidedLabel;
class QBoxLayout;
class QLabel;
class QPushButton;
class ReglementDB;
class WertungKeymap;
class WertungListeDB;
class WertungTable;
class ZelmoClock;
struct JudgementSummary;

/**
 * The judging screen's content: the competitor's header, the mark table with
 * the totals under their columns, the result, the routine clock, the
 * on-screen key pad and the buttons to reopen, delete and close. The rules
 * are its JudgingSession's (the sheet, the judgement, the current row, the
 * moves, loading, deleting, the minute marks); the widget shows what the
 * session reports and passes the judge's actions on. A store that fails is
 * shown in red under the key pad's status line until the judgement is in the
 * file; the room of that notice stays reserved, so nothing moves when it goes.
 * A sheet, competition or print that the file refuses is told in a box.
 *
 * The key pad is the event filter of the filter host (the judging dialog), so
 * the judge's keys and wheel turns reach it wherever they arrive.
 */
class WertungEdit : public QWidget
{
    Q_OBJECT

public:
    /**
     * The key pad filters the keys of filterHost (may be null). Neither the
     * data file nor the rule book (may be null) is owned.
     */
    WertungEdit(QWidget *filterHost, QWidget *parent, WertungListeDB *db, ReglementDB *reglement, int sheetId,
        int startnummer, Kampfgericht gericht, int wettId);
    ~WertungEdit() override;

    /** True while the judgement is running (state 1 or 3). */
    virtual bool isEdited();
    /** True while the judgement on screen differs from the file: a store failed and none succeeded since. */
    bool storePending() const { return m_session->storePending(); }
    /** A sheet was read and shows; false when the first load failed (see session()->failureText()). */
    bool hasSheet() const { return m_session->hasSheet(); }
    /** Stores the judgement on screen again; true when it is in the file now. */
    bool retryStore();

    const ACJudgementData &judgement() const;
    int state() const { return judgement().State; }
    JudgingSession *session() const { return m_session; }
    ACCompetitorSheet *sheet() const { return m_session->sheet(); }
    WertungKeymap *keymap() const { return m_keymap; }
    WertungTable *table() const { return m_table; }
    ZelmoClock *clock() const { return m_clock; }

signals:
    void currentUebung(int index);
    void Wertung(Wertung_t wertung, int index);
    void fullWertung(Wertung_t m_Wertung);
    void WertungPrinted();

public slots:
    void languageChanged();
    /** setCompetitorData; a sheet or judgement that cannot be read is told in a box. */
    void setWb(int ID, int Startnummer, int WertungsID);
    void setWb(int ID, int Startnummer);
    void setWb(int ID);
    /**
     * Shows the sheet: a stored judgement (WertungsID above 0) closed, with
     * the sheet taken from the judgement, else a new judgement. Refused
     * (false), with the screen as it was, as JudgingSession::load refuses:
     * while a judgement runs or is not in the file yet, or when the file
     * cannot give the sheet.
     */
    bool setCompetitorData(int ID, int Startnummer, int WertungsID);
    bool setCompetitorData(int ID, int Startnummer);
    bool setCompetitorData(int ID);
    void setKampfgericht(Kampfgericht ID);
    /** The competition of new judgements; one that cannot be read is told in a box and not taken. */
    void setWettID(int ID);
    void setKampfrichter(QString Ansager, QString Schreiber, QString Obmann);
    /** Reopens a closed judgement for correction (state 3) and stores it again. */
    void freigeben();
    void bitteAbschliessen();
    void statusRequest();
    void setWertung(Wertung_t wertung);
    /** Takes over a judgement of the same start number unless the own one runs or is closed. */
    void setJudgement(ACJudgementData judgement);
    void displayUebung(bool on);
    void displayZiffer(bool on);
    /** Prints a closed judgement on its scoring sheet through the printer dialog. */
    void print();
    void setAmpel(bool rot);
    void selectSelectedLineBackground();
    void selectSelectedLineTextcolor();
    /** Deletes the judgement after the question; the window closes afterwards. */
    void loeschen();
    /** A full minute of the routine: the minute row and, from minute 5, the warning colour. */
    void minute(int min);
    void Achtung();
    /** Keeps the clock's time as the routine time. */
    void UhrStopped();
    void handleScroller(bool visible);
    /** Sizes the summary labels to stand under their table columns. */
    void setColWidth();

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildLeftColumn(QBoxLayout *row);
    void buildRightColumn(QBoxLayout *row);
    QLabel *makeLabel(const QString &objectName, Qt::Alignment alignment = Qt::AlignCenter);
    ElidedLabel *makeNameLabel(const QString &objectName);
    void connectSession();
    /** Opens or closes the key pad and the correction button for the state. */
    void updateStatusWidgets(int state);
    void showSummary(const JudgementSummary &summary);
    void showStoreFailure();
    /** Tells, over the window, the session's reason of a failure after the words of what failed. */
    void tellFailure(const QString &what);
    /** Header and exercises of the sheet the session read. */
    void showSheet(int startnummer);
    /** The current row in the middle of the table. */
    void centreCurrentRow();

    JudgingSession *m_session;

    WertungKeymap *m_keymap = nullptr;
    WertungTable *m_table = nullptr;
    ZelmoClock *m_clock = nullptr;
    QLabel *m_startNumber = nullptr;
    ElidedLabel *m_name = nullptr;
    ElidedLabel *m_club = nullptr;
    ElidedLabel *m_category = nullptr;
    QLabel *m_points = nullptr;
    QLabel *m_spacer = nullptr;
    QLabel *m_difficulty = nullptr;
    QLabel *m_totals[4] = {};
    QLabel *m_scrollSpacer = nullptr;
    QLabel *m_result = nullptr;
    QPushButton *m_release = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_close = nullptr;
};

#endif
