#include "ChildRun.h"
#include "ZelmoTest.h"

#include "MappedLibraries.h"
#include "db/ProgramModule.h"
#include "exchange/formats/CahkImport.h"
#include "exchange/formats/ExcelReader.h"
#include "judging/SoundPlayer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString workbookModule = QStringLiteral("libzelmo_workbook.so");
/** Set in the environment of a child run, which alone offers a module of its row. */
const char *const kChildVariable = "ZELMO_WORKBOOK_MODULE_CHILD";
const QString damaged = QStringLiteral("es ist beschädigt.");
const QString ofAnotherVersion = QStringLiteral("es gehört nicht zu dieser Programmversion.");

/** A module built beside the program, as the build copies it beside this test. */
QString builtModule(const char *name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(ProgramModule::fileName(name));
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString form(const QString &name)
{
    return QFINDTESTDATA(QStringLiteral("fixtures/") + name);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/**
 * Runs the current row of function in a run of its own and checks it passed
 * there: a module loaded takes its name for the rest of a process, and a
 * crash ends only that run.
 */
void passesInARunOfItsOwn(const char *function)
{
    const QByteArray called = QByteArray(function) + ':' + QTest::currentDataTag();
    const ChildRun child(kChildVariable, called.constData());
    QVERIFY(child.started);
    QVERIFY2(child.finished, qPrintable(child.output));
    QVERIFY2(child.exitStatus == QProcess::NormalExit && child.exitCode == 0, qPrintable(child.withoutDebugLines()));
    QVERIFY2(child.output.contains(QStringLiteral("PASS   : TestWorkbookModule::%1(%2)")
                                       .arg(QLatin1String(function), QLatin1String(QTest::currentDataTag()))),
        qPrintable(child.output));
}

} // namespace

/**
 * XLSX and XLS workbooks are read through the workbook module, loaded at the
 * first workbook: before it the module is not in the process, and without it
 * the import tells that reason in German, not a wrong file format. (This
 * test's fixture writers link QuaZip and libgsf themselves, so the module's
 * file is what shows the load.) The functions run in this order: the module
 * is loaded once in a process.
 */
class TestWorkbookModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { ProgramModule::setSearchFolders({}); }
    void missingModuleIsTheReasonTold_data();
    void missingModuleIsTheReasonTold();
    void otherFilesLoadNothing();
    void firstWorkbookLoadsTheModule();
    void anotherModuleLoadsAsItsOwnFile();
    void bothKindsAreReadThroughIt_data();
    void bothKindsAreReadThroughIt();
    void moduleNotBuiltWithTheProgramIsRefused_data();
    void moduleNotBuiltWithTheProgramIsRefused();
    void moduleCheckedIsTheOneLoaded_data();
    void moduleCheckedIsTheOneLoaded();

private:
    QTemporaryDir m_empty;
};

void TestWorkbookModule::initTestCase()
{
    QVERIFY(m_empty.isValid());
    QVERIFY(!form(QStringLiteral("form-2020.xls")).isEmpty());
    QVERIFY(!isMapped(workbookModule));
}

void TestWorkbookModule::missingModuleIsTheReasonTold_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("xlsx") << QStringLiteral("form-2020.xlsx");
    QTest::newRow("xls") << QStringLiteral("form-2020.xls");
}

void TestWorkbookModule::missingModuleIsTheReasonTold()
{
    QFETCH(QString, name);
    ProgramModule::setSearchFolders({ m_empty.path() });
    RecordingResponder boxes;
    CahkImport reader(form(name));
    ProgramModule::setSearchFolders({});
    QCOMPARE(reader.errorText, QStringLiteral("Das Programmteil libzelmo_workbook.so fehlt neben dem Programm."));
    QVERIFY(!reader.readAll());
    QCOMPARE(boxes.count(), 0);
    QVERIFY(!isMapped(workbookModule));
}

void TestWorkbookModule::otherFilesLoadNothing()
{
    // A missing file is refused before any reader is tried.
    QVERIFY(!openExcelReader(m_empty.filePath(QStringLiteral("fehlt.xlsx"))));
    QVERIFY(!ProgramModule::isLoaded("workbook"));
    QVERIFY(!isMapped(workbookModule));
}

