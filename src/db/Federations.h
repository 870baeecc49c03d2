#ifndef FEDERATIONS_H
#define FEDERATIONS_H

#include "db/NameIcon.h"

#include <QStringList>

/** A row of the code table Federations: a regional federation's code, name and logo. */
class Federations : public NameIcon
{
public:
    Federations();
    ~Federations() override;

    /** Seeds a new table with the built-in federations and their logos. */
    bool seedRows(TuvoDB &db) override;

    /**
     * The codes of the table in row order; there is no built-in fallback. True
     * only when this call created and seeded the table on a writable file.
     */
    static bool getCodes(TuvoDB &db, QStringList &codes);
    /** The federation with that code; a cleared record when the table has none. */
    static Federations byName(TuvoDB &db, const QString &code);
    static Federations byID(TuvoDB &db, int id);
};

#endif
