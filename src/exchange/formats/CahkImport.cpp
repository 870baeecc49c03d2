/*
 * Reads entries from a CAHK form workbook: one address and entry sheet per team, plus a "figure"
 * sheet that marks the workbook as a form. The constructor opens the reader and decides from cell
 * A1 whether the 2020 layout or the older one applies, and that choice picks the cells that
 * readClub, readDiscipline and readCompetition take. readClubs, readAthletes and readCompetitors
 * each visit every entry sheet through forEachEntrySheet. Athletes and competitors can be found
 * only once the clubs have been listed, and competitors need the athletes listed too. Cells that
 * hold no value in their fixed place are found by label search.
 */
#include "exchange/formats/CahkImport.h"

#include "db/Competition.h"
#include "db/MessageSeam.h"
#include "db/TuvoUtil.h"
#include "db/UciLicence.h"
#include "exchange/formats/ExcelReader.h"
#include "exchange/formats/ExchangeLog.h"
#include "exchange/formats/ImportProgress.h"

#include <QDebug>

#include <cmath>

namespace {

// Athletes stand in rows 3 to 8, exercises in 30 rows of columns A and B.
constexpr int FirstAthleteRow = 2;
// Rows are zero-based, so rows 2 to 7 are sheet rows 3 to 8: at most six athletes per sheet.
constexpr int LastAthleteRow = 7;
constexpr int ExerciseRows = 30;
// The exercise table's header is looked for in A1:A12; without one the table starts in row 13.
constexpr int HeaderRows = 12;
// Zero-based, so this is sheet row 13.
constexpr int DefaultFirstExerciseRow = 12;

// Labels are looked for in F1:Y11, their values up to column AA.
constexpr int LabelRows = 11;
// F is column index 5, Y is 24 and AA is 26.
constexpr int FirstLabelColumn = 5;
constexpr int LastLabelColumn = 24;
constexpr int LastValueColumn = 26;

// Whole numbers in date cells: a bare year of birth, or a serial day up to 9999-12-31.
constexpr qint64 FirstYear = 1941;
constexpr qint64 LastYear = 2100;
constexpr qint64 LastSerialDay = 2958465;

// Turns a cell name into zero-based indices. For example, "AA3" gives column 1·26 + 1 − 1 = 26 and
// row 2, and "G5" gives column 6 and row 4. Lower-case letters, trailing characters, a missing row
// or a missing column answer false.
bool cellPosition(const char *name, int &row, int &column)
{
    column = 0;
    const char *p = name;
    for (; *p >= 'A' && *p <= 'Z'; ++p)
        column = column * 26 + (*p - 'A' + 1);
    row = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        row = row * 10 + (*p - '0');
    --column;
    --row;
    return *p == '\0' && column >= 0 && row >= 0;
}

/** The leading number of the form's version; a number too large for one counts as none. */
int formYear(const QString &version)
{
    return leadingIntIn(version).value_or(0);
}

// Numbers from 1941 to 2100 are taken as a bare year (1990 gives 1 January 1990). Larger numbers
// up to LastSerialDay are serial days: 36526 from 1899-12-30 gives 2000-01-01. Anything else,
// including zero and negative numbers, gives an invalid date.
QDate dateOfNumber(qint64 number, bool base1904)
{
    if (number >= FirstYear && number <= LastYear)
        return QDate(int(number), 1, 1);
    if (number > LastYear && number <= LastSerialDay)
        return (base1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30)).addDays(number);
    return QDate();
}

} // namespace

CahkImport::CahkImport(const QString &fileName) : MeldeImporter(fileName)
{
    QString tooLarge;
    QString unreadable;
    // Failure texts rank as follows: the reader's own reason first, then the size limit, then "not
    // a CAHK file".
    reader.reset(openExcelReader(fileName, &tooLarge, &unreadable));
    if (!reader) {
        if (!unreadable.isEmpty())
            errorText = unreadable;
        else
            errorText = tooLarge.isEmpty() ? tr("falsches Dateiformat - das ist keine CAHK Datei.")
                                           : tr("Die Datei ist zu groß für eine Meldedatei (%1).").arg(tooLarge);
        return;
    }
    const QStringList sheets = reader->sheetNames();
    const bool isForm = std::any_of(sheets.cbegin(), sheets.cend(),
        [](const QString &name) { return name.compare(QLatin1String("figure"), Qt::CaseInsensitive) == 0; });
    if (!isForm) {
        errorText = tr("'Figure' sheet nicht gefunden - das ist keine CAHK Datei.");
        // Drops the reader so that every read method answers false for a workbook without a
        // "figure" sheet.
        reader.reset();
        return;
    }
    reader->selectSheet(0);
    const QString version = text("A1");
    // "2020b" selects the new layout by name. Any other version selects it only when its leading
    // number is above 2020, so "2021" is new and "2019" is old.
    newLayout = version.compare(QLatin1String("2020b"), Qt::CaseInsensitive) == 0 || formYear(version) > 2020;
    qCDebug(zelmoExchange) << "CAHK form" << version << (newLayout ? "(2020 layout)" : "(older layout)");
}

