#ifndef BASETEXT_H
#define BASETEXT_H

#include <QString>

/** Number of entries in the base-text catalogue (ids 0 to baseTextCount - 1). */
constexpr int baseTextCount = 88;

/**
 * The translated text of the base-text catalogue entry id: the short labels
 * that printed forms, dialogs, editors and the rule-book views share.
 * An id outside the catalogue gives "MSG_WB_????".
 */
QString baseText(int id);

/** The translation context of entry id, or null outside the catalogue. */
const char *baseTextContext(int id);
/** The untranslated source text of entry id, or null outside the catalogue. */
const char *baseTextSource(int id);

#endif
