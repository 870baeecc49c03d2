/*
 * Shows a new version's release notes in a modal dialog. Marked-up notes first pass through
 * safeNotes, which keeps a short tag list and only http(s) links, and closes every tag it opened.
 * The browser loads no resource, and every clicked link goes through LaunchSeam::openWebLink. With
 * a download offer, Yes accepts and No rejects; otherwise OK rejects. dontTellAgain reads the
 * check box.
 */
#include "net/ReleaseNotesDialog.h"

#include "net/LaunchSeam.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// A browser for text from the update service: nothing it names is loaded.
// A null answer would make the document read local files itself, and an image
// that fails to decode is read once more from its name as a file path; so
// images get an empty transparent picture and everything else empty bytes.
class NotesBrowser : public QTextBrowser
{
public:
    explicit NotesBrowser(QWidget *parent) : QTextBrowser(parent) { }

    QVariant loadResource(int type, const QUrl &name) override
    {
        Q_UNUSED(name)
        if (type == QTextDocument::ImageResource) {
            QImage nothing(1, 1, QImage::Format_ARGB32);
            nothing.fill(Qt::transparent);
            return nothing;
        }
        return QVariant(QByteArray(""));
    }
};

QLabel *linkLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Qt does not open links itself; the linkActivated handler passes them to openWebLink, which
    // refuses non-web schemes.
    label->setOpenExternalLinks(false);
    QObject::connect(
        label, &QLabel::linkActivated, label, [](const QString &link) { LaunchSeam::openWebLink(QUrl(link)); });
    return label;
}

// Kept tags are rewritten with their bare name and all attributes dropped; only "a" gets an href,
// rebuilt by linkAddress.
bool isAllowedTag(const QString &name)
{
    static const QStringList allowed { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("i"),
        QStringLiteral("u"), QStringLiteral("em"), QStringLiteral("strong"), QStringLiteral("p"), QStringLiteral("ul"),
        QStringLiteral("ol"), QStringLiteral("li"), QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
        QStringLiteral("h4"), QStringLiteral("small"), QStringLiteral("code") };
    return allowed.contains(name);
}

// For these tags the whole content is skipped, not just the tag, so script or style text never
// shows up as notes.
bool isDroppedWithText(const QString &name)
{
    return name == QLatin1String("script") || name == QLatin1String("style") || name == QLatin1String("head")
        || name == QLatin1String("title");
}

/** The http(s) address of a link tag's inside, escaped for an attribute; empty for any other. */
QString linkAddress(const QString &inside)
{
    static const QRegularExpression href(
        QStringLiteral("\\bhref\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)')"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = href.match(inside);
    if (!match.hasMatch())
        return QString();
    // captured(1) is null when the single-quoted branch matched, so the other group is taken.
    const QString address = match.captured(1).isNull() ? match.captured(2) : match.captured(1);
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    // HTML-escaped after full encoding, so characters such as & become entities and the value
    // stays inside its quotes.
    return url.toString(QUrl::FullyEncoded).toHtmlEscaped();
}

} // namespace

QString ReleaseNotesDialog::safeNotes(const QString &notes)
{
    // The text is cut to maxNotesChars before parsing, which bounds the work; a tag cut in half
    // then has no '>' and is shown as text.
    const QString text = notes.left(maxNotesChars);
    QString shown;
    shown.reserve(text.size());
    // Stack of tags written and not yet closed; its size caps the nesting at maxNotesDepth.
    QStringList open;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('<')) {
            shown.append(c);
            ++i;
            continue;
        }
        const int end = text.indexOf(QLatin1Char('>'), i + 1);
        // A '<' with no later '>' is written escaped, and the scan goes on from the next
        // character.
        if (end < 0) {
            shown.append(QLatin1String("&lt;"));
            ++i;
            continue;
        }
        QString inside = text.mid(i + 1, end - i - 1).trimmed();
        i = end + 1;
        const bool closing = inside.startsWith(QLatin1Char('/'));
        if (closing)
            inside = inside.mid(1).trimmed();
        // The name is the leading run of letters and digits, lower-cased: "<P class=x>" gives "p",
        // while "<!-- x -->" gives an empty name and is dropped.
        int length = 0;
        while (length < inside.size() && inside.at(length).isLetterOrNumber())
            ++length;
        const QString name = inside.left(length).toLower();
        if (name.isEmpty())
            continue; // comments, declarations, stray brackets
        if (!closing && isDroppedWithText(name)) {
            // For "<script>a</script>", scanning resumes after the '>' of the first
            // case-insensitive "</script"; without one, the rest of the text is dropped.
            const int close = text.indexOf(QStringLiteral("</") + name, i, Qt::CaseInsensitive);
            const int after = close < 0 ? -1 : text.indexOf(QLatin1Char('>'), close);
            i = after < 0 ? text.size() : after + 1;
            continue;
        }
        if (name == QLatin1String("br")) {
            // br is written bare and never pushed, since it has no closing tag.
            shown.append(QLatin1String("<br>"));
            continue;
        }
        if (!isAllowedTag(name))
            continue;
        if (closing) {
            // A closing tag also closes every tag opened after its match: "<b><i>x</b>" writes
            // both </i> and </b>. A closing tag with no open match writes nothing.
            const int at = open.lastIndexOf(name);
            while (at >= 0 && open.size() > at)
                shown.append(QStringLiteral("</") + open.takeLast() + QLatin1Char('>'));
            continue;
        }
        // Opening tags beyond maxNotesDepth levels are left out, but their text stays.
        if (open.size() >= maxNotesDepth)
            continue;
        if (name == QLatin1String("a")) {
            const QString address = linkAddress(inside);
            // A link without a usable http(s) href is left out, and its text stays.
            if (address.isEmpty())
                continue;
            shown.append(QStringLiteral("<a href=\"") + address + QStringLiteral("\">"));
        } else {
            shown.append(QLatin1Char('<') + name + QLatin1Char('>'));
        }
        open.append(name);
    }
    // Whatever is still open at the end is closed innermost first, so the browser receives
    // balanced markup.
    while (!open.isEmpty())
        shown.append(QStringLiteral("</") + open.takeLast() + QLatin1Char('>'));
    return shown;
}

