#ifndef ICONTABLE_H
#define ICONTABLE_H

#include <QIcon>

/**
 * The icon of entry id of the program's numbered icon table.
 *
 * The entry's picture serves mode Normal, state Off; a second picture, where
 * the entry has one, serves mode Normal, state On unless singleState is set.
 * An entry with a theme name gives the desktop theme's icon of that name with
 * the built-in picture as fallback. An id the table does not hold gives a null
 * icon. An entry's pictures are painted once in a run, when its icon is
 * first drawn or measured, not when it is handed out.
 */
QIcon getIcon(int id, bool singleState = false);

/** How many pictures the table has painted so far in this run. */
int paintedIconPictures();

#endif
