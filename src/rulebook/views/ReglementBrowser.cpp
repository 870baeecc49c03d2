/*
 * Implements the rule-text browser widget, a QTextBrowser whose link clicks all arrive at
 * sourceChanged. Non-file addresses and missing local files go to openExternal. Files QMovie can
 * read play in the picture label. Files whose first bytes look binary go to the desktop, and the
 * rest load in the text view. The picture label is shared between animations and the timed
 * messages of openExternal, and hideMovie is the way back to the text, restoring the scroll
 * position that sourceChanged saved. The PDF button reads a list file of web addresses and opens
 * each one, preferring a same-named copy in the language folder.
 */
#include "rulebook/views/ReglementBrowser.h"

#include "db/BaseText.h"
#include "db/MessageSeam.h"
#include "db/TimeSource.h"
#include "rulebook/views/RulebookViewsLog.h"
#include "widgets/ExternalLink.h"
#include "widgets/IconTable.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QScrollBar>
#include <QSettings>
#include <QSlider>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Icon and base-text ids handed to getIcon and baseText.
const int kSearchIcon = 7;
const int kForwardIcon = 37;
const int kBackIcon = 38;
const int kPdfIcon = 51;
const int kUnicycleIcon = 68;
const int kCyclistIcon = 69;
const int kRuleBookText = 80;
const int kLanguageFolderText = 87;

/** How long the start or failure message stands in place of the text. */
const int kMessageMillis = 5000;
/** The text check looks at no more than this many bytes of a linked file. */
const qint64 kPeekBytes = 1024;

// The QSettings key under which setOnlineAddress stores the user's web folder; onlineAddress falls
// back to the default below while the key is unset.
const char *const kOnlineKey = "ReglementBrowser/onlineAddress";
const char *const kDefaultOnline = "https://www.zelmotronvelt.example/reglement/";

// Builds an icon-only tool button owned by the given parent; the object name lets it be found by
// name.
QToolButton *iconButton(int icon, QWidget *parent, const char *name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(getIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

/** The picture of an icon at 64 × 64, for the buttons of the discipline chooser. */
QIcon chooserIcon(int id)
{
    // Asks for the icon's normal pixmap at 64 × 64 and scales it to fit that box keeping the
    // aspect ratio, so a smaller pixmap is enlarged to the same button picture size.
    const QPixmap picture = getIcon(id).pixmap(64, 64, QIcon::Normal, QIcon::Off);
    return QIcon(picture.scaled(64, 64, Qt::KeepAspectRatio));
}

} // namespace

// Builds the header (title, back and forward, the hidden speed slider, the search bar) above the
// text view and the hidden picture label, then loads the rule text of the current language.
ReglementBrowser::ReglementBrowser(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 5, 0, 5);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 5, 0, 5);
    layout->addLayout(header);

    header->addWidget(
        new QLabel(QStringLiteral("<font size=+2>") + tr("Erläuterungen") + QStringLiteral("</font>"), this));
    header->addSpacing(10);
    QToolButton *backButton = iconButton(kBackIcon, this, "zurueck");
    connect(backButton, &QToolButton::clicked, this, &ReglementBrowser::back);
    header->addWidget(backButton);
    QToolButton *forwardButton = iconButton(kForwardIcon, this, "vor");
    connect(forwardButton, &QToolButton::clicked, this, &ReglementBrowser::forward);
    header->addWidget(forwardButton);
    header->addStretch();

    m_speed = new QSlider(Qt::Horizontal, this);
    m_speed->setObjectName(QStringLiteral("tempo"));
    m_speed->setTickPosition(QSlider::TicksBelow);
    // Playing speed in percent from 30 to 200, with 100 as normal pace and a tick every 25; the
    // slider stays hidden until a picture plays.
    m_speed->setTickInterval(25);
    m_speed->setRange(30, 200);
    m_speed->setValue(100);
    m_speed->hide();
    connect(m_speed, &QSlider::valueChanged, this, &ReglementBrowser::setSpeed);
    header->addWidget(m_speed);

    m_searchBar = new QWidget(this);
    m_searchBar->setObjectName(QStringLiteral("suchLeiste"));
    auto *bar = new QHBoxLayout(m_searchBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addSpacing(20);
    m_searchField = new QLineEdit(m_searchBar);
    m_searchField->setObjectName(QStringLiteral("suchFeld"));
    m_searchField->setPlaceholderText(tr("Suche in der Beschreibung"));
    connect(m_searchField, &QLineEdit::returnPressed, this, &ReglementBrowser::searchForward);
    bar->addWidget(m_searchField, 10);
    QToolButton *findButton = iconButton(kSearchIcon, m_searchBar, "suchen");
    connect(findButton, &QToolButton::clicked, this, &ReglementBrowser::searchForward);
    bar->addWidget(findButton);
    QToolButton *pdfButton = iconButton(kPdfIcon, m_searchBar, "pdf");
    pdfButton->setToolTip(tr("Öffnet das offizielle PDF-Reglement"));
    connect(pdfButton, &QToolButton::clicked, this, &ReglementBrowser::pdf);
    bar->addWidget(pdfButton);
    header->addWidget(m_searchBar, 10);

    m_text = new QTextBrowser(this);
    m_text->setObjectName(QStringLiteral("text"));
    layout->addWidget(m_text);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("bild"));
    m_picture->hide();
    layout->addWidget(m_picture);
    // One player serves every linked picture; sourceChanged gives it the file of each followed
    // link.
    m_player = new QMovie(this);

    // Links are data from outside: the browser decides itself where each one goes.
    m_text->setOpenLinks(false);
    connect(m_text, &QTextBrowser::anchorClicked, this, &ReglementBrowser::sourceChanged);

    // No scroll position is saved and no file has been checked yet; m_reload makes the first
    // showUebung load the rule text again.
    m_savedScroll = -1;
    m_current = QUrl();
    m_reload = true;
    languageChanged();
}

