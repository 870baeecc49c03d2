#ifndef WERTUNGLISTING_H
#define WERTUNGLISTING_H

#include "widgets/TuvoDBListing.h"

#include <QList>
#include <QtGlobal>

class ACJudgementData;
class WertungListeDB;

/**
 * The training judgements of one scoring sheet, one row each: date, execution
 * and difficulty deduction, total deduction, points achieved and routine
 * time. It follows the data file's judgement signals, so a judgement the
 * judging dialog stores shows up or changes at once and a deleted one goes.
 * Only judgements of the shown sheet made outside a competition are listed.
 * What the data file does not give (another program holds it) is no empty
 * list: the rows shown stay as they are.
 */
class WertungListing : public TuvoDBListing
{
    Q_OBJECT

public:
    /** Columns of the rows. */
    enum Column { ColDate = 0, ColExecution, ColDifficulty, ColTotal, ColAchieved, ColTime, ColumnCount };

    WertungListing(QWidget *parent, WertungListeDB *db);

    QString listName() override;
    void languageChanged() override;
    /** Judgements open nowhere from the listing: nothing, false. */
    bool openEntry(int ID, bool copy) override;
    /** Deletes the judgement; a refusal shows the data file's reason. */
    void deleteEntry(int ID) override;
    /**
     * Deletes the judgements within one click's wait and tells one refusal:
     * after a lock of another program the rest is not tried, and their rows stay.
     */
    void deleteEntries(const QList<int> &IDs) override;

    int sheetId() const { return m_wbId; }
    /** The declared points stored with the shown sheet, hundredths (0 when it could not be loaded). */
    quint16 declaredPoints() const { return m_declared; }
    /** The shown sheet's record was read (with its declared points); false for none and for a sheet not found. */
    bool sheetLoaded() const { return m_sheetLoaded; }

public slots:
    void neu() override;
    /**
     * Shows the training judgements of sheet id; none for 0 or less. False,
     * with the sheet and rows shown before, when they could not be read.
     */
    bool selectWb(int id);
    /** Brings the row of judgement ID up to date, adds it or takes it out; 0 lists the sheet anew. */
    void updateItem(int ID);
    /**
     * Writes every row's points again (another decimal separator) from the
     * numbers it shows, without reading the file; check marks and order stay.
     */
    void showPointsAgain();
    /**
     * The judgements whose inputs kept at the program's last end wait for the
     * file: their rows show what the file holds, so they are set in italics
     * and say so in their tips, until the IDs are taken back.
     */
    void showWaiting(const QList<int> &IDs);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    /** Lists the training judgements of the sheet anew; false, with the rows as they were, when not read. */
    bool refill(int wbId);
    /** Deletes one judgement; false with its reason in the file. */
    bool remove(int ID);
    /** Whether the judgement belongs in this list: the shown sheet, made outside a competition. */
    bool belongsHere(const ACJudgementData &judgement) const;
    /** Adds the judgement's row; nothing for a judgement that was never stored. */
    void makeRow(const ACJudgementData &judgement);
    /** Writes the judgement's texts into the row's columns. */
    void fillRow(QTreeWidgetItem *item, const ACJudgementData &judgement);
    /** Sets the row in italics with its tip while its judgement waits (showWaiting), else plainly. */
    void markWaiting(QTreeWidgetItem *item);

    WertungListeDB *m_db;
    int m_wbId = 0;
    quint16 m_declared = 0;
    bool m_sheetLoaded = false;
    QList<int> m_waiting;
};

#endif
