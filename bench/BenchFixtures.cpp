#include "BenchFixtures.h"

#include "competition/ACCompetitorData.h"
#include "competition/ACJudgementData.h"
#include "competition/WertungListeDB.h"
#include "db/AddressDB.h"
#include "db/Club.h"
#include "db/Competition.h"

#include <QDate>

#include <cstdio>
#include <random>

namespace {

// Name pools of a regional federation: 25 first names per gender and 240
// surnames built from stems and endings, so names repeat as they do in life.
const char *const maleNames[] = { "Lukas", "Jonas", "Felix", "Maximilian", "Leon", "Paul", "Tim", "Niklas", "Jan",
    "David", "Simon", "Moritz", "Florian", "Tobias", "Julian", "Fabian", "Philipp", "Stefan", "Andreas", "Michael",
    "Markus", "Thomas", "Matthias", "Daniel", "Sebastian" };
const char *const femaleNames[] = { "Anna", "Lena", "Laura", "Julia", "Sarah", "Lisa", "Hannah", "Lea", "Marie",
    "Sophie", "Katharina", "Johanna", "Carina", "Melanie", "Nadine", "Sabrina", "Jana", "Vanessa", "Franziska",
    "Theresa", "Miriam", "Clara", "Emilia", "Nina", "Alina" };
const char *const surnameStems[] = { "Berg", "Wald", "Stein", "Hof", "Brunn", "Feld", "Linden", "Hagen", "Holz",
    "Kirch", "Roth", "Schwarz", "Weiß", "Neu", "Alt", "Grün", "Ober", "Unter", "Hoch", "Breit", "Lang", "Kurz",
    "Sommer", "Winter", "Eich", "Buch", "Tann", "Mühl", "Bach", "Rosen" };
const char *const surnameEndings[] = { "mann", "er", "hauser", "inger", "meier", "huber", "bauer", "ner" };

const int clubCount = 25;
const int incomingCount = 200;

template<typename T, int N> const T &pick(std::mt19937 &rng, const T (&pool)[N])
{
    return pool[rng() % N];
}

/** A new athlete with names, birth date, club and licence drawn from the generator; gender 0 draws one too. */
Athlete randomAthlete(std::mt19937 &rng, Geschlecht gender = 0)
{
    Athlete person;
    if (gender == 0)
        gender = 1 + static_cast<int>(rng() % 2);
    person.setVorname(QString::fromUtf8(gender == 1 ? pick(rng, maleNames) : pick(rng, femaleNames)));
    person.setNachname(QString::fromUtf8(pick(rng, surnameStems)) + QString::fromUtf8(pick(rng, surnameEndings)));
    person.gender = gender;
    // One in ten without a birth date: those always reach the name tests.
    if (rng() % 10 != 0)
        person.birthDate = QDate(
            1960 + static_cast<int>(rng() % 57), 1 + static_cast<int>(rng() % 12), 1 + static_cast<int>(rng() % 28));
    person.setNation(QStringLiteral("GER"));
    person.setOrt(QStringLiteral("Musterstadt"));
    person.Verein = 1 + static_cast<int>(rng() % clubCount);
    person.Attributes = ATTRIBUTE_ATHLETE;
    person.Lizense = QStringLiteral("1000%1").arg(rng() % 10000000, 7, 10, QLatin1Char('0'));
    return person;
}

/** An incoming person that should be found again: the stored one spelled another way. */
Athlete variantOf(const Athlete &stored, int kind)
{
    Athlete probe = stored;
    probe.ID = 0;
    switch (kind % 4) {
    case 0: // another letter case
        probe.setNachname(stored.Nachname.toLower());
        break;
    case 1: { // two letters swapped inside the surname
        QString name = stored.Nachname;
        const int at = name.size() / 2;
        const QChar swap = name.at(at);
        name[at] = name.at(at - 1);
        name[at - 1] = swap;
        probe.setNachname(name);
        break;
    }
    case 2: // first name and surname crossed
        probe.setVorname(stored.Nachname);
        probe.setNachname(stored.Vorname);
        break;
    default: // a second first name
        probe.setVorname(stored.Vorname + QStringLiteral(" Maria"));
        break;
    }
    return probe;
}

/** The clubs every fixture's persons belong to, with IDs 1 to clubCount. */
bool storeClubs(AddressDB &db)
{
    for (int c = 1; c <= clubCount; ++c) {
        Club club;
        club.setName(QStringLiteral("RV Musterstadt %1").arg(c));
        club.Verband = QStringLiteral("BY");
        club.Nation = QStringLiteral("GER");
        if (db.insertVerein(club) <= 0)
            return false;
    }
    return true;
}

/** The starting category of a sheet. */
struct SheetCategory
{
    DISZIPLINART diszi;
    Geschlecht gender;
    AK ak;
};

/** Three singles to every pair, both genders and all seven age classes, drawn at random. */
SheetCategory randomCategory(std::mt19937 &rng, int index)
{
    return SheetCategory { index % 4 == 3 ? 2 : 1, 1 + static_cast<int>(rng() % 2), 1 + static_cast<int>(rng() % 7) };
}

/** The same 28 categories in the order an entry list lists them: index of count runs through them once. */
SheetCategory orderedCategory(int index, int count)
{
    const int group = index * 28 / count;
    return SheetCategory { 1 + group / 14, 1 + (group / 7) % 2, 1 + group % 7 };
}

/**
 * One scoring sheet of a category with its athletes (two for a pair, of one
 * club) and 25 declared exercises. The sheet's ID, or 0 when the layer
 * refused a write.
 */
int storeSheet(WertungListeDB &db, std::mt19937 &rng, int index, const SheetCategory &category)
{
    const DISZIPLINART diszi = category.diszi;
    ACCompetitorData sheet;
    sheet.setDisci(diszi, true);
    Athlete first = randomAthlete(rng, category.gender);
    if (db.insertAthlete(first) <= 0)
        return 0;
    sheet.setAthlete(0, first.ID);
    QString name = first.Nachname;
    if (diszi == 2) {
        Athlete second = randomAthlete(rng, category.gender);
        second.Verein = first.Verein;
        if (db.insertAthlete(second) <= 0)
            return 0;
        sheet.setAthlete(1, second.ID);
        name += QStringLiteral(" / ") + second.Nachname;
    }
    sheet.clubID = first.Verein;
    sheet.setGender(category.gender);
    sheet.setAgeClass(category.ak);
    sheet.setName(name);
    sheet.setGiven(8000 + static_cast<int>(rng() % 20000));
    for (int slot = 0; slot < 25; ++slot)
        sheet.setFigure(
            slot, QStringLiteral("%1%2a").arg(diszi).arg(1 + (slot * 7 + index) % 90, 3, 10, QLatin1Char('0')));
    return db.insertACCompetitor(sheet) > 0 ? sheet.ID : 0;
}

/** A judgement of a whole routine: faults on every exercise row, three tactical rows, names and times. */
ACJudgementData randomJudgement(std::mt19937 &rng, int wbId, int wettId, int startnummer, int jury, int state)
{
    ACJudgementData judgement;
    judgement.WbID = wbId;
    judgement.WettID = wettId;
    judgement.Startnummer = startnummer;
    judgement.Gericht = jury;
    judgement.State = state;
    int execution = 0;
    for (int row = 0; row < ACJudgementData::RowCount; ++row) {
        const bool exercise = row >= 1 && row <= 25;
        if (!exercise && row != 0 && row != 31)
            continue;
        MarkRecord &marks = judgement.marks[row];
        marks.X = static_cast<uint8_t>(rng() % 3);
        marks.W = rng() % 4 == 0 ? 1 : 0;
        marks.S = rng() % 12 == 0 ? 1 : 0;
        marks.O = rng() % 40 == 0 ? 1 : 0;
        if (exercise && rng() % 10 == 0)
            marks.P = rng() % 2 ? 10 : 50;
        execution += 20 * marks.X + 50 * marks.W + 100 * marks.S + 200 * marks.O;
    }
    for (int row : { 6, 14, 22 }) {
        judgement.marks[row].taktCount = 1;
        judgement.marks[row].taktPoints = static_cast<uint16_t>(10 + rng() % 50);
    }
    judgement.AbzugAusf = execution;
    judgement.AbzugSchw = static_cast<int>(rng() % 300);
    judgement.Ansager = QStringLiteral("Huber");
    judgement.Schreiber = QStringLiteral("Schäfer");
    judgement.Obmann = QStringLiteral("Obermeier");
    judgement.times.total = 290 + static_cast<int>(rng() % 20);
    judgement.times.u1 = 5;
    judgement.times.u2 = 10;
    judgement.times.u3 = 15;
    judgement.times.u4 = 20;
    judgement.times.u5 = 24;
    return judgement;
}

} // namespace

