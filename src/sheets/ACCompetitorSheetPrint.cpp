// The printed scoring sheet of ACCompetitorSheet: page loop, footer, form
// choice and the portrait form (header, exercise table, summary).

#include "sheets/ACCompetitorSheet.h"

#include "db/BaseText.h"
#include "db/TimeSource.h"
#include "rulebook/ReglementDB.h"
#include "sheets/FormGrid.h"
#include "sheets/SheetPrintHeader.h"
#include "sheets/TuvoPrint.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace {

// Cell alignments; the left and right ones also centre the text vertically in its row.
const int kCentre = Qt::AlignCenter;
const int kLeft = Qt::AlignLeft | Qt::AlignVCenter;
const int kRight = Qt::AlignRight | Qt::AlignVCenter;
const int kLeftTop = Qt::AlignLeft | Qt::AlignTop;

/** Widths of the header, the full exercise table and the summary, so their columns line up. */
const QVector<double> sheetColumns { 4, 7, 3, 20, 8, 8, 10, 9, 5, 5, 4, 5, 3, 3, 3, 3 };
/** The list-only exercise table: the mark columns have no width. */
const QVector<double> listColumns { 5, 9, 3, 41, 8, 8, 10, 9, 0, 7, 0, 0, 0, 0, 0, 0 };

/** Page sides in device pixels per unit of border line. */
const int kPixelsPerLineUnit = 1500;

// Wraps formatPunkte, which takes hundredths of a point; the summary's fault cells pass count
// times weight, e.g. three X faults give punkte(60).
QString punkte(int hundredths)
{
    return QString::fromLatin1(formatPunkte(hundredths));
}

QString punkteDouble(double points)
{
    return QString::fromLatin1(formatPunkteDouble(points));
}

/** Bold weight of the forms. */
const int kBold = 75;
// Normal weight. The summary switches between this and kBold cell by cell, since setFormFont keeps
// whatever weight it was last given.
const int kNormal = 50;

/** The two head rows of the exercise table; a sheet's checksum stands at the right of the text column's head. */
void drawExerciseHead(QPainter *painter, FormGrid &grid, double u, bool withMarks, quint32 checksum)
{
    setFormFont(painter, 8);
    const FormEdges headEdges { 1, 0, 1, 1 };
    const FormEdges openBelow { 1, 0, 1, 0 };
    // First head row: spans 1+1+6+1+1+2+4 fill all sixteen columns, and cells of row span 2 reach
    // through the second row.
    grid.row(0.75 * u);
    grid.cell(baseText(17), kCentre, 1, 2, headEdges);
    grid.cell(baseText(18), kCentre, 1, 2, headEdges);
    QRectF textHead;
    grid.cell(baseText(19), kCentre, 6, 2, headEdges, QBrush(), &textHead);
    grid.cell(baseText(21), kCentre, 1, 2, headEdges);
    grid.cell(baseText(20), kCentre, 1, 2, headEdges);
    // No bottom line, as the two columns under this caption get their own heads in the second row.
    grid.cell(baseText(22), kCentre, 2, 1, openBelow);
    if (withMarks)
        grid.cell(baseText(24), kCentre, 4, 1, openBelow);
    else
        grid.cell(baseText(23), kCentre, 4, 2, headEdges);

    grid.row(0.75 * u);
    // Steps over the ten columns already covered by the two-row cells, painting nothing; without
    // marks the four-column head also spans both rows, so only the two sub-heads follow.
    grid.cell(QString(), kCentre, 10, 1, noEdges);
    grid.cell(QStringLiteral("%"), kCentre, 1, 1, headEdges);
    grid.cell(baseText(7), kCentre, 1, 1, headEdges);
    if (withMarks) {
        for (const char *sign : { "X", "~", "|", "O" })
            grid.cell(QString::fromLatin1(sign), kCentre, 1, 1, headEdges);
    }

    // textHead stays an empty rectangle when the grid drew no cell there (width or height under
    // one pixel), and then the checksum is skipped; %08X pads to eight hex digits, so 0x1A2B
    // prints as 00001A2B.
    if (checksum != 0 && !textHead.isEmpty())
        painter->drawText(textHead, Qt::AlignRight | Qt::AlignTop, QString::asprintf("%08X  ", checksum));
}

