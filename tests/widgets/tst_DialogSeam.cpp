/*
 * Checks that each way the program asks the user is still carried out while a writer savepoint
 * holds the data file. The five ways are a plain QDialog run through DialogSeam, the file, font
 * and colour choosers of ChooserSeam, and PrinterDialog. Every way gets two data rows, one with
 * nothing held and one with a savepoint open. In the held row a table is written inside the
 * savepoint, and the message expected for asking while holding is registered before anything is
 * asked. A recording chooser, a replaced runner or a scripted print dialog answers in the user's
 * place, and the test checks that exactly one request reached it.
 */
#include "ZelmoTest.h"

#include "db/TuvoDB.h"
#include "db/TuvoSavepoint.h"
#include "widgets/ChooserSeam.h"
#include "widgets/DialogSeam.h"
#include "widgets/PrinterDialog.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

/** The program's own dialogs, its choosers and its print dialog, as the user is asked in them. */
class TestDialogSeam : public QObject
{
    Q_OBJECT

private slots:
    void fileHeldWhileAskingIsAFault_data();
    void fileHeldWhileAskingIsAFault();
};

void TestDialogSeam::fileHeldWhileAskingIsAFault_data()
{
    QTest::addColumn<QString>("asking");
    QTest::addColumn<bool>("held");
    // Five ways times two rows gives ten rows; the row name repeats the way so a failure names it.
    for (const char *asking : { "QDialog", "chooser", "font chooser", "colour chooser", "print dialog" }) {
        QTest::addRow("%s, nothing held", asking) << QString::fromLatin1(asking) << false;
        QTest::addRow("%s, a savepoint open", asking) << QString::fromLatin1(asking) << true;
    }
}

void TestDialogSeam::fileHeldWhileAskingIsAFault()
{
    QFETCH(QString, asking);
    QFETCH(bool, held);
    QTemporaryDir dir;
    TuvoDB data;
    QVERIFY(data.open(dir.filePath(QStringLiteral("data.tdb"))));
    // Kept in a unique_ptr declared at function scope so the savepoint stays open until the test
    // returns, past the asking below; rows with nothing held leave it empty.
    std::unique_ptr<TuvoSavepoint> savepoint;
    if (held) {
        savepoint = std::make_unique<TuvoSavepoint>(data, "asking", TuvoSavepoint::AsWriter);
        QVERIFY(savepoint->isOpen());
        QVERIFY(data.exec("CREATE TABLE t (a INTEGER);"));
        // The three choosers tell the same.
        const QString told = asking.endsWith(QLatin1String("chooser")) ? QStringLiteral("chooser") : asking;
        // For "font chooser" the told name becomes "chooser", so the pattern ends "(chooser)"; the
        // file name is escaped so characters of the temporary path match literally.
        expectHeldWhileAsking(
            QRegularExpression(QStringLiteral("^the user is asked while the program holds a file: %1 \\(%2\\)$")
                                   .arg(QRegularExpression::escape(data.fileName()), told)));
    }
    // Each is answered by the test as the user would, and is asked all the same.
    int asked = 0;
    if (asking == QLatin1String("QDialog")) {
        // The runner in place is saved so it can be put back once the dialog has run.
        const DialogSeam::Runner before = DialogSeam::runner();
        // The runner counts the call and answers Accepted, and DialogSeam::exec is expected to
        // return that answer unchanged.
        DialogSeam::setRunner([&asked](QDialog &) {
            ++asked;
            return int(QDialog::Accepted);
        });
        QDialog dialog;
        QCOMPARE(DialogSeam::exec(dialog), int(QDialog::Accepted));
        DialogSeam::setRunner(before);
    } else if (asking == QLatin1String("chooser")) {
        RecordingChooser chooser;
        chooser.answerFile(QStringLiteral("/data/a.xml"));
        QCOMPARE(ChooserSeam::openFileName(nullptr, QStringLiteral("Import"), QString(), QString()),
            QStringLiteral("/data/a.xml"));
        // The recording chooser keeps one entry per file request, so its size is the number of
        // askings.
        asked = chooser.fileRequests.size();
    } else if (asking == QLatin1String("font chooser")) {
        RecordingChooser chooser;
        const QFont chosen(QStringLiteral("Serif"), 14);
        chooser.answerFont(chosen);
        FontChooserRequest request;
        request.title = QStringLiteral("Schrift");
        const FontChooserAnswer answer = ChooserSeam::chooseFont(request);
        QVERIFY(answer.accepted);
        QCOMPARE(answer.font, chosen);
        asked = chooser.fontRequests.size();
    } else if (asking == QLatin1String("colour chooser")) {
        RecordingChooser chooser;
        chooser.answerColour(QColor(Qt::darkGreen));
        ColourChooserRequest request;
        request.title = QStringLiteral("Farbe");
        QCOMPARE(ChooserSeam::chooseColour(request), QColor(Qt::darkGreen));
        asked = chooser.colourRequests.size();
    } else {
        ScriptedPrintDialog print;
        print.accept();
        QPrinter printer;
        PrinterDialog dialog(&printer, nullptr);
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        // The scripted print dialog counts its own runs.
        asked = print.runs();
    }
    // One asking in both rows: an open savepoint does not stop the user from being asked.
    QCOMPARE(asked, 1);
}

ZELMO_TEST_MAIN(TestDialogSeam)
#include "tst_DialogSeam.moc"
