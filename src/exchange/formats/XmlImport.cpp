/*
 * Reads entry lists in the layout XmlExporter writes: plain, or compressed for names ending in
 * xqz. The reading goes through the EntryXmlImport base, configured by the tag table in the
 * constructor. The base hands over sections (version, responsible person, entries, logos, event,
 * rule-book data, judgement blocks), and the read methods walk them with find, children, attribute
 * and text. Clubs, athletes and competitor sheets are read either in separate passes or together
 * in readInOnePass; an entry whose club cannot be found is refused. readCompetition, reglementYear
 * and readResults read the event, the rule-book year and the judgements on their own, and failures
 * leave a user-facing reason in errorText.
 */
#include "exchange/formats/XmlImport.h"

#include "competition/Wertung_t.h"
#include "db/Competition.h"
#include "db/TuvoUtil.h"
#include "db/TuvoWait.h"
#include "db/UciLicence.h"
#include "exchange/formats/EntryXmlFile.h"
#include "exchange/formats/ExchangeLog.h"
#include "exchange/formats/ImportProgress.h"

#include <QDebug>
#include <QFileInfo>

#include <cstring>

namespace {

// A logo of a club is a small picture; its text is not decoded beyond this.
constexpr int MaxLogoText = 4 * 1024 * 1024;

// Shown when the file lacks the expected layout; the text is translated in XmlImport's context.
QString wrongFormatText()
{
    return XmlImport::tr("Die Datei enthält nicht das erwartete Datenformat.<br>Wahrscheinlich handelt es sich um "
                         "eine <b>BDR/Vasku XML</b> Meldung.");
}

/** An attribute's number within [min, max]; 0 when it is missing, no number or beyond the range. */
int attributeInt(const ListElement &element, const QString &name, int min, int max)
{
    return leadingIntIn(element.attribute(name), min, max).value_or(0);
}

/** A number too large for any field: refused as such, not taken as the number its low bits name. */
bool beyondInt(const QString &text)
{
    return !leadingIntIn(text) && stringToInt64(text) != 0;
}

// The mark and tactical fields of a judgement hold one byte each.
constexpr int MaxByte = 255;

void copyName(char *field, const QString &text)
{
    // Names are stored as UTF-8 in the fixed char fields of a judgement record through toUtf8Buf.
    toUtf8Buf(field, text, 32);
}

} // namespace

// The second argument marks the file as compressed when its name ends in xqz, in any letter case.
XmlImport::XmlImport(const QString &fileName)
    : EntryXmlImport(fileName, fileName.endsWith(QLatin1String("xqz"), Qt::CaseInsensitive),
        {
            { QStringLiteral("Meldung"), EntryXmlFile::Take::Nothing, QString() },
            { QStringLiteral("Version"), EntryXmlFile::Take::Itself, QString() },
            { QStringLiteral("Verantwortlich"), EntryXmlFile::Take::Itself, QString() },
            { QStringLiteral("Startpositionen"), EntryXmlFile::Take::Children, QStringLiteral("Starter") },
            // A logo and what follows it, as far as it names a club: no part of the list is taken whole for nothing.
            { QStringLiteral("Logo"), EntryXmlFile::Take::Siblings, QString(), QStringLiteral("Verein") },
            { QStringLiteral("Wettkampf"), EntryXmlFile::Take::Itself, QString() },
            { QStringLiteral("Reglement"), EntryXmlFile::Take::Itself, QString() },
            { QStringLiteral("Programm"), EntryXmlFile::Take::Itself, QString() },
            { QStringLiteral("Release"), EntryXmlFile::Take::Itself, QString() },
            { QStringLiteral("Wertungsblatt"), EntryXmlFile::Take::Siblings, QStringLiteral("Wertungsblatt") },
        },
        { QStringLiteral("Starter"), QStringLiteral("Sportler"), QStringLiteral("Substitute") }, Meldung,
        QStringLiteral("XmlImport"), wrongFormatText())
{ }

XmlImport::~XmlImport() = default;

bool XmlImport::readClub(const ListElement &element, Club &club) const
{
    // Name and federation are cleared first because one Club object is reused for every entry. A
    // missing Verein then returns false without a stale name, and a missing Verband leaves the
    // federation empty.
    club.setName(QString());
    club.Verband.clear();
    const ListElement &name = element.find(QStringLiteral("Verein"));
    if (name.isNull())
        return false;
    club.setName(name.text());
    const ListElement &federation = element.find(QStringLiteral("Verband"));
    if (!federation.isNull())
        club.Verband = federation.text();
    return true;
}

