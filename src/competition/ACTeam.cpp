/*
 * Wraps one team's data with the entry database and the rulebook, and derives from it what sheets
 * and checks need: athletes, clubs, federations, nations, names, images, language, error texts and
 * age classes. Most queries take a selector sel (0 regulars, 1 substitutes, 2 both) and go through
 * getAthletes, which loads the line-up's athletes once into m_athletes, from the database or
 * through takeAthletes. The athletes are loaded again when the team ID changes or a read failed.
 * setTeam, which all three constructors reach, drops the loaded athletes, the error texts and the
 * age-class cache. Age classes are computed per date and kept until another date is asked for.
 * checkTeam fills m_teamErrors, which isValid reads with the classes, and computeAgeClasses fills
 * m_ageErrors.
 */
#include "competition/ACTeam.h"

#include "competition/ACCompetitorData.h"
#include "competition/CompetitionLog.h"
#include "competition/MeldeListeDB.h"
#include "db/Club.h"
#include "db/Federations.h"
#include "db/LanguageRegistry.h"
#include "db/Nations.h"
#include "db/Person.h"
#include "db/TimeSource.h"
#include "db/TuvoDB.h"
#include "rulebook/ReglementDB.h"

#include <QDebug>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>

namespace {

// kSeparator stands between an athlete's name and its error text; kJoin joins several names into
// one text.
const QString kSeparator = QStringLiteral("   --- ");
const QString kJoin = QStringLiteral(" / ");

// sel picks the line-up places: 0 the regulars, 1 the substitutes, 2 both; any other value picks
// none.
bool selectsRegulars(int sel)
{
    return sel == 0 || sel == 2;
}

bool selectsSubstitutes(int sel)
{
    return sel == 1 || sel == 2;
}

// Both ends are inclusive; a range with from > to holds no age.
bool holds(int from, int to, int age)
{
    return from <= age && age <= to;
}

QString listText(const QList<int> &ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(' '));
}

} // namespace

ACTeam::ACTeam(MeldeListeDB *db, ReglementDB *reglement, int teamId) : m_db(db), m_reglement(reglement)
{
    // Without a database this checks an emptied team; otherwise the team is read first.
    setTeamId(teamId);
}

ACTeam::ACTeam(MeldeListeDB *db, ReglementDB *reglement, const ACTeamData &team) : m_db(db), m_reglement(reglement)
{
    setTeam(team);
}

ACTeam::ACTeam(MeldeListeDB *db, ReglementDB *reglement, const ACCompetitorData &competitor)
    : m_db(db), m_reglement(reglement)
{
    setCompetitor(competitor);
}

// Everything derived from the previous team is dropped, so a later query loads and computes
// afresh; the result is the team's own check.
bool ACTeam::setTeam(const ACTeamData &team)
{
    forgetAthletes();
    // setTeamId and setCompetitor pass m_team itself; the guard skips assigning it to itself.
    if (&team != &m_team)
        m_team = team;
    m_teamReadFailure.clear();
    m_ageErrors.clear();
    m_teamErrors.clear();
    forgetAgeClasses();
    return m_team.check();
}

void ACTeam::forgetAgeClasses()
{
    m_ageClassCache.clear();
    m_cacheDate = QDate();
}

// The failure text is set only when a lock was met, so a team that simply does not exist leaves it
// as it was.
bool ACTeam::readTeam(ACTeamData &team, int teamId)
{
    const TuvoLockWatch watch(m_db);
    if (m_db->getTeam(team, teamId))
        return true;
    if (watch.metLock())
        m_teamReadFailure = tr("Das Team konnte nicht gelesen werden: ") + m_db->refusalText();
    return false;
}

bool ACTeam::setTeamId(int teamId)
{
    // With no database the team is emptied and the empty team's check result is returned.
    if (!m_db) {
        m_team.clear();
        return setTeam(m_team);
    }
    // Cleared first so that a failure text from an earlier ID does not survive a successful read.
    m_teamReadFailure.clear();
    const bool found = readTeam(m_team, teamId);
    // Taking the team forgets what was known of it, but not that it could not be read.
    const QString failure = m_teamReadFailure;
    const bool checked = setTeam(m_team);
    m_teamReadFailure = failure;
    // True when the team was read or when whatever m_team holds passes its check.
    return found || checked;
}

