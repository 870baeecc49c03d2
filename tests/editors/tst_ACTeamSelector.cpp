#include "ZelmoTest.h"

#include "DataFile.h"
#include "LockedFile.h"
#include "SelectorEditing.h"
#include "SqlFailures.h"
#include "competition/ACCompetitorData.h"
#include "db/Competition.h"
#include "db/TuvoProps.h"
#include "editors/ACTeamSelector.h"
#include "sheets/ACCompetitorSheet.h"
#include "widgets/TuvoComboBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>

#include <cstring>
#include <memory>

namespace {

/**
 * Sheets and teams of discipline 4:
 *   "Vierer" (stored, no substitutes): athletes 0 to 3, sheets kuer and pflicht assigned,
 *     sheet loose with the same athletes but no team;
 *   "Reserve" (stored, athlete 8 as substitute): athletes 4 to 7, one sheet;
 *   no team: athletes 8 to 11, two sheets;
 * the pair Berta Albers / Dora Cramer (athletes 9, 10) with two sheets of discipline 2, and
 * one single sheet of discipline 1.
 */
struct TeamFile
{
    TeamFile()
    {
        club = file.addClub(QStringLiteral("RV Musterstadt"));
        const QStringList surnames { "Berger", "Dorn", "Eck", "Faber", "Gerber", "Huber", "Imhof", "Jung", "Kern",
            "Albers", "Cramer", "Lutz" };
        for (const QString &surname : surnames)
            athletes.append(file.addAthlete(QStringLiteral("Kim"), surname, club));
        vierer = addTeam(QStringLiteral("Vierer"), athletes.mid(0, 4), {});
        reserve = addTeam(QStringLiteral("Reserve"), athletes.mid(4, 4), { athletes[8] });
        kuer = addSheet(athletes.mid(0, 4), 4, vierer);
        pflicht = addSheet(athletes.mid(0, 4), 4, vierer);
        loose = addSheet(athletes.mid(0, 4), 4, 0);
        reserveSheet = addSheet(athletes.mid(4, 4), 4, reserve);
        unnamed1 = addSheet(athletes.mid(8, 4), 4, 0);
        unnamed2 = addSheet(athletes.mid(8, 4), 4, 0);
        pair1 = addSheet(athletes.mid(9, 2), 2, 0);
        pair2 = addSheet(athletes.mid(9, 2), 2, 0);
        single = addSheet(athletes.mid(4, 1), 1, 0);
    }

    int addTeam(const QString &name, const QList<int> &regulars, const QList<int> &substitutes)
    {
        ACTeamData team;
        team.setName(name);
        team.diszi = 4;
        team.addAthletes(regulars);
        for (int id : substitutes)
            team.addSubstitute(id);
        return file.db.insertTeam(team);
    }

    int addSheet(const QList<int> &riders, DISZIPLINART diszi, int teamId)
    {
        ACCompetitorData sheet = file.makeSheet(club, riders, diszi, 2, 3, 0, QStringLiteral("Bogen"));
        sheet.team.ID = teamId;
        return file.db.insertACCompetitor(sheet);
    }

    /** The team ID each sheet is assigned to. */
    int teamOfSheet(int sheetId)
    {
        ACCompetitorData sheet;
        return file.db.getACCompetitorById(sheet, sheetId) ? sheet.team.ID : -1;
    }

    QString storedName(int teamId)
    {
        ACTeamData team;
        return file.db.getTeam(team, teamId) ? team.Name : QStringLiteral("<none>");
    }

    /** The team's name as the file holds it, read past the layers. */
    QString nameInFile(int teamId)
    {
        return file.column(QStringLiteral("SELECT Name FROM Teams WHERE ID = %1;").arg(teamId)).value(0);
    }

