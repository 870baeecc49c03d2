/*
 * Tests XlsReader, the reader of XLS (BIFF8) workbooks, against both xlwt-written fixture files
 * and workbooks built byte by byte with the SpreadsheetFiles helpers. A reader is opened from a
 * file or from memory, a sheet is chosen by index or exact name, and only then do rowCount,
 * columnCount and cell report a grid. Counts of -1 mean nothing is open or nothing is chosen. A
 * failed open leaves the reader with no workbook and an errorText naming the reason. Size limits
 * are set through setLimits before opening, and decodeUtf16Le is tested on its own.
 */
#include "ZelmoTest.h"
#include "exchange/formats/XlsReader.h"
#include "helper_SpreadsheetFiles.h"

#include <QDate>
#include <QFile>

#include <cstdlib>
#include <cstring>

using namespace SpreadsheetFiles;

namespace {

/** A sound workbook of one sheet holding `cells`, with `globals` before its sheet record. */
QByteArray workbook(const QByteArray &cells, const QByteArray &globals = QByteArray())
{
    return compoundFile(biffWorkbook(globals, { { QStringLiteral("Sheet1"), cells } }));
}

} // namespace

// Each test builds its own reader, because opening and selecting change the reader's state and
// each check needs a known start.
class TestXlsReader : public QObject
{
    Q_OBJECT

private slots:
    void readsXlwtWorkbook();
    void readsXlwtCells_data();
    void readsXlwtCells();
    void readsSharedStringsAcrossContinueRecords();
    void readsXlwtFormulaAsEmptyText();
    void opensFromFileAndMemoryAlike();
    void selectsSheetsByIndexAndExactName();
    void readsFormulaResults_data();
    void readsFormulaResults();
    void readsRkForms_data();
    void readsRkForms();
    void readsStringSplitAcrossRecords();
    void readsCornersOfTheGrid();
    void opensWorkbookWithoutSheets();
    void refusesBrokenWorkbooks_data();
    void refusesBrokenWorkbooks();
    void refusesTooManyCells();
    void refusesOversizedStream();
    void refusesStreamBeyondItsLimit();
    void decodesUtf16_data();
    void decodesUtf16();
    void decodeStoresNoLengthWithoutPlace();
};

// The fixture's four sheets cover shared strings, non-ASCII names, an empty sheet and a large
// sheet.
void TestXlsReader::readsXlwtWorkbook()
{
    XlsReader reader;
    QVERIFY2(reader.open(QFINDTESTDATA("fixtures/workbook.xls")), qPrintable(reader.errorText()));
    QCOMPARE(reader.sheetCount(), 4);
    QCOMPARE(reader.sheetNames(),
        QStringList({ QStringLiteral("Meldung"), QStringLiteral("Größe ÄÖÜ"), QStringLiteral("figure"),
            QStringLiteral("Many") }));
    // Nothing is selected until the caller chooses.
    QCOMPARE(reader.currentSheetName(), QString());
    // -1 means no sheet is selected, so it can be told apart from the 0 rows of an empty sheet
    // further down.
    QCOMPARE(reader.rowCount(), -1);
    QCOMPARE(reader.columnCount(), -1);
    QVERIFY(!reader.cell(0, 0).isValid());

    QVERIFY(reader.selectSheet(QStringLiteral("Meldung")));
    QCOMPARE(reader.rowCount(), 7);
    QCOMPARE(reader.columnCount(), 6);
    QVERIFY(reader.selectSheet(1));
    QCOMPARE(reader.cell(0, 0), QVariant(QStringLiteral("ÄÖÜ äöü ß €")));
    QVERIFY(reader.selectSheet(2));
    // The "figure" sheet holds no cells, so once it is selected its counts are 0, not -1.
    QCOMPARE(reader.rowCount(), 0);
    QCOMPARE(reader.columnCount(), 0);

    // Closing returns the reader to its state before open, so later selections fail until a
    // workbook is opened again.
    reader.close();
    QCOMPARE(reader.sheetCount(), -1);
    QVERIFY(reader.sheetNames().isEmpty());
    QCOMPARE(reader.currentSheetName(), QString());
    QCOMPARE(reader.rowCount(), -1);
    QVERIFY(!reader.selectSheet(0));
}