// Takes the sheet's team, then compares it with the stored team of the same ID: athletes the sheet
// names but the store lacks are only logged, stored athletes the sheet does not name are added,
// and the stored name wins. The result is the sheet team's check before these changes.
bool ACTeam::setCompetitor(const ACCompetitorData &competitor)
{
    const bool result = setTeam(competitor.team);
    const int teamId = m_team.ID;
    ACTeamData stored;
    if (teamId > 0 && m_db && readTeam(stored, teamId)) {
        // Counted as a multiset: removeOne takes away one occurrence per named athlete. Stored {4,
        // 5, 6} with sheet {4, 5} leaves {6}, which becomes a substitute.
        QList<int> remaining = stored.athletes + stored.substitutes;
        const QList<int> own = m_team.athletes + m_team.substitutes;
        for (int athleteId : own) {
            if (athleteId <= 0)
                continue;
            if (remaining.contains(athleteId)) {
                remaining.removeOne(athleteId);
                continue;
            }
            qCDebug(zelmoCompetition,
                "ACTeam (ACCompetitorData) ERROR:  Athletes differ team=%d athlete %d not in team", teamId, athleteId);
            qCDebug(zelmoCompetition) << "team from DB:";
            stored.debugPrint();
            qCDebug(zelmoCompetition) << "team:";
            m_team.debugPrint();
        }
        if (!remaining.isEmpty()) {
            // Members of the stored team that the sheet does not name ride as substitutes.
            qCDebug(zelmoCompetition).noquote()
                << "ACTeam (ACCompetitorData) Athletes differ team=" << teamId << "substitutes" << listText(remaining);
            for (int athleteId : qAsConst(remaining))
                m_team.addSubstitute(athleteId);
        }
        m_team.setName(stored.Name);
    }
    // The competitor's name is the fallback when neither the store nor the sheet gave the team
    // one.
    if (m_team.Name.isEmpty())
        m_team.setName(competitor.name);
    return result;
}

void ACTeam::forgetAthletes()
{
    m_athletes.clear();
    m_loadMessages.clear();
    m_athletesReadFailed = false;
    m_athletesLoaded = false;
}

// The IDs are returned as stored, zero and negative placeholders included; callers skip those.
QList<int> ACTeam::getAthleteIds(int sel) const
{
    QList<int> ids;
    if (selectsRegulars(sel))
        ids += m_team.athletes;
    if (selectsSubstitutes(sel))
        ids += m_team.substitutes;
    return ids;
}

// Reloads when nothing is loaded, when the loaded athletes belong to another team ID, or when the
// last load met a failed read.
void ACTeam::loadAthletes()
{
    // A line-up whose athletes are all missing from the file is loaded too: asking again finds none.
    if (m_athletesLoaded && m_team.ID == m_loadedTeamId && !m_athletesReadFailed)
        return;
    fillAthletes([this](int athleteId, ExpandedAthlete &athlete) {
        if (!m_db)
            return AthleteRead::Missing;
        // A failed read is an athlete that is missing only when no lock was met on the way.
        const TuvoLockWatch watch(m_db);
        if (m_db->getExpandedAthlete(athlete, athleteId))
            return AthleteRead::Found;
        // A lock turns the failure into Failed, which marks the load for retry; otherwise the
        // athlete counts as absent from the file.
        return watch.metLock() ? AthleteRead::Failed : AthleteRead::Missing;
    });
}