CahkImport::~CahkImport() = default;

QVariant CahkImport::value(const char *cellName) const
{
    int row = 0;
    int column = 0;
    if (!cellPosition(cellName, row, column))
        return QVariant();
    return reader->cell(row, column);
}

QString CahkImport::text(const char *cellName) const
{
    return value(cellName).toString();
}

QString CahkImport::text(int row, int column) const
{
    return reader->cell(row, column).toString();
}

// Answers the first named cell whose text is not empty, or a null QVariant when all of them are
// empty.
QVariant CahkImport::firstFilled(std::initializer_list<const char *> cellNames) const
{
    for (const char *name : cellNames) {
        const QVariant cell = value(name);
        if (!cell.toString().isEmpty())
            return cell;
    }
    return QVariant();
}

// Searches F1:Y11 row by row for a cell starting with `label` and answers the first non-empty cell
// to its right, up to column AA. When a label has nothing to its right, the search goes on with
// the next row.
QVariant CahkImport::labelledValue(const QString &label) const
{
    for (int row = 0; row < LabelRows; ++row) {
        for (int column = FirstLabelColumn; column <= LastLabelColumn; ++column) {
            if (!text(row, column).startsWith(label, Qt::CaseInsensitive))
                continue;
            for (int right = column + 1; right <= LastValueColumn; ++right) {
                const QVariant cell = reader->cell(row, right);
                if (!cell.toString().isEmpty())
                    return cell;
            }
            // A label without a value: the next row may hold it again.
            break;
        }
    }
    return QVariant();
}

QString CahkImport::federationText() const
{
    QString federation = text("G4");
    // A text of two characters or fewer in G4 is taken as no federation.
    if (federation.size() <= 2)
        federation = labelledValue(QStringLiteral("Federa")).toString();
    return federation.trimmed();
}

// Fails for a sheet index the reader cannot select and for any sheet whose name contains "figure",
// so those sheets are never read as entries.
bool CahkImport::selectEntrySheet(int index)
{
    return reader->selectSheet(index)
        && !reader->currentSheetName().contains(QLatin1String("figure"), Qt::CaseInsensitive);
}

// Date-typed cells pass through as they are. Texts go first through parseDateText and then through
// dateOfNumber as a whole number, using the workbook's date base.
QDate CahkImport::dateOf(const QVariant &cellValue) const
{
    switch (cellValue.userType()) {
    case QMetaType::QDate:
        return cellValue.toDate();
    case QMetaType::QDateTime:
        return cellValue.toDateTime().date();
    case QMetaType::QString: {
        const QString date = cellValue.toString().trimmed();
        const QDate parsed = parseDateText(date);
        if (parsed.isValid())
            return parsed;
        // A year typed into a text cell.
        bool whole = false;
        const qint64 number = date.toLongLong(&whole);
        return whole ? dateOfNumber(number, reader->usesDateBase1904()) : QDate();
    }
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong: {
        // Dates typed into cells without a date format arrive as serial days,
        // a date typed with a time as the day with the time as its fraction.
        const double number = cellValue.toDouble();
        // The fabs check keeps the later qint64 cast in range. The fraction holds a time of day
        // and is cut off: 36526.75 gives 2000-01-01.
        if (!std::isfinite(number) || std::fabs(number) > double(LastSerialDay))
            return QDate();
        return dateOfNumber(qint64(std::trunc(number)), reader->usesDateBase1904());
    }
    default:
        return QDate();
    }
}

bool CahkImport::readClub(Club &club) const
{
    club.clear();
    // The new layout always reads G5. The older one takes F4 and falls back to G4.
    QString name = newLayout ? text("G5") : firstFilled({ "F4", "G4" }).toString();
    if (name.isEmpty())
        name = labelledValue(QStringLiteral("Club")).toString();
    club.setName(name);
    const QString federation = federationText();
    if (!federation.isEmpty()) {
        club.Verband = federation;
        // A three-letter federation is a nation's code.
        if (federation.size() == 3)
            club.Nation = federation;
    }
    // The club counts as read only with a name; a federation alone is not enough.
    return !club.Name.isEmpty();
}

