/*
 * Checks Wertungsbogen, a TuvoPrint sheet built over a data file, a starter record and an optional
 * rule book. Each test opens a fresh data file in a temporary folder and stores clubs and athletes
 * through the helpers. It then builds a zeroed Starter_t and reads the club line of a
 * WbPrintHeader through getHeader. The pointer constructor keeps the caller's record, while the
 * value constructor copies it; destroying a sheet leaves the database, record and rule book
 * usable.
 */
#include "ZelmoTest.h"

#include "competition/WertungListeDB.h"
#include "db/Athlete.h"
#include "db/Club.h"
#include "rulebook/ReglementDB.h"
#include "rulebookgen/RuleBookGenerator.h"
#include "sheets/WbPrintHeader.h"
#include "sheets/Wertungsbogen.h"

#include <QTemporaryDir>

#include <cstring>

class TestWertungsbogen : public QObject
{
    Q_OBJECT

private slots:
    void headerNamesTheClubs();
    void headerNeedsAFileAndAHeader();
    void carriesTheThreeReferences();
    void destroyingLeavesTheReferencesAlone();
};

namespace {

int addClub(WertungListeDB &db, const QString &name)
{
    Club club;
    club.setName(name);
    return db.insertVerein(club);
}

int addAthlete(WertungListeDB &db, const QString &name, int clubId)
{
    Athlete athlete;
    athlete.setVorname(name);
    athlete.setNachname(QStringLiteral("Muster"));
    athlete.Verein = clubId;
    athlete.Attributes = ATTRIBUTE_ATHLETE;
    return db.insertAthlete(athlete);
}

} // namespace

void TestWertungsbogen::headerNamesTheClubs()
{
    QTemporaryDir dir;
    WertungListeDB db;
    QVERIFY(db.open(dir.filePath(QStringLiteral("data.tdb"))));
    const int alpha = addClub(db, QStringLiteral("RV Alpha"));
    const int beta = addClub(db, QStringLiteral("RV Beta"));
    Starter_t starter;
    // Zeroed so that every field the test does not set is 0.
    std::memset(&starter, 0, sizeof(starter));
    starter.Verein = alpha;
    WbPrintHeader header;
    QVERIFY(Wertungsbogen(&db, starter).getHeader(&header));
    QCOMPARE(header.text(WbPrintHeader::ClubText), QStringLiteral("RV Alpha"));

    // With a negative club number the expected header joins two club names with " / ": RV Beta,
    // the club of s0 and of -Verein, and then RV Alpha, the club of s1.
    starter.Verein = -beta;
    starter.s0 = addAthlete(db, QStringLiteral("Bea"), beta);
    starter.s1 = addAthlete(db, QStringLiteral("Anna"), alpha);
    QVERIFY(Wertungsbogen(&db, starter).getHeader(&header));
    QCOMPARE(header.text(WbPrintHeader::ClubText), QStringLiteral("RV Beta / RV Alpha"));

    // A club that cannot be read leaves the header as it was.
    starter.Verein = 4711;
    QVERIFY(!Wertungsbogen(&db, starter).getHeader(&header));
    QCOMPARE(header.text(WbPrintHeader::ClubText), QStringLiteral("RV Beta / RV Alpha"));
}

void TestWertungsbogen::headerNeedsAFileAndAHeader()
{
    Starter_t starter;
    std::memset(&starter, 0, sizeof(starter));
    starter.Verein = 1;
    WbPrintHeader header;
    header.setText(WbPrintHeader::ClubText, QStringLiteral("before"));
    // Without a database getHeader fails and writes nothing into the header.
    QVERIFY(!Wertungsbogen(nullptr, starter).getHeader(&header));
    QCOMPARE(header.text(WbPrintHeader::ClubText), QStringLiteral("before"));
    QTemporaryDir dir;
    WertungListeDB db;
    QVERIFY(db.open(dir.filePath(QStringLiteral("data.tdb"))));
    // A null header fails too, even with a readable database.
    QVERIFY(!Wertungsbogen(&db, starter).getHeader(nullptr));
}

void TestWertungsbogen::carriesTheThreeReferences()
{
    QTemporaryDir dir;
    WertungListeDB db;
    QVERIFY(db.open(dir.filePath(QStringLiteral("data.tdb"))));
    ReglementDB book;
    Starter_t starter;
    std::memset(&starter, 0, sizeof(starter));
    starter.Verein = 3;

    // The pointer constructor keeps the database, the record and the book exactly as given.
    Wertungsbogen sheet(&db, &starter, &book);
    QCOMPARE(sheet.database(), static_cast<MeldeListeDB *>(&db));
    QCOMPARE(sheet.starterRecord(), &starter);
    QCOMPARE(sheet.reglement(), &book);
    // The record is the caller's, not a copy.
    starter.Verein = 4;
    QCOMPARE(sheet.starter().Verein, 4);
    QCOMPARE(sheet.metaObject()->className(), "Wertungsbogen");
    // The dynamic_cast confirms the sheet is a TuvoPrint and so prints through the form code.
    QVERIFY(dynamic_cast<TuvoPrint *>(&sheet));

    // A null book is accepted and kept as null.
    Wertungsbogen withoutBook(&db, &starter, nullptr);
    QCOMPARE(withoutBook.reglement(), nullptr);

    // A copied record keeps the value it was built with.
    Wertungsbogen copied(&db, starter);
    starter.Verein = 5;
    QCOMPARE(copied.starter().Verein, 4);
    QVERIFY(copied.starterRecord() != &starter);
}

void TestWertungsbogen::destroyingLeavesTheReferencesAlone()
{
    QTemporaryDir dir;
    WertungListeDB db;
    QVERIFY(db.open(dir.filePath(QStringLiteral("data.tdb"))));
    const int club = addClub(db, QStringLiteral("RV Alpha"));
    QString error;
    const QString bookFile = dir.filePath(QStringLiteral("book.ldb"));
    // writeRuleBook creates a rule book file for ReglementDB to open; error carries the reason if
    // it fails.
    QVERIFY2(writeRuleBook(bookFile, QDate(2020, 1, 1), RuleBookOptions(), &error), qPrintable(error));
    ReglementDB book;
    QVERIFY(book.open(bookFile, true));
    Starter_t starter;
    std::memset(&starter, 0, sizeof(starter));
    starter.Verein = club;
    {
        // Built and destroyed at once, to check that the destructor touches none of the three
        // references.
        Wertungsbogen sheet(&db, &starter, &book);
    }
    QCOMPARE(starter.Verein, club);
    QVERIFY(hasRulebook(&book));
    WbPrintHeader header;
    // The data file is still readable afterwards: the header still finds the club.
    QVERIFY(Wertungsbogen(&db, starter).getHeader(&header));
    QCOMPARE(header.text(WbPrintHeader::ClubText), QStringLiteral("RV Alpha"));
}

ZELMO_TEST_MAIN(TestWertungsbogen)
#include "tst_Wertungsbogen.moc"
