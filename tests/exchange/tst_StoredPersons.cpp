/*
 * Checks that StoredPersons finds the same and the similar stored persons that TuvoDBList<Athlete>
 * finds for a table of probes. With asking turned on, both must put the same questions in the same
 * order and stop at the same answer. A last test counts visited rows through rowsVisited, so a
 * look may compare only persons of the probe's birth year and those without a date.
 */
#include "ZelmoTest.h"

#include "helper_Lookups.h"

#include "exchange/merge/StoredPersons.h"

namespace {

// Club defaults to 1, the club of nine of the ten stored persons, so a probe meets them unless its
// row passes another club.
Athlete person(int id, const QString &first, const QString &last, const QDate &born, int club = 1)
{
    Athlete made;
    made.ID = id;
    // Set directly, as a list's reader may: the comparison cleans the names itself.
    made.Vorname = first;
    made.Nachname = last;
    made.birthDate = born;
    made.Verein = club;
    return made;
}

/** The stored persons in list order (the position is the ID less one). */
const QList<Athlete> storedPersons {
    person(1, "Anna-Lena", "Größer", QDate(2005, 4, 12)),
    person(2, "Jonas", "Weiß", QDate(2000, 9, 3)),
    person(3, "Zoë", "Kühn", QDate(2011, 2, 27)),
    person(4, "Mia", "Dürr", QDate()),
    person(5, "Anna-Lena", "Größer", QDate(2005, 4, 12), 2),
    person(6, "Jonas", "Weiss", QDate(2000, 1, 1)),
    person(7, QString(QChar(0x212A)) + "ai", "Berg", QDate(1999, 5, 5)),
    person(8, "Lena", "Berg", QDate(1999, 7, 7)),
    person(9, "Max", "Mustermann", QDate(1990, 3, 3)),
    person(10, "Max", "Mustermann", QDate(1991, 3, 3)),
};

} // namespace

Q_DECLARE_METATYPE(Athlete)

class TestStoredPersons : public QObject
{
    Q_OBJECT

private slots:
    void findsWhatTheListFinds_data();
    void findsWhatTheListFinds();
    void asksInListOrder();
    void looksCompareOnlyPersonsOfTheYear();
};

// Each row gives the position in storedPersons that findSame and findSimilar must return, -1 for
// none. Only the birth year counts: a probe born 2005-06-01 finds the one born 2005-04-12, while
// 2006 finds nothing. ID and club count too: ID 1 passes over position 0 and, in club 1, never
// reaches position 4.
void TestStoredPersons::findsWhatTheListFinds_data()
{
    QTest::addColumn<Athlete>("probe");
    QTest::addColumn<int>("same");
    QTest::addColumn<int>("similar");

    const QDate born(2005, 6, 1);
    QTest::newRow("letter case") << person(0, "ANNA-lena", "GRÖßER", born) << 0 << 0;
    QTest::newRow("without the dash") << person(0, "Anna Lena", "Größer", born) << 0 << 0;
    QTest::newRow("with a dot and spaces") << person(0, "Anna. Le-na", " Größer", born) << 0 << 0;
    QTest::newRow("the probe's own ID is passed over") << person(1, "Anna-Lena", "Größer", born) << -1 << -1;
    QTest::newRow("another club") << person(0, "Anna-Lena", "Größer", born, 2) << 4 << 4;
    QTest::newRow("another year") << person(0, "Anna-Lena", "Größer", QDate(2006, 1, 1)) << -1 << -1;
    QTest::newRow("no birth date: similar only") << person(0, "Anna-Lena", "Größer", QDate()) << -1 << 0;
    QTest::newRow("names crossed") << person(0, "Größer", "Anna-Lena", born) << -1 << 0;
    QTest::newRow("a sign that folds to an ASCII letter") << person(0, "kai", "berg", QDate(1999, 1, 1)) << 6 << 6;
    // The stored Weiß at position 1 comes earlier and is born in 2000 too, yet both looks return
    // position 5, spelled Weiss.
    QTest::newRow("ss for ß") << person(0, "Jonas", "Weiss", QDate(2000, 2, 2)) << 5 << 5;
    QTest::newRow("an umlaut is not its letter") << person(0, "Zoe", "Kuhn", QDate(2011, 1, 1)) << -1 << -1;
    // The two Max Mustermann differ only in year, so 1991 picks position 9 over 8; without a date
    // nothing is the same, and similar takes the first in list order.
    QTest::newRow("the later year of two") << person(0, "Max", "Mustermann", QDate(1991, 1, 1)) << 9 << 9;
    QTest::newRow("no date, like both") << person(0, "Max", "Mustermann", QDate()) << -1 << 8;
    // A stored person without a date is only similar to a dated probe, but the same as an undated
    // one.
    QTest::newRow("a stored one without date") << person(0, "Mia", "Dürr", QDate(2012, 1, 1)) << -1 << 3;
    QTest::newRow("a stored one without date, the same without") << person(0, "MIA", "dürr", QDate()) << 3 << 3;
    QTest::newRow("a new person") << person(0, "Paul", "Neumann", QDate(1995, 1, 1)) << -1 << -1;
}