    DataFile file;
    int club = 0;
    QList<int> athletes;
    int vierer = 0;
    int reserve = 0;
    int kuer = 0;
    int pflicht = 0;
    int loose = 0;
    int reserveSheet = 0;
    int unnamed1 = 0;
    int unnamed2 = 0;
    int pair1 = 0;
    int pair2 = 0;
    int single = 0;
};

/**
 * The list as it was read before the line-up query, the oracle: every sheet
 * of the discipline in full, a team without its own name named by the sheet
 * object from athletes and clubs read one by one.
 */
TuvoDBList<ACTeamData> teamsReadFromWholeSheets(MeldeListeDB &db, DISZIPLINART diszi)
{
    ACCompetitorData filter;
    filter.team.diszi = diszi;
    TuvoDBList<ACCompetitorData> sheets;
    TuvoDBList<ACTeamData> teams;
    if (!db.getACCompetitors(sheets, &filter, ACCompetitorData::OrderNone))
        return teams;
    ACCompetitorSheet naming(&db, nullptr, Competition());
    for (const ACCompetitorData &sheet : qAsConst(sheets)) {
        const ACTeamData &team = sheet.team;
        bool listed = false;
        for (const ACTeamData &other : qAsConst(teams))
            listed = listed || (team.ID != 0 && other.ID == team.ID);
        if (listed || teams.findSame(team, false))
            continue;
        ACTeamData entry(team);
        if (team.ID == 0)
            entry.setName(naming.getTeamName(sheet));
        teams.append(entry);
    }
    for (ACTeamData &team : teams) {
        if (team.substitutes.isEmpty())
            team.ID = 0;
    }
    return teams;
}

/**
 * Singles, pairs and fours of three clubs: stored teams with and without
 * substitutes, a sheet whose team row is gone, a team row without
 * discipline, joint starts, clubs whose names carry digits, athletes
 * without a club or without a stored club, a sheet naming a deleted athlete,
 * personal bests of sheets and teams, and teams alike in their athletes in
 * every order that decides which of them is listed.
 */
struct MixedFile
{
    MixedFile()
    {
        const int a = file.addClub(QStringLiteral("RSV 1896 Musterstadt"));
        const int b = file.addClub(QStringLiteral("RV Adler"));
        const int c = file.addClub(QStringLiteral("SG Nord"));
        QList<int> p;
        for (int i = 0; i < 16; ++i)
            p.append(file.addAthlete(
                QStringLiteral("Vor%1").arg(i), QStringLiteral("Nach%1").arg(15 - i), i < 6 ? a : (i < 11 ? b : c)));
        const int clubless = file.addAthlete(QStringLiteral("Ohne"), QStringLiteral("Verein"), 0);
        const int lostClub = file.addAthlete(QStringLiteral("Fremd"), QStringLiteral("Verein"), a);
        const int deleted = file.addAthlete(QStringLiteral("Weg"), QStringLiteral("Gelöscht"), a);

        // Singles: one each, a clubless one, one whose club is gone, one deleted.
        addSheet(a, { p[0] }, 1, 0, 1200);
        addSheet(b, { p[7] }, 1, 0, 0);
        addSheet(a, { p[0] }, 1, 0, 1300);
        addSheet(a, { clubless }, 1, 0, 0);
        addSheet(a, { lostClub }, 1, 0, 0);
        addSheet(a, { deleted }, 1, 0, 0);
        // Pairs: the same pair twice, a joint pair, one with a deleted rider, a stored pair.
        addSheet(a, { p[1], p[2] }, 2, 0, 0);
        addSheet(a, { p[1], p[2] }, 2, 0, 900);
        addSheet(-1, { p[3], p[8] }, 2, 0, 0);
        addSheet(a, { p[4], deleted }, 2, 0, 0);
        const int pair = addTeam(QStringLiteral("Paar Eins"), 2, { p[5], p[9] }, { p[10] });
        addSheet(a, { p[5], p[9] }, 2, pair, 800);
        // Fours: stored with and without substitutes, a team row that is gone,
        // a team row without discipline, one club, a joint start, a clubless rider.
        const int vierer = addTeam(QStringLiteral("Vierer  Nord"), 4, p.mid(11, 4), {});
        const int reserve = addTeam(QStringLiteral("Reserve"), 4, p.mid(0, 4), { p[15] });
        addSheet(c, p.mid(11, 4), 4, vierer, 1500);
        addSheet(a, p.mid(0, 4), 4, reserve, 0);
        addSheet(a, p.mid(0, 4), 4, reserve, 0);
        addSheet(a, p.mid(2, 4), 4, 0, 0);
        addSheet(-1, { p[1], p[6], p[8], p[12] }, 4, 0, 0);
        addSheet(-1, { p[1], p[6], p[8], p[12] }, 4, 0, 0);
        addSheet(a, { p[0], clubless, p[2], p[3] }, 4, 0, 0);
        const int gone = addTeam(QStringLiteral("Weg"), 4, p.mid(6, 4), {});
        addSheet(b, p.mid(6, 4), 4, gone, 700);
        // A second sheet of the team whose row is gone, with riders of its own: listed by the team's ID once.
        addSheet(b, p.mid(7, 4), 4, gone, 0);
        const int noDiszi = addTeam(QStringLiteral("Ohne Disziplin"), 4, p.mid(7, 4), { p[14] });
        addSheet(b, p.mid(7, 4), 4, noDiszi, 0);
        // Teams alike in their athletes, in the order that decides which one is
        // listed: an unstored sheet before the stored team of its riders, two
        // stored teams of the same athletes, the same athletes with a regular
        // and a substitute swapped, the reserve's athletes all riding, and a
        // team row of another discipline on the riders of a listed team.
        addSheet(b, p.mid(4, 4), 4, 0, 0);
        addSheet(b, p.mid(4, 4), 4, addTeam(QStringLiteral("Spät"), 4, p.mid(4, 4), {}), 0);
        const QList<int> twins { p[0], p[5], p[10], p[15] };
        addSheet(a, twins, 4, addTeam(QStringLiteral("Zwilling A"), 4, twins, { p[1] }), 0);
        addSheet(a, twins, 4, addTeam(QStringLiteral("Zwilling B"), 4, twins, { p[1] }), 0);
        addSheet(-1, { p[2], p[6], p[11], p[13] }, 4,
            addTeam(QStringLiteral("Tausch A"), 4, { p[2], p[6], p[11], p[13] }, { p[14] }), 0);
        addSheet(-1, { p[2], p[6], p[11], p[14] }, 4,
            addTeam(QStringLiteral("Tausch B"), 4, { p[2], p[6], p[11], p[14] }, { p[13] }), 0);
        addSheet(a, { p[0], p[1], p[2], p[3], p[15] }, 4, 0, 0);
        addSheet(c, p.mid(11, 4), 4, addTeam(QStringLiteral("Dreier"), 3, p.mid(11, 4), {}), 0);
        // A stored pair after two unstored sheets of its riders.
        addSheet(a, { p[1], p[2] }, 2, addTeam(QStringLiteral("Paar Zwei"), 2, { p[1], p[2] }, {}), 0);

        // What other programs leave behind: rows the layers would refuse to delete.
        QVERIFY(file.db.exec(QStringLiteral("DELETE FROM Teams WHERE ID = %1;").arg(gone)));
        QVERIFY(file.db.exec(QStringLiteral("UPDATE Teams SET Diszi = 0 WHERE ID = %1;").arg(noDiszi)));
        QVERIFY(file.db.exec(QStringLiteral("UPDATE sportler SET Verein = 999 WHERE ID = %1;").arg(lostClub)));
        QVERIFY(file.db.exec(QStringLiteral("DELETE FROM sportler WHERE ID = %1;").arg(deleted)));
    }

