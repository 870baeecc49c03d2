/*
 * Builds entry-list files for the exchange tests in five formats: the program's own XML, the same
 * XML compressed as .xqz, the federation's XML, and xlsx or xls workbooks with one sheet per
 * entry. Every format takes entry i's club, first name and birth year from the same index-based
 * helpers, so imports of different formats can be compared. write chooses the builder by format,
 * and suffix gives the matching file ending. Workbook sheets start as Cell lists, are sorted into
 * row order, and are then written either as sheet XML with a shared-strings table or through the
 * SpreadsheetFiles BIFF helpers.
 */
#include "helper_EntryLists.h"

#include "helper_ImportRun.h"
#include "helper_SpreadsheetFiles.h"

#include "exchange/formats/XqzFormat.h"

#include <QCryptographicHash>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {

// Every entry of every format lists these seven exercises in this order.
const QStringList kExercises { "1001a", "1002a", "1101a", "1017b", "1018a", "1205a", "1020a" };

/** Club names that differ in their letters: clubs are told apart by them, not by digits. */
QString clubName(int entry)
{
    const QStringList trees { "Ahorn", "Birke", "Eiche", "Esche", "Linde", "Ulme" };
    const QStringList places { "tal", "berg", "feld", "au", "bach", "hain" };
    // Entries repeat clubs every EntryLists::Clubs entries; e.g. club 7 gives trees[7 / 6] "Birke"
    // and places[7 % 6] "berg", so "RV Birkeberg".
    const int club = entry % EntryLists::Clubs;
    return QStringLiteral("RV ") + trees.at(club / places.size()) + places.at(club % places.size());
}

QString firstName(int entry)
{
    return QStringLiteral("Rita%1").arg(entry);
}

/** Never 1970: the data file keeps birth dates in seconds from 1970-01-01, whose 0 stands for none. */
int birthYear(int entry)
{
    // Years cycle through 1971 to 2000, e.g. entry 31 gives 1972.
    return 1971 + entry % 30;
}

QByteArray ownXml(int count, int year)
{
    QList<Entry> entries;
    for (int i = 0; i < count; ++i) {
        Entry entry;
        entry.club = clubName(i);
        entry.federation = QStringLiteral("BAY");
        entry.sheetName = QStringLiteral("Kür %1").arg(i);
        EntryPerson rider;
        rider.first = firstName(i);
        rider.last = QStringLiteral("Rad");
        rider.licence = QStringLiteral("10012345678");
        rider.year = birthYear(i);
        entry.athletes << rider;
        entry.exercises = kExercises;
        entries << entry;
    }
    // The list's date is 1 January of the given year.
    return entryListXml(entries, QStringLiteral("01.01.%1").arg(year));
}

/** The federation's main version of a rule-book year: the newest book stands for all later ones. */
int federationVersion(int year)
{
    // The version is 8 plus the year's index, e.g. 2014 at index 4 gives 12; for the doubled 2012
    // the first match, index 2, gives 10, and any year not listed gives 19.
    static const int years[] = { 2008, 2011, 2012, 2012, 2014, 2016, 2017, 2020, 2021, 2022, 2025 };
    for (int i = 0; i < int(std::size(years)); ++i) {
        if (years[i] == year)
            return 8 + i;
    }
    return 19;
}

