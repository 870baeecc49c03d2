#ifndef TRAINERWINDOW_H
#define TRAINERWINDOW_H

#include "app/ApplicationWindow.h"
#include "app/TrainingMainWindow.h"
#include "competition/WertungListeDB.h"

#include <QStringList>

class HttpUpdateChecker;
class KeptJudgementStore;
class QAction;
class QActionGroup;
class QLabel;
class TimeSourceTimer;

/**
 * The main window of the training edition: owns the data file for the whole
 * run, shows the training panel, adds the entry-list import, the key-map
 * choice and the update check to the menus, imports the files named on the
 * command line or handed over by a second copy of the program, and starts the
 * first automatic update check three seconds after it was built. Another
 * program that holds the data file while the window is built makes it wait
 * no longer than a click; the settings follow once the file is free, and so
 * do the judgements that the last run kept beside the file at its end
 * (KeptJudgementStore); while they wait, the status bar names them.
 */
class TrainerWindow : public ApplicationWindow, public TrainingPanelHost
{
    Q_OBJECT

public:
    TrainerWindow();
    ~TrainerWindow() override;

    WertungListeDB &database() { return m_DB; }
    HttpUpdateChecker *updateChecker() const { return m_UpdateChecker; }
    QString databaseName() const { return m_DBName; }
    /** Another program held the data file at the start and the user chose to end: nothing else was built. */
    bool endedAtStart() const { return m_endedAtStart; }

public slots:
    /**
     * Brings the window to the front and imports every file of the request.
     * A request that comes while an import runs, the menu's included (its
     * dialogs and its progress window keep the events going), waits in a
     * queue: the requests run one after another, never one inside another.
     */
    void processImportRequest(QStringList request);
    void languageChanged() override;
    void about() override;
    /** One interactive entry-list import; then the requests that came during it. */
    void Import();
    /**
     * "Internetzugriff": switching on asks whether the program may reach the
     * network, switching off asks nothing; the tick shows the stored state.
     */
    void switchInternetAccess();
    /** A key map was chosen in the menu: stored, or told why not; the tick shows the map in force. */
    void keyMapChosen(QAction *action);
    /** Ticks the key map the data file holds. */
    void showKeyMapInForce();

private:
    void importEntries() override { Import(); }
    void showHelp() override { help(); }
    void buildMenus();
    /** Runs the waiting requests one after another, unless an import runs already (it runs them after itself). */
    void runQueuedImports();
    /** Marks an import as running; meanwhile the update checker's answers wait, so no box opens over it. */
    void setImporting(bool on);
    /** Names the kept judgements that wait for the file, and holds them back from printing; nothing once stored. */
    void showKeptJudgementsWaiting(const KeptJudgementStore *kept);

    WertungListeDB m_DB;
    /** Requests that came while an import ran, oldest first. */
    QList<QStringList> m_ImportQueue;
    bool m_Importing = false;
    bool m_endedAtStart = false;
    HttpUpdateChecker *m_UpdateChecker = nullptr;
    TimeSourceTimer *m_UpdateTimer = nullptr;
    QAction *m_InternetAction = nullptr;
    QActionGroup *m_KeyMapGroup = nullptr;
    QLabel *m_KeptNotice = nullptr;
};

#endif