// Rows and columns are zero-based. A position that has a record gives a value, and a position
// without one gives an invalid QVariant.
void TestXlsReader::readsXlwtCells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("shared string") << 0 << 0 << QVariant(QStringLiteral("2020b"));
    QTest::newRow("non-ASCII string") << 0 << 1 << QVariant(QStringLiteral("Zürich Straße"));
    QTest::newRow("whole number") << 1 << 0 << QVariant(42.0);
    QTest::newRow("fraction") << 1 << 1 << QVariant(3.25);
    QTest::newRow("number record") << 1 << 2 << QVariant(-0.1);
    QTest::newRow("large number") << 1 << 3 << QVariant(123456789012.0);
    // A blank record reads as an empty string, while the gap at (2, 1) with no record reads as an
    // invalid QVariant.
    QTest::newRow("blank") << 2 << 0 << QVariant(QString(QLatin1String("")));
    QTest::newRow("no cell between blanks") << 2 << 1 << QVariant();
    QTest::newRow("blank of a pair") << 2 << 2 << QVariant(QString(QLatin1String("")));
    QTest::newRow("second of a pair") << 2 << 3 << QVariant(QString(QLatin1String("")));
    // Boolean cells come back as the texts TRUE and FALSE, not as bool values.
    QTest::newRow("true") << 3 << 0 << QVariant(QStringLiteral("TRUE"));
    QTest::newRow("false") << 3 << 1 << QVariant(QStringLiteral("FALSE"));
    // A date typed into a cell is a number record: it stays a number whatever its format.
    QTest::newRow("date in built-in format") << 4 << 0 << QVariant(45000.0);
    QTest::newRow("date in custom format") << 4 << 1 << QVariant(45000.0);
    QTest::newRow("last cell") << 6 << 5 << QVariant(QStringLiteral("last"));
    // Positions outside the sheet, including a negative row, give an invalid value and no error.
    QTest::newRow("beyond the sheet") << 7 << 0 << QVariant();
    QTest::newRow("far away") << 65535 << 255 << QVariant();
    QTest::newRow("negative row") << -1 << 0 << QVariant();
}

void TestXlsReader::readsXlwtCells()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QVariant, expected);
    XlsReader reader;
    QVERIFY(reader.open(QFINDTESTDATA("fixtures/workbook.xls")));
    QVERIFY(reader.selectSheet(0));
    QVERIFY(sameCell(reader.cell(row, column), expected));
}

// The 900 shared strings of this sheet need more than one record, so the table can only be read
// whole by joining its continue records.
void TestXlsReader::readsSharedStringsAcrossContinueRecords()
{
    XlsReader reader;
    QVERIFY(reader.open(QFINDTESTDATA("fixtures/workbook.xls")));
    QVERIFY(reader.selectSheet(QStringLiteral("Many")));
    QCOMPARE(reader.rowCount(), 900);
    // The field width of 4 pads with zeros: i = 7 gives "entry 0007".
    for (int i = 0; i < 900; ++i)
        QCOMPARE(reader.cell(i, 0).toString(), QStringLiteral("entry %1").arg(i, 4, 10, QLatin1Char('0')));
    // 9000 one-byte characters cannot fit in one record (a 9000-byte record is refused below as
    // larger than allowed). 5000 euro signs take two bytes each, so this text spans records as
    // well.
    QCOMPARE(reader.cell(0, 1).toString(), QString(9000, QLatin1Char('x')));
    QCOMPARE(reader.cell(1, 1).toString(), QString(5000, QChar(0x20AC)));
}

