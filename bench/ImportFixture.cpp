// The data of case 6: a club's address file, an entry list to import into it,
// and the rows that import writes.

#include "BenchFixtures.h"

#include "competition/WertungListeDB.h"
#include "db/Club.h"
#include "db/MessageSeam.h"
#include "exchange/formats/XmlImport.h"
#include "exchange/merge/MeldeImportEngine.h"
#include "rulebook/ReglementDB.h"
#include "rulebookgen/RuleBookGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamWriter>

#include <random>

namespace {

const int storedClubs = 100;
const int storedPersons = 5000;
const QDate edition(2025, 1, 1);

const char *const maleNames[] = { "Lukas", "Jonas", "Felix", "Maximilian", "Leon", "Paul", "Tim", "Niklas", "Jan",
    "David", "Simon", "Moritz", "Florian", "Tobias", "Julian", "Fabian", "Philipp", "Stefan", "Andreas", "Michael" };
const char *const femaleNames[]
    = { "Anna", "Lena", "Laura", "Julia", "Sarah", "Lisa", "Hannah", "Lea", "Marie", "Sophie", "Katharina", "Johanna",
          "Carina", "Melanie", "Nadine", "Sabrina", "Jana", "Vanessa", "Franziska", "Theresa" };
const char *const stems[] = { "Berg", "Wald", "Stein", "Hof", "Brunn", "Feld", "Linden", "Hagen", "Holz", "Kirch",
    "Roth", "Schwarz", "Weiß", "Neu", "Alt", "Grün", "Ober", "Unter", "Hoch", "Breit", "Lang", "Kurz", "Sommer",
    "Winter", "Eich", "Buch", "Tann", "Mühl", "Bach", "Rosen" };
const char *const surnameEndings[] = { "mann", "er", "hauser", "inger", "meier", "huber", "bauer", "ner" };
const char *const townEndings[]
    = { "heim", "hausen", "dorf", "stadt", "feld", "bach", "burg", "au", "ingen", "weiler" };

template<typename T, int N> const T &pick(std::mt19937 &rng, const T (&pool)[N])
{
    return pool[rng() % N];
}

/** The name of club number i: a town of its own for every i below 300. */
QString clubName(int i)
{
    return QStringLiteral("RV ") + QString::fromUtf8(stems[i % 30]) + QString::fromUtf8(townEndings[(i / 30) % 10]);
}

QString licence(std::mt19937 &rng)
{
    return QStringLiteral("100%1").arg(rng() % 100000000, 8, 10, QLatin1Char('0'));
}

/** A person of a club; adults only when asked, so every line-up finds a common age class. */
Athlete randomPerson(std::mt19937 &rng, int club, Geschlecht gender, bool adult)
{
    Athlete person;
    person.setVorname(QString::fromUtf8(gender == 1 ? pick(rng, maleNames) : pick(rng, femaleNames)));
    person.setNachname(QString::fromUtf8(pick(rng, stems)) + QString::fromUtf8(pick(rng, surnameEndings)));
    person.gender = gender;
    const int first = adult ? 1971 : 1960;
    const int span = adult ? 34 : 57;
    person.birthDate = QDate(
        first + static_cast<int>(rng() % span), 1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28));
    person.setNation(QStringLiteral("GER"));
    person.Verein = club;
    person.Attributes = ATTRIBUTE_ATHLETE;
    person.Lizense = licence(rng);
    return person;
}

/** The stored part: made once, shared by every size of the case. */
struct ImportBase
{
    QString path;
    /** The stored persons with their IDs, in the order they were written. */
    QList<Athlete> persons;
    QString error;
};

bool makeBase(ImportBase &base)
{
    WertungListeDB db;
    if (!db.open(base.path)) {
        base.error = QStringLiteral("cannot open %1: %2").arg(base.path, db.errorText());
        return false;
    }
    // One transaction around the whole fixture only saves time; every row goes in through the layers.
    if (!db.exec("BEGIN TRANSACTION bench_fixture;")) {
        base.error = db.errorText();
        return false;
    }
    for (int c = 0; c < storedClubs; ++c) {
        Club club;
        club.setName(clubName(c));
        club.Verband = QStringLiteral("BAY");
        club.Nation = QStringLiteral("GER");
        if (db.insertVerein(club) != c + 1) {
            base.error = QStringLiteral("club: ") + db.errorText();
            return false;
        }
    }
    std::mt19937 rng(20240605u);
    for (int i = 0; i < storedPersons; ++i) {
        Athlete person = randomPerson(rng, 1 + i % storedClubs, 1 + static_cast<int>(rng() % 2), false);
        if (db.insertAthlete(person) <= 0) {
            base.error = QStringLiteral("person: ") + db.errorText();
            return false;
        }
        base.persons.append(person);
    }
    if (!db.exec("COMMIT TRANSACTION bench_fixture;")) {
        base.error = db.errorText();
        return false;
    }
    return true;
}

