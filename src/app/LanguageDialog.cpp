#include "app/LanguageDialog.h"

#include "app/BuildSettings.h"
#include "app/ClickRead.h"
#include "db/LanguageRegistry.h"
#include "db/MessageSeam.h"

#include <QButtonGroup>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

namespace {

// A flag picture of the folder of a pack, found where the packs were scanned.
QIcon packFlag(const char *code)
{
    const QString base = LanguageRegistry::instance().scannedFolder();
    const QString path = QLatin1String(code) + QStringLiteral("/flag.png");
    return QIcon(base.isEmpty() ? path : QDir(base).filePath(path));
}

QString contactLink()
{
    const QString address = QStringLiteral(ZELMO_TRANSLATION_CONTACT);
    return QStringLiteral("<b><a href=\"mailto:%1?subject=translation of ViLo\">%1</a></b>").arg(address);
}

} // namespace

LanguageDialog::LanguageDialog(QWidget *parent, bool onlyRuleBook) : QDialog(parent)
{
    setObjectName(QStringLiteral("LanguageDialog"));
    setWindowTitle(QStringLiteral(" "));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    auto *layout = new QVBoxLayout(this);
    auto *group = new QButtonGroup(this);

    const QList<LanguagePack> packs = languageList(onlyRuleBook);
    if (packs.isEmpty()) {
        auto *notice = new QLabel(
            QStringLiteral("Die <b>Sprachauswahl</b> konnte <b>nicht gefunden</b> werden!<br>Wahrscheinlich ist die "
                           "Installation fehlerhaft.<br><br>The needed <b>language information could not be "
                           "found</b>!<br>Your installation seems to be damaged."),
            this);
        notice->setObjectName(QStringLiteral("notice"));
        layout->addWidget(notice);
        auto *ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("ok"));
        connect(ok, &QPushButton::clicked, this, &QDialog::close);
        layout->addWidget(ok);
    }
    for (const LanguagePack &pack : packs) {
        auto *button = new QPushButton(QIcon(QPixmap::fromImage(pack.flag)), pack.name, this);
        button->setObjectName(QStringLiteral("lang_") + pack.code);
        button->setProperty("LANG", pack.code);
        group->addButton(button);
        layout->addWidget(button);
    }
    connect(group, qOverload<QAbstractButton *>(&QButtonGroup::buttonClicked), this, &LanguageDialog::languageSelected);
}

void LanguageDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Placed over a window that is not shown yet, the dialog would stand at
    // that window's corner: it stands where a box without owner stands.
    const QWidget *owner = parentWidget();
    if (owner && !owner->window()->isVisible()) {
        adjustPosition(nullptr);
        // Shown again over the visible window, it is placed over that window again.
        setAttribute(Qt::WA_Moved, false);
    }
}

void LanguageDialog::languageSelected(QAbstractButton *button)
{
    if (!button)
        return;
    const QString code = button->property("LANG").toString();
    const LanguagePack &pack = findLanguage(code);
    QString fallback;
    if (!pack.hasTranslation) {
        MessageRequest question;
        question.icon = MessageBox::Question;
        question.title = windowTitle();
        question.format = Qt::RichText;
        question.text = QStringLiteral(
                            "Leider wird die gew&auml;hlte Sprache noch nicht vollst&auml;ndig unterst&uuml;tzt. Bitte "
                            "w&auml;hlen Sie ihre bevorzugte Sprache f&uuml;r alle noch nicht &uuml;bersetzten "
                            "Texte.<p>Wenn Sie <b>Lust</b> haben, ViLo/Zelmo auch f&uuml;r ihre Muttersprache <b>zu "
                            "&uuml;bersetzen</b>, dann melden Sie sich einfach bei: ")
            + contactLink()
            + QStringLiteral(". <br><p><br>Unfortunately the selected language is not fully supported yet. Please "
                             "select your prefered language, to use for all untranslated text.<p>If you want to "
                             "<b>help</b> us <b>to translate</b> ViLo/Zelmo into your favorite language too, please "
                             "contact: ")
            + contactLink() + QStringLiteral(".");
        question.ownButtons = { { QStringLiteral("Deutsch"), MessageBox::ActionRole, packFlag("DE") },
            { QStringLiteral("English"), MessageBox::ActionRole, packFlag("GB") } };
        fallback = MessageSeam::choose(question, this) == 0 ? QStringLiteral("de") : QStringLiteral("gb");
    }
    // The data file's language wins at the next start: a choice the file
    // refuses (another program holds it) would come undone then, so it is not
    // taken, and the dialog stays for another try.
    if (!LanguageRegistry::instance().chooseLanguage(code, fallback)) {
        tellSettingRefused(this);
        return;
    }
    close();
}