int XmlImport::listedClubOf(const ListElement &starter, Club &club)
{
    // The club is looked up only when it was read. A missing or unknown club fails the entry and
    // puts a reason in errorText.
    const int id = readClub(starter, club) ? findClubId(club) : 0;
    if (id == 0) {
        qCWarning(zelmoExchange) << "unknown Verein: " << club.Name;
        errorText = tr("unbekannter Verein");
    }
    return id;
}

int XmlImport::ownClubId(const ListElement &element, Club &club)
{
    return readClub(element, club) ? findClubId(club) : 0;
}

bool XmlImport::readClubs()
{
    // clubs is rebuilt on every call, and an unusable file leaves it empty.
    clubs.clear();
    if (!usable())
        return false;
    Club club;
    bool read = true;
    // The person responsible first, then every club with that contact, then the logos of the clubs listed.
    const bool passed = readList({ Version, Responsible, Entries }, [&](int section, const ListElement &part) {
        switch (section) {
        case Version:
            qCDebug(zelmoExchange) << "XML-Version: " << part.text();
            return true;
        case Responsible:
            // The contact is stored in the reused club before any entry is added, so every club
            // added afterwards carries it.
            readContact(part, club.contact);
            return true;
        default:
            // A long list takes seconds to read: the program's end does not wait for it, nothing was taken over yet.
            if (!ImportProgress::goOn(ImportProgress::Entries))
                return read = false;
            // The assignment keeps the callback's own failure in read, apart from what readList
            // reports.
            return read = addClubsOf(part, club);
        }
    });
    // Logos are read only after all clubs, because each logo is matched to a club by name. A list
    // with no club at all also fails.
    return passed && read && readLogos() && !clubs.isEmpty();
}

bool XmlImport::addClubsOf(const ListElement &starter, Club &club)
{
    if (!readClub(starter, club)) {
        errorText = tr("Zuordnung des Vereins fehlgeschlagen.");
        return false;
    }
    // The entry's own club is added first, then the club of each Kopfdaten child that names one,
    // the form a joint start is written in.
    addClub(club);
    // Athletes of a line-up from several clubs name their own clubs.
    for (const ListElement &child : starter.find(QStringLiteral("Kopfdaten")).children()) {
        if (readClub(child, club))
            addClub(club);
    }
    return true;
}

bool XmlImport::readLogos()
{
    bool read = true;
    // Each logo goes through readLogo, which ignores logos naming no listed club, so only a stop
    // fails this reading.
    const bool passed = readList({ Logos }, [&](int, const ListElement &logo) {
        if (!ImportProgress::goOn(ImportProgress::Entries))
            return read = false;
        readLogo(logo);
        return true;
    });
    return passed && read;
}

