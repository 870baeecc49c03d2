/*
 * Main window shell: it sets the application's identity, builds menus whose entries carry a text
 * number as their action data, and on each language change retranslates them from that number,
 * sets the language button and, with a rule book, opens the language's rule book and checks its
 * issue date. Closing asks every TuvoDialog to close; when all agree, a single-shot timer closes
 * all windows, otherwise a second timer warns or tries the close again. A tool-tip event filter
 * owned by the window sits on the whole application until the window is destroyed. setLanguage is
 * called after construction to load the language and, on a first start, ask for it.
 */
#include "app/ApplicationWindow.h"

#include "app/AppLog.h"
#include "app/BuildSettings.h"
#include "app/EndOnSignal.h"
#include "app/LanguageDialog.h"
#include "app/MenuEntry.h"
#include "app/TooltipEater.h"
#include "db/LanguageRegistry.h"
#include "db/MessageSeam.h"
#include "db/TimeSource.h"
#include "db/TuvoProps.h"
#include "db/TuvoUtil.h"
#include "widgets/ApplicationText.h"
#include "widgets/DialogSeam.h"
#include "widgets/HelpViewer.h"
#include "widgets/IconTable.h"
#include "widgets/TuvoDialog.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleFactory>
#include <QSysInfo>
#include <QUrl>

namespace {

// The number kept as the menu action's data is what retranslateMenus later reads to set the menu
// title again in the current language.
QMenu *numberedMenu(QWidget *parent, int id)
{
    auto *menu = new QMenu(applicationText(id), parent);
    menu->menuAction()->setData(id);
    return menu;
}

// retranslateMenus skips separators, so the number given here never turns into text.
QAction *numberedSeparator(QMenu *menu, int id)
{
    QAction *separator = menu->addSeparator();
    separator->setData(id);
    return separator;
}

// The group decides exclusivity; the menu only shows the entry, and the number lets
// retranslateMenus rename it.
QAction *checkableEntry(QMenu *menu, QActionGroup *group, int id)
{
    QAction *action = menu->addAction(applicationText(id));
    action->setData(id);
    action->setCheckable(true);
    group->addAction(action);
    return action;
}

} // namespace

// withReglement decides whether a language change opens a rule book and is passed on to the
// language dialog.
ApplicationWindow::ApplicationWindow(
    const QString &name, const QString &version, const char *helpFile, bool withReglement)
    : QMainWindow(nullptr), m_withReglement(withReglement)
{
    QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus, false);
    setObjectName(QStringLiteral("%1 - Qt").arg(name));
    // Without a help file the name gives it, e.g. name "ViLo" yields "ViLoHelp.html".
    m_HelpFile = helpFile ? QString::fromUtf8(helpFile) : name + QStringLiteral("Help.html");
    QCoreApplication::setOrganizationName(QStringLiteral("ViLo_Zelmo"));
    QCoreApplication::setOrganizationDomain(QStringLiteral(ZELMO_ORGANISATION_DOMAIN));
    QCoreApplication::setApplicationName(name);
    QCoreApplication::setApplicationVersion(version);
    setWindowTitle(objectName());

    // Being single-shot and fired from the event loop, closeAllWindows runs 100 ms after an
    // accepted close event has returned, not inside it.
    m_closeAllTimer = new TimeSourceTimer(this);
    m_closeAllTimer->setObjectName(QStringLiteral("closeAllTimer"));
    m_closeAllTimer->setSingleShot(true);
    m_closeAllTimer->setInterval(100);
    connect(m_closeAllTimer, &TimeSourceTimer::timeout, qApp, &QApplication::closeAllWindows);
    // A refused close is followed up 500 ms later by tellCloseFailed.
    m_closeFailedTimer = new TimeSourceTimer(this);
    m_closeFailedTimer->setObjectName(QStringLiteral("closeFailedTimer"));
    m_closeFailedTimer->setSingleShot(true);
    m_closeFailedTimer->setInterval(500);
    connect(m_closeFailedTimer, &TimeSourceTimer::timeout, this, &ApplicationWindow::tellCloseFailed);

    // buildMenus creates the language button through createLanguageChooser, so the button check
    // below only holds after this call.
    buildMenus();
    if (m_LanguageButton)
        menuBar()->setCornerWidget(m_LanguageButton, Qt::TopRightCorner);
    // A data file that another program held at the start gives its settings later.
    connect(TuvoProps::instance(), &TuvoProps::settingsRead, this, &ApplicationWindow::followStoredSettings);
}

