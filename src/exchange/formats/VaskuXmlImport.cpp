/*
 * Reads an entry list whose root holds Starter elements, a responsible contact, the reporting
 * club, the event and a main version, and turns it into clubs, athletes, competitors and a
 * competition. readClubs, readAthletes and readCompetitors each walk every Starter, and clubs must
 * be read first, because the other two stop on an empty club list and fall back to clubs.first().
 * readInOnePass runs the three readings on one stream, Starter by Starter. When the reporting club
 * or a first club turns up only after athletes needed it, it remembers that and answers nullopt so
 * that a repeat run can use it from the start. reglementYear maps the main version to a rule-book
 * year.
 */
#include "exchange/formats/VaskuXmlImport.h"

#include "db/Competition.h"
#include "db/TuvoUtil.h"
#include "db/UciLicence.h"
#include "exchange/formats/EntryXmlFile.h"
#include "exchange/formats/ExchangeLog.h"
#include "exchange/formats/ImportProgress.h"

#include <QDebug>

namespace {

// A competitor rides with at most six regular athletes.
constexpr int MaxAthletes = 6;

QString wrongFormatText()
{
    // Passed to EntryXmlImport as the message for a file that lacks the expected form; it names
    // the other entry format the file most likely is.
    return VaskuXmlImport::tr("Die Datei enthält nicht das erwartete Datenformat.<br>Wahrscheinlich handelt es sich "
                              "um eine <b>ViLo XML</b> Meldung.");
}

bool isElement(const ListElement &element, const char *tag)
{
    return element.tag() == QLatin1String(tag);
}

// The federation's rule-book editions by their main version; versions before
// 8 all belong to the 2006 book, and the newest book stands for later ones.
int yearOfVersion(int version)
{
    static const int years[] = { 2008, 2011, 2012, 2012, 2014, 2016, 2017, 2020, 2021, 2022, 2025 };
    if (version <= 7)
        return 2006;
    if (version >= 19)
        return 2026;
    // Only versions 8 to 18 reach this line, which index the eleven entries; version 10 gives
    // years[2], 2012, the same as version 11.
    return years[version - 8];
}

} // namespace

// The root section is taken by its Starter children, and the other four sections are each taken as
// the element itself; Starter and Sportler are passed as the entry tags.
VaskuXmlImport::VaskuXmlImport(const QString &fileName)
    : EntryXmlImport(fileName, false,
        {
            { QStringLiteral("Kunstradmeldung"), EntryXmlFile::Take::Children, QStringLiteral("Starter") },
            { QStringLiteral("Verantwortlich"), EntryXmlFile::Take::Itself, QString() },
            { QStringLiteral("VereinMeldung"), EntryXmlFile::Take::Itself, QString() },
            { QStringLiteral("Wettbewerb"), EntryXmlFile::Take::Itself, QString() },
            { QStringLiteral("Hauptversion"), EntryXmlFile::Take::Itself, QString() },
        },
        { QStringLiteral("Starter"), QStringLiteral("Sportler") }, Root, QStringLiteral("VaskuXmlImport"),
        wrongFormatText())
{ }

VaskuXmlImport::~VaskuXmlImport() = default;

bool VaskuXmlImport::readClub(const ListElement &element, Club &club, const QString &fallbackName) const
{
    // Clearing first keeps nothing of an earlier club in the reused object.
    club.clear();
    club.setName(fallbackName);
    const QString starterClub = element.find(QStringLiteral("VereinStarter")).text();
    if (!starterClub.isEmpty()) {
        club.setName(starterClub);
        const QString federation = element.find(QStringLiteral("Verband")).text();
        if (!federation.isEmpty())
            club.Verband = federation;
    }
    // Name precedence: Verein overrides VereinStarter, which overrides the fallback, and Verband
    // is taken only together with a VereinStarter. For example, VereinStarter "A" with Verband "X"
    // and Verein "B" gives club B with Verband X. The result is false only when all three names
    // are empty.
    const QString name = element.find(QStringLiteral("Verein")).text();
    if (!name.isEmpty())
        club.setName(name);
    return !club.Name.isEmpty();
}

bool VaskuXmlImport::readClubs()
{
    if (!usable())
        return false;
    Club club;
    // Set anew on every run, before any club of a Starter falls back to it.
    reportingClubName.clear();
    // The contact is filled into club before addReportingClub, so the reporting club is added
    // together with it.
    readList({ Responsible, Reporting }, [&](int section, const ListElement &part) {
        if (section == Responsible)
            readContact(part, club.contact);
        else
            reportingClubName = part.text();
        return true;
    });
    addReportingClub(club);
    const bool read = readEachEntry(Root, [&](const ListElement &starter) {
        addClubsOf(starter, club);
        return true;
    });
    // False when the reading stopped or no club was found at all.
    return read && !clubs.isEmpty();
}

