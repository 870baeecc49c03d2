/*
 * Tests ACAthleteSelectionTable, a three-column table (licence, name, year of birth) whose name
 * column offers the athletes of the data file, optionally narrowed to one club or one stored team.
 * initTestCase fills one shared DataFile with two clubs, six athletes, a commissaire who is not an
 * athlete, and a team of four; each test then builds its own table on that file. The tests act
 * through setRowValues, key presses into the cell editor, selected() and database changes followed
 * by processEvents. They compare row values, cell texts, alignment, shading and how often
 * readFromDB runs. The helpers in the anonymous namespace turn table state into lists and strings
 * that QCOMPARE can check.
 */
#include "ZelmoTest.h"

#include "DataFile.h"
#include "competition/ACTeamData.h"
#include "editors/ACAthleteSelectionTable.h"
#include "editors/ComboBoxDelegate.h"
#include "helper_EditorFixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>

namespace {

// Reads the values through rowValues' out-parameter. The tests show -1 for a row that has never
// been drawn and 0 for an empty row once updateAll has drawn it.
QList<int> valuesOf(const ComboBoxDelegateTable &table)
{
    QList<int> values;
    table.rowValues(values);
    return values;
}

// Keeps the list's order, so a comparison checks the order too; offerFollowsClub sorts both sides
// because it only checks the set of athletes.
QList<int> idsOf(const TuvoDBList<Athlete> &athletes)
{
    QList<int> ids;
    for (const Athlete &athlete : athletes)
        ids << athlete.ID;
    return ids;
}

/** What a row shows: licence | name | year; "<none>" for a cell never drawn. */
QString rowText(const QTableWidget &table, int row)
{
    QStringList cells;
    for (int column = 0; column < 3; ++column)
        cells << (table.item(row, column) ? table.item(row, column)->text() : QStringLiteral("<none>"));
    return cells.join(QLatin1Char('|'));
}

/** A team table that counts its reloads. */
class CountingTable : public ACAthleteSelectionTable
{
public:
    using ACAthleteSelectionTable::ACAthleteSelectionTable;

    // Counts each call and then runs the base reload unchanged, so the tests can see when the
    // table reloads without affecting what it loads.
    bool readFromDB() override
    {
        ++reloads;
        return ACAthleteSelectionTable::readFromDB();
    }

    // The tests read this before and after an action and compare the difference, not the absolute
    // number.
    int reloads = 0;
};

} // namespace

class TestACAthleteSelectionTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void newTableHasEmptyRows();
    void offerFollowsClub_data();
    void offerFollowsClub();
    void singleTeamOffersExactlyItsMembers();
    void rowsShowOfferedAthletes();
    void choosingNamesSetsIds_data();
    void choosingNamesSetsIds();
    void deleteAndInsert_data();
    void deleteAndInsert();
    void rowsBeyondLimitShadedButShown();
    void renamedAthleteOfferedAtOnce();
    void manyChangesReloadOnce();

private:
    int addPerson(const QString &first, const QString &last, int club, quint32 attributes, const QString &licence,
        const QDate &birth);
    QStringList names(const QList<int> &ids);

    // Shared by every test: initTestCase fills it once, so a test that adds persons must remove
    // them again.
    DataFile m_file;
    int m_east = 0;
    int m_west = 0;
    QList<int> m_eastAthletes;
    QList<int> m_westAthletes;
    int m_judge = 0;
    int m_team = 0;
};

// Stores a woman (gender 2) with the given attribute bits and returns insertAthlete's ID, which
// initTestCase requires to be above 0.
int TestACAthleteSelectionTable::addPerson(
    const QString &first, const QString &last, int club, quint32 attributes, const QString &licence, const QDate &birth)
{
    Athlete person;
    person.setVorname(first);
    person.setNachname(last);
    person.Verein = club;
    person.Attributes = attributes;
    person.Lizense = licence;
    person.birthDate = birth;
    person.gender = 2;
    return m_file.db.insertAthlete(person);
}

