// The landscape forms of ACCompetitorSheet: the training sheet of up to four
// judgements and the jury sheet of up to three juries.

#include "sheets/ACCompetitorSheet.h"

#include "db/BaseText.h"
#include "sheets/FormGrid.h"
#include "sheets/SheetPrintHeader.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <functional>

namespace {

// Alignment flags shared by the landscape forms; the Top variants serve the summary blocks, where
// text is drawn straight into a rectangle whose top moves down section by section.
const int kCentre = Qt::AlignCenter;
const int kRight = Qt::AlignRight | Qt::AlignVCenter;
const int kLeftTop = Qt::AlignLeft | Qt::AlignTop;
const int kRightTop = Qt::AlignRight | Qt::AlignTop;

// QFont weight values on Qt 5's 0 to 99 scale (Bold and Normal), passed to setFormFont and
// QFont::setWeight.
const int kBold = 75;
const int kNormal = 50;

/** Judgements side by side on a training sheet. */
const int kTrainingSlots = 4;
/** Juries shown on a jury sheet. */
const int kJuryColumns = 3;

/** Light grey of the rows the routine clock reached at a full minute. */
const QColor kMinuteShade(208, 208, 208);

// Turns a value in hundredths into the text formatPunkte gives for it, read as Latin-1.
QString punkte(int hundredths)
{
    return QString::fromLatin1(formatPunkte(hundredths));
}

// Zero gives an empty string, so a total row shows nothing rather than a zero value, for example
// for a judgement without tactical points.
QString punkteOrBlank(int hundredths)
{
    return hundredths != 0 ? punkte(hundredths) : QString();
}

/** 1.5 line heights of the painter's font at the point size, in whole pixels: the height of a title band. */
int titleBandHeight(QPainter *painter)
{
    // Leaves the 18-point form font set on the painter; drawTrainingTitle draws its title in it
    // and only then switches to 10 points.
    setFormFont(painter, 18);
    return int(1.5 * painter->fontMetrics().lineSpacing());
}

/** Whether the routine clock reached the row at a full minute; the A row never counts. */
bool isMinuteRow(const ACJudgementData &judgement, int row)
{
    // Row 0 and a judgement with no times set are never shaded. Otherwise the row is compared with
    // the six marks k = 1 to 6 of the judgement's times, and any match shades it.
    if (row == 0 || !judgement.times.isSet())
        return false;
    for (int k = 1; k <= 6; ++k) {
        if (judgement.times.mark(k) == row)
            return true;
    }
    return false;
}

/** The fields of a mark row in the order the landscape forms print them. */
const MarkRecord::Field markFields[6] = { MarkRecord::FieldTaktCount, MarkRecord::FieldP, MarkRecord::FieldX,
    MarkRecord::FieldW, MarkRecord::FieldS, MarkRecord::FieldO };

/** Columns of the value lists of a jury's summary block: a label and five values to a row. */
const QVector<double> summaryListColumns(7, 100.0 / 7);

/** Lays values out five to a row from the grid's current row on; every further row leaves the label's column empty. */
void fiveToARow(FormGrid &grid, const QStringList &values, double r)
{
    // The first five values go into the row the caller opened, after its label. Each further group
    // of five opens a new row and skips the label column. For example, 12 values fill three rows
    // holding 5, 5 and 2 values. With seven columns, the label and five values leave the last
    // column unused.
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0 && i % 5 == 0) {
            grid.row(r);
            grid.skip();
        }
        grid.cell(values.at(i), kRight, 1, 1, noEdges);
    }
}

/**
 * The difficulty deductions of a summary block, one list each for 10, 50 and
 * 100 per cent, from the block's top; answers the top of the row after them.
 */
