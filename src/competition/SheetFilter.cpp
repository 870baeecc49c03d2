/*
 * Turns a filter sheet into comparison keys once, in the constructor, and then either writes them
 * as SQL conditions on table starter or applies them to a SheetColumns row in memory. Both paths
 * read the same keys, so they select the same sheets. An ID cuts every other key. A team excludes
 * the club, gender and age class keys. The number of distinct athletes decides between the
 * first-place key, the club, gender and age class keys, and a line-up that only lineUpMatches
 * checks, after the SQL has run.
 */
#include "competition/SheetFilter.h"

#include "competition/ACCompetitorData.h"
#include "db/Punkte.h"
#include "db/TuvoUtil.h"

namespace {

// Through unsigned char, so a character above 127 gives a code from 128 to 255 rather than a
// negative one.
int codeOf(char c)
{
    return static_cast<unsigned char>(c);
}

QString quotedCode(int code)
{
    return sqlQuote(QString(QChar(code)));
}

} // namespace

SheetFilter::SheetFilter(const ACCompetitorData *filter)
{
    if (!filter)
        return;
    // Only m_id is set, so sqlConditions() and selects() test the ID alone.
    if (filter->ID != 0) {
        m_id = filter->ID;
        return;
    }
    // The positive athletes, each once.
    QVector<int> athletes;
    // For example, places {5, 0, 5, 9, -2} give {5, 9}.
    for (int id : filter->team.athletes) {
        if (id > 0 && !athletes.contains(id))
            athletes.append(id);
    }
    // With a team, no discipline, first-place, club, gender or age class key is set.
    if (filter->team.ID >= 1) {
        m_team = filter->team.ID;
    } else {
        if (filter->getDisci() != 0)
            m_diszi = codeOf(disziChar(filter->getDisci()));
        if (athletes.size() == 1) {
            m_first = athletes.first();
        } else if (athletes.isEmpty()) {
            m_club = filter->clubID;
            if (filter->getGender() != 0)
                m_gender = codeOf(geschlechtChar(filter->getGender()));
            // Declared points stand for a category of their own.
            if (filter->getAgeClass() != 0 && filter->given == 0)
                m_ak = codeOf(akChar(filter->getAgeClass()));
        }
    }
    // The checksum is always taken; a checksum of 0 adds no condition.
    m_checksum = static_cast<qint32>(filter->figures.checksum());
    if (!filter->name.isEmpty())
        m_name = sqlSafe(filter->name);
    // A line-up of two or more is kept even with a team.
    if (athletes.size() >= 2)
        m_lineUp = athletes;
    // The held athletes are the first-place athlete when one is set, else the line-up, which may
    // be empty.
    if (m_first != 0)
        m_held = { m_first };
    else
        m_held = m_lineUp;
}

QStringList SheetFilter::sqlConditions() const
{
    QStringList conditions;
    if (m_id != 0) {
        conditions.append(QStringLiteral("starter.ID = %1").arg(m_id));
        return conditions;
    }
    if (m_team != 0)
        conditions.append(QStringLiteral("starter.TeamID = %1").arg(m_team));
    if (m_diszi != 0)
        conditions.append(QStringLiteral("starter.Diszi = ") + quotedCode(m_diszi));
    if (m_first != 0)
        conditions.append(QStringLiteral("starter.s0 = %1 ").arg(m_first));
    // Joint-start sheets (negative club) pass every club filter.
    if (m_club != 0)
        conditions.append(QStringLiteral("(starter.Verein = %1 OR starter.Verein < 0)").arg(m_club));
    if (m_gender != 0)
        conditions.append(QStringLiteral("starter.m_w = ") + quotedCode(m_gender));
    if (m_ak != 0)
        conditions.append(QStringLiteral("starter.AK = ") + quotedCode(m_ak));
    if (m_checksum != 0)
        conditions.append(QStringLiteral("starter.Prufsumme = %1").arg(m_checksum));
    if (!m_name.isNull())
        conditions.append(QStringLiteral("starter.WbName = ") + sqlQuote(m_name));
    return conditions;
}

bool SheetFilter::lineUpMatches(const int (&athletes)[SheetColumns::Places]) const
{
    if (m_lineUp.isEmpty())
        return true;
    // The sheet's regular athletes are its places without the empty ones, each
    // once; they must be the line-up's, no more, no fewer.
    int regulars = 0;
    // Counts the distinct nonzero places; {4, 7, 4, 0, 0, 0} gives 2.
    for (int i = 0; i < SheetColumns::Places; ++i) {
        const int id = athletes[i];
        bool repeated = id == 0;
        for (int j = 0; j < i && !repeated; ++j)
            repeated = athletes[j] == id;
        if (!repeated)
            ++regulars;
    }
    // The line-up is distinct, so equal counts plus each member held means the same set. For
    // line-up {4, 7}, places {4, 7, 9, 0, 0, 0} give 3 and fail.
    if (regulars != m_lineUp.size())
        return false;
    for (int id : m_lineUp) {
        bool held = false;
        for (int i = 0; i < SheetColumns::Places && !held; ++i)
            held = athletes[i] == id;
        if (!held)
            return false;
    }
    return true;
}

bool SheetFilter::selects(const SheetColumns &row) const
{
    if (m_id != 0)
        return row.id == m_id;
    if (m_team != 0 && row.team != m_team)
        return false;
    if (m_diszi != 0 && row.diszi != m_diszi)
        return false;
    if (m_first != 0 && row.athletes[0] != m_first)
        return false;
    // A negative club passes, as the SQL's OR Verein < 0 does.
    if (m_club != 0 && row.club != m_club && row.club >= 0)
        return false;
    if (m_gender != 0 && row.gender != m_gender)
        return false;
    if (m_ak != 0 && row.ak != m_ak)
        return false;
    if (m_checksum != 0 && row.checksum != m_checksum)
        return false;
    if (!m_name.isNull() && row.name != m_name)
        return false;
    // The line-up is checked last, as the query does on the rows that the SQL returned.
    return lineUpMatches(row.athletes);
}
