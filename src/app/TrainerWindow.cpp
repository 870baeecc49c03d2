#include "app/TrainerWindow.h"

#include "app/AppLog.h"
#include "app/DatabaseFile.h"
#include "app/TrainingMainWindow.h"
#include "db/LanguageRegistry.h"
#include "db/MessageSeam.h"
#include "db/TimeSource.h"
#include "db/TuvoProps.h"
#include "exchange/MeldeImportDialog.h"
#include "judging/KeymapTable.h"
#include "net/HttpEngine.h"
#include "net/HttpUpdateChecker.h"
#include "widgets/ApplicationText.h"
#include "widgets/IconTable.h"
#include "widgets/TuvoAction.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

namespace {

// Each waiting request may name up to a thousand files; a peer sending
// thousands of them must not grow the queue without end.
const int maxQueuedImports = 100;

} // namespace

TrainerWindow::TrainerWindow()
    : ApplicationWindow(QStringLiteral("ZelmoTronvelt"), QStringLiteral("4.3.6"), "TrainingHelp.html", true)
{
    m_DBName = getFullDBName("ZelmoTraining.ldb");
    openDatabase();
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

    m_UpdateTimer = new QTimer(this);
    m_UpdateTimer->setObjectName(QStringLiteral("updateCheckTimer"));
    m_UpdateTimer->setSingleShot(true);
    m_UpdateTimer->setInterval(3000);
    connect(m_UpdateTimer, &QTimer::timeout, m_UpdateChecker, &HttpUpdateChecker::check);
    m_UpdateTimer->start();
}

// The checker outlives the window on purpose: a download it started still
// reports, and main asks it for the installer after the event loop.
TrainerWindow::~TrainerWindow() = default;

void TrainerWindow::openDatabase()
{
    if (!m_DB.open(m_DBName, false)) {
        MessageRequest request;
        request.icon = MessageBox::Critical;
        request.title = windowTitle();
        request.text = m_DB.errorText();
        request.buttons = MessageBox::Abort;
        request.defaultButton = MessageBox::Abort;
        MessageSeam::show(request, this);
    }
    checkDatabaseAccess(this, &m_DB);
}

void TrainerWindow::buildMenus()
{
    new TuvoAction(m_FileMenu, getIcon(23), QStringLiteral("Import ..."), this, SLOT(Import()), QKeySequence(), 10);

    auto *keyMapMenu = new QMenu(QString(), this);
    keyMapMenu->setObjectName(QStringLiteral("keyMapMenu"));
    for (int type : { 0, 1 }) {
        QAction *action = keyMapMenu->addAction(keymapTypeName(type));
        action->setData(type);
    }
    if (!connect(keyMapMenu, SIGNAL(triggered(QAction *)), centralWidget(), SLOT(setKeymap(QAction *))))
        qCWarning(zelmoApp) << "the key-map menu reaches no panel";
    insertMenuSorted(m_SettingsMenu, keyMapMenu, 120);

    m_InternetAction
        = new TuvoAction(m_SettingsMenu, QString(), this, SLOT(switchInternetAccess()), QKeySequence(), 181);
    m_InternetAction->setObjectName(QStringLiteral("internetAccess"));
    m_InternetAction->setCheckable(true);
    m_InternetAction->setChecked(HttpEngine::instance()->internetAccess());
    new TuvoAction(m_SettingsMenu, QString(), m_UpdateChecker, SLOT(dialog()), QKeySequence(), 182);
    m_AboutAction->setData(912);
}

void TrainerWindow::switchInternetAccess()
{
    HttpEngine::instance()->enableHttp();
    // The click toggled the entry already; the answer decides.
    m_InternetAction->setChecked(HttpEngine::instance()->internetAccess());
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
    if (m_Importing)
        return;
    m_Importing = true;
    while (!m_ImportQueue.isEmpty()) {
        const QStringList next = m_ImportQueue.takeFirst();
        for (const QString &entry : next)
            qCDebug(zelmoApp) << "import request:" << entry;
        MeldeImportDialog(false).importRequest(next, &m_DB, &m_Reglement);
    }
    m_Importing = false;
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
    MeldeImportDialog(false).importFile(&m_DB, &m_Reglement, 1, 0, 0);
}
