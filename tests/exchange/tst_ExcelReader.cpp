/*
 * Tests for the Excel reader factory and the two workbook readers, built on workbooks generated in
 * memory and on fixture files. The factory cases write bytes to a file with a neutral suffix and
 * check which reader type `openExcelReader` returns, the debug lines it logs and the limits the
 * reader carries. The number cases build one cell with the same style table in XLS and in XLSX
 * through `formattedCell`. They then compare what `cell(0, 0)` gives under several time zones, set
 * with `TimeZone`. `MessageCapture` and the free `capture` handler share the `captured` and
 * `chained` globals, so only one capture can be active at a time.
 */
#include "ZelmoTest.h"
#include "exchange/formats/ExcelReader.h"
#include "exchange/formats/SpreadsheetBook.h"
#include "exchange/formats/SpreadsheetReader.h"
#include "exchange/formats/XlsReader.h"
#include "exchange/formats/XlsxReader.h"
#include "helper_SpreadsheetFiles.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>
#include <memory>

using namespace SpreadsheetFiles;

namespace {

/** Whether the limits are the ones the program reads every workbook with. */
bool programLimits(const SpreadsheetLimits &limits)
{
    // Checks 32 MiB per part, 64 MiB in all, 10000 zip entries and one million cells.
    return limits.partBytes == 32 * 1024 * 1024 && limits.totalBytes == 64 * 1024 * 1024 && limits.zipEntries == 10000
        && limits.cells == 1000000;
}

// Filled by `capture` and emptied by each `MessageCapture` constructor, so a test sees only the
// lines written since its capture began.
QStringList captured;
// The handler that was installed before `capture`; the `MessageCapture` destructor reinstalls it.
QtMessageHandler chained = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Only debug and warning lines are kept, and they are not passed on. Every other type goes to
    // the earlier handler, if there was one.
    if (type == QtDebugMsg || type == QtWarningMsg)
        captured.append(message);
    else if (chained)
        chained(type, context, message);
}

/** Collects the debug and warning lines written while it lives. */
class MessageCapture
{
public:
    MessageCapture()
    {
        captured.clear();
        chained = qInstallMessageHandler(capture);
    }
    ~MessageCapture() { qInstallMessageHandler(chained); }
};

/** Sets the process's time zone while it lives. */
class TimeZone
{
public:
    // Remembers both the old value and whether `TZ` was set at all, so the destructor can tell an
    // unset variable from an empty one.
    explicit TimeZone(const QByteArray &zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        // The C library reads `TZ` only through `tzset`, so the new zone takes effect for
        // local-time conversions from here on.
        tzset();
    }
    ~TimeZone()
    {
        // Restores the earlier state exactly: either the old value, or no variable at all.
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

// Fails both when the file cannot be opened and when fewer bytes are written than given.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Cell styles of the format table: the number format of XF 0, 1, 2, ...
const QVector<int> styleFormats { 0, 14, 15, 17, 18, 46, 22, 164, 165, 166, 2 };
// Codes 164 to 166 are the custom formats used by XF 7, 8 and 9 of `styleFormats`; XF 10 uses
// built-in format 2.
const QVector<QPair<int, QString>> customFormats { { 164, QStringLiteral("DD.MM.YYYY") },
    { 165, QStringLiteral("dd.mm.yyyy") }, { 166, QStringLiteral("0.00\" kg\"") } };

/** The same formatted number as an XLS formula result and as an XLSX number cell. */
std::unique_ptr<ExcelReader> formattedCell(bool xlsx, int xf, double value, bool date1904)
{
    if (xlsx) {
        auto reader = std::make_unique<XlsxReader>();
        // Seventeen significant digits let the double be read back exactly, e.g. 45000.75 stays
        // 45000.75.
        const QByteArray cell = "<row r=\"1\"><c r=\"A1\" s=\"" + QByteArray::number(xf) + "\"><v>"
            + QByteArray::number(value, 'g', 17) + "</v></c></row>";
        if (!reader->openData(zip(
                xlsxParts({ { QStringLiteral("S"), cell } }, xlsxStyles(styleFormats, customFormats), {}, date1904))))
            return nullptr;
        return reader;
    }
    // The XLS globals hold one XF record per entry of `styleFormats`, in the same order, so the XF
    // index means the same in both formats. Next come the custom formats, and last the extra
    // record when `date1904` is set.
    QByteArray globals;
    for (const int format : styleFormats)
        globals += SpreadsheetFiles::xf(format);
    for (const auto &code : customFormats)
        globals += SpreadsheetFiles::format(code.first, code.second);
    if (date1904)
        globals += record(0x0022, le16(1));
    auto reader = std::make_unique<XlsReader>();
    // The value is stored as the cached number result of a formula in A1, with the given XF.
    if (!reader->openData(
            compoundFile(biffWorkbook(globals, { { QStringLiteral("S"), formulaNumber(0, 0, xf, value) } }))))
        return nullptr;
    return reader;
}

} // namespace

class TestExcelReader : public QObject
{
    Q_OBJECT

private slots:
    void factoryAnswersNullForMissingFile();
    void factoryTriesXlsxThenXls_data();
    void factoryTriesXlsxThenXls();
    void defaultLimitsAreTheProgramsOwn();
    void formattedNumbers_data();
    void formattedNumbers();
    void missingStyleFallsBackToGeneral_data();
    void missingStyleFallsBackToGeneral();
};

void TestExcelReader::factoryAnswersNullForMissingFile()
{
    QTemporaryDir dir;
    MessageCapture messages;
    // A missing file and an empty path both give null without logging anything.
    QVERIFY(!openExcelReader(dir.filePath(QStringLiteral("missing.xls"))));
    QVERIFY(!openExcelReader(QString()));
    // Neither reader was tried: no line about either.
    QCOMPARE(captured, QStringList());
}

void TestExcelReader::factoryTriesXlsxThenXls_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("opens"); // "xlsx", "xls" or empty
    QTest::addColumn<QString>("firstSheet");