double drawDifficultyDeductions(
    QPainter *painter, const QRectF &block, const ACJudgementData &judgement, double r, int lineUnit)
{
    // getAbzugList gives (percent, value) pairs; deductionsOf keeps the values of one percentage
    // in list order. Each percentage gets its label row even when it has no value, and half a row
    // of space separates the three lists.
    const QList<QPair<int, double>> entries = judgement.getAbzugList();
    const auto deductionsOf = [&entries](int percent) {
        QStringList values;
        for (const auto &entry : entries) {
            if (entry.first == percent)
                values << QString::fromLatin1(formatPunkteDouble(entry.second));
        }
        return values;
    };
    FormGrid difficulty(painter, block, summaryListColumns, noEdges, lineUnit);
    const auto valueRows = [&](const QString &label, const QStringList &values) {
        difficulty.row(r);
        difficulty.cell(label, Qt::AlignLeft | Qt::AlignVCenter, 1, 1, noEdges);
        fiveToARow(difficulty, values, r);
    };
    valueRows(QStringLiteral("10%:"), deductionsOf(10));
    difficulty.row(0.5 * r);
    valueRows(QStringLiteral("50%:"), deductionsOf(50));
    difficulty.row(0.5 * r);
    valueRows(QStringLiteral("100%:"), deductionsOf(100));
    // An empty closing row is opened so its top can be answered; the caller adds r to that top and
    // continues below it.
    const double lastRow = difficulty.row(r);
    difficulty.cell(QString(), Qt::AlignLeft, 1, 1, noEdges);
    return lastRow;
}

/** The tactical points of the exercises that earned some, from the block's top; answers the rows beyond the first. */
int drawTacticalPoints(QPainter *painter, const QRectF &block, const ACJudgementData &judgement, double r, int lineUnit)
{
    // Slots 1 to SlotCount are read and row 0 is skipped. Only nonzero tactical points are listed.
    QStringList tactical;
    for (int row = 1; row <= ACFigureIdList::SlotCount; ++row) {
        if (judgement.marks[row].taktPoints != 0)
            tactical << punkte(judgement.marks[row].taktPoints);
    }
    FormGrid list(painter, block, summaryListColumns, noEdges, lineUnit);
    list.row(r);
    fiveToARow(list, tactical, r);
    // The number of rows fiveToARow opened beyond the first: 5 values give 0, 7 give 1 and 11 give
    // 2. An empty list also gives 0.
    return tactical.isEmpty() ? 0 : (tactical.size() - 1) / 5;
}

/** The execution faults of a summary block by kind: count, weight and deduction, from the block's top. */
void drawExecutionFaults(
    QPainter *painter, const QRectF &block, const ACJudgementData &judgement, double r, int lineUnit)
{
    // Each fault weight is in hundredths and matches the printed factor, so the deduction is count
    // times weight. For example, 3 waves give 3 * 50 = 150, printed as the punkte text of 150.
    // Each row fills four of the five columns; the last stays empty.
    const MarkRecord totals = judgement.markTotals();
    FormGrid execution(painter, block, { 30, 15, 25, 20, 10 }, noEdges, lineUnit);
    const struct
    {
        QString label;
        int count;
        const char *weight;
        int each;
    } faults[4] = { { ACCompetitorSheet::tr("Xe"), totals.X, "* 0,2 =", 20 },
        { ACCompetitorSheet::tr("Wellen"), totals.W, "* 0,5 =", 50 },
        { ACCompetitorSheet::tr("Striche"), totals.S, "* 1,0 =", 100 },
        { ACCompetitorSheet::tr("Kreise"), totals.O, "* 2,0 =", 200 } };
    for (const auto &fault : faults) {
        execution.row(r);
        execution.cell(fault.label, kRight, 1, 1, noEdges);
        execution.cell(QString::number(fault.count), kRight, 1, 1, noEdges);
        execution.cell(QString::fromLatin1(fault.weight), kRight, 1, 1, noEdges);
        execution.cell(punkte(fault.count * fault.each), kRight, 1, 1, noEdges);
    }
}

} // namespace

// Left 45 percent of the width: the exercise list and the three label rows under it. Right 55
// percent: a grid of six columns per training slot. The shown judgements are removed from the
// queue only at the end, because the marks and the totals both read them by slot index.
void ACCompetitorSheet::drawTrainingForm(QPainter *painter, const QRectF &rect)
{
    const double x = rect.left();
    const double y = rect.top();
    const double w = rect.width();
    const double h = rect.height();

    const int band = drawTrainingTitle(painter, rect);
    const double top = y + band;
    // The height below the title band is split into 37.5 units: 33.5 for the exercise list and 4
    // for the label rows under it.
    const double u = (h - band) / 37.5;
    drawExerciseTable(painter, QRectF(x, top, 0.45 * w, 33.5 * u), true);

    setFormFont(painter, 8);
    FormGrid labels(painter, QRectF(x, top + 33.5 * u, 0.45 * w, 4 * u), { 100 }, noEdges, lineUnit);
    labels.row(u);
    labels.cell(QString(), kRight);
    // The label block holds one empty row, then the three base texts in one-unit rows.
    for (int id : { 37, 38, 39 }) {
        labels.row(u);
        labels.cell(baseText(id), kRight);
    }

    const int shown = std::min(int(judgements.size()), kTrainingSlots);
    QVector<double> columns;
    // Each slot's widths 4+5+4+4+4+4 add up to 25, so the four slots fill the grid's 100.
    for (int slot = 0; slot < kTrainingSlots; ++slot)
        columns << 4 << 5 << 4 << 4 << 4 << 4;
    FormGrid grid(painter, QRectF(x + 0.45 * w, top, 0.55 * w, h - band), columns, { 1, 0, 0, 1 }, lineUnit);
    drawTrainingMarks(grid, u, shown);
    drawTrainingTotals(painter, grid, u, shown);

    for (int slot = 0; slot < shown; ++slot)
        judgements.removeFirst();
}

