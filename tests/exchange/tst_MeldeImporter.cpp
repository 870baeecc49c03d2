/*
 * Exercises MeldeImporter's readAll sequence and its lookup helpers through a subclass that feeds
 * in-memory club, athlete and competitor lists instead of a file. ListReader's read overrides push
 * those lists through the base's addClub, addAthlete and mergeCompetitor, and count how often they
 * run. BareReader implements only the two address reads. Each slot builds a fresh reader, fills
 * its lists and calls readAll. It then compares the resulting clubs, athletes, competitors and
 * errorText with the IDs and values the importer is expected to produce.
 */
#include "ZelmoTest.h"

#include "competition/Wertung_t.h"
#include "db/Competition.h"
#include "exchange/formats/MeldeImporter.h"

// A reader whose file is a set of records the test hands it: each reading
// step puts them into the lists through the base's operations.
class ListReader : public MeldeImporter
{
public:
    // The file name only goes to the base; none of the read overrides below touch a file.
    ListReader() : MeldeImporter(QStringLiteral("list.xml")) { }

    // Fails when clubsOk is cleared or when no club ended up listed, so an empty fileClubs also
    // fails.
    bool readClubs() override
    {
        ++clubRuns;
        for (const Club &club : fileClubs)
            addClub(club);
        return clubsOk && !clubs.isEmpty();
    }
    // Success depends only on the athletes list being non-empty after the additions.
    bool readAthletes() override
    {
        ++athleteRuns;
        for (const Athlete &athlete : fileAthletes)
            addAthlete(athlete);
        return !athletes.isEmpty();
    }
    // Stops at the first competitor the base refuses to merge; otherwise the test's competitorsOk
    // flag alone decides the result.
    bool readCompetitors() override
    {
        for (const ACCompetitorData &competitor : fileCompetitors) {
            if (!mergeCompetitor(competitor))
                return false;
        }
        return competitorsOk;
    }

    using AddressImport::findAthleteId;
    using AddressImport::findClubId;
    using AddressImport::parseCategoryText;
    using MeldeImporter::mergeCompetitor;

    // Records handed to the reading steps in this order. Their order decides the temporary IDs the
    // tests expect.
    QList<Club> fileClubs;
    QList<Athlete> fileAthletes;
    QList<ACCompetitorData> fileCompetitors;
    // Let a test make the club or competitor step fail after its records have already been added.
    bool clubsOk = true;
    bool competitorsOk = true;
    // Counters showing whether readAll really ran a step, and how often.
    int clubRuns = 0;
    int athleteRuns = 0;
};

// A reader that only implements what the address base asks for.
class BareReader : public MeldeImporter
{
public:
    BareReader() : MeldeImporter(QStringLiteral("bare.xml")) { }
    // Both address reads fail at once, and readCompetitors is not overridden, so the base's own
    // version runs.
    bool readClubs() override { return false; }
    bool readAthletes() override { return false; }
};

class tst_MeldeImporter : public QObject
{
    Q_OBJECT

private:
    // ID 0 means the club arrives without an ID of its own.
    static Club club(const QString &name, int id = 0)
    {
        Club c;
        c.setName(name);
        c.ID = id;
        return c;
    }

    // The birth date is fixed within the year, so records differ only by year. Verein defaults to
    // -1, the temporary ID the first club without an ID receives.
    static Athlete athlete(const QString &first, const QString &last, int year, int club = -1)
    {
        Athlete a;
        a.setVorname(first);
        a.setNachname(last);
        a.birthDate = QDate(year, 3, 4);
        a.Verein = club;
        return a;
    }

    // Every competitor gets the same given value and first figure, so two built with equal id and
    // name count as the same record in the merge check.
    static ACCompetitorData competitor(int id, const QString &name)
    {
        ACCompetitorData c;
        c.ID = id;
        c.setName(name);
        c.setGiven(1234);
        c.setFigure(0, QStringLiteral("1001a"));
        return c;
    }

    // Reduces a list to its IDs so the tests can compare short literal ID sequences.
    static QList<int> ids(const TuvoDBList<Club> &list)
    {
        QList<int> result;
        for (const Club &c : list)
            result << c.ID;
        return result;
    }

