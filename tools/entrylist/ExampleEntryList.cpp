/*
 * Writes the example entry list as XML through QSaveFile and QXmlStreamWriter. The list holds a
 * header with date and software block, one contact block, then a Startpositionen element with one
 * Starter per sheet. sheets() defines the programmes and refers to riders by index into Riders.
 * writeStarter writes a sheet's head data, its riders through writeRider, and its numbered
 * exercises. The edition supplies both the list's date and the year from which birth years are
 * counted back.
 */
#include "entrylist/ExampleEntryList.h"

#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamWriter>

namespace {

struct Rider
{
    const char *first;
    const char *last;
    const char *licence;
    const char *gender;
    /** Age in the edition's year: 15 rides as a junior, 20 in the elite, 11 and 12 as pupils. */
    int age;
    // Birth month and day; together with editionYear minus age they fill the Geb element and the
    // Jahrgang year.
    int month;
    int day;
};

struct Sheet
{
    const char *name;
    /** The athlete or team as the panel lists it: as the program names a rider or a pair. */
    const char *teamName;
    /** Age-class letter as the format writes it (D the youngest) and gender letter. */
    const char *ageClass;
    const char *gender;
    // Indices into Riders, one for a single and two for a pair; each must lie within the array,
    // which holds four entries.
    QList<int> riders;
    // Exercise numbers in riding order; writeStarter numbers them from 1 in this order.
    QStringList exercises;
    /** The sum of the exercises' values in the demo rule book. */
    const char *declared;
};

// Written as the Verein of every starter, so all sheets belong to one club.
const char *const ClubName = "RV Schönbühl 1908";

const Rider Riders[] = {
    { "Anna-Lena", "Größer", "10087654321", "w", 15, 4, 12 },
    { "Jonas", "Weiß", "10087654322", "m", 20, 9, 3 },
    { "Zoë", "Kühn", "10087654323", "w", 12, 2, 27 },
    { "Mia", "Dürr", "10087654324", "w", 11, 6, 8 },
};

QList<Sheet> sheets()
{
    // Each programme obeys the demo book: no group twice, 1017b followed by
    // 1018, at most three turns on the spot and two single exercises for
    // singles, and the pairs' block on one bicycle after the one on two.
    return {
        { "Kür Anna-Lena", "Anna-Lena Größer", "C", "w", { 0 },
            { "1001a", "1002a", "1101a", "1017b", "1018a", "1205a", "1020a" }, "18,50" },
        { "Kür Jonas", "Jonas Weiß", "B", "m", { 1 }, { "1001b", "1002a", "1017b", "1020a", "1101a" }, "13,30" },
        { "Paarkür Dürr/Kühn", "Dürr / Kühn", "D", "w", { 2, 3 },
            { "2001a", "2002a", "2101aa", "2401a", "2402a", "2405a", "2410a" }, "22,10" },
    };
}

// Writes one Sportler element. Jahrgang is the edition year less the rider's age, so a rider aged
// 15 is born fifteen years before the edition whatever the build year.
void writeRider(QXmlStreamWriter &xml, const Rider &rider, int editionYear)
{
    xml.writeStartElement(QStringLiteral("Sportler"));
    xml.writeTextElement(QStringLiteral("Lizenznummer"), QString::fromUtf8(rider.licence));
    xml.writeTextElement(QStringLiteral("Nation"), QStringLiteral("GER"));
    xml.writeTextElement(QStringLiteral("Jahrgang"), QString::number(editionYear - rider.age));
    xml.writeTextElement(QStringLiteral("Vorname"), QString::fromUtf8(rider.first));
    xml.writeTextElement(QStringLiteral("Nachname"), QString::fromUtf8(rider.last));
    xml.writeTextElement(QStringLiteral("Geschlecht"), QString::fromUtf8(rider.gender));
    // Geb is an empty element that carries day and month as attributes; writeAttribute attaches
    // them to the element written last, so the two calls must follow it directly.
    xml.writeEmptyElement(QStringLiteral("Geb"));
    xml.writeAttribute(QStringLiteral("Tag"), QString::number(rider.day));
    xml.writeAttribute(QStringLiteral("Monat"), QString::number(rider.month));
    // Closes Sportler; the empty Geb needs no end call of its own.
    xml.writeEndElement();
}

void writeStarter(QXmlStreamWriter &xml, const Sheet &sheet, int editionYear)
{
    // A Starter has two parts in this order: Kopfdaten with the head data and riders, then
    // Wertungsbogen with the exercises and the declared sum.
    xml.writeStartElement(QStringLiteral("Starter"));
    xml.writeStartElement(QStringLiteral("Kopfdaten"));
    xml.writeTextElement(QStringLiteral("AK"), QString::fromUtf8(sheet.ageClass));
    xml.writeTextElement(QStringLiteral("Geschlecht"), QString::fromUtf8(sheet.gender));
    xml.writeTextElement(QStringLiteral("WBName"), QString::fromUtf8(sheet.name));
    xml.writeTextElement(QStringLiteral("Verein"), QString::fromUtf8(ClubName));
    xml.writeTextElement(QStringLiteral("Verband"), QStringLiteral("BAY"));
    xml.writeTextElement(QStringLiteral("TeamName"), QString::fromUtf8(sheet.teamName));
    // Riders are written inside Kopfdaten, before it is closed.
    for (int rider : sheet.riders)
        writeRider(xml, Riders[rider], editionYear);
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("Wertungsbogen"));
    for (int i = 0; i < sheet.exercises.size(); ++i) {
        xml.writeStartElement(QStringLiteral("Uebung"));
        // LaufendeNummer counts from 1, so the third exercise of a sheet gets 3.
        xml.writeTextElement(QStringLiteral("LaufendeNummer"), QString::number(i + 1));
        xml.writeTextElement(QStringLiteral("Uebungsnummer"), sheet.exercises.at(i));
        xml.writeEndElement();
    }
    // The declared sum is written as given, with its decimal comma, after all exercises.
    xml.writeTextElement(QStringLiteral("Aufgestellt"), QString::fromUtf8(sheet.declared));
    xml.writeEndElement();
    // The first call closes Wertungsbogen and this one closes Starter.
    xml.writeEndElement();
}

} // namespace