/**
 * The last two rows of the scoring sheet's summary: the chief judge's name
 * and the fields that juries 2 and 3 fill in by hand beside the deduction.
 */
void drawSummaryChiefRows(QPainter *painter, FormGrid &grid, double u, const QString &chief, const QString &deduction)
{
    const FormEdges labelEdges { 1, 0, 0, 1 };
    const FormEdges valueEdges { 0, 0, 1, 1 };
    const FormEdges nameHead { 1, 1, 1, 0 };
    const QString space(QLatin1Char(' '));

    // Row spans 4+4+2+3+3 and, in the next row, 4+4+2+2+2+2 give sixteen columns each, matching
    // the summary rows above.
    grid.row(u);
    grid.cell(space + baseText(29), kLeftTop, 4, 1, nameHead);
    grid.cell(space + baseText(35), kLeft, 4, 1, labelEdges);
    grid.cell(QString(), kRight, 2, 1, valueEdges);
    // Bold from here on, for the deduction caption and its value.
    setFormFont(painter, 8, kBold);
    grid.cell(space + baseText(40), kLeft, 3, 1, labelEdges);
    grid.cell(deduction, kRight, 3, 1, valueEdges);

    grid.row(u);
    // Normal weight only for the entered chief's name; the labels to its right go back to bold.
    setFormFont(painter, 8, kNormal);
    // Edges left, right and bottom close the box that nameHead opened above without a bottom line.
    grid.entry(chief, kCentre, 4, 1, { 1, 0, 1, 1 });
    setFormFont(painter, 8, kBold);
    grid.cell(space + baseText(36), kLeft, 4, 1, labelEdges);
    grid.cell(QString(), kRight, 2, 1, valueEdges);
    grid.cell(space + baseText(41), kLeft, 2, 1, labelEdges);
    grid.cell(QString(), kRight, 2, 1, { 0, 0, 0, 1 });
    grid.cell(baseText(42), kRight, 2, 1, valueEdges);
}

} // namespace

void ACCompetitorSheet::print(QPrinter *printer, int orientation)
{
    if (!printer || !printer->isValid())
        return;
    // Only the two form values set the orientation; any other value keeps the printer's current
    // one.
    if (orientation == PortraitForm)
        printer->setPageOrientation(QPageLayout::Portrait);
    else if (orientation == LandscapeForm)
        printer->setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    if (!painter.begin(printer))
        return;
    // Starting at 0 means printPages opens no new page before the first one.
    int page = 0;
    printPages(&painter, &page);
    painter.end();
}

// The counter is passed in and advanced per page, so several sheets printed with one painter run
// on from page to page; only a page number from 1 on starts a new page, and a failed newPage ends
// printing.
void ACCompetitorSheet::printPages(QPainter *painter, int *page)
{
    auto *printer = painter ? dynamic_cast<QPrinter *>(painter->device()) : nullptr;
    if (!printer || !printer->isValid() || !page)
        return;
    const QRectF pageRect = printerPageRect(printer);
    // At least one page is painted. The portrait form drops one judgement per page, so three
    // judgements give three sheets and none gives a single unjudged sheet.
    do {
        const int n = (*page)++;
        if (n >= 1 && !printer->newPage())
            return;
        paintPage(painter, pageRect);
    } while (!judgements.isEmpty());
}

