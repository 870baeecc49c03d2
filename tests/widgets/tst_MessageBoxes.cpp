#include "ZelmoTest.h"

#include "LanguageQuestion.h"
#include "ModalDriver.h"
#include "db/MessageSeam.h"
#include "widgets/MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTranslator>
#include <QWidget>

#include <algorithm>

namespace {

/** Shows the real boxes while it lives (as the program does), then puts the test's guards back. */
struct RealBoxes : NoResponders
{
    RealBoxes() { installMessageBoxes(); }
};

/** Qt's German translation installed while it lives, as a German language pack brings it. */
struct QtInGerman
{
    QtInGerman()
    {
        loaded
            = translator.load(QStringLiteral("qtbase_de.qm"), QLibraryInfo::location(QLibraryInfo::TranslationsPath));
        installed = loaded && QCoreApplication::installTranslator(&translator);
    }
    ~QtInGerman() { QCoreApplication::removeTranslator(&translator); }
    Q_DISABLE_COPY(QtInGerman)

    QTranslator translator;
    bool loaded = false;
    bool installed = false;
};

/** The style the program runs with, with icons on the buttons of a dialog as desktops like KDE's show them. */
class ButtonIconsStyle : public QProxyStyle
{
public:
    ButtonIconsStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) { }

    int styleHint(
        StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *returned) const override
    {
        return hint == SH_DialogButtonBox_ButtonsHaveIcons ? 1 : QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

/** The application's style is ButtonIconsStyle while it lives. */
struct ButtonIcons
{
    ButtonIcons() : before(QApplication::style()->objectName()) { QApplication::setStyle(new ButtonIconsStyle); }
    ~ButtonIcons() { QApplication::setStyle(QStyleFactory::create(before)); }
    Q_DISABLE_COPY(ButtonIcons)

    const QString before;
};

/**
 * The picture a button paints of its icon, in a format that compares pixel by pixel; null without an icon.
 * Qt's icons of files in several sizes give their first picture of a size from the file named for that size
 * and every later one from the file that fits the size it then knows, scaled: the button's paint may or may
 * not have come first, so the icon is rendered once before the picture that counts.
 */
QImage paintedIcon(const QAbstractButton *button)
{
    const QIcon icon = button->icon();
    if (icon.isNull())
        return QImage();
    icon.pixmap(button->iconSize());
    return icon.pixmap(button->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
}

/** What a box showed and what its user did, read from the real box. */
struct ShownBox
{
    /** Each shown button as "text, role, place in the box", in the order they stand (rows, then left to right). */
    QStringList buttons;
    /** Each button's icon as it paints it (null for none), in the order of buttons. */
    QList<QImage> icons;
    QString defaultText;
    MessageBox::StandardButton answer = MessageBox::NoButton;
};

/** Shows the request through show (German: showInGerman) as a real box; click names a button, empty for Escape. */
ShownBox showAndAnswer(const MessageRequest &request, bool german, const QString &click)
{
    ShownBox shown;
    ModalDriver driver;
    driver.then([&](QWidget *widget) {
        auto *box = static_cast<QMessageBox *>(widget);
        QList<QAbstractButton *> buttons;
        for (QAbstractButton *button : box->findChildren<QAbstractButton *>()) {
            if (button->isVisible())
                buttons.append(button);
        }
        const auto placeOf = [box](const QAbstractButton *button) { return button->mapTo(box, QPoint()); };
        std::sort(buttons.begin(), buttons.end(), [&](const QAbstractButton *left, const QAbstractButton *right) {
            const QPoint a = placeOf(left);
            const QPoint b = placeOf(right);
            return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
        });
        for (QAbstractButton *button : buttons) {
            const QRect place(placeOf(button), button->size());
            shown.buttons.append(QStringLiteral("%1, role %2, at %3,%4 %5x%6")
                                     .arg(button->text())
                                     .arg(int(box->buttonRole(button)))
                                     .arg(place.x())
                                     .arg(place.y())
                                     .arg(place.width())
                                     .arg(place.height()));
            shown.icons.append(paintedIcon(button));
        }
        if (box->defaultButton())
            shown.defaultText = box->defaultButton()->text();
        if (click.isEmpty())
            QTest::keyClick(box, Qt::Key_Escape);
        else if (!ModalDriver::clickButton(box, click))
            box->close();
    });
    shown.answer = german ? MessageSeam::showInGerman(request) : MessageSeam::show(request);
    return shown;
}

} // namespace

Q_DECLARE_METATYPE(MessageBox::StandardButton)
Q_DECLARE_METATYPE(MessageBox::StandardButtons)

class TestMessageBoxes : public QObject
{
    Q_OBJECT

private slots:
    void realBoxWithOwnButtons_data();
    void realBoxWithOwnButtons();
    void realAboutBox();
    void realQuestionBox_data();
    void realQuestionBox();
    void boxOverAWindowNotShownStandsInTheMiddle_data();
    void boxOverAWindowNotShownStandsInTheMiddle();
    void questionThatAnsweredItselfCloses_data();
    void questionThatAnsweredItselfCloses();
    void germanButtonsAreQtsGermanOnes_data();
    void germanButtonsAreQtsGermanOnes();
    void germanBoxAnswersAsQtsBoxInGerman_data();
    void germanBoxAnswersAsQtsBoxInGerman();
};

void TestMessageBoxes::realBoxWithOwnButtons_data()
{
    QTest::addColumn<QString>("click");
    QTest::addColumn<int>("index");
    QTest::newRow("first") << QStringLiteral("Deutsch") << 0;
    QTest::newRow("second") << QStringLiteral("English") << 1;
}

void TestMessageBoxes::realBoxWithOwnButtons()
{
    QFETCH(QString, click);
    QFETCH(int, index);

    RealBoxes real;
    ModalDriver driver;
    QStringList buttons;
    driver.then([&](QWidget *box) {
        for (QAbstractButton *button : box->findChildren<QAbstractButton *>()) {
            if (button->isVisible())
                buttons.append(button->text());
        }
        QVERIFY(ModalDriver::clickButton(box, click));
    });
    QCOMPARE(MessageSeam::choose(languageQuestion()), index);
    QCOMPARE(driver.titles, QStringList { QStringLiteral("Sprache") });
    QCOMPARE(driver.classes, QStringList { QStringLiteral("QMessageBox") });
    buttons.sort();
    QCOMPARE(buttons, QStringList({ QStringLiteral("Deutsch"), QStringLiteral("English") }));
}

void TestMessageBoxes::realAboutBox()
{
    RealBoxes real;
    ModalDriver driver;
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    driver.then([&](QWidget *box) {
        shown = static_cast<QMessageBox *>(box)->text();
        format = static_cast<QMessageBox *>(box)->textFormat();
        QVERIFY(ModalDriver::clickButton(box, QStringLiteral("OK")));
    });
    MessageRequest about;
    about.kind = MessageRequest::About;
    about.title = QStringLiteral("ZelmoTronvelt - Qt");
    about.text = QStringLiteral("<b>ZelmoTronvelt</b>");
    about.format = Qt::RichText;
    QCOMPARE(MessageSeam::show(about), MessageBox::Ok);
    QCOMPARE(driver.titles, QStringList { QStringLiteral("ZelmoTronvelt - Qt") });
    QCOMPARE(shown, about.text);
    QCOMPARE(format, Qt::RichText);
}

void TestMessageBoxes::realQuestionBox_data()
{
    QTest::addColumn<QString>("click");
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << QStringLiteral("&Yes") << int(MessageBox::Yes);
    QTest::newRow("no") << QStringLiteral("&No") << int(MessageBox::No);
    QTest::newRow("cancel") << QStringLiteral("Cancel") << int(MessageBox::Cancel);
}

void TestMessageBoxes::realQuestionBox()
{
    QFETCH(QString, click);
    QFETCH(int, answer);

    RealBoxes real;
    ModalDriver driver;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString defaultText;
    Qt::TextFormat format = Qt::AutoText;
    driver.then([&](QWidget *widget) {
        auto *box = static_cast<QMessageBox *>(widget);
        icon = box->icon();
        format = box->textFormat();
        if (box->defaultButton())
            defaultText = box->defaultButton()->text();
        QVERIFY(ModalDriver::clickButton(box, QString(click).remove(QLatin1Char('&'))));
    });
    const MessageBox::StandardButton chosen
        = MessageSeam::ask(nullptr, QStringLiteral("Sheet"), QStringLiteral("<b>Save?</b>"),
            MessageBox::Yes | MessageBox::No | MessageBox::Cancel, MessageBox::No, MessageBox::Warning, Qt::RichText);
    QCOMPARE(int(chosen), answer);
    QCOMPARE(driver.titles, QStringList { QStringLiteral("Sheet") });
    // The seam's own kinds are Qt's, one to one.
    QCOMPARE(icon, QMessageBox::Warning);
    QCOMPARE(format, Qt::RichText);
    QCOMPARE(defaultText, QStringLiteral("&No"));
}

void TestMessageBoxes::boxOverAWindowNotShownStandsInTheMiddle_data()
{
    QTest::addColumn<bool>("ownButtons");
    QTest::newRow("question with own buttons") << true;
    QTest::newRow("notice") << false;
}

void TestMessageBoxes::boxOverAWindowNotShownStandsInTheMiddle()
{
    QFETCH(bool, ownButtons);
    RealBoxes real;
    // The main window at the start: built, but not shown yet.
    QWidget window;
    window.setWindowTitle(QStringLiteral("ZelmoTronvelt"));
    window.resize(900, 700);
    QRect shownAt;
    QRect screen;
    ModalDriver driver;
    driver.then([&](QWidget *box) {
        shownAt = box->frameGeometry();
        screen = box->screen()->availableGeometry();
        QVERIFY(ModalDriver::clickButton(box, ownButtons ? QStringLiteral("Deutsch") : QStringLiteral("OK")));
    });
    if (ownButtons)
        MessageSeam::choose(languageQuestion(), &window);
    else
        MessageSeam::inform(&window, MessageBox::Warning, QStringLiteral("ZelmoTronvelt"), QStringLiteral("In use."));
    QCOMPARE(driver.handled(), 1);
    QVERIFY(!shownAt.isEmpty());
    const QPoint off = shownAt.center() - screen.center();
    QVERIFY2(qAbs(off.x()) <= 2 && qAbs(off.y()) <= 40,
        qPrintable(QStringLiteral("box at %1,%2 on a screen of %3x%4")
                       .arg(shownAt.x())
                       .arg(shownAt.y())
                       .arg(screen.width())
                       .arg(screen.height())));
}

void TestMessageBoxes::questionThatAnsweredItselfCloses_data()
{
    QTest::addColumn<bool>("ownButtons");
    QTest::addColumn<bool>("beforeShown");
    QTest::newRow("question, while it waits") << false << false;
    QTest::newRow("own buttons, while it waits") << true << false;
    QTest::newRow("question, before it shows") << false << true;
}

void TestMessageBoxes::questionThatAnsweredItselfCloses()
{
    QFETCH(bool, ownButtons);
    QFETCH(bool, beforeShown);
    RealBoxes real;
    MessageDismissal dismissal;
    MessageRequest request = ownButtons ? languageQuestion() : MessageRequest();
    if (!ownButtons) {
        request.title = QStringLiteral("Wertung");
        request.text = QStringLiteral("Verwerfen?");
        request.buttons = MessageBox::Yes | MessageBox::No;
        request.defaultButton = MessageBox::No;
    }
    request.dismissal = &dismissal;
    if (beforeShown)
        dismissal.dismiss();
    ModalDriver driver;
    bool wasUp = false;
    bool goneAtOnce = false;
    driver.then([&](QWidget *box) {
        wasUp = box->isVisible();
        // The code that asked learns meanwhile that the question has no reason left.
        dismissal.dismiss();
        goneAtOnce = !box->isVisible();
    });
    if (ownButtons)
        QCOMPARE(MessageSeam::choose(request), -1);
    else
        QCOMPARE(MessageSeam::show(request), MessageBox::NoButton);
    QCOMPARE(driver.handled(), beforeShown ? 0 : 1);
    QCOMPARE(wasUp, !beforeShown);
    QCOMPARE(goneAtOnce, !beforeShown);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    if (beforeShown)
        QCOMPARE(driver.pending(), 1);
}

void TestMessageBoxes::germanButtonsAreQtsGermanOnes_data()
{
    QTest::addColumn<MessageBox::StandardButton>("button");
    for (MessageBox::StandardButton button : { MessageBox::Ok, MessageBox::Save, MessageBox::SaveAll, MessageBox::Open,
             MessageBox::Yes, MessageBox::YesToAll, MessageBox::No, MessageBox::NoToAll, MessageBox::Abort,
             MessageBox::Retry, MessageBox::Ignore, MessageBox::Close, MessageBox::Cancel, MessageBox::Discard,
             MessageBox::Help, MessageBox::Apply, MessageBox::Reset, MessageBox::RestoreDefaults })
        QTest::newRow(qPrintable(QStringLiteral("0x%1").arg(int(button), 8, 16, QLatin1Char('0')))) << button;
}

void TestMessageBoxes::germanButtonsAreQtsGermanOnes()
{
    QFETCH(MessageBox::StandardButton, button);
    MessageRequest request;
    request.buttons = button;
    request.defaultButton = button;
    const MessageRequest german = MessageSeam::withGermanButtons(request);
    QCOMPARE(german.ownButtons.size(), 1);
    QCOMPARE(german.defaultOwnButton, 0);

    // Qt's own box with its German translation, as a German language pack installs it.
    const QtInGerman inGerman;
    QVERIFY(inGerman.installed);
    QMessageBox box;
    box.setStandardButtons(QMessageBox::StandardButtons(int(button)));
    QAbstractButton *shown = box.button(static_cast<QMessageBox::StandardButton>(button));
    QVERIFY(shown);
    QCOMPARE(german.ownButtons.first().text, shown->text());
    QCOMPARE(int(german.ownButtons.first().role), int(box.buttonRole(shown)));
}

void TestMessageBoxes::germanBoxAnswersAsQtsBoxInGerman_data()
{
    QTest::addColumn<MessageBox::StandardButtons>("buttons");
    QTest::addColumn<MessageBox::StandardButton>("defaultButton");
    // The button clicked; empty for Escape.
    QTest::addColumn<QString>("click");
    // How many of Qt's buttons show an icon of the style (Abort has none).
    QTest::addColumn<int>("withIcon");
    const MessageBox::StandardButtons yesNo = MessageBox::Yes | MessageBox::No;
    const MessageBox::StandardButtons unsaved = MessageBox::Save | MessageBox::Discard | MessageBox::Abort;
    QTest::newRow("Ja") << yesNo << MessageBox::No << QStringLiteral("Ja") << 2;
    QTest::newRow("Nein") << yesNo << MessageBox::No << QStringLiteral("Nein") << 2;
    QTest::newRow("Escape on Ja and Nein") << yesNo << MessageBox::No << QString() << 2;
    QTest::newRow("Escape on Abbrechen alone")
        << MessageBox::StandardButtons(MessageBox::Abort) << MessageBox::Abort << QString() << 0;
    QTest::newRow("Escape on OK") << MessageBox::StandardButtons(MessageBox::Ok) << MessageBox::Ok << QString() << 1;
    QTest::newRow("Verwerfen") << unsaved << MessageBox::Save << QStringLiteral("Verwerfen") << 2;
    QTest::newRow("Escape on Speichern, Verwerfen, Abbrechen") << unsaved << MessageBox::Save << QString() << 2;
    QTest::newRow("Abbrechen beside Ja and Nein")
        << (yesNo | MessageBox::Cancel) << MessageBox::Yes << QStringLiteral("Abbrechen") << 3;
}

void TestMessageBoxes::germanBoxAnswersAsQtsBoxInGerman()
{
    QFETCH(MessageBox::StandardButtons, buttons);
    QFETCH(MessageBox::StandardButton, defaultButton);
    QFETCH(QString, click);
    QFETCH(int, withIcon);
    RealBoxes real;
    MessageRequest request;
    request.title = QStringLiteral("Programmstart");
    request.text = QStringLiteral("Trotzdem starten?");
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    const ButtonIcons icons;
    QVERIFY(QApplication::style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons));
    // The box of the start, before any translation is installed ...
    const ShownBox german = showAndAnswer(request, true, click);
    // ... shows and answers as Qt's own box does with its German translation:
    ShownBox qts;
    {
        const QtInGerman inGerman;
        QVERIFY(inGerman.installed);
        qts = showAndAnswer(request, false, click);
    }
    // the same buttons with the same roles in the same places,
    QCOMPARE(german.buttons, qts.buttons);
    // each with the icon of Qt's standard button where the style shows them,
    QCOMPARE(german.icons.size(), qts.icons.size());
    QCOMPARE(
        int(std::count_if(qts.icons.cbegin(), qts.icons.cend(), [](const QImage &icon) { return !icon.isNull(); })),
        withIcon);
    for (int i = 0; i < qts.icons.size(); ++i)
        QVERIFY2(
            german.icons.at(i) == qts.icons.at(i), qPrintable(qts.buttons.at(i) + QStringLiteral(": another icon")));
    // the same default and the same answer.
    QCOMPARE(german.defaultText, qts.defaultText);
    QCOMPARE(german.answer, qts.answer);
    QVERIFY(german.answer != MessageBox::NoButton);
}

ZELMO_TEST_MAIN(TestMessageBoxes)
#include "tst_MessageBoxes.moc"
