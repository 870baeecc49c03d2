/*
 * Implements the shared part of a team record: editing the line-up, checking it, and comparing it
 * with another team. addAthlete, addSubstitute and moveToSubstitutes do not put an ID into both
 * lists. check() only reports what a record built some other way gets wrong, as CheckFlag bits in
 * checkFlags. The limits per discipline come from the concrete class through minAthletes(),
 * maxAthletes() and maxSubstitutes(). The comparisons run from exact (operator==, where order
 * counts), over the same members (hasSameRegulars, hasSameAthletes), to a majority match
 * (isSimilar).
 */
#include "competition/TeamDataBase.h"

#include "competition/CompetitionLog.h"

#include <QDebug>
#include <QStringList>

namespace {

// A list without its trailing empty places: 5, 7, 0 is the same line-up as 5, 7.
QList<int> withoutTrailingEmpty(QList<int> list)
{
    // Only the tail is cut: 5, 0, 7 keeps its inner empty place, and a list of empty places alone
    // becomes empty.
    while (!list.isEmpty() && list.last() <= 0)
        list.removeLast();
    return list;
}

QString listText(const QList<int> &list)
{
    QStringList parts;
    for (int id : list)
        parts.append(QString::number(id));
    // Gives for example (5, 7), or () for an empty list; in this file it only feeds the debug log.
    return QLatin1Char('(') + parts.join(QLatin1String(", ")) + QLatin1Char(')');
}

// True when a positive entry occurs twice in the list.
bool hasPositiveRepeat(const QList<int> &list)
{
    for (int i = 0; i < list.size(); ++i) {
        // Empty places are skipped, so several 0 entries do not count as a repeat.
        if (list.at(i) <= 0)
            continue;
        for (int j = i + 1; j < list.size(); ++j) {
            if (list.at(i) == list.at(j))
                return true;
        }
    }
    return false;
}

// True when simplified() would give the text back: single spaces between words only.
bool isSimplified(const QString &text)
{
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(' ')) {
            // A space fails at the start, at the end or after another space; any other whitespace,
            // such as a tab, fails at once. An empty text passes.
            if (i == 0 || i == size - 1 || text.at(i - 1) == QLatin1Char(' '))
                return false;
        } else if (c.isSpace()) {
            return false;
        }
    }
    return true;
}

int countPositive(const QList<int> &list)
{
    int count = 0;
    for (int id : list) {
        if (id > 0)
            ++count;
    }
    return count;
}

} // namespace

void TeamDataBase::clear()
{
    diszi = 0;
    gender = 0;
    ak = 0;
    ID = 0;
    checkFlags = 0;
    Name.clear();
    UCIName.clear();
    athletes.clear();
    substitutes.clear();
}

bool TeamDataBase::check()
{
    // Reset first, so bits from an earlier check do not remain.
    checkFlags = 0;
    if (athletes.isEmpty() || hasPositiveRepeat(athletes))
        checkFlags |= RegularsWrong;
    if (Name.isEmpty())
        checkFlags |= NoName;
    if (ak == 0)
        checkFlags |= NoAgeClass;
    if (diszi == 0)
        checkFlags |= NoDiscipline;

    if (hasPositiveRepeat(substitutes))
        checkFlags |= SubstitutesWrong;
    for (int id : qAsConst(substitutes)) {
        // An athlete who is both a regular and a substitute counts as a substitute error, not a
        // regular error; empty places are not compared.
        if (id > 0 && athletes.contains(id)) {
            checkFlags |= SubstitutesWrong;
            break;
        }
    }

    // Empty places are allowed after the last athlete only.
    const int positive = countPositive(athletes);
    // lastPlusOne is the index after the last positive entry, and it equals the positive count
    // only when no empty place comes before it. Example: 5, 0, 7 gives 3 against 2 and is wrong;
    // 5, 7, 0 gives 2 against 2 and goes on to the limit test.
    int lastPlusOne = 0;
    for (int i = athletes.size() - 1; i >= 0; --i) {
        if (athletes.at(i) > 0) {
            lastPlusOne = i + 1;
            break;
        }
    }
    if (lastPlusOne != positive)
        checkFlags |= RegularsWrong;
    else if (positive < minAthletes() || positive > maxAthletes())
        checkFlags |= RegularsWrong;

    // The flag is set before returning, so this false matches what the final test would give;
    // every earlier check has already run.
    if (countPositive(substitutes) > maxSubstitutes()) {
        checkFlags |= SubstitutesWrong;
        return false;
    }
    return checkFlags == 0;
}

void TeamDataBase::debugPrint() const
{
    qCDebug(zelmoCompetition) << "TeamDataBase:" << ID << Name << UCIName << listText(athletes)
                              << listText(substitutes);
    qCDebug(zelmoCompetition) << "TeamDataBase:"
                              << "gender" << gender << "disci" << diszi << "age" << ak;
}

void TeamDataBase::setName(const QString &text)
{
    // Most names are simple already: they are shared instead of copied.
    Name = isSimplified(text) ? text : text.simplified();
}