void TestWorkbookModule::firstWorkbookLoadsTheModule()
{
    QVERIFY(!isMapped(workbookModule));
    std::unique_ptr<ExcelReader> reader(openExcelReader(form(QStringLiteral("form-2020.xlsx"))));
    QVERIFY(reader);
    QVERIFY(ProgramModule::isLoaded("workbook"));
    QVERIFY(isMapped(workbookModule));
}

void TestWorkbookModule::anotherModuleLoadsAsItsOwnFile()
{
    // Each module is handed to the loader as an open file: the second must not be taken for the first.
    QVERIFY(ProgramModule::isLoaded("workbook"));
    QString error;
    QVERIFY2(ProgramModule::load<SoundPlayer>("sound", &error), qPrintable(error));
    QCOMPARE(mappedFiles(QStringLiteral("libzelmo_sound.so")),
        QStringList { QFileInfo(builtModule("sound")).canonicalFilePath() });
    QCOMPARE(mappedFiles(workbookModule), QStringList { QFileInfo(builtModule("workbook")).canonicalFilePath() });
}

void TestWorkbookModule::bothKindsAreReadThroughIt_data()
{
    missingModuleIsTheReasonTold_data();
}

void TestWorkbookModule::bothKindsAreReadThroughIt()
{
    QFETCH(QString, name);
    RecordingResponder boxes;
    CahkImport reader(form(name));
    QCOMPARE(reader.errorText, QString());
    QVERIFY(reader.isNewLayout());
    // The form's sheet without club is told and its entries refused; the entry sheets are read.
    reader.readAll();
    QVERIFY(!reader.clubs.isEmpty());
    QVERIFY(!reader.athletes.isEmpty());
}

void TestWorkbookModule::moduleNotBuiltWithTheProgramIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<QString>("reason");
    const QByteArray workbook = bytesOf(builtModule("workbook"));
    const QByteArray sound = bytesOf(builtModule("sound"));
    QVERIFY(workbook.size() > 100000 && sound.size() > 100000);
    QByteArray flipped = workbook;
    flipped[flipped.size() / 2] = char(~flipped.at(flipped.size() / 2));

    // Checked before the loader sees it: a file cut short would be mapped and kill the process when read.
    QTest::newRow("cut to 1000 bytes") << workbook.left(1000) << false << damaged;
    QTest::newRow("cut to half") << workbook.left(workbook.size() / 2) << false << damaged;
    QTest::newRow("cut by one byte") << workbook.chopped(1) << false << damaged;
    QTest::newRow("one byte changed") << flipped << false << damaged;
    QTest::newRow("empty") << QByteArray() << false << damaged;
    QTest::newRow("no library") << QByteArray("Startliste\n1;Anna\n").repeated(400) << false << damaged;
    QTest::newRow("sound module in its place") << sound << false << ofAnotherVersion;
    // Recorded as this build's (as a build that recorded the wrong file would), the module still names the
    // interface it serves, and the program refuses to call another.
    QTest::newRow("sound module recorded in its place") << sound << true << ofAnotherVersion;
    QTest::newRow("older interface") << bytesOf(QStringLiteral(ZELMO_OLDER_WORKBOOK_MODULE)) << true
                                     << ofAnotherVersion;
    QTest::newRow("no interface named") << bytesOf(QStringLiteral(ZELMO_OLD_KIND_WORKBOOK_MODULE)) << true
                                        << ofAnotherVersion;
    // The loader's look-up by a module's handle searches the libraries it links too.
    QTest::newRow("entry only in a library it links")
        << bytesOf(QStringLiteral(ZELMO_BORROWED_ENTRY_WORKBOOK_MODULE)) << true << ofAnotherVersion;
}

