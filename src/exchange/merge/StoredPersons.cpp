#include "exchange/merge/StoredPersons.h"

#include "exchange/merge/CandidateLookup.h"

#include <QChar>

#include <algorithm>
#include <iterator>

namespace {

const QVector<int> nobody;

/**
 * A name as the comparison of same persons leaves it, coarsely. Qt compares
 * code unit by code unit, each case-folded, the names cleaned of some ASCII
 * signs first (spaces, dots, dashes). Here a unit that folds to an ASCII
 * letter or digit stands as that, a unit that folds beyond ASCII as one
 * stand-in, and the other ASCII signs are left out: a folded unit beyond
 * ASCII never equals one within, so names the comparison takes as the same
 * always give the same text, and most others differ in it.
 */
void appendFolded(QString &key, const QString &name)
{
    for (const QChar unit : name) {
        const uint folded = QChar::toCaseFolded(static_cast<uint>(unit.unicode()));
        if (folded >= 0x80)
            key.append(QChar(0x80));
        else if (QChar::isLetterOrNumber(folded))
            key.append(QChar(static_cast<ushort>(folded)));
    }
}

} // namespace

QString StoredPersons::sameKey(const Athlete &person)
{
    QString key
        = QStringLiteral("%1/%2/").arg(person.Verein).arg(person.birthDate.isValid() ? person.birthDate.year() : 0);
    appendFolded(key, person.Vorname);
    // Not a letter or digit: first and last name stay apart.
    key.append(QLatin1Char('/'));
    appendFolded(key, person.Nachname);
    return key;
}

void StoredPersons::append(const Athlete &person)
{
    const int at = m_persons.size();
    m_persons.append(person);
    m_bySameKey[sameKey(person)].append(at);
    if (person.birthDate.isValid())
        m_byYear[person.birthDate.year()].append(at);
    else
        m_withoutDate.append(at);
}

QVector<int> StoredPersons::sameCandidates(const Athlete &probe) const
{
    return m_bySameKey.value(sameKey(probe));
}

QVector<int> StoredPersons::similarCandidates(const Athlete &probe) const
{
    QVector<int> candidates;
    if (probe.birthDate.isValid()) {
        const auto it = m_byYear.constFind(probe.birthDate.year());
        const QVector<int> &ofYear = it == m_byYear.cend() ? nobody : it.value();
        candidates.reserve(ofYear.size() + m_withoutDate.size());
        std::merge(ofYear.cbegin(), ofYear.cend(), m_withoutDate.cbegin(), m_withoutDate.cend(),
            std::back_inserter(candidates));
    } else {
        candidates.reserve(m_persons.size());
        for (int at = 0; at < m_persons.size(); ++at)
            candidates.append(at);
    }
    return candidates;
}

Athlete *StoredPersons::findSame(const Athlete &probe, bool tell)
{
    return CandidateLookup::findSame(m_persons, sameCandidates(probe), probe, tell, m_visited);
}

Athlete *StoredPersons::findSimilar(const Athlete &probe, bool ask)
{
    return CandidateLookup::findSimilar(m_persons, similarCandidates(probe), probe, ask, m_visited);
}
