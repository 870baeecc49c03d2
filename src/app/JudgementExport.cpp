/*
 * Turns a competitor sheet's judgements into a spreadsheet text or PDF pages and writes either to
 * a file the user named. Both exports read the sheet under a TuvoLockWatch, and a lock met while
 * reading becomes the failure reason instead of a written file. The final write goes through
 * DurableFile::writeFile with Replace. Each failure is logged and shown to the user in a critical
 * box with its reason.
 */
#include "app/JudgementExport.h"

#include "app/AppLog.h"
#include "competition/MeldeListeDB.h"
#include "db/DurableFile.h"
#include "db/MessageSeam.h"
#include "db/Punkte.h"
#include "rulebook/ACFigureList.h"
#include "sheets/ACCompetitorSheet.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryFile>
#include <QWidget>

namespace {

// Spreadsheet programs read a field as one cell only without line breaks, and
// a double quote inside a quoted field as the end of it unless it is doubled.
QString oneLine(const QString &text)
{
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String(" "));
    // "\r\n" was already made one space above, so it does not become two; lone CR, LF and the
    // Unicode line and paragraph separators become one space each.
    for (QChar &c : result) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029))
            c = QLatin1Char(' ');
    }
    return result;
}

QString quoted(const QString &text)
{
    QString inner = oneLine(text);
    // Example: the text a"b becomes "a""b", with the outer quotes added on the next line.
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString points(Punkte_t hundredths)
{
    return QString::fromLatin1(formatPunkte(hundredths));
}

// The six cells T, %, X, ~, |, O of one mark row, each after its separator.
QString markCells(const MarkRecord &row)
{
    // The cell order must match the header row ";T;%;X;~;|;O", one column per mark field.
    static const int fields[] = { MarkRecord::FieldTaktCount, MarkRecord::FieldP, MarkRecord::FieldX,
        MarkRecord::FieldW, MarkRecord::FieldS, MarkRecord::FieldO };
    QString cells;
    for (int field : fields)
        cells += QLatin1Char(';') + row.toText(field, true);
    return cells;
}

void reportNotWritten(QWidget *parent, const QString &fileName, const QString &reason)
{
    MessageSeam::inform(parent, MessageBox::Critical, parent ? parent->windowTitle() : QString(),
        QCoreApplication::translate("TrainingMainWindow", "Die Datei <b>%1</b> konnte nicht geschrieben werden:<br>%2")
            .arg(fileName.toHtmlEscaped(), reason.toHtmlEscaped()),
        Qt::RichText);
}

} // namespace

QString judgementCsvText(ACCompetitorSheet &sheet)
{
    const ACJudgementList &judgements = sheet.judgements;
    const Punkte_t declared = sheet.getAufgestellt();
    ACFigureList figures;
    sheet.getFigures(figures);

    // First line: the name in the third cell and the declared points in the sixth, then two empty
    // lines.
    QString text = QStringLiteral(";;%1;;;%2\n\n\n").arg(quoted(sheet.competitor.name), points(declared));

    text += QStringLiteral("Lfd..;Übungs-;Übungstext;Punkt-");
    // Each judgement fills six columns, so its time stamp is followed by five empty cells to stay
    // above its own block.
    for (const ACJudgementData &judgement : judgements)
        text += QStringLiteral(";%1;;;;;")
                    .arg(oneLine(QLocale::system().toString(judgement.timeStamp, QLocale::ShortFormat)));

    text += QStringLiteral("\n Nr;Nr.;;wert");
    for (int k = 0; k < judgements.size(); ++k)
        text += QStringLiteral(";T;%;X;~;|;O");

    // Three separators fill the four leading columns with empty cells, so the judgements' cells
    // line up under their headers; the same holds for the summary rows below.
    text += QStringLiteral("\n;;;");
    for (const ACJudgementData &judgement : judgements)
        text += markCells(judgement.marks[0]);

    // Exactly 30 figure rows are written, using marks rows 1 to 30, whatever the sheet holds; row
    // 0 comes before them and the last row after.
    for (int n = 1; n <= 30; ++n) {
        const ACFigure figure = figures.value(n - 1);
        text += QStringLiteral("\n%1;%2;%3;%4")
                    .arg(QString::number(n), quoted(figure.number.toString()), quoted(figure.text),
                        QString::fromLatin1(formatPunkteDouble(figure.value)));
        for (const ACJudgementData &judgement : judgements)
            text += markCells(judgement.marks[n]);
    }

    text += QStringLiteral("\n;;;");
    for (const ACJudgementData &judgement : judgements)
        text += markCells(judgement.marks[ACJudgementData::RowCount - 1]);

    text += QStringLiteral("\n;;Summe;");
    for (const ACJudgementData &judgement : judgements) {
        const MarkRecord totals = judgement.markTotals();
        // Two empty cells skip T and %, so the totals land under X, ~, | and O.
        text += QStringLiteral(";;;%1;%2;%3;%4")
                    .arg(totals.toText(MarkRecord::FieldX, true), totals.toText(MarkRecord::FieldW, true),
                        totals.toText(MarkRecord::FieldS, true), totals.toText(MarkRecord::FieldO, true));
    }

    text += QStringLiteral("\n;;Abzug Ausführung:;");
    for (const ACJudgementData &judgement : judgements)
        text += QStringLiteral(";;;;;%1;").arg(points(judgement.AbzugAusf));

    text += QStringLiteral("\n;;Abzug Schwierigkeit:;");
    for (const ACJudgementData &judgement : judgements) {
        text += QStringLiteral(";%1;;;;%2;")
                    .arg(judgement.markTotals().toText(MarkRecord::FieldTaktPoints, true), points(judgement.AbzugSchw));
    }

    text += QStringLiteral("\n;;ausgefahren:;");
    for (const ACJudgementData &judgement : judgements) {
        // The run's total time goes under T and the result for the declared points under |.
        text += QStringLiteral(";%1;;;;%2;")
                    .arg(QString::fromLatin1(formatZeit(judgement.times.total)), points(judgement.result(declared)));
    }
    return text;
}

