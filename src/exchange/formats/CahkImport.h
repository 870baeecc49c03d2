#ifndef CAHKIMPORT_H
#define CAHKIMPORT_H

#include "exchange/formats/MeldeImporter.h"

#include <QDate>
#include <QVariant>

#include <functional>
#include <memory>

class ExcelReader;

/**
 * Reads a federation's entry workbook (XLS or XLSX): one entry sheet per
 * competitor beside the sheet "figure" that marks the form. An entry sheet
 * holds the category, personal best, federation, club and competition in
 * fixed cells (or beside a label), up to six athletes in rows 3 to 8 and the
 * 30-row exercise table. The form's version in A1 of the first sheet decides
 * between the 2020 layout and the older one.
 *
 * The passes select sheets themselves: readCompetition reads the sheet the
 * pass before it left selected (after readAll the last one).
 */
class CahkImport : public MeldeImporter
{
    Q_OBJECT

public:
    explicit CahkImport(const QString &fileName);
    ~CahkImport() override;

    bool readClubs() override;
    bool readAthletes() override;
    bool readCompetitors() override;
    /** Organiser, date and (2020 layout) name from the selected sheet; true when any was found. */
    bool readCompetition(Competition &competition) override;
    /** The form's year from A1 of the first sheet, 2017 at least; 0 without a workbook. */
    int reglementYear() override;

    /** True for the form of 2020 and later. */
    bool isNewLayout() const { return newLayout; }

private:
    /** A cell of the selected sheet by its spreadsheet name ("G5"). */
    QVariant value(const char *cellName) const;
    QString text(const char *cellName) const;
    QString text(int row, int column) const;
    /** The first of the cells whose text is not empty, else an invalid value. */
    QVariant firstFilled(std::initializer_list<const char *> cellNames) const;
    /** The value right of the first cell in F1:Y11 whose text starts with the label, else invalid. */
    QVariant labelledValue(const QString &label) const;
    /** The federation's text: G4, or the labelled value when G4 holds at most two characters. */
    QString federationText() const;
    /** Selects a sheet and answers whether it is an entry sheet. */
    bool selectEntrySheet(int index);
    /**
     * A date from a cell: a date as it is, the day of a date-time, a text by
     * the shared date parser, a number from 1941 to 2100 as that year's first
     * day, a larger one as the workbook's serial day (a time in its fraction
     * dropped); anything else gives no date.
     */
    QDate dateOf(const QVariant &cellValue) const;

    bool readClub(Club &club) const;
    /** The listed club of the selected sheet, or 0 when it names none or one not listed. */
    int listedClubId(Club &club);
    /** Calls take with each entry sheet selected in turn; false once the import was stopped or take said false. */
    bool forEachEntrySheet(const std::function<bool()> &take);
    bool readAthleteRow(int row, Athlete &athlete) const;
    void readDiscipline(ACCompetitorData &competitor) const;
    bool readFigures(ACCompetitorData &competitor);

    std::unique_ptr<ExcelReader> reader;
    bool newLayout = false;
    /** Set until the first club pass has ended: only that pass reports sheets without a club. */
    bool warnSheets = true;
};

#endif