void TestXlsReader::readsXlwtFormulaAsEmptyText()
{
    // xlwt stores no result with a formula: an empty text, as a spreadsheet
    // program shows it before it recalculates.
    XlsReader reader;
    QVERIFY(reader.open(QFINDTESTDATA("fixtures/small.xls")));
    QVERIFY(reader.selectSheet(QStringLiteral("Meldung")));
    // The formula cell at row 5 has no result and reads as empty text, not as an invalid value.
    QVERIFY(sameCell(reader.cell(5, 0), QString(QLatin1String(""))));
    QVERIFY(sameCell(reader.cell(1, 0), 42.0));
    QVERIFY(sameCell(reader.cell(4, 0), 45000.0));
    // The formula row counts toward rowCount even though it has no stored result.
    QCOMPARE(reader.rowCount(), 6);
}

// The same bytes opened from a file and from memory must give the same names and the same value in
// every cell of the first sheet.
void TestXlsReader::opensFromFileAndMemoryAlike()
{
    XlsReader fromFile;
    XlsReader fromMemory;
    QVERIFY(fromFile.open(QFINDTESTDATA("fixtures/workbook.xls")));
    QVERIFY(fromMemory.openData(fixture(QStringLiteral("workbook.xls"))));
    QCOMPARE(fromMemory.sheetNames(), fromFile.sheetNames());
    QVERIFY(fromFile.selectSheet(0) && fromMemory.selectSheet(0));
    for (int row = 0; row < fromFile.rowCount(); ++row)
        for (int column = 0; column < fromFile.columnCount(); ++column)
            QCOMPARE(fromMemory.cell(row, column), fromFile.cell(row, column));
    // Opening again replaces the workbook and its selection.
    QVERIFY(fromMemory.openData(workbook(label(0, 0, QStringLiteral("other")))));
    QCOMPARE(fromMemory.sheetNames(), QStringList(QStringLiteral("Sheet1")));
    // The new workbook starts with no sheet selected, whatever was selected before.
    QCOMPARE(fromMemory.currentSheetName(), QString());
}

void TestXlsReader::selectsSheetsByIndexAndExactName()
{
    XlsReader reader;
    QVERIFY(reader.open(QFINDTESTDATA("fixtures/workbook.xls")));
    QVERIFY(reader.selectSheet(1));
    QCOMPARE(reader.currentSheetName(), QStringLiteral("Größe ÄÖÜ"));
    // Bad indexes and names differing in letter case keep the selection.
    QVERIFY(!reader.selectSheet(-1));
    QVERIFY(!reader.selectSheet(reader.sheetCount()));
    // Names are matched exactly, so a lower-case "meldung" does not find "Meldung".
    QVERIFY(!reader.selectSheet(QStringLiteral("meldung")));
    QVERIFY(!reader.selectSheet(QStringLiteral("FIGURE")));
    QVERIFY(!reader.selectSheet(QString()));
    QCOMPARE(reader.currentSheetName(), QStringLiteral("Größe ÄÖÜ"));
    QCOMPARE(reader.cell(0, 0), QVariant(QStringLiteral("ÄÖÜ äöü ß €")));
    // "figure" is stored in lower case, so the exact name succeeds where "FIGURE" failed.
    QVERIFY(reader.selectSheet(QStringLiteral("figure")));
    QCOMPARE(reader.currentSheetName(), QStringLiteral("figure"));
    // Asking for the count does not change the selection.
    QCOMPARE(reader.sheetCount(), 4);
    QCOMPARE(reader.currentSheetName(), QStringLiteral("figure"));
}

