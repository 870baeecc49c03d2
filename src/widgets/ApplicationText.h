#ifndef APPLICATIONTEXT_H
#define APPLICATIONTEXT_H

#include <QString>

/**
 * The numbered texts of the main window's menus, translated into the current
 * language. Every menu entry keeps its number in its action data, so the
 * window can give all entries their texts again after a change of language;
 * the training panel, the judging widget and the file dialog share some of
 * the texts. A number without a text gives "unknown id".
 */
QString applicationText(int id);

#endif