// The tool-tip filter was created without a parent and installed on the application, so it is
// removed before it is deleted here.
ApplicationWindow::~ApplicationWindow()
{
    if (m_TooltipEater) {
        qApp->removeEventFilter(m_TooltipEater);
        delete m_TooltipEater;
    }
}

// Top-level menus get the numbers 0, 100, 200, 300 and 900, and every entry gets its own number,
// so each title and text can be looked up again on a language change.
void ApplicationWindow::buildMenus()
{
    setMenuBar(new QMenuBar(this));

    m_FileMenu = numberedMenu(this, 0);
    m_FileMenu->setObjectName(QStringLiteral("fileMenu"));
    menuBar()->addMenu(m_FileMenu);
    numberedSeparator(m_FileMenu, 98);
    menuEntry(m_FileMenu, getIcon(21), applicationText(99), qApp, &QApplication::closeAllWindows,
        QKeySequence(QKeySequence::Quit), 99);

    m_SettingsMenu = numberedMenu(this, 100);
    m_SettingsMenu->setObjectName(QStringLiteral("settingsMenu"));
    menuBar()->addMenu(m_SettingsMenu);
    menuEntry(m_SettingsMenu, QIcon(), applicationText(101), this, &ApplicationWindow::chooseFont, QKeySequence(), 101);
    QMenu *styleMenu = numberedMenu(m_SettingsMenu, 103);
    styleMenu->setObjectName(QStringLiteral("styleMenu"));
    // Style entries carry no data, so retranslateMenus leaves the style names as Qt gives them;
    // the choice arrives through the menu's triggered signal.
    const QStringList styles = QStyleFactory::keys();
    for (const QString &style : styles)
        styleMenu->addAction(style);
    connect(styleMenu, &QMenu::triggered, this, &ApplicationWindow::styleSelected);
    m_SettingsMenu->addMenu(styleMenu);
    createLanguageChooser();
    menuEntry(m_SettingsMenu, QIcon(), applicationText(110), this, &ApplicationWindow::chooseLang, QKeySequence(), 110);
    numberedSeparator(m_FileMenu, 109);

    m_NameFormatMenu = numberedMenu(m_SettingsMenu, 140);
    m_NameFormatMenu->setObjectName(QStringLiteral("nameFormatMenu"));
    m_SettingsMenu->addMenu(m_NameFormatMenu);
    // Exclusive, so checking one of the two name formats unchecks the other; the same holds for
    // the decimal separator group below.
    m_NameFormatGroup = new QActionGroup(this);
    m_NameFormatGroup->setExclusive(true);
    checkableEntry(m_NameFormatMenu, m_NameFormatGroup, 141);
    checkableEntry(m_NameFormatMenu, m_NameFormatGroup, 142);
    connect(m_NameFormatGroup, &QActionGroup::triggered, this, &ApplicationWindow::nameFormatSelected);

    m_DezimalMenu = numberedMenu(m_SettingsMenu, 145);
    m_DezimalMenu->setObjectName(QStringLiteral("dezimalMenu"));
    m_SettingsMenu->addMenu(m_DezimalMenu);
    m_DezimalGroup = new QActionGroup(this);
    m_DezimalGroup->setExclusive(true);
    checkableEntry(m_DezimalMenu, m_DezimalGroup, 146);
    checkableEntry(m_DezimalMenu, m_DezimalGroup, 147);
    connect(m_DezimalGroup, &QActionGroup::triggered, this, &ApplicationWindow::dezimalTrennerSelected);
    numberedSeparator(m_SettingsMenu, 179);

    // Tools and application menus start empty here; if nothing fills them, retranslateMenus takes
    // them off the menu bar.
    m_ToolsMenu = numberedMenu(this, 200);
    m_ToolsMenu->setObjectName(QStringLiteral("toolsMenu"));
    menuBar()->addMenu(m_ToolsMenu);
    m_ApplicationMenu = numberedMenu(this, 300);
    m_ApplicationMenu->setObjectName(QStringLiteral("applicationMenu"));
    menuBar()->addMenu(m_ApplicationMenu);

    m_HelpMenu = numberedMenu(this, 900);
    m_HelpMenu->setObjectName(QStringLiteral("helpMenu"));
    menuBar()->addMenu(m_HelpMenu);
    menuEntry(m_HelpMenu, getIcon(28), applicationText(901), this, &ApplicationWindow::help,
        QKeySequence(QKeySequence::HelpContents), 901);
    m_AboutAction = menuEntry(m_HelpMenu, getIcon(89), applicationText(912), this, &ApplicationWindow::about,
        QKeySequence(Qt::CTRL + Qt::Key_F1), 912);
    menuEntry(m_HelpMenu, getIcon(52), applicationText(980), this, &ApplicationWindow::tutorials, QKeySequence(), 980);
    menuEntry(m_HelpMenu, getIcon(74), applicationText(990), this, &ApplicationWindow::aboutQt, QKeySequence(), 990);

    // Tool tips stay suppressed until restoreSettings has read the stored choice.
    m_TooltipEater = new TooltipEater;
    // Installed on the application object, the filter sees the events of every widget, not only
    // this window's.
    qApp->installEventFilter(m_TooltipEater);
    m_TooltipAction = m_HelpMenu->addAction(applicationText(991));
    m_TooltipAction->setData(991);
    m_TooltipAction->setCheckable(true);
    connect(m_TooltipAction, &QAction::toggled, this, &ApplicationWindow::tooltipSwitched);
}

