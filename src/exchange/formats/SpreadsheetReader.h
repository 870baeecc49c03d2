#ifndef SPREADSHEETREADER_H
#define SPREADSHEETREADER_H

#include "ExcelReader.h"
#include "SpreadsheetBook.h"

#include <memory>

/**
 * What the XLS and the XLSX reader have in common once a workbook is read
 * into memory: the sheets, the selection, the cells and the date base all
 * come from the book. The readers only read their files and decide which
 * sheet is selected after `open`; every read honours the limits.
 */
class SpreadsheetReader : public ExcelReader
{
public:
    ~SpreadsheetReader() override;
    Q_DISABLE_COPY(SpreadsheetReader)

    void close() override;
    int sheetCount() const override;
    QStringList sheetNames() const override;
    QString currentSheetName() const override;
    bool selectSheet(int index) override;
    /** Selects the first sheet of that name; a chart or dialog sheet cannot be selected. */
    bool selectSheet(const QString &name) override;
    int rowCount() const override;
    int columnCount() const override;
    QVariant cell(int row, int column) const override;
    bool usesDateBase1904() const override;

    /** Why the last `open` failed, for the log; empty after a success. */
    QString errorText() const { return m_error; }
    /**
     * Whether the last `open` failed on a limit, not on the file's form: what
     * the limit allows as the user is told it ("höchstens 10000 Einträge");
     * empty otherwise.
     */
    QString tooLarge() const { return m_tooLarge; }
    /** Whether the last `open` refused the workbook for a reason of its own: the reason in German; empty otherwise. */
    QString refusal() const { return m_refusal; }

    /** The limits the next `open` reads with; today's defaults unless set. */
    const SpreadsheetLimits &limits() const { return m_limits; }
    void setLimits(const SpreadsheetLimits &limits) { m_limits = limits; }

protected:
    SpreadsheetReader();

    /** An empty book that counts its cells against the limits. */
    std::unique_ptr<SpreadsheetBook> newBook() const;
    /** Keeps the first reason of a failed `open`; always false. */
    bool fail(const QString &reason);
    /** fail() for a workbook beyond a limit; told is what the limit allows (see tooLarge). */
    bool failTooLarge(const QString &reason, const QString &told);
    /** fail() for a workbook refused for a reason told as it is (see refusal). */
    bool failRefused(const QString &reason, const QString &told);
    /** The book of the open workbook, null when none is open. */
    const SpreadsheetBook *book() const { return m_book.get(); }
    /** Takes a book that was read completely as the open workbook; no sheet is selected. */
    void setBook(std::unique_ptr<SpreadsheetBook> book);
    /** Selects the sheet at a valid index; false for a chart or dialog sheet. */
    bool selectIndex(int index);

    QString m_error;

private:
    QString m_tooLarge;
    QString m_refusal;
    std::unique_ptr<SpreadsheetBook> m_book;
    int m_selected = -1;
    SpreadsheetLimits m_limits;
};

#endif
