#include "ZelmoTest.h"

#include "DataFile.h"
#include "SqlFailures.h"
#include "editors/ACTeamSelector.h"
#include "widgets/TuvoComboBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <cstring>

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

TuvoComboBox *comboOf(const ACTeamSelector &selector)
{
    return selector.findChild<TuvoComboBox *>();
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

/** Enters edit mode, types the text over the chosen name and leaves edit mode again. */
void rename(ACTeamSelector &selector, const QString &text)
{
    auto *edit = selector.findChild<QPushButton *>(QStringLiteral("editButton"));
    QVERIFY(edit && edit->isEnabled());
    QTest::mouseClick(edit, Qt::LeftButton);
    QLineEdit *line = comboOf(selector)->lineEdit();
    QVERIFY(line);
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, text);
    QTest::mouseClick(edit, Qt::LeftButton);
}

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

        rename(selector, QStringLiteral("Vierer  O'Brien"));

        QCOMPARE(boxes.count(), 0);
        QCOMPARE(data.file.countRows("Teams"), teams);
        QCOMPARE(data.storedName(data.vierer), QStringLiteral("Vierer O'Brien"));
        // The loose sheet of its athletes now belongs to the team as well.
        QCOMPARE(data.teamOfSheet(data.loose), data.vierer);
        QCOMPARE(selector.teams().first().ID, data.vierer);
        QCOMPARE(comboOf(selector)->currentText(), QStringLiteral("Vierer  O'Brien"));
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

        rename(selector, QStringLiteral("Gemischt"));

        QCOMPARE(boxes.count(), 0);
        QCOMPARE(data.file.countRows("Teams"), teams + 1);
        const int stored = selector.teams().at(2).ID;
        QVERIFY(stored > data.reserve);
        QCOMPARE(data.storedName(stored), QStringLiteral("Gemischt"));
        QCOMPARE(data.teamOfSheet(data.unnamed1), stored);
        QCOMPARE(data.teamOfSheet(data.unnamed2), stored);
        QVERIFY(!data.file.db.signalsBlocked());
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

        rename(selector, QStringLiteral("Neu"));

        QCOMPARE(boxes.count(), boxCount);
        QCOMPARE(boxes.last().icon, QMessageBox::Warning);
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
};

ZELMO_TEST_MAIN(tst_ACTeamSelector)
#include "tst_ACTeamSelector.moc"
