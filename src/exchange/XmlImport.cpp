/*
 * Reads an entry-list XML file, compressed when its name ends in "xqz", into a DOM document during
 * construction. On request, it turns that document into clubs, athletes, competitors, the
 * competition header and judgement records. The constructor runs loadFile and then parse; a
 * failure sets errorText, and a file that cannot be loaded leaves the document cleared, which
 * every reader checks first. readAthletes and readCompetitors resolve clubs with findClubId, and
 * readCompetitors resolves athletes with findAthleteId and fails on a zero result, so clubs and
 * athletes are read before competitors. The long loops ask ImportProgress whether to go on, so the
 * program's end can stop them.
 */
#include "exchange/XmlImport.h"

#include "competition/Wertung_t.h"
#include "db/Competition.h"
#include "db/LeftToTheEnd.h"
#include "db/TuvoUtil.h"
#include "db/TuvoWait.h"
#include "db/UciLicence.h"
#include "exchange/EntryXmlFile.h"
#include "exchange/ExchangeLog.h"
#include "exchange/ImportProgress.h"
#include "exchange/XqzFormat.h"

#include <QDebug>
#include <QFileInfo>

#include <cstring>

namespace {

// A logo of a club is a small picture; its text is not decoded beyond this.
constexpr int MaxLogoText = 4 * 1024 * 1024;

QString wrongFormatText()
{
    return XmlImport::tr("Die Datei enthält nicht das erwartete Datenformat.<br>Wahrscheinlich handelt es sich um "
                         "eine <b>BDR/Vasku XML</b> Meldung.");
}

QString endingText()
{
    return XmlImport::tr("Das Programm wird beendet.");
}

QString tooLargeText()
{
    // Shifting right by 20 gives the byte limit in whole MiB, rounded down.
    return XmlImport::tr("Die Datei ist zu groß für eine Meldedatei (höchstens %1 MiB).").arg(MaxEntryListBytes >> 20);
}

/** An attribute's number within [min, max]; 0 when it is missing, no number or beyond the range. */
int attributeInt(const QDomElement &element, const QString &name, int min, int max)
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
    // Passes 32 as the field size, so every name field filled through this helper must hold at
    // least 32 bytes.
    toUtf8Buf(field, text, 32);
}

} // namespace

XmlImport::XmlImport(const QString &fileName) : MeldeImporter(fileName)
{
    QByteArray content;
    if (loadFile(content))
        parse(content);
    else
        document.clear();
}

XmlImport::~XmlImport() = default;

bool XmlImport::loadFile(QByteArray &content)
{
    // The compression is chosen by the file name, not by the content, and it also chooses the
    // larger size limit for compressed files.
    const bool compressed = fileName.endsWith(QLatin1String("xqz"), Qt::CaseInsensitive);
    // Each failing load result sets its own errorText and returns false before any uncompressing.
    switch (EntryXmlFile::load(fileName, compressed ? MaxCompressedEntryListBytes : MaxEntryListBytes, content)) {
    case EntryXmlFile::NotOpened:
        errorText = tr("file couldn't be opened");
        return false;
    case EntryXmlFile::TooLarge:
        errorText = tooLargeText();
        return false;
    case EntryXmlFile::ReadEnded:
        errorText = endingText();
        return false;
    case EntryXmlFile::Loaded:
        break;
    }
    if (compressed) {
        // Uncompressed in memory: nothing is ever written beside the user's file.
        QByteArray plain;
        QString reason;
        if (uncompressEntryList(content, &plain, &reason)) {
            qCDebug(zelmoExchange, "open compressed file");
            // From here on the uncompressed text is parsed, never the compressed bytes.
            content = plain;
        } else if (TuvoWait::endingFromOutside()) {
            // The end stopped the uncompressing: part of a list is no list.
            errorText = endingText();
            return false;
        } else {
            // Read as it is; a file that is no compressed entry list fails as a syntax error.
            qCDebug(zelmoExchange) << "XmlImport: not uncompressed:" << reason;
        }
    }
    return true;
}

