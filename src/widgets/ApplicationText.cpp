/*
 * Maps the menu text numbers to translated strings. A few numbers are built from other texts, here
 * or from the shared catalogue's labels; the rest come from a table whose rows keep their own
 * translation context, so two of them are translated in QMessageBox's context. Any other number
 * gives a fixed, untranslated text.
 */
#include "widgets/ApplicationText.h"

#include "db/BaseText.h"

#include <QCoreApplication>

namespace {

// One table row: the text number, the translation context and the source text handed to
// QCoreApplication::translate.
struct CatalogueEntry
{
    int id;
    const char *context;
    const char *source;
};

// Texts of the main window's own context, and the two whose translation Qt
// ships with its message box.
const CatalogueEntry catalogue[] = {
    { 0, "ApplicationWindow", QT_TRANSLATE_NOOP("ApplicationWindow", "Datei") },
    { 1, "ApplicationWindow", QT_TRANSLATE_NOOP("ApplicationWindow", "Neu") },
    { 10, "ApplicationWindow", QT_TRANSLATE_NOOP("ApplicationWindow", "Import...") },
    { 16, "ApplicationWindow", QT_TRANSLATE_NOOP("ApplicationWindow", "Export...") },
    { 99, "ApplicationWindow", QT_TRANSLATE_NOOP("ApplicationWindow", "Quit") },
    { 100, "ApplicationWindow", QT_TRANSLATE_NOOP("ApplicationWindow", "Einstellungen") },
    { 101, "ApplicationWindow", QT_TRANSLATE_NOOP("ApplicationWindow", "Schrift") },
    { 103, "ApplicationWindow", QT_TRANSLATE_NOOP("ApplicationWindow", "Style") },
    { 120, "ApplicationWindow", QT_TRANSLATE_NOOP("ApplicationWindow", "Tastenbelegung") },
    { 140, "ApplicationWindow", QT_TRANSLATE_NOOP("ApplicationWindow", "Namen Format") },
    { 145, "ApplicationWindow", QT_TRANSLATE_NOOP("ApplicationWindow", "Dezimal Trennzeichen") },
    { 146, "ApplicationWindow", QT_TRANSLATE_NOOP("ApplicationWindow", ",  (Komma)") },
    { 147, "ApplicationWindow", QT_TRANSLATE_NOOP("ApplicationWindow", ".  (Punkt)") },
    { 181, "ApplicationWindow", QT_TRANSLATE_NOOP("ApplicationWindow", "Internetzugriff") },
    { 182, "ApplicationWindow", QT_TRANSLATE_NOOP("ApplicationWindow", "Aktualisierung") },
    { 200, "ApplicationWindow", QT_TRANSLATE_NOOP("ApplicationWindow", "Werkzeuge") },
    { 300, "ApplicationWindow", QT_TRANSLATE_NOOP("ApplicationWindow", "Application") },
    { 303, "ApplicationWindow", QT_TRANSLATE_NOOP("ApplicationWindow", "Korrigieren") },
    { 901, "QMessageBox", QT_TRANSLATE_NOOP("QMessageBox", "Help") },
    { 912, "ApplicationWindow", QT_TRANSLATE_NOOP("ApplicationWindow", "über Zelmo") },
    { 980, "ApplicationWindow", QT_TRANSLATE_NOOP("ApplicationWindow", "Tutorials") },
    { 990, "QMessageBox", QT_TRANSLATE_NOOP("QMessageBox", "About Qt") },
    { 991, "ApplicationWindow", QT_TRANSLATE_NOOP("ApplicationWindow", "Tooltipps") },
};

// Form labels of the shared catalogue without their colon.
QString label(int baseId)
{
    // Removes every colon in the text, not only a trailing one.
    return baseText(baseId).remove(QLatin1Char(':'));
}

} // namespace

QString applicationText(int id)
{
    switch (id) {
    case 110:
        // The dots are appended after translating, so the translation holds the word alone.
        return QCoreApplication::translate("ApplicationWindow", "Sprache") + QStringLiteral("...");
    case 141:
        // Two name orders from the shared labels 56 and 55: 141 joins them with a blank, 142 puts
        // 55 first with a comma.
        return label(56) + QLatin1Char(' ') + label(55);
    case 142:
        return label(55) + QStringLiteral(", ") + label(56);
    case 900:
        // Shared text 76 as it stands, colon included.
        return baseText(76);
    default:
        break;
    }
    // Linear search; the first row with the number wins, and numbers handled by the switch never
    // reach the table.
    for (const CatalogueEntry &entry : catalogue) {
        if (entry.id == id)
            return QCoreApplication::translate(entry.context, entry.source);
    }
    // The fallback is not translated.
    return QStringLiteral("unknown id");
}