void TestWorkbookModule::moduleNotBuiltWithTheProgramIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, trusted);
    QFETCH(QString, reason);
    if (!qEnvironmentVariableIsSet(kChildVariable)) {
        passesInARunOfItsOwn("moduleNotBuiltWithTheProgramIsRefused");
        return;
    }

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(workbookModule);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
    file.close();
    ProgramModule::setSearchFolders({ folder.path() });
    if (trusted) {
        ProgramModule::setRecords({ { QByteArrayLiteral("workbook"), bytes.size(),
            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() } });
    }

    // Told as the reason of the import, once and again: the program goes on.
    const QString told = QStringLiteral("Das Programmteil %1 lässt sich nicht laden: %2").arg(path, reason);
    for (const QString &name : { QStringLiteral("form-2020.xls"), QStringLiteral("form-2020.xlsx") }) {
        RecordingResponder boxes;
        CahkImport reader(form(name));
        QCOMPARE(reader.errorText, told);
        QVERIFY(!reader.readAll());
        QCOMPARE(boxes.count(), 0);
    }
    if (trusted)
        return;
    QVERIFY(!isMapped(workbookModule));

    // The module beside the program is loaded as soon as it is searched again.
    ProgramModule::setSearchFolders({});
    CahkImport reader(form(QStringLiteral("form-2020.xls")));
    QCOMPARE(reader.errorText, QString());
    QVERIFY(isMapped(workbookModule));
}

void TestWorkbookModule::moduleCheckedIsTheOneLoaded_data()
{
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<QByteArray>("planted");
    QTest::addColumn<bool>("besideWhole");
    const QByteArray workbook = bytesOf(builtModule("workbook"));
    const QByteArray sound = bytesOf(builtModule("sound"));
    QVERIFY(workbook.size() > 100000 && sound.size() > 100000);
    // The subfolders the dynamic loader, or a library loader after it, searches before a folder's own file.
    const QStringList subfolders { QStringLiteral("haswell"), QStringLiteral("glibc-hwcaps/x86-64-v2"),
        QStringLiteral("glibc-hwcaps/x86-64-v3"), QStringLiteral("tls"), QStringLiteral("x86_64") };
    for (const QString &subfolder : subfolders) {
        const QByteArray folder = subfolder.toUtf8();
        // Cut within the library's loaded part: mapped, its first page past the end ends the process.
        QTest::newRow(folder + ", cut short") << subfolder << workbook.left(65536) << true;
        QTest::newRow(folder + ", another module") << subfolder << sound << true;
        // The one beside refused, the whole one planted is not taken for it.
        QTest::newRow(folder + ", whole, the one beside cut short") << subfolder << workbook << false;
    }
}

void TestWorkbookModule::moduleCheckedIsTheOneLoaded()
{
    QFETCH(QString, subfolder);
    QFETCH(QByteArray, planted);
    QFETCH(bool, besideWhole);
    if (!qEnvironmentVariableIsSet(kChildVariable)) {
        passesInARunOfItsOwn("moduleCheckedIsTheOneLoaded");
        return;
    }

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray workbook = bytesOf(builtModule("workbook"));
    const QString beside = folder.filePath(workbookModule);
    QVERIFY(writeFile(beside, besideWhole ? workbook : workbook.left(65536)));
    QVERIFY(QDir(folder.path()).mkpath(subfolder));
    const QString plantedPath = QDir(folder.filePath(subfolder)).filePath(workbookModule);
    QVERIFY(writeFile(plantedPath, planted));
    ProgramModule::setSearchFolders({ folder.path() });

    // The form's sheet without club is told while it is read.
    RecordingResponder boxes;
    CahkImport reader(form(QStringLiteral("form-2020.xlsx")));
    if (!besideWhole) {
        QCOMPARE(
            reader.errorText, QStringLiteral("Das Programmteil %1 lässt sich nicht laden: %2").arg(beside, damaged));
        QCOMPARE(mappedFiles(workbookModule), QStringList());
        return;
    }
    QCOMPARE(reader.errorText, QString());
    reader.readAll();
    QVERIFY(!reader.athletes.isEmpty());
    QCOMPARE(mappedFiles(workbookModule), QStringList { QFileInfo(beside).canonicalFilePath() });
}

ZELMO_TEST_MAIN(TestWorkbookModule)

#include "tst_WorkbookModule.moc"