// getHeader supplies the sheet name and the declared-points text. The form's name fills the whole
// band on the left in the 18-point font that titleBandHeight leaves set; name and points share the
// right half of the band in 10 points.
int ACCompetitorSheet::drawTrainingTitle(QPainter *painter, const QRectF &rect)
{
    SheetPrintHeader header;
    getHeader(header);
    const int band = titleBandHeight(painter);
    painter->drawText(
        QRectF(rect.left(), rect.top(), rect.width(), band), Qt::AlignLeft | Qt::AlignVCenter, baseText(1).toUpper());
    setFormFont(painter, 10);
    const QRectF rightHalf(rect.left() + 0.5 * rect.width(), rect.top(), 0.5 * rect.width(), band);
    // A long sheet name is cut with an ellipsis short of the points, which it would overprint.
    const QFontMetricsF metrics(painter->font(), painter->device());
    // The points' width plus two spaces is kept free, so the elided name ends short of the
    // right-aligned points. A negative remainder is clamped to zero.
    const double pointsWidth = metrics.horizontalAdvance(header.declaredPoints + QStringLiteral("  "));
    const QString name
        = metrics.elidedText(header.sheetName, Qt::ElideRight, std::max(0.0, rightHalf.width() - pointsWidth));
    painter->drawText(rightHalf, Qt::AlignLeft | Qt::AlignVCenter, name);
    painter->drawText(rightHalf, Qt::AlignRight | Qt::AlignVCenter, header.declaredPoints);
    return band;
}

// Every slot fills its six columns in each row, shown or not, so the next slot's cells always
// start in its own columns.
void ACCompetitorSheet::drawTrainingMarks(FormGrid &grid, double u, int shown)
{
    const FormEdges slotLeft { 2, 0, 0, 0 };
    grid.row(0.75 * u);
    for (int slot = 0; slot < kTrainingSlots; ++slot) {
        // A shown slot gets its time stamp, in the system locale's short format, across all six
        // columns; a judgement without a valid stamp leaves the row blank.
        if (slot < shown) {
            const QDateTime &stamp = judgements.at(slot).timeStamp;
            grid.cell(stamp.isValid() ? QLocale::system().toString(stamp, QLocale::ShortFormat) : QString(),
                Qt::AlignHCenter | Qt::AlignTop, 6, 1, slotLeft);
        } else {
            // A slot without a judgement gets base text 22 over two columns and base text 23 over
            // the other four columns and two rows.
            grid.cell(baseText(22), Qt::AlignHCenter | Qt::AlignTop, 2, 1, slotLeft);
            grid.cell(baseText(23), kCentre, 4, 2);
        }
    }

    grid.row(0.75 * u);
    for (int slot = 0; slot < kTrainingSlots; ++slot) {
        grid.cell(QStringLiteral("T"), kCentre, 1, 1, { 2, 0, 0, 1 });
        grid.cell(QStringLiteral("%"), kCentre);
        if (slot < shown) {
            for (const char *sign : { "X", "~", "|", "O" })
                grid.cell(QString::fromLatin1(sign), kCentre);
        } else {
            grid.cell(QString(), kCentre, 4);
        }
    }

    // One edge set per field in markFields order. The first, with the same leading 2 as slotLeft,
    // opens each slot; the X column's leading 1 separates the fault counts from the count and
    // percent columns.
    const FormEdges markEdges[6]
        = { { 2, 0, 0, 1 }, { 0, 0, 0, 1 }, { 1, 0, 0, 1 }, { 0, 0, 0, 1 }, { 0, 0, 0, 1 }, { 0, 0, 0, 1 } };
    for (int row = 0; row < ACJudgementData::RowCount; ++row) {
        grid.row(u);
        for (int slot = 0; slot < kTrainingSlots; ++slot) {
            if (slot >= shown) {
                grid.cell(QString(), kCentre, 2, 1, { 2, 0, 1, 1 });
                grid.cell(QString(), kCentre, 4, 1, { 0, 0, 0, 1 });
                continue;
            }
            const ACJudgementData &judgement = judgements.at(slot);
            // The shade applies to all six cells of the row, in that slot only.
            const QBrush fill = isMinuteRow(judgement, row) ? QBrush(kMinuteShade) : QBrush();
            for (int field = 0; field < 6; ++field) {
                grid.cell(judgement.marks[row].toText(markFields[field], true), kCentre, 1, 1, markEdges[field], fill);
            }
        }
    }
}

