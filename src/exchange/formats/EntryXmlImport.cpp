#include "exchange/formats/EntryXmlImport.h"

#include "db/Person.h"
#include "db/TuvoWait.h"
#include "exchange/formats/ExchangeLog.h"
#include "exchange/formats/ImportProgress.h"

#include <QDebug>

#include <utility>

EntryXmlImport::EntryXmlImport(const QString &fileName, bool compressed, QVector<EntryXmlFile::Section> sections,
    QStringList entryTags, int root, QString title, QString wrongFormat)
    : MeldeImporter(fileName)
    , m_list(fileName, compressed, std::move(sections), std::move(entryTags))
    , m_root(root)
    , m_title(std::move(title))
    , m_wrongFormat(std::move(wrongFormat))
{
    // Nothing is read here: the list is looked through by its first read, which shows how far it is. A file
    // that cannot be opened is told at once.
    if (!m_list.isOpen())
        usable();
}

EntryXmlImport::~EntryXmlImport() = default;

bool EntryXmlImport::readAll()
{
    // What every run begins with: a run that must go again leaves no trace of what it read.
    const TuvoDBList<ACCompetitorData> before = competitors;
    const QString error = errorText;
    m_toldByTheLook.reset();
    // The first run, then one that knows the places, and one that knows where a reading stopped as well.
    for (const bool again : { false, true, true }) {
        competitors = before;
        // The syntax error the first look told stays told: the second finds the list looked through.
        errorText = m_toldByTheLook.value_or(error);
        clubs.clear();
        athletes.clear();
        if (const std::optional<bool> read = readInOnePass(again)) {
            // A list that may not be read leaves no records, whatever its look handed over before it found why.
            if (!*read && !TuvoWait::endingFromOutside() && !ImportProgress::stoppedByUser() && !usable()) {
                clubs.clear();
                athletes.clear();
                competitors = before;
            }
            return *read;
        }
        // The program's end or the user's stop came on the way: what was built is left where it is, since freeing
        // it would only delay the end, and the look tells why the list was not read.
        if (TuvoWait::endingFromOutside() || ImportProgress::stoppedByUser()) {
            usable();
            return false;
        }
    }
    // The last run knows all the ones before found: only a list changed between them ends here.
    qCWarning(zelmoExchange) << "entry list changed while it was read:" << fileName;
    clubs.clear();
    athletes.clear();
    competitors = before;
    errorText = tr("Die Meldedatei wurde während des Lesens geändert.");
    return false;
}

bool EntryXmlImport::readStreamed(const QVector<int> &sections, bool again, const EntryXmlFile::Taker &taker)
{
    bool exact = false;
    m_list.stream(sections, taker, again, exact);
    const QString before = errorText;
    const bool readable = usable();
    if (errorText != before)
        m_toldByTheLook = errorText;
    return readable && exact;
}

void EntryXmlImport::readingStep(Reading &reading, const std::function<bool()> &step)
{
    if (reading.stopped)
        return;
    // A null text marks what the step puts into errorText: each reading's reason is its own.
    const QString kept = errorText;
    errorText = QString();
    if (!step())
        reading.stopped = true;
    if (!errorText.isNull())
        reading.told = errorText;
    errorText = kept;
}

void EntryXmlImport::tell(const Reading &reading)
{
    if (reading.told)
        errorText = *reading.told;
}

bool EntryXmlImport::endReadings(bool clubsRead, const Reading &athletesReading, const Reading &sheetsReading)
{
    bool athletesRead = false;
    if (clubsRead) {
        tell(athletesReading);
        athletesRead = !athletesReading.stopped && !athletes.isEmpty();
    } else if (errorText.isEmpty()) {
        errorText = noClubFound();
    }
    if (clubsRead && athletesRead)
        giveFirstContact();
    tell(sheetsReading);
    return !sheetsReading.stopped;
}

bool EntryXmlImport::usable()
{
    return m_list.readable(m_root, m_title, m_wrongFormat, errorText);
}

bool EntryXmlImport::readList(const QVector<int> &sections, const EntryXmlFile::Taker &taker)
{
    return m_list.read(sections, taker, errorText);
}

bool EntryXmlImport::readEachEntry(int section, const std::function<bool(const ListElement &entry)> &read)
{
    bool goesOn = true;
    const bool passed = readList({ section }, [&](int, const ListElement &entry) {
        // A long list takes seconds to read: the program's end does not wait for it, nothing was taken over yet.
        if (!ImportProgress::goOn(ImportProgress::Entries))
            return goesOn = false;
        if (!read(entry))
            return goesOn = false;
        return true;
    });
    return passed && goesOn;
}

void EntryXmlImport::addAthletesOf(
    const ListElement &parent, const QStringList &tags, int entryClubId, Athlete &athlete, Club &club)
{
    for (const ListElement &child : parent.children()) {
        if (!tags.contains(child.tag()))
            continue;
        if (!readAthlete(child, athlete))
            continue;
        const int own = ownClubId(child, club);
        athlete.Verein = own != 0 ? own : entryClubId;
        addAthlete(athlete);
    }
}

int EntryXmlImport::lineUpAthleteId(
    const ListElement &element, int entryClubId, ACCompetitorData &competitor, Athlete &athlete, Club &club)
{
    if (!readAthlete(element, athlete)) {
        qCWarning(zelmoExchange, "inv. sportler");
        errorText = tr("nicht decodierbare Sporter data");
        return 0;
    }
    const int own = ownClubId(element, club);
    if (own != 0) {
        athlete.Verein = own;
        // A line-up from several clubs belongs to none of them.
        if (own != competitor.clubID)
            competitor.clubID = 0;
    } else {
        athlete.Verein = entryClubId;
    }
    const int athleteId = findAthleteId(athlete);
    if (athleteId == 0) {
        qCWarning(zelmoExchange) << "inv. sportler '" << Person::displayName(athlete) << "' Id=" << athlete.ID
                                 << "VereinID=" << athlete.Verein;
        errorText = tr("invalid Sporter reference");
    }
    return athleteId;
}
