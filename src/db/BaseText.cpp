/*
 * Holds a fixed catalogue of label entries, each a translation context paired with an untranslated
 * source text, and looks them up by id. The array is indexed directly, so an entry's position is
 * its id: inserting, removing or reordering entries changes what every caller with a fixed id
 * receives. baseTextContext and baseTextSource hand out the raw keys. baseText passes the pair to
 * QCoreApplication::translate, so its result follows whichever translators are installed when it
 * is called.
 */
#include "db/BaseText.h"

#include <QCoreApplication>

namespace {

// One catalogue entry. Both pointers refer to string literals with static storage, so they stay
// valid for the whole program and can be returned to callers as they are.
struct BaseTextEntry
{
    // Context passed to QCoreApplication::translate. For an entry taken from the toolkit it must
    // match the toolkit's own context exactly, or the lookup finds nothing and the source text is
    // shown.
    const char *context;
    // Lookup key and untranslated text. QT_TRANSLATE_NOOP only marks the literal for the
    // translation tools and yields it unchanged, so this points at the plain literal.
    const char *source;
};

// Ids 64-79, 83, 85 and 86 borrow contexts and source texts of the toolkit so
// that its own translation file supplies them; the rest come from ours.
const BaseTextEntry entries[baseTextCount] = {
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Wertungsbogen") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Trainingsbogen") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Wertungsblatt") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "für Kunstradsport-Wettbewerbe") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "UCI-ID") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Wettbewerber") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Pers. Bestl:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Pkt.") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "am:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "in") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Verband:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Verein:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Wettbewerb:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Datum/Ort:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Veranstalter:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Disziplin:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Startnummer") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Lfd.\nNr.") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Übungs\nNr.") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Übungstext") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Punkt-\nWert") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Takt-\nPunkte") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Schwierigkeit") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Ausführung\nZeichen") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Ausführung") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Wertungsbogen geprüft von:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Unterschrift") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Ansager:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Schreiber:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Chief:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "SCHWIERIGKEITS-PUNKTE:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "+ Taktische Punkte:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "GESAMTPUNKTE:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "ERGEBNIS:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "+ Ergebnis Jury 2") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "+ Ergebnis Jury 3") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Jury 1 + 2 (+ 3)") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Abzug Ausführung:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Abzug Schwierigkeit:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "ausgefahren:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Gesamtabzug:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", ": 2 oder 3 =") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Punkte") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "aufgestellt:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "WB Name:") },
    { "Wertungsbogen", QT_TRANSLATE_NOOP("Wertungsbogen", "Prüfsumme:") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Anprechpartner:") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Fachwart:") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Str.:") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "PLZ:") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Ort:") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Tel.:") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Fax.:") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Email:") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Starter") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Nachname:") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Vorname:") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "geboren:") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "m") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "w") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Sportler") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Jahrgang") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Name") },
    { "AddressDB", QT_TRANSLATE_NOOP("AddressDB", "Nation") },
    { "QPlatformTheme", "Save" },
    { "QPlatformTheme", "Open" },
    { "QPlatformTheme", "Close" },
    { "QLineEdit", "Delete" },
    { "QPlatformTheme", "Cancel" },
    { "QLineEdit", "&Copy" },
    { "QLineEdit", "Cu&t" },
    { "QLineEdit", "&Paste" },
    { "QPlatformTheme", "Discard" },
    { "QPlatformTheme", "Ok" },
    { "TuvoBaseText", QT_TRANSLATE_NOOP("TuvoBaseText", "Duplizieren") },
    { "TuvoBaseText", QT_TRANSLATE_NOOP("TuvoBaseText", "Bearbeiten") },
    { "QPlatformTheme", "Help" },
    { "QPrintPreviewDialog", "Print" },
    { "QPrintWidget", "Printer" },
    { "QPrintPreviewDialog", "Print Preview" },
    { "TuvoBaseText", QT_TRANSLATE_NOOP("TuvoBaseText", "Reglement") },
    { "TuvoBaseText", QT_TRANSLATE_NOOP("TuvoBaseText", "Browse...") },
    { "TuvoBaseText", QT_TRANSLATE_NOOP("TuvoBaseText", "Prüfen") },
    { "QPlatformTheme", "Abort" },
    { "TuvoBaseText", QT_TRANSLATE_NOOP("TuvoBaseText", "Tauschen") },
    { "QFileDialog", "%1 already exists.\nDo you want to replace it?" },
    { "QFileDialog", "Are sure you want to delete '%1'?" },
    // Each program translation renders this as the name of its own language folder.
    { "TuvoBaseText", QT_TRANSLATE_NOOP("TuvoBaseText", "DE") },
};

} // namespace

// Checks the range before indexing, so a negative or too large id gives null instead of reading
// past the array. With 88 entries, id 87 is the last valid entry and id 88 gives null.
const char *baseTextContext(int id)
{
    return id >= 0 && id < baseTextCount ? entries[id].context : nullptr;
}

// Uses the same range rule as baseTextContext. It returns the key itself rather than its
// translation, so the result does not change with the installed translators.
const char *baseTextSource(int id)
{
    return id >= 0 && id < baseTextCount ? entries[id].source : nullptr;
}

QString baseText(int id)
{
    // An out-of-range id returns a visible placeholder rather than an empty string, so a wrong id
    // shows up in the output instead of leaving a field blank.
    if (id < 0 || id >= baseTextCount)
        return QStringLiteral("MSG_WB_????");
    // Translates on every call and caches nothing, so a translator installed or swapped later
    // takes effect at once. When no installed translator has the pair, translate returns the
    // source text, so entry 87 gives "DE" when no translation is loaded.
    return QCoreApplication::translate(entries[id].context, entries[id].source);
}