    // An empty array stands for the XLSX fixture and "xls" for the XLS fixture; both fixtures have
    // a first sheet "Meldung" whose A1 is "2020b".
    QTest::newRow("xlsx") << QByteArray() << QStringLiteral("xlsx") << QStringLiteral("Meldung");
    QTest::newRow("xls") << QByteArray("xls") << QStringLiteral("xls") << QStringLiteral("Meldung");
    // A valid zip without sheets is not taken by either reader.
    QTest::newRow("xlsx without sheets") << zip(xlsxParts({})) << QString() << QString();
    QTest::newRow("neither") << QByteArray("just some text") << QString() << QString();
}

void TestExcelReader::factoryTriesXlsxThenXls()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, opens);
    QFETCH(QString, firstSheet);
    QTemporaryDir dir;
    // The name's suffix does not matter: the readers look at the content.
    const QString path = dir.filePath(QStringLiteral("entries.dat"));
    if (file.isEmpty())
        file = fixture(QStringLiteral("workbook.xlsx"));
    else if (file == "xls")
        file = fixture(QStringLiteral("workbook.xls"));
    QVERIFY(!file.isEmpty());
    QVERIFY(writeFile(path, file));

    MessageCapture messages;
    std::unique_ptr<ExcelReader> reader(openExcelReader(path));
    QStringList expected;
    // Any result other than XLSX logs the fall-back to XLS; a failure of both also logs the path.
    if (opens != QLatin1String("xlsx"))
        expected << QStringLiteral("not an Xlsx file, trying Xls...");
    if (opens.isEmpty())
        expected << path + QStringLiteral(" neither Xlsx nor XLS");
    QCOMPARE(captured, expected);
    QCOMPARE(bool(reader), !opens.isEmpty());
    if (!reader)
        return;
    QCOMPARE(bool(dynamic_cast<XlsxReader *>(reader.get())), opens == QLatin1String("xlsx"));
    QCOMPARE(bool(dynamic_cast<XlsReader *>(reader.get())), opens == QLatin1String("xls"));
    QCOMPARE(reader->sheetNames().value(0), firstSheet);
    QVERIFY(reader->selectSheet(0));
    QCOMPARE(reader->cell(0, 0), QVariant(QStringLiteral("2020b")));
    const auto *spreadsheet = dynamic_cast<SpreadsheetReader *>(reader.get());
    QVERIFY(spreadsheet);
    // Whichever reader opened the file carries the program's limits.
    QVERIFY(programLimits(spreadsheet->limits()));
}

void TestExcelReader::defaultLimitsAreTheProgramsOwn()
{
    const SpreadsheetLimits limits;
    QCOMPARE(limits.partBytes, qint64(32 * 1024 * 1024));
    QCOMPARE(limits.totalBytes, qint64(64 * 1024 * 1024));
    QCOMPARE(limits.zipEntries, 10000);
    QCOMPARE(limits.cells, 1000000);
    QVERIFY(programLimits(XlsReader().limits()));
    QVERIFY(programLimits(XlsxReader().limits()));
    QCOMPARE(SpreadsheetBook().cellLimit, 1000000);
}

