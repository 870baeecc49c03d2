#include "app/TrainerWindow.h"

#include "app/AppLog.h"
#include "app/DatabaseFile.h"
#include "app/DebugLog.h"
#include "app/MenuEntry.h"
#include "app/TrainingMainWindow.h"
#include "app/TrainingPanelSession.h"
#include "db/LanguageRegistry.h"
#include "db/MessageSeam.h"
#include "db/TimeSource.h"
#include "db/TuvoProps.h"
#include "exchange/MeldeImportDialog.h"
#include "judging/KeptJudgementStore.h"
#include "judging/KeymapTable.h"
#include "net/HttpEngine.h"
#include "net/HttpUpdateChecker.h"
#include "widgets/ApplicationText.h"
#include "widgets/IconTable.h"
#include "widgets/WindowPlacement.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

namespace {

// Each waiting request may name up to a thousand files; a peer sending
// thousands of them must not grow the queue without end.
const int maxQueuedImports = 100;

} // namespace

TrainerWindow::TrainerWindow()
    : ApplicationWindow(QStringLiteral("ZelmoTronvelt"), QStringLiteral("4.3.6"), "TrainingHelp.html", true)
{
    m_DBName = getFullDBName("ZelmoTraining.ldb");
    m_DataFile = &m_DB;
    if (openDataFile(this, &m_DB, m_DBName) == DataFileOpened::Ended) {
        // Nothing else is built: the program ends without touching the file.
        m_endedAtStart = true;
        return;
    }
    TuvoProps::instance()->setDB(&m_DB);
    setLanguage();

    m_UpdateChecker = new HttpUpdateChecker;
    m_UpdateChecker->offerDownload = true;
    m_UpdateChecker->setLanguageSource([] {
        const LanguagePack &pack = currentLanguage();
        return HttpUpdateChecker::Language { pack.code, pack.fallbackLanguage };
    });
    m_UpdateChecker->setClock([] { return TimeSource::currentDateTime().toSecsSinceEpoch(); });

    auto *panel = new TrainingMainWindow(this, &m_DB, &m_Reglement);
    panel->setFocus(Qt::OtherFocusReason);
    setCentralWidget(panel);

    setWindowIcon(getIcon(87));
    QApplication::setWindowIcon(getIcon(87));
    buildMenus();
    restoreSettings();

    QStringList request = QCoreApplication::arguments();
    if (request.size() > 1) {
        request.removeFirst();
        request.removeDuplicates();
        processImportRequest(request);
    }

    // What a judge entered while another program held the file as the last run ended: stored once the file is
    // free, after the window shows where the window manager placed it, so that the store's boxes stand over it.
    auto *kept = new KeptJudgementStore(&m_DB, this, this);
    kept->setObjectName(QStringLiteral("keptJudgements"));
    connect(kept, &KeptJudgementStore::waitingChanged, this, [this, kept] { showKeptJudgementsWaiting(kept); });
    whenWindowPlaced(this, kept, [kept] { kept->start(); });

    m_UpdateTimer = new TimeSourceTimer(this);
    m_UpdateTimer->setObjectName(QStringLiteral("updateCheckTimer"));
    m_UpdateTimer->setSingleShot(true);
    m_UpdateTimer->setInterval(3000);
    connect(m_UpdateTimer, &TimeSourceTimer::timeout, m_UpdateChecker, &HttpUpdateChecker::check);
    m_UpdateTimer->start();
}

// The checker outlives the window on purpose: a download it started still
// reports, and main asks it for the installer after the event loop.
TrainerWindow::~TrainerWindow() = default;

void TrainerWindow::buildMenus()
{
    menuEntry(m_FileMenu, getIcon(23), QStringLiteral("Import ..."), this, &TrainerWindow::Import, QKeySequence(), 10);

    auto *panel = qobject_cast<TrainingMainWindow *>(centralWidget());
    auto *keyMapMenu = new QMenu(QString(), this);
    keyMapMenu->setObjectName(QStringLiteral("keyMapMenu"));
    // One map is active at a time; its entry carries the tick, as the decimal separator's does.
    m_KeyMapGroup = new QActionGroup(keyMapMenu);
    m_KeyMapGroup->setExclusive(true);
    for (int type : { 0, 1 }) {
        QAction *action = keyMapMenu->addAction(keymapTypeName(type));
        action->setData(type);
        action->setCheckable(true);
        m_KeyMapGroup->addAction(action);
    }
    showKeyMapInForce();
    if (panel) {
        connect(keyMapMenu, &QMenu::triggered, this, &TrainerWindow::keyMapChosen);
        // Settings a held file gave late: the map is ticked anew.
        connect(TuvoProps::instance(), &TuvoProps::settingsRead, this, &TrainerWindow::showKeyMapInForce);
        // Points and names already shown take a new separator or name format at once.
        connect(this, &ApplicationWindow::dezimalTrennerChanged, panel, &TrainingMainWindow::showPointsAgain);
        connect(this, &ApplicationWindow::nameFormatChanged, panel, &TrainingMainWindow::showNamesAgain);
    } else {
        qCWarning(zelmoApp) << "the key-map menu reaches no panel";
    }
    insertMenuSorted(m_SettingsMenu, keyMapMenu, 120);

    m_InternetAction = menuEntry(
        m_SettingsMenu, QIcon(), QString(), this, &TrainerWindow::switchInternetAccess, QKeySequence(), 181);
    m_InternetAction->setObjectName(QStringLiteral("internetAccess"));
    m_InternetAction->setCheckable(true);
    m_InternetAction->setChecked(HttpEngine::instance()->internetAccess());
    menuEntry(m_SettingsMenu, QIcon(), QString(), m_UpdateChecker, &HttpUpdateChecker::dialog, QKeySequence(), 182);
    m_AboutAction->setData(912);
}