QByteArray federationXml(int count, int year)
{
    // The sending club is entry 0's club, while each Starter carries its own club.
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kunstradmeldung>\n"
                                 "<Hauptversion>%1</Hauptversion>\n<VereinMeldung>%2</VereinMeldung>\n")
                      .arg(federationVersion(year))
                      .arg(clubName(0));
    for (int i = 0; i < count; ++i) {
        // Each arg replaces the lowest placeholder left, and %2 occurs twice, so the entry index
        // fills both Startername and Strasse; birth year 1971 gives Gebdat 1971-04-12.
        xml += QStringLiteral("<Starter><Kopf><Disziplin>1er Frauen</Disziplin><VereinStarter>%1</VereinStarter>"
                              "<Verband>BAY</Verband><Startername>Kür %2</Startername></Kopf>"
                              "<Sportler><Vorname>%3</Vorname><Nachname>Rad</Nachname><UCIId>100 123 456 78</UCIId>"
                              "<Nation>GER</Nation><Gebdat>%4-04-12</Gebdat><Geschlecht>weiblich</Geschlecht>"
                              "<PLZ>87509</PLZ><Ort>Schönbühl</Ort><Strasse>Mühlweg %2</Strasse></Sportler><Uebungen>")
                   .arg(clubName(i))
                   .arg(i)
                   .arg(firstName(i))
                   .arg(birthYear(i));
        // Reihenfolge counts from 1, so the exercise at k = 0 is number 1.
        for (int k = 0; k < kExercises.size(); ++k)
            xml += QStringLiteral("<Uebung><Reihenfolge>%1</Reihenfolge><Nr>%2</Nr></Uebung>")
                       .arg(k + 1)
                       .arg(kExercises.at(k));
        xml += QStringLiteral("</Uebungen><Aufgestellt>0,00</Aufgestellt></Starter>\n");
    }
    xml += QStringLiteral("</Kunstradmeldung>\n");
    return xml.toUtf8();
}

/** What a cell of an entry sheet holds: a text, or a number when the text is empty. */
struct Cell
{
    // Row and column count from 0, so row 2 is the sheet's third row.
    int row;
    int column;
    QString text;
    double number = 0;
};

/** The cells of entry i's sheet, 2020 layout: fixed cells, the athlete in row 3, the exercise table from row 13. */
QList<Cell> entrySheet(int i, int year)
{
    // The name cell holds the last name in capitals before the first name; the birth year has no
    // text, so it is written as a number.
    QList<Cell> cells {
        { 0, 0, QString::number(year) },
        { 1, 6, QStringLiteral("Single Women") },
        { 3, 6, QStringLiteral("GER") },
        { 4, 6, clubName(i) },
        { 5, 6, QStringLiteral("Frühjahrspokal") },
        { 7, 6, QStringLiteral("RV Ausrichter") },
        { 2, 0, QStringLiteral("100 123 456 78") },
        { 2, 2, QStringLiteral("RAD %1").arg(firstName(i)) },
        { 2, 4, QString(), double(birthYear(i)) },
        { 9, 0, QStringLiteral("Seq.") },
    };
    // Thirty table rows from index 12: column A holds the numbers 1 to 30, column B holds exercise
    // codes only in the first seven rows, and column D holds a remark in every row.
    for (int k = 0; k < 30; ++k) {
        cells.append({ 12 + k, 0, QString(), double(k + 1) });
        if (k < kExercises.size())
            cells.append({ 12 + k, 1, kExercises.at(k) });
        // A remark of its own, which compresses as little as a trainer's words do.
        const QByteArray seal = QCryptographicHash::hash(QByteArray::number(i * 30 + k), QCryptographicHash::Md5);
        cells.append({ 12 + k, 3,
            QStringLiteral("Übung %1 von %2: %3")
                .arg(k + 1)
                .arg(firstName(i))
                .arg(QString::fromLatin1(seal.toBase64())) });
    }
    return cells;
}

QString columnName(int column)
{
    // Only a single letter, so columns 0 to 25 can be named; the sheets here use columns up to G.
    return QString(QChar('A' + column));
}

/** The texts of a workbook's cells, each once, as the programs that write workbooks share them. */
class SharedStrings
{
public:
    // A repeated text gets its first index back; a new text is appended as the next si item, so
    // each index matches its item's position.
    int indexOf(const QString &text)
    {
        const auto known = m_index.constFind(text);
        if (known != m_index.constEnd())
            return known.value();
        m_part += "<si><t>" + text.toHtmlEscaped().toUtf8() + "</t></si>";
        m_index.insert(text, m_index.size());
        return m_index.size() - 1;
    }
    QByteArray part() const
    {
        // Each text is stored once, so count and uniqueCount are both the number of distinct
        // texts.
        const QByteArray count = QByteArray::number(m_index.size());
        return "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" + count
            + "\" uniqueCount=\"" + count + "\">" + m_part + "</sst>";
    }

private:
    QHash<QString, int> m_index;
    QByteArray m_part;
};