    int addTeam(const QString &name, DISZIPLINART diszi, const QList<int> &regulars, const QList<int> &substitutes)
    {
        ACTeamData team;
        team.setName(name);
        team.diszi = diszi;
        team.addAthletes(regulars);
        for (int id : substitutes)
            team.addSubstitute(id);
        const int id = file.db.insertTeam(team);
        [&] { QVERIFY2(id > 0, qPrintable(name)); }();
        return id;
    }

    void addSheet(int club, const QList<int> &riders, DISZIPLINART diszi, int teamId, int best)
    {
        ACCompetitorData sheet = file.makeSheet(club, riders, diszi, 2, 3, 0, QStringLiteral("Kür %1").arg(best));
        sheet.team.ID = teamId;
        sheet.team.bestValue = static_cast<quint16>(best);
        sheet.team.bestDate = best ? QDate(2025, 3, best / 100) : QDate();
        sheet.setPbPlace(best ? QStringLiteral("Halle \"%1\"").arg(best) : QString());
        QVERIFY(file.db.insertACCompetitor(sheet) > 0);
    }

    DataFile file;
};

/** A sheet's team as a line-up gives it, its lists taken as they are. */
ACTeamData lineUpTeam(int id, DISZIPLINART diszi, const QList<int> &regulars, const QList<int> &substitutes = {})
{
    ACTeamData team;
    team.ID = id;
    team.diszi = diszi;
    team.athletes = regulars;
    team.substitutes = substitutes;
    return team;
}

QStringList texts(const ACTeamSelector &selector)
{
    QStringList list;
    for (const TuvoDBString &entry : selector.entries())
        list.append(entry.text());
    return list;
}

QList<int> ids(const ACTeamSelector &selector)
{
    QList<int> list;
    for (const TuvoDBString &entry : selector.entries())
        list.append(entry.id());
    return list;
}

/** What the selector announced, in order. */
struct Announcements
{
    explicit Announcements(ACTeamSelector &selector)
    {
        QObject::connect(&selector, &ACTeamSelector::signalTeamSelected, &selector,
            [this](const ACTeamData &team) { teams.append(team); });
        QObject::connect(
            &selector, &ACTeamSelector::signalMannschaftChanged, &selector, [this](const Mannschaft_t *record) {
                records.append(record ? *record : Mannschaft_t());
                nulls.append(record == nullptr);
            });
    }

    QList<ACTeamData> teams;
    QList<Mannschaft_t> records;
    QList<bool> nulls;
};

} // namespace

class tst_ACTeamSelector : public QObject
{
    Q_OBJECT

private slots:
    void sheetFormListsEveryTeamOnce()
    {
        TeamFile data;
        ACTeamSelector selector(nullptr, &data.file.db, 4, 1);
        // Vierer's two sheets give one entry, the loose sheet of its athletes none; the
        // unstored sheets one each, named by the club. Vierer has no substitutes and so is
        // listed unstored.
        QCOMPARE(texts(selector),
            QStringList({ QStringLiteral("Vierer"), QStringLiteral("Reserve"), QStringLiteral("RV Musterstadt"),
                QStringLiteral("RV Musterstadt") }));
        QCOMPARE(ids(selector), QList<int>({ 0, data.reserve, 0, 0 }));
        QCOMPARE(selector.teams().at(1).substitutes, QList<int> { data.athletes[8] });

        // Pairs without a stored team are named by their surnames.
        selector.setDiszi(2);
        QCOMPARE(
            texts(selector), QStringList({ QStringLiteral("Albers / Cramer"), QStringLiteral("Albers / Cramer") }));
    }

