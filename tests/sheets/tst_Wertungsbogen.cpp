#include "ZelmoTest.h"

#include "competition/WertungListeDB.h"
#include "db/Athlete.h"
#include "db/Club.h"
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
    std::memset(&starter, 0, sizeof(starter));
    starter.Verein = alpha;
    WbPrintHeader header;
    QVERIFY(Wertungsbogen(&db, starter).getHeader(&header));
    QCOMPARE(header.text(WbPrintHeader::ClubText), QStringLiteral("RV Alpha"));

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
    QVERIFY(!Wertungsbogen(nullptr, starter).getHeader(&header));
    QCOMPARE(header.text(WbPrintHeader::ClubText), QStringLiteral("before"));
    QTemporaryDir dir;
    WertungListeDB db;
    QVERIFY(db.open(dir.filePath(QStringLiteral("data.tdb"))));
    QVERIFY(!Wertungsbogen(&db, starter).getHeader(nullptr));
}

ZELMO_TEST_MAIN(TestWertungsbogen)
#include "tst_Wertungsbogen.moc"