void TrainerWindow::showKeptJudgementsWaiting(const KeptJudgementStore *kept)
{
    // Until their inputs are in, those judgements are not printed or exported as if they were final.
    if (auto *panel = qobject_cast<TrainingMainWindow *>(centralWidget()))
        panel->holdBack(kept->waitingIds());
    const QStringList waiting = kept->waitingJudgements();
    // The window grows by the status bar and shrinks back, so the panel keeps its room and shows no scroll bars.
    const bool shown = m_KeptNotice && statusBar()->isVisible();
    if (waiting.isEmpty()) {
        if (shown) {
            const int height = statusBar()->height();
            statusBar()->hide();
            resize(width(), this->height() - height);
        }
        return;
    }
    if (!m_KeptNotice) {
        m_KeptNotice = new QLabel(this);
        m_KeptNotice->setObjectName(QStringLiteral("keptJudgementsWaiting"));
        m_KeptNotice->setWordWrap(true);
        statusBar()->addWidget(m_KeptNotice, 1);
    }
    // A line or two: the bar of a hundred judgements waiting would take the window's room; all are in the tip.
    const int shownNames = 5;
    QString names = QStringList(waiting.mid(0, shownNames)).join(QStringLiteral("; "));
    if (waiting.size() > shownNames)
        names += tr(" und %1 weitere").arg(waiting.size() - shownNames);
    // A lock passes by itself; any other refusal (a full disk, a read-only file) is named for the user to mend.
    // A file opened for reading only is not tried again in this run: the bar says when they will be stored.
    if (kept->waitsForAWritableStart()) {
        m_KeptNotice->setText(tr("%1 Die beim letzten Beenden nicht gespeicherten Eingaben werden beim nächsten "
                                 "Start gespeichert, bei dem die Datendatei geschrieben werden kann: %2")
                                  .arg(kept->waitReason(), names));
    } else if (kept->waitsForLock()) {
        m_KeptNotice->setText(tr("Die beim letzten Beenden nicht gespeicherten Eingaben warten darauf, dass die "
                                 "Datendatei frei wird: %1")
                                  .arg(names));
    } else {
        m_KeptNotice->setText(tr("%1 Die beim letzten Beenden nicht gespeicherten Eingaben warten darauf, dass die "
                                 "Datendatei sie annimmt: %2")
                                  .arg(kept->waitReason(), names));
    }
    m_KeptNotice->setToolTip(waiting.join(QLatin1Char('\n')));
    if (shown)
        return;
    statusBar()->show();
    resize(width(), height() + statusBar()->sizeHint().height());
}

void TrainerWindow::keyMapChosen(QAction *action)
{
    if (auto *panel = qobject_cast<TrainingMainWindow *>(centralWidget()))
        panel->setKeymap(action);
    showKeyMapInForce();
}

void TrainerWindow::showKeyMapInForce()
{
    auto *panel = qobject_cast<TrainingMainWindow *>(centralWidget());
    if (!m_KeyMapGroup || !panel)
        return;
    const int inForce = panel->session()->keymap();
    const QList<QAction *> actions = m_KeyMapGroup->actions();
    for (QAction *action : actions)
        action->setChecked(action->data().toInt() == inForce);
}

void TrainerWindow::switchInternetAccess()
{
    // Only switching on is asked about; switching off is always safe.
    HttpEngine *engine = HttpEngine::instance();
    if (engine->internetAccess())
        engine->disableHttp();
    else
        engine->enableHttp();
    // The click has toggled the tick already; it shows what is stored now.
    m_InternetAction->setChecked(engine->internetAccess());
}

void TrainerWindow::processImportRequest(QStringList request)
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    if (request.isEmpty())
        return;
    if (m_ImportQueue.size() >= maxQueuedImports) {
        qCWarning(zelmoApp) << "import request dropped: too many waiting";
        return;
    }
    m_ImportQueue.append(request);
    runQueuedImports();
}

void TrainerWindow::runQueuedImports()
{
    if (m_Importing)
        return;
    setImporting(true);
    while (!m_ImportQueue.isEmpty()) {
        const QStringList next = m_ImportQueue.takeFirst();
        for (const QString &entry : next)
            qCDebug(zelmoApp) << "import request:" << entry;
        // On the disk before the import's dialogs wait for the user: the log then
        // shows what a later copy asked for, also when this one is ended there.
        flushDebugLog();
        MeldeImportDialog(false).importRequest(next, &m_DB, &m_Reglement);
        MeldeImportDialog::giveBackFreedMemory();
    }
    setImporting(false);
}

void TrainerWindow::setImporting(bool on)
{
    m_Importing = on;
    // Called when the run has given back what it freed: the window reads its lists after that.
    if (auto *panel = qobject_cast<TrainingMainWindow *>(centralWidget()))
        panel->holdRereads(on);
    if (m_UpdateChecker)
        m_UpdateChecker->setHeld(on);
}

void TrainerWindow::languageChanged()
{
    ApplicationWindow::languageChanged();
}

void TrainerWindow::about()
{
    showAbout(this,
        tr("Reglement Stand:<b> %1</b> <br><br>Dieses Programm ermöglicht die elektronische Wertung im Training.")
            .arg(m_Reglement.getVersionText().toHtmlEscaped()));
}

void TrainerWindow::Import()
{
    // Requests that come meanwhile (a second copy's, while the chooser or the run's window is up) wait for it.
    if (m_Importing)
        return;
    setImporting(true);
    MeldeImportDialog(false).importFile(&m_DB, &m_Reglement, 1, 0, 0);
    MeldeImportDialog::giveBackFreedMemory();
    setImporting(false);
    runQueuedImports();
}