// Each row's cells are placed in a sheet whose globals hold format 0 and a shared-string table of
// one entry, "only".
void TestXlsReader::readsFormulaResults_data()
{
    QTest::addColumn<QByteArray>("cells");
    QTest::addColumn<QVariant>("expected");

    // XF 0 has the general format.
    QTest::newRow("number") << formulaNumber(0, 0, 0, 43.5) << QVariant(43.5);
    // A formula whose result is text takes that text from the string record right after it.
    QTest::newRow("text from the string record")
        << formulaOther(0, 0, 0, 0) + record(0x0207, biffString(QStringLiteral("ab"), false))
        << QVariant(QStringLiteral("ab"));
    QTest::newRow("UTF-16 text") << formulaOther(0, 0, 0, 0)
            + record(0x0207, biffString(QStringLiteral("Zürich €"), true))
                                 << QVariant(QStringLiteral("Zürich €"));
    // Without the following string record, the text result reads as empty text.
    QTest::newRow("text without its string record") << formulaOther(0, 0, 0, 0) << QVariant(QString(QLatin1String("")));
    // The fourth argument picks the result kind, as these rows show: 0 text, 1 boolean (fifth
    // argument 1 or 0), 2 error, 3 empty text.
    QTest::newRow("true") << formulaOther(0, 0, 0, 1, 1) << QVariant(QStringLiteral("TRUE"));
    QTest::newRow("false") << formulaOther(0, 0, 0, 1, 0) << QVariant(QStringLiteral("FALSE"));
    QTest::newRow("error") << formulaOther(0, 0, 0, 2, 0x07) << QVariant();
    QTest::newRow("empty text") << formulaOther(0, 0, 0, 3) << QVariant(QString(QLatin1String("")));
    // An error value in a plain cell reads as an invalid value, just as a formula's error result
    // does.
    QTest::newRow("error cell") << record(0x0205, le16(0) + le16(0) + le16(0) + QByteArray("\x07\x01", 2))
                                << QVariant();
    // A string record after a numeric formula is not attached to it, so the cell keeps 1.0.
    QTest::newRow("string record of another formula is not taken")
        << formulaNumber(0, 0, 0, 1.0) + record(0x0207, biffString(QStringLiteral("stray"), false)) << QVariant(1.0);
    QTest::newRow("rich label") << record(
        0x00D6, le16(0) + le16(0) + le16(0) + biffString(QStringLiteral("rich"), false) + le16(0))
                                << QVariant(QStringLiteral("rich"));
    // Index 5 into a table of one entry gives an invalid value for the cell while the workbook
    // still opens.
    QTest::newRow("shared string index beyond the table") << labelSst(0, 0, 5) << QVariant();
}

void TestXlsReader::readsFormulaResults()
{
    QFETCH(QByteArray, cells);
    QFETCH(QVariant, expected);
    XlsReader reader;
    QVERIFY2(reader.openData(workbook(cells, xf(0) + sst({ QStringLiteral("only") }))), qPrintable(reader.errorText()));
    QVERIFY(reader.selectSheet(0));
    QVERIFY(sameCell(reader.cell(0, 0), expected));
}

// The low two bits of an RK value are flags. 0x2 marks a signed integer in the upper 30 bits, and
// 0x1 divides by 100. For example, 1234 << 2 | 0x3 reads as 1234 / 100 = 12.34.
void TestXlsReader::readsRkForms_data()
{
    QTest::addColumn<quint32>("rk");
    QTest::addColumn<double>("expected");

    QTest::newRow("integer") << quint32(42 << 2 | 0x2) << 42.0;
    // Multiplying by 4 keeps the sign bits: -7 * 4 = -28, and with 0x2 set it reads back as -7.
    QTest::newRow("negative integer") << quint32(-7 * 4 | 0x2) << -7.0;
    QTest::newRow("integer hundredths") << quint32(1234 << 2 | 0x3) << 12.34;
    // Without 0x2, the 30 upper bits become the high half of a double whose low half is zero.
    QTest::newRow("double") << quint32(0x3FF80000) << 1.5; // high half of 1.5
    QTest::newRow("double hundredths") << quint32(0x40590000 | 0x1) << 1.0; // 100 / 100
}