/** One entry of the list: a line-up of one club with its exercises. */
struct Entry
{
    DISZIPLINART diszi = 1;
    QString club;
    QString sheetName;
    QString teamName;
    QString teamMail;
    QDate bestDate;
    QList<Athlete> athletes;
    QStringList exercises;
};

/** Consecutive exercise groups from first, letter a, starting offset groups in. */
QStringList groups(int first, int span, int offset, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("%1a").arg(first + (offset + i) % span);
    return list;
}

void writePerson(QXmlStreamWriter &xml, const Athlete &person)
{
    xml.writeStartElement(QStringLiteral("Sportler"));
    xml.writeTextElement(QStringLiteral("Lizenznummer"), person.Lizense);
    xml.writeTextElement(QStringLiteral("Nation"), person.Nation);
    xml.writeTextElement(QStringLiteral("Jahrgang"), QString::number(person.birthDate.year()));
    xml.writeTextElement(QStringLiteral("Vorname"), person.Vorname);
    xml.writeTextElement(QStringLiteral("Nachname"), person.Nachname);
    xml.writeTextElement(QStringLiteral("Geschlecht"), person.gender == 1 ? QStringLiteral("m") : QStringLiteral("w"));
    xml.writeEmptyElement(QStringLiteral("Geb"));
    xml.writeAttribute(QStringLiteral("Tag"), QString::number(person.birthDate.day()));
    xml.writeAttribute(QStringLiteral("Monat"), QString::number(person.birthDate.month()));
    xml.writeEndElement();
}

/** The entry list as the family's programs write it. */
bool writeEntryList(const QString &path, const QList<Entry> &entries)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Meldung"));
    xml.writeTextElement(QStringLiteral("Version"), QStringLiteral("20030602"));
    xml.writeStartElement(QStringLiteral("Software"));
    xml.writeTextElement(QStringLiteral("Programm"), QStringLiteral("ZelmoTronvelt"));
    xml.writeTextElement(QStringLiteral("Release"), QStringLiteral("4.3.6"));
    xml.writeTextElement(QStringLiteral("Reglement"), edition.toString(QStringLiteral("dd.MM.yyyy")));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("Startpositionen"));
    xml.writeTextElement(QStringLiteral("Anzahl"), QString::number(entries.size()));
    for (const Entry &entry : entries) {
        xml.writeStartElement(QStringLiteral("Starter"));
        xml.writeStartElement(QStringLiteral("Kopfdaten"));
        xml.writeTextElement(QStringLiteral("AK"), QStringLiteral("E"));
        xml.writeTextElement(QStringLiteral("Geschlecht"),
            entry.athletes.first().gender == 1 ? QStringLiteral("m") : QStringLiteral("w"));
        xml.writeTextElement(QStringLiteral("WBName"), entry.sheetName);
        xml.writeTextElement(QStringLiteral("Verein"), entry.club);
        xml.writeTextElement(QStringLiteral("Verband"), QStringLiteral("BAY"));
        if (entry.bestDate.isValid()) {
            xml.writeStartElement(QStringLiteral("Bestleistung"));
            xml.writeTextElement(QStringLiteral("Punkte"), QStringLiteral("98,40"));
            xml.writeTextElement(QStringLiteral("Datum"), entry.bestDate.toString(QStringLiteral("dd.MM.yyyy")));
            xml.writeTextElement(QStringLiteral("Ort"), QStringLiteral("Musterstadt"));
            xml.writeEndElement();
        }
        if (!entry.teamName.isEmpty())
            xml.writeTextElement(QStringLiteral("TeamName"), entry.teamName);
        if (!entry.teamMail.isEmpty())
            xml.writeTextElement(QStringLiteral("TeamMail"), entry.teamMail);
        for (const Athlete &person : entry.athletes)
            writePerson(xml, person);
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("Wertungsbogen"));
        for (int i = 0; i < entry.exercises.size(); ++i) {
            xml.writeStartElement(QStringLiteral("Uebung"));
            xml.writeTextElement(QStringLiteral("LaufendeNummer"), QString::number(i + 1));
            xml.writeTextElement(QStringLiteral("Uebungsnummer"), entry.exercises.at(i));
            xml.writeEndElement();
        }
        xml.writeTextElement(QStringLiteral("Aufgestellt"), QStringLiteral("0,00"));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndDocument();
    return !xml.hasError() && file.error() == QFile::NoError;
}

/**
 * Four sheets in ten are singles, four pairs and two teams of four with a
 * team name and e-mail, so every athlete starts once and the file has twice
 * as many athletes as sheets. The first half of the singles are stored
 * persons (a tenth of the athletes), every other one with a new licence, which
 * the import offers as a change. A quarter of the file's clubs are new.
 */