// Reads the current sheet's club and answers its ID in the reader's own list, or 0 when it is
// unreadable or not listed.
int CahkImport::listedClubId(Club &club)
{
    return readClub(club) ? findClubId(club) : 0;
}

bool CahkImport::readClubs()
{
    if (!reader)
        return false;
    Club club;
    // An unreadable sheet is noted in errorText but does not stop the walk; only the program's end
    // does.
    const bool read = forEachEntrySheet([&] {
        if (readClub(club)) {
            addClub(club);
            return true;
        }
        errorText = tr("Zuordnung des Vereins fehlgeschlagen.");
        if (warnSheets) {
            MessageSeam::inform(nullptr, MessageBox::Information, QStringLiteral("CAHK import"),
                tr("invalid/empty sheet '%1' ignored!").arg(reader->currentSheetName().toHtmlEscaped()), Qt::RichText);
        }
        return true;
    });
    if (!read)
        return false;
    // The sheet warnings appear on the first successful club read only, not again when the sheets
    // are read once more.
    warnSheets = false;
    return !clubs.isEmpty();
}

bool CahkImport::readAthleteRow(int row, Athlete &athlete) const
{
    athlete.clear();
    const QString licence = text(row, 0);
    if (!licence.isEmpty())
        assignLicence(athlete.Lizense, licence);

    // A name of at most one character ends the sheet's athlete rows in every caller.
    const QString name = text(row, 2).simplified();
    if (name.size() <= 1)
        return false;
    // Forms from abroad hold names in other scripts too; the Latin-1 letters of
    // a name are its surname and first names, a name without any is kept whole.
    QByteArray latin = name.toLatin1();
    // toLatin1 turns letters outside Latin-1 into '?', and those are removed. "Müller Anna" gives
    // surname "Müller" and first name "Anna". A wholly Cyrillic name leaves nothing and is kept
    // whole with "..." as the first name.
    const int end = latin.indexOf('\0');
    if (end >= 0)
        latin.truncate(end);
    latin.replace("?", "");
    const QString clean = QString::fromLatin1(latin).simplified();
    if (clean.isEmpty()) {
        athlete.setNachname(name);
        athlete.setVorname(QStringLiteral("..."));
    } else if (name.contains(clean)) {
        QStringList parts = clean.split(QLatin1Char(' '));
        athlete.setNachname(parts.takeFirst());
        athlete.setVorname(parts.join(QLatin1Char(' ')));
    } else {
        athlete.setName(name);
    }

    athlete.birthDate = dateOf(reader->cell(row, 4));
    const QString federation = federationText();
    // Only a three-letter federation is taken as the athlete's nation.
    if (federation.size() == 3)
        athlete.setNation(federation);
    return true;
}

bool CahkImport::forEachEntrySheet(const std::function<bool()> &take)
{
    // take() answering false stops the walk and makes the whole read fail; sheets that
    // selectEntrySheet refuses are skipped.
    for (int sheet = 0; sheet < reader->sheetCount(); ++sheet) {
        // A workbook of thousands of sheets takes seconds to read: the program's end does not wait for it.
        if (!ImportProgress::goOn(ImportProgress::Entries))
            return false;
        if (selectEntrySheet(sheet) && !take())
            return false;
    }
    return true;
}

bool CahkImport::readAthletes()
{
    if (!reader)
        return false;
    Club club;
    Athlete athlete;
    const bool read = forEachEntrySheet([&] {
        const int clubId = listedClubId(club);
        // A sheet whose club is not in the list adds nothing and the walk goes on.
        if (clubId == 0)
            return true;
        ACCompetitorData category;
        readDiscipline(category);
        for (int row = FirstAthleteRow; row <= LastAthleteRow; ++row) {
            if (!readAthleteRow(row, athlete))
                break;
            athlete.Verein = clubId;
            // Gender comes from the sheet's category, so every athlete on one sheet gets the same
            // gender.
            athlete.gender = category.getGender();
            addAthlete(athlete);
        }
        return true;
    });
    return read && !athletes.isEmpty();
}

void CahkImport::readDiscipline(ACCompetitorData &competitor) const
{
    // The new layout reads G2. The older one takes F8 and falls back to G8.
    QString category = newLayout ? text("G2") : firstFilled({ "F8", "G8" }).toString();
    // A short text there is the label's neighbour, not the category.
    if (category.size() <= 7)
        category = labelledValue(QStringLiteral("Disci")).toString();
    if (!category.isEmpty()) {
        parseCategoryText(competitor, category);
        // A category that gives no age class gets age class 7.
        if (competitor.getAgeClass() == 0)
            competitor.setAgeClass(7);
    }

    const QString best = text("G3");
    if (!best.isEmpty())
        competitor.team.bestValue = bestPoints(best);
}