void ACCompetitorSheet::paintPage(QPainter *painter, const QRectF &pageRect)
{
    // Footer first: rulebook version at the bottom left, today's date at the bottom right; the
    // body above is the page less the date's text height.
    setFormFont(painter, 8);
    const QString version = hasRulebook(reglement) ? reglement->getVersion() : QStringLiteral("KEIN Reglement");
    painter->drawText(pageRect, Qt::AlignLeft | Qt::AlignBottom, version);
    QRectF dateRect;
    painter->drawText(pageRect, Qt::AlignRight | Qt::AlignBottom,
        QLocale::system().toString(TimeSource::currentDate(), QLocale::ShortFormat), &dateRect);
    const QRectF body(pageRect.left(), pageRect.top(), pageRect.width(), pageRect.height() - dateRect.height());

    // The line unit comes from the longer page side: 7016 pixels gives 7016 / 1500 = 4, and any
    // side under 1500 gives 1, so borders grow with printer resolution.
    const int longSide = std::max(int(pageRect.width()), int(pageRect.height()));
    lineUnit = longSide >= kPixelsPerLineUnit ? longSide / kPixelsPerLineUnit : 1;

    // Upright or square pages get the scoring sheet; landscape pages get the training or jury
    // form.
    if (pageRect.width() <= pageRect.height()) {
        drawSheetForm(painter, body);
        return;
    }
    // std::all_of is true on an empty list, so the isEmpty test below is what sends an unjudged
    // landscape page to the training form; a single judgement with Gericht 0 does the same.
    const bool everyJudgementHasJury
        = std::all_of(judgements.cbegin(), judgements.cend(), [](const ACJudgementData &j) { return j.Gericht != 0; });
    if (judgements.isEmpty() || !everyJudgementHasJury)
        drawTrainingForm(painter, body);
    else
        drawJuryForm(painter, body);
}

void ACCompetitorSheet::drawSheetForm(QPainter *painter, const QRectF &body)
{
    painter->drawRect(body);
    const double x = body.left();
    const double w = body.width();
    const double h = body.height();
    // The header takes 17.6 % and the table 63.4 % of the body, and the summary the rest; a
    // 1000-pixel body gives 176, 634 and 190.
    const double headerHeight = 0.176 * h;
    const double tableHeight = 0.634 * h;
    drawSheetHeader(painter, QRectF(x, body.top(), w, headerHeight));
    drawExerciseTable(painter, QRectF(x, body.top() + headerHeight, w, tableHeight), false);
    drawSheetSummary(painter, QRectF(x, body.top() + headerHeight + tableHeight, w, h - headerHeight - tableHeight));
    // Dropped only after all three parts have read judgements.first(), so the next page takes the
    // next judgement.
    if (!judgements.isEmpty())
        judgements.removeFirst();
}