QList<Entry> makeEntries(const ImportBase &base, int athletes, ListExercises exercises, int &storedAthletes)
{
    const int sheets = athletes / 2;
    const int clubs = athletes / 50;
    const int newClubs = clubs / 4;
    std::mt19937 rng(20240606u + static_cast<unsigned>(athletes));

    // Stored persons with a birth date, of the stored clubs the file names.
    QList<Athlete> known;
    for (const Athlete &person : base.persons) {
        if (person.Verein <= clubs - newClubs && person.birthDate.isValid())
            known.append(person);
    }

    QList<Entry> entries;
    storedAthletes = 0;
    for (int s = 0; s < sheets; ++s) {
        Entry entry;
        const int kind = s % 10;
        entry.diszi = kind < 4 ? 1 : kind < 8 ? 2 : 4;
        // Clubs 0 to clubs - newClubs - 1 are stored, the rest are new (names beyond the stored ones).
        const int c = s % clubs;
        const int clubIndex = c < clubs - newClubs ? c : storedClubs + c;
        entry.club = clubName(clubIndex);
        const Geschlecht gender = 1 + static_cast<int>(rng() % 2);
        const int size = entry.diszi == 1 ? 1 : entry.diszi == 2 ? 2 : 4;
        if (entry.diszi == 1 && storedAthletes < sheets / 5 && !known.isEmpty()) {
            Athlete person = known.at((storedAthletes * 7919) % known.size());
            entry.club = clubName(person.Verein - 1);
            if (storedAthletes % 2 == 1)
                person.Lizense = licence(rng);
            entry.athletes << person;
            ++storedAthletes;
        } else {
            for (int a = 0; a < size; ++a)
                entry.athletes << randomPerson(rng, 0, gender, true);
        }
        for (const Athlete &person : entry.athletes)
            entry.sheetName += (entry.sheetName.isEmpty() ? QString() : QStringLiteral(" / ")) + person.Nachname;
        entry.sheetName = QStringLiteral("Kür %1 %2").arg(entry.sheetName).arg(s);
        // Shared: the programme of the list's first sheet of the discipline.
        const int offset = exercises == ListExercises::Own ? s : 0;
        if (entry.diszi == 1) {
            entry.exercises = groups(1030, 30, offset, 8);
        } else if (entry.diszi == 2) {
            entry.exercises = groups(2030, 20, offset, 3) + groups(2301, 15, offset, 6);
        } else {
            entry.exercises = groups(4030, 20, offset, 5);
            entry.teamName = QStringLiteral("Vierer %1").arg(s);
            entry.teamMail = QStringLiteral("vierer%1@example.org").arg(s);
            if (s % 20 == 8)
                entry.bestDate = QDate(2024, 1 + s % 12, 1 + s % 28);
        }
        if (exercises == ListExercises::None)
            entry.exercises.clear();
        entries.append(entry);
    }
    return entries;
}

/**
 * Singles sheets only, each with its own programme; percent of the athletes,
 * spread evenly over the list, are stored persons with a new licence, which
 * the import offers as a change: a question each.
 */
QList<Entry> makeAskingEntries(const ImportBase &base, int athletes, int percent, int &storedAthletes)
{
    std::mt19937 rng(20240607u + static_cast<unsigned>(athletes));
    QList<Athlete> known;
    for (const Athlete &person : base.persons) {
        if (person.birthDate.isValid())
            known.append(person);
    }
    QList<Entry> entries;
    storedAthletes = 0;
    for (int s = 0; s < athletes; ++s) {
        Entry entry;
        entry.diszi = 1;
        const bool asks = (s + 1) * percent / 100 > s * percent / 100 && storedAthletes < known.size();
        if (asks) {
            Athlete person = known.at((storedAthletes * 7919) % known.size());
            person.Lizense = licence(rng);
            entry.club = clubName(person.Verein - 1);
            entry.athletes << person;
            ++storedAthletes;
        } else {
            entry.club = clubName(s % storedClubs);
            entry.athletes << randomPerson(rng, 0, 1 + static_cast<int>(rng() % 2), true);
        }
        entry.sheetName = QStringLiteral("Kür %1 %2").arg(entry.athletes.first().Nachname).arg(s);
        entry.exercises = groups(1030, 30, s, 8);
        entries.append(entry);
    }
    return entries;
}

