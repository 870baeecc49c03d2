/*
 * Holds one competitor sheet, with its name, club, declared points, start number, figure list and
 * team data, and converts it to and from the older fixed-size Starter_t record. Discipline,
 * gender, age class and athletes live in the team. The figure list's own discipline, when it has
 * one, overrides the team's in getDisci() and is copied into the team by setFigure(). merge()
 * takes another sheet's values item by item, either always or only where this sheet has none, and
 * otherwise reports each clash as an HTML line. toStarter() and the Starter_t comparison map the
 * same fields both ways.
 */
#include "competition/ACCompetitorData.h"

#include "competition/CompetitionLog.h"
#include "competition/Starter_t.h"
#include "db/TuvoUtil.h"

#include <QDebug>
#include <QStringList>

#include <cstring>

// The statements of table starter are in StarterTable.cpp.

namespace {

// The highest index setAthlete() accepts, so a team holds at most six regular positions, 0 through
// 5.
const int maxAthletePosition = 5;

// Joins IDs for the log, for example {3, 7, 12} gives "3, 7, 12".
QString idList(const QList<int> &ids)
{
    QStringList parts;
    for (int id : ids)
        parts.append(QString::number(id));
    return parts.join(QLatin1String(", "));
}

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// A fixed-size text field of the older record, up to its NUL.
QString starterText(const char *field, int size)
{
    return fromUtf8OrLatin1(field, size);
}

} // namespace

ACCompetitorData::ACCompetitorData()
{
    clear();
}

ACCompetitorData::ACCompetitorData(const Starter_t &starter)
{
    ID = starter.ID;
    clubID = starter.Verein;
    // The name goes through setName(), which cleans it and may copy it to the team. fromStarter()
    // and the team ID set below then fill in the team's own data.
    setName(starterText(starter.WbName, int(sizeof starter.WbName)));
    team.fromStarter(starter);
    qCDebug(zelmoCompetition) << "ACCompetitorData ( const Starter_t) TeamID=" << starter.teamID << name;
    team.ID = starter.teamID;
    given = starter.aufgestellt;
    for (int i = 0; i < Starter_t::FigureCount; ++i) {
        const char *field = starter.figure(i);
        // Each figure is read as Latin-1 up to its first NUL, and never past FigureSize bytes.
        figures.setFigureText(i, QString::fromLatin1(field, int(qstrnlen(field, Starter_t::FigureSize))));
    }
    startNumber = starter.Startnummer;
}

void ACCompetitorData::clear()
{
    clubID = 0;
    ID = 0;
    name = QString();
    team.clear();
    given = 0;
    figures.reset();
    startNumber = 0;
    // dbError is reset too, so a cleared sheet carries no error from an earlier load.
    dbError = 0;
}

bool ACCompetitorData::check()
{
    return team.check();
}

int ACCompetitorData::getClubID() const
{
    return clubID;
}

bool ACCompetitorData::setGender(Geschlecht gender)
{
    team.gender = gender;
    return true;
}

bool ACCompetitorData::setDisci(DISZIPLINART diszi, bool force)
{
    const int listDiszi = figures.discipline();
    // A figure list without a discipline (0), or with the same one, allows the change. With force
    // a clashing list is emptied instead. Without force, discipline 3 asked for against a list of
    // discipline 2 returns false and changes nothing.
    if (listDiszi == 0 || listDiszi == diszi) {
        team.diszi = diszi;
        return true;
    }
    if (force) {
        team.diszi = diszi;
        figures.reset();
        return true;
    }
    qCDebug(zelmoCompetition, "ACCompetitorData::setDisci failed: %d %d", listDiszi, diszi);
    return false;
}

bool ACCompetitorData::setAgeClass(AK ak)
{
    team.ak = ak;
    return true;
}

bool ACCompetitorData::setAthlete(int index, int athleteId)
{
    // The unsigned cast turns a negative index into a huge number, so -1 is rejected by the same
    // test as 6.
    if (static_cast<unsigned>(index) > static_cast<unsigned>(maxAthletePosition))
        return false;
    // Missing positions are filled with 0: index 3 on a list of size 1 appends three zeros, and
    // the athlete then takes the last of them.
    while (team.athletes.size() <= index)
        team.athletes.append(0);
    team.athletes[index] = athleteId;
    // Takes the athlete out of the substitutes; it is a regular already.
    team.addAthlete(athleteId);
    return true;
}

bool ACCompetitorData::setFigure(int index, const QString &text)
{
    const bool stored = figures.setFigureText(index, text);
    // A figure that fixes the list's discipline also sets the team's, so the two agree as long as
    // the list has one.
    if (stored && figures.discipline() != 0)
        team.diszi = figures.discipline();
    return stored;
}