bool CahkImport::readFigures(ACCompetitorData &competitor)
{
    // Exercises start three rows below an "Seq." header found in A1:A12. For example, a header in
    // A10 (row 9) makes them start in row 12 (sheet row 13); without a header they start at
    // DefaultFirstExerciseRow.
    int first = DefaultFirstExerciseRow;
    for (int row = 0; row < HeaderRows; ++row) {
        if (text(row, 0).startsWith(QLatin1String("Seq."), Qt::CaseInsensitive)) {
            first = row + 3;
            break;
        }
    }
    for (int row = first; row < first + ExerciseRows; ++row) {
        const QString sequence = text(row, 0);
        // Every one of the 30 rows must carry a sequence number from 1 to 30, otherwise the sheet
        // and the whole import fail.
        const int number = leadingIntIn(sequence, 1, ExerciseRows).value_or(0);
        if (number == 0) {
            qCDebug(zelmoExchange) << "exercise row" << row + 1 << "of" << reader->currentSheetName() << "numbered"
                                   << sequence;
            errorText = tr("ungültige Übungsanzahl");
            return false;
        }
        const QString figure = text(row, 1);
        // A figure text of four characters or fewer leaves that exercise unset.
        if (figure.size() > 4)
            competitor.setFigure(number - 1, figure.trimmed());
    }
    return true;
}

bool CahkImport::readCompetitors()
{
    if (!reader)
        return false;
    ACCompetitorData competitor;
    Athlete athlete;
    Club club;
    int number = 1;
    const bool read = forEachEntrySheet([&] {
        const int clubId = listedClubId(club);
        if (clubId == 0)
            return true;
        competitor.clear();
        competitor.clubID = clubId;
        // `number` counts only the competitors merged so far, so sheets that are skipped leave no
        // gap in the IDs.
        competitor.ID = number;
        readDiscipline(competitor);

        int position = 0;
        for (int row = FirstAthleteRow; row <= LastAthleteRow; ++row) {
            if (!readAthleteRow(row, athlete))
                break;
            athlete.Verein = clubId;
            athlete.gender = competitor.getGender();
            const int athleteId = findAthleteId(athlete);
            // Every athlete row must match an athlete already listed by readAthletes. One unknown
            // athlete fails the whole read.
            if (athleteId == 0) {
                qCWarning(zelmoExchange) << "inv. sportler '" << Person::displayName(athlete) << "' Id=" << athlete.ID
                                         << "VereinID=" << clubId;
                errorText = tr("invalid Sporter reference");
                return false;
            }
            // `position` follows the row order, so the first athlete row goes into slot 0.
            competitor.setAthlete(position++, athleteId);
        }

        if (!readFigures(competitor) || !mergeCompetitor(competitor))
            return false;
        ++number;
        return true;
    });
    return read && !competitors.isEmpty();
}

bool CahkImport::readCompetition(Competition &competition)
{
    if (!reader)
        return false;
    // Answers whether any field was filled. Fields without a value keep what the competition held
    // before.
    bool taken = false;

    // The new layout reads G8. The older one takes F7 and falls back to G7, with the "Organi"
    // label as a last resort.
    QString organiser = newLayout ? text("G8") : firstFilled({ "F7", "G7" }).toString();
    if (organiser.isEmpty())
        organiser = labelledValue(QStringLiteral("Organi")).toString();
    if (!organiser.isEmpty()) {
        competition.Veranstalter = organiser;
        taken = true;
    }

    QVariant date = newLayout ? value("G7") : firstFilled({ "F6", "G6" });
    if (date.toString().isEmpty())
        date = labelledValue(QStringLiteral("Competi"));
    // A value that is no date leaves the record's date as it was.
    const QDate day = dateOf(date);
    if (day.isValid()) {
        competition.Datum = day;
        taken = true;
    }

    if (newLayout) {
        const QString name = text("G6");
        if (!name.isEmpty()) {
            competition.Name = name;
            taken = true;
        }
    }
    return taken;
}

int CahkImport::reglementYear()
{
    if (!reader)
        return 0;
    // Selecting sheet 0 also changes the reader's current sheet for any later call. An empty A1
    // gives 2017, and no version gives a year below 2017.
    reader->selectSheet(0);
    const QString version = text("A1");
    if (version.isEmpty())
        return 2017;
    return qMax(formYear(version), 2017);
}
