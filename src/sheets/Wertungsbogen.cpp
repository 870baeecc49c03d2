/*
 * Builds a scoring sheet around a record, either copied into the sheet or held by the caller, and
 * fills the club text of the older header through starterClubText.
 */
#include "sheets/Wertungsbogen.h"

#include "competition/StarterClubText.h"
#include "competition/WertungListeDB.h"
#include "sheets/SheetsLog.h"
#include "sheets/WbPrintHeader.h"

#include <QDebug>

#include <cstring>

Wertungsbogen::Wertungsbogen(
    WertungListeDB *db, const Starter_t &starter, ReglementDB *reglement, Competition *competition)
    : m_db(db), m_starter(&m_ownRecord), m_reglement(reglement), m_competition(competition)
{
    // m_starter already points at m_ownRecord, so copying the record's bytes there makes the sheet
    // read its own copy.
    std::memcpy(&m_ownRecord, &starter, sizeof(Starter_t));
}

Wertungsbogen::Wertungsbogen(MeldeListeDB *db, Starter_t *starter, ReglementDB *reglement)
    : m_db(db), m_starter(starter), m_reglement(reglement)
{
    // The own record is zeroed in both cases; only with a null starter does the sheet read it.
    std::memset(&m_ownRecord, 0, sizeof(Starter_t));
    // A sheet always has a record; without one it stands for an empty record.
    if (!m_starter)
        m_starter = &m_ownRecord;
}

Wertungsbogen::~Wertungsbogen() = default;

bool Wertungsbogen::getHeader(WbPrintHeader *header, const Wertung_t *judgement)
{
    Q_UNUSED(judgement)
    if (!header)
        return false;
    // Without a data file the header is left untouched.
    if (!m_db) {
        qCDebug(zelmoSheets, "no Melde-Database");
        return false;
    }
    QString clubs;
    const bool ok = starterClubText(*m_db, *m_starter, clubs);
    // A partial club text is stored even when the lookup failed; a failure with no text leaves the
    // header's text as it was.
    if (!clubs.isEmpty() || ok)
        header->setText(WbPrintHeader::ClubText, clubs);
    return ok;
}