    void firstTeamsAreTheWholeListUnderAPiece_data()
    {
        QTest::addColumn<int>("sheets");
        QTest::addColumn<bool>("whole");
        QTest::newRow("none") << 0 << true;
        QTest::newRow("one") << 1 << true;
        QTest::newRow("two") << 2 << true;
        QTest::newRow("one short of a piece") << 63 << true;
        QTest::newRow("a piece") << 64 << false;
        QTest::newRow("more") << 150 << false;
    }

    void firstTeamsAreTheWholeListUnderAPiece()
    {
        QFETCH(int, sheets);
        QFETCH(bool, whole);
        DataFile file;
        const int club = file.addClub(QStringLiteral("RV Musterstadt"));
        QVERIFY(file.db.exec("BEGIN;"));
        // Every third rider rides two sheets: the list names each rider once.
        for (int i = 0; i < sheets; ++i) {
            const int rider = file.addAthlete(QStringLiteral("Emil"), QStringLiteral("Nach%1").arg(i), club);
            QVERIFY(file.addSheet(club, { rider }, 1) > 0);
            if (i % 3 == 0 && ++i < sheets)
                QVERIFY(file.addSheet(club, { rider }, 1) > 0);
        }
        // A pair's sheet is of another discipline.
        QVERIFY(file.addSheet(club,
                    { file.addAthlete(QStringLiteral("Ada"), QStringLiteral("Paar"), club),
                        file.addAthlete(QStringLiteral("Bo"), QStringLiteral("Paar"), club) },
                    2)
            > 0);
        QVERIFY(file.db.exec("COMMIT;"));

        ACTeamSelector selector(nullptr, &file.db, 0, 1);
        TuvoDBList<ACTeamData> all;
        QVERIFY(selector.readTeams(1, all));
        TuvoDBList<ACTeamData> first;
        bool read = !whole;
        QVERIFY(selector.readFirstTeams(1, first, &read));
        QCOMPARE(read, whole);
        const auto ridersOf = [](const TuvoDBList<ACTeamData> &teams) {
            QList<QList<int>> riders;
            for (const ACTeamData &team : teams)
                riders.append(team.athletes);
            return riders;
        };
        QCOMPARE(ridersOf(first), whole ? ridersOf(all) : ridersOf(all).mid(0, 1));
    }

    void choosingATeamAnnouncesItWhole()
    {
        TeamFile data;
        ACTeamSelector selector(nullptr, &data.file.db, 4, 1);
        Announcements seen(selector);
        comboOf(selector)->setCurrentIndex(1);

        QCOMPARE(seen.teams.size(), 1);
        QCOMPARE(seen.teams.first().ID, data.reserve);
        QCOMPARE(seen.teams.first().athletes, data.athletes.mid(4, 4));
        QCOMPARE(seen.nulls, QList<bool> { false });
        const Mannschaft_t &record = seen.records.first();
        for (int i = 0; i < 4; ++i)
            QCOMPARE(record.athletes[i], data.athletes[4 + i]);
        QCOMPARE(record.athletes[4], 0);
        QCOMPARE(record.athletes[5], 0);
        QCOMPARE(record.diszi, 4);
        QCOMPARE(QByteArray(record.name), QByteArray("Reserve"));
    }

    void disciplineWithoutSheetsAnnouncesNoTeam()
    {
        TeamFile data;
        ACTeamSelector selector(nullptr, &data.file.db, 4, 1);
        Announcements seen(selector);
        selector.setDiszi(6);

        QVERIFY(selector.entries().isEmpty());
        QCOMPARE(seen.teams.size(), 1);
        QCOMPARE(seen.teams.first().athletes, QList<int> { -1 });
        QCOMPARE(seen.teams.first().ID, 0);
        QCOMPARE(seen.nulls, QList<bool> { true });
        QVERIFY(!selector.findChild<QPushButton *>(QStringLiteral("editButton"))->isEnabled());

        // The same discipline again reads nothing and announces nothing.
        selector.setDiszi(6);
        QCOMPARE(seen.teams.size(), 1);
    }

    void renamingOnlyAboveDisciplineTwo_data()
    {
        QTest::addColumn<int>("diszi");
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("editable");
        QTest::newRow("singles") << 1 << 1 << false;
        QTest::newRow("pairs") << 2 << 2 << false;
        QTest::newRow("fours") << 4 << 4 << true;
    }

    void renamingOnlyAboveDisciplineTwo()
    {
        QFETCH(int, diszi);
        QFETCH(int, entries);
        QFETCH(bool, editable);
        TeamFile data;
        ACTeamSelector built(nullptr, &data.file.db, diszi, 1);
        ACTeamSelector switched(nullptr, &data.file.db, 7, 1);
        switched.setDiszi(diszi);
        for (ACTeamSelector *selector : { &built, &switched }) {
            QCOMPARE(selector->entries().size(), entries);
            QCOMPARE(selector->findChild<QPushButton *>(QStringLiteral("editButton"))->isEnabled(), editable);
        }
    }