void TestXlsReader::readsRkForms()
{
    QFETCH(quint32, rk);
    QFETCH(double, expected);
    // One RK cell and the same value as the second entry of a MULRK row.
    const QByteArray cells = record(0x027E, le16(0) + le16(0) + le16(0) + le32(rk))
        + record(0x00BD, le16(1) + le16(3) + le16(0) + le32(2 << 2 | 0x2) + le16(0) + le32(rk) + le16(4));
    XlsReader reader;
    QVERIFY2(reader.openData(workbook(cells)), qPrintable(reader.errorText()));
    QVERIFY(reader.selectSheet(0));
    QCOMPARE(reader.cell(0, 0), QVariant(expected));
    QCOMPARE(reader.cell(1, 3), QVariant(2.0));
    QCOMPARE(reader.cell(1, 4), QVariant(expected));
    // Column 5 lies past the record's last column and has no cell.
    QVERIFY(!reader.cell(1, 5).isValid());
    // The highest column used is 4, so the count is 4 + 1 = 5.
    QCOMPARE(reader.columnCount(), 5);
}

void TestXlsReader::readsStringSplitAcrossRecords()
{
    // Shared strings whose characters run into CONTINUE records, changing from
    // one-byte to two-byte characters at the break, and a formula text likewise.
    QByteArray sstData = le32(2) + le32(2) + le16(6) + QByteArray(1, '\0') + "abc";
    // The table declares 2 strings. The first declares 6 characters with flag 0 (one byte each)
    // but holds only "abc". The continue record opens with flag 1, so the remaining three are read
    // as two-byte ä, € and ß.
    QByteArray continued = QByteArray(1, '\1') + le16(0x00E4) + le16(0x20AC) + le16(0x00DF);
    continued += le16(2) + QByteArray(1, '\0') + "ok";
    // The formula's text declares 4 characters, and only 'x' fits, in two bytes. Its continue
    // record switches back to one-byte characters for "yz!".
    QByteArray stringData = le16(4) + QByteArray(1, '\1') + le16('x');
    const QByteArray globals = record(0x00FC, sstData) + record(0x003C, continued);
    const QByteArray cells = labelSst(0, 0, 0) + labelSst(0, 1, 1) + formulaOther(1, 0, 0, 0)
        + record(0x0207, stringData) + record(0x003C, QByteArray(1, '\0') + "yz!");
    XlsReader reader;
    QVERIFY2(reader.openData(workbook(cells, xf(0) + globals)), qPrintable(reader.errorText()));
    QVERIFY(reader.selectSheet(0));
    QCOMPARE(reader.cell(0, 0), QVariant(QStringLiteral("abcä€ß")));
    QCOMPARE(reader.cell(0, 1), QVariant(QStringLiteral("ok")));
    QCOMPARE(reader.cell(1, 0), QVariant(QStringLiteral("xyz!")));
}

// One number at the first corner and one label at the last give the largest grid, 65536 rows by
// 256 columns, with nothing stored between.
void TestXlsReader::readsCornersOfTheGrid()
{
    XlsReader reader;
    QVERIFY(reader.openData(workbook(number(0, 0, 1.0) + label(65535, 255, QStringLiteral("corner")))));
    QVERIFY(reader.selectSheet(0));
    QCOMPARE(reader.rowCount(), 65536);
    QCOMPARE(reader.columnCount(), 256);
    QCOMPARE(reader.cell(65535, 255), QVariant(QStringLiteral("corner")));
    QVERIFY(!reader.cell(65535, 254).isValid());
    QVERIFY(!reader.cell(65536, 255).isValid());
    // Indexes far past the grid give an invalid value and no failure.
    QVERIFY(!reader.cell(1000000000, 1000000000).isValid());
}

// A workbook with globals but no sheet opens, so its count is 0, unlike the -1 of a reader with
// nothing open.
void TestXlsReader::opensWorkbookWithoutSheets()
{
    XlsReader reader;
    QVERIFY(reader.openData(compoundFile(biffWorkbook(xf(0), {}))));
    QCOMPARE(reader.sheetCount(), 0);
    QVERIFY(reader.sheetNames().isEmpty());
    QVERIFY(!reader.selectSheet(0));
}