// Fills m_athletes from athletes the caller already holds instead of reading the database.
// Placeholders (ID <= 0) are skipped on both sides of the comparison.
void ACTeam::takeAthletes(const QList<ExpandedAthlete> &known)
{
    // Known athletes that are the team's places in order, each found once, are
    // what the search below would copy one by one: they are shared instead.
    const QList<int> ids = m_team.athletes + m_team.substitutes;
    int next = 0;
    bool inOrder = true;
    for (int athleteId : ids) {
        if (athleteId <= 0)
            continue;
        // For places {3, 0, 7}, known {3, 7} is taken whole; {7, 3} or {3, 7, 9} falls through to
        // the search below.
        inOrder = next < known.size() && known.at(next).ID == athleteId;
        if (!inOrder)
            break;
        ++next;
    }
    // With no positive ID in the team, only an empty known list is taken here.
    if (inOrder && next == known.size()) {
        m_loadedTeamId = m_team.ID;
        m_athletesLoaded = true;
        m_athletes = known;
        m_loadMessages.clear();
        m_athletesReadFailed = false;
        return;
    }
    // This reader never returns Failed, so athletes not in known are reported as absent and the
    // load is never retried for them.
    fillAthletes([&known](int athleteId, ExpandedAthlete &athlete) {
        for (const ExpandedAthlete &candidate : known) {
            if (candidate.ID == athleteId) {
                athlete = candidate;
                return AthleteRead::Found;
            }
        }
        return AthleteRead::Missing;
    });
}

// Marks the load done and clears the previous result first, so the messages describe only this
// load.
void ACTeam::fillAthletes(const std::function<AthleteRead(int, ExpandedAthlete &)> &read)
{
    m_loadedTeamId = m_team.ID;
    m_athletesLoaded = true;
    m_athletes.clear();
    m_loadMessages.clear();
    m_athletesReadFailed = false;

    // Positions count over both lists, empty places included, as the sheet shows them.
    const QList<int> ids = m_team.athletes + m_team.substitutes;
    // With regulars {3, 0} and substitutes {9}, athlete 9 is reported as number 3.
    for (int position = 1; position <= ids.size(); ++position) {
        const int athleteId = ids.at(position - 1);
        if (athleteId <= 0)
            continue;
        ExpandedAthlete athlete;
        switch (read(athleteId, athlete)) {
        case AthleteRead::Found:
            m_athletes.append(athlete);
            break;
        case AthleteRead::Missing:
            m_loadMessages += tr("Sportler Nummer %1 nicht in der Datenbank!").arg(position) + QLatin1Char('\n');
            break;
        case AthleteRead::Failed:
            m_athletesReadFailed = true;
            // Failed comes only from the database reader in loadAthletes, which returns it only
            // with m_db set.
            m_loadMessages += tr("Sportler Nummer %1 konnte nicht gelesen werden: ").arg(position) + m_db->refusalText()
                + QLatin1Char('\n');
            break;
        }
    }
}

// Output follows the team's order for sel. An ID listed twice yields two copies, and athletes that
// were not loaded are left out. Upper-casing changes only the copies.
void ACTeam::getAthletes(TuvoDBList<ExpandedAthlete> &list, int sel, bool upperCase)
{
    list.clear();
    loadAthletes();
    for (int athleteId : getAthleteIds(sel)) {
        for (const ExpandedAthlete &athlete : qAsConst(m_athletes)) {
            if (athlete.ID != athleteId)
                continue;
            ExpandedAthlete copy(athlete);
            if (upperCase)
                copy.setNachname(copy.Nachname.toUpper());
            list.append(copy);
            break;
        }
    }
}

TuvoDBList<Athlete> ACTeam::athleteList(int sel)
{
    TuvoDBList<ExpandedAthlete> expanded;
    getAthletes(expanded, sel, false);
    TuvoDBList<Athlete> list;
    for (const ExpandedAthlete &athlete : qAsConst(expanded))
        list.append(Athlete(athlete));
    return list;
}

// Distinct club IDs in first-seen order over the selected athletes.
QList<int> ACTeam::getClubIds(int sel)
{
    QList<int> ids;
    for (const Athlete &athlete : athleteList(sel)) {
        if (!ids.contains(athlete.Verein))
            ids.append(athlete.Verein);
    }
    return ids;
}

// More than one distinct club among regulars and substitutes together.
bool ACTeam::isStartgemeinschaft()
{
    return getClubIds(2).size() > 1;
}

// Distinct by club ID rather than by name, so two clubs of the same name give that name twice.
QStringList ACTeam::getClubNames(int sel)
{
    TuvoDBList<ExpandedAthlete> athletes;
    getAthletes(athletes, sel, false);
    QList<int> seen;
    QStringList names;
    for (const ExpandedAthlete &athlete : qAsConst(athletes)) {
        if (seen.contains(athlete.Verein))
            continue;
        seen.append(athlete.Verein);
        names.append(athlete.clubName);
    }
    return names;
}