void XmlImport::parse(const QByteArray &content)
{
    QString syntaxError;
    // A syntax error shows a warning but does not return, so a partly parsed document still goes
    // through the element check below.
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
        errorText = syntaxError;
        EntryXmlFile::showSyntaxWarning(QStringLiteral("XmlImport"), errorText);
        break;
    case EntryXmlFile::Parsed:
        break;
    }

    // Without a Meldung element the file is some other format and gets the same text as a refused
    // file.
    if (findElement(QStringLiteral("Meldung"), document).isNull()) {
        errorText = wrongFormatText();
        // The search through a large document stops at the program's end: the end does not wait for its freeing.
        LeftToTheEnd::drop(document);
        return;
    }
    // The version is only logged and never checked.
    const QDomElement version = findElement(QStringLiteral("Version"), document);
    if (!version.isNull())
        qCDebug(zelmoExchange) << "XML-Version: " << version.text();
}

QDomElement XmlImport::findElement(const QString &tag, const QDomNode &parent) const
{
    return EntryXmlFile::findElement(tag, parent);
}

QString XmlImport::textOf(const QString &tag, const QDomNode &parent) const
{
    // A missing element gives a null element, whose text is empty, so the caller gets an empty
    // string.
    return findElement(tag, parent).text();
}

bool XmlImport::readClub(const QDomNode &element, Club &club) const
{
    // Cleared first so that a Club reused across calls carries nothing over from the element
    // before. Verein is required and Verband is optional.
    club.setName(QString());
    club.Verband.clear();
    const QDomElement name = findElement(QStringLiteral("Verein"), element);
    if (name.isNull())
        return false;
    club.setName(name.text());
    const QDomElement federation = findElement(QStringLiteral("Verband"), element);
    if (!federation.isNull())
        club.Verband = federation.text();
    return true;
}

int XmlImport::listedClubOf(const QDomElement &starter, Club &club)
{
    // Gives 0 both when the element names no club and when findClubId knows none, and sets
    // errorText in either case.
    const int id = readClub(starter, club) ? findClubId(club) : 0;
    if (id == 0) {
        qCWarning(zelmoExchange) << "unknown Verein: " << club.Name;
        errorText = tr("unbekannter Verein");
    }
    return id;
}