// Each row must fail to open, and the error text must contain the row's reason.
void TestXlsReader::refusesBrokenWorkbooks_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("reason");

    const QByteArray sound = fixture(QStringLiteral("workbook.xls"));
    // A file cut short, even after its header, is refused as not a compound file at all.
    QTest::newRow("truncated to half") << sound.left(sound.size() / 2) << QStringLiteral("not a compound file");
    QTest::newRow("truncated header") << sound.left(300) << QStringLiteral("not a compound file");
    QTest::newRow("no compound file") << QByteArray("PK\3\4 this is no workbook at all")
                                      << QStringLiteral("not a compound file");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("not a compound file");
    // A compound file whose only stream is named "Other" has no stream the reader takes as the
    // workbook.
    QTest::newRow("no workbook stream") << compoundFile("nothing", "Other") << QStringLiteral("no workbook stream");
    // An older start record is reported as BIFF5 in a stream named "Book", but as not BIFF8 in the
    // usual workbook stream.
    QTest::newRow("BIFF5 book stream") << compoundFile(bof(0x0005, 0x0500) + eof(), "Book")
                                       << QStringLiteral("BIFF5 or older");
    QTest::newRow("BIFF5 in a workbook stream")
        << compoundFile(bof(0x0005, 0x0500) + eof()) << QStringLiteral("is not BIFF8");
    QTest::newRow("stream without start record") << compoundFile(eof()) << QStringLiteral("no BIFF8 start record");
    // An encryption record among the globals stops the open, since the cells could not be read.
    QTest::newRow("encrypted") << workbook(QByteArray(), record(0x002F, le16(1) + QByteArray(52, '\0')))
                               << QStringLiteral("encrypted");
    // A single 9000-byte record is over the allowed record size.
    QTest::newRow("oversized record") << workbook(QByteArray(), record(0x00E0, QByteArray(9000, '\0')))
                                      << QStringLiteral("larger than allowed");
    QTest::newRow("record past the stream") << compoundFile(bof(0x0005) + record(0x00E0, QByteArray(20, '\0'), 400))
                                            << QStringLiteral("runs past the workbook stream");
    // Without an end record, reading goes on until the stream ends partway through a record
    // header.
    QTest::newRow("no end record") << compoundFile(bof(0x0005) + xf(0)) << QStringLiteral("inside a record header");
    // The label declares 100 characters but holds 5.
    QTest::newRow("label past its record")
        << workbook(record(0x0204, le16(0) + le16(0) + le16(0) + le16(100) + QByteArray(1, '\0') + "short"))
        << QStringLiteral("cell text runs past");
    // The table promises 5 strings and holds one, so the message names string 1 of 5, counted from
    // zero.
    QTest::newRow("shared-string count beyond its data")
        << workbook(QByteArray(), record(0x00FC, le32(5) + le32(5) + biffString(QStringLiteral("one"), false)))
        << QStringLiteral("shared string 1 of 5 runs past");
    // The full unsigned count appears in the message, and the open fails at the first string.
    QTest::newRow("huge shared-string count")
        << workbook(QByteArray(), record(0x00FC, le32(0xFFFFFFFF) + le32(0xFFFFFFFF)))
        << QStringLiteral("shared string 0 of 4294967295 runs past");
    // Columns run from 0 to 255, so 256 is refused.
    QTest::newRow("column 256") << workbook(label(0, 256, QStringLiteral("x"))) << QStringLiteral("column 256");
    // The blanks start at column 254 and carry three formats, so they run to 256, one past the
    // grid.
    QTest::newRow("blanks running past column 255")
        << workbook(record(0x00BE, le16(0) + le16(254) + le16(0) + le16(0) + le16(0) + le16(256)))
        << QStringLiteral("column 256");
    // The first column, 65535, is already past the grid, and that is the column the message names.
    QTest::newRow("blanks far past the grid")
        << workbook(record(0x00BE, le16(0) + le16(65535) + le16(0) + le16(0) + le16(1)))
        << QStringLiteral("column 65535");
    // The number record carries 4 value bytes where a double needs 8.
    QTest::newRow("short number record") << workbook(record(0x0203, le16(0) + le16(0) + le16(0) + "1234"))
                                         << QStringLiteral("too short");
    // The sheet name declares 50 characters but its record holds 2.
    QTest::newRow("sheet name past its record") << compoundFile(
        bof(0x0005) + record(0x0085, le32(0) + le16(0) + QByteArray(1, char(50)) + QByteArray(1, '\0') + "ab") + eof())
                                                << QStringLiteral("sheet name runs past");
    // The sheet's offset of 1000000 points past the end of the stream.
    QTest::newRow("sheet beyond the stream") << compoundFile(
        bof(0x0005) + record(0x0085, le32(1000000) + le16(0) + QByteArray(1, '\1') + QByteArray(1, '\0') + "A") + eof())
                                             << QStringLiteral("beyond the workbook stream");
    // Two sheets that start at the same offset are refused rather than read twice.
    QTest::newRow("sheets sharing one place") << compoundFile(bof(0x0005)
        + record(0x0085, le32(0) + le16(0) + QByteArray(1, '\1') + QByteArray(1, '\0') + "A")
        + record(0x0085, le32(0) + le16(0) + QByteArray(1, '\1') + QByteArray(1, '\0') + "B") + eof())
                                              << QStringLiteral("sheets overlap");
    const QByteArray stream = biffWorkbook(xf(0), { { QStringLiteral("A"), label(0, 0, QStringLiteral("text")) } });
    // Cutting 8 bytes from a valid stream ends it inside the last sheet's records.
    QTest::newRow("stream cut inside a cell")
        << compoundFile(stream.left(stream.size() - 8)) << QStringLiteral("runs past the workbook stream");
}

