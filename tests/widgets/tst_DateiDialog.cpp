/*
 * Checks DateiDialog, the modal import or export dialog. It offers a format selector, a name
 * field, a browse button, and an interactive switch that appears only when a flag pointer is
 * given. Most tests run exec() under a ModalDriver, which runs queued steps on the shown dialog. A
 * RecordingResponder records and answers its message boxes, and a RecordingChooser answers the
 * browse button. The tests cover the built-in format lists, the layout, how a typed name is
 * completed and checked, the question before replacing a file, cancelling, and how the file kind
 * is detected from a name or its content. They also cover the browse request and the interactive
 * switch. init empties the document folder before each test, so files left by one test cannot
 * satisfy another.
 */
#include "ModalDriver.h"
#include "RichTextShown.h"
#include "ZelmoTest.h"

#include "widgets/DateiDialog.h"
#include "widgets/FileFormat.h"
#include "widgets/TuvoComboBox.h"
#include "widgets/TuvoDBSelector.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// A format list handed to the dialog; the entry with a null name marks its end.
const FileFormatChoice kTrainingExport[] = {
    { "Tuvo/ViLo (XML)", FormatXml },
    { "ViLo compressed (XQZ)", FormatCompressedXml },
    { "PDF (PDF)", FormatPdf },
    { "CSV (CSV)", FormatJudgementCsv },
    { nullptr, 0 },
};

// Looks widgets up by object name, so the tests depend on the dialog naming its widgets "fileName"
// and "format".
QLineEdit *nameField(QWidget *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("fileName"));
}

TuvoDBSelector *formatSelector(QWidget *dialog)
{
    return dialog->findChild<TuvoDBSelector *>(QStringLiteral("format"));
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // QVERIFY2 inside this helper returns only from the helper; the test is still marked as
    // failed.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // An unreadable file gives a marker text, so a comparison against the expected content fails
    // and shows why.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

/** A step that types name into the dialog's name field and clicks Ok. */
ModalDriver::Step typeAndOk(const QString &name)
{
    // The name is captured by value because the step runs later, while exec() is showing the
    // dialog.
    return [name](QWidget *dialog) {
        nameField(dialog)->setText(name);
        QVERIFY(ModalDriver::clickButton(dialog, QStringLiteral("Ok")));
    };
}

} // namespace

class TestDateiDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void builtInLists_data();
    void builtInLists();
    void layout();
    void exportOfBareName_data();
    void exportOfBareName();
    void importOfBareNameFindsFileInDocumentFolder();
    void importTakesExistingNameUnchanged();
    void importChecks_data();
    void importChecks();
    void emptyNameKeepsDialogOpen();
    void replaceQuestion_data();
    void replaceQuestion();
    void replaceQuestionsShowTheNameAsText_data();
    void replaceQuestionsShowTheNameAsText();
    void cancelGivesNoNameAndNoFormat();
    void setFilenameDetectsKindOnImport_data();
    void setFilenameDetectsKindOnImport();
    void typedNameDecidesTheKindOnImport_data();
    void typedNameDecidesTheKindOnImport();
    void browserAsksWithKindAndPlaces();
    void browserWithoutNameStartsInTheDocuments();
    void browserAnswerSelectsKind();
    void interactiveSwitch();
    void setPathEndsWithSlash();

private:
    // The document folder path; it ends with a slash, since file names are appended to it
    // directly.
    QString m_documents;
};

void TestDateiDialog::init()
{
    // The first call gives the folder to delete. The second call is expected to provide it again,
    // because tests write files straight into it without creating it.
    m_documents = defaultDocumentFolder();
    QDir(m_documents).removeRecursively();
    m_documents = defaultDocumentFolder();
}

