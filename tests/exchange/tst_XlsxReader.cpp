/*
 * Tests XlsxReader against workbooks from fixture files, from a Python script and from zip
 * packages built in memory with the SpreadsheetFiles helpers. The tests check how sheets are
 * listed and selected, and how cell values come back: shared and inline strings, numbers, booleans
 * as text, and dates chosen by style or by the 1904 base. They also check that broken packages are
 * refused, and that limits on part size, total size, zip entries and cells are enforced.
 * initTestCase must run first, because the date-style tests open files it writes into the
 * temporary directory. The small helpers in the anonymous namespace build packages or alter their
 * bytes for the rejection tests.
 */
#include "ZelmoTest.h"
#include "exchange/formats/XlsxReader.h"
#include "helper_SpreadsheetFiles.h"

#include <QDate>
#include <QFile>

using namespace SpreadsheetFiles;

namespace {

/** A package of one sheet "Sheet1" holding `sheetData`. */
QByteArray package(const QByteArray &sheetData, const QByteArray &sharedStrings = QByteArray())
{
    // The styles part is left empty, so every cell has the default style and no date conversion
    // applies.
    return zip(xlsxParts({ { QStringLiteral("Sheet1"), sheetData } }, QByteArray(), sharedStrings));
}

/** The parts of a sound package with one part replaced. */
QByteArray replaced(const QString &name, const QByteArray &content)
{
    // The base package holds one sheet with A1 = 1, so the only possible fault is the replaced
    // part.
    QVector<Part> parts = xlsxParts({ { QStringLiteral("Sheet1"), "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" } });
    // Parts are matched by exact path. A name that matches no part leaves the package unchanged,
    // and that package then opens.
    for (Part &part : parts)
        if (part.first == name)
            part.second = content;
    return zip(parts);
}

/** Sets a 32-bit little-endian field of every zip header naming `name` (local and central). */
QByteArray patchSizes(QByteArray zipBytes, const QByteArray &name, quint32 size)
{
    // In a local file header the name starts at offset 30 and the 32-bit uncompressed size sits at
    // offset 22, as the zip format lays it out. Only the first name.size() bytes of the entry's
    // name are compared.
    for (int at = zipBytes.indexOf("PK\3\4"); at >= 0; at = zipBytes.indexOf("PK\3\4", at + 4))
        if (zipBytes.mid(at + 30, name.size()) == name)
            zipBytes.replace(at + 22, 4, le32(size));
    // In a central directory header the name starts at offset 46 and the uncompressed size at
    // offset 24. Both copies are patched, so the two headers agree on the false size.
    for (int at = zipBytes.indexOf("PK\1\2"); at >= 0; at = zipBytes.indexOf("PK\1\2", at + 4))
        if (zipBytes.mid(at + 46, name.size()) == name)
            zipBytes.replace(at + 24, 4, le32(size));
    return zipBytes;
}

} // namespace

class TestXlsxReader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_written;

    // Resolves a file that initTestCase wrote. The directory lives as long as the test object and
    // is removed with it.
    QString written(const QString &name) const { return m_written.filePath(name); }

private slots:
    // QtTest runs initTestCase before every other slot and then the slots in this order. If it
    // fails, no test runs at all.
    void initTestCase();
    void readsXlsxwriterWorkbook();
    void readsXlsxwriterCells_data();
    void readsXlsxwriterCells();
    void readsTheDateBaseOf1904();
    void readsDateStylesAsTheLibrariesWriteThem_data();
    void readsDateStylesAsTheLibrariesWriteThem();
    void readsTheDateBaseOf1904FromOpenpyxl();
    void formatCodesAsAnOfficeSuiteWritesThem_data();
    void formatCodesAsAnOfficeSuiteWritesThem();
    void openpyxlAndXlsxwriterAgree();
    void readsInlineStringsAndCellsWithoutPlace();
    void readsStringItems_data();
    void readsStringItems();
    void selectsSheetsByIndexAndExactName();
    void chartSheetIsListedButNotSelected();
    void refusesBrokenPackages_data();
    void refusesBrokenPackages();
    void refusesHugeEntryWithinBoundedMemory();
    void refusesPartBeyondItsLimit();
    void refusesEntryLongerThanItClaims();
    void refusesMoreThanAllPartsMayHold();
    void refusesTooManyEntries();
    void refusesTooManyCells();
};

void TestXlsxReader::initTestCase()
{
    // Without a usable temporary directory the script would have nowhere to write.
    QVERIFY(m_written.isValid());
    QString error;
    // The script is expected to produce dates-openpyxl.xlsx, dates-xlsxwriter.xlsx and
    // base1904-openpyxl.xlsx, which the tests open through written().
    QVERIFY2(writeWithPython(QStringLiteral("write-date-styles.py"), m_written.path(), error), qPrintable(error));
}