ReglementBrowser::~ReglementBrowser() = default;

QString ReglementBrowser::onlineAddress()
{
    // The value is read on every call, so an address stored by setOnlineAddress applies to the
    // next missing link.
    return QSettings().value(QLatin1String(kOnlineKey), QLatin1String(kDefaultOnline)).toString();
}

void ReglementBrowser::setOnlineAddress(const QString &address)
{
    QSettings().setValue(QLatin1String(kOnlineKey), address);
}

bool ReglementBrowser::isAllowedExternal(const QUrl &url)
{
    // Every hand-off to the desktop in this file passes this check first, in openExternal and in
    // openPdfLine.
    return isAllowedExternalLink(url);
}

void ReglementBrowser::languageChanged()
{
    // A relative language folder is resolved against the current directory by absoluteFilePath.
    const QString file
        = QFileInfo(QDir(baseText(kLanguageFolderText)), QStringLiteral("Reglement.html")).absoluteFilePath();
    const QUrl source = QUrl::fromLocalFile(file);
    qCDebug(zelmoRulebookViews).noquote() << "ReglementBrowser::languageChanged() :" << source.toString();
    m_text->setSource(source);
}

void ReglementBrowser::showUebung(QString uebung)
{
    hideMovie();
    // The source is set again only after construction or showSource, so repeated calls just scroll
    // instead of reloading the file each time.
    if (m_reload) {
        languageChanged();
        m_reload = false;
    }
    m_text->scrollToAnchor(uebung);
}

void ReglementBrowser::scrollToUebung(QString uebung)
{
    hideMovie();
    m_text->scrollToAnchor(uebung);
}

void ReglementBrowser::showSource(QUrl source)
{
    m_text->setSource(source);
    // The page shown is no longer the rule text, so the next showUebung must load it again before
    // it scrolls.
    m_reload = true;
}

