#ifndef HELPER_IMPORTRUN_H
#define HELPER_IMPORTRUN_H

#include "competition/MeldeListeDB.h"
#include "db/AddressDB.h"
#include "exchange/formats/MeldeImporter.h"
#include "exchange/merge/MeldeImportEngine.h"
#include "sheets/ACCompetitorSheet.h"

#include <QDate>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

/**
 * A reader whose file is written by the test: the lists it yields on every
 * readAll, its rule-book year, and a failure when asked for one.
 */
class ScriptedReader : public MeldeImporter
{
public:
    ScriptedReader() : MeldeImporter(QStringLiteral("scripted")) { }

    bool readClubs() override
    {
        clubs = fileClubs;
        return !fileClubs.isEmpty();
    }
    bool readAthletes() override
    {
        athletes = fileAthletes;
        return true;
    }
    bool readCompetitors() override
    {
        if (!failure.isEmpty()) {
            errorText = failure;
            return false;
        }
        competitors = fileCompetitors;
        return true;
    }
    int reglementYear() override { return year; }

    TuvoDBList<Club> fileClubs;
    TuvoDBList<Athlete> fileAthletes;
    TuvoDBList<ACCompetitorData> fileCompetitors;
    int year = 2022;
    /** When set, reading fails with this text. */
    QString failure;
};

/**
 * The engine with its hooks recorded. With store set, the hooks do what the
 * editors do when the user saves: the record is stored and keeps its new ID.
 */
class RecordingEngine : public MeldeImportEngine
{
public:
    void editNewClub(AddressDB *db, Club &club) override
    {
        calls << QStringLiteral("editNewClub ") + club.Name;
        if (store)
            db->insertVerein(club);
    }
    void incompleteAthlete(AddressDB *db, Athlete &athlete) override
    {
        calls << QStringLiteral("incompleteAthlete ") + athlete.Nachname;
        if (store)
            db->insertAthlete(athlete);
        else
            MeldeImportEngine::incompleteAthlete(db, athlete);
    }
    void editNewAthlete(AddressDB *db, Athlete &athlete) override
    {
        calls << QStringLiteral("editNewAthlete ") + athlete.Nachname;
        if (store)
            db->insertAthlete(athlete);
    }
    void importError(ACCompetitorSheet &sheet) override
    {
        calls << QStringLiteral("importError ") + sheet.competitor.name;
        MeldeImportEngine::importError(sheet);
    }
    void editSheet(ACCompetitorSheet &sheet) override
    {
        calls << QStringLiteral("editSheet ") + sheet.competitor.name;
        if (store)
            sheet.db->insertACCompetitor(sheet.competitor);
    }

    bool store = false;
    QStringList calls;
};

inline Club fileClub(int id, const QString &name, const QString &nation = QString())
{
    Club club;
    club.ID = id;
    club.setName(name);
    club.Nation = nation;
    return club;
}

/** A complete adult athlete of a file: valid licence, nation, gender and birth date. */
inline Athlete fileAthlete(int id, int club, const QString &first, const QString &last)
{
    Athlete athlete;
    athlete.ID = id;
    athlete.Verein = club;
    athlete.setVorname(first);
    athlete.setNachname(last);
    athlete.gender = 2;
    athlete.birthDate = QDate(1990, 4, 12);
    athlete.setNation(QStringLiteral("GER"));
    athlete.Lizense = QStringLiteral("10012345678");
    athlete.Attributes = ATTRIBUTE_ATHLETE;
    return athlete;
}

/** One athlete, substitute or not, as an entry list names it. */
struct EntryPerson
{
    QString first;
    QString last;
    QString club;
    QString licence;
    QString gender = QStringLiteral("w");
    int year = 1990;
};

/** One "Starter" of an entry list: header, line-up and exercises. */
struct Entry
{
    QString club;
    QString federation;
    /** Age-class letter (D, C, B, A, S, J, E) and gender letter. */
    QString ak = QStringLiteral("E");
    QString gender = QStringLiteral("w");
    QString sheetName;
    QString teamName;
    QString teamMail;
    /** "dd.MM.yyyy" or empty for none. */
    QString bestDate;
    QString bestPoints;
    QString bestPlace;
    QList<EntryPerson> athletes;
    QList<EntryPerson> substitutes;
    QStringList exercises;
    QString declared = QStringLiteral("0,00");
};