std::optional<bool> XmlImport::readInOnePass(bool again)
{
    // The records of the three readings, each as its reading keeps it; each entry goes through the three in turn.
    // The athletes' reading follows a clubs' reading that stopped at none: after one that did, the stream runs
    // again without it, as the readings one after the other would have left the athletes out.
    if (!again)
        m_clubsStopped = false;
    Club club;
    Athlete athlete;
    Club entryClub;
    Club ownClub;
    ACCompetitorData competitor;
    int sequence = 1;
    bool entriesBegun = false;
    bool contactAfterEntries = false;
    bool goesOn = true;
    // clubsReading.stopped is checked after the pass. A fresh call resets m_clubsStopped, while a
    // repeated call keeps the value set by the previous pass, so the athletes' reading stays off.
    Reading clubsReading;
    Reading athletesReading;
    Reading sheetsReading;
    const bool read = readStreamed({ Version, Responsible, Entries }, again, [&](int section, const ListElement &part) {
        switch (section) {
        case Version:
            qCDebug(zelmoExchange) << "XML-Version: " << part.text();
            return true;
        case Responsible:
            // Every club takes the contact: one after the entries is given to the clubs at the end.
            readContact(part, club.contact);
            // The flag is set only when the contact arrives after an entry, because clubs added
            // before that point lack the contact.
            contactAfterEntries = entriesBegun;
            return true;
        default:
            entriesBegun = true;
            // A long list takes seconds to read: the program's end does not wait for it.
            if (!ImportProgress::goOn(ImportProgress::Entries))
                return goesOn = false;
            readingStep(clubsReading, [&] { return addClubsOf(part, club); });
            // The athletes' reading is skipped once an earlier pass found the clubs' reading
            // stopped.
            if (!m_clubsStopped)
                readingStep(athletesReading, [&] { return addAthletesOfEntry(part, athlete, entryClub, ownClub); });
            // sequence grows with each call, numbering the sheets 1, 2, 3 in the order they are
            // read.
            readingStep(sheetsReading, [&] { return readCompetitor(part, sequence++, competitor); });
            return true;
        }
    });
    // A stop or an unusable file ends with false rather than with a request to run again.
    if (!goesOn || !usable())
        return false;
    if (!read)
        return std::nullopt;
    // The first pass whose clubs' reading stopped sets the flag and returns no answer, so the
    // stream runs again without the athletes. Example: entry 3 names no club, so the clubs'
    // reading stops and m_clubsStopped becomes true. The next call, with again true, leaves the
    // athletes out.
    if (clubsReading.stopped && !m_clubsStopped) {
        m_clubsStopped = true;
        return std::nullopt;
    }
    if (contactAfterEntries) {
        // Every listed club gets the contact, with ATTRIBUTE_CONTACT set on each.
        for (Club &listed : clubs) {
            listed.contact = club.contact;
            listed.contact.Attributes |= ATTRIBUTE_CONTACT;
        }
    }
    // What the readings one after the other would end with: the clubs with their logos, the athletes when the
    // clubs were read, the contact shared when both were, and the sheets.
    tell(clubsReading);
    // A logo names a club of the whole list: the logos are read once every club is.
    const bool clubsRead = !clubsReading.stopped && readLogos() && !clubs.isEmpty();
    // clubsRead needs a clubs' reading that did not stop, readable logos and at least one club.
    // Without them, a program end or a user stop returns false before endReadings runs.
    if (!clubsRead && (TuvoWait::endingFromOutside() || ImportProgress::stoppedByUser()))
        return false;
    if (!endReadings(clubsRead, athletesReading, sheetsReading))
        return false;
    // A lone sheet may take its start number from the file name.
    numberTheOneSheet();
    return !competitors.isEmpty();
}

void XmlImport::readContact(const ListElement &responsible, Athlete &contact) const
{
    for (const ListElement &child : responsible.children()) {
        const QString tag = child.tag();
        const QString text = child.text();
        if (tag == QLatin1String("Name")) {
            contact.setName(text);
        } else if (tag == QLatin1String("Strasse")) {
            contact.setStr(text);
        } else if (tag == QLatin1String("Ort")) {
            // Postcode and town are joined by "/"; a town may hold "/" itself.
            QStringList parts = text.split(QLatin1Char('/'));
            // Example: A/B/C gives postcode A and town B/C. A text without '/' becomes the town
            // and leaves the postcode as it was. Unknown child tags are ignored.
            if (parts.size() >= 2) {
                contact.setPLZ(parts.takeFirst());
                contact.setOrt(parts.join(QLatin1Char('/')));
            } else {
                contact.setOrt(text);
            }
        } else if (tag == QLatin1String("Telefon")) {
            contact.setTel(text);
        } else if (tag == QLatin1String("Fax")) {
            contact.setFax(text);
        } else if (tag == QLatin1String("Email")) {
            contact.setEmail(text);
        }
    }
}

void XmlImport::readLogo(const ListElement &logo)
{
    // A logo without a Verein attribute, or naming no club in the list, is ignored. The first club
    // with that name takes the logo.
    if (!logo.hasAttribute(QStringLiteral("Verein")))
        return;
    const QString name = logo.attribute(QStringLiteral("Verein"));
    for (Club &club : clubs) {
        if (club.Name != name)
            continue;
        const QString text = logo.text();
        // The size is checked before decoding, so a text longer than MaxLogoText characters is
        // skipped with a warning and never base64-decoded.
        if (text.size() > MaxLogoText) {
            qCWarning(zelmoExchange) << "XmlImport: logo of" << name << "skipped," << text.size() << "characters";
            return;
        }
        club.logo.setData(QByteArray::fromBase64(text.toLatin1()));
        qCDebug(zelmoExchange) << "Logo impoted" << club.Name;
        return;
    }
}

