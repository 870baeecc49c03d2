#ifndef HELPKEYTABLES_H
#define HELPKEYTABLES_H

#include <QString>

/**
 * The key tables of the judging screen as XHTML: one table whose rows are
 * the functions of the scoring and clock keys and the undo modifier, with a
 * column per key map the user can choose. Each row carries the entry of the
 * key table it shows in the attribute "data-entry", so a reader can check the
 * page against the key maps.
 */
QString keymapTablesHtml();

/** The help template with its marker "@KEYMAP_TABLES@" replaced by the key tables. */
QString fillHelpTemplate(const QString &helpTemplate);

#endif