bool BenchFixtures::s_making = false;

BenchFixtures &BenchFixtures::instance()
{
    static BenchFixtures fixtures;
    return fixtures;
}

void BenchFixtures::release()
{
    m_dir.remove();
}

bool BenchFixtures::fail(const QString &reason)
{
    m_error = reason;
    return false;
}

template<typename Fixture>
const Fixture *BenchFixtures::fetch(
    QMap<int, Fixture> &made, int key, const char *what, bool (BenchFixtures::*maker)(Fixture &, int))
{
    auto found = made.find(key);
    if (found != made.end())
        return &found.value();
    const QString name = QStringLiteral("%1-%2").arg(QLatin1String(what)).arg(key);
    // A fixture that failed once is not tried again by every later benchmark.
    if (m_failures.contains(name)) {
        m_error = m_failures.value(name);
        return nullptr;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return nullptr;
    }
    Fixture fixture;
    fixture.path = m_dir.filePath(name + QStringLiteral(".tdb"));
    std::fprintf(stderr, "making the data file %s ...\n", qPrintable(name));
    s_making = true;
    const bool ok = (this->*maker)(fixture, key);
    s_making = false;
    if (!ok) {
        m_failures.insert(name, m_error);
        return nullptr;
    }
    return &made.insert(key, fixture).value();
}