bool XmlImport::readAthlete(const ListElement &element, Athlete &athlete) const
{
    // found becomes true as soon as a name, a licence or a nation is present; gender and birth
    // date alone do not count.
    athlete.clear();
    bool found = false;
    const ListElement &first = element.find(QStringLiteral("Vorname"));
    const ListElement &last = element.find(QStringLiteral("Nachname"));
    // First and last name are used only when both are present; otherwise the single Name element
    // is taken.
    if (!first.isNull() && !last.isNull()) {
        athlete.setVorname(first.text());
        athlete.setNachname(last.text());
        found = true;
    } else {
        const ListElement &name = element.find(QStringLiteral("Name"));
        if (!name.isNull()) {
            athlete.setName(name.text());
            found = true;
        }
    }
    const ListElement &licence = element.find(QStringLiteral("Lizenznummer"));
    if (!licence.isNull()) {
        assignLicence(athlete.Lizense, licence.text());
        found = true;
    }
    const QString nation = element.find(QStringLiteral("Nation")).text();
    if (!nation.isEmpty()) {
        athlete.setNation(nation);
        found = true;
    }
    const ListElement &year = element.find(QStringLiteral("Jahrgang"));
    // Month and day default to 1 when Geb is missing. An attribute outside its range gives 0 and
    // so an invalid date. Jahrgang 0 also gives an invalid date, since QDate has no year 0.
    if (!year.isNull()) {
        int month = 1;
        int day = 1;
        const ListElement &born = element.find(QStringLiteral("Geb"));
        if (!born.isNull() && born.hasAttributes()) {
            if (born.hasAttribute(QStringLiteral("Monat")))
                month = attributeInt(born, QStringLiteral("Monat"), 0, 12);
            if (born.hasAttribute(QStringLiteral("Tag")))
                day = attributeInt(born, QStringLiteral("Tag"), 0, 31);
        }
        athlete.birthDate = QDate(leadingIntIn(year.text()).value_or(0), month, day);
    }
    const ListElement &gender = element.find(QStringLiteral("Geschlecht"));
    if (!gender.isNull())
        athlete.gender = geschlechtFromString(gender.text());
    return found;
}

bool XmlImport::readAthletes()
{
    if (!usable())
        return false;
    Athlete athlete;
    Club entryClub;
    Club ownClub;
    // Every entry goes through addAthletesOfEntry, and the result needs at least one athlete.
    const bool read = readEachEntry(
        Entries, [&](const ListElement &starter) { return addAthletesOfEntry(starter, athlete, entryClub, ownClub); });
    return read && !athletes.isEmpty();
}

bool XmlImport::addAthletesOfEntry(const ListElement &starter, Athlete &athlete, Club &entryClub, Club &ownClub)
{
    static const QStringList tags = { QStringLiteral("Sportler"), QStringLiteral("Substitute") };
    // The entry's listed club must be known. Each Sportler or Substitute in Kopfdaten is then
    // added with that club's ID.
    const int entryClubId = listedClubOf(starter, entryClub);
    if (entryClubId == 0)
        return false;
    addAthletesOf(starter.find(QStringLiteral("Kopfdaten")), tags, entryClubId, athlete, ownClub);
    return true;
}

bool XmlImport::readCompetitors()
{
    if (!usable())
        return false;
    ACCompetitorData competitor;
    int sequence = 1;
    const bool read = readEachEntry(
        Entries, [&](const ListElement &starter) { return readCompetitor(starter, sequence++, competitor); });
    if (!read)
        return false;
    numberTheOneSheet();
    return !competitors.isEmpty();
}

void XmlImport::numberTheOneSheet()
{
    if (competitors.size() != 1)
        return;
    // Example: a file named 345.xml holding one sheet without a start number gets start number
    // 345. A number outside 101 to 999, or a sheet with its own number, is left unchanged.
    const int number = leadingIntIn(QFileInfo(fileName).fileName()).value_or(0);
    qCDebug(zelmoExchange, "one starter, nr=%d", number);
    if (number >= 101 && number <= 999 && competitors.first().startNumber == 0)
        competitors.first().startNumber = number;
}