void TestDateiDialog::builtInLists_data()
{
    QTest::addColumn<bool>("import");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<int>>("codes");
    // The texts must match exactly, including the doubled spaces. The codes follow the order shown
    // in the selector: export lists 2, 3, 1 and 6.
    QTest::newRow("export") << false
                            << QStringList { "Tuvo/ViLo (XML)", "ViLo compressed (XQZ)", "BDR/Vasku  (XML)",
                                   "PDF (PDF)" }
                            << QList<int> { 2, 3, 1, 6 };
    QTest::newRow("import") << true << QStringList { "ViLo  (XML,XQZ)", "BDR/Vasku  (XML)", "HKG - CAHK (XLS,XLSX)" }
                            << QList<int> { 4, 1, 10 };
}

void TestDateiDialog::builtInLists()
{
    QFETCH(bool, import);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, codes);

    DateiDialog dialog(nullptr, import, nullptr, 1);
    QCOMPARE(dialog.windowTitle(),
        import ? QStringLiteral("ViLo2008-Qt Import Dialog") : QStringLiteral("ViLo2008-Qt Export Dialog"));
    QVERIFY(dialog.isModal());
    auto *combo = formatSelector(&dialog)->findChild<TuvoComboBox *>();
    QCOMPARE(combo->count(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(combo->itemText(i), names.at(i));
        QCOMPARE(combo->itemData(i).toInt(), codes.at(i));
        // Icons are compared as 16-pixel images against fileKindIcon for the same code.
        QCOMPARE(combo->itemIcon(i).pixmap(16).toImage(), fileKindIcon(codes.at(i)).pixmap(16).toImage());
    }
    // The default code is chosen where the list has it.
    QCOMPARE(dialog.getFormat(false), 1);
    // Code 9 is in neither list, so the dialog falls back to the first entry.
    DateiDialog unknownDefault(nullptr, import, nullptr, 9);
    QCOMPARE(unknownDefault.getFormat(false), codes.first());
}

void TestDateiDialog::layout()
{
    bool interactive = true;
    DateiDialog dialog(nullptr, true, nullptr, 4, &interactive);
    for (const char *name : { "format", "fileName", "browse", "interactive", "ok", "cancel" })
        QVERIFY2(dialog.findChild<QWidget *>(QString::fromLatin1(name)), name);
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("browse"))->text(), QStringLiteral("Browse..."));
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("cancel"))->text(), QStringLiteral("Cancel"));
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("ok"))->isDefault());
    QCOMPARE(nameField(&dialog)->inputMethodHints(), Qt::ImhNoPredictiveText);
    // The name field is at least as wide as the format selector.
    QVERIFY(nameField(&dialog)->minimumWidth() >= formatSelector(&dialog)->width());
    QVERIFY(dialog.findChild<QRadioButton *>(QStringLiteral("interactive"))->isChecked());

    // Rows: format; name with the browse button beside it; the switch; Ok beside Cancel at the bottom.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto bottom = [&dialog](const char *name) {
        const QWidget *child = dialog.findChild<QWidget *>(QString::fromLatin1(name));
        // The bottom edge of a child in dialog coordinates; comparing these edges gives the order
        // of the rows.
        return child->mapTo(&dialog, QPoint(0, child->height())).y();
    };
    auto left = [&dialog](const char *name) {
        return dialog.findChild<QWidget *>(QString::fromLatin1(name))->mapTo(&dialog, QPoint()).x();
    };
    QVERIFY(bottom("format") < bottom("fileName"));
    QVERIFY(bottom("fileName") < bottom("interactive"));
    QVERIFY(bottom("interactive") < bottom("ok"));
    QCOMPARE(bottom("ok"), bottom("cancel"));
    QVERIFY(left("fileName") < left("browse"));
    QVERIFY(left("ok") < left("cancel"));
    // The browse button lines up with the Cancel button in the same column.
    QCOMPARE(left("browse"), left("cancel"));
    QCOMPARE(dialog.focusWidget(), nameField(&dialog));
    // Set ZELMO_SCREENSHOTS to a folder to look at the dialog (under xvfb-run with QT_QPA_PLATFORM=xcb).
    const QString folder = qEnvironmentVariable("ZELMO_SCREENSHOTS");
    if (!folder.isEmpty())
        QVERIFY(dialog.grab().save(folder + QStringLiteral("/DateiDialog.png")));

    // Without an interactive flag pointer, the dialog has no switch at all.
    DateiDialog plain(nullptr, false);
    QVERIFY(!plain.findChild<QRadioButton *>());
}