// The first row sums each shown judgement's X, W, S and O counts under the fault columns. The
// three rows after it show, per slot, the execution deduction; the tactical points with the
// difficulty deduction; and the total time with the result.
void ACCompetitorSheet::drawTrainingTotals(QPainter *painter, FormGrid &grid, double u, int shown)
{
    const FormEdges slotLeft { 2, 0, 0, 0 };
    QVector<MarkRecord> totals;
    for (int slot = 0; slot < shown; ++slot)
        totals << judgements.at(slot).markTotals();

    grid.row(u);
    for (int slot = 0; slot < kTrainingSlots; ++slot) {
        if (slot >= shown) {
            grid.cell(QString(), kCentre, 6, 1, slotLeft);
            continue;
        }
        const MarkRecord &total = totals.at(slot);
        grid.cell(QString(), kCentre, 2, 1, slotLeft);
        for (int count : { int(total.X), int(total.W), int(total.S), int(total.O) })
            grid.cell(QString::number(count), kCentre, 1, 1, noEdges);
    }
    // The last three total rows: two cells on the left, the value in the middle three columns.
    const auto totalRow = [&](const std::function<QString(int)> &left, const std::function<QString(int)> &middle) {
        grid.row(u);
        for (int slot = 0; slot < kTrainingSlots; ++slot) {
            if (slot >= shown) {
                grid.cell(QString(), kCentre, 2, 1, noEdges);
                grid.cell(QString(), kCentre, 4, 1, noEdges);
                continue;
            }
            grid.cell(left(slot), kRight, 2, 1, noEdges);
            grid.cell(middle(slot), kRight, 3, 1, noEdges);
            grid.cell(QString(), kCentre, 1, 1, noEdges);
        }
    };
    totalRow([](int) { return QString(); }, [&](int slot) { return punkte(judgements.at(slot).AbzugAusf); });
    totalRow([&](int slot) { return punkteOrBlank(totals.at(slot).taktPoints); },
        [&](int slot) { return punkte(judgements.at(slot).AbzugSchw); });
    // The time and result row is drawn in 10 points; the rows above it keep the 8-point font
    // drawTrainingForm set.
    setFormFont(painter, 10);
    totalRow(
        [&](int slot) {
            const ACJudgementTimes &times = judgements.at(slot).times;
            return times.isSet() ? QString::fromLatin1(formatZeit(times.total)) : QString();
        },
        [&](int slot) {
            // The training sheet reckons with the declared points stored with the sheet; the judging
            // screen and the exports take the sum of its exercises.
            return punkte(judgements.at(slot).result(competitor.given));
        });
}