// On failure nothing stays open: the count is -1 and no sheet can be selected.
void TestXlsReader::refusesBrokenWorkbooks()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, reason);
    XlsReader reader;
    QVERIFY(!reader.openData(file));
    QVERIFY2(reader.errorText().contains(reason), qPrintable(reader.errorText()));
    QVERIFY(!reader.errorText().isEmpty());
    QCOMPARE(reader.sheetCount(), -1);
    QVERIFY(!reader.selectSheet(0));
}

void TestXlsReader::refusesTooManyCells()
{
    // Rows of blanks against a limit of 1000 cells: three rows of 256 and a
    // last one make 1000 cells or one more.
    SpreadsheetLimits limits;
    limits.cells = 1000;
    // Each blanks record gives a row, first column 0, one format entry per cell and last column
    // count - 1.
    const auto blanks = [](int row, int count) {
        QByteArray data = le16(row) + le16(0);
        for (int i = 0; i < count; ++i)
            data += le16(0);
        return record(0x00BE, data + le16(count - 1));
    };
    // Three full rows give 3 * 256 = 768 cells. With 232 more the total is exactly 1000 and is
    // accepted, while 233 makes 1001 and is refused.
    QByteArray full;
    for (int r = 0; r < 3; ++r)
        full += blanks(r, 256);
    XlsReader reader;
    reader.setLimits(limits);
    QVERIFY2(reader.openData(workbook(full + blanks(3, 232))), qPrintable(reader.errorText()));
    QVERIFY(reader.selectSheet(0));
    QCOMPARE(reader.rowCount(), 4);
    // The same reader is opened again and fails with the same limits.
    QVERIFY(!reader.openData(workbook(full + blanks(3, 233))));
    QVERIFY2(reader.errorText().contains(QLatin1String("more than 1000 cells")), qPrintable(reader.errorText()));
}

void TestXlsReader::refusesOversizedStream()
{
    // A stream above 32 MiB is refused before it is read.
    const QByteArray filler = record(0x00EF, QByteArray(8000, 'x'));
    QByteArray globals;
    // Records of 8000 bytes are added until the stream is just over 33 MiB, above the 32 MiB the
    // reader accepts.
    globals.reserve(33 * 1024 * 1024 + 8100);
    while (globals.size() <= 33 * 1024 * 1024)
        globals += filler;
    const QByteArray file = compoundFile(biffWorkbook(globals, {}));
    globals.clear();
    const qint64 before = peakMemory();
    XlsReader reader;
    QVERIFY(!reader.openData(file));
    QVERIFY2(reader.errorText().contains(QLatin1String("too large")), qPrintable(reader.errorText()));
    // The peak measured may rise by less than 16 MiB, far below the stream's size, so the refusal
    // must come before the stream is read in.
    QVERIFY(peakMemory() - before < 16 * 1024 * 1024);
}