// The button has no parent here; setCornerWidget in the constructor places it in the menu bar. The
// dialog is parented to the window.
void ApplicationWindow::createLanguageChooser()
{
    m_LanguageButton = new QPushButton;
    m_LanguageButton->setObjectName(QStringLiteral("languageButton"));
    m_LanguageDialog = new LanguageDialog(this, m_withReglement);
    connect(m_LanguageButton, &QPushButton::clicked, this, &ApplicationWindow::chooseLang);
}

// The help source is set before the language loads; an empty language code means no language was
// chosen yet, so the dialog is shown modally.
void ApplicationWindow::setLanguage()
{
    HelpViewer::setSource(m_HelpFile);
    loadLanguage();
    if (currentLanguage().code.isEmpty() && m_LanguageDialog) {
        qCInfo(zelmoApp) << "first start: asking for the language";
        DialogSeam::exec(*m_LanguageDialog);
    }
}

// Reached from changeEvent on QEvent::LanguageChange; the rule book file "Reglement.ldb" comes
// from the current language pack.
void ApplicationWindow::languageChanged()
{
    const LanguagePack &pack = currentLanguage();
    if (m_withReglement)
        openRuleBook(LanguageRegistry::instance().packFile(pack, QStringLiteral("Reglement.ldb")));
    if (m_LanguageButton) {
        m_LanguageButton->setText(pack.name);
        // The flag is scaled to the font height, at least 1, so a zero font height still gives
        // scaledToHeight a positive size.
        const int height = QFontMetrics(font()).height();
        m_LanguageButton->setIcon(
            QIcon(QPixmap::fromImage(pack.flag.scaledToHeight(std::max(height, 1), Qt::FastTransformation))));
    }
    retranslateMenus();
    if (m_AboutAction)
        m_AboutAction->setIcon(windowIcon());
}

void ApplicationWindow::openRuleBook(const QString &file)
{
    // The window is set up with the language and its texts once more: the
    // book of a language is opened and judged once. One that another program
    // held was told then and opens at its next use.
    if (m_Reglement.fileName() == file && (m_Reglement.isOpen() || m_Reglement.isHeld()))
        return;
    const bool opened = m_Reglement.open(file, true);
    // Opening failed because the file is held elsewhere: only a warning, since the book opens
    // later without a restart.
    if (!opened && m_Reglement.isHeld()) {
        // Nothing wrong with the installation: another program reads or writes the rule book just now.
        showMessage(tr("<b>Das Reglement kann gerade nicht geöffnet werden.</b><br><br>Die Datei '<b>%1</b>' "
                       "wird gerade von einem anderen Programm benutzt. Sobald das andere Programm sie freigibt, "
                       "liest dieses Programm das Reglement, ohne dass Sie es neu starten müssen.")
                        .arg(file.toHtmlEscaped()),
            MessageBox::Warning, Qt::RichText);
    } else if (!opened) {
        showMessage(tr("<b>Das Reglement kann nicht geöffnet werden!</b><br><br>Wahrscheinlich: <ul><li>ist Ihr "
                       "Installation fehlerhaft!!</li><li>wird die ausgewählte Sprache nicht mehr "
                       "unterstützt</li></ul><br><b>Wählen Sie unbedingt eine andere Sprache!</b>"),
            MessageBox::Critical);
    } else {
        checkReglementDate();
    }
}

