/*
 * Turns the federation's registration XML into the importer's club, athlete and competitor lists,
 * plus competition data and a rule-book year. The constructor loads the file under a byte limit
 * and parses it into document, setting errorText on any failure. Each read method then walks the
 * parsed document from its root. readClubs has to run first: readAthletes and readCompetitors
 * refuse an empty club list and resolve club names through findClubId, and readClubs sets
 * reportingClubName. readCompetitors in turn resolves athletes through findAthleteId, so athletes
 * must be read before it. Each walk over Starter elements asks ImportProgress before every step
 * and gives up with false when told to stop.
 */
#include "exchange/VaskuXmlImport.h"

#include "db/Competition.h"
#include "db/LeftToTheEnd.h"
#include "db/TuvoUtil.h"
#include "db/UciLicence.h"
#include "exchange/EntryXmlFile.h"
#include "exchange/ExchangeLog.h"
#include "exchange/ImportProgress.h"
#include "exchange/XqzFormat.h"

#include <QDebug>

namespace {

// A competitor rides with at most six regular athletes.
constexpr int MaxAthletes = 6;

// Shifting right by 20 gives the limit in whole MiB, rounded down; for example, a limit of 20 971
// 520 bytes shows as 20.
QString tooLargeText()
{
    return VaskuXmlImport::tr("Die Datei ist zu groß für eine Meldedatei (höchstens %1 MiB).")
        .arg(MaxEntryListBytes >> 20);
}

// Used both when loading stopped early (ReadEnded) and when parsing stopped early (ParseEnded).
QString endingText()
{
    return VaskuXmlImport::tr("Das Programm wird beendet.");
}

// Given when the parser refuses the content and also when the parsed document has no
// Kunstradmeldung root.
QString wrongFormatText()
{
    return VaskuXmlImport::tr("Die Datei enthält nicht das erwartete Datenformat.<br>Wahrscheinlich handelt es sich "
                              "um eine <b>ViLo XML</b> Meldung.");
}

// The tag comparison is exact and case-sensitive, so "sportler" does not match "Sportler".
bool isElement(const QDomElement &element, const char *tag)
{
    return element.tagName() == QLatin1String(tag);
}

// The federation's rule-book editions by their main version; versions before
// 8 all belong to the 2006 book, and the newest book stands for later ones.
int yearOfVersion(int version)
{
    // Indexed by version minus 8, so the table covers versions 8 to 18. For example, version 12
    // gives years[4], 2014, and versions 10 and 11 both give 2012.
    static const int years[] = { 2008, 2011, 2012, 2012, 2014, 2016, 2017, 2020, 2021, 2022, 2025 };
    // A Hauptversion that is not a number arrives as 0 and lands here, as does any negative
    // version.
    if (version <= 7)
        return 2006;
    if (version >= 19)
        return 2026;
    return years[version - 8];
}

} // namespace

// Each load failure clears document and sets errorText, so the read methods that test
// document.isNull() stop at once; only a loaded file goes on to parse.
VaskuXmlImport::VaskuXmlImport(const QString &fileName) : MeldeImporter(fileName)
{
    QByteArray content;
    switch (EntryXmlFile::load(fileName, MaxEntryListBytes, content)) {
    case EntryXmlFile::NotOpened:
        errorText = tr("file couldn't be opened");
        document.clear();
        return;
    case EntryXmlFile::TooLarge:
        errorText = tooLargeText();
        document.clear();
        return;
    case EntryXmlFile::ReadEnded:
        errorText = endingText();
        document.clear();
        return;
    case EntryXmlFile::Loaded:
        break;
    }
    parse(content);
}

VaskuXmlImport::~VaskuXmlImport() = default;

