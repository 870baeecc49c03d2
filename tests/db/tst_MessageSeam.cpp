/*
 * Checks MessageSeam, which turns each message box into a MessageRequest and has it answered by a
 * responder, by a presenter or by its default. RecordingResponder records every request and
 * answers from queues: own-button choices by index, standard boxes by button. NoResponders leaves
 * the answer to the presenter set with setPresenter, and setUnattended makes each box take its
 * default. The last test opens two database files in several states and expects a message naming
 * any file held while a box is shown, with the box still answered.
 */
#include "LanguageQuestion.h"
#include "ZelmoTest.h"

#include "db/MessageSeam.h"
#include "db/TuvoDB.h"
#include "db/TuvoSavepoint.h"

#include <QTemporaryDir>

#include <memory>

// Registers both types so that the data tables can carry them as columns.
Q_DECLARE_METATYPE(MessageBox::StandardButton)
Q_DECLARE_METATYPE(MessageBox::StandardButtons)

class TestMessageSeam : public QObject
{
    Q_OBJECT

private slots:
    void ownButtonsAnsweredByIndex();
    void askAndInformBuildTheRequest();
    void germanButtonsAnswerAsTheirStandardButtons_data();
    void germanButtonsAnswerAsTheirStandardButtons();
    void withoutPresenterTheDefaultAnswers();
    void presenterShowsWhatNobodyAnswers();
    void fileHeldWhileAskingIsAFault_data();
    void fileHeldWhileAskingIsAFault();
};

void TestMessageSeam::ownButtonsAnsweredByIndex()
{
    RecordingResponder boxes;
    // Queues the own-button answers 1, then 0; each choose call takes the next one.
    boxes.choose({ 1, 0 });
    QCOMPARE(MessageSeam::choose(languageQuestion()), 1);
    QCOMPARE(MessageSeam::choose(languageQuestion()), 0);
    // Nothing queued: the box counts as closed without a button.
    QCOMPARE(MessageSeam::choose(languageQuestion()), -1);
    QCOMPARE(boxes.count(), 3);
    // languageQuestion has two own buttons, and the second reads English.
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
    // ask with only a title and a text: a question offering Yes and No.
    QCOMPARE(MessageSeam::ask(nullptr, QStringLiteral("Blatt"), QStringLiteral("Speichern?")), MessageBox::Yes);
    QCOMPARE(boxes.last().icon, MessageBox::Question);
    QCOMPARE(boxes.last().title, QStringLiteral("Blatt"));
    QCOMPARE(boxes.last().text, QStringLiteral("Speichern?"));
    QCOMPARE(boxes.last().buttons, MessageBox::Yes | MessageBox::No);
    // A question left unanswered takes the safe way.
    QCOMPARE(boxes.last().defaultButton, MessageBox::No);
    // The text format is left for the box to detect.
    QCOMPARE(boxes.last().format, Qt::AutoText);

    // Every default is overridden here: the buttons, the default button, the icon and the text
    // format.
    MessageSeam::ask(nullptr, QStringLiteral("Blatt"), QStringLiteral("<b>x</b>"),
        MessageBox::Save | MessageBox::Discard | MessageBox::Cancel, MessageBox::Save, MessageBox::Warning,
        Qt::RichText);
    QCOMPARE(boxes.last().buttons, MessageBox::Save | MessageBox::Discard | MessageBox::Cancel);
    QCOMPARE(boxes.last().defaultButton, MessageBox::Save);
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QCOMPARE(boxes.last().format, Qt::RichText);

    // inform offers Ok alone, with Ok as the default.
    MessageSeam::inform(nullptr, MessageBox::Critical, QStringLiteral("Datei"), QStringLiteral("Fehler"));
    QCOMPARE(boxes.count(), 3);
    QCOMPARE(boxes.last().icon, MessageBox::Critical);
    QCOMPARE(boxes.last().buttons, MessageBox::StandardButtons(MessageBox::Ok));
    QCOMPARE(boxes.last().defaultButton, MessageBox::Ok);
    QCOMPARE(boxes.last().text, QStringLiteral("Fehler"));
}