void ACCompetitorSheet::drawSheetHeader(QPainter *painter, const QRectF &rect)
{
    SheetPrintHeader header;
    getHeader(header);
    TuvoDBList<ExpandedAthlete> athletes;
    getAthletes(athletes, 0, false);

    // 8.5 units: the title row of 1.5 and seven rows of one, filling the header rect.
    const double u = rect.height() / 8.5;
    FormGrid grid(painter, rect, sheetColumns, { 0, 1, 0, 0 }, lineUnit);

    grid.row(1.5 * u);
    setFormFont(painter, 18);
    // Title row: spans 6 and 10 cover all sixteen columns.
    grid.cell(baseText(0).toUpper() + QLatin1Char(' '), kRight, 6, 1, { 1, 1, 0, 1 });
    setFormFont(painter, 10);
    grid.cell(QLatin1Char(' ') + baseText(3), kLeft, 10, 1, { 0, 1, 1, 1 });

    grid.row(u);
    setFormFont(painter, 8);
    grid.cell(baseText(4), kCentre, 3, 1, { 1, 1, 1, 1 });
    grid.cell(baseText(5), kCentre, 2, 1, { 1, 1, 1, 1 });
    grid.cell(baseText(61), kCentre, 1, 1, { 1, 1, 1, 1 });
    grid.cell(baseText(15), kRight);
    grid.entry(QLatin1Char(' ') + header.category, kLeft, 5);
    // Caption with no bottom line; the start number cell below, which has no top line, joins it
    // into one box.
    grid.cell(baseText(16), Qt::AlignHCenter | Qt::AlignTop, 4, 1, { 1, 1, 1, 0 });

    const Competition &competition = header.competition;
    // Left blank when the competition date is invalid, even if a place is stored.
    const QString dateAndPlace = competition.Datum.isValid()
        ? QLatin1Char(' ') + QLocale::system().toString(competition.Datum, QLocale::ShortFormat) + QStringLiteral(" / ")
            + competition.Ort
        : QString();
    const FormEdges valueEdges { 0, 1, 1, 1 };

    // Six athlete rows whether fewer or more athletes are listed: rows past the list stay blank
    // and athletes beyond the sixth are not printed. The last row's bottom line is twice as thick.
    for (int i = 0; i < 6; ++i) {
        grid.row(u);
        setFormFont(painter, 10);
        const FormEdges athleteEdges { 1, 1, 1, i == 5 ? 2 : 1 };
        const bool hasAthlete = i < athletes.size();
        grid.cell(hasAthlete ? athletes.at(i).Lizense : QString(), kCentre, 3, 1, athleteEdges);
        grid.entry(hasAthlete ? QLatin1Char(' ') + athletes.at(i).displayName() : QString(), kLeft, 2, 1, athleteEdges);
        grid.cell(hasAthlete ? athletes.at(i).birthDateText(false) : QString(), kCentre, 1, 1, athleteEdges);

        setFormFont(painter, 8);
        // Each row's right part adds ten columns to the athlete's six, except the second row,
        // whose right four columns lie under the two-row start number cell.
        switch (i) {
        case 0:
            grid.cell(baseText(6), kRight);
            setFormFont(painter, 10);
            grid.cell(header.bestPoints, kCentre);
            grid.cell(baseText(7) + QLatin1Char(' ') + baseText(8) + QLatin1Char(' ') + header.bestDate, kLeft, 4);
            // A present start number prints at 18 points across two rows.
            setFormFont(painter, header.startNumber.isEmpty() ? 10 : 18);
            grid.cell(header.startNumber, kCentre, 4, 2, { 1, 0, 1, 1 });
            break;
        case 1:
            grid.cell(baseText(10), kRight);
            setFormFont(painter, 10);
            grid.entry(QLatin1Char(' ') + header.federations, kLeft, 5);
            break;
        case 2:
            grid.cell(baseText(11), kRight);
            setFormFont(painter, 10);
            grid.entry(QLatin1Char(' ') + header.clubs, kLeft, 9, 1, valueEdges);
            break;
        case 3:
            grid.cell(baseText(12), kRight);
            setFormFont(painter, 10);
            grid.entry(QLatin1Char(' ') + competition.Name, kLeft, 9, 1, valueEdges);
            break;
        case 4:
            grid.cell(baseText(13), kRight);
            setFormFont(painter, 10);
            grid.entry(dateAndPlace, kLeft, 9, 1, valueEdges);
            break;
        default:
            grid.cell(baseText(14), kRight, 1, 1, { 0, 1, 0, 2 });
            setFormFont(painter, 10);
            grid.entry(competition.Veranstalter, kLeft, 9, 1, { 0, 1, 1, 2 });
            break;
        }
    }
}