void TestXlsxReader::readsXlsxwriterWorkbook()
{
    XlsxReader reader;
    // On failure errorText() is printed, so a broken fixture shows its reason.
    QVERIFY2(reader.open(QFINDTESTDATA("fixtures/workbook.xlsx")), qPrintable(reader.errorText()));
    // The count includes the empty third sheet "figure".
    QCOMPARE(reader.sheetCount(), 3);
    QCOMPARE(reader.sheetNames(),
        QStringList({ QStringLiteral("Meldung"), QStringLiteral("Größe ÄÖÜ"), QStringLiteral("figure") }));
    // After opening, the first sheet is current.
    QCOMPARE(reader.currentSheetName(), QStringLiteral("Meldung"));
    // The counts are one past the highest used row and column: the last cell sits at row 6, column
    // 5, which gives 7 and 6.
    QCOMPARE(reader.rowCount(), 7);
    QCOMPARE(reader.columnCount(), 6);
    // Selecting by index makes that sheet current for cell().
    QVERIFY(reader.selectSheet(1));
    QCOMPARE(reader.cell(0, 0), QVariant(QStringLiteral("ÄÖÜ äöü ß €")));
    // An empty sheet reports 0 rows and 0 columns, unlike a closed reader, which reports -1.
    QVERIFY(reader.selectSheet(2));
    QCOMPARE(reader.rowCount(), 0);
    QCOMPARE(reader.columnCount(), 0);
    QVERIFY(!reader.cell(0, 0).isValid());

    // close() puts the reader back in the state before open: counts of -1, no names, invalid
    // cells, and no sheet can be selected.
    reader.close();
    QCOMPARE(reader.sheetCount(), -1);
    QVERIFY(reader.sheetNames().isEmpty());
    QCOMPARE(reader.currentSheetName(), QString());
    QCOMPARE(reader.rowCount(), -1);
    QCOMPARE(reader.columnCount(), -1);
    QVERIFY(!reader.cell(0, 0).isValid());
    QVERIFY(!reader.selectSheet(QStringLiteral("Meldung")));
}

void TestXlsxReader::readsXlsxwriterCells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("expected");

    // Date cells come back as a QDateTime, at midnight when the value has no fraction.
    const QDateTime march15(QDate(2023, 3, 15), QTime(0, 0));
    QTest::newRow("shared string") << 0 << 0 << QVariant(QStringLiteral("2020b"));
    QTest::newRow("non-ASCII string") << 0 << 1 << QVariant(QStringLiteral("Zürich Straße"));
    QTest::newRow("rich runs") << 0 << 2 << QVariant(QStringLiteral("rich text end"));
    QTest::newRow("whole number") << 1 << 0 << QVariant(42.0);
    QTest::newRow("fraction") << 1 << 1 << QVariant(3.25);
    // A styled cell with no value yields an empty string rather than an invalid QVariant. This is
    // how a present cell is told apart from a missing one.
    QTest::newRow("styled blank") << 2 << 0 << QVariant(QString(QLatin1String("")));
    // Booleans are returned as the text TRUE or FALSE, not as bool.
    QTest::newRow("true") << 3 << 0 << QVariant(QStringLiteral("TRUE"));
    QTest::newRow("false") << 3 << 1 << QVariant(QStringLiteral("FALSE"));
    QTest::newRow("built-in date format") << 4 << 0 << QVariant(march15);
    QTest::newRow("upper-case custom date") << 4 << 1 << QVariant(march15);
    QTest::newRow("lower-case custom date") << 4 << 2 << QVariant(march15);
    // The expected value here is a QDate, not a QDateTime.
    QTest::newRow("bare year in a date cell") << 4 << 3 << QVariant(QDate(2019, 1, 1));
    QTest::newRow("formula number") << 5 << 0 << QVariant(43.0);
    QTest::newRow("formula text") << 5 << 1 << QVariant(QStringLiteral("ab"));
    // A formula whose cached result is an error yields no value.
    QTest::newRow("formula error") << 5 << 2 << QVariant();
    QTest::newRow("formula date") << 5 << 3 << QVariant(march15);
    QTest::newRow("formula boolean") << 5 << 4 << QVariant(QStringLiteral("TRUE"));
    QTest::newRow("last cell") << 6 << 5 << QVariant(QStringLiteral("last"));
    // Positions past the used range give an invalid QVariant. So do the last addressable cell,
    // XFD1048576 at zero-based 1048575 and 16383, and any negative index.
    QTest::newRow("beyond the sheet") << 7 << 0 << QVariant();
    QTest::newRow("far away") << 1048575 << 16383 << QVariant();
    QTest::newRow("negative column") << 0 << -1 << QVariant();
}