void TestExcelReader::formattedNumbers_data()
{
    QTest::addColumn<bool>("xlsx");
    QTest::addColumn<int>("xf");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QVariant>("expected");

    // In the 1900 system serial 45000 is 2023-03-15. With the 1904 base the same serial is 1462
    // days later, on 2027-03-16.
    const QDateTime march15(QDate(2023, 3, 15), QTime(0, 0));
    for (const bool xlsx : { false, true }) {
        const char *kind = xlsx ? "xlsx" : "xls";
        const auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s: %s", kind, name) << xlsx; };
        row("general") << 0 << 45000.5 << false << QVariant(45000.5);
        row("date format") << 1 << 45000.0 << false << QVariant(march15);
        row("date format drops the time") << 1 << 45000.75 << false << QVariant(march15);
        row("date format, 1904 base") << 1 << 45000.0 << true << QVariant(QDateTime(QDate(2027, 3, 16), QTime(0, 0)));
        // A whole number such as 2019 under a date format is read as that year, in either base.
        // 2101 is read as a serial instead, which gives 1905-10-01.
        row("bare year") << 1 << 2019.0 << false << QVariant(QDate(2019, 1, 1));
        row("bare year, 1904 base") << 1 << 2019.0 << true << QVariant(QDate(2019, 1, 1));
        row("first serial after the years")
            << 1 << 2101.0 << false << QVariant(QDateTime(QDate(1905, 10, 1), QTime(0, 0)));
        row("second date format") << 2 << 45000.0 << false << QVariant(march15);
        row("last date format") << 3 << 45000.0 << false << QVariant(march15);
        // The XLS library gives null times and date-times and only upper-case
        // custom dates; XLSX reads them as spreadsheet programs write them.
        const QVariant noon = xlsx ? QVariant(QTime(12, 0)) : QVariant(QTime());
        row("time format") << 4 << 0.5 << false << noon;
        row("last time format") << 5 << 0.5 << false << noon;
        row("date and time format") << 6 << 45000.5 << false
                                    << QVariant(xlsx ? QDateTime(QDate(2023, 3, 15), QTime(12, 0)) : QDateTime());
        row("upper-case custom date") << 7 << 45000.0 << false << QVariant(march15);
        // Through XLS the lower-case custom date is not taken for a date, so the number comes back
        // as it is.
        row("lower-case custom date") << 8 << 45000.0 << false << (xlsx ? QVariant(march15) : QVariant(45000.0));
        row("custom number format") << 9 << 12.5 << false << QVariant(12.5);
        row("built-in number format") << 10 << 12.5 << false << QVariant(12.5);
        // A serial this large gives a null date-time, not an error.
        row("date beyond any calendar") << 1 << 1.0e300 << false << QVariant(QDateTime());
    }
}

void TestExcelReader::formattedNumbers()
{
    QFETCH(bool, xlsx);
    QFETCH(int, xf);
    QFETCH(double, value);
    QFETCH(bool, date1904);
    QFETCH(QVariant, expected);
    // A date keeps its day in every time zone, east and west of UTC.
    for (const QByteArray zone : { "UTC", "America/Los_Angeles", "Pacific/Kiritimati", "Pacific/Pago_Pago" }) {
        TimeZone timeZone(zone);
        std::unique_ptr<ExcelReader> reader = formattedCell(xlsx, xf, value, date1904);
        QVERIFY(reader);
        QVERIFY(reader->selectSheet(0));
        // On failure the zone name is reported.
        QVERIFY2(sameCell(reader->cell(0, 0), expected), zone.constData());
    }
}

void TestExcelReader::missingStyleFallsBackToGeneral_data()
{
    QTest::addColumn<bool>("xlsx");
    QTest::newRow("xls") << false;
    QTest::newRow("xlsx") << true;
}

void TestExcelReader::missingStyleFallsBackToGeneral()
{
    QFETCH(bool, xlsx);
    // XF 200 is past the 11 styles defined, so no style exists for it.
    std::unique_ptr<ExcelReader> reader = formattedCell(xlsx, 200, 45000.0, false);
    QVERIFY(reader);
    QVERIFY(reader->selectSheet(0));
    // The reader's warning is expected once, and is kept out of the test's output.
    QTest::ignoreMessage(QtWarningMsg, "XF not found!");
    QVERIFY(sameCell(reader->cell(0, 0), QVariant(45000.0)));
}

ZELMO_TEST_MAIN(TestExcelReader)
#include "tst_ExcelReader.moc"
