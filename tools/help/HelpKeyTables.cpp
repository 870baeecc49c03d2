/*
 * Builds the key table of the help page as HTML. Rows pairs each key-table entry with a German
 * function text, and Maps lists the key maps shown as columns. keymapTablesHtml writes a header
 * row, then one row per entry with the label each map gives it. fillHelpTemplate puts the table in
 * place of the marker in a template.
 */
#include "help/HelpKeyTables.h"

#include "judging/KeymapTable.h"

#include <QStringList>

namespace {

struct Row
{
    int entry;
    const char *function;
};

// The functions the judging screen dispatches (scoring and clock groups), in
// the order a judge meets them; the control group has no receiver here.
const Row Rows[] = {
    { KeymapTable::StepX, "X: Ausführungsfehler, 0,20 Punkte" },
    { KeymapTable::StepWelle, "Welle: 0,50 Punkte" },
    { KeymapTable::StepStrich, "Strich: 1,00 Punkte" },
    { KeymapTable::StepKreis, "Kreis: 2,00 Punkte" },
    { KeymapTable::StepProzent, "Prozent: Schwierigkeit abwerten (10, 50, 100 %)" },
    { KeymapTable::StepTaktisch, "Taktisch: taktische Punkte der Übung" },
    { KeymapTable::Mark, "Markieren: Zeile einfärben" },
    { KeymapTable::Abschliessen, "Wertung abschließen" },
    { KeymapTable::Clock, "Uhr starten und anhalten" },
    { KeymapTable::ClockReset, "Uhr zurücksetzen" },
    { KeymapTable::Modifier, "gedrückt halten: Zeichen zurücknehmen" },
};

// The column order of the table: one column per map, in this order, so a map added here gets its
// own column.
const int Maps[] = { KeymapZelmo, KeymapGorlax };

QString cell(const char *tag, const QString &text)
{
    // Wraps the text in the tag and escapes only the text, so a label "<" becomes "&lt;" and
    // cannot break the markup.
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), text.toHtmlEscaped());
}

} // namespace

QString keymapTablesHtml()
{
    QStringList lines;
    lines << QStringLiteral("<table class=\"keymap\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\">");
    QString header = QStringLiteral("<tr>") + cell("th", QStringLiteral("Funktion"));
    for (int map : Maps)
        header += cell("th", keymapTypeName(map));
    lines << header + QStringLiteral("</tr>");
    for (const Row &row : Rows) {
        QString line
            = QStringLiteral("<tr data-entry=\"%1\">").arg(row.entry) + cell("td", QString::fromUtf8(row.function));
        for (int map : Maps)
            line += cell("td", KeymapTable::forType(map).label(row.entry));
        lines << line + QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</table>");
    return lines.join(QLatin1Char('\n'));
}

QString fillHelpTemplate(const QString &helpTemplate)
{
    QString page = helpTemplate;
    // Every occurrence of the marker is replaced; a template without it comes back unchanged.
    page.replace(QStringLiteral("@KEYMAP_TABLES@"), keymapTablesHtml());
    return page;
}