void VaskuXmlImport::addReportingClub(Club &club)
{
    if (reportingClubName.isEmpty())
        return;
    // reportingClubName takes club.Name after addClub, so later fallbacks in readClub use the name
    // as the club holds it.
    club.setName(reportingClubName);
    addClub(club);
    reportingClubName = club.Name;
}

void VaskuXmlImport::addClubsOf(const ListElement &starter, Club &club)
{
    for (const ListElement &child : starter.children()) {
        // Only Kopf and Sportler children can name a club; with a reporting club known, a child
        // without club elements still yields a club under the reporting name.
        if (isElement(child, "Kopf") || isElement(child, "Sportler")) {
            if (readClub(child, club, reportingClubName))
                addClub(club);
        }
    }
}

std::optional<bool> VaskuXmlImport::readInOnePass(bool again)
{
    // The records of the three readings, each as its reading keeps it; each Starter goes through the three in turn.
    // The reporting club and the list's first club are known to the readings one after the other before any
    // athlete: where the stream finds them too late, it runs again knowing them.
    if (!again) {
        // A first run forgets what an earlier run learned late, while a repeat run keeps it so
        // that the readings have it from the start.
        m_reportingAfterStarters.reset();
        m_firstClub.reset();
    }
    Club club;
    Club athleteClub;
    Athlete athlete;
    Athlete lateContact;
    ACCompetitorData competitor;
    int sequence = 1;
    bool startersBegun = false;
    bool contactAfterStarters = false;
    bool firstClubMissing = false;
    bool goesOn = true;
    std::optional<Club> firstAdded;
    Reading clubsReading;
    Reading athletesReading;
    Reading sheetsReading;
    // Whether this run already knew a reporting club found late; a late name found only in this
    // run leads to the nullopt answer below.
    const bool reportingKnown = m_reportingAfterStarters.has_value();
    reportingClubName = m_reportingAfterStarters.value_or(QString());
    const QStringList tags = { QStringLiteral("Sportler") };
    const bool read = readStreamed({ Responsible, Reporting, Root }, again, [&](int section, const ListElement &part) {
        if (section == Responsible) {
            // The contact is the reporting club's: one after the Starters is given to it at the end.
            contactAfterStarters = startersBegun;
            readContact(part, startersBegun ? lateContact : club.contact);
            return true;
        }
        if (section == Reporting) {
            // Before the first Starter the name is used at once; after it, only the first late
            // name is kept, for the next run.
            if (!startersBegun)
                reportingClubName = part.text();
            else if (!m_reportingAfterStarters)
                m_reportingAfterStarters = part.text();
            return true;
        }
        if (!startersBegun) {
            // At the first Starter, the reporting club enters the clubs, and then a first club
            // remembered from an earlier run does, before any athlete needs a club.
            startersBegun = true;
            addReportingClub(club);
            if (clubs.isEmpty() && m_firstClub)
                addClub(*m_firstClub);
        }
        // A cancel clears goesOn, which makes the run answer false instead of asking for another
        // run.
        if (!ImportProgress::goOn(ImportProgress::Entries))
            return goesOn = false;
        readingStep(clubsReading, [&] {
            addClubsOf(part, club);
            return true;
        });
        // The list's first club is captured once; it becomes m_firstClub when athletes had to wait
        // for a club.
        if (!firstAdded && !clubs.isEmpty())
            firstAdded = clubs.first();
        readingStep(athletesReading, [&] {
            // A Starter whose head names no club belongs to the list's first club, which a later one may name.
            if (clubs.isEmpty()) {
                firstClubMissing = true;
                return false;
            }
            const int starterClub = starterClubId(part, athleteClub);
            // An unknown club in a Starter's head stops the athletes' reading; starterClubId has
            // already set errorText.
            if (starterClub == 0)
                return false;
            addAthletesOf(part, tags, starterClub, athlete, athleteClub);
            return true;
        });
        // sequence is raised only when the step actually runs, so the competitors are numbered in
        // the order they are read.
        readingStep(sheetsReading, [&] { return readCompetitor(part, sequence++, competitor); });
        return true;
    });
    if (!goesOn || !usable())
        return false;
    // A failed stream read answers nullopt, like the two late finds below.
    if (!read)
        return std::nullopt;
    // With no Starter at all, the reporting club was never added inside the loop.
    if (!startersBegun)
        addReportingClub(club);
    if (m_reportingAfterStarters && !reportingKnown)
        return std::nullopt;
    // Athletes met before any club: the first club is stored and the run repeated, so they fall
    // back to it. An m_firstClub that is already set means this run was the repeat.
    if (firstClubMissing && !clubs.isEmpty() && !m_firstClub) {
        m_firstClub = firstAdded;
        return std::nullopt;
    }
    // A contact met after the Starters goes to clubs.first(), flagged as a contact, and only when
    // a reporting club was named.
    if (contactAfterStarters && !reportingClubName.isEmpty()) {
        clubs.first().contact = lateContact;
        clubs.first().contact.Attributes |= ATTRIBUTE_CONTACT;
    }
    // What the readings one after the other would end with: the clubs, the athletes when there are clubs, the
    // contact shared when both were read, and the sheets.
    tell(clubsReading);
    return endReadings(!clubsReading.stopped && !clubs.isEmpty(), athletesReading, sheetsReading);
}

