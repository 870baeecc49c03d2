#ifndef TRAININGMAINWINDOW_H
#define TRAININGMAINWINDOW_H

#include "app/ClickRead.h"
#include "db/Punkte.h"
#include "db/TuvoDBString.h"
#include "widgets/TuvoTouchArea.h"

#include <QList>
#include <QString>

class ACSheetSelector;
class ACTeamData;
class ACTeamSelector;
class DisziplinArtSelector;
class QAction;
class QButtonGroup;
class QEvent;
class QLabel;
class QPainter;
class QPrinter;
class QTabWidget;
class QTimer;
class QToolButton;
class ReglementDB;
class TimeSourceTimer;
class TrainingPanelSession;
class WertungListeDB;
class WertungListing;

/** What the panel's import and help buttons reach in the main window that holds the panel. */
class TrainingPanelHost
{
public:
    virtual ~TrainingPanelHost() = default;
    /** One interactive entry-list import. */
    virtual void importEntries() = 0;
    /** The program's help page. */
    virtual void showHelp() = 0;
};

/**
 * The training panel, the central widget of the training edition's main
 * window: discipline, athlete or team and scoring sheet with its declared
 * points, the sheet's judgements, and the buttons to judge a new routine,
 * edit the sheet, delete judgements, choose the routine music, print,
 * preview and export. It scrolls and zooms as a whole on small touch
 * screens.
 *
 * A main window (parent) that is a TrainingPanelHost gets the clicks of the
 * panel's import and help buttons. What the panel decides (the chosen sheet,
 * key map, music, print form and export kinds) is kept by its
 * TrainingPanelSession; the panel shows it and forwards its buttons there.
 *
 * Another program may hold the data file. No click waits for it longer than
 * TuvoDB::clickWaitMs in all; a click the file refuses is told with the
 * file's refusal and changes nothing: a chooser goes back to the choice
 * whose lists are shown, a list keeps its rows. Lists the file did not give
 * at the start or after a change are read again a few times a second,
 * without waiting, until it gives them.
 */
class TrainingMainWindow : public TuvoTouchArea
{
    Q_OBJECT

public:
    TrainingMainWindow(QWidget *parent, WertungListeDB *db, ReglementDB *reglement);
    ~TrainingMainWindow() override;

    TrainingPanelSession *session() const { return m_Session; }
    /**
     * The judgements whose inputs kept at the last end wait for the file:
     * neither printed nor exported (TrainingPanelSession::holdBack), and
     * marked in the list.
     */
    void holdBack(const QList<int> &judgementIds);

public slots:
    /** Texts the judgement tab again and lists the disciplines of the current rule book. */
    void languageChanged();
    void printAll();
    void previewAll();
    /** The sheet's points and the editor button as the session holds them after choosing the sheet. */
    void selectedWbChanged(int WbID);
    /** Opens the sheet editor; a judged sheet opens as a copy after a notice. */
    void editWb();
    /** "Neue Wertung": judges a routine of the chosen sheet in the judging dialog. */
    void Wertung();
    void delSelected();
    void Export();
    /** The judging dialog's key map from now on: the action's data (0 Zelmo, 1 Gorlax), stored; a refusal is told. */
    void setKeymap(QAction *action);
    /**
     * Paints the chosen sheet with the selected judgements, in the form chosen
     * by the print-form buttons. When the file refuses a read nothing at all
     * is painted (no job starts) and the refusal is told.
     */
    void printPreview(QPrinter *printer);
    /** The judging clock started: the routine music plays when it is chosen. */
    void playMusic();
    /** Shows whether the chosen athlete or team has a music file. */
    void setMusic();
    void selectMusic();
    void writeMusicFile(QString filename);
    QString readMusicFile();
    /** Sheets, teams or athletes changed in the data file: the lists are read again soon, once per burst. */
    void entriesChanged();
    /**
     * While an import runs (with its summary box up) the lists are not read: the read after a change waits
     * until the hold ends and the run has given back its memory.
     */
    void holdRereads(bool held);
    /** The decimal separator changed: the declared points and the judgement list show it at once. */
    void showPointsAgain();
    /** The name format changed: the athletes and teams are listed under their names written anew. */
    void showNamesAgain();

protected:
    void changeEvent(QEvent *event) override;

private:
    /** Shows the session's chosen sheet: its declared points and whether it can be edited. */
    void showChosenSheet();
    /** How much of the athlete list listEntries lists. */
    enum Extent {
        WholeList,
        /**
         * What the first picture shows: the athlete listed first with the
         * lists under it, the box's other rows later (listLateEntries).
         */
        FirstEntry,
        /** The whole list behind the athlete listed first, which stays chosen without being read again. */
        LateRows
    };