void TeamDataBase::addAthlete(int athleteId)
{
    // Only 0 is ignored; a negative ID is taken like any other.
    if (athleteId == 0)
        return;
    // Removing the athlete from the substitutes first keeps them out of both lists, and a repeated
    // call leaves the regulars unchanged.
    substitutes.removeAll(athleteId);
    if (!athletes.contains(athleteId))
        athletes.append(athleteId);
}

void TeamDataBase::addAthletes(const QList<int> &athleteIds)
{
    for (int id : athleteIds)
        addAthlete(id);
}

void TeamDataBase::addSubstitute(int athleteId)
{
    if (athleteId == 0 || athletes.contains(athleteId) || substitutes.contains(athleteId))
        return;
    substitutes.append(athleteId);
}

void TeamDataBase::moveToSubstitutes(int athleteId)
{
    if (athleteId == 0)
        return;
    // removeAll drops every occurrence, and the athlete becomes a substitute even if they were not
    // a regular before.
    athletes.removeAll(athleteId);
    if (!substitutes.contains(athleteId))
        substitutes.append(athleteId);
}

bool TeamDataBase::contains(int athleteId) const
{
    return athletes.contains(athleteId) || substitutes.contains(athleteId);
}

bool TeamDataBase::hasSameRegulars(const TeamDataBase &other) const
{
    // Empty places count as entries, so 5, 7, 0 and 5, 7 differ here although operator== finds
    // them equal; 5, 7 and 7, 5 match.
    if (athletes.size() != other.athletes.size())
        return false;
    for (int id : athletes) {
        if (!other.athletes.contains(id))
            return false;
    }
    return true;
}

bool TeamDataBase::hasSameAthletes(const TeamDataBase &other) const
{
    if (diszi != other.diszi || athletes.size() != other.athletes.size()
        || substitutes.size() != other.substitutes.size())
        return false;
    // The lookups go through contains(), so a regular of the other team may be our substitute:
    // regulars 5, 7 with substitute 9 match regulars 5, 9 with substitute 7. Gender and age class
    // are not compared.
    for (int id : other.athletes) {
        if (!contains(id))
            return false;
    }
    for (int id : other.substitutes) {
        if (!contains(id))
            return false;
    }
    return true;
}

bool TeamDataBase::isSimilar(const TeamDataBase &other) const
{
    // r is the number of shared athletes still needed. Example: 4 and 3 regulars and no
    // substitutes give r = 4 / 2 + 1 = 3. With any substitute present, r stays at the larger
    // regular count.
    int r = qMax(athletes.size(), other.athletes.size());
    // Without substitutes more than half of the larger line-up must be shared.
    if (substitutes.isEmpty() && other.substitutes.isEmpty())
        r = r / 2 + 1;
    if (diszi != other.diszi)
        return false;
    for (int id : athletes) {
        if (other.contains(id))
            --r;
    }
    // Substitutes are only looked at while more shared athletes are needed. Each one is matched
    // against both the other team's regulars and its substitutes.
    if (r > 0) {
        for (int id : substitutes) {
            if (other.contains(id))
                --r;
        }
    }
    return r <= 0;
}

bool TeamDataBase::operator==(const TeamDataBase &other) const
{
    // Trailing empty places are cut before comparing, so 5, 7, 0 equals 5, 7, while the order of
    // the rest still counts.
    const QList<int> mine = withoutTrailingEmpty(athletes);
    const QList<int> theirs = withoutTrailingEmpty(other.athletes);
    const QList<int> mySubs = withoutTrailingEmpty(substitutes);
    const QList<int> theirSubs = withoutTrailingEmpty(other.substitutes);

    // The members in comparison order, with their texts for the difference log.
    struct Member
    {
        const char *label;
        bool equal;
        QString own;
        QString others;
    };
    const Member members[] = {
        { "ID", ID == other.ID, QString::number(ID), QString::number(other.ID) },
        { "gender", gender == other.gender, QString::number(gender), QString::number(other.gender) },
        { "disci", diszi == other.diszi, QString::number(diszi), QString::number(other.diszi) },
        { "age", ak == other.ak, QString::number(ak), QString::number(other.ak) },
        { "Name", Name == other.Name, Name, other.Name },
        { "UCIName", UCIName == other.UCIName, UCIName, other.UCIName },
        { "athletes", mine == theirs, listText(mine), listText(theirs) },
        { "substitutes", mySubs == theirSubs, listText(mySubs), listText(theirSubs) },
    };
    const int count = int(sizeof members / sizeof members[0]);
    // From the first differing member on, each member is logged with both values; any difference
    // makes the result false.
    int first = 0;
    while (first < count && members[first].equal)
        ++first;
    if (first == count)
        return true;
    for (int i = first; i < count; ++i)
        qCDebug(zelmoCompetition) << "TeamDataBase==" << members[i].label << members[i].own << members[i].others;
    return false;
}