void VaskuXmlImport::readContact(const ListElement &responsible, Athlete &contact) const
{
    for (const ListElement &child : responsible.children()) {
        const QString text = child.text();
        if (isElement(child, "VornameVerantwortlich"))
            contact.setVorname(text);
        else if (isElement(child, "NachnameVerantwortlich"))
            contact.setNachname(text);
        else if (isElement(child, "StrasseVerantwortlich"))
            contact.setStr(text);
        else if (isElement(child, "PLZVerantwortlich"))
            contact.setPLZ(text);
        else if (isElement(child, "OrtVerantwortlich"))
            contact.setOrt(text);
        else if (isElement(child, "TelefonVerantwortlich"))
            contact.setTel(text);
        else if (isElement(child, "FaxVerantwortlich"))
            contact.setFax(text);
        else if (isElement(child, "EmailVerantwortlich"))
            contact.setEmail(text);
    }
}

// Answers the id of the club that the first Kopf able to name one gives, which can be the
// reporting club through the fallback. It answers 0 with errorText set when findClubId does not
// know that club, and clubs.first()'s id when no Kopf names a club, so clubs must not be empty.
int VaskuXmlImport::starterClubId(const ListElement &starter, Club &club)
{
    // The head decides wherever it stands among the athletes, so an athlete
    // without club elements belongs to the same club in every pass.
    for (const ListElement &head : starter.children()) {
        if (!isElement(head, "Kopf"))
            continue;
        if (!readClub(head, club, reportingClubName))
            continue;
        const int id = findClubId(club);
        if (id == 0) {
            qCWarning(zelmoExchange) << "unknown Verein: " << club.Name;
            errorText = tr("unbekannter Verein");
        }
        return id;
    }
    return clubs.first().ID;
}

int VaskuXmlImport::ownClubId(const ListElement &athleteElement, Club &club)
{
    // Without a fallback name, an element that lacks club elements of its own gives 0.
    return readClub(athleteElement, club, QString()) ? findClubId(club) : 0;
}

bool VaskuXmlImport::readAthlete(const ListElement &element, Athlete &athlete) const
{
    // The answer is true only when the element names both a first and a last name or has a UCIId;
    // the other fields are taken when present but do not count on their own.
    athlete.clear();
    bool read = false;
    const ListElement &first = element.find(QStringLiteral("Vorname"));
    const ListElement &last = element.find(QStringLiteral("Nachname"));
    if (!first.isNull() && !last.isNull()) {
        athlete.setVorname(first.text());
        athlete.setNachname(last.text());
        read = true;
    }
    const ListElement &licence = element.find(QStringLiteral("UCIId"));
    if (!licence.isNull()) {
        assignLicence(athlete.Lizense, licence.text());
        read = true;
    }
    // Nation falls back to LKZ when Nation is missing or empty.
    QString nation = element.find(QStringLiteral("Nation")).text();
    if (nation.isEmpty())
        nation = element.find(QStringLiteral("LKZ")).text();
    if (!nation.isEmpty())
        athlete.setNation(nation);

    const ListElement &born = element.find(QStringLiteral("Gebdat"));
    if (!born.isNull()) {
        // Year, month and day; any other number of parts leaves the date unset.
        const QStringList parts = born.text().split(QLatin1Char('-'), Qt::SkipEmptyParts);
        if (parts.size() == 3)
            athlete.birthDate = QDate(leadingIntIn(parts.at(0)).value_or(0), leadingIntIn(parts.at(1)).value_or(0),
                leadingIntIn(parts.at(2)).value_or(0));
    }
    const ListElement &gender = element.find(QStringLiteral("Geschlecht"));
    if (!gender.isNull())
        athlete.gender = geschlechtFromString(gender.text());

    const ListElement &postcode = element.find(QStringLiteral("PLZ"));
    if (!postcode.isNull())
        athlete.setPLZ(postcode.text());
    const ListElement &town = element.find(QStringLiteral("Ort"));
    if (!town.isNull())
        athlete.setOrt(town.text());
    const ListElement &street = element.find(QStringLiteral("Strasse"));
    if (!street.isNull())
        athlete.setStr(street.text());
    const ListElement &phone = element.find(QStringLiteral("Telefon"));
    if (!phone.isNull())
        athlete.setTel(phone.text());
    const ListElement &mail = element.find(QStringLiteral("Email"));
    if (!mail.isNull())
        athlete.setEmail(mail.text());
    return read;
}