const PersonFixture *BenchFixtures::persons(int stored)
{
    return fetch(m_persons, stored, "persons", &BenchFixtures::makePersons);
}

const JudgementFixture *BenchFixtures::judgements(int count)
{
    return fetch(m_judgements, count, "judgements", &BenchFixtures::makeJudgements);
}

const CompetitionFixture *BenchFixtures::competition(int sheets)
{
    return fetch(m_competitions, sheets, "competition", &BenchFixtures::makeCompetition);
}

const ImportFixture *BenchFixtures::import(int athletes, ListExercises exercises, int askingPercent)
{
    // One key for both: the kind of exercises in the millions, so that the plain lists keep their names.
    const int key = (askingPercent + 1) * importAskingStep + static_cast<int>(exercises) * importKindStep + athletes;
    return fetch(m_imports, key, "import", &BenchFixtures::makeImport);
}

const RereadFixture *BenchFixtures::reread(int sheets)
{
    return fetch(m_rereads, sheets, "reread", &BenchFixtures::makeReread);
}

bool BenchFixtures::makePersons(PersonFixture &fixture, int count)
{
    fixture.stored = count;
    AddressDB db;
    if (!db.open(fixture.path))
        return fail(QStringLiteral("cannot open %1: %2").arg(fixture.path, db.errorText()));
    // One transaction around the whole fixture only saves time; every row goes in through the layer.
    if (!db.exec("BEGIN TRANSACTION bench_fixture;") || !storeClubs(db))
        return fail(db.errorText());
    std::mt19937 rng(20240601u);
    QList<Athlete> stored;
    stored.reserve(fixture.stored);
    for (int i = 0; i < fixture.stored; ++i) {
        Athlete person = randomAthlete(rng);
        if (db.insertAthlete(person) <= 0)
            return fail(QStringLiteral("person: ") + db.errorText());
        stored.append(person);
    }
    if (!db.exec("COMMIT TRANSACTION bench_fixture;"))
        return fail(db.errorText());
    db.close();

    // Every fourth incoming person is a stored one spelled another way, spread
    // over the whole list; the others are new and are compared with everyone.
    std::mt19937 incomingRng(20240602u);
    for (int i = 0; i < incomingCount; ++i) {
        if (i % 4 == 0)
            fixture.incoming.append(variantOf(stored.at((i * 7919) % stored.size()), i / 4));
        else
            fixture.incoming.append(randomAthlete(incomingRng));
    }
    return true;
}