    void renamingAListedStoredTeamUpdatesIt()
    {
        TeamFile data;
        ACTeamSelector selector(nullptr, &data.file.db, 4, 1);
        selector.show();
        QSignalSpy teamSignals(&data.file.db, &MeldeListeDB::signalTeamChanged);
        const int teams = data.file.countRows("Teams");
        RecordingResponder boxes;

        renameWithThePencil(selector, QStringLiteral("Vierer  O'Brien"));

        QCOMPARE(boxes.count(), 0);
        QCOMPARE(data.file.countRows("Teams"), teams);
        QCOMPARE(data.storedName(data.vierer), QStringLiteral("Vierer O'Brien"));
        // The loose sheet of its athletes now belongs to the team as well.
        QCOMPARE(data.teamOfSheet(data.loose), data.vierer);
        QCOMPARE(selector.teams().first().ID, data.vierer);
        // Shown as stored: the doubled blank is gone in the file.
        QCOMPARE(comboOf(selector)->currentText(), QStringLiteral("Vierer O'Brien"));
        QCOMPARE(teamSignals.count(), 0);
        QVERIFY(!data.file.db.signalsBlocked());
    }

    void renamingAnUnstoredTeamStoresIt()
    {
        TeamFile data;
        ACTeamSelector selector(nullptr, &data.file.db, 4, 1);
        selector.show();
        comboOf(selector)->setCurrentIndex(2);
        const int teams = data.file.countRows("Teams");
        RecordingResponder boxes;

        renameWithThePencil(selector, QStringLiteral("Gemischt"));

        QCOMPARE(boxes.count(), 0);
        QCOMPARE(data.file.countRows("Teams"), teams + 1);
        const int stored = selector.teams().at(2).ID;
        QVERIFY(stored > data.reserve);
        QCOMPARE(data.storedName(stored), QStringLiteral("Gemischt"));
        QCOMPARE(data.teamOfSheet(data.unnamed1), stored);
        QCOMPARE(data.teamOfSheet(data.unnamed2), stored);
        QVERIFY(!data.file.db.signalsBlocked());
    }

