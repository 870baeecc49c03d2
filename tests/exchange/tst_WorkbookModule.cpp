#include "ZelmoTest.h"

#include "MappedLibraries.h"
#include "db/ProgramModule.h"
#include "exchange/formats/CahkImport.h"
#include "exchange/formats/ExcelReader.h"

#include <QTemporaryDir>

#include <memory>

namespace {

const QString workbookModule = QStringLiteral("libzelmo_workbook.so");

QString form(const QString &name)
{
    return QFINDTESTDATA(QStringLiteral("fixtures/") + name);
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
    void bothKindsAreReadThroughIt_data();
    void bothKindsAreReadThroughIt();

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

ZELMO_TEST_MAIN(TestWorkbookModule)

#include "tst_WorkbookModule.moc"
