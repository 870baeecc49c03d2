#include "BenchFixtures.h"

#include "db/AddressDB.h"
#include "db/Club.h"

#include <QDate>
#include <QDir>

#include <cstdio>
#include <random>

namespace {

// Name pools of a regional federation: 25 first names per gender and 240
// surnames built from stems and endings, so names repeat as they do in life.
const char *const maleNames[] = {"Lukas", "Jonas", "Felix", "Maximilian", "Leon", "Paul", "Tim", "Niklas", "Jan",
                                 "David", "Simon", "Moritz", "Florian", "Tobias", "Julian", "Fabian", "Philipp",
                                 "Stefan", "Andreas", "Michael", "Markus", "Thomas", "Matthias", "Daniel", "Sebastian"};
const char *const femaleNames[] = {"Anna", "Lena", "Laura", "Julia", "Sarah", "Lisa", "Hannah", "Lea", "Marie",
                                   "Sophie", "Katharina", "Johanna", "Carina", "Melanie", "Nadine", "Sabrina", "Jana",
                                   "Vanessa", "Franziska", "Theresa", "Miriam", "Clara", "Emilia", "Nina", "Alina"};
const char *const surnameStems[] = {"Berg", "Wald", "Stein", "Hof", "Brunn", "Feld", "Linden", "Hagen", "Holz", "Kirch",
                                    "Roth", "Schwarz", "Weiß", "Neu", "Alt", "Grün", "Ober", "Unter", "Hoch", "Breit",
                                    "Lang", "Kurz", "Sommer", "Winter", "Eich", "Buch", "Tann", "Mühl", "Bach",
                                    "Rosen"};
const char *const surnameEndings[] = {"mann", "er", "hauser", "inger", "meier", "huber", "bauer", "ner"};

const int clubCount = 25;
const int incomingCount = 200;

template<typename T, int N>
const T &pick(std::mt19937 &rng, const T (&pool)[N])
{
    return pool[rng() % N];
}

/** A new athlete with names, birth date, club and licence drawn from the generator. */
Athlete randomAthlete(std::mt19937 &rng)
{
    Athlete person;
    const Geschlecht gender = 1 + static_cast<int>(rng() % 2);
    person.setVorname(QString::fromUtf8(gender == 1 ? pick(rng, maleNames) : pick(rng, femaleNames)));
    person.setNachname(QString::fromUtf8(pick(rng, surnameStems)) + QString::fromUtf8(pick(rng, surnameEndings)));
    person.gender = gender;
    // One in ten without a birth date: those always reach the name tests.
    if (rng() % 10 != 0)
        person.birthDate = QDate(1960 + static_cast<int>(rng() % 57), 1 + static_cast<int>(rng() % 12),
                                 1 + static_cast<int>(rng() % 28));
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

const PersonFixture *BenchFixtures::persons(int stored)
{
    auto found = m_persons.find(stored);
    if (found != m_persons.end())
        return &found.value();
    const QString key = QStringLiteral("persons:%1").arg(stored);
    if (m_failures.contains(key)) {
        m_error = m_failures.value(key);
        return nullptr;
    }
    PersonFixture fixture;
    fixture.stored = stored;
    fixture.path = m_dir.filePath(QStringLiteral("persons-%1.tdb").arg(stored));
    std::fprintf(stderr, "making a data file of %d persons ...\n", stored);
    s_making = true;
    const bool made = makePersons(fixture);
    s_making = false;
    if (!made) {
        m_failures.insert(key, m_error);
        return nullptr;
    }
    return &m_persons.insert(stored, fixture).value();
}

bool BenchFixtures::makePersons(PersonFixture &fixture)
{
    if (!m_dir.isValid())
        return fail(QStringLiteral("no temporary folder"));
    AddressDB db;
    if (!db.open(fixture.path))
        return fail(QStringLiteral("cannot open %1: %2").arg(fixture.path, db.errorText()));
    // One transaction around the whole fixture only saves time; every row goes in through the layer.
    if (!db.exec("BEGIN TRANSACTION bench_fixture;"))
        return fail(db.errorText());
    for (int c = 1; c <= clubCount; ++c) {
        Club club;
        club.setName(QStringLiteral("RV Musterstadt %1").arg(c));
        club.Verband = QStringLiteral("BY");
        club.Nation = QStringLiteral("GER");
        if (db.insertVerein(club) <= 0)
            return fail(QStringLiteral("club: ") + db.errorText());
    }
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
