#include "net/ReleaseNotesDialog.h"

#include "net/LaunchSeam.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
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
    label->setOpenExternalLinks(false);
    QObject::connect(
        label, &QLabel::linkActivated, label, [](const QString &link) { LaunchSeam::openWebLink(QUrl(link)); });
    return label;
}

} // namespace

ReleaseNotesDialog::ReleaseNotesDialog(
    const QString &version, const QString &notes, const QString &infoAddress, bool offerDownload)
{
    setObjectName(QStringLiteral("releaseNotesDialog"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);

    auto *versionLabel = new QLabel(
        tr("Es steht die neue Software Version <b>%1</b> zur Verfügung.<br>").arg(version.toHtmlEscaped()), this);
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    layout->addWidget(versionLabel);

    auto *browser = new NotesBrowser(this);
    browser->setObjectName(QStringLiteral("notesBrowser"));
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);
    browser->setText(notes);
    connect(browser, &QTextBrowser::anchorClicked, this, [](const QUrl &link) { LaunchSeam::openWebLink(link); });
    layout->addWidget(browser);

    const QString escaped = infoAddress.toHtmlEscaped();
    auto *infoLabel = linkLabel(tr("Alle Informationen zur neuen Version finden Sie unter:<br>%1")
                                    .arg(QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped)),
        this);
    infoLabel->setObjectName(QStringLiteral("infoLabel"));
    layout->addWidget(infoLabel);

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