// The file is opened before anything is built, so a target that cannot be opened fails before any
// XML is written.
bool writeExampleEntryList(const QString &fileName, const QDate &edition, QString *error)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("cannot write ") + fileName + QStringLiteral(": ") + file.errorString();
        return false;
    }
    // The same dd.MM.yyyy text serves as the list's Datum and as its Reglement, which ties the
    // list to the rule book of that edition.
    const QString date = edition.toString(QStringLiteral("dd.MM.yyyy"));
    const QList<Sheet> list = sheets();

    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Meldung"));
    xml.writeTextElement(QStringLiteral("Version"), QStringLiteral("20030602"));
    xml.writeTextElement(QStringLiteral("Datum"), date);
    xml.writeStartElement(QStringLiteral("Software"));
    xml.writeTextElement(QStringLiteral("Programm"), QStringLiteral("ZelmoTronvelt"));
    xml.writeTextElement(QStringLiteral("Release"), QStringLiteral("4.3.6"));
    xml.writeTextElement(QStringLiteral("Reglement"), date);
    xml.writeEndElement();

    // The club's contact: the reader gives it to every club of the list.
    xml.writeStartElement(QStringLiteral("Verantwortlich"));
    xml.writeTextElement(QStringLiteral("Name"), QStringLiteral("Jürgen Öztürk"));
    xml.writeTextElement(QStringLiteral("Strasse"), QStringLiteral("Mühlweg 7"));
    xml.writeTextElement(QStringLiteral("Ort"), QStringLiteral("87509/Schönbühl"));
    xml.writeTextElement(QStringLiteral("Telefon"), QStringLiteral("08321 555 0190"));
    xml.writeTextElement(QStringLiteral("Email"), QStringLiteral("kunstrad@example.org"));
    xml.writeEndElement();

    xml.writeStartElement(QStringLiteral("Startpositionen"));
    // Anzahl is taken from the list, so it matches the number of Starter elements written below,
    // three here.
    xml.writeTextElement(QStringLiteral("Anzahl"), QString::number(list.size()));
    for (const Sheet &sheet : list)
        writeStarter(xml, sheet, edition.year());
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();

    // The || stops at a writer error, so commit runs only after a clean write; until commit
    // succeeds the target file is left as it was.
    if (xml.hasError() || !file.commit()) {
        if (error)
            *error = QStringLiteral("cannot write ") + fileName + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}