// Distinct by the federation text itself, in first-seen order.
QStringList ACTeam::getFederations(int sel)
{
    TuvoDBList<ExpandedAthlete> athletes;
    getAthletes(athletes, sel, false);
    QStringList federations;
    for (const ExpandedAthlete &athlete : qAsConst(athletes)) {
        if (!federations.contains(athlete.clubVerband))
            federations.append(athlete.clubVerband);
    }
    return federations;
}

QStringList ACTeam::getNations(int sel)
{
    QStringList nations;
    for (const Athlete &athlete : athleteList(sel)) {
        if (!nations.contains(athlete.Nation))
            nations.append(athlete.Nation);
    }
    return nations;
}

// Returns 0 without athletes, the shared value when all agree, and 3 at the first difference. An
// athlete with gender 0 lets the next one set the value: {0, 1} gives 1, while {1, 0} gives 3.
Geschlecht ACTeam::getGender(int sel)
{
    Geschlecht common = 0;
    for (const Athlete &athlete : athleteList(sel)) {
        if (common != 0 && athlete.gender != common)
            return 3;
        common = athlete.gender;
    }
    return common;
}

// Kinds over all athletes: 1 nations, 2 the long nation name when only one nation (else as 1), 3
// club names, 4 federations; any other kind gives the team's name.
QString ACTeam::getText(int kind)
{
    switch (kind) {
    case 1:
        return getNations(2).join(kJoin);
    case 2: {
        const QStringList nations = getNations(2);
        if (nations.size() == 1)
            return m_db ? Nations::byName(*m_db, nations.first()).LongName : QString();
        return nations.join(kJoin);
    }
    case 3:
        return getClubNames(2).join(kJoin);
    case 4:
        return getFederations(2).join(kJoin);
    default:
        return m_team.Name;
    }
}

QString ACTeam::getDisciName()
{
    return m_reglement ? m_reglement->getDisziplinName(m_team.diszi) : QString();
}

// Counts by calendar year only, so the birthday within the year does not matter. An invalid birth
// date counts as year 0, which makes the age the year itself, and computeAgeClasses then reports
// it as out of range.
int ACTeam::ageAt(const Athlete &athlete, const QDate &date)
{
    const QDate when = date.isValid() ? date : TimeSource::currentDate();
    return when.year() - (athlete.birthDate.isValid() ? athlete.birthDate.year() : 0);
}

// Checks only the upper bound of the class.
bool ACTeam::exceedsAge(const Altersklasse &ageClass, const QDate &date, int sel)
{
    for (const Athlete &athlete : athleteList(sel)) {
        if (ageAt(athlete, date) > ageClass.ageTo)
            return true;
    }
    return false;
}