    static QList<int> ids(const TuvoDBList<Athlete> &list)
    {
        QList<int> result;
        for (const Athlete &a : list)
            result << a.ID;
        return result;
    }

private slots:
    // A record without an ID is expected to get minus its 1-based position in the resulting list.
    // Here the third club gets -3 rather than -2, because the club with ID 7 holds position 2.
    void recordsWithoutIdGetTemporaryIdsByListPosition()
    {
        ListReader reader;
        reader.fileClubs = { club("RV Nord"), club("RV Mitte", 7), club("RV Süd") };
        Athlete withId = athlete("Eva", "Berg", 2005);
        withId.ID = 12;
        reader.fileAthletes = { athlete("Ada", "Alt", 2004), withId, athlete("Ida", "Iff", 2006) };
        // Competitors follow the same rule: 0, 5, 0 become -1, 5, -3.
        reader.fileCompetitors = { competitor(0, "A"), competitor(5, "B"), competitor(0, "C") };

        QVERIFY(reader.readAll());
        QCOMPARE(ids(reader.clubs), QList<int>({ -1, 7, -3 }));
        QCOMPARE(ids(reader.athletes), QList<int>({ -1, 12, -3 }));
        QCOMPARE(reader.competitors.size(), 3);
        QCOMPARE(reader.competitors.at(0).ID, -1);
        QCOMPARE(reader.competitors.at(1).ID, 5);
        QCOMPARE(reader.competitors.at(2).ID, -3);
        // Clubs added without ID carry the contact mark; one with an ID is taken as it is.
        QVERIFY(reader.clubs.at(0).contact.Attributes & ATTRIBUTE_CONTACT);
    }

    // Three spellings that differ in spacing, case and dots should fold into one club. The name
    // comes from the first and Verband from the second, so the third's BW is not taken because the
    // field is already filled. Nummer comes from the third, the only one with a value. The contact
    // mark survives although the third clears its attributes.
    void clubNamedThreeTimesIsOneEntryFilledFromEveryOccurrence()
    {
        ListReader reader;
        Club second = club("RV  musterstadt");
        second.Verband = QStringLiteral("BAY");
        Club third = club("R.V. Musterstadt");
        third.Verband = QStringLiteral("BW");
        third.Nummer = QStringLiteral("0815");
        third.contact.Attributes = 0;
        reader.fileClubs = { club("RV Musterstadt"), second, third };

        QVERIFY(reader.readAll());
        QCOMPARE(reader.clubs.size(), 1);
        const Club &entry = reader.clubs.first();
        QCOMPARE(entry.ID, -1);
        QCOMPARE(entry.Name, QStringLiteral("RV Musterstadt"));
        QCOMPARE(entry.Verband, QStringLiteral("BAY"));
        QCOMPARE(entry.Nummer, QStringLiteral("0815"));
        QVERIFY(entry.contact.Attributes & ATTRIBUTE_CONTACT);
    }

    // RV Süd gets -2 because the merged third club adds no list entry.
    void clubLookupSkipsTheProbesOwnId()
    {
        ListReader reader;
        reader.fileClubs = { club("RV Nord", 3), club("RV Süd"), club("rv nord", 9) };
        QVERIFY(reader.readAll());
        // The third is the same club as the first: merged into it, not listed.
        QCOMPARE(ids(reader.clubs), QList<int>({ 3, -2 }));
        // Matching ignores case but skips the entry whose ID equals the probe's own, so a probe
        // with ID 3 finds nothing and yields 0, as does an unknown name.
        QCOMPARE(reader.findClubId(club("RV NORD")), 3);
        QCOMPARE(reader.findClubId(club("RV Nord", 3)), 0);
        QCOMPARE(reader.findClubId(club("RV West")), 0);
    }

    // The same name in other case, and with a space instead of a hyphen, plus the same year and
    // club is one athlete. Another year or club value makes a new entry. Unlike clubs, the
    // duplicate's Nation and Lizense are not copied into the first entry. A different first name
    // yields 0.
    void firstOccurrenceOfAnAthleteWins()
    {
        ListReader reader;
        reader.fileClubs = { club("RV Nord") };
        Athlete later = athlete("jean luc", "PICARD", 2001);
        later.Nation = QStringLiteral("FRA");
        later.Lizense = QStringLiteral("10012345678");
        Athlete otherYear = athlete("Jean-Luc", "Picard", 2002);
        Athlete otherClub = athlete("Jean-Luc", "Picard", 2001, -2);
        reader.fileAthletes = { athlete("Jean-Luc", "Picard", 2001), later, otherYear, otherClub };

        QVERIFY(reader.readAll());
        QCOMPARE(ids(reader.athletes), QList<int>({ -1, -2, -3 }));
        QCOMPARE(reader.athletes.first().Nation, QString());
        QCOMPARE(reader.athletes.first().Lizense, QString());
        QCOMPARE(reader.findAthleteId(later), -1);
        QCOMPARE(reader.findAthleteId(athlete("Jean", "Picard", 2001)), 0);
    }