// Example: issue year 2023 and 4 valid years give lastYear 2027; in 2025 nothing is shown, in 2021
// the clock warning shows (2023 - 2021 = 2 > 1), in 2027 the outdated message shows. An unparsable
// date makes year 0, so lastYear is just the valid years and the outdated message shows unless
// they exceed the current year.
void ApplicationWindow::checkReglementDate()
{
    // The rule book keeps its issue date as its version text.
    char buffer[64];
    // The version text is copied into a 64-byte UTF-8 buffer for parseDate.
    toUtf8Buf(buffer, m_Reglement.getVersion(), sizeof buffer);
    const QDate issued = parseDate(buffer);
    const int year = issued.isValid() ? issued.year() : 0;
    const QDate today = TimeSource::currentDate();
    const int lastYear = year + m_Reglement.validYears();
    if (lastYear > today.year()) {
        if (year - today.year() > 1) {
            showMessage(tr("Das Datum ihres Rechner ist wesentlich älter als das Reglement!<br><br>Ist <b>heute</b> "
                           "wirklich der <b><font color=#FF0000>%1</font></b>?")
                            .arg(QLocale::system().toString(today, QLocale::ShortFormat)),
                MessageBox::Critical);
        }
    } else {
        showMessage(tr("<b><font color=#FF0000>Das Reglement ist wahrscheinlich nicht mehr gültig!</font><br><br>Bitte "
                       "aktualisieren Sie die Software!</b>"),
            MessageBox::Critical);
    }
}

// Submenus appear as menu actions of their parent menu, so their titles come back through the
// number set in numberedMenu; the group entries are added separately. An action listed twice is
// simply given the same text twice.
void ApplicationWindow::retranslateMenus()
{
    QList<QAction *> actions = menuBar()->actions();
    for (QMenu *menu : { m_FileMenu, m_SettingsMenu, m_HelpMenu, m_ToolsMenu, m_ApplicationMenu }) {
        if (menu)
            actions += menu->actions();
    }
    if (m_NameFormatGroup)
        actions += m_NameFormatGroup->actions();
    if (m_DezimalGroup)
        actions += m_DezimalGroup->actions();
    if (m_ExtraMenu)
        actions += m_ExtraMenu->actions();
    for (QAction *action : qAsConst(actions)) {
        // Only actions with a number are renamed; style entries and unnumbered additions keep
        // their text.
        if (action->data().isValid() && !action->isSeparator())
            action->setText(applicationText(action->data().toInt()));
    }

    // Menus an edition leaves empty leave the menu bar for good.
    for (QMenu *menu : { m_ToolsMenu, m_ApplicationMenu }) {
        // The menu object stays, so later calls find it still empty and remove its action again,
        // which leaves the bar unchanged.
        if (menu && menu->actions().isEmpty()) {
            menu->setTitle(QString());
            menuBar()->removeAction(menu->menuAction());
        }
    }
}

// Every language change reaches languageChanged before the event goes on to the base handler.
void ApplicationWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        qCDebug(zelmoApp) << "languageChanged: "
                          << "ApplicationWindow";
        languageChanged();
        qCDebug(zelmoApp) << "languageChanged: "
                          << "ApplicationWindow DONE";
    }
    QWidget::changeEvent(event);
}