void ReglementBrowser::sourceChanged(QUrl src)
{
    // Only file URLs give a path; any other scheme leaves the player without a file, so the
    // previous picture is not kept.
    const QString localFile = src.isLocalFile() ? src.toLocalFile() : QString();
    m_player->setFileName(localFile);
    // Saved before the view changes so hideMovie can return to the same place; -1 when there is no
    // scroll bar.
    m_savedScroll = m_text->verticalScrollBar() ? m_text->verticalScrollBar()->value() : -1;

    // Anything that is not a file URL is never loaded in the view; openExternal decides whether
    // the desktop gets it.
    if (src.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0) {
        qCDebug(zelmoRulebookViews) << "URL is not a file";
        openExternal(src);
        return;
    }

    if (!QFileInfo::exists(localFile)) {
        // Only the part below the program folder goes on-line, never the
        // absolute path with the user's home in it.
        // A relative link counts from the program folder as well.
        const QDir programFolder = QDir::current();
        const QString absolute = QDir::cleanPath(programFolder.absoluteFilePath(localFile));
        // Example: with program folder /opt/z, the link /opt/z/Bilder/a.gif gives Bilder/a.gif,
        // which is appended to the on-line address.
        QString path = programFolder.relativeFilePath(absolute);
        // A path outside the program folder, such as ../../home/u/a.gif, or a path on another
        // drive, which stays absolute, is cut down to its file name.
        if (QDir::isAbsolutePath(path) || path == QLatin1String("..") || path.startsWith(QLatin1String("../")))
            path = QFileInfo(absolute).fileName();
        // TolerantMode accepts the spaces and unencoded characters a file path may hold.
        openExternal(QUrl(onlineAddress() + path, QUrl::TolerantMode));
        return;
    }

    // A file the player can read plays in the picture label in place of the text.
    if (m_player->isValid()) {
        m_text->hide();
        m_searchBar->hide();
        // clear removes any message text left in the label, which scaleMovie would otherwise take
        // as a reason not to fit the picture.
        m_picture->clear();
        m_picture->show();
        m_speed->show();
        // The first frame gives scaleMovie a frame size to fit; the label is already shown, so
        // scaleMovie does not return early.
        m_player->jumpToFrame(0);
        scaleMovie();
        // Brings a speed set for an earlier picture back to 100 percent.
        m_speed->setValue(100);
        m_player->start();
        return;
    }

    // The text check runs once per new address; clicking the same link again reuses the m_notText
    // of the last check.
    if (src != m_current) {
        m_current = src;
        QFile file(localFile);
        if (file.open(QIODevice::ReadOnly)) {
            m_notText = false;
            const QByteArray head = file.peek(kPeekBytes);
            // The last byte read may be cut off from its sequence: it does not count.
            for (int i = head.size() - 2; i >= 0; --i) {
                const uchar c = static_cast<uchar>(head.at(i));
                // Bytes 0–8 and 14–31 mark binary data, while tab, line feed, vertical tab, form
                // feed and carriage return (9–13) are allowed, and bytes from 128 up pass so UTF-8
                // text is not rejected.
                if (c <= 8 || (c >= 14 && c <= 31)) {
                    m_notText = true;
                    break;
                }
            }
            file.close();
        }
    }

    // Binary files go to the desktop; text files load in the view, which adds them to the back and
    // forward history.
    if (m_notText)
        openExternal(src);
    else
        m_text->setSource(src);
}

void ReglementBrowser::back()
{
    // While a picture or message shows, the first press only returns to the text; the next press
    // moves in the history.
    if (hideMovie())
        return;
    m_text->backward();
}

void ReglementBrowser::forward()
{
    if (hideMovie())
        return;
    m_text->forward();
}

void ReglementBrowser::setSpeed(int speed)
{
    // QMovie takes the speed as a percentage; the slider never goes below 30, so the guard matters
    // only for direct calls.
    m_player->setSpeed(speed > 0 ? speed : 1);
}

bool ReglementBrowser::hideMovie()
{
    // The false return lets back and forward go on into the history when there is nothing to hide.
    if (m_picture->isHidden())
        return false;
    m_player->stop();
    m_speed->hide();
    m_searchBar->show();
    m_picture->hide();
    // Undoes scaleMovie's scaling and detaches the player, so a later message in the label is not
    // replaced by a movie frame.
    m_picture->setScaledContents(false);
    m_picture->setMovie(nullptr);
    m_picture->clear();
    m_text->show();
    // Returns the text to where the user clicked the link.
    if (m_text->verticalScrollBar() && m_savedScroll != -1)
        m_text->verticalScrollBar()->setValue(m_savedScroll);
    return true;
}