QStringList TestACAthleteSelectionTable::names(const QList<int> &ids)
{
    // Starts with an empty string because the name column's choices begin with an empty entry. So
    // names({id}).at(1) is that person's display name, and IDs that getPerson cannot find are left
    // out.
    QStringList list { QString() };
    for (int id : ids) {
        Athlete person;
        if (m_file.db.getPerson(person, id))
            list << person.displayName();
    }
    return list;
}

void TestACAthleteSelectionTable::initTestCase()
{
    QVERIFY(m_file.opened);
    m_east = m_file.addClub(QStringLiteral("RV Ost"));
    m_west = m_file.addClub(QStringLiteral("RSV West"));
    // Each later athlete is born a year later: Anna 2001 and Eva 2005, the years
    // rowsShowOfferedAthletes expects in the third column.
    const QDate born(2001, 4, 12);
    m_eastAthletes << addPerson("Anna", "Zeller", m_east, ATTRIBUTE_ATHLETE, "10012345678", born)
                   << addPerson("Bea", "Yilmaz", m_east, ATTRIBUTE_ATHLETE | ATTRIBUTE_COMMISSAIRE, "10012345679",
                          born.addYears(1))
                   << addPerson("Cora", "Xander", m_east, ATTRIBUTE_ATHLETE, "10012345680", born.addYears(2))
                   << addPerson("Dana", "Weber", m_east, ATTRIBUTE_ATHLETE, "10012345681", born.addYears(3));
    m_westAthletes << addPerson("Eva", "Vogt", m_west, ATTRIBUTE_ATHLETE, "10012345682", born.addYears(4))
                   << addPerson("Fee", "Ulrich", m_west, ATTRIBUTE_ATHLETE, QString(), QDate());
    m_judge = addPerson("Gerd", "Thal", m_east, ATTRIBUTE_COMMISSAIRE, "10012345683", born);
    for (int id : m_eastAthletes + m_westAthletes)
        QVERIFY(id > 0);
    QVERIFY(m_judge > 0);

    // A four of three regulars out of line-up order and one substitute.
    ACTeamData team;
    // A discipline-4 team in class 2, kept in m_team for the single-team tests.
    team.diszi = 4;
    team.ak = 2;
    team.athletes = { m_eastAthletes.at(3), m_eastAthletes.at(0), m_westAthletes.at(0) };
    team.substitutes = { m_eastAthletes.at(2) };
    team.setName(QStringLiteral("Vierer"));
    m_team = m_file.db.insertTeam(team);
    QVERIFY(m_team > 0);
}