void TestXlsxReader::readsXlsxwriterCells()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QVariant, expected);
    XlsxReader reader;
    QVERIFY(reader.open(QFINDTESTDATA("fixtures/workbook.xlsx")));
    // The sheet is selected explicitly by name, although it is already current after open.
    QVERIFY(reader.selectSheet(QStringLiteral("Meldung")));
    QVERIFY(sameCell(reader.cell(row, column), expected));
}

void TestXlsxReader::readsTheDateBaseOf1904()
{
    XlsxReader reader;
    QVERIFY(reader.open(QFINDTESTDATA("fixtures/base1904.xlsx")));
    // Under the 1904 base a serial maps to a day 1462 later than under the 1900 base. For example,
    // 45000 gives 2027-03-16 instead of 2023-03-15.
    QVERIFY(sameCell(reader.cell(0, 0), QDateTime(QDate(2027, 3, 16), QTime(0, 0))));
}

void TestXlsxReader::readsDateStylesAsTheLibrariesWriteThem_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<QVariant>("expected");

    // The cells of write-date-styles.py: serial 45000 is 2023-03-15, its fraction 09:30.
    const QDate march15(2023, 3, 15);
    // 0.395833… of a day is 9.5 hours, which is 09:30.
    const QVariant day = QDateTime(march15, QTime(0, 0));
    const QVariant dayAndTime = QDateTime(march15, QTime(9, 30));
    // Row 6 holds a different serial from the other rows and is checked only through the
    // per-writer rows below.
    const QVariant typed = QDateTime(QDate(2025, 5, 17), QTime(9, 30));
    for (const char *writer : { "openpyxl", "xlsxwriter" }) {
        const QString file = QStringLiteral("dates-%1.xlsx").arg(QLatin1String(writer));
        // Each row is named "writer, case" and already carries the file column, so the caller
        // appends only the row index and the expected value.
        const auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s, %s", writer, name) << file; };
        row("dd.mm.yyyy") << 0 << day;
        row("yyyy-mm-dd") << 1 << day;
        row("dd.mm.yyyy hh:mm") << 2 << dayAndTime;
        // A time-only style yields a QTime without a date.
        row("hh:mm") << 3 << QVariant(QTime(9, 30));
        // A plain number style leaves the serial as a double.
        row("number format") << 4 << QVariant(45000.0);
        // A date-only style drops the fraction, so 09:30 is lost and midnight remains.
        row("date style drops the time") << 5 << day;
    }
    QTest::newRow("openpyxl, its own date-time style") << "dates-openpyxl.xlsx" << 6 << typed;
    // Both writers must give the same date-time, whether the style is a custom code or the
    // built-in id 22.
    QTest::newRow("xlsxwriter, built-in style 22") << "dates-xlsxwriter.xlsx" << 6 << typed;
}

void TestXlsxReader::readsDateStylesAsTheLibrariesWriteThem()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(QVariant, expected);
    XlsxReader reader;
    // These files exist only after initTestCase has run the script.
    QVERIFY2(reader.open(written(file)), qPrintable(reader.errorText()));
    QVERIFY(sameCell(reader.cell(row, 0), expected));
}

void TestXlsxReader::readsTheDateBaseOf1904FromOpenpyxl()
{
    XlsxReader reader;
    QVERIFY2(reader.open(written(QStringLiteral("base1904-openpyxl.xlsx"))), qPrintable(reader.errorText()));
    // The workbook flag is read at open and exposed by usesDateBase1904().
    QVERIFY(reader.usesDateBase1904());
    QVERIFY(sameCell(reader.cell(0, 0), QDateTime(QDate(2027, 3, 16), QTime(0, 0))));
}