bool XmlImport::readCompetitor(const ListElement &starter, int sequence, ACCompetitorData &competitor)
{
    Athlete athlete;
    Club club;
    // The entry's club must be known before anything else is read; its ID becomes the sheet's club
    // and the sequence becomes the sheet's ID.
    const int entryClubId = listedClubOf(starter, club);
    if (entryClubId == 0)
        return false;
    // competitor is reused across entries and is cleared here, after the club check.
    competitor.clear();
    competitor.clubID = entryClubId;
    competitor.ID = sequence;

    const ListElement &header = starter.find(QStringLiteral("Kopfdaten"));
    if (!readCompetitorHeader(header, competitor))
        return false;
    qCDebug(zelmoExchange) << "got HeaderData for:" << competitor.name;

    for (const ListElement &child : header.children()) {
        const QString tag = child.tag();
        if (tag == QLatin1String("TeamName")) {
            competitor.team.setName(child.text());
            qCDebug(zelmoExchange) << "Teamname:" << child.text();
            continue;
        }
        if (tag == QLatin1String("TeamMail")) {
            competitor.team.Email = child.text();
            qCDebug(zelmoExchange) << "Team email:" << child.text();
            continue;
        }
        const bool substitute = tag == QLatin1String("Substitute");
        if (!substitute && tag != QLatin1String("Sportler"))
            continue;
        // Every Sportler or Substitute must resolve to an athlete ID; one that does not fails the
        // whole sheet.
        const int athleteId = lineUpAthleteId(child, entryClubId, competitor, athlete, club);
        if (athleteId == 0)
            return false;
        if (substitute)
            competitor.team.addSubstitute(athleteId);
        else
            competitor.team.addAthlete(athleteId);
    }

    if (!readExercises(starter, competitor))
        return false;
    return mergeCompetitor(competitor);
}

bool XmlImport::readCompetitorHeader(const ListElement &header, ACCompetitorData &competitor)
{
    const ListElement &gender = header.find(QStringLiteral("Geschlecht"));
    const ListElement &ageClass = header.find(QStringLiteral("AK"));
    // Gender and age class are used when both are present. Only when one of them is missing is
    // Disziplin parsed instead.
    if (!gender.isNull() && !ageClass.isNull()) {
        competitor.setGender(geschlechtFromString(gender.text()));
        const QString letter = ageClass.text().simplified();
        static const QString letters = QStringLiteral("DCBASJE");
        // Example: 'A' gives index 3 and so age class 4, and 'E' gives age class 7. '?' or a text
        // longer than one letter gives no index and fails the sheet.
        const int index = letter.size() == 1 ? letters.indexOf(letter.at(0)) : -1;
        if (index < 0) {
            if (letter.size() > 1)
                qCDebug(zelmoExchange) << "ungültie Altersklasse" << letter;
            // A sheet stored without age class is written with "?": the user learns which sheet lacks one.
            errorText
                = sheetLine(header) + tr("keine gültige Altersklasse (AK '%1')").arg(ageClass.text().toHtmlEscaped());
            return false;
        }
        competitor.setAgeClass(index + 1);
    } else {
        const ListElement &category = header.find(QStringLiteral("Disziplin"));
        if (category.isNull()) {
            qCDebug(zelmoExchange, "getNode( DISZI, failed");
            errorText = sheetLine(header) + tr("keine Disziplin und Altersklasse");
            return false;
        }
        parseCategoryText(competitor, category.text());
    }

    // The best performance is reset first, so a sheet without Bestleistung has no date, value or
    // place.
    competitor.team.bestDate = QDate();
    competitor.team.bestValue = 0;
    competitor.setPbPlace(QString());
    const ListElement &best = header.find(QStringLiteral("Bestleistung"));
    if (!best.isNull()) {
        const ListElement &points = best.find(QStringLiteral("Punkte"));
        if (!points.isNull()) {
            competitor.team.bestValue = bestPoints(points.text());
        }
        const ListElement &date = best.find(QStringLiteral("Datum"));
        if (!date.isNull()) {
            const QStringList parts = date.text().split(QLatin1Char('.'), Qt::SkipEmptyParts);
            int day = 1;
            int month = 1;
            int year = 1;
            // Three parts are day, month and year, two parts are month and year, one part is the
            // year, and missing day and month default to 1. A year still at 1 means nothing was
            // parsed, and the date stays null.
            if (parts.size() == 3) {
                day = parts.at(0).toInt();
                month = parts.at(1).toInt();
                year = parts.at(2).toInt();
            } else if (parts.size() == 2) {
                month = parts.at(0).toInt();
                year = parts.at(1).toInt();
            } else if (parts.size() == 1) {
                year = parts.at(0).toInt();
            }
            if (year != 1)
                competitor.team.bestDate = QDate(year, month, day);
        }
        const ListElement &place = best.find(QStringLiteral("Ort"));
        if (!place.isNull())
            competitor.setPbPlace(place.text());
    }

    competitor.setName(header.find(QStringLiteral("WBName")).text());

    const ListElement &number = header.find(QStringLiteral("Startnummer"));
    if (!number.isNull()) {
        bool ok = false;
        // A start number that is not a number becomes 0, the same as having none.
        competitor.startNumber = number.text().toInt(&ok);
        if (!ok)
            competitor.startNumber = 0;
        qCDebug(zelmoExchange, "StartNumber=%d ok=%d", competitor.startNumber, int(ok));
    }
    return true;
}

