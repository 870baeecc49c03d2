#ifndef WERTUNGSBOGEN_H
#define WERTUNGSBOGEN_H

#include "competition/Starter_t.h"

#include <QString>
#include <QtGlobal>

class Competition;
class ReglementDB;
class WbPrintHeader;
class WertungListeDB;
struct Wertung_t;

/**
 * The older printed scoring sheet of one Starter_t record. It keeps the
 * record and the data file for its header and checks; so far it fills the
 * club text of the header, the same text the result lists show.
 */
class Wertungsbogen
{
public:
    /**
     * The sheet of a record. The rule book may be null; a null competition
     * stands for the current one. Neither is owned.
     */
    Wertungsbogen(WertungListeDB *db, const Starter_t &starter, ReglementDB *reglement = nullptr,
        Competition *competition = nullptr);
    ~Wertungsbogen();
    Q_DISABLE_COPY(Wertungsbogen)

    /**
     * Fills the header texts of the sheet. The first holds the club's name or,
     * for athletes of several clubs, the distinct clubs of s0 ... s5 in athlete
     * order joined by " / ". False when a club or athlete cannot be read or
     * there is no data file; what was filled so far stays.
     */
    bool getHeader(WbPrintHeader *header, const Wertung_t *judgement = nullptr);

    const Starter_t &starter() const { return m_starter; }

private:
    WertungListeDB *m_db;
    Starter_t m_starter;
    ReglementDB *m_reglement;
    Competition *m_competition;
};

#endif