void TestXlsxReader::formatCodesAsAnOfficeSuiteWritesThem_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QVariant>("expected");

    // Every cell holds 45000.395833..., 2023-03-15 09:30.
    const QVariant day = QDateTime(QDate(2023, 3, 15), QTime(0, 0));
    const QVariant dayAndTime = QDateTime(QDate(2023, 3, 15), QTime(9, 30));
    const QVariant time = QTime(9, 30);
    // 9.5 / 24 is 09:30 as a fraction of a day, so the serial is 45000.395833…
    const QVariant number = 45000.0 + 9.5 / 24;
    // An office suite writes even its built-in styles as codes of their own.
    QTest::newRow("m/d/yyyy") << 164 << "m/d/yyyy" << day;
    QTest::newRow("m/d/yyyy h:mm") << 165 << "m/d/yyyy h:mm" << dayAndTime;
    QTest::newRow("locale prefix") << 166 << "[$-409]mmmm d, yyyy;@" << day;
    QTest::newRow("locale prefix, date and time") << 166 << "[$-409]m/d/yy h:mm AM/PM;@" << dayAndTime;
    QTest::newRow("upper case") << 164 << "DD.MM.YYYY" << day;
    QTest::newRow("month and year") << 164 << "mmm yy" << day;
    // "mm" right after hours, or right before seconds, means minutes, so these codes are time-only
    // and give a QTime.
    QTest::newRow("minutes after hours") << 164 << "hh:mm" << time;
    QTest::newRow("minutes before seconds") << 164 << "mm:ss" << time;
    // An elapsed-hours bracket still counts as a time code.
    QTest::newRow("elapsed hours") << 164 << "[h]:mm" << time;
    // Letters inside quotes or after a backslash are literal text and must not make the code a
    // date code.
    QTest::newRow("quoted date letters") << 164 << "0.00\" days, my dear\"" << number;
    QTest::newRow("escaped date letters") << 164 << "0\\ \\d\\a\\y\\s" << number;
    // Colour, locale and currency brackets are skipped before looking for date letters.
    QTest::newRow("colour and currency") << 164 << "[Red][$€-407]#,##0.00;-#,##0.00" << number;
    // An underscore reserves the width of the next character, so "_m", "_d" and "_y" are not date
    // letters.
    QTest::newRow("fill and space characters") << 164 << "_-* #,##0_m_d;_-* \"-\"_y" << number;
    QTest::newRow("general") << 164 << "General" << number;
    QTest::newRow("text") << 164 << "@" << number;
    QTest::newRow("built-in date") << 14 << QString() << day;
    QTest::newRow("built-in date and time") << 22 << QString() << dayAndTime;
    QTest::newRow("built-in time") << 20 << QString() << time;
    QTest::newRow("built-in number") << 2 << QString() << number;
    // A code written for a built-in id overrides the id's meaning: 14 with "0.00" gives a number,
    // not a date.
    QTest::newRow("code written over a built-in id") << 14 << "0.00" << number;
}

void TestXlsxReader::formatCodesAsAnOfficeSuiteWritesThem()
{
    QFETCH(int, format);
    QFETCH(QString, code);
    QFETCH(QVariant, expected);
    // An empty code writes no numFmt entry, so the reader must rely on what it knows of the
    // built-in id.
    QVector<QPair<int, QString>> codes;
    if (!code.isEmpty())
        codes.append({ format, code });
    // The cell's s="1" points at the second entry of this style list, the one carrying `format`.
    const QByteArray styles = xlsxStyles({ 0, format }, codes);
    const QByteArray sheet
        = "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>" + QByteArray::number(45000.0 + 9.5 / 24, 'g', 17) + "</v></c></row>";
    XlsxReader reader;
    QVERIFY2(reader.openData(zip(xlsxParts({ { QStringLiteral("Sheet1"), sheet } }, styles))),
        qPrintable(reader.errorText()));
    QVERIFY(sameCell(reader.cell(0, 0), expected));
}

void TestXlsxReader::openpyxlAndXlsxwriterAgree()
{
    // openpyxl names its parts by absolute targets and writes inline strings;
    // xlsxwriter uses relative targets and shared strings.
    XlsxReader openpyxl;
    XlsxReader xlsxwriter;
    QVERIFY2(openpyxl.open(QFINDTESTDATA("fixtures/agree-openpyxl.xlsx")), qPrintable(openpyxl.errorText()));
    QVERIFY2(xlsxwriter.open(QFINDTESTDATA("fixtures/agree-xlsxwriter.xlsx")), qPrintable(xlsxwriter.errorText()));
    QCOMPARE(openpyxl.sheetNames(), QStringList(QStringLiteral("Daten")));
    QCOMPARE(xlsxwriter.sheetNames(), openpyxl.sheetNames());
    QCOMPARE(openpyxl.rowCount(), 4);
    QCOMPARE(openpyxl.columnCount(), 3);
    QCOMPARE(xlsxwriter.rowCount(), openpyxl.rowCount());
    QCOMPARE(xlsxwriter.columnCount(), openpyxl.columnCount());
    // The loops run one past the extent, so the cells just beyond the used range must also agree,
    // both being invalid.
    for (int row = 0; row <= openpyxl.rowCount(); ++row)
        for (int column = 0; column <= openpyxl.columnCount(); ++column)
            QVERIFY2(sameCell(xlsxwriter.cell(row, column), openpyxl.cell(row, column)),
                qPrintable(QStringLiteral("row %1 column %2").arg(row).arg(column)));
    QCOMPARE(openpyxl.cell(0, 1), QVariant(QStringLiteral("Zürich")));
    QCOMPARE(openpyxl.cell(1, 1), QVariant(2.5));
    // Only the date part is compared, so the time part of the returned value does not matter.
    QCOMPARE(openpyxl.cell(2, 0).toDate(), QDate(2023, 3, 15));
    QCOMPARE(openpyxl.cell(3, 2), QVariant(QStringLiteral("edge")));
}