bool exportSheetCsv(QWidget *parent, const QString &fileName, ACCompetitorSheet &sheet)
{
    const TuvoLockWatch watch(sheet.db);
    const QByteArray bytes = judgementCsvText(sheet).toUtf8();
    // A lock met while reading becomes the reason, and the short-circuit on the next line then
    // skips the write.
    QString reason = watch.metLock() ? watch.refusalText() : QString();
    const bool written = reason.isEmpty() && DurableFile::writeFile(fileName, bytes, DurableFile::Replace, &reason);
    if (!written) {
        qCWarning(zelmoApp) << "CSV export failed:" << fileName << reason;
        reportNotWritten(parent, fileName, reason);
    }
    return written;
}

bool exportSheetPdf(QWidget *parent, const QString &fileName, ACCompetitorSheet &sheet)
{
    const QFileInfo target(fileName);
    // Beside the target, so that only a finished file ever takes its place.
    QTemporaryFile pages(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.pdf").arg(target.fileName())));
    bool done = pages.open();
    // Kept as the reason only when the temporary file cannot be opened.
    QString reason = pages.errorString();
    if (done) {
        // Closed so that the printer can write to the file under its name.
        pages.close();
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(pages.fileName());
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageOrientation(QPageLayout::Landscape);
        QPainter painter;
        done = painter.begin(&printer);
        QString refusal;
        if (done) {
            const TuvoLockWatch watch(sheet.db);
            int page = 0;
            sheet.printPages(&painter, &page);
            refusal = watch.metLock() ? watch.refusalText() : QString();
            // A run that printed no page, or that met a lock, counts as failed.
            done = sheet.judgements.isEmpty() && page > 0 && refusal.isEmpty();
            // end() comes first so the painter is always ended, even when done is already false.
            done = painter.end() && done && printer.printerState() != QPrinter::Error;
        }
        // Set even on success; it stays the reason when the painted file later reads back empty.
        reason = !refusal.isEmpty()
            ? refusal
            : QCoreApplication::translate("TrainingMainWindow", "Die Seiten konnten nicht gedruckt werden.");
    }
    if (done) {
        // The printer writes its file as it likes: the finished pages are written again, on disk before success.
        QFile painted(pages.fileName());
        const QByteArray bytes = painted.open(QIODevice::ReadOnly) ? painted.readAll() : QByteArray();
        // An empty read never reaches the target, so an existing file there is kept.
        done = !bytes.isEmpty() && DurableFile::writeFile(fileName, bytes, DurableFile::Replace, &reason);
        // A read error overrides any reason given by the write.
        if (painted.error() != QFileDevice::NoError)
            reason = painted.errorString();
    }
    // The temporary file is deleted when pages goes out of scope, whether the export worked or
    // not.
    if (!done) {
        qCWarning(zelmoApp) << "PDF export failed:" << fileName << reason;
        reportNotWritten(parent, fileName, reason);
    }
    return done;
}