void TestACAthleteSelectionTable::newTableHasEmptyRows()
{
    ACAthleteSelectionTable table(&m_file.db, 6);
    QCOMPARE(table.rowCount(), 6);
    QCOMPARE(table.columnCount(), 3);
    QCOMPARE(valuesOf(table), QList<int>({ -1, -1, -1, -1, -1, -1 }));
    for (int row = 0; row < 6; ++row)
        QCOMPARE(rowText(table, row), QStringLiteral("<none>|<none>|<none>"));
    QCOMPARE(table.horizontalHeaderItem(0)->text(), QStringLiteral("UCI-ID"));
    QCOMPARE(table.horizontalHeaderItem(1)->text(), QStringLiteral("Sportler"));
    QCOMPARE(table.horizontalHeaderItem(2)->text(), QStringLiteral("Jahrgang"));
    QCOMPARE(table.fixedRowHeight(), -1);
    QCOMPARE(table.horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
    const QFontMetrics metrics(table.font());
    const int dash = metrics.horizontalAdvance(QStringLiteral("---"));
    // Each fixed column is the width of its sample text plus the width of "---". The header's
    // minimum width is three licence columns plus the year column.
    QCOMPARE(table.columnWidth(0), metrics.horizontalAdvance(QStringLiteral("88888888888")) + dash);
    QCOMPARE(table.columnWidth(2), metrics.horizontalAdvance(QStringLiteral("00.00.2000")) + dash);
    QCOMPARE(table.horizontalHeader()->minimumWidth(), 3 * table.columnWidth(0) + table.columnWidth(2));
    // Only the name column has choices.
    QCOMPARE(table.columnChoices(0), QStringList());
    QCOMPARE(table.columnChoices(2), QStringList());

    // Drawing every row turns the -1 values into 0. Empty rows show blank cells on a #f0f0f0
    // background and keep the name cell editable.
    table.updateAll();
    QCOMPARE(valuesOf(table), QList<int>({ 0, 0, 0, 0, 0, 0 }));
    QCOMPARE(rowText(table, 5), QStringLiteral("||"));
    QCOMPARE(table.item(5, 0)->background().color(), QColor(QStringLiteral("#f0f0f0")));
    QVERIFY(table.item(5, 1)->flags() & Qt::ItemIsEditable);
}

void TestACAthleteSelectionTable::offerFollowsClub_data()
{
    QTest::addColumn<int>("club");
    QTest::addColumn<QString>("expected");
    QTest::newRow("every club") << 0 << "all";
    QTest::newRow("east") << 1 << "east";
    QTest::newRow("west") << 2 << "west";
    QTest::newRow("club without athletes") << 999 << "none";
}

void TestACAthleteSelectionTable::offerFollowsClub()
{
    QFETCH(int, club);
    QFETCH(QString, expected);
    // The data rows name the clubs 1 and 2, and this maps them to the IDs stored in initTestCase.
    // Any other value, 0 for every club or 999, is passed as it is.
    const int clubId = club == 1 ? m_east : club == 2 ? m_west : club;
    QList<int> ids;
    if (expected == QLatin1String("all") || expected == QLatin1String("east"))
        ids << m_eastAthletes;
    if (expected == QLatin1String("all") || expected == QLatin1String("west"))
        ids << m_westAthletes;

    ACAthleteSelectionTable table(&m_file.db, 6);
    table.setSingleClub(clubId);
    QCOMPARE(table.singleClub(), clubId);
    // The commissaire without the athlete letter is never offered.
    QList<int> offered = idsOf(table.offeredAthletes());
    std::sort(offered.begin(), offered.end());
    std::sort(ids.begin(), ids.end());
    QCOMPARE(offered, ids);
    QVERIFY(!offered.contains(m_judge));
    // The choices must be the empty entry followed by the offered names, in the order
    // offeredAthletes returns them.
    QCOMPARE(table.columnChoices(1), names(idsOf(table.offeredAthletes())));
}

void TestACAthleteSelectionTable::singleTeamOffersExactlyItsMembers()
{
    ACAthleteSelectionTable table(&m_file.db, 6);
    table.setSingleClub(m_west);
    table.setSingleTeam(m_team);
    QCOMPARE(table.singleTeam(), m_team);
    // Choosing a team resets the club filter to 0, even though m_west had just been set.
    QCOMPARE(table.singleClub(), 0);
    // Regulars in line-up order, then the substitute.
    const QList<int> team { m_eastAthletes.at(3), m_eastAthletes.at(0), m_westAthletes.at(0), m_eastAthletes.at(2) };
    QCOMPARE(idsOf(table.offeredAthletes()), team);
    QCOMPARE(table.columnChoices(1), names(team));

    // Back to no team: every athlete of every club.
    table.setSingleTeam(0);
    // With no team, all six athletes of both clubs are offered again; the commissaire is not among
    // them.
    QCOMPARE(table.offeredAthletes().size(), m_eastAthletes.size() + m_westAthletes.size());

    // A team that is not stored offers nobody.
    table.setSingleTeam(98765);
    QVERIFY(table.offeredAthletes().isEmpty());
    // An unknown team leaves only the leading empty entry among the choices.
    QCOMPARE(table.columnChoices(1), QStringList({ QString() }));
}

void TestACAthleteSelectionTable::rowsShowOfferedAthletes()
{
    ACAthleteSelectionTable table(&m_file.db, 6);
    table.setSingleTeam(m_team);
    QSignalSpy changed(&table, &ComboBoxDelegateTable::valuesChanged);
    // Bea belongs to the club but not to the team: her row empties.
    table.setRowValues({ m_eastAthletes.at(0), m_eastAthletes.at(1), m_westAthletes.at(0) });
    QCOMPARE(changed.count(), 1);
    QCOMPARE(valuesOf(table), QList<int>({ m_eastAthletes.at(0), 0, m_westAthletes.at(0), 0, 0, 0 }));
    QCOMPARE(rowText(table, 0), QStringLiteral("10012345678|") + names({ m_eastAthletes.at(0) }).at(1) + "|2001");
    QCOMPARE(rowText(table, 1), QStringLiteral("||"));
    QCOMPARE(rowText(table, 2), QStringLiteral("10012345682|") + names({ m_westAthletes.at(0) }).at(1) + "|2005");
    QCOMPARE(table.item(0, 0)->textAlignment(), int(Qt::AlignCenter));
    QCOMPARE(table.item(0, 1)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(table.item(0, 2)->textAlignment(), int(Qt::AlignCenter));
    // An empty row's licence cell is left-aligned, while a filled one is centred.
    QCOMPARE(table.item(1, 0)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
}

void TestACAthleteSelectionTable::choosingNamesSetsIds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("member");
    QTest::newRow("a member's name") << "member" << 1;
    QTest::newRow("the empty entry") << "" << -1;
    QTest::newRow("a name not offered") << "Niemand" << -1;
}

void TestACAthleteSelectionTable::choosingNamesSetsIds()
{
    QFETCH(QString, typed);
    QFETCH(int, member);

    ACAthleteSelectionTable table(&m_file.db, 6);
    table.setSingleTeam(m_team);
    table.setRowValues({ m_eastAthletes.at(3), m_eastAthletes.at(0) });
    QVERIFY(showTable(table));
    // Index 1 of the team's offered list is Anna (order Dana, Anna, Eva, Cora). The other data
    // rows expect 0, because an unknown or empty name leaves no athlete.
    const int id = member >= 0 ? table.offeredAthletes().at(member).ID : 0;
    const QString text = member >= 0 ? table.offeredAthletes().at(member).displayName() : typed;

    table.setCurrentCell(0, 1);
    QSignalSpy changed(&table, &ComboBoxDelegateTable::valuesChanged);
    // A printable key opens the delegate editor; the text is then replaced and Return commits it,
    // and processEvents lets the commit finish.
    QTest::keyClick(&table, 'x');
    auto *editor = table.findChild<Delegate *>();
    QVERIFY(editor);
    editor->lineEdit()->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();

    // Exactly one valuesChanged, also when the typed name matches nobody.
    QCOMPARE(changed.count(), 1);
    // A row without athlete holds 0 once it is drawn.
    QCOMPARE(table.rowValue(0), id);
    QCOMPARE(table.item(0, 1)->text(), member >= 0 ? text : QString());
    QCOMPARE(table.rowValue(1), m_eastAthletes.at(0));

    // A choice outside the list gives -1 and an empty row, also 0 once drawn.
    table.selected(1, 1, 99);
    QCOMPARE(table.rowValue(1), 0);
    QCOMPARE(rowText(table, 1), QStringLiteral("||"));
}

void TestACAthleteSelectionTable::deleteAndInsert_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<int>>("order");
    // Positions into the six athletes; -1 an empty row.
    QTest::newRow("Delete on row 2") << int(Qt::Key_Delete) << QList<int> { 0, 1, 3, 4, 5, -1 };
    QTest::newRow("Insert on row 2") << int(Qt::Key_Insert) << QList<int> { 0, 1, -1, 2, 3, 4 };
}

void TestACAthleteSelectionTable::deleteAndInsert()
{
    QFETCH(int, key);
    QFETCH(QList<int>, order);

    const QList<int> six = m_eastAthletes + m_westAthletes;
    ACAthleteSelectionTable table(&m_file.db, 6);
    // No club or team filter, so all six athletes are offered and each row keeps its value.
    table.setRowValues(six);
    QCOMPARE(valuesOf(table), six);
    table.setCurrentCell(2, 1);
    QSignalSpy changed(&table, &ComboBoxDelegateTable::valuesChanged);
    QTest::keyClick(&table, Qt::Key(key));
    QCOMPARE(changed.count(), 1);
    QList<int> expected;
    for (int position : order)
        expected << (position < 0 ? 0 : six.at(position));
    QCOMPARE(valuesOf(table), expected);
    for (int row = 0; row < 6; ++row)
        QCOMPARE(table.item(row, 1)->text(), order.at(row) < 0 ? QString() : names({ expected.at(row) }).at(1));
}

void TestACAthleteSelectionTable::rowsBeyondLimitShadedButShown()
{
    ACAthleteSelectionTable table(&m_file.db, 6);
    table.setFixedRowHeight(true);
    table.setRowValues(m_eastAthletes + m_westAthletes);
    table.setRowLimit(2);
    // With a fixed row height each row is the font's height plus 4 pixels.
    QCOMPARE(table.rowHeight(5), QFontMetrics(table.font()).height() + 4);
    for (int row = 2; row < 6; ++row) {
        const QTableWidgetItem *name = table.item(row, 1);
        // Rows at or past the limit of 2 keep their athlete's name but are grey, red and not
        // editable.
        QCOMPARE(name->background().color(), QColor(QStringLiteral("lightgray")));
        QCOMPARE(name->foreground().color(), QColor(QStringLiteral("red")));
        QVERIFY(!(name->flags() & Qt::ItemIsEditable));
        QVERIFY(!name->text().isEmpty());
    }
    QVERIFY(table.item(1, 1)->flags() & Qt::ItemIsEditable);

    QVERIFY(showTable(table));
    table.setCurrentCell(3, 1);
    // A key on a row past the limit opens no editor, and the row keeps Dana.
    QTest::keyClick(&table, 'a');
    QVERIFY(!table.findChild<Delegate *>());
    QCOMPARE(table.rowValue(3), m_eastAthletes.at(3));
}

void TestACAthleteSelectionTable::renamedAthleteOfferedAtOnce()
{
    ACAthleteSelectionTable table(&m_file.db, 6);
    table.setSingleClub(m_west);
    table.setRowValues({ m_westAthletes.at(1) });
    const QString before = table.item(0, 1)->text();

    Athlete person;
    QVERIFY(m_file.db.getPerson(person, m_westAthletes.at(1)));
    person.setNachname(QStringLiteral("Umbenannt"));
    QVERIFY(m_file.db.updateAthlete(person));
    const QString renamed = person.displayName();
    // processEvents lets the table's reload run, after which the choices carry the new name and no
    // longer the old one.
    QCoreApplication::processEvents();

    QVERIFY(table.columnChoices(1).contains(renamed));
    QVERIFY(!table.columnChoices(1).contains(before));
    // The row keeps what it showed until the owner redraws it.
    QCOMPARE(table.item(0, 1)->text(), before);
    table.updateAll();
    QCOMPARE(table.item(0, 1)->text(), renamed);

    // A removed competition reloads too.
    const int competition = m_file.addCompetition(QStringLiteral("Pokal"));
    // Another change is made and processed first, so any reload it causes has already run before
    // the counting table is built.
    QVERIFY(m_file.db.updateAthlete(person));
    QCoreApplication::processEvents();
    CountingTable counting(&m_file.db, 2);
    const int loaded = counting.reloads;
    QVERIFY(m_file.db.removeWettkampf(competition));
    QCoreApplication::processEvents();
    // Removing the competition causes exactly one reload of a table that already exists.
    QCOMPARE(counting.reloads, loaded + 1);
}

void TestACAthleteSelectionTable::manyChangesReloadOnce()
{
    CountingTable table(&m_file.db, 6);
    QCoreApplication::processEvents();
    const int before = table.reloads;
    const int offered = table.offeredAthletes().size();

    QList<int> added;
    // Twenty-five inserts in a row without the event loop running cause no reload yet.
    for (int i = 0; i < 25; ++i) {
        added << addPerson(QStringLiteral("Neu%1").arg(i), QStringLiteral("Import"), m_west, ATTRIBUTE_ATHLETE,
            QString(), QDate(2010, 1, 1));
    }
    QCOMPARE(table.reloads, before);
    QCoreApplication::processEvents();
    // A single pass of the event loop gives one reload that sees all 25 new athletes.
    QCOMPARE(table.reloads, before + 1);
    QCOMPARE(table.offeredAthletes().size(), offered + 25);

    for (int id : added)
        QVERIFY(m_file.db.removeSportler(id));
    QCoreApplication::processEvents();
}

ZELMO_TEST_MAIN(TestACAthleteSelectionTable)
#include "tst_ACAthleteSelectionTable.moc"