// The stream is just over 20 KiB, so a limit of 16 KiB refuses it and one of 32 KiB takes it, both
// on the same reader.
void TestXlsReader::refusesStreamBeyondItsLimit()
{
    QByteArray globals;
    while (globals.size() <= 20 * 1024)
        globals += record(0x00EF, QByteArray(2000, 'x'));
    const QByteArray file = compoundFile(biffWorkbook(xf(0) + globals, { { QStringLiteral("A"), QByteArray() } }));
    SpreadsheetLimits limits;
    limits.partBytes = 16 * 1024;
    XlsReader reader;
    reader.setLimits(limits);
    QVERIFY(!reader.openData(file));
    QVERIFY2(reader.errorText().contains(QLatin1String("too large")), qPrintable(reader.errorText()));
    // The failed open leaves the reader with nothing open, and the next setLimits and open work as
    // on a fresh reader.
    QCOMPARE(reader.sheetCount(), -1);
    limits.partBytes = 32 * 1024;
    reader.setLimits(limits);
    QVERIFY2(reader.openData(file), qPrintable(reader.errorText()));
    QCOMPARE(reader.sheetNames(), QStringList({ QStringLiteral("A") }));
}

// Each row gives little-endian UTF-16 bytes and the UTF-8 text expected back. A trailing odd byte
// is dropped, and a surrogate pair becomes one four-byte sequence.
void TestXlsReader::decodesUtf16_data()
{
    QTest::addColumn<QByteArray>("utf16");
    QTest::addColumn<QByteArray>("utf8");

    QTest::newRow("odd last byte ignored") << QByteArray("A\0B\0C\0D", 7) << QByteArray("ABC");
    QTest::newRow("umlauts") << QByteArray("\xE4\0\xF6\0\xDF\0", 6) << QByteArray("äöß");
    QTest::newRow("euro") << QByteArray("\xAC\x20", 2) << QByteArray("€");
    QTest::newRow("surrogate pair") << QByteArray("\x3D\xD8\x00\xDE", 4) << QByteArray("\xF0\x9F\x98\x80");
    QTest::newRow("empty") << QByteArray() << QByteArray("");
    QTest::newRow("single byte") << QByteArray("A", 1) << QByteArray("");
}

void TestXlsReader::decodesUtf16()
{
    QFETCH(QByteArray, utf16);
    QFETCH(QByteArray, utf8);
    // The length starts at a value no row expects, so the check shows it was written.
    size_t length = 12345;
    char *text = decodeUtf16Le(utf16.constData(), utf16.size(), &length, "ISO-8859-1");
    QVERIFY(text);
    QCOMPARE(length, size_t(utf8.size()));
    QCOMPARE(QByteArray(text), utf8);
    // The result carries a terminating zero right after the reported length.
    QCOMPARE(text[length], '\0');
    // The caller owns the returned buffer and releases it with std::free.
    std::free(text);
}

// A null length pointer is accepted and only the text is returned. Null data with a negative size
// gives an empty text of length 0.
void TestXlsReader::decodeStoresNoLengthWithoutPlace()
{
    char *text = decodeUtf16Le("h\0i\0", 4, nullptr, "UTF-8");
    QVERIFY(text);
    QCOMPARE(std::strcmp(text, "hi"), 0);
    std::free(text);
    size_t length = 99;
    text = decodeUtf16Le(nullptr, -4, &length);
    QVERIFY(text);
    QCOMPARE(length, size_t(0));
    QCOMPARE(text[0], '\0');
    std::free(text);
}

ZELMO_TEST_MAIN(TestXlsReader)
#include "tst_XlsReader.moc"