void ACCompetitorSheet::drawExerciseTable(QPainter *painter, const QRectF &rect, bool listOnly)
{
    ACFigureList figures;
    getFigures(figures);
    // Marks are printed only on a full sheet with at least one judgement left, and only the first
    // judgement's marks.
    const bool withMarks = !listOnly && !judgements.isEmpty();
    const ACJudgementData *judgement = withMarks ? &judgements.first() : nullptr;

    // The two head rows take 0.75 of a unit each, and each further row takes one unit.
    const double u = rect.height() / 33.5;
    // In listColumns the mark columns have zero width, so the grid draws nothing for cells there.
    FormGrid grid(painter, rect, listOnly ? listColumns : sheetColumns, { 1, 1, 1, 1 }, lineUnit);

    drawExerciseHead(painter, grid, u, withMarks, competitor.figures.checksum());

    setFormFont(painter, 10);
    // Four mark cells, the last closing the table on the right; with no judgement, one blank cell
    // spans all four.
    const auto markCells = [&](int row) {
        if (!judgement) {
            grid.cell(QString(), kCentre, 4);
            return;
        }
        const MarkRecord &marks = judgement->marks[row];
        grid.cell(marks.toText(MarkRecord::FieldX, true), kCentre, 1, 1, { 0, 0, 0, 1 });
        grid.cell(marks.toText(MarkRecord::FieldW, true), kCentre, 1, 1, { 0, 0, 0, 1 });
        grid.cell(marks.toText(MarkRecord::FieldS, true), kCentre, 1, 1, { 0, 0, 0, 1 });
        grid.cell(marks.toText(MarkRecord::FieldO, true), kCentre, 1, 1, { 0, 0, 1, 1 });
    };
    // The A and E rows take execution faults only.
    const auto faultRow = [&](int row) {
        grid.row(u);
        grid.cell(QString(), kCentre);
        grid.cell(QString(), kCentre);
        grid.cell(QString(), kLeft, 6);
        // Twelve columns before the marks, as in a slot row.
        for (int i = 0; i < 4; ++i)
            grid.cell(QString(), kCentre);
        markCells(row);
    };

    // Mark rows are indexed 0 for the A row, by slot number in between, and RowCount - 1 for the E
    // row.
    faultRow(0);
    // Sum of columns 2 to 7, the span of the text cell: 3+20+8+8+10+9 = 58 % of the table on the
    // sheet, 79 % in the list.
    const double textWidth = [&] {
        double width = 0;
        for (int column = 2; column < 8; ++column)
            width += rect.width() * (listOnly ? listColumns : sheetColumns).at(column) / 100;
        return width;
    }();
    for (int slot = 1; slot <= ACFigureIdList::SlotCount; ++slot) {
        grid.row(u);
        grid.cell(QString::number(slot), kCentre);
        const ACFigure &figure = figures.at(slot - 1);
        if (figure.isValid()) {
            grid.cell(figure.number.toString(), kCentre);
            const QString text = QLatin1Char(' ') + figure.text;
            // Long exercise texts step down to the small font to fit their cell.
            if (QFontMetricsF(painter->font(), painter->device()).horizontalAdvance(text) > textWidth)
                setFormFont(painter, 8);
            grid.cell(text, kLeft, 6);
            // Back to 10 points for the rest of the row and for the next slot's text.
            setFormFont(painter, 10);
            grid.cell(
                judgement ? judgement->marks[slot].toText(MarkRecord::FieldTaktPoints, true) : QString(), kCentre);
            grid.cell(punkteDouble(figure.value).chopped(1), kCentre);
        } else {
            grid.cell(QString(), kCentre);
            grid.cell(QString(), kLeft, 6);
            grid.cell(QString(), kCentre);
            grid.cell(QString(), kCentre);
        }
        const MarkRecord *marks = judgement ? &judgement->marks[slot] : nullptr;
        if (marks && marks->P > 0) {
            // taktPoints are hundredths: P 50, value 2.4 and 20 takt points give 50 * (2.4 + 0.2)
            // / 100 = 1.3.
            const double difficulty = marks->P * (figure.value + marks->taktPoints / 100.0) / 100.0;
            grid.cell(QString::number(marks->P), kCentre);
            grid.cell(punkteDouble(difficulty), kCentre);
        } else {
            grid.cell(QString(), kCentre);
            grid.cell(QString(), kCentre);
        }
        markCells(slot);
    }
    faultRow(ACJudgementData::RowCount - 1);
}