void TestDateiDialog::exportOfBareName_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    // With code 7 a bare name gets ".csv". An extension that already matches the chosen kind is
    // kept even in capitals, while a different extension gets the kind's extension appended. Code
    // 3 gives ".xqz".
    QTest::newRow("csv") << 7 << "training"
                         << "training.csv";
    QTest::newRow("capital extension") << 2 << "Meldung.XML"
                                       << "Meldung.XML";
    QTest::newRow("other extension") << 6 << "liste.xml"
                                     << "liste.xml.pdf";
    QTest::newRow("compressed") << 3 << "kurz"
                                << "kurz.xqz";
}

void TestDateiDialog::exportOfBareName()
{
    QFETCH(int, code);
    QFETCH(QString, typed);
    QFETCH(QString, result);

    RecordingResponder boxes;
    DateiDialog dialog(nullptr, false, kTrainingExport, code);
    ModalDriver driver;
    driver.then(typeAndOk(typed));
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(driver.titles, QStringList { "ViLo2008-Qt Export Dialog" });
    // A bare export name from this list is placed in the Kunstrad folder under the home folder.
    QCOMPARE(dialog.getFilename(), QDir::homePath() + QStringLiteral("/Kunstrad/") + result);
    // After Ok, getFormat(true) gives the code that was chosen.
    QCOMPARE(dialog.getFormat(true), code);
    QCOMPARE(boxes.count(), 0);
    // Nothing is written by the dialog.
    QVERIFY(!QFileInfo::exists(dialog.getFilename()));
}

void TestDateiDialog::importOfBareNameFindsFileInDocumentFolder()
{
    RecordingResponder boxes;
    writeFile(m_documents + QStringLiteral("verein.xml"), "<Meldung/>");
    DateiDialog dialog(nullptr, true, nullptr, 4);
    ModalDriver driver;
    driver.then(typeAndOk(QStringLiteral("verein")));
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.getFilename(), m_documents + QStringLiteral("verein.xml"));
    // The name field is updated to the completed full path.
    QCOMPARE(nameField(&dialog)->text(), m_documents + QStringLiteral("verein.xml"));
    QCOMPARE(boxes.count(), 0);
}

void TestDateiDialog::importTakesExistingNameUnchanged()
{
    RecordingResponder boxes;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("anmeldung.txt"));
    writeFile(path, "<Meldung/>");
    DateiDialog dialog(nullptr, true, nullptr, 4);
    ModalDriver driver;
    driver.then(typeAndOk(path));
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.getFilename(), path);
    QCOMPARE(dialog.getFormat(true), 4);

    // A bare name that exists in the working folder is taken as it stands too.
    QVERIFY(QDir::setCurrent(dir.path()));
    driver.then(typeAndOk(QStringLiteral("anmeldung.txt")));
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    // A name found in the working folder stays relative.
    QCOMPARE(dialog.getFilename(), QStringLiteral("anmeldung.txt"));
    QVERIFY(QDir::setCurrent(QDir::homePath()));
    QCOMPARE(boxes.count(), 0);
}

void TestDateiDialog::importChecks_data()
{
    QTest::addColumn<QString>("typed"); // relative to the document folder when not absolute
    QTest::addColumn<QString>("warning");
    QTest::newRow("missing") << "fehlt.xml"
                             << "die angegebene Datei existiert nicht";
    QTest::newRow("missing, bare") << "fehlt"
                                   << "die angegebene Datei existiert nicht";
    // A leading slash is rewritten below into the document folder. There, ordner.xml is a folder,
    // and the bare name "ordner" is completed to it.
    QTest::newRow("unreadable") << "/ordner.xml"
                                << "die Datei ist nicht lesebar";
    QTest::newRow("unreadable, bare") << "ordner"
                                      << "die Datei ist nicht lesebar";
}