QString XmlImport::sheetLine(const ListElement &header) const
{
    return header.find(QStringLiteral("WBName")).text().toHtmlEscaped() + QStringLiteral("<br>");
}

bool XmlImport::readExercises(const ListElement &starter, ACCompetitorData &competitor)
{
    // Sheet names come from the file and enter HTML texts: escaped.
    const QString sheet = competitor.name.toHtmlEscaped() + QStringLiteral("<br>");
    const ListElement &sheetElement = starter.find(QStringLiteral("Wertungsbogen"));
    for (const ListElement &exercise : sheetElement.children()) {
        if (exercise.tag() != QLatin1String("Uebung"))
            continue;
        const ListElement &position = exercise.find(QStringLiteral("LaufendeNummer"));
        if (position.isNull()) {
            errorText = tr("keine laufende Nummer");
            return false;
        }
        // LaufendeNummer is 1-based, so 1 gives slot 0. A number outside 1 to SlotCount gives -1
        // and fails the sheet.
        const int slot = leadingIntIn(position.text(), 1, ACFigureIdList::SlotCount).value_or(0) - 1;
        if (slot < 0) {
            errorText = sheet + tr("ungültige Übungsanzahl");
            return false;
        }
        // Each slot may be filled only once; a second exercise for the same slot fails the sheet.
        if (!competitor.getFigure(slot).isEmpty()) {
            errorText = sheet + tr("Übung doppelt definiert");
            return false;
        }
        const ListElement &number = exercise.find(QStringLiteral("Uebungsnummer"));
        if (number.isNull()) {
            errorText = sheet + tr("keine Übungs Nummer");
            return false;
        }
        const QString text = number.text();
        // An empty exercise number leaves the slot empty without failing.
        if (text.isEmpty())
            continue;
        if (!competitor.setFigure(slot, text)) {
            errorText = sheet + tr("ungültige Ügungsnummer");
            qCDebug(zelmoExchange) << "decodeFigures failed:" << slot << text;
            return false;
        }
    }
    const ListElement &declared = starter.find(QStringLiteral("Aufgestellt"));
    if (declared.isNull()) {
        errorText = sheet + tr("keine aufgestellten Punkte");
        return false;
    }
    // Declared points are required and are read with parsePunkte, the reverse of the exporter's
    // formatting.
    competitor.setGiven(parsePunkte(declared.text()));
    return true;
}

bool XmlImport::readCompetition(Competition &competition)
{
    qCDebug(zelmoExchange, "XmlImport::ImportWettbewerb");
    // usable() is checked first; the event is then read from the single Wettkampf section.
    return usable()
        && m_list.readOnePart(
            Event, [&](const ListElement &event) { return readEvent(event, competition); }, errorText);
}

bool XmlImport::readEvent(const ListElement &event, Competition &competition) const
{
    // Name, Ort, Ausrichter and Datum are all required, checked in that order. The first missing
    // one returns false with the competition partly filled.
    const ListElement &name = event.find(QStringLiteral("Name"));
    if (name.isNull())
        return false;
    competition.Name = name.text();
    qCDebug(zelmoExchange) << "Wettkampf=" << competition.Name;
    const ListElement &place = event.find(QStringLiteral("Ort"));
    if (place.isNull())
        return false;
    competition.Ort = place.text();
    const ListElement &organiser = event.find(QStringLiteral("Ausrichter"));
    if (organiser.isNull())
        return false;
    competition.Veranstalter = organiser.text();
    const ListElement &date = event.find(QStringLiteral("Datum"));
    if (date.isNull())
        return false;
    // parseDate receives the text as UTF-8 bytes, and the result must be a valid date.
    competition.Datum = parseDate(date.text().toUtf8().constData());
    return competition.Datum.isValid();
}