void ACCompetitorSheet::drawSheetSummary(QPainter *painter, const QRectF &rect)
{
    // Without a judgement, a default judgement and mark record are used and value() leaves the
    // judged numbers blank; the declared points print either way.
    const bool judged = !judgements.isEmpty();
    const ACJudgementData judgement = judged ? judgements.first() : ACJudgementData();
    const MarkRecord totals = judged ? judgement.markTotals() : MarkRecord();
    const Punkte_t declared = getAufgestellt();
    // Row 1 shows the sum of the exercises, as the judging screen reckons; total and result follow the
    // declared points stored with the sheet, so a list changed since it was declared shows.
    const int total = totals.taktPoints + competitor.given;
    // The sum of the two Abzug fields, shown in the fourth row and again in the chief rows.
    const int deduction = judgement.AbzugSchw + judgement.AbzugAusf;
    const auto value = [judged](int hundredths) { return judged ? punkte(hundredths) : QString(); };

    // Eight rows of one unit: six here and two in drawSummaryChiefRows.
    const double u = rect.height() / 8;
    FormGrid grid(painter, rect, sheetColumns, { 1, 0, 1, 0 }, lineUnit);
    const FormEdges labelEdges { 1, 0, 0, 1 };
    const FormEdges valueEdges { 0, 0, 1, 1 };
    const FormEdges nameHead { 1, 1, 1, 0 };
    const QString space(QLatin1Char(' '));

    // Rows 2 to 5, columns 11 to 16: a fault count, its weight and the weighted deduction.
    const auto faultCells = [&](int count, const char *weight, int hundredthsEach) {
        setFormFont(painter, 8, kNormal);
        // A zero count leaves both count and product blank; otherwise the product is count times
        // hundredthsEach, e.g. 2 O faults give 400.
        grid.cell(count != 0 ? QString::number(count) : QString(), kRight, 1, 1, labelEdges);
        grid.cell(QString::fromLatin1(weight), kCentre, 3, 1, noEdges);
        grid.cell(count != 0 ? punkte(count * hundredthsEach) : QString(), kRight, 2, 1, valueEdges);
    };

    grid.row(u);
    setFormFont(painter, 8, kNormal);
    grid.cell(space + baseText(25), kLeftTop, 4, 2, { 1, 2, 1, 0 });
    setFormFont(painter, 8, kBold);
    grid.cell(space + baseText(30), kLeft, 4, 1, { 1, 2, 0, 1 });
    setFormFont(painter, 10, kBold);
    grid.cell(punkte(declared), kRight, 2, 1, { 0, 2, 1, 1 });
    setFormFont(painter, 8, kNormal);
    grid.cell(space + baseText(38), kLeft, 4, 1, { 1, 2, 0, 0 });
    grid.cell(value(judgement.AbzugSchw), kRight, 2, 1, { 0, 2, 1, 1 });

    grid.row(u);
    // Covers the four columns under the two-row cell of the first row.
    grid.skip(4);
    grid.cell(space + baseText(31), kLeft, 4, 1, labelEdges);
    setFormFont(painter, 10, kNormal);
    // A zero exercise sum stays blank even on a judged sheet.
    grid.cell(totals.taktPoints != 0 ? punkte(totals.taktPoints) : QString(), kRight, 2, 1, valueEdges);
    faultCells(totals.X, "X x 0,2 =", 20);

    grid.row(u);
    grid.cell(space + baseText(27), kLeftTop, 4, 1, nameHead);
    setFormFont(painter, 8, kBold);
    grid.cell(space + baseText(32), kLeft, 4, 1, labelEdges);
    setFormFont(painter, 10, kBold);
    grid.cell(value(total), kRight, 2, 1, valueEdges);
    faultCells(totals.W, "~ x 0,5 =", 50);

    grid.row(u);
    // Announcer's name with the grid's default side lines, below the caption cell above it.
    grid.entry(judgement.Ansager, kCentre, 4);
    grid.cell(QStringLiteral(" - ") + baseText(40), kLeft, 4, 1, labelEdges);
    setFormFont(painter, 10, kNormal);
    grid.cell(value(deduction), kRight, 2, 1, valueEdges);
    faultCells(totals.S, "| x 1,0 =", 100);

    grid.row(u);
    grid.cell(space + baseText(28), kLeftTop, 4, 1, nameHead);
    setFormFont(painter, 8, kBold);
    grid.cell(space + baseText(33), kLeft, 4, 1, labelEdges);
    setFormFont(painter, 10, kBold);
    grid.cell(value(judgement.result(competitor.given)), kRight, 2, 1, valueEdges);
    faultCells(totals.O, "O x 2,0 =", 200);

    grid.row(u);
    grid.entry(judgement.Schreiber, kCentre, 4);
    grid.cell(space + baseText(34), kLeft, 4, 1, labelEdges);
    grid.cell(QString(), kRight, 2, 1, valueEdges);
    grid.cell(space + baseText(37), kLeft, 4, 1, { 1, 0, 0, 0 });
    grid.cell(value(judgement.AbzugAusf), kRight, 2, 1, valueEdges);

    drawSummaryChiefRows(painter, grid, u, judgement.Obmann, value(deduction));
    // Elsewhere setFormFont is called with a size only, so without this the next page would
    // inherit the bold weight left by the chief rows.
    setFormFont(painter, 10, kNormal);
}