void TestXlsxReader::readsInlineStringsAndCellsWithoutPlace()
{
    // Rows and cells without "r" follow the one before.
    const QByteArray data = "<row><c t=\"inlineStr\"><is><t>first</t></is></c><c><v>2</v></c></row>"
                            "<row><c r=\"C2\" t=\"inlineStr\"><is><r><t>ru</t></r><r><t>ns</t></r></is></c>"
                            "<c><v>4</v></c></row>"
                            "<row r=\"5\"><c t=\"str\"><v>formula</v></c><c r=\"E5\"/><c t=\"d\"><v>2023-03-15</v></c>"
                            "</row><row><c t=\"n\"><v>1e3</v></c></row>";
    XlsxReader reader;
    // The trace runs as follows: row 1 gives A1 "first" and B1 2. The next row becomes row 2,
    // where C2 holds the runs "ru"+"ns" and the cell after it becomes D2. Row 5 gives A5, the
    // explicit E5, then F5. The row after that becomes row 6.
    QVERIFY2(reader.openData(package(data)), qPrintable(reader.errorText()));
    QCOMPARE(reader.cell(0, 0), QVariant(QStringLiteral("first")));
    QCOMPARE(reader.cell(0, 1), QVariant(2.0));
    QCOMPARE(reader.cell(1, 2), QVariant(QStringLiteral("runs")));
    QCOMPARE(reader.cell(1, 3), QVariant(4.0));
    QCOMPARE(reader.cell(4, 0), QVariant(QStringLiteral("formula")));
    // E5 has no value, so it yields an empty string.
    QCOMPARE(reader.cell(4, 4), QVariant(QString(QLatin1String(""))));
    // A cell of type "d" holds an ISO date text, not a serial.
    QCOMPARE(reader.cell(4, 5).toDate(), QDate(2023, 3, 15));
    // A number in exponent form, 1e3, is parsed as 1000.
    QCOMPARE(reader.cell(5, 0), QVariant(1000.0));
    // A2 was never written: cells without "r" start at column A only in rows whose first cell has
    // none.
    QVERIFY(!reader.cell(1, 0).isValid());
    QCOMPARE(reader.rowCount(), 6);
    // Row 6 and column F, the highest used, set both counts to 6.
    QCOMPARE(reader.columnCount(), 6);
}

void TestXlsxReader::readsStringItems_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << QByteArray("<t>plain</t>") << QStringLiteral("plain");
    // With xml:space="preserve" the leading and trailing spaces stay.
    QTest::newRow("kept spaces") << QByteArray("<t xml:space=\"preserve\"> a b </t>") << QStringLiteral(" a b ");
    QTest::newRow("runs") << QByteArray("<r><rPr><b/></rPr><t>bold</t></r><r><t> plain</t></r>")
                          << QStringLiteral("bold plain");
    // Phonetic runs are left out of the text; only the base text counts.
    QTest::newRow("phonetic hint left out")
        << QByteArray("<t>漢字</t><rPh sb=\"0\" eb=\"2\"><t>かんじ</t></rPh>") << QStringLiteral("漢字");
    // _xHHHH_ stands for the UTF-16 unit HHHH, here a carriage return.
    QTest::newRow("escaped line break") << QByteArray("<t>a_x000D_b</t>") << QStringLiteral("a\rb");
    // _x005F_ is an escaped underscore, so the text that follows stays literal and is not decoded
    // again.
    QTest::newRow("escaped underscore") << QByteArray("<t>_x005F_x0041_</t>") << QStringLiteral("_x0041_");
    // A sequence that is not four hex digits stays as written.
    QTest::newRow("not an escape") << QByteArray("<t>_xZZZZ_</t>") << QStringLiteral("_xZZZZ_");
    QTest::newRow("entities") << QByteArray("<t>&lt;a&amp;b&gt; &#252;</t>") << QStringLiteral("<a&b> ü");
    QTest::newRow("empty") << QByteArray("<t/>") << QString(QLatin1String(""));
}

void TestXlsxReader::readsStringItems()
{
    QFETCH(QByteArray, item);
    QFETCH(QString, expected);
    // The table holds "first" at index 0 and the item at index 1. A1 points at index 1, B1 holds
    // the same item inline, and C1 points at index 2, past the end.
    const QByteArray strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                               "<si><t>first</t></si><si>"
        + item + "</si></sst>";
    XlsxReader reader;
    QVERIFY2(reader.openData(package("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"inlineStr\"><is>"
                     + item + "</is></c><c r=\"C1\" t=\"s\"><v>2</v></c></row>",
                 strings)),
        qPrintable(reader.errorText()));
    // Shared and inline forms of the same item must give the same text.
    QVERIFY(sameCell(reader.cell(0, 0), expected));
    QVERIFY(sameCell(reader.cell(0, 1), expected));
    // A shared-string index beyond the table gives no value.
    QVERIFY(!reader.cell(0, 2).isValid());
}