// Needs readClubs first; it stops at the first Starter whose head names an unknown club, and
// succeeds only when at least one athlete was gathered.
bool VaskuXmlImport::readAthletes()
{
    if (!usable())
        return false;
    if (clubs.isEmpty()) {
        errorText = tr("kein Verein gefunden");
        return false;
    }
    Athlete athlete;
    Club club;
    const QStringList tags = { QStringLiteral("Sportler") };
    const bool read = readEachEntry(Root, [&](const ListElement &starter) {
        const int starterClub = starterClubId(starter, club);
        if (starterClub == 0)
            return false;
        addAthletesOf(starter, tags, starterClub, athlete, club);
        return true;
    });
    return read && !athletes.isEmpty();
}

bool VaskuXmlImport::readCompetitors()
{
    if (!usable())
        return false;
    ACCompetitorData competitor;
    int sequence = 1;
    // Competitors are numbered from 1 in Starter order; the reading stops at the first Starter
    // that readCompetitor rejects.
    return readEachEntry(
        Root, [&](const ListElement &starter) { return readCompetitor(starter, sequence++, competitor); });
}

bool VaskuXmlImport::readCompetitor(const ListElement &starter, int sequence, ACCompetitorData &competitor)
{
    Athlete athlete;
    Club club;
    competitor.clear();
    // starterClubId falls back to clubs.first(), so an empty club list has to be refused before
    // it.
    if (clubs.isEmpty()) {
        errorText = tr("kein Verein gefunden");
        return false;
    }
    const int starterClub = starterClubId(starter, club);
    if (starterClub == 0)
        return false;
    competitor.clubID = starterClub;
    competitor.ID = sequence;
    int count = 0;

    for (const ListElement &child : starter.children()) {
        // A Kopf without Disziplin fails the whole Starter.
        if (isElement(child, "Kopf")) {
            if (!readCompetitorHead(child, competitor))
                return false;
            continue;
        }
        if (!isElement(child, "Sportler"))
            continue;
        const int lineUpClub = competitor.clubID;
        // lineUpAthleteId may change competitor.clubID; the debug line marks where it falls from a
        // club to 0.
        const int athleteId = lineUpAthleteId(child, starterClub, competitor, athlete, club);
        if (lineUpClub != 0 && competitor.clubID == 0)
            qCDebug(zelmoExchange, "------------ STARTGEMEINSCHAFT...........");
        // An athlete that cannot be resolved fails the whole Starter, even after earlier athletes
        // were set.
        if (athleteId == 0)
            return false;
        // Athletes past the sixth are logged and left out, and the competitor is still read.
        if (count < MaxAthletes)
            competitor.setAthlete(count++, athleteId);
        else
            qCWarning(zelmoExchange) << "Warning: to many Sportler for " << competitor.name;
    }

    if (!readExercises(starter, competitor))
        return false;
    return mergeCompetitor(competitor);
}