// The title band is 1.5 line heights of the 18-point font. The body runs from 1.2 bands below the
// top to 0.6 lines above the foot, which takes the last six 10-point lines. The first judgement's
// form chooses summary blocks or the mark grid for all juries shown. An empty queue draws the
// title and an empty mark grid, and returns before the foot.
void ACCompetitorSheet::drawJuryForm(QPainter *painter, const QRectF &rect)
{
    const double x = rect.left();
    const double y = rect.top();
    const double w = rect.width();
    const double h = rect.height();

    // titleBandHeight is measured before the font switches to 10 points; line is measured after,
    // so the foot sizes follow the 10-point font.
    const int band = titleBandHeight(painter);
    setFormFont(painter, 10);
    const double line = painter->fontMetrics().lineSpacing();
    const double bottomTop = y + h - 6 * line;
    // The content starts below the header band, measured from the top of the body.
    const double contentTop = y + 1.2 * band;
    const QRectF content(x, contentTop, w, bottomTop - 0.6 * line - contentTop);

    SheetPrintHeader header;
    getHeader(header);
    drawJuryTitle(painter, rect, band, header);

    if (!judgements.isEmpty() && judgements.first().isSummaryForm())
        drawJurySummaryBlocks(painter, content);
    else
        drawJuryMarkGrid(painter, content);
    if (judgements.isEmpty())
        return;

    const Punkte_t declared = getAufgestellt();
    drawJuryOfficials(painter, QRectF(x, bottomTop, w, 6 * line), line, declared);

    // Every queued judgement counts in the result, also those beyond the third column.
    const JuryAverage average = judgements.average();
    // The result row shares the foot's last line, the sixth of the rectangle given to
    // drawJuryOfficials, which uses five.
    FormGrid result(painter, QRectF(x, bottomTop + 5 * line, w, line), { 25, 25, 25, 25 }, noEdges, lineUnit);
    result.row(line);
    setFormFont(painter, 10, kBold);
    result.cell(baseText(43) + QStringLiteral("  "), Qt::AlignRight | Qt::AlignBottom, 1, 1, noEdges);
    result.cell(punkte(declared), Qt::AlignLeft | Qt::AlignBottom, 1, 1, noEdges);
    result.cell(baseText(33) + QStringLiteral("  "), Qt::AlignRight | Qt::AlignBottom, 1, 1, noEdges);
    // The average's net value is subtracted from the declared points. For example, 5000 declared
    // and an average net of 340 print the punkte text of 4660.
    result.cell(punkte(declared - average.net), Qt::AlignLeft | Qt::AlignBottom, 1, 1, noEdges);
    setFormFont(painter, 10, kNormal);

    // The whole queue is emptied, also judgements beyond the three columns shown, since the
    // average already counted them.
    judgements.clear();
}

// The header's competition, which shadows the member here, supplies name, date, place and
// organiser. The form name and the start number each span both half-band rows in 18 points; the
// second row skips the column the form name covers.
void ACCompetitorSheet::drawJuryTitle(QPainter *painter, const QRectF &rect, int band, const SheetPrintHeader &header)
{
    const Competition &competition = header.competition;
    FormGrid grid(painter, rect, { 23, 27, 23, 23, 4 }, noEdges, lineUnit);
    grid.row(0.5 * band);
    setFormFont(painter, 18);
    grid.cell(baseText(2).toUpper(), Qt::AlignLeft | Qt::AlignVCenter, 1, 2, noEdges);
    setFormFont(painter, 10);
    grid.entry(header.category, Qt::AlignLeft, 1, 1, noEdges);
    grid.entry(header.sheetName, Qt::AlignLeft, 1, 1, noEdges);
    grid.entry(header.clubs, Qt::AlignLeft, 1, 1, noEdges);
    setFormFont(painter, 18);
    grid.cell(QString::number(competitor.startNumber), Qt::AlignRight | Qt::AlignVCenter, 1, 2, noEdges);
    setFormFont(painter, 10);
    grid.row(0.5 * band);
    grid.skip();
    grid.entry(competition.Name, Qt::AlignLeft, 1, 1, noEdges);
    grid.entry(
        QLocale::system().toString(competition.Datum, QLocale::ShortFormat) + QStringLiteral(" / ") + competition.Ort,
        Qt::AlignLeft, 1, 1, noEdges);
    grid.entry(competition.Veranstalter, Qt::AlignLeft, 1, 1, noEdges);
}