// Proposes a team name. Disciplines 1 and 2 take it from the regulars; every other discipline
// takes it from the clubs. hasNumber, when given, receives whether the current name carries a
// running number.
QString ACTeam::makeTeamName(bool keepNumber, bool *hasNumber)
{
    // A running number of the current name (2, II) is carried over to a club-named proposal.
    // Looked for only when asked for or carried: the team lists name thousands of teams.
    static const QRegularExpression number(QStringLiteral(" (\\d+|[XIV]+|[xiv]+)"));
    const bool carried = keepNumber && m_team.diszi != 1 && m_team.diszi != 2;
    // The running number's text; empty when there is none (a match has a character at least).
    QString numberText;
    if (hasNumber || carried) {
        const QRegularExpressionMatch match = number.match(m_team.Name);
        // Only the first match counts, and only up to two characters: in "Riege II" the number is
        // "II", while a first match " 123" gives none.
        if (match.hasMatch() && match.captured(1).size() <= 2)
            numberText = match.captured(1);
    }
    const bool numbered = !numberText.isEmpty();
    if (hasNumber)
        *hasNumber = numbered;

    // Discipline 1 gives the display name of the first regular found. Discipline 2 needs exactly
    // two found regulars and joins their surnames in QString order, so "Berg" and "Alt" give "Alt
    // / Berg". Any other count gives an empty name.
    if (m_team.diszi == 1 || m_team.diszi == 2) {
        // The athletes getAthletes lists, looked at where they are kept rather than copied.
        loadAthletes();
        QVarLengthArray<const ExpandedAthlete *, 6> athletes;
        const QList<int> ids = getAthleteIds(0);
        for (int athleteId : ids) {
            const auto found = std::find_if(m_athletes.cbegin(), m_athletes.cend(),
                [athleteId](const ExpandedAthlete &athlete) { return athlete.ID == athleteId; });
            if (found != m_athletes.cend())
                athletes.append(&*found);
        }
        if (m_team.diszi == 1)
            return athletes.isEmpty() ? QString() : Person::displayName(*athletes.first());
        if (athletes.size() != 2)
            return QString();
        const QString first = athletes.at(0)->Nachname;
        const QString second = athletes.at(1)->Nachname;
        return first < second ? first + kJoin + second : second + kJoin + first;
    }

    // "SG: " marks more than one club. Digits are stripped from the club names, and the running
    // number is appended only when keepNumber asks for it.
    QString name = isStartgemeinschaft() ? QStringLiteral("SG: ") : QString();
    static const QRegularExpression digits(QStringLiteral("[1234567890]"));
    name += getClubNames(2).join(kJoin).remove(digits);
    if (numbered && keepNumber)
        name += QLatin1Char(' ') + numberText;
    return name;
}

// Rebuilds m_teamErrors from the team's check flags, duplicate athletes, the team read failure and
// the load messages, in that order.
void ACTeam::checkTeam(int sel)
{
    m_team.check();
    m_teamErrors.clear();
    const int flags = m_team.checkFlags;
    if (selectsRegulars(sel) && (flags & TeamDataBase::RegularsWrong))
        m_teamErrors += tr("Stammsportler sind fehlerhaft") + QLatin1Char('\n');
    if (selectsSubstitutes(sel) && (flags & TeamDataBase::SubstitutesWrong))
        m_teamErrors += tr("Ersatzsportler sind fehlerhaft") + QLatin1Char('\n');
    if (!m_teamErrors.isEmpty()) {
        const TuvoDBList<Athlete> athletes = athleteList(sel);
        for (int i = 0; i < athletes.size(); ++i) {
            // Three entries of one athlete are reported twice: once for the first entry and once
            // for the second.
            for (int j = i + 1; j < athletes.size(); ++j) {
                if (athletes.at(j).ID == athletes.at(i).ID) {
                    m_teamErrors += Person::displayName(athletes.at(i)) + kSeparator + tr("mehrfach enthalten")
                        + QLatin1Char('\n');
                    break;
                }
            }
        }
    }
    if (flags & TeamDataBase::NoName)
        m_teamErrors += tr("Das Team MUSS einen Namen haben") + QLatin1Char('\n');
    if (flags & TeamDataBase::NoDiscipline)
        m_teamErrors += tr("Keine/ungültige Disziplin") + QLatin1Char('\n');
    if (!m_teamReadFailure.isEmpty())
        m_teamErrors += m_teamReadFailure + QLatin1Char('\n');
    // The load messages are those of the last load; athletes are loaded here only when a line-up
    // flag was raised, so the messages may stem from an earlier call.
    m_teamErrors += m_loadMessages;
}