void TestMessageSeam::germanButtonsAnswerAsTheirStandardButtons_data()
{
    QTest::addColumn<MessageBox::StandardButtons>("buttons");
    QTest::addColumn<MessageBox::StandardButton>("defaultButton");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("defaultIndex");
    QTest::addColumn<int>("choice");
    QTest::addColumn<MessageBox::StandardButton>("answer");
    const MessageBox::StandardButtons yesNo = MessageBox::Yes | MessageBox::No;
    const QStringList jaNein { QStringLiteral("&Ja"), QStringLiteral("&Nein") };
    // Yes and No become &Ja and &Nein. The default No is own button 1, and choosing index 0
    // answers Yes.
    QTest::newRow("Ja") << yesNo << MessageBox::No << jaNein << 1 << 0 << MessageBox::Yes;
    QTest::newRow("Nein") << yesNo << MessageBox::No << jaNein << 1 << 1 << MessageBox::No;
    // A box closed without a button answers NoButton.
    QTest::newRow("closed otherwise") << yesNo << MessageBox::No << jaNein << 1 << -1 << MessageBox::NoButton;
    // In the order of Qt's standard buttons, whatever the order they were named in.
    const QStringList unsaved { QStringLiteral("Speichern"), QStringLiteral("Abbrechen"), QStringLiteral("Verwerfen") };
    // Save, Abort and Discard, written in any order, show as Speichern, Abbrechen, Verwerfen.
    // Index 1 answers Abort, and the default Save is index 0.
    QTest::newRow("Abbrechen of three") << (MessageBox::Discard | MessageBox::Abort | MessageBox::Save)
                                        << MessageBox::Save << unsaved << 0 << 1 << MessageBox::Abort;
    QTest::newRow("Verwerfen of three") << (MessageBox::Save | MessageBox::Discard | MessageBox::Abort)
                                        << MessageBox::Discard << unsaved << 2 << 2 << MessageBox::Discard;
    QTest::newRow("Abbrechen alone") << MessageBox::StandardButtons(MessageBox::Abort) << MessageBox::Abort
                                     << QStringList { QStringLiteral("Abbrechen") } << 0 << 0 << MessageBox::Abort;
    // A default that is not among the offered buttons gives no default own button, -1.
    QTest::newRow("default not among the buttons") << yesNo << MessageBox::Ok << jaNein << -1 << 0 << MessageBox::Yes;
}

void TestMessageSeam::germanButtonsAnswerAsTheirStandardButtons()
{
    QFETCH(MessageBox::StandardButtons, buttons);
    QFETCH(MessageBox::StandardButton, defaultButton);
    QFETCH(QStringList, texts);
    QFETCH(int, defaultIndex);
    QFETCH(int, choice);
    RecordingResponder boxes;
    boxes.choose({ choice });
    // askInGerman shows the standard buttons as own buttons with German texts and maps the chosen
    // index back to its standard button.
    QTEST(MessageSeam::askInGerman(nullptr, QStringLiteral("Programmstart"), QStringLiteral("Starten?"), buttons,
              defaultButton, MessageBox::Critical, Qt::RichText),
        "answer");
    QCOMPARE(boxes.count(), 1);
    const MessageRequest &shown = boxes.last();
    QStringList shownTexts;
    for (const MessageButton &button : shown.ownButtons)
        shownTexts.append(button.text);
    QCOMPARE(shownTexts, texts);
    QCOMPARE(shown.defaultOwnButton, defaultIndex);
    // The rest of the box as asked.
    QCOMPARE(shown.title, QStringLiteral("Programmstart"));
    QCOMPARE(shown.text, QStringLiteral("Starten?"));
    QCOMPARE(shown.icon, MessageBox::Critical);
    QCOMPARE(shown.format, Qt::RichText);
    // The standard buttons are still recorded alongside the own ones.
    QCOMPARE(shown.buttons, buttons);
}

void TestMessageSeam::withoutPresenterTheDefaultAnswers()
{
    // No responder answers and the presenter is empty, so each box takes its default: the given
    // Yes, and -1 for own buttons.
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
    // The first function answers standard boxes and the second own-button boxes. Both record what
    // they were given and return fixed answers.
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
    // Each box reaches the presenter with the parent window it was asked for.
    QCOMPARE(parents, (QList<QObject *> { &window, &window }));

    // A program ended from outside shows nothing more: each box gets its default.
    MessageSeam::setUnattended(true);
    QCOMPARE(MessageSeam::ask(&window, QStringLiteral("t"), QStringLiteral("q")), MessageBox::No);
    QCOMPARE(MessageSeam::choose(languageQuestion(), &window), -1);
    MessageSeam::setUnattended(false);
    // Both unattended boxes returned their defaults (ask's No and choose's -1) without reaching
    // the presenter.
    QCOMPARE(shown.size(), 2);
}

// How the program's files stand as a box asks.
enum class Holding {
    // No write, savepoint or query is open while the box is shown.
    Nothing,
    SavepointOfTheDataFile,
    // The savepoint is committed before the box, so the write no longer holds the file.
    WriteCommittedBefore,
    TransactionBegunOnTheOtherFile,
    // The box is asked from inside a row callback of a running select.
    QueryRunningOnTheDataFile,
    HeldFileClosedBefore
};