void ReglementBrowser::scaleMovie()
{
    // While a message stands in the label there is no picture to fit: taking
    // the player off and on again would wipe the message or bring back the
    // last picture.
    if (m_picture->isHidden() || !m_picture->text().isEmpty())
        return;
    const int w = width();
    const int h = height();
    // The player is detached while the size is set and attached again at the end of both branches.
    m_picture->setMovie(nullptr);
    const QRect frame = m_player->frameRect();
    // A movie with no known frame size yet is shown unscaled.
    if (frame.width() <= 0 || frame.height() <= 0) {
        m_picture->setMovie(m_player);
        return;
    }
    // Fits the frame inside the widget less 20 pixels across and 60 down, using the smaller factor
    // to keep the aspect ratio. Example: a widget of 820 × 660 and a frame of 400 × 300 give 2.0
    // both ways, so the label becomes 800 × 600; a widget of 420 × 660 gives sx 1.0, so the label
    // becomes 400 × 300.
    const double sx = double(w - 20) / frame.width();
    const double sy = double(h - 60) / frame.height();
    const double s = sx > sy ? sy : sx;
    const int scaledWidth = static_cast<int>(frame.width() * s);
    const int scaledHeight = static_cast<int>(frame.height() * s);
    m_picture->setFixedSize(scaledWidth, scaledHeight);
    qCDebug(zelmoRulebookViews, "setScaledSize: %dx%d", scaledWidth, scaledHeight);
    m_picture->setScaledContents(true);
    m_picture->setMovie(m_player);
}

void ReglementBrowser::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Refits a playing picture whenever the browser's size changes.
    scaleMovie();
}

void ReglementBrowser::changeEvent(QEvent *event)
{
    // A language switch reloads Reglement.html from the new language folder; the event still
    // reaches QWidget afterwards.
    if (event->type() == QEvent::LanguageChange) {
        qCDebug(zelmoRulebookViews) << "languageChanged: "
                                    << "ReglementBrowser";
        languageChanged();
    }
    QWidget::changeEvent(event);
}

void ReglementBrowser::openExternal(QUrl url)
{
    // A refused address skips the desktop and gets the same failure message as an address that no
    // program opened.
    const bool allowed = isAllowedExternal(url);
    if (!allowed)
        qCDebug(zelmoRulebookViews).noquote() << "refused to hand to the desktop:" << url.toString();
    QString message;
    if (allowed && QDesktopServices::openUrl(url)) {
        message = tr("<html>Das Programm zur Darstellung wird gestart.<br><br>Es kann einen Moment daueren.<br><br>"
                     "Prüfen Sie bitte ob das Programm bereits <b>geöffnet aber minimiert</b> ist, <br>dann wird es "
                     "u.U. <b>nicht angezeigt</b>!");
    } else {
        message = QStringLiteral("<html>< font size=\"+1\" color=\"red\">")
            + tr("Auf Ihrem Computer konnte <b>kein Programm zur Darstellung</b><br>von: %1<br>gefunden werden.")
                  .arg(url.path(QUrl::FullyDecoded).toHtmlEscaped());
    }
    // The message takes the picture label's place; because the label now holds text, scaleMovie
    // leaves it alone.
    m_text->hide();
    // A picture shown earlier left its fixed size on the label; the message needs room of its own.
    m_picture->setMinimumSize(0, 0);
    m_picture->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    m_picture->show();
    m_picture->setText(message);
    qCDebug(zelmoRulebookViews).noquote() << message;
    // After kMessageMillis the text comes back; if back or forward already hid the label,
    // hideMovie finds it hidden and does nothing.
    TimeSource::singleShot(kMessageMillis, this, [this]() { hideMovie(); });
}

void ReglementBrowser::searchForward()
{
    const QString text = m_searchField->text();
    // Searches forward from the cursor; on no match it searches once more from the start, so a
    // term found only above the cursor is still reached.
    if (m_text->find(text))
        return;
    m_text->moveCursor(QTextCursor::Start);
    m_text->find(text);
}