void TestXlsxReader::selectsSheetsByIndexAndExactName()
{
    XlsxReader reader;
    QVERIFY(reader.open(QFINDTESTDATA("fixtures/workbook.xlsx")));
    QVERIFY(reader.selectSheet(1));
    QCOMPARE(reader.currentSheetName(), QStringLiteral("Größe ÄÖÜ"));
    // Indexes below 0 or at sheetCount() are refused.
    QVERIFY(!reader.selectSheet(-1));
    QVERIFY(!reader.selectSheet(reader.sheetCount()));
    // Names must match exactly, including case.
    QVERIFY(!reader.selectSheet(QStringLiteral("meldung")));
    QVERIFY(!reader.selectSheet(QStringLiteral("Figure")));
    // An empty name matches no sheet.
    QVERIFY(!reader.selectSheet(QString()));
    // A failed selection leaves the current sheet and its cells as they were.
    QCOMPARE(reader.currentSheetName(), QStringLiteral("Größe ÄÖÜ"));
    QCOMPARE(reader.cell(0, 0), QVariant(QStringLiteral("ÄÖÜ äöü ß €")));
    QVERIFY(reader.selectSheet(QStringLiteral("figure")));
    QCOMPARE(reader.sheetCount(), 3);
    QCOMPARE(reader.currentSheetName(), QStringLiteral("figure"));
}

void TestXlsxReader::chartSheetIsListedButNotSelected()
{
    // The chart sheet is added to the workbook list with a chartsheet relationship, but no part is
    // supplied for it.
    QVector<Part> parts = xlsxParts({ { QStringLiteral("Data"), "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" } });
    for (Part &part : parts) {
        if (part.first == QLatin1String("xl/workbook.xml"))
            part.second.replace("</sheets>", "<sheet name=\"Chart\" sheetId=\"9\" r:id=\"rIdC\"/></sheets>");
        if (part.first == QLatin1String("xl/_rels/workbook.xml.rels"))
            part.second.replace("</Relationships>",
                "<Relationship Id=\"rIdC\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/chartsheet\" Target=\"chartsheets/sheet1.xml\"/></Relationships>");
    }
    XlsxReader reader;
    // A chart sheet does not stop the package from opening.
    QVERIFY2(reader.openData(zip(parts)), qPrintable(reader.errorText()));
    QCOMPARE(reader.sheetNames(), QStringList({ QStringLiteral("Data"), QStringLiteral("Chart") }));
    // The chart sheet is named in sheetNames(), but selecting it by index or by name fails and the
    // first sheet stays current.
    QVERIFY(!reader.selectSheet(1));
    QVERIFY(!reader.selectSheet(QStringLiteral("Chart")));
    QCOMPARE(reader.currentSheetName(), QStringLiteral("Data"));
}