    void renamedTeamIsShownAndFoundAgainAsStored_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("stored team, plain") << 1 << QStringLiteral("Rad Roll") << QStringLiteral("Rad Roll");
        QTest::newRow("stored team, ampersand") << 1 << QStringLiteral("Rad & Roll") << QStringLiteral("Rad + Roll");
        QTest::newRow("unstored team, ampersand") << 2 << QStringLiteral("Rad & Roll") << QStringLiteral("Rad + Roll");
        QTest::newRow("unstored team, every replaced character")
            << 2 << QStringLiteral("A\"B\\C&D;E") << QStringLiteral("A'B/C+D,E");
        QTest::newRow("unstored team, doubled blank") << 2 << QStringLiteral("Rad  Roll") << QStringLiteral("Rad Roll");
    }

    void renamedTeamIsShownAndFoundAgainAsStored()
    {
        QFETCH(int, index);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        TeamFile data;
        ACTeamSelector selector(nullptr, &data.file.db, 4, 1);
        selector.show();
        comboOf(selector)->setCurrentIndex(index);
        const QList<int> riders = selector.teams().at(index).athletes;
        RecordingResponder boxes;

        renameWithThePencil(selector, typed);
        QCOMPARE(boxes.count(), 0);
        const int id = selector.teams().at(index).ID;
        QVERIFY(id > 0);
        QCOMPARE(data.nameInFile(id), stored);
        QCOMPARE(comboOf(selector)->currentText(), stored);
        QCOMPARE(selector.teams().at(index).Name, stored);

        // Read again, the list finds the team under the name it shows, also where it
        // is listed without ID and chosen again by name.
        Announcements seen(selector);
        selector.updateStarter();
        QCOMPARE(comboOf(selector)->currentText(), stored);
        QVERIFY(!seen.teams.isEmpty());
        QCOMPARE(seen.teams.last().Name, stored);
        QCOMPARE(seen.teams.last().athletes, riders);
    }

    void refusedWriteShowsTheReasonAndKeepsTheName_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<int>("boxCount");
        // A stored entry asks whether to overwrite before it tries again.
        QTest::newRow("stored team, update refused") << 1 << QStringLiteral("Reserve") << 2;
        QTest::newRow("unstored team, insert refused") << 2 << QStringLiteral("RV Musterstadt") << 1;
    }

    void refusedWriteShowsTheReasonAndKeepsTheName()
    {
        QFETCH(int, index);
        QFETCH(QString, oldName);
        QFETCH(int, boxCount);
        announceSqlFailures();
        TeamFile data;
        // Teams are written with INSERT OR REPLACE, updates too.
        QVERIFY(data.file.db.exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON Teams BEGIN SELECT RAISE(ABORT, 'Teams are locked'); END;")));
        ACTeamSelector selector(nullptr, &data.file.db, 4, 1);
        selector.show();
        comboOf(selector)->setCurrentIndex(index);
        const int teams = data.file.countRows("Teams");
        RecordingResponder boxes;
        boxes.choose({ 1 });

        renameWithThePencil(selector, QStringLiteral("Neu"));

        QCOMPARE(boxes.count(), boxCount);
        QCOMPARE(boxes.last().icon, MessageBox::Warning);
        QVERIFY2(boxes.last().text.contains(QStringLiteral("Teams are locked")), qPrintable(boxes.last().text));
        QCOMPARE(comboOf(selector)->itemText(index), oldName);
        QCOMPARE(selector.teams().at(index).Name, oldName);
        QCOMPARE(data.file.countRows("Teams"), teams);
        QCOMPARE(data.storedName(data.reserve), QStringLiteral("Reserve"));
        QVERIFY(!data.file.db.signalsBlocked());
    }

    void rebuildKeepsTheChosenTeam()
    {
        TeamFile data;
        ACTeamSelector selector(nullptr, &data.file.db, 4, 1);
        comboOf(selector)->setCurrentIndex(1);
        Announcements seen(selector);
        data.addSheet({ data.athletes[0], data.athletes[2], data.athletes[4], data.athletes[6] }, 4, 0);

        selector.updateStarter();
        QCOMPARE(selector.entries().size(), 5);
        QCOMPARE(selector.currentID(), data.reserve);
        QVERIFY(!seen.teams.isEmpty());
        QCOMPARE(seen.teams.last().ID, data.reserve);
    }

    void aLongNameIsListedAndChosenWithoutWideningTheSheetForm()
    {
        TeamFile data;
        const int width = ACTeamSelector(nullptr, &data.file.db, 4, 1).sizeHint().width();
        const QString longName = QStringLiteral("Radsportgemeinschaft Musterstadt-Oberhausen und Umgebung 1896 e. V.");
        const QList<int> riders { data.athletes[0], data.athletes[2], data.athletes[4], data.athletes[6] };
        data.addSheet(riders, 4, data.addTeam(longName, riders, {}));

        // A box sizes itself once: the one that has listed the long name from the start.
        ACTeamSelector selector(nullptr, &data.file.db, 4, 1);
        TuvoComboBox *combo = comboOf(selector);
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown.append(combo->itemText(i));
        QCOMPARE(shown,
            QStringList({ QStringLiteral("Vierer"), QStringLiteral("Reserve"), QStringLiteral("RV Musterstadt"),
                QStringLiteral("RV Musterstadt"), longName }));
        combo->setCurrentIndex(4);
        QCOMPARE(combo->currentText(), longName);
        QCOMPARE(selector.teams().at(4).Name, longName);

        QCOMPARE(selector.sizeHint().width(), width);
        QVERIFY(width < QFontMetrics(combo->font()).horizontalAdvance(longName));
    }

    void listEqualsTheReadingOfWholeSheets_data()
    {
        QTest::addColumn<int>("diszi");
        QTest::addColumn<int>("entries");
        // Sheets without a stored team are listed one each, even with the same athletes.
        QTest::newRow("singles") << 1 << 6;
        QTest::newRow("pairs") << 2 << 5;
        QTest::newRow("fours") << 4 << 13;
        QTest::newRow("no sheets") << 6 << 0;
    }

    void listEqualsTheReadingOfWholeSheets()
    {
        QFETCH(int, diszi);
        QFETCH(int, entries);
        for (bool surnameFirst : { false, true }) {
            setNameFormat(surnameFirst ? 1 : 0);
            MixedFile data;
            const TuvoDBList<ACTeamData> expected = teamsReadFromWholeSheets(data.file.db, diszi);
            ACTeamSelector selector(nullptr, &data.file.db, diszi, 1);
            QCOMPARE(selector.teams().size(), entries);
            QCOMPARE(selector.teams().size(), expected.size());
            for (int i = 0; i < expected.size(); ++i) {
                const ACTeamData &team = selector.teams().at(i);
                QCOMPARE(team.Name, expected.at(i).Name);
                QCOMPARE(team.ID, expected.at(i).ID);
                QCOMPARE(team.athletes, expected.at(i).athletes);
                QCOMPARE(team.substitutes, expected.at(i).substitutes);
                QVERIFY2(team == expected.at(i), qPrintable(team.Name));
                QCOMPARE(selector.entries().at(i).text(), team.Name);
                QCOMPARE(selector.entries().at(i).id(), team.ID);
            }
        }
        setNameFormat(0);
    }

    void teamIsListedUnlessItsIdOrItsAthletesAre_data()
    {
        QTest::addColumn<QList<ACTeamData>>("sheets");
        // The sheets whose teams are listed, by their place among the sheets.
        QTest::addColumn<QList<int>>("listed");
        QTest::newRow("one stored team on two sheets") << QList<ACTeamData> { lineUpTeam(7, 4, { 1, 2, 3, 4 }, { 5 }),
            lineUpTeam(7, 4, { 1, 2, 3, 4 }, { 5 }) } << QList<int> { 0 };
        QTest::newRow("a stored team's sheet with riders of its own")
            << QList<ACTeamData> { lineUpTeam(7, 4, { 1, 2, 3, 4 }), lineUpTeam(7, 4, { 5, 6, 7, 8 }) }
            << QList<int> { 0 };
        QTest::newRow("unstored sheets of the same athletes")
            << QList<ACTeamData> { lineUpTeam(0, 2, { 1, 2 }), lineUpTeam(0, 2, { 1, 2 }) } << QList<int> { 0, 1 };
        QTest::newRow("stored team after an unstored sheet of its athletes")
            << QList<ACTeamData> { lineUpTeam(0, 2, { 1, 2 }), lineUpTeam(7, 2, { 2, 1 }) } << QList<int> { 0 };
        QTest::newRow("unstored sheet after the stored team of its athletes")
            << QList<ACTeamData> { lineUpTeam(7, 2, { 1, 2 }), lineUpTeam(0, 2, { 2, 1 }) } << QList<int> { 0 };
        QTest::newRow("two stored teams of the same athletes") << QList<ACTeamData> { lineUpTeam(7, 4, { 1, 2, 3, 4 }),
            lineUpTeam(8, 4, { 4, 3, 2, 1 }) } << QList<int> { 0 };
        QTest::newRow("a regular and a substitute swapped")
            << QList<ACTeamData> { lineUpTeam(7, 4, { 1, 2, 3, 4 }, { 5 }), lineUpTeam(8, 4, { 1, 2, 3, 5 }, { 4 }) }
            << QList<int> { 0 };
        QTest::newRow("the same athletes with the substitute riding")
            << QList<ACTeamData> { lineUpTeam(7, 4, { 1, 2, 3, 4 }, { 5 }), lineUpTeam(0, 4, { 1, 2, 3, 4, 5 }) }
            << QList<int> { 0, 1 };
        QTest::newRow("the same athletes in another discipline")
            << QList<ACTeamData> { lineUpTeam(7, 4, { 1, 2, 3, 4 }), lineUpTeam(8, 3, { 1, 2, 3, 4 }) }
            << QList<int> { 0, 1 };
        QTest::newRow("some of the athletes") << QList<ACTeamData> { lineUpTeam(7, 4, { 1, 2, 3, 4 }),
            lineUpTeam(8, 4, { 1, 2, 3 }) } << QList<int> { 0, 1 };
        // Line-ups read from the file name each athlete once; others are compared as the list's lookup does.
        QTest::newRow("an athlete named twice, among another's")
            << QList<ACTeamData> { lineUpTeam(7, 2, { 1, 2 }), lineUpTeam(8, 2, { 1, 1 }) } << QList<int> { 0 };
        QTest::newRow("another's athlete named twice")
            << QList<ACTeamData> { lineUpTeam(7, 2, { 1, 1 }), lineUpTeam(8, 2, { 1, 2 }) } << QList<int> { 0, 1 };
    }

    void teamIsListedUnlessItsIdOrItsAthletesAre()
    {
        QFETCH(QList<ACTeamData>, sheets);
        QFETCH(QList<int>, listed);
        QList<SheetLineUp> lineUps;
        for (const ACTeamData &team : qAsConst(sheets))
            lineUps.append(SheetLineUp { team, {} });

        const TuvoDBList<ACTeamData> teams = ACTeamSelector::teamsOfLineUps(lineUps);
        QCOMPARE(teams.size(), listed.size());
        for (int i = 0; i < listed.size(); ++i) {
            const ACTeamData &sheetTeam = sheets.at(listed.at(i));
            QCOMPARE(teams.at(i).athletes, sheetTeam.athletes);
            QCOMPARE(teams.at(i).substitutes, sheetTeam.substitutes);
            QCOMPARE(teams.at(i).diszi, sheetTeam.diszi);
            // Listed stored only with substitutes.
            QCOMPARE(teams.at(i).ID, sheetTeam.substitutes.isEmpty() ? 0 : sheetTeam.ID);
        }
    }

    void teamFormListsStoredTeamsAfterAnEmptyEntry()
    {
        TeamFile data;
        ACTeamSelector selector(nullptr, &data.file.db, 4, 0);
        QCOMPARE(texts(selector), QStringList({ QString(), QStringLiteral("Vierer"), QStringLiteral("Reserve") }));
        QCOMPARE(ids(selector), QList<int>({ 0, data.vierer, data.reserve }));
        QVERIFY(!selector.findChild<QPushButton *>(QStringLiteral("editButton")));
        Announcements seen(selector);

        comboOf(selector)->setCurrentIndex(2);
        comboOf(selector)->setCurrentIndex(0);
        QCOMPARE(seen.teams.size(), 2);
        QCOMPARE(seen.teams.at(0).ID, data.reserve);
        QCOMPARE(seen.teams.at(1).athletes, QList<int> { -1 });
        QCOMPARE(seen.nulls, QList<bool>({ false, true }));
    }

    void olderRecordHoldsSixAthletesAndACutName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("short") << QStringLiteral("RV Musterstadt") << QByteArray("RV Musterstadt");
        QTest::newRow("cut after 31 bytes") << QStringLiteral("Radsportverein Musterstadt 1897 e.V. II")
                                            << QByteArray("Radsportverein Musterstadt 1897");
        // "ü" takes two bytes and would end at byte 32: it goes as a whole.
        QTest::newRow("no half character")
            << QStringLiteral("Radsportverein Musterstadt 189ü") << QByteArray("Radsportverein Musterstadt 189");
    }

    void olderRecordHoldsSixAthletesAndACutName()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, stored);
        ACTeamData team;
        team.addAthletes({ 11, 12, 13, 14, 15, 16 });
        team.diszi = 6;
        team.setName(name);
        const Mannschaft_t record = ACTeamSelector::toMannschaft(team);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(record.athletes[i], 11 + i);
        QCOMPARE(record.diszi, 6);
        QCOMPARE(QByteArray(record.name), stored);
        QVERIFY(std::strlen(record.name) <= 31);
        // Every byte after the name stays 0.
        for (size_t i = std::strlen(record.name); i < sizeof record.name; ++i)
            QCOMPARE(int(record.name[i]), 0);
    }

    void renameWhileAnotherProgramHoldsTheFile_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("writer");
        QTest::newRow("stored team, file held whole") << 1 << false;
        QTest::newRow("stored team, another program writing") << 1 << true;
        QTest::newRow("unstored team, file held whole") << 2 << false;
        QTest::newRow("unstored team, another program writing") << 2 << true;
    }

    void renameWhileAnotherProgramHoldsTheFile()
    {
        QFETCH(int, index);
        QFETCH(bool, writer);
        // The usual wait is long: a rename that waited for the lock would show.
        const UsualWait wait(30000);
        TeamFile data;
        ACTeamSelector selector(nullptr, &data.file.db, 4, 1);
        selector.show();
        comboOf(selector)->setCurrentIndex(index);
        const QStringList listed = texts(selector);
        const int teams = data.file.countRows("Teams");
        RecordingResponder boxes;
        boxes.choose({ 1 });
        auto other = otherProgramHolding(writer ? Held::Writer : Held::Exclusive, data.file.path());
        QVERIFY(other->held);
        // The rename takes the file as a writer first, and no further.
        expectSqlFailure(QRegularExpression(QStringLiteral("SQL FAILED.*BEGIN IMMEDIATE")));

        const qint64 elapsed = millisecondsOf([&] { renameWithThePencil(selector, QStringLiteral("Neu")); });
        QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));

        // Told once, in the in-use sentence, with nothing offered to overwrite.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.last().text, TuvoDB::inUseText());
        QCOMPARE(boxes.last().icon, MessageBox::Warning);
        QCOMPARE(boxes.last().ownButtons.size(), 0);
        QCOMPARE(texts(selector), listed);
        QCOMPARE(selector.teams().at(index).Name, listed.at(index));
        QCOMPARE(selector.teams().at(index).ID, index == 1 ? data.reserve : 0);
        other.reset();
        // Nothing of the rename is in the file: no team, no sheet assigned, no name.
        QCOMPARE(data.file.countRows("Teams"), teams);
        QCOMPARE(data.storedName(data.reserve), QStringLiteral("Reserve"));
        QCOMPARE(data.teamOfSheet(data.unnamed1), 0);
        QCOMPARE(data.teamOfSheet(data.unnamed2), 0);
    }

    void listStaysWhenTheFileDoesNotGiveIt()
    {
        TeamFile data;
        ACTeamSelector selector(nullptr, &data.file.db, 4, 1);
        comboOf(selector)->setCurrentIndex(1);
        const QStringList listed = texts(selector);
        Announcements seen(selector);
        data.file.db.setConnectionBusyTimeout(0);
        {
            ExclusiveLock lock(data.file.path());
            QVERIFY(lock.held);
            // The pairs cannot be read: no empty list, the discipline shown stays.
            QVERIFY(!selector.setDiszi(2));
            QVERIFY(!selector.updateStarter());
        }
        QCOMPARE(selector.diszi(), 4);
        QCOMPARE(texts(selector), listed);
        QCOMPARE(selector.currentID(), data.reserve);
        QVERIFY(seen.teams.isEmpty());
        // Free again, the discipline is read.
        QVERIFY(selector.setDiszi(2));
        QCOMPARE(texts(selector).size(), 2);
    }

    void chosenRiderStaysUnderANameWrittenAnew()
    {
        TeamFile data;
        const int imhof = data.athletes[6];
        QVERIFY(data.addSheet({ imhof }, 1, 0) > 0);
        ACTeamSelector selector(nullptr, &data.file.db, 1, 1);
        QCOMPARE(texts(selector), QStringList({ QStringLiteral("Kim Gerber"), QStringLiteral("Kim Imhof") }));
        comboOf(selector)->setCurrentIndex(1);
        Announcements seen(selector);
        const auto formatBack = qScopeGuard([] { setNameFormat(0); });

        // Riders are listed unstored, by their names: another format writes every name anew.
        QVERIFY(setNameFormat(1));
        QVERIFY(selector.updateStarter());
        QCOMPARE(texts(selector), QStringList({ QStringLiteral("Gerber, Kim"), QStringLiteral("Imhof, Kim") }));
        QCOMPARE(selector.currentText(), QStringLiteral("Imhof, Kim"));
        QVERIFY(!seen.teams.isEmpty());
        QCOMPARE(seen.teams.last().athletes, QList<int> { imhof });
    }
};

ZELMO_TEST_MAIN(tst_ACTeamSelector)
#include "tst_ACTeamSelector.moc"