QByteArray xlsxSheetData(const QList<Cell> &cells, SharedStrings &strings)
{
    QByteArray data;
    // -1 means that no row element is open yet.
    int row = -1;
    for (const Cell &cell : cells) {
        // Cells of one row share a single row element, which needs the input grouped by row, as
        // inRows gives it.
        if (cell.row != row) {
            if (row >= 0)
                data += "</row>";
            row = cell.row;
            data += "<row r=\"" + QByteArray::number(row + 1) + "\">";
        }
        // A cell reference such as column 1, row 12 becomes "B13".
        const QByteArray place = (columnName(cell.column) + QString::number(cell.row + 1)).toUtf8();
        if (cell.text.isEmpty())
            data += "<c r=\"" + place + "\"><v>" + QByteArray::number(cell.number) + "</v></c>";
        else
            data += "<c r=\"" + place + "\" t=\"s\"><v>" + QByteArray::number(strings.indexOf(cell.text)) + "</v></c>";
    }
    // Closes the last row; with no cells, the result stays empty.
    if (row >= 0)
        data += "</row>";
    return data;
}

/** The cells in rows, as a sheet's XML must order them. */
QList<Cell> inRows(QList<Cell> cells)
{
    // entrySheet lists its row 2 cells after rows up to 7, so they must be moved; sorting by row,
    // then by column, puts every cell in sheet order.
    std::stable_sort(cells.begin(), cells.end(),
        [](const Cell &a, const Cell &b) { return a.row != b.row ? a.row < b.row : a.column < b.column; });
    return cells;
}

QByteArray workbook(EntryLists::Format format, int count, int year)
{
    using namespace SpreadsheetFiles;
    QVector<Part> sheets;
    SharedStrings strings;
    // One SharedStrings serves all sheets, so a text that appears on several sheets is stored once
    // with one index.
    for (int i = 0; i < count; ++i) {
        const QList<Cell> cells = inRows(entrySheet(i, year));
        QByteArray content;
        if (format == EntryLists::Xlsx) {
            content = xlsxSheetData(cells, strings);
        } else {
            for (const Cell &cell : cells)
                content += cell.text.isEmpty() ? number(cell.row, cell.column, cell.number)
                                               : label(cell.row, cell.column, cell.text);
        }
        // Entry sheets are named E0, E1 and so on, in entry order.
        sheets.append({ QStringLiteral("E%1").arg(i), content });
    }
    // An empty sheet named "figure" always follows the entry sheets.
    sheets.append({ QStringLiteral("figure"), QByteArray() });
    if (format == EntryLists::Xlsx)
        return zip(xlsxParts(sheets, QByteArray(), strings.part()));
    return compoundFile(biffWorkbook(QByteArray(), sheets));
}

} // namespace

namespace EntryLists {

QString suffix(Format format)
{
    switch (format) {
    // Both XML formats use the same ending.
    case Xml:
    case Vasku:
        return QStringLiteral(".xml");
    case Xqz:
        return QStringLiteral(".xqz");
    case Xlsx:
        return QStringLiteral(".xlsx");
    case Xls:
        return QStringLiteral(".xls");
    }
    // Reached only for a value that is none of the listed formats.
    return QString();
}

bool write(Format format, int count, int year, const QString &path)
{
    switch (format) {
    case Xml:
        return writeBytes(path, ownXml(count, year));
    case Xqz:
        // The .xqz file holds the same XML that the Xml format writes, compressed.
        return compressToFile(ownXml(count, year), path);
    case Vasku:
        return writeBytes(path, federationXml(count, year));
    case Xlsx:
    case Xls:
        return writeBytes(path, workbook(format, count, year));
    }
    return false;
}

} // namespace EntryLists