bool XmlImport::readClubs()
{
    clubs.clear();
    if (document.isNull())
        return false;
    // A single Club object serves every starter. readClub resets only its name and federation, so
    // the contact read below goes with each club passed to addClub.
    Club club;

    const QDomElement responsible = findElement(QStringLiteral("Verantwortlich"), document);
    for (QDomElement child = responsible.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        const QString text = child.text();
        Athlete &contact = club.contact;
        if (tag == QLatin1String("Name")) {
            contact.setName(text);
        } else if (tag == QLatin1String("Strasse")) {
            contact.setStr(text);
        } else if (tag == QLatin1String("Ort")) {
            // Postcode and town are joined by "/"; a town may hold "/" itself.
            QStringList parts = text.split(QLatin1Char('/'));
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

    const QDomElement entries = findElement(QStringLiteral("Startpositionen"), document);
    for (QDomElement starter = entries.firstChildElement(); !starter.isNull(); starter = starter.nextSiblingElement()) {
        // A long list takes seconds to read: the program's end does not wait for it, nothing was taken over yet.
        if (!ImportProgress::goOn(ImportProgress::Entries))
            return false;
        if (starter.tagName() != QLatin1String("Starter"))
            continue;
        // Every Starter must name a club; one that does not stops the whole read.
        if (!readClub(starter, club)) {
            errorText = tr("Zuordnung des Vereins fehlgeschlagen.");
            return false;
        }
        addClub(club);
        // Athletes of a line-up from several clubs name their own clubs.
        const QDomElement header = findElement(QStringLiteral("Kopfdaten"), starter);
        // Team members may name their own clubs. These are added beside the entry's club, and
        // members without a club are passed over.
        for (QDomNode child = header.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (readClub(child, club))
                addClub(club);
        }
    }
    // Logos are read after the clubs, because they attach only to clubs already in the list.
    readLogos();
    return !clubs.isEmpty();
}

void XmlImport::readLogos()
{
    // Starts at the first Logo element found and walks its following siblings. Non-elements, logos
    // without a Verein attribute and logos of unlisted clubs are passed over.
    for (QDomNode node = findElement(QStringLiteral("Logo"), document); !node.isNull(); node = node.nextSibling()) {
        if (!ImportProgress::goOn(ImportProgress::Entries))
            return;
        const QDomElement logo = node.toElement();
        if (logo.isNull() || !logo.hasAttribute(QStringLiteral("Verein")))
            continue;
        const QString name = logo.attribute(QStringLiteral("Verein"));
        for (Club &club : clubs) {
            if (club.Name != name)
                continue;
            const QString text = logo.text();
            // The size is checked on the base64 text before decoding, so an oversized logo is
            // never decoded.
            if (text.size() > MaxLogoText) {
                qCWarning(zelmoExchange) << "XmlImport: logo of" << name << "skipped," << text.size() << "characters";
                break;
            }
            club.logo.setData(QByteArray::fromBase64(text.toLatin1()));
            qCDebug(zelmoExchange) << "Logo impoted" << club.Name;
            break;
        }
    }
}

bool XmlImport::readAthlete(const QDomNode &element, Athlete &athlete) const
{
    // Only a name, a licence or a nation count as found. Birth year and gender alone do not.
    athlete.clear();
    bool found = false;
    const QDomElement first = findElement(QStringLiteral("Vorname"), element);
    const QDomElement last = findElement(QStringLiteral("Nachname"), element);
    // Given and family name are taken only as a pair. Otherwise a single Name element gives the
    // whole name.
    if (!first.isNull() && !last.isNull()) {
        athlete.setVorname(first.text());
        athlete.setNachname(last.text());
        found = true;
    } else {
        const QDomElement name = findElement(QStringLiteral("Name"), element);
        if (!name.isNull()) {
            athlete.setName(name.text());
            found = true;
        }
    }
    const QDomElement licence = findElement(QStringLiteral("Lizenznummer"), element);
    if (!licence.isNull()) {
        assignLicence(athlete.Lizense, licence.text());
        found = true;
    }
    const QString nation = textOf(QStringLiteral("Nation"), element);
    if (!nation.isEmpty()) {
        athlete.setNation(nation);
        found = true;
    }
    const QDomElement year = findElement(QStringLiteral("Jahrgang"), element);
    if (!year.isNull()) {
        // Month and day default to 1 when Geb or its attributes are absent. Trace: Jahrgang "1990"
        // without Geb gives 1 January 1990.
        int month = 1;
        int day = 1;
        const QDomElement born = findElement(QStringLiteral("Geb"), element);
        if (!born.isNull() && born.hasAttributes()) {
            if (born.hasAttribute(QStringLiteral("Monat")))
                month = attributeInt(born, QStringLiteral("Monat"), 0, 12);
            if (born.hasAttribute(QStringLiteral("Tag")))
                day = attributeInt(born, QStringLiteral("Tag"), 0, 31);
        }
        athlete.birthDate = QDate(leadingIntIn(year.text()).value_or(0), month, day);
    }
    const QDomElement gender = findElement(QStringLiteral("Geschlecht"), element);
    if (!gender.isNull())
        athlete.gender = geschlechtFromString(gender.text());
    return found;
}

bool XmlImport::readAthletes()
{
    if (document.isNull())
        return false;
    // Athlete and club objects are reused for every starter; readAthlete and readClub reset them
    // on each call.
    Athlete athlete;
    Club entryClub;
    Club ownClub;
    const QDomElement entries = findElement(QStringLiteral("Startpositionen"), document);
    for (QDomElement starter = entries.firstChildElement(); !starter.isNull(); starter = starter.nextSiblingElement()) {
        // A long list takes seconds to read: the program's end does not wait for it, nothing was taken over yet.
        if (!ImportProgress::goOn(ImportProgress::Entries))
            return false;
        if (starter.tagName() != QLatin1String("Starter"))
            continue;
        // An entry whose club is unknown stops the whole read, not just this entry.
        const int entryClubId = listedClubOf(starter, entryClub);
        if (entryClubId == 0)
            return false;
        const QDomElement header = findElement(QStringLiteral("Kopfdaten"), starter);
        for (QDomElement child = header.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            const QString tag = child.tagName();
            if (tag != QLatin1String("Sportler") && tag != QLatin1String("Substitute"))
                continue;
            // Members without a name, licence or nation are skipped here, whereas readCompetitors
            // fails on them.
            if (!readAthlete(child, athlete))
                continue;
            const int ownClubId = readClub(child, ownClub) ? findClubId(ownClub) : 0;
            // The member's own club wins over the club of the entry.
            athlete.Verein = ownClubId != 0 ? ownClubId : entryClubId;
            addAthlete(athlete);
        }
    }
    return !athletes.isEmpty();
}

bool XmlImport::readCompetitors()
{
    if (document.isNull())
        return false;
    ACCompetitorData competitor;
    Athlete athlete;
    Club club;
    // Counts accepted starters from 1 and becomes the competitor ID. It grows only after a
    // successful merge.
    int sequence = 1;
    const QDomElement entries = findElement(QStringLiteral("Startpositionen"), document);
    for (QDomElement starter = entries.firstChildElement(); !starter.isNull(); starter = starter.nextSiblingElement()) {
        // A long list takes seconds to read: the program's end does not wait for it, nothing was taken over yet.
        if (!ImportProgress::goOn(ImportProgress::Entries))
            return false;
        if (starter.tagName() != QLatin1String("Starter"))
            continue;
        const int entryClubId = listedClubOf(starter, club);
        if (entryClubId == 0)
            return false;
        // Cleared per starter so that figures and team members of the previous entry do not carry
        // over.
        competitor.clear();
        competitor.clubID = entryClubId;
        competitor.ID = sequence;

        const QDomElement header = findElement(QStringLiteral("Kopfdaten"), starter);
        if (!readCompetitorHeader(header, competitor))
            return false;
        qCDebug(zelmoExchange) << "got HeaderData for:" << competitor.name;

        for (QDomElement child = header.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            const QString tag = child.tagName();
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
            if (!readAthlete(child, athlete)) {
                qCWarning(zelmoExchange, "inv. sportler");
                errorText = tr("nicht decodierbare Sporter data");
                return false;
            }
            const int ownClubId = readClub(child, club) ? findClubId(club) : 0;
            if (ownClubId != 0) {
                athlete.Verein = ownClubId;
                // A line-up from several clubs belongs to none of them.
                if (ownClubId != competitor.clubID)
                    competitor.clubID = 0;
            } else {
                athlete.Verein = entryClubId;
            }
            const int athleteId = findAthleteId(athlete);
            if (athleteId == 0) {
                qCWarning(zelmoExchange) << "inv. sportler '" << Person::displayName(athlete) << "' Id=" << athlete.ID
                                         << "VereinID=" << athlete.Verein;
                errorText = tr("invalid Sporter reference");
                return false;
            }
            if (substitute)
                competitor.team.addSubstitute(athleteId);
            else
                competitor.team.addAthlete(athleteId);
        }

        if (!readExercises(starter, competitor))
            return false;
        if (!mergeCompetitor(competitor))
            return false;
        ++sequence;
    }

    if (competitors.size() == 1) {
        // A file of one entry may be named after its start number ("123.xml").
        const int number = leadingIntIn(QFileInfo(fileName).fileName()).value_or(0);
        qCDebug(zelmoExchange, "one starter, nr=%d", number);
        // Only numbers from 101 to 999 are taken, and only when the file set no start number
        // itself.
        if (number >= 101 && number <= 999 && competitors.first().startNumber == 0)
            competitors.first().startNumber = number;
    }
    return !competitors.isEmpty();
}

bool XmlImport::readCompetitorHeader(const QDomElement &header, ACCompetitorData &competitor)
{
    const QDomElement gender = findElement(QStringLiteral("Geschlecht"), header);
    const QDomElement ageClass = findElement(QStringLiteral("AK"), header);
    if (!gender.isNull() && !ageClass.isNull()) {
        competitor.setGender(geschlechtFromString(gender.text()));
        const QString letter = ageClass.text().simplified();
        static const QString letters = QStringLiteral("DCBASJE");
        // The letter's position plus one is the age class. Trace: "D" gives class 1, "E" gives
        // class 7, and "DC" gives -1 and fails.
        const int index = letter.size() == 1 ? letters.indexOf(letter.at(0)) : -1;
        if (index < 0) {
            // Only texts longer than one letter are logged, but an unknown single letter fails all
            // the same.
            if (letter.size() > 1)
                qCDebug(zelmoExchange) << "ungültie Altersklasse" << letter;
            // A sheet stored without age class is written with "?": the user learns which sheet lacks one.
            errorText
                = sheetLine(header) + tr("keine gültige Altersklasse (AK '%1')").arg(ageClass.text().toHtmlEscaped());
            return false;
        }
        competitor.setAgeClass(index + 1);
    } else {
        // Without both gender and age class, the Disziplin text must carry the category.
        const QDomElement category = findElement(QStringLiteral("Disziplin"), header);
        if (category.isNull()) {
            qCDebug(zelmoExchange, "getNode( DISZI, failed");
            errorText = sheetLine(header) + tr("keine Disziplin und Altersklasse");
            return false;
        }
        parseCategoryText(competitor, category.text());
    }

    // Best performance fields are reset, so a header without Bestleistung leaves none set.
    competitor.team.bestDate = QDate();
    competitor.team.bestValue = 0;
    competitor.setPbPlace(QString());
    const QDomElement best = findElement(QStringLiteral("Bestleistung"), header);
    if (!best.isNull()) {
        const QDomElement points = findElement(QStringLiteral("Punkte"), best);
        if (!points.isNull()) {
            competitor.team.bestValue = bestPoints(points.text());
        }
        const QDomElement date = findElement(QStringLiteral("Datum"), best);
        if (!date.isNull()) {
            const QStringList parts = date.text().split(QLatin1Char('.'), Qt::SkipEmptyParts);
            int day = 1;
            int month = 1;
            int year = 1;
            // Trace: "12.05.2019" gives 12 May 2019, "05.2019" gives 1 May 2019, and "2019" gives
            // 1 January 2019.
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
            // Year 1, the starting value, marks a date without a parsed year and leaves bestDate
            // null.
            if (year != 1)
                competitor.team.bestDate = QDate(year, month, day);
        }
        const QDomElement place = findElement(QStringLiteral("Ort"), best);
        if (!place.isNull())
            competitor.setPbPlace(place.text());
    }

    competitor.setName(textOf(QStringLiteral("WBName"), header));

    const QDomElement number = findElement(QStringLiteral("Startnummer"), header);
    if (!number.isNull()) {
        bool ok = false;
        // A start number that is not a number becomes 0, the same as no number.
        competitor.startNumber = number.text().toInt(&ok);
        if (!ok)
            competitor.startNumber = 0;
        qCDebug(zelmoExchange, "StartNumber=%d ok=%d", competitor.startNumber, int(ok));
    }
    return true;
}

QString XmlImport::sheetLine(const QDomElement &header) const
{
    return textOf(QStringLiteral("WBName"), header).toHtmlEscaped() + QStringLiteral("<br>");
}

bool XmlImport::readExercises(const QDomElement &starter, ACCompetitorData &competitor)
{
    // Sheet names come from the file and enter HTML texts: escaped.
    const QString sheet = competitor.name.toHtmlEscaped() + QStringLiteral("<br>");
    const QDomElement sheetElement = findElement(QStringLiteral("Wertungsbogen"), starter);
    for (QDomElement exercise = sheetElement.firstChildElement(); !exercise.isNull();
         exercise = exercise.nextSiblingElement()) {
        if (exercise.tagName() != QLatin1String("Uebung"))
            continue;
        const QDomElement position = findElement(QStringLiteral("LaufendeNummer"), exercise);
        if (position.isNull()) {
            errorText = tr("keine laufende Nummer");
            return false;
        }
        // LaufendeNummer must lie within 1 to SlotCount. Trace: "3" gives slot 2, while a missing
        // or out-of-range number gives -1 and fails.
        const int slot = leadingIntIn(position.text(), 1, ACFigureIdList::SlotCount).value_or(0) - 1;
        if (slot < 0) {
            errorText = sheet + tr("ungültige Übungsanzahl");
            return false;
        }
        if (!competitor.getFigure(slot).isEmpty()) {
            errorText = sheet + tr("Übung doppelt definiert");
            return false;
        }
        const QDomElement number = findElement(QStringLiteral("Uebungsnummer"), exercise);
        if (number.isNull()) {
            errorText = sheet + tr("keine Übungs Nummer");
            return false;
        }
        const QString text = number.text();
        // An empty exercise number leaves the slot empty, and a later exercise may still fill it.
        if (text.isEmpty())
            continue;
        if (!competitor.setFigure(slot, text)) {
            errorText = sheet + tr("ungültige Ügungsnummer");
            qCDebug(zelmoExchange) << "decodeFigures failed:" << slot << text;
            return false;
        }
    }
    // The declared points are required even when every exercise was empty.
    const QDomElement declared = findElement(QStringLiteral("Aufgestellt"), starter);
    if (declared.isNull()) {
        errorText = sheet + tr("keine aufgestellten Punkte");
        return false;
    }
    competitor.setGiven(parsePunkte(declared.text()));
    return true;
}

bool XmlImport::readCompetition(Competition &competition)
{
    qCDebug(zelmoExchange, "XmlImport::ImportWettbewerb");
    // Each field is required in order. A missing one returns false, but the fields already set
    // stay on competition.
    const QDomElement event = findElement(QStringLiteral("Wettkampf"), document);
    if (event.isNull())
        return false;
    const QDomElement name = findElement(QStringLiteral("Name"), event);
    if (name.isNull())
        return false;
    competition.Name = name.text();
    qCDebug(zelmoExchange) << "Wettkampf=" << competition.Name;
    const QDomElement place = findElement(QStringLiteral("Ort"), event);
    if (place.isNull())
        return false;
    competition.Ort = place.text();
    const QDomElement organiser = findElement(QStringLiteral("Ausrichter"), event);
    if (organiser.isNull())
        return false;
    competition.Veranstalter = organiser.text();
    const QDomElement date = findElement(QStringLiteral("Datum"), event);
    if (date.isNull())
        return false;
    // The date must parse to a valid date, or the competition is refused.
    competition.Datum = parseDate(date.text().toUtf8().constData());
    return competition.Datum.isValid();
}

int XmlImport::reglementYear()
{
    const QDomElement edition = findElement(QStringLiteral("Reglement"), document);
    // 2006 is the fallback rule-book year when the file names none.
    if (edition.isNull())
        return 2006;
    int year = parseDate(edition.text().toUtf8().constData()).year();
    // Sheets of this release were written against the 2012 rule book whatever
    // edition it named.
    if (textOf(QStringLiteral("Programm"), document) == QLatin1String("Zelmo")) {
        const QDomElement release = findElement(QStringLiteral("Release"), document);
        if (!release.isNull() && release.text() == QLatin1String("2.0.9.27"))
            year = 2012;
    }
    qCDebug(zelmoExchange) << "Reglement-Version: " << edition.text() << " --> " << year;
    return year;
}

bool XmlImport::readResults(PtrList<Wertung_t> &list)
{
    list.clear();
    // The list owns its records and deletes them, so every record appended below is allocated with
    // new.
    list.setAutoDelete(true);
    // The blocks of the first entry that has any; other nodes between them are no blocks.
    for (QDomElement block = findElement(QStringLiteral("Wertungsblatt"), document); !block.isNull();
         block = block.nextSiblingElement(QStringLiteral("Wertungsblatt"))) {
        Wertung_t base;
        // Zeroed so every name, mark and tactical slot starts empty. readJudgement finds free
        // tactical slots by their LfdNr being 0.
        std::memset(&base, 0, sizeof base);
        const QDomElement chief = findElement(QStringLiteral("Obmann"), block);
        if (!chief.attribute(QStringLiteral("Name")).isEmpty()) {
            copyName(base.Obmann, chief.attribute(QStringLiteral("Name")));
            qCDebug(zelmoExchange, "Obmann='%s'", base.Obmann);
        }
        const QDomElement status = findElement(QStringLiteral("Status"), block);
        if (!status.isNull()) {
            // A state's number is its position in this list. Trace: Aktiv gives 1, Abgeschlossen 4
            // and Fehlt 6; positions 0 and 3 name no state.
            static const QStringList states = { QString(), QStringLiteral("Aktiv"), QStringLiteral("Abgebrochen"),
                QString(), QStringLiteral("Abgeschlossen"), QStringLiteral("Attest"), QStringLiteral("Fehlt") };
            const QString text = status.text();
            // Empty text is treated as no match explicitly, since indexOf would find it at the
            // empty entry 0. Unknown text keeps state 0.
            const int state = text.isEmpty() ? -1 : states.indexOf(text);
            if (state > 0) {
                base.State = state;
                qCDebug(zelmoExchange) << "WertungsSate=" << text << " => " << state;
            } else {
                qCDebug(zelmoExchange) << "unknown WertungsSate=" << text;
            }
        }
        const QDomElement event = findElement(QStringLiteral("Wettkampf"), block);
        if (!event.attribute(QStringLiteral("Name")).isEmpty())
            qCDebug(zelmoExchange) << "Wettkampf=" << event.attribute(QStringLiteral("Name"));

        bool added = false;
        for (QDomElement judgement = block.firstChildElement(QStringLiteral("Wertung")); !judgement.isNull();
             judgement = judgement.nextSiblingElement(QStringLiteral("Wertung"))) {
            // Each record starts from the block's base, so chief and state appear in every
            // judgement of the block.
            auto record = new Wertung_t(base);
            if (readJudgement(judgement, *record)) {
                list.append(record);
                added = true;
            } else {
                delete record;
            }
        }
        // A block without any accepted judgement still gives one record holding its chief and
        // state.
        if (!added) {
            qCDebug(zelmoExchange, "no Kampfrichter found, adding at least the State...");
            list.append(new Wertung_t(base));
        }
        qCDebug(zelmoExchange, "-------------------");
    }
    qCDebug(zelmoExchange, "%d Wertungen found!", list.size());
    return !list.isEmpty();
}

bool XmlImport::readJudgement(const QDomElement &judgement, Wertung_t &record) const
{
    const QString jury = judgement.attribute(QStringLiteral("Kampfgericht"));
    // A number beyond int range is refused before stringToInt could turn it into some other value.
    if (beyondInt(jury)) {
        qCDebug(zelmoExchange) << "\tKampfgericht=" << jury;
        return false;
    }
    record.Gericht = stringToInt(jury);
    qCDebug(zelmoExchange, "\tKampfgericht=%d", record.Gericht);
    // Juries are numbered 0 to 3; any other number is no judgement of this format.
    if (record.Gericht < 0 || record.Gericht >= 4)
        return false;

    // A bad child marks the judgement as failed but reading goes on. The caller then drops the
    // whole record.
    bool ok = true;
    for (QDomElement child = judgement.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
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
            // The tactical deduction is parsed only for the log and is not stored.
            qCDebug(zelmoExchange, "\tAbzug: %d %d %d", record.AbzugSchw, record.AbzugAusf,
                parsePunkte(child.attribute(QStringLiteral("Taktisch"))));
        } else if (tag == QLatin1String("Uebung") || tag == QLatin1String("VorStart")
            || tag == QLatin1String("NachEnde")) {
            // Rows 0 and 31 are the marks before the start and after the end,
            // as the writer emits them; the other rows are the exercises.
            int row = 0;
            const QString rowText = child.attribute(QStringLiteral("LfdNr"));
            if (tag == QLatin1String("NachEnde"))
                row = 31;
            else if (tag == QLatin1String("Uebung"))
                row = beyondInt(rowText) ? -1 : stringToInt(rowText);
            if (row < 0 || row > 31) {
                qCDebug(zelmoExchange, "LfdNr = %d OUT OF RANGE!", row);
                ok = false;
                continue;
            }
            WertungRow_t &marks = row == 0 ? record.Anfang : row == 31 ? record.Ende : record.Uebung[row - 1];
            marks.X = uint8_t(attributeInt(child, QStringLiteral("X"), 0, MaxByte));
            marks.W = uint8_t(attributeInt(child, QStringLiteral("W"), 0, MaxByte));
            marks.S = uint8_t(attributeInt(child, QStringLiteral("S"), 0, MaxByte));
            marks.O = uint8_t(attributeInt(child, QStringLiteral("O"), 0, MaxByte));
            // Only the exercise rows have a P mark; the start and end rows have none.
            if (row >= 1 && row <= 30)
                marks.P = uint8_t(attributeInt(child, QStringLiteral("P"), 0, MaxByte));
        } else if (tag == QLatin1String("Taktisch")) {
            WertungTaktisch_t *free = nullptr;
            // The first slot whose LfdNr is still 0 counts as free. When all are used, the
            // judgement fails.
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
            // Unknown tags are logged and skipped without failing the judgement.
            qCDebug(zelmoExchange, "\tTag='%s'", qPrintable(tag));
        }
    }
    return ok;
}
