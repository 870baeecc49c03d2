#include "sheets/Wertungsbogen.h"

#include "competition/WertungListeDB.h"
#include "db/Athlete.h"
#include "db/Club.h"
#include "sheets/WbPrintHeader.h"

#include <QDebug>
#include <QList>
#include <QStringList>

#include <cstring>

Wertungsbogen::Wertungsbogen(
    WertungListeDB *db, const Starter_t &starter, ReglementDB *reglement, Competition *competition)
    : m_db(db), m_reglement(reglement), m_competition(competition)
{
    std::memcpy(&m_starter, &starter, sizeof(Starter_t));
}

Wertungsbogen::~Wertungsbogen() = default;

bool Wertungsbogen::clubText(QString &text)
{
    text.clear();
    // A sheet of one club names that club.
    if (m_starter.Verein > 0) {
        Club club;
        if (!m_db->getVerein(club, m_starter.Verein, false)) {
            qDebug("Verein ID=%d not found in Melde-Database", m_starter.Verein);
            return false;
        }
        text = club.Name;
        return true;
    }
    // A joint start names the clubs of its athletes, each once, in athlete order.
    QList<int> clubs;
    for (int i = 0; i < Starter_t::AthleteCount; ++i) {
        const int athleteId = m_starter.athlete(i);
        if (athleteId == 0)
            continue;
        Athlete athlete;
        if (!m_db->getPerson(athlete, athleteId)) {
            qDebug("Sportler ID=%d not found in Melde-Database", athleteId);
            return false;
        }
        if (!clubs.contains(athlete.Verein))
            clubs.append(athlete.Verein);
    }
    QStringList names;
    for (int clubId : clubs) {
        Club club;
        if (!m_db->getVerein(club, clubId, false)) {
            qDebug("Verein ID=%d not found in Melde-Database", clubId);
            text = names.join(QStringLiteral(" / "));
            return false;
        }
        names.append(club.Name);
    }
    text = names.join(QStringLiteral(" / "));
    return true;
}

bool Wertungsbogen::getHeader(WbPrintHeader *header, const Wertung_t *judgement)
{
    Q_UNUSED(judgement)
    if (!header)
        return false;
    if (!m_db) {
        qDebug("no Melde-Database");
        return false;
    }
    QString clubs;
    const bool ok = clubText(clubs);
    if (!clubs.isEmpty() || ok)
        header->setText(WbPrintHeader::ClubText, clubs);
    return ok;
}