void TestMessageSeam::fileHeldWhileAskingIsAFault_data()
{
    QTest::addColumn<int>("holding");
    QTest::addColumn<bool>("ownButtons");
    // Name, within the temporary folder, of the file the message must report; empty when no
    // message is expected.
    QTest::addColumn<QString>("heldFile");
    QTest::newRow("nothing held") << int(Holding::Nothing) << false << QString();
    QTest::newRow("a savepoint with a write") << int(Holding::SavepointOfTheDataFile) << false << "data.tdb";
    // Own-button boxes are checked as well as standard ones.
    QTest::newRow("a savepoint, a box with own buttons") << int(Holding::SavepointOfTheDataFile) << true << "data.tdb";
    QTest::newRow("a write committed before") << int(Holding::WriteCommittedBefore) << false << QString();
    // BEGIN takes no lock yet; the next read would, and keep it while the user reads.
    QTest::newRow("a transaction begun on the other file")
        << int(Holding::TransactionBegunOnTheOtherFile) << false << "book.ldb";
    QTest::newRow("asked from the rows of a query") << int(Holding::QueryRunningOnTheDataFile) << true << "data.tdb";
    QTest::newRow("a held file closed before") << int(Holding::HeldFileClosedBefore) << false << QString();
}

void TestMessageSeam::fileHeldWhileAskingIsAFault()
{
    QFETCH(int, holding);
    QFETCH(bool, ownButtons);
    QFETCH(QString, heldFile);
    QTemporaryDir dir;
    TuvoDB data;
    TuvoDB book;
    // Two files, so that a hold on one can be told apart from the other.
    QVERIFY(data.open(dir.filePath(QStringLiteral("data.tdb"))));
    QVERIFY(book.open(dir.filePath(QStringLiteral("book.ldb"))));
    QVERIFY(data.exec("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1);"));
    if (!heldFile.isEmpty()) {
        // Expects one message naming the held file's full path, escaped because a path may contain
        // characters special in a regular expression.
        expectHeldWhileAsking(QRegularExpression(
            QStringLiteral("^the user is asked while the program holds a file: %1 \\(message box\\)$")
                .arg(QRegularExpression::escape(dir.filePath(heldFile)))));
    }
    RecordingResponder boxes;
    // Shows either an own-button box or a warning with Ok, as the row asks.
    const auto ask = [ownButtons] {
        if (ownButtons)
            MessageSeam::choose(languageQuestion());
        else
            MessageSeam::inform(nullptr, MessageBox::Warning, QStringLiteral("t"), QStringLiteral("Gespeichert?"));
    };
    // Declared outside the switch so the savepoint stays open while the box is shown, and after
    // the databases so it is destroyed before they are.
    std::unique_ptr<TuvoSavepoint> savepoint;
    switch (Holding(holding)) {
    case Holding::Nothing:
        ask();
        break;
    case Holding::SavepointOfTheDataFile:
    case Holding::WriteCommittedBefore:
        savepoint = std::make_unique<TuvoSavepoint>(data, "asking", TuvoSavepoint::AsWriter);
        QVERIFY(savepoint->isOpen());
        // A write inside the savepoint, so the data file is held for writing.
        QVERIFY(data.exec("INSERT INTO t VALUES (2);"));
        if (Holding(holding) == Holding::WriteCommittedBefore)
            QVERIFY(savepoint->commit());
        ask();
        break;
    case Holding::TransactionBegunOnTheOtherFile:
        // BEGIN alone before the box, rolled back after it.
        QVERIFY(book.exec("BEGIN;"));
        ask();
        QVERIFY(book.exec("ROLLBACK;"));
        break;
    case Holding::QueryRunningOnTheDataFile:
        // The callback runs while the query is still stepping through the rows of data.tdb.
        QVERIFY(data.select("SELECT a FROM t;", {}, [&](const QueryRow &) {
            // Only the first row asks, so one box is shown however many rows the table has.
            if (boxes.count() == 0)
                ask();
        }));
        break;
    case Holding::HeldFileClosedBefore:
        QVERIFY(book.exec("BEGIN;"));
        // After the file is closed, no message is expected for its earlier BEGIN.
        book.close();
        ask();
        break;
    }
    // The box is asked all the same.
    QCOMPARE(boxes.count(), 1);
}

ZELMO_TEST_MAIN(TestMessageSeam)
#include "tst_MessageSeam.moc"