// Keeps the age classes of the discipline that every regular fits, either by the class's own range
// or through one of its allowances with count left. Ages outside 3 ... 70 are reported but still
// take part. Substitutes are then only checked against the classes kept.
QList<Altersklasse> ACTeam::computeAgeClasses(const QDate &date)
{
    m_ageErrors.clear();
    QList<int> ages;
    for (const Athlete &athlete : athleteList(0)) {
        const int age = ageAt(athlete, date);
        if (age < 3 || age > 70) {
            m_ageErrors += Person::displayName(athlete) + kSeparator + tr("kein/falscher Jahrgang (Alter=%1)").arg(age)
                + QLatin1Char('\n');
        }
        ages.append(age);
    }
    if (!m_reglement) {
        m_ageErrors += tr("no Reglement-Database") + QLatin1Char('\n');
        return {};
    }

    QList<Altersklasse> classes;
    m_reglement->getAltersklassen(classes, m_team.diszi, 0);
    // Each allowance lets as many athletes outside the class's own range in as its count says.
    for (int age : qAsConst(ages)) {
        // Walking backwards lets removeAt drop a class without skipping the next one.
        for (int c = classes.size() - 1; c >= 0; --c) {
            Altersklasse &ageClass = classes[c];
            if (holds(ageClass.ageFrom, ageClass.ageTo, age))
                continue;
            bool admitted = false;
            for (AgeAllowance &allowance : ageClass.allowances) {
                if (!holds(allowance.ageFrom, allowance.ageTo, age))
                    continue;
                // Allowances are consumed on the local copy, one count per admitted athlete. Class
                // 11 ... 14 with allowance 15 ... 16 of count 1 and ages {12, 15, 16}: 15 takes
                // the count (0 >= 0), 16 drives it to -1, so the class is removed.
                if (--allowance.count >= 0) {
                    admitted = true;
                    break;
                }
            }
            if (!admitted)
                classes.removeAt(c);
        }
    }
    if (classes.isEmpty()) {
        m_ageErrors += tr("Keine gemeinsame Altersklasse") + QLatin1Char('\n');
        return {};
    }

    // Substitutes never remove a class; they only report where they do not fit.
    bool allFit = true;
    m_substituteMisfit = false;
    for (const Athlete &substitute : athleteList(1)) {
        const int age = ageAt(substitute, date);
        // A substitute fits none when no kept class range and no reached allowance range holds its
        // age, count left or not. fitting equals the class count when the substitute is in every
        // range, or when an allowance covers an earlier class and the ranges cover the rest.
        int fitting = 0;
        bool fitsNone = true;
        for (Altersklasse &ageClass : classes) {
            if (holds(ageClass.ageFrom, ageClass.ageTo, age)) {
                ++fitting;
                fitsNone = false;
                continue;
            }
            if (fitting != 0)
                continue;
            for (AgeAllowance &allowance : ageClass.allowances) {
                if (!holds(allowance.ageFrom, allowance.ageTo, age))
                    continue;
                fitsNone = false;
                if (--allowance.count >= 0) {
                    fitting = 1;
                    break;
                }
            }
        }
        // With classes 11 ... 14 (allowance 15 ... 16 left) and 11 ... 18, a substitute of 16 uses
        // the allowance for the first class and the range of the second: 2 of 2, so all fit.
        allFit = allFit && fitting == classes.size();
        m_substituteMisfit = m_substituteMisfit || fitsNone;
        if (fitsNone) {
            m_ageErrors += tr("Ersatz") + QStringLiteral(": ") + Person::displayName(substitute) + kSeparator
                + tr("Keine gemeinsame Altersklasse") + QLatin1Char('\n');
        }
    }
    if (!allFit)
        m_ageErrors += tr("nicht alle Kombinationen/Altersklassen mit Ersatzsportler möglich") + QLatin1Char('\n');
    return classes;
}

// An invalid date stands for the current date. The classes are recomputed only when the date
// differs from the cached one, and the cache is dropped by setTeam. Selector 2 gives nothing when
// some substitute fits no class; any other selector gets the regulars' classes.
void ACTeam::getAgeClasses(QList<Altersklasse> &list, const QDate &date, int sel)
{
    const QDate when = date.isValid() ? date : TimeSource::currentDate();
    list.clear();
    if (when != m_cacheDate) {
        m_cacheDate = when;
        m_ageClassCache = computeAgeClasses(when);
    }
    if (sel == 2 && m_substituteMisfit)
        return;
    list = m_ageClassCache;
}

// Keeps the team's own class while it is still among the choices; otherwise the first choice, or 0
// when there is none.
AK ACTeam::getAgeClass(const QDate &date, int sel)
{
    QList<Altersklasse> classes;
    getAgeClasses(classes, date, sel);
    for (const Altersklasse &ageClass : qAsConst(classes)) {
        if (ageClass.klasse == m_team.ak)
            return m_team.ak;
    }
    return classes.isEmpty() ? 0 : classes.first().klasse;
}