// The chief judge takes the left 13 percent of the width, and the three jury columns share the
// other 87 percent equally. drawJuryForm returns before this on an empty queue, so first() has an
// element to read.
void ACCompetitorSheet::drawJuryOfficials(QPainter *painter, const QRectF &rect, double line, Punkte_t declared)
{
    const double x = rect.left();
    const double bottomTop = rect.top();
    const double w = rect.width();
    {
        FormGrid chief(painter, QRectF(x, bottomTop, 0.13 * w, 6 * line), { 100 }, noEdges, lineUnit);
        chief.row(line);
        chief.cell(baseText(29), Qt::AlignLeft, 1, 1, noEdges);
        chief.row(line);
        chief.entry(judgements.first().Obmann, kLeftTop, 1, 2, noEdges);
    }
    // A trailing colon of the base text is dropped, so the jury number follows the word directly.
    const auto withoutColon = [](QString text) {
        if (text.endsWith(QLatin1Char(':')))
            text.chop(1);
        return text;
    };
    const double columnWidth = 0.87 * w / kJuryColumns;
    const int shown = std::min(int(judgements.size()), kJuryColumns);
    const FormEdges nameEdges { 1, 0, 0, 0 };
    for (int n = 1; n <= shown; ++n) {
        const ACJudgementData &judgement = judgements.at(n - 1);
        const int tactical = judgement.taktischePunkte();
        // The deduction line nets the tactical points against both deductions. For example, 150
        // difficulty, 40 tactical and 230 execution give 150 - 40 + 230 = 340.
        const int deduction = judgement.AbzugSchw - tactical + judgement.AbzugAusf;
        FormGrid grid(painter, QRectF(x + 0.13 * w + (n - 1) * columnWidth, bottomTop, columnWidth, 6 * line),
            { 40, 42, 18 }, noEdges, lineUnit);
        // Labels are drawn in 8 points and values in 10; the font is set before each cell because
        // the two alternate within a row.
        const auto labelAndValue = [&](const QString &label, int hundredths) {
            setFormFont(painter, 8);
            grid.cell(label, kRight, 1, 1, noEdges);
            setFormFont(painter, 10);
            grid.cell(punkte(hundredths), kRight, 1, 1, noEdges);
        };
        const QString number = QString::number(n);

        grid.row(line);
        setFormFont(painter, 8);
        grid.cell(QLatin1Char(' ') + withoutColon(baseText(27)) + number, Qt::AlignLeft, 1, 1, nameEdges);
        labelAndValue(tr("+ takt. Punkte:"), tactical);
        grid.row(line);
        setFormFont(painter, 10);
        grid.entry(QLatin1Char(' ') + judgement.Ansager, Qt::AlignLeft, 1, 2, nameEdges);
        labelAndValue(tr("- Abz. Schwierigkeit:"), judgement.AbzugSchw);
        grid.row(line);
        grid.skip();
        labelAndValue(tr("- Abz. Ausführung:"), judgement.AbzugAusf);
        grid.row(line);
        setFormFont(painter, 8);
        grid.cell(QLatin1Char(' ') + withoutColon(baseText(28)) + number, Qt::AlignLeft, 1, 2, nameEdges);
        labelAndValue(baseText(40), deduction);
        grid.row(line);
        setFormFont(painter, 10);
        grid.entry(QLatin1Char(' ') + judgement.Schreiber, Qt::AlignLeft, 1, 1, nameEdges);
        labelAndValue(baseText(39), judgement.result(declared));
    }
}

// The exercise list takes the left half and the marks the right half, in 34.5 units of height. The
// columns are grouped by field, with the three juries side by side in each group: 6 columns of
// 100/15 for count and percent and 12 of 5 for the faults, 40 + 60 = 100.
void ACCompetitorSheet::drawJuryMarkGrid(QPainter *painter, const QRectF &rect)
{
    const double x = rect.left();
    const double y = rect.top();
    const double w = rect.width();
    const double h = rect.height();
    const double u = h / 34.5;
    drawExerciseTable(painter, QRectF(x, y, 0.5 * w, h - u), true);

    setFormFont(painter, 8);
    const double tacticalWidth = 100.0 / 15;
    QVector<double> columns;
    for (int group = 0; group < 6; ++group) {
        for (int n = 0; n < kJuryColumns; ++n)
            columns << (group < 2 ? tacticalWidth : 5.0);
    }
    FormGrid grid(painter, QRectF(x + 0.5 * w, y, 0.5 * w, h), columns, noEdges, lineUnit);
    const int shown = std::min(int(judgements.size()), kJuryColumns);
    const FormEdges firstJury { 1, 0, 0, 1 };
    const FormEdges otherJury { 0, 0, 0, 1 };
    const char *const letters[6] = { "T", "%", "X", "W", "S", "K" };

    // The heading row is 1.5 units high; each head is the field's letter followed by the jury
    // number, for example X2.
    grid.row(1.5 * u);
    for (int group = 0; group < 6; ++group) {
        for (int n = 1; n <= kJuryColumns; ++n)
            grid.cell(QString::asprintf("%s%d", letters[group], n), kCentre, 1, 1, n == 1 ? firstJury : otherJury);
    }
    for (int row = 0; row < ACJudgementData::RowCount; ++row) {
        grid.row(u);
        for (int group = 0; group < 6; ++group) {
            for (int n = 1; n <= kJuryColumns; ++n) {
                const QString text
                    = n <= shown ? judgements.at(n - 1).marks[row].toText(markFields[group], true) : QString();
                grid.cell(text, kCentre, 1, 1, n == 1 ? firstJury : otherJury);
            }
        }
    }

    QVector<MarkRecord> totals;
    for (int n = 1; n <= shown; ++n)
        totals << judgements.at(n - 1).markTotals();
    // The totals row holds the tactical points and the difficulty deduction (both blank when zero)
    // in the first two groups, then the summed X, W, S and O counts. Columns of juries not shown
    // stay empty.
    grid.row(u);
    for (int group = 0; group < 6; ++group) {
        for (int n = 1; n <= kJuryColumns; ++n) {
            QString text;
            if (n <= shown) {
                const MarkRecord &total = totals.at(n - 1);
                const int counts[4] = { total.X, total.W, total.S, total.O };
                if (group == 0)
                    text = punkteOrBlank(judgements.at(n - 1).taktischePunkte());
                else if (group == 1)
                    text = punkteOrBlank(judgements.at(n - 1).AbzugSchw);
                else
                    text = QString::number(counts[group - 2]);
            }
            grid.cell(text, kCentre, 1, 1, n == 1 ? FormEdges { 1, 0, 0, 0 } : noEdges);
        }
    }
}