void TestDateiDialog::importChecks()
{
    QFETCH(QString, typed);
    QFETCH(QString, warning);

    // A folder cannot be opened for reading, even by root.
    QVERIFY(QDir(m_documents).mkdir(QStringLiteral("ordner.xml")));
    if (typed.startsWith(QLatin1Char('/')))
        typed = m_documents + typed.mid(1);
    RecordingResponder boxes;
    DateiDialog dialog(nullptr, true, nullptr, 4);
    ModalDriver driver;
    driver.then([&](QWidget *shown) {
        typeAndOk(typed)(shown);
        // The warning keeps the dialog open with the name as typed.
        QVERIFY(shown->isVisible());
        QCOMPARE(nameField(shown)->text(), typed);
        // Cancel ends the exec() that the warning left running.
        ModalDriver::clickButton(shown, QStringLiteral("Cancel"));
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, warning);
    // The warning uses the warning icon and no title.
    QCOMPARE(boxes.last().icon, MessageBox::Warning);
    QCOMPARE(boxes.last().title, QString());
}

void TestDateiDialog::emptyNameKeepsDialogOpen()
{
    RecordingResponder boxes;
    DateiDialog dialog(nullptr, false, nullptr, 2);
    ModalDriver driver;
    driver.then([](QWidget *shown) {
        // An empty name brings up one box and leaves the dialog open, so the second step can still
        // run within the same exec().
        typeAndOk(QString())(shown);
        QVERIFY(shown->isVisible());
        typeAndOk(QStringLiteral("danach"))(shown);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("keine Datei ausgewählt"));
    // Code 2 in the default export list gives ".xml" in the document folder.
    QCOMPARE(dialog.getFilename(), m_documents + QStringLiteral("danach.xml"));
}

void TestDateiDialog::replaceQuestion_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("boxes");
    // When the target is a folder, answering Yes brings up a second box, because the folder cannot
    // be replaced, and the dialog is rejected.
    QTest::newRow("yes") << false << int(MessageBox::Yes) << int(QDialog::Accepted) << 1;
    QTest::newRow("abort") << false << int(MessageBox::Abort) << int(QDialog::Rejected) << 1;
    QTest::newRow("yes, cannot be replaced") << true << int(MessageBox::Yes) << int(QDialog::Rejected) << 2;
}

void TestDateiDialog::replaceQuestion()
{
    QFETCH(bool, folder);
    QFETCH(int, answer);
    QFETCH(int, result);
    QFETCH(int, boxes);

    const QString target = m_documents + QStringLiteral("wertungen.csv");
    if (folder)
        QVERIFY(QDir().mkdir(target));
    else
        writeFile(target, "alte Wertungen");
    RecordingResponder responder;
    // Only the answer to the replace question is queued.
    responder.answer({ MessageBox::StandardButton(answer) });
    DateiDialog dialog(nullptr, false, kTrainingExport, 7);
    ModalDriver driver;
    driver.then([&](QWidget *shown) {
        typeAndOk(QStringLiteral("wertungen"))(shown);
        // After Abort or a failed replace the dialog is still open, so Cancel is needed for exec()
        // to return.
        if (shown->isVisible())
            ModalDriver::clickButton(shown, QStringLiteral("Cancel"));
    });
    QCOMPARE(dialog.exec(), result);

    QCOMPARE(responder.count(), boxes);
    const MessageRequest &question = responder.requests.first();
    QCOMPARE(question.title, QStringLiteral("ViLo2008-Qt Export Dialog"));
    QCOMPARE(question.text, target + QStringLiteral(" already exists.\nDo you want to replace it?"));
    QCOMPARE(question.buttons, MessageBox::Yes | MessageBox::Abort);
    QCOMPARE(question.defaultButton, MessageBox::Yes);
    if (boxes == 2) {
        QCOMPARE(responder.last().format, Qt::RichText);
        QVERIFY(responder.last().text.startsWith(
            QStringLiteral("Die Datei <b>%1 kann nicht überschrieben werden</b>!").arg(target)));
        // The folder is left as it was.
        QVERIFY(QFileInfo(target).isDir());
    } else {
        // The old file stays until the writer has written the new one.
        QCOMPARE(contentOf(target), QByteArray("alte Wertungen"));
    }
    // A rejected dialog reports no file name.
    QCOMPARE(dialog.getFilename(), result == QDialog::Accepted ? target : QString());
}

void TestDateiDialog::replaceQuestionsShowTheNameAsText_data()
{
    QTest::addColumn<QString>("name");
    // Each row is a pair of a row name and a file name taken from hostileNames.
    for (const auto &row : hostileNames())
        QTest::newRow(row.first) << row.second;
}

void TestDateiDialog::replaceQuestionsShowTheNameAsText()
{
    QFETCH(QString, name);
    // A folder of the name: the question comes, then the notice that it cannot be replaced.
    const QString target = m_documents + name + QStringLiteral(".csv");
    // mkpath because a name can contain slashes and so needs several folder levels.
    QVERIFY(QDir().mkpath(target));
    RecordingResponder responder;
    responder.answer({ MessageBox::Yes });
    DateiDialog dialog(nullptr, false, kTrainingExport, 7);
    ModalDriver driver;
    driver.then([&](QWidget *shown) {
        // The full path is typed, so no completion is involved.
        typeAndOk(target)(shown);
        ModalDriver::clickButton(shown, QStringLiteral("Cancel"));
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));

    QCOMPARE(responder.count(), 2);
    // The question is plain text, so markup in the name is shown literally. The notice is rich
    // text, so RichTextShown renders it, and the test checks that the name produced no link or
    // picture.
    QCOMPARE(responder.requests.first().format, Qt::PlainText);
    QCOMPARE(responder.requests.first().text, target + QStringLiteral(" already exists.\nDo you want to replace it?"));
    QCOMPARE(responder.last().format, Qt::RichText);
    const RichTextShown shown(responder.last().text);
    QVERIFY2(shown.text.startsWith(QStringLiteral("Die Datei %1 kann nicht überschrieben werden!").arg(target)),
        qPrintable(shown.text));
    QCOMPARE(shown.links, QStringList());
    QCOMPARE(shown.pictures, 0);
    // A name with slashes made folders in folders: all go.
    QVERIFY(QDir(m_documents + (name + QStringLiteral(".csv")).section(QLatin1Char('/'), 0, 0)).removeRecursively());
}
void TestDateiDialog::cancelGivesNoNameAndNoFormat()
{
    DateiDialog dialog(nullptr, false, kTrainingExport, 6);
    // setFilename before exec() fills the name field in advance.
    dialog.setFilename(QStringLiteral("bericht"));
    ModalDriver driver;
    driver.click(QStringLiteral("Cancel"));
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(dialog.getFilename(), QString());
    // After a cancel, getFormat(true) gives 0, while getFormat(false) still gives the current
    // selection.
    QCOMPARE(dialog.getFormat(true), 0);
    QCOMPARE(dialog.getFormat(false), 6);
    // The name survives for the next run.
    QCOMPARE(nameField(&dialog)->text(), QStringLiteral("bericht"));

    // Closing the window ends the dialog the same way as Cancel.
    driver.close();
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(dialog.getFormat(true), 0);
}

void TestDateiDialog::setFilenameDetectsKindOnImport_data()
{
    QTest::addColumn<bool>("import");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    // On import, ".xlsx" selects 10 and the registration XML selects 1. A kind missing from the
    // list leaves the default 4. Export never changes the selection.
    QTest::newRow("workbook") << true << "kids.xlsx" << 10;
    QTest::newRow("registration") << true << "reg.xml" << 1;
    QTest::newRow("kind not in list") << true << "liste.pdf" << 4;
    QTest::newRow("export keeps choice") << false << "kids.xlsx" << 1;
}

void TestDateiDialog::setFilenameDetectsKindOnImport()
{
    QFETCH(bool, import);
    QFETCH(QString, name);
    QFETCH(int, format);

    QTemporaryDir dir;
    // Only reg.xml exists; kids.xlsx and liste.pdf are judged from their names alone.
    writeFile(dir.filePath(QStringLiteral("reg.xml")), "<Kunstradmeldung/>");
    DateiDialog dialog(nullptr, import, nullptr, import ? 4 : 1);
    dialog.setFilename(dir.filePath(name));
    QCOMPARE(nameField(&dialog)->text(), dir.filePath(name));
    QCOMPARE(dialog.getFormat(false), format);
}

void TestDateiDialog::typedNameDecidesTheKindOnImport_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("format");
    // The content starts with the ZIP file signature, as xlsx workbooks do.
    QTest::newRow("workbook") << "kids.xlsx" << QByteArray("PK\x03\x04") << 10;
    QTest::newRow("registration") << "reg.xml" << QByteArray("<Kunstradmeldung/>") << 1;
    QTest::newRow("unknown kind keeps the choice") << "liste.txt" << QByteArray("Liste") << 4;
}