    // The rows expect an empty Nation to be filled from an upper-case letter prefix of the
    // licence, such as GER in GER19900101. An all-digit or lower-case licence fills nothing, and
    // an existing Nation is kept. Attributes 0 come out as 1, while 2 stays 2.
    void addedAthleteGetsNationAndAttributes_data()
    {
        QTest::addColumn<QString>("licence");
        QTest::addColumn<QString>("nation");
        QTest::addColumn<quint32>("attributes");
        QTest::addColumn<QString>("expectedNation");
        QTest::addColumn<quint32>("expectedAttributes");

        QTest::newRow("old licence gives nation") << "GER19900101"
                                                  << "" << 0u << "GER" << 1u;
        QTest::newRow("UCI-ID gives none") << "10019900101"
                                           << "" << 0u << "" << 1u;
        QTest::newRow("own nation kept") << "GER19900101"
                                         << "AUT" << 0u << "AUT" << 1u;
        QTest::newRow("lower-case licence gives none") << "ger19900101"
                                                       << "" << 0u << "" << 1u;
        QTest::newRow("judge stays judge only") << ""
                                                << "SUI" << 2u << "SUI" << 2u;
    }

    void addedAthleteGetsNationAndAttributes()
    {
        QFETCH(QString, licence);
        QFETCH(QString, nation);
        QFETCH(quint32, attributes);
        ListReader reader;
        // A club is needed, or readClubs fails and no athlete is read.
        reader.fileClubs = { club("RV Nord") };
        Athlete a = athlete("Ada", "Alt", 2004);
        a.Lizense = licence;
        a.Nation = nation;
        a.Attributes = attributes;
        reader.fileAthletes = { a };

        QVERIFY(reader.readAll());
        QTEST(reader.athletes.first().Nation, "expectedNation");
        QTEST(reader.athletes.first().Attributes, "expectedAttributes");
    }

    // A club without a contact should receive a full copy of the first club's contact, ID
    // included. A club with its own contact keeps it, with the single name text split so that
    // Nachname is its last word.
    void clubsWithoutContactGetTheFirstClubsContact()
    {
        ListReader reader;
        Club first = club("RV Nord");
        first.contact.setName(QStringLiteral("Meier, Anna"));
        first.contact.setEmail(QStringLiteral("anna@example.org"));
        first.contact.setOrt(QStringLiteral("Ulm"));
        first.contact.birthDate = QDate(1970, 5, 6);
        first.contact.Lizense = QStringLiteral("GER19700506");
        first.contact.ID = 44;
        Club third = club("RV West");
        third.contact.setName(QStringLiteral("Otto Kern"));
        reader.fileClubs = { first, club("RV Süd"), third };
        reader.fileAthletes = { athlete("Ada", "Alt", 2004) };

        QVERIFY(reader.readAll());
        const Athlete &copied = reader.clubs.at(1).contact;
        QVERIFY(copied == reader.clubs.at(0).contact);
        QCOMPARE(copied.Email, QStringLiteral("anna@example.org"));
        QCOMPARE(copied.ID, 44);
        QCOMPARE(reader.clubs.at(2).contact.Nachname, QStringLiteral("Kern"));
    }

    void failedClubReadStillReadsCompetitors_data()
    {
        QTest::addColumn<bool>("competitorsOk");
        QTest::newRow("competitors read") << true;
        QTest::newRow("competitors fail") << false;
    }

    // With the club step failing, athletes are skipped entirely and the no-club message is
    // appended to errorText. Competitors are still read, and their outcome alone decides readAll's
    // result.
    void failedClubReadStillReadsCompetitors()
    {
        QFETCH(bool, competitorsOk);
        ListReader reader;
        reader.clubsOk = false;
        reader.competitorsOk = competitorsOk;
        reader.fileAthletes = { athlete("Ada", "Alt", 2004) };
        reader.fileCompetitors = { competitor(1, "A") };

        QCOMPARE(reader.readAll(), competitorsOk);
        QCOMPARE(reader.athleteRuns, 0);
        QCOMPARE(reader.errorText, QStringLiteral("keinen Verein gefunden<br><br>"));
        QCOMPARE(reader.competitors.size(), 1);
    }

    // BareReader relies on the base's default competitor, competition and results reads. Each
    // should fail without changing its argument, and reglementYear should give 2006.
    void readerWithoutCompetitorsNeverSucceeds()
    {
        BareReader reader;
        QVERIFY(!reader.readAll());
        Competition competition;
        competition.Name = QStringLiteral("kept");
        QVERIFY(!reader.readCompetition(competition));
        QCOMPARE(competition.Name, QStringLiteral("kept"));
        QCOMPARE(reader.reglementYear(), 2006);
        PtrList<Wertung_t> results;
        QVERIFY(!reader.readResults(results));
        QVERIFY(results.isEmpty());
    }

