#include "widgets/HelpViewer.h"

#include "db/LanguageRegistry.h"
#include "db/TuvoUtil.h"
#include "widgets/ExternalLink.h"
#include "widgets/IconTable.h"
#include "widgets/WidgetsLog.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

HelpViewer *theViewer = nullptr;

// The help file set before the window was made: laying out the page costs a
// start a good part of its time, so it waits until the help is first shown.
QString *pendingSource()
{
    static QString file;
    return &file;
}

QPushButton *iconButton(int icon, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(getIcon(icon), QString(), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// A page the browser shows itself (or an anchor in the page shown); anything
// else is a file for the desktop.
bool isPage(const QUrl &url)
{
    if (url.path().isEmpty())
        return true;
    const QString suffix = QFileInfo(url.path()).suffix().toLower();
    return suffix == QLatin1String("html") || suffix == QLatin1String("htm");
}

} // namespace

HelpViewer::HelpViewer() : QFrame(nullptr)
{
    setObjectName(QStringLiteral("HelpViewer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    setWindowTitle(QStringLiteral("%1 HelpViewer").arg(QStringLiteral("ViLo2008-Qt")));

    auto *bar = new QHBoxLayout;
    m_back = iconButton(38, "back", this);
    m_back->setEnabled(false);
    m_forward = iconButton(37, "forward", this);
    m_forward->setEnabled(false);
    QPushButton *home = iconButton(29, "home", this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("search"));
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addWidget(home);
    bar->addStretch();
    bar->addSpacing(20);
    bar->addWidget(new QLabel(tr("Suchtext:  "), this));
    bar->addWidget(m_search);
    bar->addSpacing(10);
    layout->addLayout(bar);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("browser"));
    // Every link comes to checkAnchorClicked, which checks what goes to the desktop.
    m_browser->setOpenLinks(false);
    m_browser->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    layout->addWidget(m_browser);

    connect(m_search, &QLineEdit::returnPressed, this, &HelpViewer::search);
    connect(m_browser, &QTextBrowser::backwardAvailable, this, &HelpViewer::setBackwardAvailable);
    connect(m_browser, &QTextBrowser::forwardAvailable, this, &HelpViewer::setForwardAvailable);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpViewer::checkAnchorClicked);
    connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(home, &QPushButton::clicked, m_browser, &QTextBrowser::home);

    resize(640, 700);
    m_browser->setFocus();
}

HelpViewer *HelpViewer::instance()
{
    // One window for the whole run, never destroyed before the program ends.
    if (!theViewer) {
        theViewer = new HelpViewer;
        if (!pendingSource()->isEmpty())
            setSource(*pendingSource());
    }
    return theViewer;
}

HelpViewer *HelpViewer::existing()
{
    return theViewer;
}

QStringList HelpViewer::searchPaths()
{
    const LanguagePack &pack = currentLanguage();
    const QString base = LanguageRegistry::instance().scannedFolder();
    const auto in = [&base](const QString &folder) { return base.isEmpty() ? folder : QDir(base).filePath(folder); };
    return { in(pack.code), base.isEmpty() ? QStringLiteral(".") : base, in(pack.fallbackLanguage.toUpper()),
        in(QStringLiteral("DE")) };
}

void HelpViewer::setSource(const QString &file)
{
    qCDebug(zelmoWidgets).noquote() << "HelpViewer::setSource" << file;
    *pendingSource() = file;
    HelpViewer *viewer = theViewer;
    if (!viewer)
        return;
    viewer->m_browser->setSearchPaths(searchPaths());
    viewer->m_browser->setSource(QUrl(file));
}

void HelpViewer::showHelp(const QString &anchor)
{
    HelpViewer *viewer = instance();
    if (!anchor.isEmpty())
        viewer->m_browser->scrollToAnchor(anchor);
    if (viewer->isMinimized())
        viewer->showNormal();
    viewer->show();
    viewer->raise();
}

void HelpViewer::showHelp(const char *anchor)
{
    showHelp(fromUtf8OrLatin1(anchor));
}

void HelpViewer::setBackwardAvailable(bool available)
{
    m_back->setEnabled(available);
}

void HelpViewer::setForwardAvailable(bool available)
{
    m_forward->setEnabled(available);
}

void HelpViewer::search()
{
    const QString text = m_search->text();
    if (m_browser->find(text))
        return;
    const QTextCursor before = m_browser->textCursor();
    QTextCursor start = before;
    start.movePosition(QTextCursor::Start);
    m_browser->setTextCursor(start);
    if (!m_browser->find(text))
        m_browser->setTextCursor(before);
}

void HelpViewer::checkAnchorClicked(const QUrl &anchor)
{
    if (anchor.scheme().compare(QLatin1String("setlang"), Qt::CaseInsensitive) == 0) {
        // The page is read again in the current language; the code of the link is not used.
        const QString file = m_browser->source().path();
        setSource(file);
        QTimer::singleShot(0, this, [this, file] { reloadPage(file); });
        return;
    }
    if ((anchor.isRelative() || anchor.isLocalFile()) && isPage(anchor)) {
        m_browser->setSource(anchor);
        return;
    }
    // Documents beside the help pages (a PDF, a picture) are opened by the desktop.
    QUrl target = anchor;
    if (anchor.isRelative()) {
        const QString file = anchor.path();
        for (const QString &folder : m_browser->searchPaths()) {
            if (QFileInfo::exists(QDir(folder).filePath(file))) {
                target = QUrl::fromLocalFile(QFileInfo(QDir(folder).filePath(file)).absoluteFilePath());
                break;
            }
        }
    }
    if (isAllowedExternalLink(target))
        QDesktopServices::openUrl(target);
    else
        qCDebug(zelmoWidgets).noquote() << "HelpViewer: refused to hand to the desktop:" << target.toString();
}

void HelpViewer::reloadPage(const QString &file)
{
    m_browser->setSource(QUrl(QStringLiteral("dummy")));
    m_browser->setSource(QUrl(file));
}

void HelpViewer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        qCDebug(zelmoWidgets).noquote() << "HelpViewer::changeEvent" << currentLanguage().code;
        const QString file = m_browser->source().path();
        // Through "dummy" first: the browser would otherwise resolve the same
        // name against the folder it came from instead of the new language's.
        setSource(QStringLiteral("dummy"));
        setSource(file);
    }
    QFrame::changeEvent(event);
}