void ACCompetitorData::setGiven(Punkte_t hundredths)
{
    given = hundredths;
}

void ACCompetitorData::setGivenPoints(double points)
{
    // Ties round to even: 1234.5 hundredths give 1234. A spreadsheet cell may hold
    // anything, so the value is held to the field's range and NaN counts as 0.
    given = punkteFromDouble(points);
}

DISZIPLINART ACCompetitorData::getDisci() const
{
    return figures.discipline() != 0 ? figures.discipline() : team.diszi;
}

QString ACCompetitorData::getFigure(int index) const
{
    return figures.at(index).toString();
}

int ACCompetitorData::getAthlete(int index) const
{
    // An index outside the list answers 0, the same as an empty position.
    if (index < 0 || index >= team.athletes.size())
        return 0;
    return team.athletes.at(index);
}

bool ACCompetitorData::figureListEmpty() const
{
    // An invalid first slot counts as empty whatever the other slots hold.
    if (!figures.at(0).isValid())
        return true;
    return figures.hasNoDisci();
}

void ACCompetitorData::setName(const QString &text)
{
    name = sqlSafe(text);
    // A sheet of its own carries its name as team name too.
    if (team.ID == 0)
        team.setName(text);
}

void ACCompetitorData::setPbPlace(const QString &text)
{
    team.bestPlace = sqlSafe(text);
}

bool ACCompetitorData::operator==(const ACCompetitorData &other) const
{
    return ID == other.ID && clubID == other.clubID && name == other.name && team == other.team && given == other.given
        && figures == other.figures && startNumber == other.startNumber
        && figures.checksum() == other.figures.checksum();
}

bool ACCompetitorData::isSame(const ACCompetitorData &other) const
{
    // Only the athletes and the figures' checksums count, so sheets that differ in name, declared
    // points or start number can still be the same.
    return team.hasSameAthletes(other.team) && figures.sameChecksum(other.figures);
}

bool ACCompetitorData::isSimilar(const ACCompetitorData &other) const
{
    return team.isSimilar(other.team);
}

bool ACCompetitorData::merge(const ACCompetitorData &other, bool apply, QString *difference)
{
    bool taken = false;
    // Decides one item: take theirs, or report the difference when both are set.
    auto decide = [&](bool mineSet, const QString &line) {
        // With apply every differing value is taken. Without it a value is taken only where this
        // sheet has none. When both are set, the clash is appended to difference and this sheet's
        // value stays: names "A" and "B" add "<b>Name:</b>  A --> B<br>\n".
        if (apply || !mineSet) {
            taken = true;
            return true;
        }
        if (difference)
            difference->append(line);
        return false;
    };

    if (!other.name.isEmpty() && other.name != name) {
        if (decide(!name.isEmpty(),
                QStringLiteral("<b>Name:</b>  ") + name + QStringLiteral(" --> ") + other.name
                    + QStringLiteral("<br>\n")))
            setName(other.name);
    }
    if (other.team.bestValue != 0 && other.team.bestValue != team.bestValue) {
        // formatPunkte answers in a shared buffer: copy each value before the next call.
        const QString mine = QString::fromLatin1(formatPunkte(team.bestValue));
        const QString theirs = QString::fromLatin1(formatPunkte(other.team.bestValue));
        if (decide(team.bestValue != 0,
                QStringLiteral("<b>PbBest:</b>  ") + mine + QStringLiteral("--> ") + theirs + QStringLiteral("<br>\n")))
            team.bestValue = other.team.bestValue;
    }
    if (!other.team.bestPlace.isEmpty() && other.team.bestPlace != team.bestPlace) {
        if (decide(!team.bestPlace.isEmpty(),
                QStringLiteral("<b>PbPlace:</b>  ") + team.bestPlace + QStringLiteral(" --> ") + other.team.bestPlace
                    + QStringLiteral("<br>\n")))
            setPbPlace(other.team.bestPlace);
    }
    if (other.team.bestDate.isValid() && other.team.bestDate != team.bestDate) {
        if (decide(team.bestDate.isValid(),
                QStringLiteral("<b>PbDate:</b>  ") + dateText(team.bestDate) + QStringLiteral(" --> ")
                    + dateText(other.team.bestDate) + QStringLiteral("<br>\n")))
            team.bestDate = other.team.bestDate;
    }
    if (other.getGender() != 0 && other.getGender() != getGender()) {
        if (decide(
                getGender() != 0, QString::asprintf("<b>Gender:</b> %d --> %d <br>\n", getGender(), other.getGender())))
            setGender(other.getGender());
    }
    if (other.getAgeClass() != 0 && other.getAgeClass() != getAgeClass()) {
        if (decide(getAgeClass() != 0,
                QString::asprintf("<b>AgeClass:</b> %d --> %d <br>\n", getAgeClass(), other.getAgeClass())))
            setAgeClass(other.getAgeClass());
    }
    if (other.given != 0 && other.given != given) {
        const QString mine = QString::fromLatin1(formatPunkte(given));
        const QString theirs = QString::fromLatin1(formatPunkte(other.given));
        if (decide(given != 0,
                QStringLiteral("<b>Given:</b>  ") + mine + QStringLiteral("--> ") + theirs + QStringLiteral("<br>\n")))
            setGiven(other.given);
    }
    // Athletes are only ever added: a merge never removes one of this sheet's athletes.
    if (!other.team.athletes.isEmpty()) {
        // taken is set whenever the other sheet lists any athletes or substitutes, even ones this
        // sheet already has.
        team.addAthletes(other.team.athletes);
        taken = true;
    }
    if (!other.team.substitutes.isEmpty()) {
        for (int id : other.team.substitutes)
            team.addSubstitute(id);
        taken = true;
    }
    for (int i = 0; i < ACFigureIdList::SlotCount; ++i) {
        const QString mine = getFigure(i);
        const QString theirs = other.getFigure(i);
        if (theirs.isEmpty() || theirs == mine)
            continue;
        if (decide(!mine.isEmpty(),
                QString::asprintf("<b>Figure[%d]:</b>", i + 1) + mine + QStringLiteral(" --> ") + theirs
                    + QStringLiteral("<br>\n")))
            setFigure(i, theirs);
    }
    return taken;
}