bool BenchFixtures::makeJudgements(JudgementFixture &fixture, int count)
{
    // Ten judgements a sheet, as a club's training season leaves them: most
    // closed, the others broken off, running or waiting to be closed.
    static const int states[] = { 4, 4, 4, 1, 4, 4, 2, 4, 3, 4 };
    const int perSheet = 10;
    fixture.judgements = count;
    WertungListeDB db;
    if (!db.open(fixture.path))
        return fail(QStringLiteral("cannot open %1: %2").arg(fixture.path, db.errorText()));
    if (!db.exec("BEGIN TRANSACTION bench_fixture;") || !storeClubs(db))
        return fail(db.errorText());
    std::mt19937 rng(20240603u);
    const int sheets = (count + perSheet - 1) / perSheet;
    for (int s = 0; s < sheets; ++s) {
        const int wbId = storeSheet(db, rng, s, randomCategory(rng, s));
        if (wbId <= 0)
            return fail(QStringLiteral("sheet: ") + db.errorText());
        fixture.sheetIds.append(wbId);
    }
    // Judgements in the order of training days: one round over all sheets after the other.
    for (int j = 0; j < count; ++j) {
        const int sheet = j % sheets;
        const int round = j / sheets;
        ACJudgementData judgement
            = randomJudgement(rng, fixture.sheetIds.at(sheet), 0, 0, 1 + round % 3, states[round % perSheet]);
        const int id = db.insertJudgement(judgement);
        if (id <= 0)
            return fail(QStringLiteral("judgement: ") + db.errorText());
        if (judgement.State == 1 && (fixture.runningId == 0 || j <= count / 2))
            fixture.runningId = id;
    }
    if (!db.exec("COMMIT TRANSACTION bench_fixture;"))
        return fail(db.errorText());
    return true;
}

bool BenchFixtures::makeCompetition(CompetitionFixture &fixture, int sheets)
{
    fixture.sheets = sheets;
    WertungListeDB db;
    if (!db.open(fixture.path))
        return fail(QStringLiteral("cannot open %1: %2").arg(fixture.path, db.errorText()));
    if (!db.exec("BEGIN TRANSACTION bench_fixture;") || !storeClubs(db))
        return fail(db.errorText());
    Competition competition;
    competition.Name = QStringLiteral("Landesmeisterschaft");
    competition.Ort = QStringLiteral("Musterstadt");
    competition.Datum = QDate(2024, 6, 1);
    fixture.competitionId = db.insertWettkampf(competition);
    if (fixture.competitionId <= 0)
        return fail(QStringLiteral("competition: ") + db.errorText());
    std::mt19937 rng(20240604u);
    for (int s = 0; s < sheets; ++s) {
        const int wbId = storeSheet(db, rng, s, orderedCategory(s, sheets));
        if (wbId <= 0)
            return fail(QStringLiteral("sheet: ") + db.errorText());
        // Every sheet closed by all three juries under its start number; one in fifty out of competition.
        for (int jury = 1; jury <= 3; ++jury) {
            ACJudgementData judgement = randomJudgement(rng, wbId, fixture.competitionId, s + 1, jury, 4);
            if (db.insertJudgement(judgement) <= 0)
                return fail(QStringLiteral("judgement: ") + db.errorText());
            ++fixture.judgements;
        }
        if (s % 50 == 7)
            db.setOOC(fixture.competitionId, wbId);
    }
    if (!db.exec("COMMIT TRANSACTION bench_fixture;"))
        return fail(db.errorText());
    return true;
}