int XmlImport::reglementYear()
{
    // Without an edition, the year is 2006.
    if (!usable() || !m_list.has(Edition))
        return 2006;
    QString edition;
    QString program;
    QString release;
    bool hasRelease = false;
    // Program, release and edition are gathered first; the year then comes from the edition,
    // parsed as a date.
    readList({ Program, Release, Edition }, [&](int section, const ListElement &part) {
        if (section == Edition) {
            edition = part.text();
        } else if (section == Program) {
            program = part.text();
        } else {
            release = part.text();
            hasRelease = true;
        }
        return true;
    });
    int year = parseDate(edition.toUtf8().constData()).year();
    // Sheets of this release were written against the 2012 rule book whatever
    // edition it named.
    if (program == QLatin1String("Zelmo") && hasRelease && release == QLatin1String("2.0.9.27"))
        year = 2012;
    qCDebug(zelmoExchange) << "Reglement-Version: " << edition << " --> " << year;
    return year;
}

bool XmlImport::readResults(PtrList<Wertung_t> &list)
{
    list.clear();
    // The list owns the records it holds and deletes them.
    list.setAutoDelete(true);
    if (usable()) {
        // The blocks of the first entry that has any; other nodes between them are no blocks.
        readList({ Blocks }, [&](int, const ListElement &block) {
            readBlock(block, list);
            return true;
        });
    }
    qCDebug(zelmoExchange, "%d Wertungen found!", list.size());
    return !list.isEmpty();
}

void XmlImport::readBlock(const ListElement &block, PtrList<Wertung_t> &list) const
{
    Wertung_t base;
    // The record is zeroed byte by byte, so every name, mark and tactical slot starts empty. Each
    // judgement then starts from a copy of this base.
    std::memset(&base, 0, sizeof base);
    const ListElement &chief = block.find(QStringLiteral("Obmann"));
    if (!chief.attribute(QStringLiteral("Name")).isEmpty()) {
        copyName(base.Obmann, chief.attribute(QStringLiteral("Name")));
        qCDebug(zelmoExchange, "Obmann='%s'", base.Obmann);
    }
    const ListElement &status = block.find(QStringLiteral("Status"));
    if (!status.isNull()) {
        static const QStringList states = { QString(), QStringLiteral("Aktiv"), QStringLiteral("Abgebrochen"),
            QString(), QStringLiteral("Abgeschlossen"), QStringLiteral("Attest"), QStringLiteral("Fehlt") };
        const QString text = status.text();
        // Only a named state counts: Aktiv gives 1, Abgebrochen 2, Abgeschlossen 4, Attest 5 and
        // Fehlt 6. An empty or unknown text leaves State at 0.
        const int state = text.isEmpty() ? -1 : states.indexOf(text);
        if (state > 0) {
            base.State = state;
            qCDebug(zelmoExchange) << "WertungsSate=" << text << " => " << state;
        } else {
            qCDebug(zelmoExchange) << "unknown WertungsSate=" << text;
        }
    }
    const ListElement &event = block.find(QStringLiteral("Wettkampf"));
    if (!event.attribute(QStringLiteral("Name")).isEmpty())
        qCDebug(zelmoExchange) << "Wettkampf=" << event.attribute(QStringLiteral("Name"));

    bool added = false;
    for (const ListElement &judgement : block.children()) {
        if (judgement.tag() != QLatin1String("Wertung"))
            continue;
        // A judgement that fails to read is deleted and never appended.
        auto record = new Wertung_t(base);
        if (readJudgement(judgement, *record)) {
            list.append(record);
            added = true;
        } else {
            delete record;
        }
    }
    // A block without a readable judgement still adds the base record, so its state and chief are
    // kept.
    if (!added) {
        qCDebug(zelmoExchange, "no Kampfrichter found, adding at least the State...");
        list.append(new Wertung_t(base));
    }
    qCDebug(zelmoExchange, "-------------------");
}