/** An athlete of an entry list, with a licence. */
inline EntryPerson entryPerson(const QString &first, const QString &last)
{
    EntryPerson p;
    p.first = first;
    p.last = last;
    p.licence = QStringLiteral("10012345678");
    return p;
}

/** A singles entry of the club: one athlete on a sheet of two exercises. */
inline Entry singlesEntry(const QString &club, const QString &sheetName, const EntryPerson &athlete)
{
    Entry entry;
    entry.club = club;
    entry.federation = QStringLiteral("BAY");
    entry.sheetName = sheetName;
    entry.athletes << athlete;
    entry.exercises = QStringList { "1001a", "1002a" };
    return entry;
}

/** The family's entry-list document "Meldung", written as a program of the family writes it. */
inline QByteArray entryListXml(const QList<Entry> &entries, const QString &reglement)
{
    auto element = [](const char *tag, const QString &text) {
        return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), text.toHtmlEscaped());
    };
    auto person = [&](const char *tag, const EntryPerson &p) {
        QString xml = QStringLiteral("<%1>").arg(QLatin1String(tag));
        xml += element("Lizenznummer", p.licence) + element("Nation", QStringLiteral("GER"))
            + element("Jahrgang", QString::number(p.year)) + element("Vorname", p.first) + element("Nachname", p.last)
            + element("Geschlecht", p.gender) + QStringLiteral("<Geb Tag=\"12\" Monat=\"4\"/>");
        if (!p.club.isEmpty())
            xml += element("Verein", p.club);
        return xml + QStringLiteral("</%1>").arg(QLatin1String(tag));
    };

    QString xml
        = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Meldung>\n<Version>20030602</Version>\n");
    xml += QStringLiteral("<Software>") + element("Programm", QStringLiteral("ZelmoTronvelt"))
        + element("Release", QStringLiteral("4.3.6")) + element("Reglement", reglement)
        + QStringLiteral("</Software>\n<Startpositionen>\n");
    xml += element("Anzahl", QString::number(entries.size())) + QLatin1Char('\n');
    for (const Entry &entry : entries) {
        xml += QStringLiteral("<Starter><Kopfdaten>");
        xml += element("AK", entry.ak) + element("Geschlecht", entry.gender) + element("WBName", entry.sheetName)
            + element("Verein", entry.club) + element("Verband", entry.federation);
        if (!entry.bestDate.isEmpty() || !entry.bestPoints.isEmpty())
            xml += QStringLiteral("<Bestleistung>") + element("Punkte", entry.bestPoints)
                + element("Datum", entry.bestDate) + element("Ort", entry.bestPlace)
                + QStringLiteral("</Bestleistung>");
        if (!entry.teamName.isEmpty())
            xml += element("TeamName", entry.teamName);
        if (!entry.teamMail.isEmpty())
            xml += element("TeamMail", entry.teamMail);
        for (const EntryPerson &p : entry.athletes)
            xml += person("Sportler", p);
        for (const EntryPerson &p : entry.substitutes)
            xml += person("Substitute", p);
        xml += QStringLiteral("</Kopfdaten><Wertungsbogen>");
        for (int i = 0; i < entry.exercises.size(); ++i)
            xml += QStringLiteral("<Uebung>") + element("LaufendeNummer", QString::number(i + 1))
                + element("Uebungsnummer", entry.exercises.at(i)) + QStringLiteral("</Uebung>");
        xml += element("Aufgestellt", entry.declared) + QStringLiteral("</Wertungsbogen></Starter>\n");
    }
    xml += QStringLiteral("</Startpositionen>\n</Meldung>\n");
    return xml.toUtf8();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

/** The titles of the recorded boxes, in order. */
template<typename Requests> QStringList boxTitles(const Requests &requests)
{
    QStringList titles;
    for (const auto &request : requests)
        titles << request.title;
    return titles;
}

#endif