void ReglementBrowser::pdf()
{
    // Artistic cycling is the default choice; any other end of the chooser means unicycling.
    MessageRequest chooser;
    chooser.title = windowTitle();
    chooser.text = baseText(kRuleBookText);
    const QSize pictureSize(64, 64);
    chooser.ownButtons = { { QString(), MessageBox::ActionRole, chooserIcon(kUnicycleIcon), pictureSize },
        { QString(), MessageBox::ActionRole, chooserIcon(kCyclistIcon), pictureSize } };
    // Index 1 is the second button, the cyclist picture, and index 0 is the unicycle picture.
    chooser.defaultOwnButton = 1;
    const bool cycling = MessageSeam::choose(chooser, this) == 1;
    const QString listName = cycling ? QStringLiteral("Reglement.url") : QStringLiteral("Einrad.url");

    QString folder = baseText(kLanguageFolderText);
    QString listFile = QFileInfo(QDir(folder), listName).absoluteFilePath();
    qCDebug(zelmoRulebookViews).noquote() << listFile;
    // Without the list in the language folder, the folder GB under the current directory is tried,
    // and the local-copy lookup uses that same folder.
    if (!QFileInfo::exists(listFile)) {
        folder = QStringLiteral("GB");
        listFile = QFileInfo(QDir(folder), listName).absoluteFilePath();
    }
    if (!QFileInfo::exists(listFile)) {
        MessageSeam::inform(this, MessageBox::Information, windowTitle(),
            tr("Das original PDF-Dokument steht für die gewählte Sprache nicht zur Verfügung.<br>"));
        return;
    }

    QFile list(listFile);
    if (!list.open(QIODevice::ReadOnly))
        return;
    while (!list.atEnd()) {
        QByteArray bytes = list.readLine();
        // A NUL byte ends the line early, so any text after it is dropped.
        const int nul = bytes.indexOf('\0');
        if (nul >= 0)
            bytes.truncate(nul);
        const QString line = QString::fromUtf8(bytes).trimmed();
        // Each line is one address opened in turn; reading stops at the first empty line, so lines
        // after a blank one are ignored.
        if (line.isEmpty())
            break;
        openPdfLine(line, folder);
    }
    list.close();
}

void ReglementBrowser::openPdfLine(const QString &line, const QString &folder)
{
    QUrl url(line, QUrl::TolerantMode);
    // Lines that are not an allowed web address are skipped without a message to the user.
    if (!isWebAddress(url) || !isAllowedExternal(url)) {
        qCDebug(zelmoRulebookViews).noquote() << "not a web address, not opened:" << line;
        return;
    }
    // The local copy is the address's last path segment looked up in the list's folder; for
    // example, a path ending in /docs/Reglement.pdf looks for Reglement.pdf there and, when that
    // is an allowed file, opens it instead of the web address.
    const QString name = QFileInfo(url.path(QUrl::FullyDecoded)).fileName();
    const QString localCopy = QFileInfo(QDir(folder), name).absoluteFilePath();
    const QUrl localUrl = QUrl::fromLocalFile(localCopy);
    if (!name.isEmpty() && QFileInfo(localCopy).isFile() && isAllowedExternal(localUrl)) {
        url = localUrl;
    } else if (name.endsWith(QLatin1String("pdf"), Qt::CaseInsensitive)) {
        MessageSeam::inform(this, MessageBox::Information, windowTitle(),
            tr("Das Reglement wird jetzt von der offiziellen Homepage geladen und im Browser geöffnet.<br><br>"
               "Wenn Sie das Dokument unter:<br><b>%1</b><br>speichern, steht es ihnen später auch "
               "'offline' zur Verfügung.")
                .arg(localCopy.toHtmlEscaped()),
            Qt::RichText);
    }
    // The failure message names the path where a local copy would be expected, whether the web
    // address or the copy was tried.
    if (!QDesktopServices::openUrl(url)) {
        MessageSeam::inform(this, MessageBox::Information, windowTitle(),
            tr("Auf Ihrem Rechner ist kein geeignetes Programm zum Öffnen von PDF-Dokumenten registriert.<br>"
               "Sie finden das PDF-Dokument unter: <br><br><b>'%1'</b></html>")
                .arg(localCopy.toHtmlEscaped()),
            Qt::RichText);
    }
}
