#ifndef STOREREFUSAL_H
#define STOREREFUSAL_H

#include <QString>

class TuvoDB;

/**
 * Why the data file refused a store of a judgement, as the judge is told: a
 * German sentence, never SQLite's own English words, which belong in a box's
 * details and the log. A lock and a full disk are told as the file tells them
 * (TuvoDB::refusalText), a refusal of the layers in their own words, and what
 * SQLite gives for a file that cannot be written by its kind; otherwise (a
 * table gone, another program's trigger) the sentence given.
 */
QString storeRefusal(const TuvoDB &db, const QString &otherwise);

#endif
