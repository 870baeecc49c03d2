#ifndef NATIONS_H
#define NATIONS_H

#include "db/NameIcon.h"

#include <QStringList>

/** A row of the code table Nations: a three-letter nation code with its English name and flag. */
class Nations : public NameIcon
{
public:
    Nations();
    ~Nations() override;

    /** Seeds a new table with the built-in nations and their flags. */
    bool seedRows(TuvoDB &db) override;

    /**
     * The codes of the table in row order. True when the list holds the
     * built-in codes: the table cannot be read or is empty, or this call
     * created and seeded it on a writable file that had none.
     */
    static bool getCodes(TuvoDB &db, QStringList &codes);
    /** The nation with that code; a cleared record when the table has none. */
    static Nations byName(TuvoDB &db, const QString &code);
    static Nations byID(TuvoDB &db, int id);
};

/** Replaces the list by the 36 built-in nation codes in table order. */
void defaultNationCodes(QStringList &codes);

#endif