void TestDateiDialog::typedNameDecidesTheKindOnImport()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, format);
    RecordingResponder boxes;
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    writeFile(path, content);
    DateiDialog dialog(nullptr, true, nullptr, 4);
    ModalDriver driver;
    driver.then(typeAndOk(path));
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.getFilename(), path);
    QCOMPARE(dialog.getFormat(true), format);
    QCOMPARE(boxes.count(), 0);
}

void TestDateiDialog::browserWithoutNameStartsInTheDocuments()
{
    RecordingChooser chooser;
    chooser.cancelFile();
    chooser.cancelFile();
    DateiDialog dialog(nullptr, true, nullptr, 4);
    // With no path set, the browser starts in the standard Documents location; after setPath it
    // starts in that path with a slash added.
    dialog.BrowseFile();
    QTemporaryDir remembered;
    dialog.setPath(remembered.path());
    dialog.BrowseFile();
    QCOMPARE(chooser.fileRequests.size(), 2);
    QCOMPARE(chooser.fileRequests.at(0).startPath, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QCOMPARE(chooser.fileRequests.at(1).startPath, remembered.path() + QLatin1Char('/'));
}

void TestDateiDialog::browserAsksWithKindAndPlaces()
{
    QTemporaryDir dir;
    RecordingChooser chooser;
    chooser.cancelFile();
    chooser.cancelFile();
    DateiDialog importDialog(nullptr, true, nullptr, 10);
    importDialog.setPath(dir.path());
    // A relative name is resolved against the working folder, not against the path set above.
    importDialog.setFilename(QStringLiteral("sub/datei.xls"));
    importDialog.findChild<QPushButton *>(QStringLiteral("browse"))->click();
    DateiDialog exportDialog(nullptr, false, kTrainingExport, 7);
    exportDialog.setFilename(QStringLiteral("x"));
    exportDialog.BrowseFile();

    QCOMPARE(chooser.fileRequests.size(), 2);
    const FileChooserRequest &request = chooser.fileRequests.first();
    QCOMPARE(request.caption, QStringLiteral("Auswahl der Importdatei"));
    QCOMPARE(request.startPath, QDir::current().absoluteFilePath(QStringLiteral("sub/datei.xls")));
    // The filter for code 10 lists both extensions in both cases, followed by an entry for all
    // files.
    QCOMPARE(request.nameFilters, (QStringList { "HKG - CAHK (*.xls *.XLS *.xlsx *.XLSX)", "Alle Dateien (*)" }));
    QCOMPARE(request.fileMode, QFileDialog::ExistingFile);
    QCOMPARE(request.viewMode, QFileDialog::List);
    QVERIFY(request.options.testFlag(QFileDialog::DontConfirmOverwrite));
    QVERIFY(request.options.testFlag(QFileDialog::DontUseNativeDialog));
    QVERIFY(dynamic_cast<IconProvider *>(request.iconProvider));
    // The places in order: the folder of the typed name, the folder from setPath, the document
    // folder, the standard Downloads location, and the bare "file:" URL.
    const QList<QUrl> places { QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("sub"))),
        QUrl::fromLocalFile(dir.path() + QLatin1Char('/')), QUrl::fromLocalFile(m_documents),
        QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)),
        QUrl(QStringLiteral("file:")) };
    QCOMPARE(request.places, places);

    const FileChooserRequest &second = chooser.fileRequests.last();
    QCOMPARE(second.caption, QStringLiteral("Auswahl der Exportdatei"));
    // The filter text for code 7 must match exactly as written.
    QCOMPARE(second.nameFilters, (QStringList { "CVS-Export (*.csv *.CSV)", "Alle Dateien (*)" }));
    QCOMPARE(second.fileMode, QFileDialog::AnyFile);
    // Without a path of its own the side bar has one place less.
    QCOMPARE(second.places.size(), 4);
    // A cancelled browser changes nothing.
    QCOMPARE(nameField(&importDialog)->text(), QStringLiteral("sub/datei.xls"));
    QCOMPARE(importDialog.getFormat(false), 10);
}

