#include "ZelmoTest.h"

#include "ModalDriver.h"
#include "db/MessageSeam.h"
#include "widgets/MessageBoxes.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace {

MessageRequest languageQuestion()
{
    MessageRequest request;
    request.icon = MessageBox::Question;
    request.title = QStringLiteral("Sprache");
    request.text = QStringLiteral("Deutsch or English?");
    QPixmap flag(16, 12);
    flag.fill(Qt::red);
    request.ownButtons = { { QStringLiteral("Deutsch"), MessageBox::ActionRole, QIcon(flag) },
        { QStringLiteral("English"), MessageBox::ActionRole, QIcon() } };
    return request;
}

/** Shows the real boxes while it lives (as the program does), then puts the test's guards back. */
struct RealBoxes : NoResponders
{
    RealBoxes() { installMessageBoxes(); }
};

} // namespace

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

ZELMO_TEST_MAIN(TestMessageBoxes)
#include "tst_MessageBoxes.moc"