// The loop does not stop at the first refusal: every dialog is still asked, so each one that can
// close does.
void ApplicationWindow::closeEvent(QCloseEvent *event)
{
    bool mayClose = true;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        auto *dialog = qobject_cast<TuvoDialog *>(widget);
        if (!dialog)
            continue;
        // An editor with edits stays; every other one is asked to close. Ended from
        // outside, every one is asked: it stores what it can and closes.
        if ((!TuvoDialog::isEnding() && dialog->isEdited()) || !dialog->close())
            mayClose = false;
    }
    if (mayClose) {
        event->accept();
        // Accepted: the timer then closes all remaining windows.
        m_closeAllTimer->start();
    } else {
        event->ignore();
        // Ignored: tellCloseFailed follows after 500 ms.
        m_closeFailedTimer->start();
    }
}

// QApplication::allWidgets also lists hidden widgets, so any TuvoDialog that still exists, shown
// or not, brings the warning; only when none is left is close tried again, which goes through
// closeEvent once more.
void ApplicationWindow::tellCloseFailed()
{
    qCDebug(zelmoApp) << "tellCloseFailed()";
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (qobject_cast<TuvoDialog *>(widget)) {
            MessageSeam::inform(this, MessageBox::Warning, QStringLiteral("ViLo-Qt"),
                tr("<b>Bitte schliessen Sie die Fenster</b> mit bearbeiteten Daten."));
            return;
        }
    }
    close();
}

// With entries, the application menu pops up at the cursor instead of the default context menu.
void ApplicationWindow::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_ApplicationMenu && !m_ApplicationMenu->actions().isEmpty()) {
        m_ApplicationMenu->exec(QCursor::pos());
        return;
    }
    QMainWindow::contextMenuEvent(event);
}

void ApplicationWindow::help()
{
    // The viewer is found through existing after showHelp, so the icon is set on the viewer that
    // showHelp opened or reused.
    HelpViewer::showHelp(objectName());
    if (HelpViewer *viewer = HelpViewer::existing())
        viewer->setWindowIcon(windowIcon());
}

void ApplicationWindow::about()
{
    showAbout(this, QString());
}

// With no parent the message gets an empty title.
void ApplicationWindow::showAbout(QWidget *parent, const QString &extra)
{
    const QUrl home(QStringLiteral(ZELMO_HOME_PAGE));
    const QString mail = QStringLiteral(ZELMO_SUPPORT_MAIL);
    QString text = QStringLiteral("<b>") + QCoreApplication::applicationName() + QStringLiteral("</b><br><br>");
    text += tr("Programm Version") + QStringLiteral(": <b>") + QCoreApplication::applicationVersion()
        + QStringLiteral("</b> ");
    text += QStringLiteral("&nbsp;&nbsp;(") + QSysInfo::kernelType() + QLatin1Char(' ')
        + QSysInfo::buildCpuArchitecture() + QStringLiteral(")<br>");
    // extra goes into the markup as it is; the caller escapes anything that comes from files.
    text += extra + QStringLiteral("<br><br>");
    text += tr("Bug-Reports bitte an") + QStringLiteral(": <a href=\"mailto:%1\">%1</a><br>").arg(mail);
    // The link text shows only the host of the home page address, the target the whole address.
    text += tr("Homepage") + QStringLiteral(" : <a href=\"%1\">%2</a>").arg(home.toString(), home.host());

    // Markup of its own; what comes from files (the rule book's edition in extra) is escaped by the caller.
    MessageRequest request;
    request.kind = MessageRequest::About;
    request.format = Qt::RichText;
    request.title = parent ? parent->objectName() : QString();
    request.text = text;
    MessageSeam::show(request, parent);
}

void ApplicationWindow::aboutQt()
{
    MessageRequest request;
    request.kind = MessageRequest::AboutQt;
    request.title = objectName();
    MessageSeam::show(request, this);
}

void ApplicationWindow::tutorials()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral(ZELMO_TUTORIALS_PAGE)));
}

void ApplicationWindow::toggleFullScreen()
{
    // The XOR flips only the full-screen flag and keeps the other state bits, such as maximized.
    setWindowState(windowState() ^ Qt::WindowFullScreen);
}

void ApplicationWindow::chooseLang()
{
    if (m_LanguageDialog)
        DialogSeam::exec(*m_LanguageDialog);
}

void ApplicationWindow::signal_handler(int fd)
{
    // The start function's notifier calls this when a termination signal wrote its byte.
    if (takeTerminationSignals(fd))
        endOnTerminationSignal(true);
}