void TestDateiDialog::browserAnswerSelectsKind()
{
    QTemporaryDir dir;
    const QString workbook = dir.filePath(QStringLiteral("kader.xlsx"));
    writeFile(workbook, "PK");
    RecordingResponder boxes;
    RecordingChooser chooser;
    chooser.answerFile(workbook);
    DateiDialog dialog(nullptr, true, nullptr, 4);
    ModalDriver driver;
    driver.then([](QWidget *shown) {
        // A real click on browse asks the chooser, and the answer fills in the name and switches
        // the kind.
        QTest::mouseClick(shown->findChild<QPushButton *>(QStringLiteral("browse")), Qt::LeftButton);
        QVERIFY(ModalDriver::clickButton(shown, QStringLiteral("Ok")));
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(formatSelector(&dialog)->currentText(), QStringLiteral("HKG - CAHK (XLS,XLSX)"));
    QCOMPARE(dialog.getFormat(true), 10);
    QCOMPARE(dialog.getFilename(), workbook);
}

void TestDateiDialog::interactiveSwitch()
{
    bool interactive = false;
    DateiDialog dialog(nullptr, true, nullptr, 4, &interactive);
    auto *button = dialog.findChild<QRadioButton *>(QStringLiteral("interactive"));
    QCOMPARE(button->text(), QStringLiteral("interactive"));
    QVERIFY(!button->isChecked());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // On the indicator: the button is as wide as its grid column.
    const QPoint indicator(6, button->height() / 2);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, indicator);
    QVERIFY(interactive);
    // Alone in its group it can be switched off again.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, indicator);
    QVERIFY(!interactive);
    // setInteractive changes both the button and the caller's flag.
    dialog.setInteractive(true);
    QVERIFY(button->isChecked());
    QVERIFY(interactive);

    DateiDialog without(nullptr, true);
    without.setInteractive(true);
    // Without a switch, both calls have no effect and create no button.
    without.toggleInteractiv(true);
    QVERIFY(!without.findChild<QRadioButton *>());
}

void TestDateiDialog::setPathEndsWithSlash()
{
    RecordingChooser chooser;
    chooser.cancelFile();
    chooser.cancelFile();
    DateiDialog dialog(nullptr, true);
    dialog.setPath(QStringLiteral("/tmp/ablage"));
    dialog.BrowseFile();
    // Entry 1 of the places is the folder from setPath; the trailing slash is added once, whether
    // or not the path already ends with one.
    QCOMPARE(chooser.fileRequests.last().places.at(1), QUrl::fromLocalFile(QStringLiteral("/tmp/ablage/")));
    dialog.setPath(QStringLiteral("/tmp/ablage/"));
    dialog.BrowseFile();
    QCOMPARE(chooser.fileRequests.last().places.at(1), QUrl::fromLocalFile(QStringLiteral("/tmp/ablage/")));
}

ZELMO_TEST_MAIN(TestDateiDialog)
#include "tst_DateiDialog.moc"