QString ACTeam::getAgeClassName(const QDate &date, int sel)
{
    const AK ak = getAgeClass(date, sel);
    // getAgeClass has just filled m_ageClassCache for this date, so the name is looked up there;
    // gender 2 takes nameW.
    for (const Altersklasse &ageClass : qAsConst(m_ageClassCache)) {
        if (ageClass.klasse == ak)
            return m_team.gender == 2 ? ageClass.nameW : ageClass.name;
    }
    return QString();
}

// checkTeam runs first so that m_teamErrors is current; valid means no team error and at least one
// age class.
bool ACTeam::isValid(const QDate &date, int sel)
{
    checkTeam(sel);
    QList<Altersklasse> classes;
    getAgeClasses(classes, date, sel);
    return m_teamErrors.isEmpty() && !classes.isEmpty();
}

QStringList ACTeam::getAthleteNames(int sel)
{
    QStringList names;
    if (selectsRegulars(sel)) {
        for (const Athlete &athlete : athleteList(0))
            names << Person::displayName(athlete);
    }
    if (selectsSubstitutes(sel)) {
        for (const Athlete &athlete : athleteList(1)) {
            const QString name = Person::displayName(athlete);
            // With both lists shown, substitutes are set in parentheses to tell them from the
            // regulars.
            names << (sel == 2 ? QStringLiteral("( ") + name + QStringLiteral(" )") : name);
        }
    }
    return names;
}

QList<int> ACTeam::getAges(int sel, const QDate &date)
{
    QList<int> ages;
    // Uses the athlete's own age(date) and passes the date on unchanged, without the current-date
    // fallback of ageAt.
    for (const Athlete &athlete : athleteList(sel))
        ages << athlete.age(date);
    return ages;
}

void ACTeam::getAgeClassChoices(QList<TuvoDBString> &list, const QDate &date, int sel)
{
    list.clear();
    QList<Altersklasse> classes;
    getAgeClasses(classes, date, sel);
    for (const Altersklasse &ageClass : qAsConst(classes))
        list.append(TuvoDBString(m_team.gender == 2 ? ageClass.nameW : ageClass.name, ageClass.klasse));
}

// Kinds: 1 the club logo, 2 the federation icon, 3 the nation icon, each only when all athletes
// share exactly one; anything else gives a null image.
QImage ACTeam::getImage(int kind)
{
    if (!m_db)
        return QImage();
    if (kind == 1) {
        const QList<int> clubs = getClubIds(2);
        Club club;
        if (clubs.size() == 1 && m_db->getVerein(club, clubs.first(), true))
            return club.logo.image();
    } else if (kind == 2) {
        const QStringList federations = getFederations(2);
        if (federations.size() == 1)
            return QImage::fromData(Federations::byName(*m_db, federations.first()).Icon);
    } else if (kind == 3) {
        const QStringList nations = getNations(2);
        if (nations.size() == 1)
            return QImage::fromData(Nations::byName(*m_db, nations.first()).Icon);
    }
    return QImage();
}

// Each athlete's pack comes from the language named in the record, matched against
// languageList(true), or else from the nation. The first non-empty code sets the result, and a
// later athlete with a different or empty code gives an empty pack. Codes {"", de, de} give de,
// while {de, "", de} give an empty pack.
LanguagePack ACTeam::preferredLanguage(int sel)
{
    TuvoDBList<ExpandedAthlete> athletes;
    getAthletes(athletes, sel, false);
    const QList<LanguagePack> packs = languageList(true);
    LanguagePack result;
    QString resultName;
    for (const ExpandedAthlete &athlete : qAsConst(athletes)) {
        LanguagePack candidate;
        if (!athlete.Language.isEmpty()) {
            for (const LanguagePack &pack : packs) {
                if (pack.name == athlete.Language) {
                    candidate = pack;
                    break;
                }
            }
        } else {
            candidate = languageForNation(athlete.Nation);
        }
        if (result.code.isEmpty()) {
            result = candidate;
            resultName = Person::displayName(athlete);
        } else if (candidate.code != result.code) {
            qCDebug(zelmoCompetition).noquote()
                << "preferredLanguage differ" << resultName << Person::displayName(athlete);
            return LanguagePack();
        }
    }
    return result;
}
