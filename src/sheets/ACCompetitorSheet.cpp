/*
 * Holds one competitor's entry together with its team, rule book and competition, and checks that
 * entry against the rule book. Each test starts with beginCheck, which clears the shared report
 * and its own error bits, then adds lines and bits through addError or refuseCheck, and testAll
 * joins the reports in order. Rule-book reads go through a catalogue cache keyed by discipline and
 * language. A TuvoLockWatch tells whether another program's lock held a read back, in which case
 * the check is left untested with the refusal text as its error.
 */
#include "sheets/ACCompetitorSheet.h"

#include "competition/MeldeListeDB.h"
#include "db/LanguageRegistry.h"
#include "db/TimeSource.h"
#include "db/TuvoProps.h"
#include "rulebook/ACFigureFilter.h"
#include "rulebook/Altersklasse.h"
#include "rulebook/ReglementDB.h"
#include "rulebook/RestrictedPassage.h"
#include "sheets/SheetPrintHeader.h"
#include "sheets/SheetsLog.h"

#include <QDebug>

#include <cmath>

namespace {

/** Exercise groups that end a programme. */
const QList<int> finalExercises { 1301, 2250 };

/** Highest exercise group ridden on two bicycles; the groups above are ridden on one. */
const int lastTwoBicycleGroup = 2260;

/** Gender byte of the age-class entries: open and female names. */
const int openEntry = 0x100;
// An entry code is the gender byte plus the class, so class 4 gives 0x104 for the open name and
// 0x204 for the female one.
const int womenEntry = 0x200;

/** Non-empty lines of a message block. */
QStringList messageLines(const QString &text)
{
    // Blank lines are dropped: "a", an empty line and "b" give two lines, and an empty text gives
    // none.
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

/** The number of the exercise check in the report and the error bits. */
constexpr int figureCheck = 2;

} // namespace

ACCompetitorSheet::ACCompetitorSheet(MeldeListeDB *db, ReglementDB *reglement, const Competition &competition)
    : db(db), reglement(reglement), competition(competition), team(db, reglement, 0)
{
    // The static makes the AK meta-type registration run only once per process, when the first
    // sheet is built.
    static const int akType = qRegisterMetaType<AK>("AK");
    Q_UNUSED(akType)
}

ACCompetitorSheet::ACCompetitorSheet(
    MeldeListeDB *db, const ACCompetitorData &competitor, ReglementDB *reglement, const Competition &competition)
    : ACCompetitorSheet(db, reglement, competition)
{
    setCompetitor(competitor);
}

ACCompetitorSheet::~ACCompetitorSheet() = default;

const Competition &ACCompetitorSheet::currentCompetition()
{
    // Competition::emptyForSheets returns a reference to one shared object, and
    // setCurrentCompetition writes into that same object, so this fallback changes for every sheet
    // at once.
    return Competition::emptyForSheets();
}

void ACCompetitorSheet::setCurrentCompetition(const Competition &competition)
{
    Competition::emptyForSheets() = competition;
}

void ACCompetitorSheet::setCompetition(const Competition &competition)
{
    this->competition = competition;
}

const Competition &ACCompetitorSheet::getCompetition() const
{
    // A competition without a valid date counts as unset, and the shared competition is used
    // instead.
    return competition.Datum.isValid() ? competition : currentCompetition();
}

QDate ACCompetitorSheet::competitionDate() const
{
    const QDate date = getCompetition().Datum;
    return date.isValid() ? date : TimeSource::currentDate();
}

// Drops everything derived from the old entry: check results, judgements and the catalogue cache,
// so the next read asks the rule book again. The team is set from the member copy, not from the
// argument, and the method always returns true.
bool ACCompetitorSheet::setCompetitor(const ACCompetitorData &competitor)
{
    this->competitor = competitor;
    team.setCompetitor(this->competitor);
    report.clear();
    errorFlags = 0;
    testedFlags = 0;
    judgements.clear();
    m_catalogue.clear();
    m_catalogueLanguage.clear();
    m_catalogueRead = false;
    m_catalogueStale = false;
    m_ruleBookRefusal.clear();
    return true;
}

bool ACCompetitorSheet::readFromDB(int id)
{
    // A null database counts as not found, and the sheet is then left holding an empty entry.
    const bool found = db && db->getACCompetitorById(competitor, id);
    if (!found)
        competitor = ACCompetitorData();
    setCompetitor(competitor);
    if (!found)
        return false;
    // Read now, not when the header is first drawn: a read that fails must fail the load.
    team.loadAthletes();
    return !team.readFailed();
}

// Marks the catalogue stale instead of clearing it, so readCatalogue queries again but can keep
// the old texts if that query fails.
void ACCompetitorSheet::forgetRuleBookTexts()
{
    m_catalogueStale = true;
    team.forgetAgeClasses();
}

// Returns true when there is no rule book, or when the catalogue and the age classes were both
// read without meeting a lock. Otherwise m_ruleBookRefusal holds the watch's refusal text if a
// lock was met, and the rule book's own text if not.
bool ACCompetitorSheet::readRuleBook()
{
    m_ruleBookRefusal.clear();
    if (!hasRulebook(reglement))
        return true;
    const ReglementDB::Round round(reglement);
    const TuvoLockWatch watch(reglement);
    if (readCatalogue() && !watch.metLock()) {
        // The category of the header and the forms: read now, with the exercises.
        QList<Altersklasse> classes;
        team.getAgeClasses(classes, competitionDate(), 0);
        if (!watch.metLock())
            return true;
    }
    // Nothing that the lock kept back may stand as if the book had said so.
    team.forgetAgeClasses();
    m_ruleBookRefusal = watch.metLock() ? watch.refusalText() : reglement->refusalText();
    qCDebug(zelmoSheets).noquote() << "rule book not read:" << reglement->errorText();
    return false;
}

// A stale flag or a change of discipline or language forces a new query. If a re-read after
// forgetRuleBookTexts fails, the old list is kept and the method returns true; if the query after
// a discipline change fails, the cache is emptied and it returns false.
bool ACCompetitorSheet::readCatalogue()
{
    const DISZIPLINART diszi = competitor.getDisci();
    const QString language = currentLanguage().code;
    const bool sameDiszi = m_catalogueRead && m_catalogueDiszi == diszi;
    if (sameDiszi && !m_catalogueStale && m_catalogueLanguage == language)
        return true;
    ACFigureFilter filter;
    filter.discipline = diszi;
    ACFigureList read;
    if (!reglement->getUebungen(read, &filter)) {
        // The same exercises with the texts of before are better than none; another discipline's are none.
        if (!sameDiszi) {
            m_catalogue.clear();
            m_catalogueRead = false;
        }
        return sameDiszi;
    }
    m_catalogue = read;
    m_catalogueRead = true;
    m_catalogueStale = false;
    m_catalogueDiszi = diszi;
    m_catalogueLanguage = language;
    return true;
}

int ACCompetitorSheet::getDisciplineGroup() const
{
    // Discipline 1 maps to group 0 and every other discipline to group 2, which getAgeClasses
    // tests.
    return competitor.getDisci() == 1 ? 0 : 2;
}

int ACCompetitorSheet::getMaxFigures()
{
    if (!hasRulebook(reglement))
        return ACFigureIdList::SlotCount;
    const int most = reglement->getMaxUebungen(competitor.getDisci(), competitor.getAgeClass());
    // A held rule book gives no limit: every slot stays open, as without a rule book.
    return most < 0 && reglement->failedOnLock() ? int(ACFigureIdList::SlotCount) : most;
}

int ACCompetitorSheet::getAthletes(TuvoDBList<ExpandedAthlete> &list, int which, bool upperSurnames)
{
    team.getAthletes(list, which, upperSurnames);
    return 0;
}

QString ACCompetitorSheet::getTeamName(const ACCompetitorData &c, bool keepNumber, bool *hasNumber)
{
    // The sheet's own entry reuses its team; any other entry builds a short-lived ACTeam just for
    // the name.
    if (c == competitor)
        return team.makeTeamName(keepNumber, hasNumber);
    ACTeam other(db, reglement, c);
    return other.makeTeamName(keepNumber, hasNumber);
}

void ACCompetitorSheet::getAgeClasses(QList<TuvoDBString> &list)
{
    list.clear();
    QList<Altersklasse> classes;
    team.getAgeClasses(classes, competitionDate(), 0);
    Geschlecht gender = team.getGender(0);
    if (gender == 3)
        gender = 1;
    // Gender 2 gets the female name, and gender 1 gets the open name. In group 2 any gender other
    // than 1 gets the open name too, so gender 2 with class 4 lists the female name as 0x204, then
    // the open name as 0x104.
    for (const Altersklasse &ageClass : qAsConst(classes)) {
        if (gender == 2)
            list.append(TuvoDBString(ageClass.nameW, womenEntry + ageClass.klasse));
        if (gender == 1 || (getDisciplineGroup() == 2 && gender != 1))
            list.append(TuvoDBString(ageClass.name, openEntry + ageClass.klasse));
    }
}

// Otherwise the list is whatever readCatalogue left: the current texts, the previous texts after a
// failed re-read, or an empty list after a failed read for a new discipline.
const ACFigureList &ACCompetitorSheet::getReglementFigures()
{
    if (!hasRulebook(reglement)) {
        m_catalogue.clear();
        m_catalogueRead = false;
        return m_catalogue;
    }
    readCatalogue();
    return m_catalogue;
}

void ACCompetitorSheet::getFigures(ACFigureList &list)
{
    const ACFigureList &catalogue = getReglementFigures();
    list.clear();
    // The result has exactly one entry per slot, in slot order, with a cleared figure for an empty
    // slot or for a number that the catalogue lacks.
    for (int slot = 0; slot < ACFigureIdList::SlotCount; ++slot) {
        const ACFigureId number = competitor.figures.at(slot);
        const int index = number.isValid() ? catalogue.indexOf(number) : -1;
        if (index >= 0) {
            list.append(catalogue.at(index));
        } else {
            ACFigure empty;
            empty.clear();
            list.append(empty);
        }
    }
}

Punkte_t ACCompetitorSheet::getAufgestellt()
{
    if (competitor.figureListEmpty())
        return competitor.given;
    // Without the rule book's values (another program holds it) the stored points are the best known.
    if (hasRulebook(reglement) && !readCatalogue())
        return competitor.given;
    ACFigureList figures;
    getFigures(figures);
    double sum = 0.0;
    for (const ACFigure &figure : qAsConst(figures))
        sum += figure.value;
    // Rounded after scaling, ties to even: 0.29 points are 29, never 28.
    return static_cast<Punkte_t>(std::rint(sum * 100.0));
}

// Fills the print header from the team and the entry. Unknown best points, best date and start
// number become empty strings, the checksum prints as eight upper-case hex digits (0x1A2B gives
// 00001A2B), and the method always returns true.
bool ACCompetitorSheet::getHeader(SheetPrintHeader &header)
{
    header.clubs = team.getText(3);
    header.federations = team.getText(4);
    header.sheetName = competitor.name;
    const ACTeamData &data = competitor.team;
    header.bestPlace = data.bestPlace;
    header.bestPoints = data.bestValue != 0 ? QString::fromLatin1(formatPunkte(data.bestValue)) : QString();
    // Older files wrote the start of the epoch for "no best".
    const bool knownDate = data.bestDate.isValid() && data.bestDate != QDate(1970, 1, 1);
    header.bestDate = knownDate ? data.bestDate.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    header.startNumber = competitor.startNumber > 0 ? QString::number(competitor.startNumber) : QString();
    header.checksum = QString::asprintf("%08X", competitor.figures.checksum());
    header.declaredPoints = QString::fromLatin1(formatPunkte(getAufgestellt()));
    header.competition = getCompetition();
    header.category = team.getDisciName() + QLatin1Char(' ') + team.getAgeClassName(competitionDate(), 0);
    return true;
}

void ACCompetitorSheet::addReportLine(int check, const QString &text)
{
    // Check 2 with the text "x" appends "02: x" followed by a line break.
    report += QString::asprintf("%02d: ", check) + text + QLatin1Char('\n');
}

// Clears only the given error bits but all of the report, so each check's report holds just its
// own lines until testAll collects it. With tested false, the bits stay untested until judgeCount
// sets them.
void ACCompetitorSheet::beginCheck(quint8 bits, bool tested)
{
    errorFlags &= quint8(~bits);
    if (tested)
        testedFlags |= bits;
    else
        testedFlags &= quint8(~bits);
    report.clear();
}

void ACCompetitorSheet::addError(int check, const QString &text)
{
    // The error bit is 1 shifted by the check number, so check 2 sets 0x04; the Check constants
    // that the tests read must match these bits.
    errorFlags |= quint8(1u << check);
    addReportLine(check, text);
}

bool ACCompetitorSheet::testAll(bool handwertung)
{
    // The checks ask the rule book a dozen things: whether another program changed it is asked once.
    const ReglementDB::Round round(reglement);
    // All bits start cleared, so the result reflects only the checks run here. Hand scoring runs
    // only the athlete and age check. The report is saved after each check because the next
    // beginCheck clears it.
    errorFlags = 0;
    testedFlags = 0;
    QString all;
    testAthletesAndAge();
    all += report;
    if (!handwertung) {
        testFigures();
        all += report;
        testTransitions();
        all += report;
        testTurnsOnSpot();
        all += report;
        testSeparate();
        all += report;
    }
    report = all;
    return errorFlags == 0;
}

bool ACCompetitorSheet::testAndSave()
{
    // An entry that fails any check is never saved, and neither is one on a sheet without a
    // database. An entry with a positive ID is updated; otherwise success means the insert left a
    // positive ID in the entry.
    if (!testAll(false) || !db)
        return false;
    if (competitor.ID > 0)
        return db->updateCompetitor(competitor);
    db->insertACCompetitor(competitor);
    return competitor.ID > 0;
}

int ACCompetitorSheet::getFirstBlockCount()
{
    // Only discipline 2 has blocks. The whole figure check runs just for blockGap, and it also
    // replaces the report and the figure flags.
    if (competitor.getDisci() != 2)
        return 0;
    testFigures();
    return blockGap;
}

bool ACCompetitorSheet::testAthletesAndAge()
{
    const quint8 bits = CheckAthletes | CheckAgeClass;
    beginCheck(bits, true);
    const QDate date = competitionDate();
    // Age classes that another program's lock kept in the rule book are no fault of the line-up.
    const TuvoLockWatch book(reglement);

    // Team errors go to the report under check 0 and set the athletes bit only if there is at
    // least one line. A missing age class counts as an error only when no lock held the rule book.
    if (!team.isValid(date, 0)) {
        const QStringList lines = messageLines(team.getTeamErrors());
        if (!lines.isEmpty())
            errorFlags |= CheckAthletes;
        for (const QString &line : lines)
            addReportLine(0, line);
        if (team.getAgeClass(date, 0) == 0 && !book.metLock())
            errorFlags |= CheckAgeClass;
    }

    // A Startgemeinschaft gets the club -1; any other line-up gets its first club, or 0 if it has
    // none. A changed club is written into the entry and announced.
    int club = 0;
    if (team.isStartgemeinschaft()) {
        if (!isStartgemeinschaftAllowed(competitor.getDisci()))
            addError(0, tr("Startgemeinschaften sind nicht erlaubt"));
        club = -1;
    } else {
        const QList<int> clubs = team.getClubIds(0);
        club = clubs.isEmpty() ? 0 : clubs.first();
    }
    if (club != competitor.getClubID()) {
        competitor.clubID = club;
        emit clubChanged(club);
    }

    // The stored class follows the line-up as it stands today, substitutes included.
    const AK ak = team.getAgeClass(TimeSource::currentDate(), 2);
    const bool bookHeld = book.metLock();
    // While the book is held, the entry keeps its stored class rather than one computed from a
    // read that the lock may have held back.
    if (!bookHeld && ak != competitor.getAgeClass()) {
        competitor.setAgeClass(ak);
        emit ageClassChanged(competitor.getAgeClass());
    }

    Geschlecht gender = team.getGender(0);
    if (gender == 3)
        gender = 1;
    if (gender != competitor.getGender())
        competitor.setGender(gender);

    if (bookHeld) {
        // The sheet keeps its class; the classes are read again at the next check.
        team.forgetAgeClasses();
        refuseCheck(1, book.refusalText());
    } else {
        // Age errors become report lines under check 1 but set no error bit.
        for (const QString &line : messageLines(team.getAgeErrors()))
            addReportLine(1, line);
    }

    qCDebug(zelmoSheets).noquote() << "ACCompetitorSheet::testAthletesAndAge()" << report;
    return (errorFlags & bits) == 0;
}

bool ACCompetitorSheet::testFigures()
{
    beginCheck(CheckFigures, true);
    blockGap = 0;
    int two = 0;
    int one = 0;
    // The order check needs no rule book; it also counts the filled slots on each side for
    // checkFigureCounts.
    checkFigureOrder(two, one);
    if (!hasRulebook(reglement))
        return (errorFlags & CheckFigures) == 0;
    // What the order gave stands whatever the rule book says.
    const quint8 orderErrors = errorFlags;
    const QString orderReport = report;
    const TuvoLockWatch book(reglement);
    // readRuleBook fills the catalogue that rulebookPoints reads; if it fails, its refusal text
    // becomes this check's error.
    QString refusal = readRuleBook() ? QString() : m_ruleBookRefusal;
    if (refusal.isEmpty()) {
        checkFigureCounts(two, one);
        const double points = rulebookPoints();
        if (!book.metLock()) {
            // The entry's given points are replaced by the book's sum only when no lock was met at
            // any point in this check.
            competitor.setGivenPoints(points);
            return (errorFlags & CheckFigures) == 0;
        }
        refusal = book.refusalText();
    }
    // Limits and values the book did not give are no check: the sheet keeps its declared points.
    errorFlags = orderErrors;
    report = orderReport;
    refuseCheck(figureCheck, refusal);
    return false;
}

void ACCompetitorSheet::refuseCheck(int check, const QString &refusal)
{
    // Refusing check 2 clears tested bit 0x04 and sets error bit 0x04, so the check counts as
    // failed and untested at once.
    testedFlags &= quint8(~(1u << check));
    addError(check, refusal);
}

void ACCompetitorSheet::addRuleBookError(int check)
{
    // A failure caused by a lock is refused with the book's refusal text; any other failure
    // becomes a plain database error.
    if (reglement->failedOnLock())
        refuseCheck(check, reglement->refusalText());
    else
        addError(check, tr("Reglement-Database Fehler"));
}

void ACCompetitorSheet::checkFigureOrder(int &two, int &one)
{
    int numbers[ACFigureIdList::SlotCount];
    for (int i = 0; i < ACFigureIdList::SlotCount; ++i)
        numbers[i] = competitor.figures.at(i).number();

    enum Side { None, TwoBicycles, OneBicycle };
    Side kind = None;
    int gap = 0;
    bool afterFinal = false;
    // Slots are counted from 1 for the messages. gap counts the empty slots since the last filled
    // one, and kind holds the side of the last filled slot.
    for (int s = 1; s <= ACFigureIdList::SlotCount; ++s) {
        const int e = numbers[s - 1];
        if (e == 0) {
            ++gap;
            continue;
        }
        const Side side = e <= lastTwoBicycleGroup ? TwoBicycles : OneBicycle;
        int &counter = side == TwoBicycles ? two : one;
        if (kind == None || kind == side) {
            ++counter;
            kind = side;
            if (afterFinal)
                addError(figureCheck, tr("Übung %1 nach der Schlußübung!").arg(s));
        } else {
            // The first change of side opens the second block of a pairs programme; any later one is wrong.
            if (counter == 0) {
                // With 1101, empty, empty, 2300, blockGap becomes 2 and no gap error is reported,
                // because gap is reset below before the gap test.
                blockGap = gap;
            } else if (side == TwoBicycles) {
                addError(figureCheck, tr("Übung %1 auf zwei Rädern '%2' nach Übung auf einem Rad.").arg(s).arg(e));
            } else {
                addError(figureCheck, tr("Übung %1 auf einem Rad '%2' nach Übung auf zwei Rädern.").arg(s).arg(e));
            }
            gap = 0;
            ++counter;
            kind = side;
        }
        // Only the filled slot just before counts, and the after-final error is raised only when
        // the side stays the same.
        afterFinal = finalExercises.contains(e);
        // With 1101, empty, 1102, slots 2 to 2 are reported as not defined; empty slots before the
        // first exercise are reported the same way.
        if (gap > 0)
            addError(figureCheck, tr("Übung %1 bis %2 nicht definiert").arg(s - gap).arg(s - 1));
        // Groups are compared, so 1101a and 1101b count as a repeat. Each slot reports only its
        // next repeat: a group in slots 1, 3 and 5 gives the pairs 1 + 3 and 3 + 5.
        for (int t = s + 1; t <= ACFigureIdList::SlotCount; ++t) {
            if (numbers[t - 1] == e) {
                addError(figureCheck, tr("Übungsgruppe '%1' mehrfach enthalten (%2 + %3)").arg(e).arg(s).arg(t));
                break;
            }
        }
        gap = 0;
    }
}

void ACCompetitorSheet::checkFigureCounts(int two, int one)
{
    const DISZIPLINART diszi = competitor.getDisci();
    int mostOnOne = 0;
    int fewestOnOne = 0;
    const int most = reglement->getMaxUebungen(diszi, competitor.getAgeClass(), &mostOnOne, &fewestOnOne);
    if (one + two > most)
        addError(figureCheck, tr("mehr als die erlaubten %1 Übungen definiert").arg(most));
    // Only discipline 2 checks the one-bicycle limits and requires at least one exercise on two
    // bicycles.
    if (diszi == 2) {
        if (one > mostOnOne)
            addError(figureCheck, tr("mehr als die erlaubten %1 Übungen auf einem Rad").arg(mostOnOne));
        if (one < fewestOnOne)
            addError(figureCheck, tr("weniger als die erforderlichen %1 Übungen auf einem Rad").arg(fewestOnOne));
        if (two == 0)
            addError(figureCheck, tr("keine Übungen auf zwei Rädern"));
    }
}

double ACCompetitorSheet::rulebookPoints()
{
    // Starts from the rule book's base points and adds the catalogue value of each filled slot; a
    // number missing from the catalogue adds nothing and is a figure error.
    double sum = getGrundpunktzahl(reglement);
    const ACFigureList &catalogue = getReglementFigures();
    for (int s = 1; s <= ACFigureIdList::SlotCount; ++s) {
        const ACFigureId number = competitor.figures.at(s - 1);
        if (!number.isValid())
            continue;
        const int index = catalogue.indexOf(number);
        if (index < 0)
            addError(figureCheck, tr("Nr %1: Übung '%2' nicht im Reglement").arg(s).arg(number.toString()));
        else
            sum += catalogue.at(index).value;
    }
    return sum;
}

bool ACCompetitorSheet::testTransitions()
{
    const int check = 3;
    beginCheck(CheckTransitions, true);
    // Without a rule book the check is left untested, noted in the report and passed.
    if (!hasRulebook(reglement)) {
        testedFlags &= quint8(~CheckTransitions);
        addReportLine(check, tr("Übergänge nicht getestet --- no Reglement-Database"));
        return true;
    }
    QList<RestrictedPassage> rules;
    if (!reglement->getRestrictedPassagesList(rules, competitor.getDisci())) {
        addRuleBookError(check);
        return false;
    }
    // A discipline without transition rules leaves the check untested.
    if (rules.isEmpty()) {
        testedFlags &= quint8(~CheckTransitions);
        return true;
    }
    // For each slot, the first rule with its exact number decides, and the next slot's group must
    // be in allowedNext. A rule for 1101a that allows 1102 passes 1102b in the next slot. A ruled
    // exercise in the last slot, or before an empty slot, always fails.
    for (int s = 1; s <= ACFigureIdList::SlotCount; ++s) {
        const ACFigureId number = competitor.figures.at(s - 1);
        for (const RestrictedPassage &rule : qAsConst(rules)) {
            if (rule.number != number)
                continue;
            const int next = s < ACFigureIdList::SlotCount ? competitor.figures.at(s).number() : 0;
            if (next == 0 || !rule.allowedNext.contains(next)) {
                addError(check, tr("Übung %1 '%2' --- keine/falsche Folgeübung").arg(s).arg(number.toString()));
            }
            break;
        }
    }
    return (errorFlags & CheckTransitions) == 0;
}

bool ACCompetitorSheet::testTurnsOnSpot()
{
    const int check = 4;
    beginCheck(CheckTurnsOnSpot, false);
    if (!hasRulebook(reglement)) {
        addReportLine(check, tr("Standdrehungen nicht getestet --- no Reglement-Database"));
        return true;
    }
    QList<int> groups;
    const int allowed = reglement->getTurnsOnSpotList(groups, competitor.getDisci());
    int count = 0;
    for (int s = 0; s < ACFigureIdList::SlotCount; ++s) {
        // Turns on the spot count by group: 1101a and 1101b are both turns when 1101 is listed.
        const int number = competitor.figures.at(s).number();
        if (number != 0 && groups.contains(number))
            ++count;
    }
    return judgeCount(check, allowed, count, tr("mehr als die erlaubten %1 Standdrehungen").arg(allowed));
}

bool ACCompetitorSheet::testSeparate()
{
    const int check = 5;
    beginCheck(CheckSeparate, false);
    if (!hasRulebook(reglement)) {
        addReportLine(check, tr("Einzeln nicht getestet --- no Reglement-Database"));
        return true;
    }
    QList<ACFigureId> numbers;
    const int allowed = reglement->getSeparateList(numbers, competitor.getDisci());
    int count = 0;
    for (int s = 0; s < ACFigureIdList::SlotCount; ++s) {
        // Single exercises count by their exact number, letters included.
        const ACFigureId number = competitor.figures.at(s);
        if (number.isValid() && numbers.contains(number))
            ++count;
    }
    return judgeCount(check, allowed, count, tr("mehr als die erlaubten %1 Einzel Übungen").arg(allowed));
}

// If allowed is 2 and 3 are counted, the error is set. If allowed is 0, the check stays untested
// and passes. If allowed is negative, the check is first marked tested, then addRuleBookError
// either refuses it, which leaves it untested again, or adds a database error.
bool ACCompetitorSheet::judgeCount(int check, int allowed, int count, const QString &tooMany)
{
    const quint8 bit = quint8(1u << check);
    // A book without a count for the discipline leaves the check untested.
    if (allowed != 0)
        testedFlags |= bit;
    if (allowed > 0 && count > allowed)
        addError(check, tooMany);
    else if (allowed < 0)
        addRuleBookError(check);
    return (errorFlags & bit) == 0;
}