// Both are filled in the same order, so their positions compare with the row's and with each
// other's.
void TestStoredPersons::findsWhatTheListFinds()
{
    QFETCH(Athlete, probe);
    QFETCH(int, same);
    QFETCH(int, similar);

    TuvoDBList<Athlete> list;
    StoredPersons stored;
    for (const Athlete &one : storedPersons) {
        list.append(one);
        stored.append(one);
    }
    QCOMPARE(positionIn(list, list.findSame(probe, false)), same);
    QCOMPARE(positionIn(list, list.findSimilar(probe, false)), similar);
    QCOMPARE(positionIn(stored, stored.findSame(probe, false)), same);
    QCOMPARE(positionIn(stored, stored.findSimilar(probe, false)), similar);
}

void TestStoredPersons::asksInListOrder()
{
    const QList<Athlete> persons { person(1, "Lena", "Berg", QDate(1999, 1, 1)), person(2, "Lena", "Bergmann", QDate()),
        person(3, "Lena", "Berger", QDate(1998, 1, 1)), person(4, "Lena", "Bergen", QDate(1999, 5, 5)),
        person(5, "Lena", "Berghaus", QDate(1999, 6, 6)) };
    const Athlete probe = person(0, "Lena", "Berg", QDate(1999, 3, 3));
    TuvoDBList<Athlete> list;
    StoredPersons stored;
    for (const Athlete &one : persons) {
        list.append(one);
        stored.append(one);
    }
    // The same one is not asked about; the first similar one that is not it is the one without a date.
    QStringList listAsked;
    const int listFound = [&] {
        RecordingResponder responder;
        responder.answer({ MessageBox::No, MessageBox::No, MessageBox::Yes });
        const int found = positionIn(list, list.findSimilar(person(1, "Lena", "Berg", QDate(1999, 3, 3)), true));
        listAsked = textsOf(responder);
        return found;
    }();
    RecordingResponder responder;
    responder.answer({ MessageBox::No, MessageBox::No, MessageBox::Yes });
    QCOMPARE(positionIn(stored, stored.findSimilar(person(1, "Lena", "Berg", QDate(1999, 3, 3)), true)), listFound);
    QCOMPARE(textsOf(responder), listAsked);
    QCOMPARE(listAsked.size(), 3);
    // With the answers No, No, Yes the third person asked is taken, and StoredPersons must have
    // asked the very texts the list asked.
    QCOMPARE(listFound, 4);

    // With asking on, even a same look, here landing on position 0, puts exactly one question.
    responder.clear();
    QCOMPARE(positionIn(stored, stored.findSame(probe, true)), 0);
    QCOMPARE(responder.count(), 1);
}

void TestStoredPersons::looksCompareOnlyPersonsOfTheYear()
{
    // A club of 4,000 persons born over forty years, and ten without a date.
    const int count = 4000;
    StoredPersons stored;
    // Each i gets its own name: i in base 26 with '0' turned into 'z', which is no base-26 digit,
    // so i = 26 gives "10", then "Rad1z".
    const auto nameOf = [](int i) { return QStringLiteral("Rad%1").arg(QString::number(i, 26).replace('0', 'z')); };
    for (int i = 0; i < count; ++i)
        stored.append(person(i + 1, "Rita", nameOf(i), QDate(1970 + i % 40, 1, 1)));
    for (int i = 0; i < 10; ++i)
        stored.append(person(count + i + 1, "Ute", nameOf(count + i), QDate()));
    // For every seventh person, the first name in capitals and another day of the same year must
    // find position i after at most one visited row.
    for (int i = 0; i < count; i += 7) {
        qint64 before = stored.rowsVisited();
        QCOMPARE(
            positionIn(stored, stored.findSame(person(0, "RITA", nameOf(i), QDate(1970 + i % 40, 5, 5)), false)), i);
        QVERIFY2(stored.rowsVisited() - before <= 1, qPrintable(QString::number(stored.rowsVisited() - before)));
        before = stored.rowsVisited();
        QVERIFY(!stored.findSimilar(person(0, "Xaver", "Neu", QDate(1970 + i % 40, 5, 5)), false));
        // A name nobody has, in a year of 4000 / 40 = 100 persons, may visit those 100 plus the 10
        // without a date: 110 rows.
        QVERIFY2(stored.rowsVisited() - before <= count / 40 + 10,
            qPrintable(QString::number(stored.rowsVisited() - before)));
    }
}

ZELMO_TEST_MAIN(TestStoredPersons)
#include "tst_StoredPersons.moc"