ReleaseNotesDialog::ReleaseNotesDialog(
    const QString &version, const QString &notes, const QString &infoAddress, bool offerDownload)
{
    setObjectName(QStringLiteral("releaseNotesDialog"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);

    auto *versionLabel = new QLabel(
        tr("Es steht die neue Software Version <b>%1</b> zur Verfügung.<br>").arg(version.toHtmlEscaped()), this);
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    // Bold by design, so the version from the service goes in escaped.
    versionLabel->setTextFormat(Qt::RichText);
    layout->addWidget(versionLabel);

    auto *browser = new NotesBrowser(this);
    browser->setObjectName(QStringLiteral("notesBrowser"));
    // Both are off so a click only emits anchorClicked for the handler below, and the browser
    // never navigates.
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);
    // Plain notes keep their line breaks; marked-up ones are reduced first.
    if (Qt::mightBeRichText(notes))
        browser->setHtml(safeNotes(notes));
    else
        browser->setPlainText(notes.left(maxNotesChars));
    connect(browser, &QTextBrowser::anchorClicked, this, [](const QUrl &link) { LaunchSeam::openWebLink(link); });
    layout->addWidget(browser);

    // The info address is escaped once and used both as href and as link text.
    const QString escaped = infoAddress.toHtmlEscaped();
    auto *infoLabel = linkLabel(tr("Alle Informationen zur neuen Version finden Sie unter:<br>%1")
                                    .arg(QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped)),
        this);
    infoLabel->setObjectName(QStringLiteral("infoLabel"));
    layout->addWidget(infoLabel);

    // Only with the offer on does the dialog ask the question and carry a button that accepts.
    if (offerDownload) {
        auto *offerLabel = new QLabel(
            QStringLiteral("<p>") + tr("Möchten Sie das <b>Update jetzt herunterladen und installieren?</b>"), this);
        offerLabel->setObjectName(QStringLiteral("offerLabel"));
        layout->addWidget(offerLabel);
    }

    layout->addSpacing(10);
    dontTellBox = new QCheckBox(tr("über diese Version nicht mehr informieren."), this);
    dontTellBox->setObjectName(QStringLiteral("dontTellAgain"));
    layout->addWidget(dontTellBox);
    layout->addSpacing(10);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(10);
    if (offerDownload) {
        auto *yes = new QPushButton(tr("Ja"), this);
        yes->setObjectName(QStringLiteral("yesButton"));
        connect(yes, &QPushButton::clicked, this, &QDialog::accept);
        buttons->addWidget(yes);
        buttons->addSpacing(10);
        auto *no = new QPushButton(tr("Nein"), this);
        no->setObjectName(QStringLiteral("noButton"));
        connect(no, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(no);
    } else {
        auto *ok = new QPushButton(tr("OK"), this);
        ok->setObjectName(QStringLiteral("okButton"));
        // OK rejects, so without the offer no button of this dialog returns Accepted.
        connect(ok, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(ok);
    }
    buttons->addStretch(10);
    layout->addLayout(buttons);
}

bool ReleaseNotesDialog::dontTellAgain() const
{
    return dontTellBox->isChecked();
}