void ACCompetitorData::debugPrint() const
{
    qCDebug(zelmoCompetition) << "ID=" << ID << "ClubID=" << getClubID() << "Name=" << name << "gender=" << getGender()
                              << "ageClass=" << getAgeClass() << "given=" << given << "disci=" << getDisci();
    qCDebug(zelmoCompetition) << "team=" << team.ID << team.Name
                              << "athlete IDs:" << idList(team.athletes + team.substitutes)
                              << "Bestl.:" << team.bestValue << "on:" << team.bestDate << "in:" << team.bestPlace
                              << "email:" << team.Email;
    QStringList texts;
    for (int i = 0; i < ACFigureIdList::SlotCount; ++i)
        texts.append(getFigure(i));
    qCDebug(zelmoCompetition) << "Figures:" << texts;
}

void ACCompetitorData::toStarter(Starter_t &starter) const
{
    // Zeroing first leaves every byte the code does not write at 0, including the unused ends of
    // the text fields.
    std::memset(&starter, 0, sizeof starter);
    starter.ID = ID;
    starter.Verein = clubID;
    toUtf8Buf(starter.WbName, name, int(sizeof starter.WbName));
    // Writes the name once more: the older record carries the team name.
    team.toStarter(starter);
    starter.teamID = team.ID;
    starter.Prufsumme = static_cast<int32_t>(figures.checksum());
    // The record keeps only the low 16 bits: 70000 hundredths are stored as 4464.
    starter.aufgestellt = static_cast<uint16_t>(given & 0xFFFF);
    for (int i = 0; i < Starter_t::FigureCount; ++i)
        toUtf8Buf(starter.figure(i), getFigure(i), Starter_t::FigureSize);
    starter.checkErrors = 0;
    starter.checkDone = 0;
    starter.Startnummer = startNumber;
}

bool ACCompetitorData::operator==(const Starter_t &starter) const
{
    if (starter.Verein != clubID)
        return false;
    ACTeamData other;
    other.fromStarter(starter);
    other.ID = starter.teamID;
    // The team made from the record is compared by its athletes only. The figures, name and start
    // number are checked next, and the ID last.
    if (!team.hasSameAthletes(other) || starter.aufgestellt != given)
        return false;
    for (int i = 0; i < Starter_t::FigureCount; ++i) {
        if (getFigure(i) != starterText(starter.figure(i), Starter_t::FigureSize))
            return false;
    }
    if (starterText(starter.WbName, int(sizeof starter.WbName)) != name || starter.Startnummer != startNumber)
        return false;
    // A record with checksum 0 passes this check whatever the figures' checksum is.
    if (starter.Prufsumme != 0 && starter.Prufsumme != static_cast<int32_t>(figures.checksum()))
        return false;
    return starter.ID == ID;
}