bool VaskuXmlImport::readCompetitorHead(const ListElement &head, ACCompetitorData &competitor)
{
    const ListElement &category = head.find(QStringLiteral("Disziplin"));
    if (category.isNull())
        return false;
    parseCategoryText(competitor, category.text());

    // The best values are reset first, so a reused competitor never keeps an earlier Starter's
    // best; points, date and place are then each taken on their own.
    competitor.team.bestDate = QDate();
    competitor.team.bestValue = 0;
    competitor.setPbPlace(QString());
    const ListElement &best = head.find(QStringLiteral("Bestleistung"));
    if (!best.isNull()) {
        const ListElement &points = best.find(QStringLiteral("PunkteBestleistung"));
        if (!points.isNull()) {
            competitor.team.bestValue = bestPoints(points.text());
        }
        const ListElement &date = best.find(QStringLiteral("DatumBestleistung"));
        if (!date.isNull())
            competitor.team.bestDate = parseDateText(date.text());
        const ListElement &place = best.find(QStringLiteral("OrtBestleistung"));
        if (!place.isNull())
            competitor.setPbPlace(place.text());
    }
    // A missing Startername leaves an empty name and does not fail the head.
    competitor.setName(head.find(QStringLiteral("Startername")).text());
    return true;
}

bool VaskuXmlImport::readExercises(const ListElement &starter, ACCompetitorData &competitor)
{
    const ListElement &list = starter.find(QStringLiteral("Uebungen"));
    for (const ListElement &exercise : list.children()) {
        if (!isElement(exercise, "Uebung"))
            continue;
        const ListElement &position = exercise.find(QStringLiteral("Reihenfolge"));
        if (position.isNull()) {
            errorText = tr("keine laufende Nummer");
            return false;
        }
        // Reihenfolge "3" gives slot 2; a value that leadingIntIn does not accept within 1 to
        // SlotCount becomes 0, so slot -1, which is refused.
        const int slot = leadingIntIn(position.text(), 1, ACFigureIdList::SlotCount).value_or(0) - 1;
        if (slot < 0) {
            errorText = tr("ungültige Übungsanzahl");
            return false;
        }
        // Two exercises for one slot are refused rather than the later one replacing the earlier.
        if (!competitor.getFigure(slot).isEmpty()) {
            errorText = tr("Übung doppelt definiert");
            return false;
        }
        const ListElement &number = exercise.find(QStringLiteral("Nr"));
        if (number.isNull()) {
            errorText = tr("keine Übungs Nummer");
            return false;
        }
        if (!competitor.setFigure(slot, number.text())) {
            qCDebug(zelmoExchange) << "exercise refused:" << slot << number.text();
            errorText = tr("ungültige Ügungsnummer");
            return false;
        }
    }
    // Aufgestellt is required even when the Starter lists no exercises.
    const ListElement &declared = starter.find(QStringLiteral("Aufgestellt"));
    if (declared.isNull()) {
        errorText = tr("keine aufgestellten Punkte");
        return false;
    }
    competitor.setGiven(parsePunkte(declared.text()));
    return true;
}

bool VaskuXmlImport::readCompetition(Competition &competition)
{
    // Only the Event part is read; errorText receives the reason when that part cannot be read.
    return usable()
        && m_list.readOnePart(
            Event, [&](const ListElement &event) { return readEvent(event, competition); }, errorText);
}

bool VaskuXmlImport::readEvent(const ListElement &event, Competition &competition) const
{
    // Each part is read only when the one before it is there; what was read stays.
    const ListElement &name = event.find(QStringLiteral("Wettbewerbsname"));
    if (name.isNull())
        return false;
    competition.Name = name.text();
    const ListElement &place = event.find(QStringLiteral("Wettbewerbsort"));
    if (place.isNull())
        return false;
    competition.Ort = place.text();
    const ListElement &organiser = event.find(QStringLiteral("Veranstalter"));
    if (organiser.isNull())
        return false;
    competition.Veranstalter = organiser.text();
    const ListElement &date = event.find(QStringLiteral("Wettbewerbsdatum"));
    if (date.isNull())
        return false;
    // Only the form yyyy-MM-dd is accepted; any other form leaves an invalid date and false, with
    // name, place and organiser already set.
    competition.Datum = QDate::fromString(date.text(), QStringLiteral("yyyy-MM-dd"));
    return competition.Datum.isValid();
}

int VaskuXmlImport::reglementYear()
{
    QString version;
    bool found = false;
    if (usable()) {
        // When several versions appear, the last one read wins.
        readList({ MainVersion }, [&](int, const ListElement &part) {
            version = part.text();
            found = true;
            return true;
        });
    }
    // A version too large for a number is read as one that is no number.
    const int year = found ? yearOfVersion(leadingIntIn(version).value_or(0)) : 2017;
    qCDebug(zelmoExchange) << "Reglement-Version: " << version << " --> " << year;
    return year;
}
