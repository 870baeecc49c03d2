#ifndef WERTUNGSBOGEN_H
#define WERTUNGSBOGEN_H

#include "competition/Starter_t.h"
#include "sheets/TuvoPrint.h"

#include <QString>
#include <QtGlobal>

class Competition;
class MeldeListeDB;
class ReglementDB;
class WbPrintHeader;
class WertungListeDB;
struct Wertung_t;

/**
 * The scoring sheet of the older record path: one Starter_t record, the
 * data file it was read from and the rule book, handed on together (the mark
 * table shows a sheet given this way). It owns none of them. It also fills
 * the club text of the older printed header, the same text the result lists
 * show.
 */
class Wertungsbogen : public TuvoPrint
{
    Q_OBJECT

public:
    /**
     * The sheet of a record, kept as a copy. The rule book may be null; a
     * null competition stands for the current one. Neither is owned.
     */
    Wertungsbogen(WertungListeDB *db, const Starter_t &starter, ReglementDB *reglement = nullptr,
        Competition *competition = nullptr);
    /**
     * The sheet of the record the caller holds: database, record and rule
     * book (null when none is open) are kept as given and must outlive the
     * object.
     */
    Wertungsbogen(MeldeListeDB *db, Starter_t *starter, ReglementDB *reglement);
    ~Wertungsbogen() override;
    Q_DISABLE_COPY(Wertungsbogen)

    /**
     * Fills the header texts of the sheet. The first holds the club's name or,
     * for athletes of several clubs, the distinct clubs of s0 ... s5 in athlete
     * order joined by " / ". False when a club or athlete cannot be read or
     * there is no data file; what was filled so far stays.
     */
    bool getHeader(WbPrintHeader *header, const Wertung_t *judgement = nullptr);

    /** The data file the record was read from; may be null. */
    MeldeListeDB *database() const { return m_db; }
    /** The record of the sheet; never null. */
    const Starter_t *starterRecord() const { return m_starter; }
    const Starter_t &starter() const { return *m_starter; }
    /** The rule book, null when none is open. */
    ReglementDB *reglement() const { return m_reglement; }

private:
    MeldeListeDB *m_db;
    /** The record a caller holds, or m_ownRecord. */
    const Starter_t *m_starter;
    ReglementDB *m_reglement;
    Competition *m_competition = nullptr;
    Starter_t m_ownRecord;
};

#endif