// Refused, oversized and stopped parses return with errorText set, before the root check. A syntax
// error is only warned about, and whatever the parser built is still used.
void VaskuXmlImport::parse(const QByteArray &content)
{
    QString syntaxError;
    switch (EntryXmlFile::parse(content, document, syntaxError)) {
    case EntryXmlFile::Refused:
        errorText = wrongFormatText();
        return;
    case EntryXmlFile::TooManyNodes:
        errorText = tooLargeText();
        return;
    case EntryXmlFile::ParseEnded:
        errorText = endingText();
        return;
    case EntryXmlFile::SyntaxError:
        // The syntax message stays in errorText while reading goes on, unless the missing-root
        // check below replaces it.
        errorText = syntaxError;
        EntryXmlFile::showSyntaxWarning(QStringLiteral("VaskuXmlImport"), errorText);
        break;
    case EntryXmlFile::Parsed:
        break;
    }
    // A parsed document without the Kunstradmeldung root is of another format, so the format
    // message replaces any earlier text.
    if (root().isNull()) {
        errorText = wrongFormatText();
        // The search through a large document stops at the program's end: the end does not wait for its freeing.
        LeftToTheEnd::drop(document);
    }
}

QDomElement VaskuXmlImport::findElement(const QString &tag, const QDomNode &parent) const
{
    return EntryXmlFile::findElement(tag, parent);
}

// Looked up on every call, so every read method starts from the same element, whatever an earlier
// walk did.
QDomElement VaskuXmlImport::root() const
{
    return findElement(QStringLiteral("Kunstradmeldung"), document);
}

// Name precedence, lowest first: the fallback, then VereinStarter, then Verein. Verband is taken
// only together with VereinStarter and stays when Verein overrides the name. For example,
// VereinStarter "A" with Verband "X" plus Verein "B" yields club B with Verband X. club.clear()
// first keeps nothing from the previous element.
bool VaskuXmlImport::readClub(const QDomNode &element, Club &club, const QString &fallbackName) const
{
    club.clear();
    club.setName(fallbackName);
    const QString starterClub = findElement(QStringLiteral("VereinStarter"), element).text();
    if (!starterClub.isEmpty()) {
        club.setName(starterClub);
        const QString federation = findElement(QStringLiteral("Verband"), element).text();
        if (!federation.isEmpty())
            club.Verband = federation;
    }
    const QString name = findElement(QStringLiteral("Verein"), element).text();
    if (!name.isEmpty())
        club.setName(name);
    // With the empty fallback that ownClubId passes, this is false for an element that names no
    // club of its own.
    return !club.Name.isEmpty();
}