RuleBookOptions ruleBookOptions()
{
    RuleBookOptions options;
    QStringList &sql = options.extraSql;
    for (int n = 1030; n <= 1059; ++n)
        sql << QStringLiteral("INSERT INTO uebungen VALUES ('%1a', 'Einzel %1', 1.00);").arg(n);
    for (int n = 2030; n <= 2049; ++n)
        sql << QStringLiteral("INSERT INTO uebungen VALUES ('%1a', 'Paar %1', 1.00);").arg(n);
    for (int n = 2301; n <= 2315; ++n)
        sql << QStringLiteral("INSERT INTO uebungen VALUES ('%1a', 'Einrad %1', 1.00);").arg(n);
    for (int n = 4030; n <= 4049; ++n)
        sql << QStringLiteral("INSERT INTO uebungen VALUES ('%1a', 'Vierer %1', 1.00);").arg(n);
    return options;
}

/** The rows of the reference file that the base file lacks or holds otherwise, table by table. */
bool writtenRows(const QString &basePath, const QString &referencePath, ImportFixture &fixture, QString &error)
{
    RawSqlite before;
    RawSqlite after;
    if (!before.open(basePath) || !after.open(referencePath)) {
        error = before.error() + after.error();
        return false;
    }
    for (const char *table : { "vereine", "sportler", "Teams", "starter" }) {
        QList<RawRow> old;
        QList<RawRow> now;
        // The ID first, as the key: it is not the first column of every table.
        const QString select = QStringLiteral("SELECT ID, * FROM %1 ORDER BY ID;").arg(QLatin1String(table));
        if (!before.readRows(select, old) || !after.readRows(select, now)) {
            error = before.error() + after.error();
            return false;
        }
        QHash<qint64, RawRow> oldById;
        for (const RawRow &row : qAsConst(old))
            oldById.insert(row.first().integer, row);
        QList<RawRow> written;
        for (const RawRow &row : qAsConst(now)) {
            if (oldById.value(row.first().integer) != row)
                written.append(row.mid(1));
        }
        if (written.isEmpty())
            continue;
        QStringList marks;
        for (int c = 0; c < written.first().size(); ++c)
            marks << QStringLiteral("?");
        fixture.writtenRows.append(qMakePair(QStringLiteral("INSERT OR REPLACE INTO %1 VALUES (%2);")
                                                 .arg(QLatin1String(table), marks.join(QLatin1Char(','))),
            written));
    }
    return true;
}

} // namespace

bool BenchFixtures::makeImport(ImportFixture &fixture, int key)
{
    const int athletes = key % importKindStep;
    fixture.exercises = static_cast<ListExercises>(key % importAskingStep / importKindStep);
    fixture.askingPercent = key / importAskingStep - 1;
    static ImportBase base;
    const QDir dir = QFileInfo(fixture.path).dir();
    if (base.path.isEmpty()) {
        base.path = dir.filePath(QStringLiteral("import-base.tdb"));
        if (!makeBase(base))
            return fail(base.error);
    }
    // The fixture's own path holds a copy of the base: the file each run starts from.
    if (!QFile::copy(base.path, fixture.path))
        return fail(QStringLiteral("cannot copy the base file"));

    fixture.athletes = athletes;
    fixture.sheets = athletes / 2;
    fixture.ruleBook = dir.filePath(QStringLiteral("book-%1.ldb").arg(key));
    fixture.entryList = dir.filePath(QStringLiteral("entries-%1.xml").arg(key));
    QString reason;
    if (!writeRuleBook(fixture.ruleBook, edition, ruleBookOptions(), &reason))
        return fail(QStringLiteral("rule book: ") + reason);
    const bool asking = fixture.askingPercent >= 0;
    if (asking)
        fixture.sheets = athletes;
    if (!writeEntryList(fixture.entryList,
            asking ? makeAskingEntries(base, athletes, fixture.askingPercent, fixture.storedAthletes)
                   : makeEntries(base, athletes, fixture.exercises, fixture.storedAthletes)))
        return fail(QStringLiteral("cannot write ") + fixture.entryList);
    // The questions' case has no floor of its own.
    if (asking)
        return true;

    // One import into a reference copy tells which rows an import writes.
    const QString reference = dir.filePath(QStringLiteral("import-reference-%1.tdb").arg(key));
    if (!QFile::copy(base.path, reference))
        return fail(QStringLiteral("cannot copy the base file"));
    {
        const MessageSeam::Responder previous = MessageSeam::responder();
        MessageSeam::setResponder([](const MessageRequest &request) { return request.defaultButton; });
        ReglementDB book;
        WertungListeDB db;
        XmlImport reader(fixture.entryList);
        MeldeImportEngine engine;
        const bool imported
            = book.open(fixture.ruleBook, true) && db.open(reference) && engine.importEntries(&reader, &db, &book);
        MessageSeam::setResponder(previous);
        if (!imported)
            return fail(QStringLiteral("reference import: ") + engine.errorText + db.errorText());
    }
    if (!writtenRows(base.path, reference, fixture, reason))
        return fail(reason);
    return true;
}
