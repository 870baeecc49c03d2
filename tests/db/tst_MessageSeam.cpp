#include "ZelmoTest.h"

#include "ModalDriver.h"
#include "db/MessageSeam.h"

#include <QAbstractButton>
#include <QPixmap>

namespace {

MessageRequest languageQuestion()
{
    MessageRequest request;
    request.icon = QMessageBox::Question;
    request.title = QStringLiteral("Sprache");
    request.text = QStringLiteral("Deutsch or English?");
    QPixmap flag(16, 12);
    flag.fill(Qt::red);
    request.ownButtons = { { QStringLiteral("Deutsch"), QMessageBox::ActionRole, QIcon(flag) },
        { QStringLiteral("English"), QMessageBox::ActionRole, QIcon() } };
    return request;
}

/** Shows the real boxes while it lives, then puts the test's guards back. */
class RealBoxes
{
public:
    RealBoxes() : m_plain(MessageSeam::responder()), m_choice(MessageSeam::choiceResponder())
    {
        MessageSeam::setResponder({});
        MessageSeam::setChoiceResponder({});
    }
    ~RealBoxes()
    {
        MessageSeam::setResponder(m_plain);
        MessageSeam::setChoiceResponder(m_choice);
    }

private:
    MessageSeam::Responder m_plain;
    MessageSeam::ChoiceResponder m_choice;
};

} // namespace

class TestMessageSeam : public QObject
{
    Q_OBJECT

private slots:
    void ownButtonsAnsweredByIndex();
    void realBoxWithOwnButtons_data();
    void realBoxWithOwnButtons();
    void realAboutBox();
};

void TestMessageSeam::ownButtonsAnsweredByIndex()
{
    RecordingResponder boxes;
    boxes.choose({ 1, 0 });
    QCOMPARE(MessageSeam::choose(languageQuestion()), 1);
    QCOMPARE(MessageSeam::choose(languageQuestion()), 0);
    // Nothing queued: the box counts as closed without a button.
    QCOMPARE(MessageSeam::choose(languageQuestion()), -1);
    QCOMPARE(boxes.count(), 3);
    QCOMPARE(boxes.last().ownButtons.size(), 2);
    QCOMPARE(boxes.last().ownButtons.at(1).text, QStringLiteral("English"));
    // The standard boxes keep their own queue.
    boxes.answer({ QMessageBox::No });
    MessageRequest plain;
    plain.buttons = QMessageBox::Yes | QMessageBox::No;
    plain.defaultButton = QMessageBox::Yes;
    QCOMPARE(MessageSeam::show(plain), QMessageBox::No);
}

void TestMessageSeam::realBoxWithOwnButtons_data()
{
    QTest::addColumn<QString>("click");
    QTest::addColumn<int>("index");
    QTest::newRow("first") << QStringLiteral("Deutsch") << 0;
    QTest::newRow("second") << QStringLiteral("English") << 1;
}

void TestMessageSeam::realBoxWithOwnButtons()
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

void TestMessageSeam::realAboutBox()
{
    RealBoxes real;
    ModalDriver driver;
    QString shown;
    driver.then([&](QWidget *box) {
        shown = static_cast<QMessageBox *>(box)->text();
        QVERIFY(ModalDriver::clickButton(box, QStringLiteral("OK")));
    });
    MessageRequest about;
    about.kind = MessageRequest::About;
    about.title = QStringLiteral("ZelmoTronvelt - Qt");
    about.text = QStringLiteral("<b>ZelmoTronvelt</b>");
    QCOMPARE(MessageSeam::show(about), QMessageBox::Ok);
    QCOMPARE(driver.titles, QStringList { QStringLiteral("ZelmoTronvelt - Qt") });
    QCOMPARE(shown, about.text);
}

ZELMO_TEST_MAIN(TestMessageSeam)
#include "tst_MessageSeam.moc"