bool VaskuXmlImport::readClubs()
{
    if (document.isNull())
        return false;
    Club club;

    const QDomElement responsible = findElement(QStringLiteral("Verantwortlich"), document);
    // Unknown child tags are skipped. A later child with the same tag overwrites the value of an
    // earlier one.
    for (QDomElement child = responsible.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString text = child.text();
        Athlete &contact = club.contact;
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

    // Set anew on every run, before any club of a Starter falls back to it.
    reportingClubName.clear();
    const QString reporting = findElement(QStringLiteral("VereinMeldung"), document).text();
    // Without VereinMeldung no reporting club is added and reportingClubName stays empty, so a
    // head or athlete without club elements adds no club.
    if (!reporting.isEmpty()) {
        club.setName(reporting);
        addClub(club);
        reportingClubName = club.Name;
    }

    for (QDomElement starter = root().firstChildElement(QStringLiteral("Starter")); !starter.isNull();
         starter = starter.nextSiblingElement(QStringLiteral("Starter"))) {
        // A long list takes seconds to read: the program's end does not wait for it, nothing was taken over yet.
        if (!ImportProgress::goOn(ImportProgress::Entries))
            return false;
        for (QDomElement child = starter.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            // The reporting club is the fallback for both heads and athletes here, so an athlete
            // without club elements hands the reporting club to addClub again.
            if (isElement(child, "Kopf") || isElement(child, "Sportler")) {
                if (readClub(child, club, reportingClubName))
                    addClub(club);
            }
        }
    }
    // True once any club was added, the reporting club included.
    return !clubs.isEmpty();
}

int VaskuXmlImport::starterClubId(const QDomElement &starter, Club &club)
{
    // The head decides wherever it stands among the athletes, so an athlete
    // without club elements belongs to the same club in every pass.
    for (QDomElement head = starter.firstChildElement(QStringLiteral("Kopf")); !head.isNull();
         head = head.nextSiblingElement(QStringLiteral("Kopf"))) {
        // A head that names no club, with no reporting club to fall back to, is passed over for
        // the next Kopf.
        if (!readClub(head, club, reportingClubName))
            continue;
        const int id = findClubId(club);
        // findClubId gives 0 for a name not in the list. That 0 is returned, and both callers then
        // end their whole read with false.
        if (id == 0) {
            qCWarning(zelmoExchange) << "unknown Verein: " << club.Name;
            errorText = tr("unbekannter Verein");
        }
        return id;
    }
    // With no usable Kopf the first listed club is used. Both callers check that clubs is not
    // empty before calling.
    return clubs.first().ID;
}

// The empty fallback keeps an athlete without club elements from matching the reporting club, so
// callers use the Starter's club instead.
int VaskuXmlImport::ownClubId(const QDomElement &athleteElement, Club &club)
{
    return readClub(athleteElement, club, QString()) ? findClubId(club) : 0;
}

// Counts as read only when both name elements, or a UCIId, are present. An athlete with one name
// and no licence is unread, even though other fields were filled. Nation falls back to LKZ.
bool VaskuXmlImport::readAthlete(const QDomNode &element, Athlete &athlete) const
{
    athlete.clear();
    bool read = false;
    const QDomElement first = findElement(QStringLiteral("Vorname"), element);
    const QDomElement last = findElement(QStringLiteral("Nachname"), element);
    if (!first.isNull() && !last.isNull()) {
        athlete.setVorname(first.text());
        athlete.setNachname(last.text());
        read = true;
    }
    const QDomElement licence = findElement(QStringLiteral("UCIId"), element);
    if (!licence.isNull()) {
        assignLicence(athlete.Lizense, licence.text());
        read = true;
    }
    QString nation = findElement(QStringLiteral("Nation"), element).text();
    if (nation.isEmpty())
        nation = findElement(QStringLiteral("LKZ"), element).text();
    if (!nation.isEmpty())
        athlete.setNation(nation);

    const QDomElement born = findElement(QStringLiteral("Gebdat"), element);
    if (!born.isNull()) {
        // Year, month and day; any other number of parts leaves the date unset.
        const QStringList parts = born.text().split(QLatin1Char('-'), Qt::SkipEmptyParts);
        // For example, "2005-03-17" gives 2005, 3 and 17. A part without leading digits becomes 0,
        // which makes an invalid QDate instead of failing the read.
        if (parts.size() == 3)
            athlete.birthDate = QDate(leadingIntIn(parts.at(0)).value_or(0), leadingIntIn(parts.at(1)).value_or(0),
                leadingIntIn(parts.at(2)).value_or(0));
    }
    const QDomElement gender = findElement(QStringLiteral("Geschlecht"), element);
    if (!gender.isNull())
        athlete.gender = geschlechtFromString(gender.text());

    const QDomElement postcode = findElement(QStringLiteral("PLZ"), element);
    if (!postcode.isNull())
        athlete.setPLZ(postcode.text());
    const QDomElement town = findElement(QStringLiteral("Ort"), element);
    if (!town.isNull())
        athlete.setOrt(town.text());
    const QDomElement street = findElement(QStringLiteral("Strasse"), element);
    if (!street.isNull())
        athlete.setStr(street.text());
    const QDomElement phone = findElement(QStringLiteral("Telefon"), element);
    if (!phone.isNull())
        athlete.setTel(phone.text());
    const QDomElement mail = findElement(QStringLiteral("Email"), element);
    if (!mail.isNull())
        athlete.setEmail(mail.text());
    return read;
}

// Every kept athlete gets its own listed club, or else its Starter's club. A Sportler without a
// name pair or licence is skipped silently. A Starter whose head names an unlisted club ends the
// whole read with false.
bool VaskuXmlImport::readAthletes()
{
    if (document.isNull())
        return false;
    if (clubs.isEmpty()) {
        errorText = tr("kein Verein gefunden");
        return false;
    }
    Athlete athlete;
    Club club;
    for (QDomElement starter = root().firstChildElement(QStringLiteral("Starter")); !starter.isNull();
         starter = starter.nextSiblingElement(QStringLiteral("Starter"))) {
        if (!ImportProgress::goOn(ImportProgress::Entries))
            return false;
        const int starterClub = starterClubId(starter, club);
        if (starterClub == 0)
            return false;
        for (QDomElement child = starter.firstChildElement(QStringLiteral("Sportler")); !child.isNull();
             child = child.nextSiblingElement(QStringLiteral("Sportler"))) {
            if (!readAthlete(child, athlete))
                continue;
            const int own = ownClubId(child, club);
            athlete.Verein = own != 0 ? own : starterClub;
            addAthlete(athlete);
        }
    }
    return !athletes.isEmpty();
}

// Makes one competitor per Starter, with IDs numbered from 1 in file order. sequence advances only
// after mergeCompetitor accepts an entry, and any failure returns false at once.
bool VaskuXmlImport::readCompetitors()
{
    if (document.isNull())
        return false;
    ACCompetitorData competitor;
    Athlete athlete;
    Club club;
    int sequence = 1;
    for (QDomElement starter = root().firstChildElement(QStringLiteral("Starter")); !starter.isNull();
         starter = starter.nextSiblingElement(QStringLiteral("Starter"))) {
        if (!ImportProgress::goOn(ImportProgress::Entries))
            return false;
        competitor.clear();
        // clubs does not change inside the loop. The check guards the clubs.first() fallback in
        // starterClubId.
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

        // Children are handled in document order. Every Kopf is read, so with several heads the
        // last one sets the name and best result.
        for (QDomElement child = starter.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            if (isElement(child, "Kopf")) {
                if (!readCompetitorHead(child, competitor))
                    return false;
                continue;
            }
            if (!isElement(child, "Sportler"))
                continue;
            if (!readAthlete(child, athlete)) {
                qCWarning(zelmoExchange, "inv. sportler");
                errorText = tr("nicht decodierbare Sporter data");
                return false;
            }
            const int own = ownClubId(child, club);
            // For example, a starter club 5 with athletes of clubs 5 and 7 ends with clubID 0.
            // Once clubID is 0 it stays 0, and athletes without club elements leave it unchanged.
            if (own != 0) {
                athlete.Verein = own;
                // A line-up from several clubs belongs to none of them.
                if (own != competitor.clubID && competitor.clubID != 0) {
                    competitor.clubID = 0;
                    qCDebug(zelmoExchange, "------------ STARTGEMEINSCHAFT...........");
                }
            } else {
                athlete.Verein = starterClub;
            }
            // The athlete has to be in the list already from readAthletes; a miss ends the whole
            // read.
            const int athleteId = findAthleteId(athlete);
            if (athleteId == 0) {
                qCWarning(zelmoExchange) << "inv. sportler '" << Person::displayName(athlete) << "' Id=" << athlete.ID
                                         << "VereinID=" << athlete.Verein;
                errorText = tr("invalid Sporter reference");
                return false;
            }
            // Athletes past the sixth are still resolved but get no slot; count fills slots 0 to 5
            // in order.
            if (count < MaxAthletes)
                competitor.setAthlete(count++, athleteId);
            else
                qCWarning(zelmoExchange) << "Warning: to many Sportler for " << competitor.name;
        }

        // Read after all athletes. A Starter without valid exercises or without Aufgestellt fails
        // the whole read.
        if (!readExercises(starter, competitor))
            return false;
        if (!mergeCompetitor(competitor))
            return false;
        ++sequence;
    }
    return true;
}

// Fails only when Disziplin is missing. The best result, date and place are reset first, so a Kopf
// without Bestleistung keeps no values from an earlier head. A missing Startername leaves the name
// empty.
bool VaskuXmlImport::readCompetitorHead(const QDomElement &head, ACCompetitorData &competitor)
{
    const QDomElement category = findElement(QStringLiteral("Disziplin"), head);
    if (category.isNull())
        return false;
    parseCategoryText(competitor, category.text());

    competitor.team.bestDate = QDate();
    competitor.team.bestValue = 0;
    competitor.setPbPlace(QString());
    const QDomElement best = findElement(QStringLiteral("Bestleistung"), head);
    if (!best.isNull()) {
        const QDomElement points = findElement(QStringLiteral("PunkteBestleistung"), best);
        if (!points.isNull()) {
            competitor.team.bestValue = bestPoints(points.text());
        }
        const QDomElement date = findElement(QStringLiteral("DatumBestleistung"), best);
        if (!date.isNull())
            competitor.team.bestDate = parseDateText(date.text());
        const QDomElement place = findElement(QStringLiteral("OrtBestleistung"), best);
        if (!place.isNull())
            competitor.setPbPlace(place.text());
    }
    competitor.setName(findElement(QStringLiteral("Startername"), head).text());
    return true;
}

// Each Uebung goes to the slot its Reihenfolge names, counting from 1, so file order does not
// matter. For example, Reihenfolge 3 fills slot 2. Without Uebungen the loop runs zero times, and
// only Aufgestellt is required.
bool VaskuXmlImport::readExercises(const QDomElement &starter, ACCompetitorData &competitor)
{
    const QDomElement list = findElement(QStringLiteral("Uebungen"), starter);
    for (QDomElement exercise = list.firstChildElement(QStringLiteral("Uebung")); !exercise.isNull();
         exercise = exercise.nextSiblingElement(QStringLiteral("Uebung"))) {
        const QDomElement position = findElement(QStringLiteral("Reihenfolge"), exercise);
        if (position.isNull()) {
            errorText = tr("keine laufende Nummer");
            return false;
        }
        // Text that leadingIntIn does not accept as 1 to SlotCount becomes 0 through value_or,
        // which gives slot -1 and the error below.
        const int slot = leadingIntIn(position.text(), 1, ACFigureIdList::SlotCount).value_or(0) - 1;
        if (slot < 0) {
            errorText = tr("ungültige Übungsanzahl");
            return false;
        }
        // A filled slot means two Uebung elements claim the same position.
        if (!competitor.getFigure(slot).isEmpty()) {
            errorText = tr("Übung doppelt definiert");
            return false;
        }
        const QDomElement number = findElement(QStringLiteral("Nr"), exercise);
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
    const QDomElement declared = findElement(QStringLiteral("Aufgestellt"), starter);
    if (declared.isNull()) {
        errorText = tr("keine aufgestellten Punkte");
        return false;
    }
    competitor.setGiven(parsePunkte(declared.text()));
    return true;
}

bool VaskuXmlImport::readCompetition(Competition &competition)
{
    // Each part is read only when the one before it is there; what was read stays.
    const QDomElement event = findElement(QStringLiteral("Wettbewerb"), document);
    const QDomElement name = findElement(QStringLiteral("Wettbewerbsname"), event);
    if (name.isNull())
        return false;
    competition.Name = name.text();
    const QDomElement place = findElement(QStringLiteral("Wettbewerbsort"), event);
    if (place.isNull())
        return false;
    competition.Ort = place.text();
    const QDomElement organiser = findElement(QStringLiteral("Veranstalter"), event);
    if (organiser.isNull())
        return false;
    competition.Veranstalter = organiser.text();
    const QDomElement date = findElement(QStringLiteral("Wettbewerbsdatum"), event);
    if (date.isNull())
        return false;
    // Only the yyyy-MM-dd form is accepted. Any other form gives an invalid date, and the method
    // returns false with the other fields already set.
    competition.Datum = QDate::fromString(date.text(), QStringLiteral("yyyy-MM-dd"));
    return competition.Datum.isValid();
}

int VaskuXmlImport::reglementYear()
{
    const QDomElement version = findElement(QStringLiteral("Hauptversion"), document);
    // A version too large for a number is read as one that is no number.
    const int year = version.isNull() ? 2017 : yearOfVersion(leadingIntIn(version.text()).value_or(0));
    qCDebug(zelmoExchange) << "Reglement-Version: " << version.text() << " --> " << year;
    return year;
}
