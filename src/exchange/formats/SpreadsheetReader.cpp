/*
 * Holds the state that the XLS and XLSX readers share once a workbook is in memory: the book, the
 * selected sheet and the reasons of a failed open. A reader builds an empty book with newBook,
 * which copies the cell limit into it, fills it, and hands it over with setBook. Until selectIndex
 * succeeds, the sheet queries answer -1, an empty name or an invalid value. The fail helpers keep
 * only the first reason, so later failures in the same open do not overwrite it.
 */
#include "SpreadsheetReader.h"

SpreadsheetReader::SpreadsheetReader() = default;

SpreadsheetReader::~SpreadsheetReader() = default;

std::unique_ptr<SpreadsheetBook> SpreadsheetReader::newBook() const
{
    auto book = std::make_unique<SpreadsheetBook>();
    book->cellLimit = m_limits.cells;
    return book;
}

bool SpreadsheetReader::fail(const QString &reason)
{
    // Neither this method nor close empties m_error, so the first failure recorded since m_error
    // was last emptied is the one that stays.
    if (m_error.isEmpty())
        m_error = reason;
    return false;
}

bool SpreadsheetReader::failTooLarge(const QString &reason, const QString &told)
{
    // This test runs before fail fills m_error, so m_tooLarge is set exactly when this call's
    // reason becomes the kept one.
    if (m_error.isEmpty())
        m_tooLarge = told;
    return fail(reason);
}

bool SpreadsheetReader::failRefused(const QString &reason, const QString &told)
{
    if (m_error.isEmpty())
        m_refusal = told;
    return fail(reason);
}

void SpreadsheetReader::setBook(std::unique_ptr<SpreadsheetBook> book)
{
    m_book = std::move(book);
    // A new book drops the old selection, which could point past the new book's sheets.
    m_selected = -1;
}

void SpreadsheetReader::close()
{
    m_tooLarge.clear();
    m_refusal.clear();
    m_book.reset();
    m_selected = -1;
}

int SpreadsheetReader::sheetCount() const
{
    return m_book ? int(m_book->sheets.size()) : -1;
}

QStringList SpreadsheetReader::sheetNames() const
{
    return m_book ? m_book->sheetNames : QStringList();
}

QString SpreadsheetReader::currentSheetName() const
{
    // m_selected is 0 or more only after selectIndex checked the book, and setBook and close reset
    // it, so m_book is not null here.
    return m_selected >= 0 ? m_book->sheetNames.at(m_selected) : QString();
}

bool SpreadsheetReader::selectIndex(int index)
{
    if (!m_book || index < 0 || index >= int(m_book->sheets.size()) || !m_book->sheets[size_t(index)].isWorksheet)
        return false;
    m_selected = index;
    return true;
}

bool SpreadsheetReader::selectSheet(int index)
{
    return selectIndex(index);
}

bool SpreadsheetReader::selectSheet(const QString &name)
{
    // indexOf answers -1 for an unknown name, and selectIndex rejects that.
    return m_book && selectIndex(m_book->sheetNames.indexOf(name));
}

int SpreadsheetReader::rowCount() const
{
    // lastRow is -1 on an empty sheet, so a selected empty sheet has 0 rows, while no selection
    // gives -1.
    return m_selected >= 0 ? m_book->sheets[size_t(m_selected)].lastRow + 1 : -1;
}

int SpreadsheetReader::columnCount() const
{
    return m_selected >= 0 ? m_book->sheets[size_t(m_selected)].lastColumn + 1 : -1;
}

QVariant SpreadsheetReader::cell(int row, int column) const
{
    if (m_selected < 0)
        return QVariant();
    return m_book->value(m_selected, row, column);
}

bool SpreadsheetReader::usesDateBase1904() const
{
    return m_book && m_book->date1904;
}