void TestXlsxReader::refusesBrokenPackages_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("reason");

    const QByteArray sound = fixture(QStringLiteral("workbook.xlsx"));
    // Half a package loses its central directory, so the bytes are not recognised as zip at all.
    QTest::newRow("truncated") << sound.left(sound.size() / 2) << QStringLiteral("not a zip package");
    // Only "zip" is required of the reason when the last 10 bytes are cut.
    QTest::newRow("truncated end") << sound.left(sound.size() - 10) << QStringLiteral("zip");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("not a zip package");
    // A legacy binary workbook is a compound file, not a zip.
    QTest::newRow("compound file") << fixture(QStringLiteral("workbook.xls")) << QStringLiteral("not a zip package");
    QTest::newRow("zip without package") << zip({ { QStringLiteral("a.txt"), "text" } })
                                         << QStringLiteral("_rels/.rels is missing");
    QTest::newRow("no sheets") << zip(xlsxParts({})) << QStringLiteral("no sheets");
    // Only the first three parts of the package are kept, so the workbook names a sheet whose part
    // is absent.
    QTest::newRow("sheet part missing") << zip(xlsxParts({ { QStringLiteral("A"), QByteArray() } }).mid(0, 3))
                                        << QStringLiteral("sheet1.xml is missing");
    // Any document type declaration is refused, whether it defines nested entities as here or a
    // SYSTEM identifier as in the next row.
    QTest::newRow("DTD in the workbook") << replaced(QStringLiteral("xl/workbook.xml"),
        "<?xml version=\"1.0\"?><!DOCTYPE workbook [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><workbook><sheets/></workbook>")
                                         << QStringLiteral("document type declarations are not allowed");
    QTest::newRow("DTD in a sheet") << replaced(QStringLiteral("xl/worksheets/sheet1.xml"),
        "<!DOCTYPE worksheet SYSTEM \"file:///etc/passwd\"><worksheet><sheetData/></worksheet>")
                                    << QStringLiteral("document type declarations are not allowed");
    // A target that climbs above the package root is refused.
    QTest::newRow("relationship leaving the package") << replaced(QStringLiteral("xl/_rels/workbook.xml.rels"),
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/worksheet\" Target=\"../../../etc/passwd\"/></Relationships>")
                                                      << QStringLiteral("leaves the package");
    // A relationship with TargetMode External cannot supply a sheet.
    QTest::newRow("sheet outside the package") << replaced(QStringLiteral("xl/_rels/workbook.xml.rels"),
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/worksheet\" Target=\"file:///etc/passwd\" TargetMode=\"External\"/></Relationships>")
                                               << QStringLiteral("lies outside the package");
    // Without relationships the workbook's sheet has no part to read.
    QTest::newRow("sheet without relationship") << replaced(QStringLiteral("xl/_rels/workbook.xml.rels"),
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>")
                                                << QStringLiteral("has no part");
    // For broken XML, the error names the part and the line.
    QTest::newRow("broken XML") << replaced(QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet><sheetData>")
                                << QStringLiteral("sheet1.xml, line");
    // XFD is the last of 16384 columns, so XFE is one past it.
    QTest::newRow("column beyond XFD") << package("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")
                                       << QStringLiteral("beyond XFD1048576");
    QTest::newRow("row beyond 1048576") << package("<row r=\"1\"><c r=\"A1048577\"><v>1</v></c></row>")
                                        << QStringLiteral("beyond XFD1048576");
    // A row attribute past 1048576 is refused, just as a cell reference past it is.
    QTest::newRow("row element beyond 1048576")
        << package("<row r=\"1048577\"><c><v>1</v></c></row>") << QStringLiteral("row beyond XFD1048576");
    // Digits before letters do not form a cell reference.
    QTest::newRow("bad reference") << package("<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>")
                                   << QStringLiteral("bad cell reference");
    // A row number too long to be read is reported as a bad reference, not as beyond the sheet.
    QTest::newRow("huge reference") << package("<row r=\"1\"><c r=\"A99999999999\"><v>1</v></c></row>")
                                    << QStringLiteral("bad cell reference");
}

void TestXlsxReader::refusesBrokenPackages()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, reason);
    XlsxReader reader;
    QVERIFY(!reader.openData(file));
    QVERIFY2(reader.errorText().contains(reason), qPrintable(reader.errorText()));
    // After a failed open the reader is in the same state as a closed one.
    QCOMPARE(reader.sheetCount(), -1);
    QCOMPARE(reader.currentSheetName(), QString());
    QVERIFY(!reader.cell(0, 0).isValid());
}

void TestXlsxReader::refusesHugeEntryWithinBoundedMemory()
{
    // 40 MiB of one repeated byte deflate to some 40 KiB.
    QByteArray sheet = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    // 40 MiB of one repeated byte deflate to some 40 KiB, so the package stays small while its
    // part declares 40 MiB.
    sheet.append(QByteArray(40 * 1024 * 1024, ' '));
    const QByteArray file = package(sheet);
    // The source buffer is released before the peak memory is measured.
    sheet.clear();
    sheet.squeeze();
    QVERIFY(file.size() < 100 * 1024);
    const qint64 before = peakMemory();
    XlsxReader reader;
    QVERIFY(!reader.openData(file));
    QVERIFY2(reader.errorText().contains(QLatin1String("beyond the limit")), qPrintable(reader.errorText()));
    // Peak memory may grow by less than 16 MiB during the open, so the reader must refuse the part
    // without inflating its 40 MiB.
    QVERIFY(peakMemory() - before < 16 * 1024 * 1024);
}

void TestXlsxReader::refusesPartBeyondItsLimit()
{
    QByteArray sheet = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    // The part holds about 8 KiB plus the row markup, which is above the 4 KiB limit and below the
    // 16 KiB one.
    sheet.append(QByteArray(8 * 1024, ' '));
    const QByteArray file = package(sheet);
    SpreadsheetLimits limits;
    limits.partBytes = 4 * 1024;
    XlsxReader reader;
    reader.setLimits(limits);
    QVERIFY(!reader.openData(file));
    // The part is refused on the size the zip declares for it, before it is inflated.
    QVERIFY2(reader.errorText().contains(QLatin1String("sheet1.xml declares")), qPrintable(reader.errorText()));
    QVERIFY2(reader.errorText().contains(QLatin1String("beyond the limit")), qPrintable(reader.errorText()));
    // The same reader may be opened again after a failure, with new limits.
    limits.partBytes = 16 * 1024;
    reader.setLimits(limits);
    QVERIFY2(reader.openData(file), qPrintable(reader.errorText()));
    QCOMPARE(reader.cell(0, 0), QVariant(1.0));
}