    // A repeated ID is accepted only when the record equals the listed one. A conflicting record
    // is refused and leaves the listed entry untouched, including its empty team.
    void competitorWithRepeatedIdMustAgree()
    {
        ListReader reader;
        QVERIFY(reader.mergeCompetitor(competitor(4, "Paar")));
        QVERIFY(reader.mergeCompetitor(competitor(4, "Paar")));
        QCOMPARE(reader.competitors.size(), 1);

        ACCompetitorData other = competitor(4, "Anderes Paar");
        other.team.addAthlete(-9);
        QVERIFY(!reader.mergeCompetitor(other));
        QCOMPARE(reader.competitors.size(), 1);
        QCOMPARE(reader.competitors.first().name, QStringLiteral("Paar"));
        // The check changes nothing of the listed entry.
        QVERIFY(reader.competitors.first().team.athletes.isEmpty());
    }

    // A second readAll should rebuild identical lists, so re-adding the same records must neither
    // duplicate entries nor shift temporary IDs. clubRuns shows the club step really ran twice.
    void secondReadAllGivesTheSameLists()
    {
        ListReader reader;
        reader.fileClubs = { club("RV Nord"), club("RV Süd") };
        reader.fileAthletes = { athlete("Ada", "Alt", 2004), athlete("Ida", "Iff", 2006, -2) };
        reader.fileCompetitors = { competitor(1, "A"), competitor(2, "B") };

        QVERIFY(reader.readAll());
        const TuvoDBList<Club> clubs = reader.clubs;
        const TuvoDBList<Athlete> athletes = reader.athletes;
        const TuvoDBList<ACCompetitorData> competitors = reader.competitors;
        QVERIFY(reader.readAll());
        QCOMPARE(reader.clubRuns, 2);
        QVERIFY(reader.clubs == clubs);
        QVERIFY(reader.athletes == athletes);
        QVERIFY(reader.competitors == competitors);
    }

    // Gender and age class are compared as the raw numbers the parser sets. Upper-case FEMALE is
    // still recognised, but lower-case damen gives gender 1, as unmarked texts like U17 do.
    void categoryTextGivesGenderAndAgeClass_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("gender");
        QTest::addColumn<int>("ageClass");

        QTest::newRow("Schülerinnen C") << "Schülerinnen C" << 2 << 2;
        QTest::newRow("Juniorinnen") << "Juniorinnen" << 2 << 6;
        QTest::newRow("Elite Männer") << "Elite Männer" << 1 << 7;
        QTest::newRow("Women Elite") << "Women Elite" << 2 << 7;
        QTest::newRow("Damen") << "Damen" << 2 << 7;
        QTest::newRow("Frauen") << "1er Frauen" << 2 << 7;
        QTest::newRow("U15 girls") << "U15 girls" << 2 << 4;
        QTest::newRow("Schüler") << "Schüler" << 1 << 5;
        QTest::newRow("Schüler A") << "Schüler A" << 1 << 4;
        QTest::newRow("Schüler D") << "4er Schüler D" << 1 << 1;
        QTest::newRow("U17") << "U17" << 1 << 0;
        QTest::newRow("U9") << "U9" << 1 << 1;
        QTest::newRow("U19 weiblich") << "U19 weiblich" << 2 << 6;
        QTest::newRow("pupils B") << "pupils B" << 1 << 3;
        QTest::newRow("Female juniors") << "FEMALE juniors" << 2 << 6;
        QTest::newRow("lower-case damen") << "damen" << 1 << 7;
    }

    void categoryTextGivesGenderAndAgeClass()
    {
        QFETCH(QString, text);
        ACCompetitorData c;
        // parseCategoryText is static, so no reader instance is needed.
        ListReader::parseCategoryText(c, text);
        QTEST(c.getGender(), "gender");
        QTEST(c.getAgeClass(), "ageClass");
    }

    void emptyCategoryTextChangesNothing()
    {
        // Preset values show that an empty text leaves earlier settings untouched rather than
        // resetting them.
        ACCompetitorData c;
        c.setGender(2);
        c.setAgeClass(3);
        ListReader::parseCategoryText(c, QString());
        QCOMPARE(c.getGender(), 2);
        QCOMPARE(c.getAgeClass(), 3);
    }
};

ZELMO_TEST_MAIN(tst_MeldeImporter)
#include "tst_MeldeImporter.moc"