    QWidget *buildUpperGrid();
    QWidget *buildPrintBox();
    QWidget *buildButtonColumn(QWidget *window);
    /** Tells the user, over the window in front, why the music does not play. */
    void tellMusicFailed(const QString &file, const QString &reason);
    void followEntries();
    /**
     * Reads the athlete or team list, the sheets and the points again, keeping
     * the choice that still exists; whether the file gives reads is asked
     * waiting for another program's lock as a click does or not at all, the
     * lists are read as a click reads them (listEntries). Refused, the lists
     * stay and are read again a little later.
     */
    void rereadEntries(ClickRead::Wait wait);
    /**
     * Lists the athletes and teams of the discipline, read a piece at a time
     * with the file free between two pieces (MeldeListeDB::getLineUps), and
     * the lists under the chosen one in one read. False, with the file's
     * refusal and nothing changed, when the file did not give the athletes.
     * A list under them that the file refused is asked for again soon, its
     * refusal kept in m_LateRefusal.
     */
    bool listEntries(DISZIPLINART diszi, ClickRead::Wait wait, QString *refusal, Extent extent = WholeList);
    /**
     * The athletes behind the one the start listed first (FirstEntry), once
     * the window stands on the screen or the user reaches the box's rows. A
     * file that refuses them leaves the box as it is, asked again soon.
     */
    void listLateEntries();
    /**
     * The choosers' choices, each with the lists under it, in one read of the
     * file; the athletes of a discipline as listEntries reads them.
     */
    void disziChosen(DISZIPLINART diszi);
    void teamChosen(const ACTeamData &team);
    void sheetChosen(int sheetId);
    /**
     * Tells a refused choice, unless the panel is being built or lists the
     * athletes (listEntries): then it is asked for again soon and kept.
     */
    void tellRefusedChoice(const QString &refusal);
    /** The rule book's names of the disciplines in the discipline chooser, unless they are listed already. */
    void listDisciplines();
    /** No selected judgement is held back (TrainingPanelSession::holdBack); else that is told. */
    bool selectionPrintable();
    /**
     * The chosen sheet can be read now, with its exercises from the rule book;
     * else the refusal of the data file or of the rule book is told.
     */
    bool sheetAnswers();

    WertungListeDB *m_DB;
    ReglementDB *m_Reglement;
    QTabWidget *m_Tabs = nullptr;
    WertungListing *m_Listing = nullptr;
    QButtonGroup *m_PrintType = nullptr;
    DisziplinArtSelector *m_Diszi = nullptr;
    ACTeamSelector *m_Team = nullptr;
    ACSheetSelector *m_WbSelector = nullptr;
    QToolButton *m_EditButton = nullptr;
    QToolButton *m_MusicButton = nullptr;
    QLabel *m_Punkte = nullptr;
    /** Asks again for the lists a held file refused. */
    TimeSourceTimer *m_RereadTimer = nullptr;
    /** The read of the lists after a burst of the file's announcements; made at the first. */
    QTimer *m_RereadSoon = nullptr;
    TrainingPanelSession *m_Session = nullptr;
    /** The panel is being built: lists the file refuses are read later, nothing is told. */
    bool m_Starting = true;
    /** The athletes are being listed (listEntries): a list under them that the file refuses is read later. */
    bool m_Rereading = false;
    /** An import runs: a change noted now is read when it is over (holdRereads). */
    bool m_RereadHeld = false;
    bool m_RereadWanted = false;
    /** Why the file refused a list under the athletes during listEntries; empty when it gave them all. */
    QString m_LateRefusal;
    /** The disciplines the chooser lists, as the rule book gave them. */
    QList<TuvoDBString> m_ListedDisciplines;
};

#endif