void TestXlsxReader::refusesEntryLongerThanItClaims()
{
    // The zip claims 100 bytes for a part that holds 40 MiB: what comes out is
    // cut at the claim, so the part is broken XML and nothing large is kept.
    QByteArray sheet = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    sheet.append(QByteArray(40 * 1024 * 1024, ' '));
    // The declared size of 100 passes every limit. Inflation stops at those 100 bytes, so the
    // sheet is cut off and fails as broken XML.
    const QByteArray file = patchSizes(package(sheet), "xl/worksheets/sheet1.xml", 100);
    sheet.clear();
    sheet.squeeze();
    const qint64 before = peakMemory();
    XlsxReader reader;
    QVERIFY(!reader.openData(file));
    QVERIFY2(reader.errorText().contains(QLatin1String("sheet1.xml")), qPrintable(reader.errorText()));
    QVERIFY(peakMemory() - before < 16 * 1024 * 1024);
}

void TestXlsxReader::refusesMoreThanAllPartsMayHold()
{
    // Three sheets of 22 KiB each against 32 KiB a part and 64 KiB in all:
    // every part is within its limit, all of them are not.
    SpreadsheetLimits limits;
    // Each sheet is about 22 KiB plus the row markup. The running total reaches about 44 KiB after
    // the second sheet and about 66 KiB after the third, which is above 64 KiB.
    limits.partBytes = 32 * 1024;
    limits.totalBytes = 64 * 1024;
    QByteArray sheet = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    sheet.append(QByteArray(22 * 1024, ' '));
    const QByteArray file = zip(
        xlsxParts({ { QStringLiteral("A"), sheet }, { QStringLiteral("B"), sheet }, { QStringLiteral("C"), sheet } }));
    XlsxReader reader;
    reader.setLimits(limits);
    QVERIFY(!reader.openData(file));
    // The first two sheets were read: only the third goes beyond what all parts may hold.
    QVERIFY2(reader.errorText().contains(QLatin1String("sheet3.xml declares")), qPrintable(reader.errorText()));
    // Within a larger total the same package opens.
    limits.totalBytes = 96 * 1024;
    reader.setLimits(limits);
    QVERIFY2(reader.openData(file), qPrintable(reader.errorText()));
    QCOMPARE(reader.sheetCount(), 3);
}

void TestXlsxReader::refusesTooManyEntries()
{
    SpreadsheetLimits limits;
    limits.zipEntries = 20;
    QVector<Part> parts = xlsxParts({ { QStringLiteral("A"), "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" } });
    // The package is padded with empty entries to exactly 20, so the limit itself is still
    // allowed.
    while (parts.size() < 20)
        parts.append({ QStringLiteral("extra/%1").arg(parts.size()), QByteArray() });
    XlsxReader reader;
    reader.setLimits(limits);
    QVERIFY2(reader.openData(zip(parts)), qPrintable(reader.errorText()));
    // tooLarge() is empty after a successful open.
    QCOMPARE(reader.tooLarge(), QString());
    // The 21st entry crosses the limit.
    parts.append({ QStringLiteral("extra/one-more"), QByteArray() });
    QVERIFY(!reader.openData(zip(parts)));
    QVERIFY2(reader.errorText().contains(QLatin1String("more than 20 zip entries")), qPrintable(reader.errorText()));
    // Too large, not broken: the user is told the limit.
    QCOMPARE(reader.tooLarge(), QStringLiteral("höchstens 20 Einträge"));
    // A package broken otherwise is not too large.
    QVERIFY(!reader.openData(zip(parts).left(200)));
    QCOMPARE(reader.tooLarge(), QString());
}

void TestXlsxReader::refusesTooManyCells()
{
    SpreadsheetLimits limits;
    limits.cells = 100;
    QByteArray row = "<row>";
    // Each <c/> without "r" takes the next column, so a row spans A to J.
    for (int i = 0; i < 10; ++i)
        row += "<c/>";
    row += "</row>";
    QByteArray rows;
    for (int i = 0; i < 10; ++i)
        rows += row;
    XlsxReader reader;
    reader.setLimits(limits);
    // 10 rows of 10 cells make exactly 100, which the limit still allows.
    QVERIFY2(reader.openData(package(rows)), qPrintable(reader.errorText()));
    QCOMPARE(reader.rowCount(), 10);
    // An empty cell counts towards the limit and yields an empty string.
    QCOMPARE(reader.cell(9, 9), QVariant(QString(QLatin1String(""))));
    // One more cell makes 101, and the package is refused.
    QVERIFY(!reader.openData(package(rows + "<row><c/></row>")));
    QVERIFY2(reader.errorText().contains(QLatin1String("more than 100 cells")), qPrintable(reader.errorText()));
}

ZELMO_TEST_MAIN(TestXlsxReader)
#include "tst_XlsxReader.moc"
