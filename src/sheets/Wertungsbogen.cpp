#include "sheets/Wertungsbogen.h"

#include "competition/StarterClubText.h"
#include "competition/WertungListeDB.h"
#include "sheets/SheetsLog.h"
#include "sheets/WbPrintHeader.h"

#include <QDebug>

#include <cstring>

Wertungsbogen::Wertungsbogen(
    WertungListeDB *db, const Starter_t &starter, ReglementDB *reglement, Competition *competition)
    : m_db(db), m_reglement(reglement), m_competition(competition)
{
    std::memcpy(&m_starter, &starter, sizeof(Starter_t));
}

Wertungsbogen::~Wertungsbogen() = default;

bool Wertungsbogen::getHeader(WbPrintHeader *header, const Wertung_t *judgement)
{
    Q_UNUSED(judgement)
    if (!header)
        return false;
    if (!m_db) {
        qCDebug(zelmoSheets, "no Melde-Database");
        return false;
    }
    QString clubs;
    const bool ok = starterClubText(*m_db, m_starter, clubs);
    if (!clubs.isEmpty() || ok)
        header->setText(WbPrintHeader::ClubText, clubs);
    return ok;
}