bool XmlImport::readJudgement(const ListElement &judgement, Wertung_t &record) const
{
    const QString jury = judgement.attribute(QStringLiteral("Kampfgericht"));
    // A jury number too large for an int is refused here, before stringToInt can turn it into a
    // wrong number.
    if (beyondInt(jury)) {
        qCDebug(zelmoExchange) << "\tKampfgericht=" << jury;
        return false;
    }
    record.Gericht = stringToInt(jury);
    qCDebug(zelmoExchange, "\tKampfgericht=%d", record.Gericht);
    // Juries are numbered 0 to 3; any other number is no judgement of this format.
    if (record.Gericht < 0 || record.Gericht >= 4)
        return false;

    // A bad row or a full tactical table sets ok to false, but reading goes on; the whole
    // judgement is still refused at the end.
    bool ok = true;
    for (const ListElement &child : judgement.children()) {
        const QString tag = child.tag();
        const QString name = child.attribute(QStringLiteral("Name"));
        if (tag == QLatin1String("Ansager")) {
            if (!name.isEmpty())
                copyName(record.Ansager, name);
        } else if (tag == QLatin1String("Schreiber")) {
            if (!name.isEmpty())
                copyName(record.Schreiber, name);
        } else if (tag == QLatin1String("Abzug")) {
            record.AbzugSchw = parsePunkte(child.attribute(QStringLiteral("Schw")));
            record.AbzugAusf = parsePunkte(child.attribute(QStringLiteral("Ausf")));
            qCDebug(zelmoExchange, "\tAbzug: %d %d %d", record.AbzugSchw, record.AbzugAusf,
                parsePunkte(child.attribute(QStringLiteral("Taktisch"))));
        } else if (tag == QLatin1String("Uebung") || tag == QLatin1String("VorStart")
            || tag == QLatin1String("NachEnde")) {
            // Rows 0 and 31 are the marks before the start and after the end,
            // as the writer emits them; the other rows are the exercises.
            int row = 0;
            const QString rowText = child.attribute(QStringLiteral("LfdNr"));
            // VorStart keeps row 0 whatever its LfdNr, NachEnde is always row 31, and only Uebung
            // reads LfdNr.
            if (tag == QLatin1String("NachEnde"))
                row = 31;
            else if (tag == QLatin1String("Uebung"))
                row = beyondInt(rowText) ? -1 : stringToInt(rowText);
            if (row < 0 || row > 31) {
                qCDebug(zelmoExchange, "LfdNr = %d OUT OF RANGE!", row);
                ok = false;
                continue;
            }
            // Example: LfdNr 5 fills Uebung[4], LfdNr 0 fills the marks before the start and 31
            // the marks after the end.
            WertungRow_t &marks = row == 0 ? record.Anfang : row == 31 ? record.Ende : record.Uebung[row - 1];
            // attributeInt keeps each mark within 0 to 255 before the cast, so a missing or
            // out-of-range mark becomes 0.
            marks.X = uint8_t(attributeInt(child, QStringLiteral("X"), 0, MaxByte));
            marks.W = uint8_t(attributeInt(child, QStringLiteral("W"), 0, MaxByte));
            marks.S = uint8_t(attributeInt(child, QStringLiteral("S"), 0, MaxByte));
            marks.O = uint8_t(attributeInt(child, QStringLiteral("O"), 0, MaxByte));
            // P is read only for exercise rows 1 to 30; rows 0 and 31 keep the P of the zeroed
            // base.
            if (row >= 1 && row <= 30)
                marks.P = uint8_t(attributeInt(child, QStringLiteral("P"), 0, MaxByte));
        } else if (tag == QLatin1String("Taktisch")) {
            WertungTaktisch_t *free = nullptr;
            // A tactical entry takes the first slot whose LfdNr is 0; when no slot is free, the
            // judgement is refused.
            for (WertungTaktisch_t &entry : record.Taktisch) {
                if (entry.LfdNr == 0) {
                    free = &entry;
                    break;
                }
            }
            if (!free) {
                qCDebug(zelmoExchange, "too many taktische Wertungen!");
                ok = false;
                continue;
            }
            free->LfdNr = uint8_t(attributeInt(child, QStringLiteral("LfdNr"), 0, MaxByte));
            free->Anzahl = uint8_t(attributeInt(child, QStringLiteral("Anzahl"), 0, MaxByte));
            free->Punkte = parsePunkte(child.attribute(QStringLiteral("Pkt")));
        } else {
            // Any other tag is only logged.
            qCDebug(zelmoExchange, "\tTag='%s'", qPrintable(tag));
        }
    }
    return ok;
}
