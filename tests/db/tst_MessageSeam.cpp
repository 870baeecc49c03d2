#include "ZelmoTest.h"

#include "db/MessageSeam.h"

#include <QPixmap>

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

} // namespace

class TestMessageSeam : public QObject
{
    Q_OBJECT

private slots:
    void ownButtonsAnsweredByIndex();
    void askAndInformBuildTheRequest();
    void withoutPresenterTheDefaultAnswers();
    void presenterShowsWhatNobodyAnswers();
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
    boxes.answer({ MessageBox::No });
    MessageRequest plain;
    plain.buttons = MessageBox::Yes | MessageBox::No;
    plain.defaultButton = MessageBox::Yes;
    QCOMPARE(MessageSeam::show(plain), MessageBox::No);
}

void TestMessageSeam::askAndInformBuildTheRequest()
{
    RecordingResponder boxes;
    boxes.answer({ MessageBox::Yes });
    QCOMPARE(MessageSeam::ask(nullptr, QStringLiteral("Blatt"), QStringLiteral("Speichern?")), MessageBox::Yes);
    QCOMPARE(boxes.last().icon, MessageBox::Question);
    QCOMPARE(boxes.last().title, QStringLiteral("Blatt"));
    QCOMPARE(boxes.last().text, QStringLiteral("Speichern?"));
    QCOMPARE(boxes.last().buttons, MessageBox::Yes | MessageBox::No);
    // A question left unanswered takes the safe way.
    QCOMPARE(boxes.last().defaultButton, MessageBox::No);
    QCOMPARE(boxes.last().format, Qt::AutoText);

    MessageSeam::ask(nullptr, QStringLiteral("Blatt"), QStringLiteral("<b>x</b>"),
        MessageBox::Save | MessageBox::Discard | MessageBox::Cancel, MessageBox::Save, MessageBox::Warning,
        Qt::RichText);
    QCOMPARE(boxes.last().buttons, MessageBox::Save | MessageBox::Discard | MessageBox::Cancel);
    QCOMPARE(boxes.last().defaultButton, MessageBox::Save);
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QCOMPARE(boxes.last().format, Qt::RichText);

    MessageSeam::inform(nullptr, MessageBox::Critical, QStringLiteral("Datei"), QStringLiteral("Fehler"));
    QCOMPARE(boxes.count(), 3);
    QCOMPARE(boxes.last().icon, MessageBox::Critical);
    QCOMPARE(boxes.last().buttons, MessageBox::StandardButtons(MessageBox::Ok));
    QCOMPARE(boxes.last().defaultButton, MessageBox::Ok);
    QCOMPARE(boxes.last().text, QStringLiteral("Fehler"));
}

void TestMessageSeam::withoutPresenterTheDefaultAnswers()
{
    NoResponders none;
    MessageSeam::setPresenter({});
    QCOMPARE(MessageSeam::ask(
                 nullptr, QStringLiteral("t"), QStringLiteral("q"), MessageBox::Yes | MessageBox::No, MessageBox::Yes),
        MessageBox::Yes);
    QCOMPARE(MessageSeam::choose(languageQuestion()), -1);
}

void TestMessageSeam::presenterShowsWhatNobodyAnswers()
{
    NoResponders none;
    QObject window;
    QList<MessageRequest> shown;
    QList<QObject *> parents;
    MessageSeam::setPresenter({ [&](const MessageRequest &request, QObject *parent) {
                                   shown.append(request);
                                   parents.append(parent);
                                   return MessageBox::Cancel;
                               },
        [&](const MessageRequest &request, QObject *parent) {
            shown.append(request);
            parents.append(parent);
            return 1;
        } });
    QCOMPARE(MessageSeam::ask(&window, QStringLiteral("t"), QStringLiteral("q")), MessageBox::Cancel);
    QCOMPARE(MessageSeam::choose(languageQuestion(), &window), 1);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(parents, (QList<QObject *> { &window, &window }));

    // A program ended from outside shows nothing more: each box gets its default.
    MessageSeam::setUnattended(true);
    QCOMPARE(MessageSeam::ask(&window, QStringLiteral("t"), QStringLiteral("q")), MessageBox::No);
    QCOMPARE(MessageSeam::choose(languageQuestion(), &window), -1);
    MessageSeam::setUnattended(false);
    QCOMPARE(shown.size(), 2);
}

ZELMO_TEST_MAIN(TestMessageSeam)
#include "tst_MessageSeam.moc"