// Each section is drawn top-aligned into block, and block's top is then moved below it, so the
// order of steps fixes the layout. Each block is 0.88/3 of the width, with 3 percent before each:
// block 3 starts at 0.09 + 2 * 0.2933 of the width and ends at 0.97.
void ACCompetitorSheet::drawJurySummaryBlocks(QPainter *painter, const QRectF &rect)
{
    const double line = painter->fontMetrics().lineSpacing();
    const double r = 1.1 * line;
    const double blockWidth = 0.29333333333333333 * rect.width();
    const int shown = std::min(int(judgements.size()), kJuryColumns);

    for (int n = 1; n <= shown; ++n) {
        const ACJudgementData &judgement = judgements.at(n - 1);
        QRectF block(rect.left() + n * 0.03 * rect.width() + (n - 1) * blockWidth, rect.top() + 2 * line, blockWidth,
            rect.height() - 2 * line);
        const auto moveDown = [&block](double by) { block.setTop(block.top() + by); };
        const auto labelAndValue = [&](const QString &label, const QString &value) {
            painter->drawText(block, kLeftTop, label);
            painter->drawText(block, kRightTop, value);
        };

        QFont font = painter->font();
        font.setWeight(kBold);
        painter->setFont(font);
        painter->drawText(block, Qt::AlignHCenter | Qt::AlignTop, tr("Jury %1").arg(n));
        moveDown(2 * r);
        painter->drawText(block, kLeftTop, baseText(22) + QLatin1Char(':'));
        moveDown(2 * r);
        font.setWeight(kNormal);
        painter->setFont(font);

        // The difficulty lists answer the top of their closing row; one more row of space follows
        // it.
        block.setTop(drawDifficultyDeductions(painter, block, judgement, r, lineUnit) + r);

        font.setWeight(kBold);
        painter->setFont(font);
        labelAndValue(baseText(38), punkte(judgement.AbzugSchw));
        moveDown(3 * r);
        labelAndValue(tr("Taktisch:"), punkte(judgement.taktischePunkte()));
        font.setWeight(kNormal);
        painter->setFont(font);
        moveDown(1.5 * r);

        const int extraRows = drawTacticalPoints(painter, block, judgement, r, lineUnit);
        // The tactical list takes one row plus its extra rows, and two rows of space follow.
        moveDown((3 + extraRows) * r);

        font.setWeight(kBold);
        painter->setFont(font);
        painter->drawText(block, kLeftTop, baseText(24) + QLatin1Char(':'));
        font.setWeight(kNormal);
        painter->setFont(font);
        moveDown(2 * r);

        drawExecutionFaults(painter, block, judgement, r, lineUnit);
        // Four fault rows and one row of space precede the execution total.
        moveDown(5 * r);

        font.setWeight(kBold);
        painter->setFont(font);
        labelAndValue(baseText(37), punkte(judgement.AbzugAusf));
        font.setWeight(kNormal);
        painter->setFont(font);
    }
}
