/*
 * Checks how ACJudgementData keeps judgements in the wertung table and their times in the zeiten
 * table: table creation and upgrade, insert and update, reading through getJudgement and a
 * JudgementFilter, removal, final judgements and absence records. init builds a fresh TempDatabase
 * with both tables before every test and cleanup drops it, so no test sees another's rows.
 * judgementOf gives records that differ only in keys and state, and distinctJudgement fills every
 * stored value with a different number so a value in the wrong column shows. storedRow reads one
 * row as value and type pairs, so the direct store path can be compared with the statement text
 * from sqlInsertUpdate run in a second database.
 */
#include "ZelmoTest.h"

#include "ManualTime.h"
#include "SqlFailures.h"

#include "competition/ACJudgementList.h"
#include "competition/JudgementFilter.h"
#include "competition/WertungColumns.h"
#include "db/TuvoUtil.h"
#include "helper_TempDatabase.h"

#include <QHash>
#include <QSet>

namespace {

// Fills only sheet (WbID), competition (WettID), jury (Gericht) and state; every other field keeps
// the default of ACJudgementData, so two results differ only in these four.
ACJudgementData judgementOf(int wbId, int wettId, int gericht = 1, int state = ACJudgementData::StateRunning)
{
    ACJudgementData j;
    j.WbID = wbId;
    j.WettID = wettId;
    j.Gericht = gericht;
    j.State = state;
    return j;
}

/**
 * A judgement whose 197 stored values all differ from each other: a value
 * written to a wrong column, or not written, shows. Base moves every value.
 */
ACJudgementData distinctJudgement(int base)
{
    // With base 0 the keys are 5000, 5100 and 5200, and with base 1 they are 5001, 5101 and 5201,
    // so the first and second record differ in every value. The record is closed, a state whose
    // times get stored.
    ACJudgementData j = judgementOf(5000 + base, 5100 + base, 5200 + base, ACJudgementData::StateClosed);
    j.Startnummer = 5300 + base;
    j.AbzugSchw = 5400 + base;
    j.AbzugAusf = 5500 + base;
    j.Ansager = QStringLiteral("Änne \"A\" & Co; %1").arg(base);
    j.Schreiber = QStringLiteral("O'Brien \\ %1").arg(base);
    j.Obmann = QStringLiteral("Zoë %1").arg(base);
    // Mark values 31 and above stay clear of the tactical rows 11 ... 19.
    int next = 31 + base;
    // next rises by one for each field written, so within the uint8_t range no two mark values in
    // one record are equal.
    for (int r = 0; r < ACJudgementData::RowCount; ++r) {
        MarkRecord &row = j.marks[r];
        for (uint8_t *field : { &row.X, &row.W, &row.S, &row.O })
            *field = static_cast<uint8_t>(next++);
        // Rows 0 and 31 keep no P.
        if (r >= 1 && r <= 30)
            row.P = static_cast<uint8_t>(next++);
    }
    // The nine tactical entries sit on rows 11 to 19. Their points start at 1000 + base, above any
    // 8-bit mark value, so they cannot match a mark.
    for (int entry = 0; entry < 9; ++entry) {
        j.marks[11 + entry].taktCount = static_cast<uint8_t>(next++);
        j.marks[11 + entry].taktPoints = static_cast<uint16_t>(1000 + base + entry);
    }
    // The total goes to zeiten, not wertung, so it is the same for both bases without touching the
    // 197-value check.
    j.times.total = 301;
    return j;
}

/** The stored row as texts and the type SQLite keeps each value as. */
QStringList storedRow(TuvoDB &db, int id)
{
    // Each column is selected twice, as value and as typeof(), so a row gives 2 × 197 texts. A
    // number kept as text then differs from the same number kept as integer.
    QStringList columns;
    for (const WertungColumn &column : wertungColumns())
        columns.append(QStringLiteral("%1, typeof(%1)").arg(column.name));
    QueryResult result;
    const QString sql
        = QStringLiteral("SELECT %1 FROM wertung WHERE ID = %2;").arg(columns.join(QStringLiteral(", "))).arg(id);
    // A failed query, or a count other than one row, gives an empty list, so the caller's size
    // comparison fails.
    if (!db.select(sql, result) || result.rowCount() != 1)
        return QStringList();
    return result.rows.first();
}

} // namespace

class tst_WertungTable : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createTableHasAllColumnsInOrder();
    void upgradeAddsMissingTacticalColumnsAtTheEnd();
    void storedJudgementReadsBackEqual();
    void insertThenUpdateKeepsIdAndTimeStamp();
    void storeWritesWhatTheStatementTextWrites_data();
    void storeWritesWhatTheStatementTextWrites();
    void insertNeedsSheet();
    void updateNeedsId();
    void tooManyTacticalRowsAreRefused();
    void timesOnlyInBrokenOffOrClosed_data();
    void timesOnlyInBrokenOffOrClosed();
    void timesAreReplacedNotAdded();
    void readByFilter_data();
    void readByFilter();
    void readSkipsForeignTacticalRows();
    void readFailsWithoutTable();
    void timesOfASheetComeWithItsJudgements();
    void removeById();
    void removeAllOfOneSheet();
    void removeAllSheets();
    void finalJudgementOfEachJury();
    void finalJudgementsNeedSheetAndCompetition();
    void absenceRecords();
    void absenceRefusedBesideRealJudgement();
    void absenceNeedsSheet();

private:
    // Counts the rows of table; condition is SQL appended after the table name, such as "WHERE
    // WbID = 5".
    int count(const char *table, const char *condition = nullptr) { return m_data->db.count(table, condition); }

    // Owns the temporary database for one test. m_db points into it and is valid only between init
    // and cleanup, which is why cleanup clears m_db before resetting this.
    std::unique_ptr<TempDatabase> m_data;
    TuvoDB *m_db = nullptr;
};

void tst_WertungTable::init()
{
    m_data = std::make_unique<TempDatabase>();
    QVERIFY(m_data->isOpen());
    m_db = &m_data->db;
    // Runs before every test, so each one starts with empty wertung and zeiten tables.
    QVERIFY2(ACJudgementData::createTable(m_db), qPrintable(m_db->errorText()));
}

void tst_WertungTable::cleanup()
{
    m_db = nullptr;
    m_data.reset();
}

// Every column of wertungColumns must be present, and by position, not just by name.
void tst_WertungTable::createTableHasAllColumnsInOrder()
{
    const QStringList names = m_data->columns("wertung");
    QCOMPARE(names.size(), 197);
    const QVector<WertungColumn> &columns = wertungColumns();
    for (int i = 0; i < columns.size(); ++i)
        QCOMPARE(names.at(i), columns.at(i).name);
    QCOMPARE(names.at(161), QStringLiteral("P30"));
    QCOMPARE(names.at(162), QStringLiteral("A_X"));
    QCOMPARE(names.at(170), QStringLiteral("T1_LFD"));
    QCOMPARE(names.last(), QStringLiteral("T9_PKT"));
    QCOMPARE(m_data->columns("zeiten"), QStringList({ "ID", "total", "u1", "u2", "u3", "u4", "u5", "u6" }));
    // A second run finds everything in place.
    QVERIFY(ACJudgementData::createTable(m_db));
    QCOMPARE(m_data->columns("wertung").size(), 197);
}

void tst_WertungTable::upgradeAddsMissingTacticalColumnsAtTheEnd()
{
    // A file whose table ends with T5_PKT, as older files do.
    QVERIFY(m_db->exec("DROP TABLE wertung;"));
    // The first 170 columns end just before T1_LFD. The 15 more are five tactical entries of three
    // columns each (T1 to T5), so index 184 is T5_PKT and upgradeTables has to append 197 − 185 =
    // 12 columns.
    QStringList definitions;
    for (int i = 0; i < 170 + 15; ++i)
        definitions << wertungColumns().at(i).name + QLatin1Char(' ') + wertungColumns().at(i).type;
    QVERIFY(m_db->exec(QStringLiteral("CREATE TABLE wertung ( %1 );").arg(definitions.join(QLatin1Char(',')))));
    QCOMPARE(m_data->columns("wertung").size(), 185);

    QVERIFY(ACJudgementData::upgradeTables(m_db));
    const QStringList names = m_data->columns("wertung");
    QCOMPARE(names.size(), 197);
    QCOMPARE(names.at(184), QStringLiteral("T5_PKT"));
    QCOMPARE(names.at(185), QStringLiteral("T6_LFD"));
    QCOMPARE(names.last(), QStringLiteral("T9_PKT"));

    // Without an open file there is nothing to upgrade.
    m_db->close();
    // upgradeTables returns true on a closed file, as there is nothing to upgrade.
    QVERIFY(ACJudgementData::upgradeTables(m_db));
}

void tst_WertungTable::storedJudgementReadsBackEqual()
{
    // Sets marks in every kind of row, tactical rows at both ends (1 and 30) and times, so the
    // round trip covers each stored part.
    ACJudgementData j = judgementOf(3, 7, 2, ACJudgementData::StateClosed);
    j.Startnummer = 11;
    j.AbzugSchw = 120;
    j.AbzugAusf = 340;
    j.Ansager = QStringLiteral("Änne Ansager");
    j.Schreiber = QStringLiteral("S");
    j.Obmann = QStringLiteral("O'Brien");
    j.marks[0].X = 1;
    j.marks[0].O = 2;
    for (int r = 1; r <= 30; ++r) {
        j.marks[r].X = static_cast<uint8_t>(r);
        j.marks[r].W = static_cast<uint8_t>(r % 3);
        j.marks[r].P = r % 2 ? 10 : 0;
    }
    j.marks[1].taktCount = 1;
    j.marks[1].taktPoints = 60;
    j.marks[30].taktCount = 4;
    j.marks[30].taktPoints = 1200;
    j.marks[31].S = 3;
    j.times.total = 359;
    j.times.u1 = 9;
    j.times.u6 = 30;
    QVERIFY(j.insert(m_db) > 0);

    ACJudgementList list;
    const JudgementFilter filter(j.ID);
    QVERIFY(getJudgement(m_db, list, &filter));
    QCOMPARE(list.size(), 1);
    // On a mismatch both records are printed before the check fails, so the differing field can be
    // seen.
    if (list.first() != j) {
        list.first().debugPrint();
        j.debugPrint();
    }
    QVERIFY(list.first() == j);
}

void tst_WertungTable::insertThenUpdateKeepsIdAndTimeStamp()
{
    // The time stamp is the time seam's "now", in the whole seconds the table keeps.
    ManualTime clock(1000, QDateTime(QDate(2026, 5, 9), QTime(10, 15, 30, 750)));
    ACJudgementData j = judgementOf(5, 0);
    const int id = j.insert(m_db);
    QVERIFY(id > 0);
    QCOMPARE(j.ID, id);
    // The stored time stamp drops the 750 ms of the clock and keeps 10:15:30.
    QCOMPARE(j.timeStamp, QDateTime(QDate(2026, 5, 9), QTime(10, 15, 30)));
    const QDateTime stamp = j.timeStamp;
    clock.advance(90 * 1000);

    j.marks[3].X = 2;
    j.AbzugAusf = 40;
    j.State = ACJudgementData::StateWaiting;
    // The update 90 seconds later changes the marks and state but must leave the ID and the first
    // time stamp as they were.
    QVERIFY(j.update(m_db));
    QCOMPARE(j.ID, id);
    QCOMPARE(count("wertung"), 1);

    ACJudgementList list;
    QVERIFY(getJudgement(m_db, list, nullptr));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().ID, id);
    QCOMPARE(list.first().timeStamp, stamp);
    QCOMPARE(int(list.first().marks[3].X), 2);
    QCOMPARE(list.first().State, int(ACJudgementData::StateWaiting));

    // A second insert of the same record is a new judgement with a new ID.
    ACJudgementData copy = j;
    // The copy still carries the stored ID, yet insert stores it as a new row with a higher ID.
    QVERIFY(copy.insert(m_db) > id);
    QCOMPARE(count("wertung"), 2);
}

void tst_WertungTable::storeWritesWhatTheStatementTextWrites_data()
{
    QTest::addColumn<QString>("before");
    // The update changes the row in place, or writes the whole record where
    // the row is gone or names another sheet, as the statement text did.
    QTest::newRow("stored on its sheet") << QString();
    // After the DELETE the update must write the whole record again under the same ID, since the
    // count afterwards is still one.
    QTest::newRow("row deleted meanwhile") << QStringLiteral("DELETE FROM wertung;");
    // Moving the row to sheet 4 tests that the update replaces it rather than keeping fields of
    // the other sheet.
    QTest::newRow("record on another sheet") << QStringLiteral("UPDATE wertung SET WbID = 4;");
}

void tst_WertungTable::storeWritesWhatTheStatementTextWrites()
{
    QFETCH(QString, before);
    ACJudgementData j = distinctJudgement(0);
    QVERIFY(j.insert(m_db) > 0);
    QCOMPARE(count("wertung"), 1);
    // A second database receives the same records as plain SQL text, which gives the expected row
    // for the direct store path.
    TempDatabase textForm;
    QVERIFY(ACJudgementData::createTable(&textForm.db));
    ACJudgementData written = j;
    QVERIFY(textForm.db.exec(written.sqlInsertUpdate()));
    QStringList expected = storedRow(textForm.db, j.ID);
    // 394 = 197 columns × (value, type).
    QCOMPARE(expected.size(), 2 * 197);
    QCOMPARE(storedRow(*m_db, j.ID), expected);

    if (!before.isEmpty())
        QVERIFY(m_db->exec(before));
    ACJudgementData changed = distinctJudgement(1);
    // changed keeps j's ID and time stamp, so both paths write the same key and stamp and only the
    // 197 values of distinctJudgement(1) are new.
    changed.ID = j.ID;
    changed.timeStamp = j.timeStamp;
    QVERIFY(changed.update(m_db));
    QCOMPARE(count("wertung"), 1);
    written = changed;
    QVERIFY(textForm.db.exec(written.sqlInsertUpdate()));
    expected = storedRow(textForm.db, j.ID);
    const QStringList stored = storedRow(*m_db, j.ID);
    QCOMPARE(stored.size(), expected.size());
    // i / 2 maps a value or type entry back to its column, so a failure names the column that
    // differs.
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(stored.at(i) == expected.at(i),
            qPrintable(wertungColumns().at(i / 2).name + QLatin1Char(' ') + stored.at(i)));
    // Every value differs from every other: none can stand in for another.
    QStringList values;
    // Only the value entries (even indexes) are taken; the types repeat and would not be distinct.
    for (int i = 0; i < stored.size(); i += 2)
        values.append(stored.at(i));
    QCOMPARE(QSet<QString>(values.cbegin(), values.cend()).size(), 197);

    ACJudgementList list;
    const JudgementFilter filter(j.ID);
    QVERIFY(getJudgement(m_db, list, &filter));
    QCOMPARE(list.size(), 1);
    ACJudgementData expectedRecord = changed;
    // Ansager and Schreiber come back as sqlSafe makes them, while Obmann is compared unchanged.
    expectedRecord.Ansager = sqlSafe(changed.Ansager);
    expectedRecord.Schreiber = sqlSafe(changed.Schreiber);
    QVERIFY(list.first() == expectedRecord);
}

void tst_WertungTable::insertNeedsSheet()
{
    // Sheet 0 names no sheet, so insert returns -1, leaves the given ID 44 untouched and stores
    // nothing.
    ACJudgementData j = judgementOf(0, 0);
    j.ID = 44;
    QCOMPARE(j.insert(m_db), -1);
    QCOMPARE(j.ID, 44);
    QCOMPARE(count("wertung"), 0);
}

void tst_WertungTable::updateNeedsId()
{
    // The default ID names no row, so update fails and sets DB_INVALID_INDEX on both the record
    // and the database.
    ACJudgementData j = judgementOf(5, 0);
    QVERIFY(!j.update(m_db));
    QCOMPARE(j.dbError, int(DB_INVALID_INDEX));
    QCOMPARE(m_db->errorText(), TuvoDB::errorText(DB_INVALID_INDEX));
    QCOMPARE(count("wertung"), 0);
}

void tst_WertungTable::tooManyTacticalRowsAreRefused()
{
    ACJudgementData j = judgementOf(5, 0);
    // Nine rows with a tactical count fill T1 to T9, which insert accepts.
    for (int r = 1; r <= 9; ++r)
        j.marks[r].taktCount = 1;
    QVERIFY(j.insert(m_db) > 0);

    // A tenth row does not fit: the update is refused and the stored row stays.
    ACJudgementData more = j;
    more.marks[10].taktCount = 1;
    QTest::ignoreMessage(QtWarningMsg, "ACJudgementData::sqlInsertUpdate too many tactical!");
    QVERIFY(!more.update(m_db));
    QVERIFY(m_db->errorText().contains(QStringLiteral("neun")));
    QVERIFY(more.dbError != 0);

    ACJudgementList list;
    QVERIFY(getJudgement(m_db, list, nullptr));
    QCOMPARE(list.size(), 1);
    QVERIFY(list.first() == j);

    QTest::ignoreMessage(QtWarningMsg, "ACJudgementData::sqlInsertUpdate too many tactical!");
    // Unlike the missing sheet, this refused insert sets the record's ID to -1.
    QCOMPARE(more.insert(m_db), -1);
    QCOMPARE(more.ID, -1);
    QCOMPARE(count("wertung"), 1);
}

void tst_WertungTable::timesOnlyInBrokenOffOrClosed_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("rows");
    for (int state = 0; state <= 6; ++state)
        QTest::addRow("state %d", state) << state << (state == 2 || state == 4 ? 1 : 0);
}

void tst_WertungTable::timesOnlyInBrokenOffOrClosed()
{
    QFETCH(int, state);
    QFETCH(int, rows);
    ACJudgementData j = judgementOf(5, 0, 1, state);
    j.times.total = 200;
    j.times.u2 = 14;
    QVERIFY(j.insert(m_db) > 0);
    QCOMPARE(count("zeiten"), rows);

    ACJudgementList list;
    QVERIFY(getJudgement(m_db, list, nullptr));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().times.total, rows ? 200 : 0);
    QCOMPARE(int(list.first().times.u2), rows ? 14 : 0);
}

void tst_WertungTable::timesAreReplacedNotAdded()
{
    // A running judgement stores no times; closing it adds one row, and a later update overwrites
    // that row instead of adding a second.
    ACJudgementData j = judgementOf(5, 0, 1, ACJudgementData::StateRunning);
    j.times.total = 100;
    QVERIFY(j.insert(m_db) > 0);
    QCOMPARE(count("zeiten"), 0);

    j.State = ACJudgementData::StateClosed;
    QVERIFY(j.update(m_db));
    QCOMPARE(count("zeiten"), 1);

    j.times.total = 150;
    QVERIFY(j.update(m_db));
    QCOMPARE(count("zeiten"), 1);
    ACJudgementList list;
    QVERIFY(getJudgement(m_db, list, nullptr));
    QCOMPARE(list.first().times.total, 150);
}

void tst_WertungTable::readByFilter_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("wbId");
    QTest::addColumn<int>("wettId");
    QTest::addColumn<bool>("useFilter");
    QTest::addColumn<QList<int>>("expectedIndexes");

    // Judgements 0 .. 4: (sheet, competition) = (1,0), (1,5), (2,5), (2,0), (3,6)
    QTest::newRow("no filter") << 0 << 0 << -1 << false << QList<int> { 0, 1, 2, 3, 4 };
    QTest::newRow("default filter") << 0 << 0 << -1 << true << QList<int> { 0, 1, 2, 3, 4 };
    QTest::newRow("by ID") << 3 << 0 << -1 << true << QList<int> { 2 };
    // A non-zero ID wins over sheet and competition: sheet 1 with competition 0 would exclude
    // judgement 2, yet it is found.
    QTest::newRow("by ID ignores the rest") << 3 << 1 << 0 << true << QList<int> { 2 };
    QTest::newRow("by sheet") << 0 << 1 << -1 << true << QList<int> { 0, 1 };
    QTest::newRow("training") << 0 << 0 << 0 << true << QList<int> { 0, 3 };
    QTest::newRow("competition") << 0 << 0 << 5 << true << QList<int> { 1, 2 };
    QTest::newRow("sheet in competition") << 0 << 2 << 5 << true << QList<int> { 2 };
    QTest::newRow("sheet in training") << 0 << 2 << 0 << true << QList<int> { 3 };
    QTest::newRow("nothing") << 0 << 3 << 5 << true << QList<int> {};
    QTest::newRow("unknown ID") << 99 << 0 << -1 << true << QList<int> {};
}

void tst_WertungTable::readByFilter()
{
    QFETCH(int, id);
    QFETCH(int, wbId);
    QFETCH(int, wettId);
    QFETCH(bool, useFilter);
    QFETCH(QList<int>, expectedIndexes);

    const QList<QPair<int, int>> stored = { { 1, 0 }, { 1, 5 }, { 2, 5 }, { 2, 0 }, { 3, 6 } };
    QList<int> ids;
    for (const auto &pair : stored) {
        ACJudgementData j = judgementOf(pair.first, pair.second);
        QVERIFY(j.insert(m_db) > 0);
        ids << j.ID;
    }
    // IDs start at 1 in a fresh table, so the third judgement has ID 3, which the "by ID" rows
    // rely on.
    QCOMPARE(ids.at(2), 3);

    ACJudgementList list;
    // The read must clear the list first, or this empty record would appear in found.
    list << ACJudgementData(); // emptied by the read
    const JudgementFilter filter(id, wbId, wettId);
    QVERIFY(getJudgement(m_db, list, useFilter ? &filter : nullptr));
    QList<int> found;
    for (const ACJudgementData &j : qAsConst(list))
        found << ids.indexOf(j.ID);
    QCOMPARE(found, expectedIndexes);
}

void tst_WertungTable::readSkipsForeignTacticalRows()
{
    ACJudgementData j = judgementOf(5, 0);
    j.marks[2].taktCount = 1;
    j.marks[2].taktPoints = 30;
    QVERIFY(j.insert(m_db) > 0);
    // T2 is given a row number of 40, outside the record's rows. The read logs it and skips it, so
    // the record still equals j with only its own tactical row.
    QVERIFY(
        m_db->exec(QStringLiteral("UPDATE wertung SET T2_LFD = 40, T2_CNT = 3, T2_PKT = 90 WHERE ID = %1;").arg(j.ID)));

    ACJudgementList list;
    QTest::ignoreMessage(QtDebugMsg, "tactical out-of-range: 40 3 90 ");
    QVERIFY(getJudgement(m_db, list, nullptr));
    QCOMPARE(list.size(), 1);
    QVERIFY(list.first() == j);
}

void tst_WertungTable::timesOfASheetComeWithItsJudgements()
{
    ACJudgementData closed = judgementOf(5, 0, 1, ACJudgementData::StateClosed);
    closed.times.total = 240;
    closed.times.u1 = 9;
    QVERIFY(closed.insert(m_db) > 0);
    ACJudgementData brokenOff = judgementOf(5, 0, 2, ACJudgementData::StateBrokenOff);
    brokenOff.times.total = 75;
    QVERIFY(brokenOff.insert(m_db) > 0);
    ACJudgementData running = judgementOf(5, 0, 3, ACJudgementData::StateRunning);
    QVERIFY(running.insert(m_db) > 0);
    ACJudgementData otherSheet = judgementOf(6, 0, 1, ACJudgementData::StateClosed);
    otherSheet.times.total = 300;
    QVERIFY(otherSheet.insert(m_db) > 0);
    // A second row of the same judgement, as older versions could leave: the last one counts.
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO zeiten VALUES ( %1, 250, 10, 20, 0, 0, 0, 0 );").arg(closed.ID)));

    const JudgementFilter sheet(0, 5, 0);
    ACJudgementList list;
    QVERIFY(getJudgement(m_db, list, &sheet));
    QCOMPARE(list.size(), 3);
    QHash<int, ACJudgementTimes> times;
    for (const ACJudgementData &j : qAsConst(list))
        times.insert(j.ID, j.times);
    QCOMPARE(times.value(closed.ID).total, 250);
    QCOMPARE(int(times.value(closed.ID).u1), 10);
    QCOMPARE(int(times.value(closed.ID).u2), 20);
    QCOMPARE(times.value(brokenOff.ID).total, 75);
    // The running judgement has no zeiten row, so its times stay unset.
    QVERIFY(!times.value(running.ID).isSet());

    // Without the times table (an older file opened read-only) the judgements still read, without times.
    QVERIFY(m_db->exec("DROP TABLE zeiten;"));
    QVERIFY(getJudgement(m_db, list, &sheet));
    QCOMPARE(list.size(), 3);
    for (const ACJudgementData &j : qAsConst(list))
        QVERIFY(!j.times.isSet());
}

void tst_WertungTable::readFailsWithoutTable()
{
    QVERIFY(m_db->exec("DROP TABLE wertung;"));
    ACJudgementList list;
    list << ACJudgementData();
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^getJudgement failed: .*wertung")));
    // A read on a missing table fails, logs the SQLite error and still empties the list.
    QVERIFY(!getJudgement(m_db, list, nullptr));
    QVERIFY(list.isEmpty());
}

void tst_WertungTable::removeById()
{
    ACJudgementData training = judgementOf(5, 0, 1, ACJudgementData::StateClosed);
    training.times.total = 90;
    QVERIFY(training.insert(m_db) > 0);
    ACJudgementData competition = judgementOf(5, 3, 1, ACJudgementData::StateClosed);
    competition.times.total = 95;
    QVERIFY(competition.insert(m_db) > 0);
    ACJudgementData absent = judgementOf(6, 3, 1, ACJudgementData::StateAbsent);
    QVERIFY(absent.insert(m_db) > 0);
    QCOMPARE(count("zeiten"), 2);

    // ID 0 names no judgement and is refused.
    QVERIFY(!ACJudgementData::removeById(m_db, 0));

    QTest::ignoreMessage(QtDebugMsg, "Wettkampf Wertungen können nicht gelöscht werden!");
    // A judgement with a non-zero competition is refused with a message and kept.
    QVERIFY(!ACJudgementData::removeById(m_db, competition.ID));
    QCOMPARE(count("wertung"), 3);

    // Deleting the training judgement also deletes its times and leaves the competition
    // judgement's times row.
    QVERIFY(ACJudgementData::removeById(m_db, training.ID));
    QCOMPARE(count("wertung"), 2);
    QCOMPARE(count("zeiten"), 1);
    QCOMPARE(count("zeiten", QString("WHERE ID = %1").arg(competition.ID).toUtf8().constData()), 1);

    // An absence record is deleted even though it belongs to competition 3.
    QVERIFY(ACJudgementData::removeById(m_db, absent.ID));
    QCOMPARE(count("wertung"), 1);
}

void tst_WertungTable::removeAllOfOneSheet()
{
    QList<ACJudgementData> stored;
    for (int wbId : { 1, 1, 2 }) {
        ACJudgementData j = judgementOf(wbId, 4, 1, ACJudgementData::StateClosed);
        j.times.total = 60 * wbId;
        QVERIFY(j.insert(m_db) > 0);
        stored << j;
    }
    QCOMPARE(count("zeiten"), 3);

    // Competition judgements are not protected here.
    QVERIFY(ACJudgementData::removeAll(m_db, 1));
    ACJudgementList list;
    QVERIFY(getJudgement(m_db, list, nullptr));
    QCOMPARE(list.size(), 1);
    QVERIFY(list.first() == stored.at(2));
    QCOMPARE(count("zeiten"), 1);
    QCOMPARE(count("zeiten", QString("WHERE ID = %1").arg(stored.at(2).ID).toUtf8().constData()), 1);

    // A sheet without judgements: nothing to delete, still a success.
    QVERIFY(ACJudgementData::removeAll(m_db, 9));
    QCOMPARE(count("wertung"), 1);
}

void tst_WertungTable::removeAllSheets()
{
    announceSqlFailures();
    for (int wbId : { 1, 2, 3 }) {
        ACJudgementData j = judgementOf(wbId, 0, 1, ACJudgementData::StateBrokenOff);
        j.times.total = 10;
        QVERIFY(j.insert(m_db) > 0);
    }
    // Sheet 0 removes the judgements and times of every sheet.
    QVERIFY(ACJudgementData::removeAll(m_db, 0));
    QCOMPARE(count("wertung"), 0);
    QCOMPARE(count("zeiten"), 0);

    QVERIFY(m_db->exec("DROP TABLE wertung;"));
    QVERIFY(!ACJudgementData::removeAll(m_db, 0));
    // The failed run left no transaction open behind it.
    QVERIFY(m_db->exec("BEGIN TRANSACTION t; COMMIT TRANSACTION t;"));
}

void tst_WertungTable::finalJudgementOfEachJury()
{
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1600000000);
    // insert stamps the current time, so the chosen time stamp is written by the update that
    // follows. A failed insert returns an empty record.
    auto store = [this, &base](int gericht, int state, int minutes, int wettId = 8, int wbId = 5) {
        ACJudgementData j = judgementOf(wbId, wettId, gericht, state);
        if (j.insert(m_db) <= 0)
            return ACJudgementData();
        j.timeStamp = base.addSecs(60 * minutes);
        j.update(m_db);
        return j;
    };
    // Jury 1: closed, then a later running judgement.
    const ACJudgementData jury1Closed = store(1, ACJudgementData::StateClosed, 0);
    store(1, ACJudgementData::StateRunning, 5);
    // Jury 2: two closed ones, the later one wins; an earlier closed one stored last does not.
    store(2, ACJudgementData::StateClosed, 1);
    const ACJudgementData jury2Later = store(2, ACJudgementData::StateClosed, 6);
    store(2, ACJudgementData::StateClosed, 2);
    // Jury 3: only a broken-off judgement; another sheet and competition do not count.
    store(3, ACJudgementData::StateBrokenOff, 3);
    store(3, ACJudgementData::StateClosed, 9, 9);
    store(3, ACJudgementData::StateClosed, 9, 8, 6);
    // Jury 1 has 2 records, jury 2 has 3 and jury 3 has 3, counting those of competition 9 and
    // sheet 6.
    QCOMPARE(count("wertung"), 8);

    ACJudgementList list;
    int state = -1;
    // Only the latest closed judgement of each jury on sheet 5 in competition 8 is returned; jury
    // 3 has only a broken-off one and gives none.
    QVERIFY(ACJudgementData::getFinalJudgements(m_db, list, 5, 8, &state));
    QCOMPARE(list.size(), 2);
    QVERIFY(list.at(0) == jury1Closed);
    QVERIFY(list.at(1) == jury2Later);
    // The state of the last candidate walked: jury 3's broken-off judgement.
    QCOMPARE(state, int(ACJudgementData::StateBrokenOff));

    // Only jury 1: its later running judgement is the last candidate.
    QVERIFY(ACJudgementData::removeAll(m_db, 5));
    const ACJudgementData again = store(1, ACJudgementData::StateClosed, 0);
    store(1, ACJudgementData::StateRunning, 5);
    QVERIFY(ACJudgementData::getFinalJudgements(m_db, list, 5, 8, &state));
    QCOMPARE(list.size(), 1);
    QVERIFY(list.first() == again);
    QCOMPARE(state, int(ACJudgementData::StateRunning));

    // An absence record is a final judgement too.
    QVERIFY(ACJudgementData::removeAll(m_db, 5));
    store(1, ACJudgementData::StateAbsent, 0);
    QVERIFY(ACJudgementData::getFinalJudgements(m_db, list, 5, 8, nullptr));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().State, int(ACJudgementData::StateAbsent));
}

void tst_WertungTable::finalJudgementsNeedSheetAndCompetition()
{
    ACJudgementData j = judgementOf(5, 0, 1, ACJudgementData::StateClosed);
    QVERIFY(j.insert(m_db) > 0);
    ACJudgementList list;
    list << j;
    int state = -1;
    // A zero competition or sheet fails, empties the list and sets state to 7.
    QVERIFY(!ACJudgementData::getFinalJudgements(m_db, list, 5, 0, &state));
    QVERIFY(list.isEmpty());
    QCOMPARE(state, 7);
    QVERIFY(!ACJudgementData::getFinalJudgements(m_db, list, 0, 3, &state));
    QCOMPARE(state, 7);
    // Nothing stored for the sheet in this competition: success, empty, state 7.
    QVERIFY(ACJudgementData::getFinalJudgements(m_db, list, 5, 3, &state));
    QVERIFY(list.isEmpty());
    QCOMPARE(state, 7);
}

void tst_WertungTable::absenceRecords()
{
    // With true, setAbsence stores a StateCertificate record for jury 1 with a valid time stamp;
    // with false it stores StateAbsent.
    QVERIFY(ACJudgementData::setAbsence(m_db, 5, 3, true));
    ACJudgementList list;
    const JudgementFilter filter(0, 5, 3);
    QVERIFY(getJudgement(m_db, list, &filter));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().State, int(ACJudgementData::StateCertificate));
    QCOMPARE(list.first().Gericht, 1);
    QVERIFY(list.first().timeStamp.isValid());

    // Setting it again replaces the record.
    QVERIFY(ACJudgementData::setAbsence(m_db, 5, 3, false));
    QVERIFY(getJudgement(m_db, list, &filter));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().State, int(ACJudgementData::StateAbsent));

    // Another competition's record stays when this one's go.
    QVERIFY(ACJudgementData::setAbsence(m_db, 5, 4, false));
    // Removes only the records of competition 3; the one of competition 4 stays.
    QVERIFY(ACJudgementData::removeAbsences(m_db, 5, 3));
    QVERIFY(getJudgement(m_db, list, &filter));
    QVERIFY(list.isEmpty());
    QCOMPARE(count("wertung"), 1);
}

void tst_WertungTable::absenceRefusedBesideRealJudgement()
{
    ACJudgementData real = judgementOf(5, 3, 2, ACJudgementData::StateRunning);
    QVERIFY(real.insert(m_db) > 0);
    // A real judgement on the same sheet and competition blocks the absence record.
    QVERIFY(!ACJudgementData::setAbsence(m_db, 5, 3, true));
    QCOMPARE(count("wertung"), 1);
    // removeAbsences leaves real judgements alone.
    QVERIFY(ACJudgementData::removeAbsences(m_db, 5, 3));
    QCOMPARE(count("wertung"), 1);
}

void tst_WertungTable::absenceNeedsSheet()
{
    QVERIFY(ACJudgementData::setAbsence(m_db, 5, 3, true));
    QVERIFY(ACJudgementData::setAbsence(m_db, 6, 3, false));
    // Sheet 0 names no sheet: the records of sheets 5 and 6 stay and nothing is added.
    QVERIFY(!ACJudgementData::removeAbsences(m_db, 0, 3));
    QCOMPARE(m_db->errorText(), TuvoDB::errorText(DB_INVALID_INDEX));
    // Sheet 0 is refused for both calls with DB_INVALID_INDEX.
    QVERIFY(!ACJudgementData::setAbsence(m_db, 0, 3, true));
    QCOMPARE(m_db->errorText(), TuvoDB::errorText(DB_INVALID_INDEX));
    QCOMPARE(count("wertung"), 2);
    QCOMPARE(count("wertung", "WHERE WbID = 5"), 1);
}

ZELMO_TEST_MAIN(tst_WertungTable)
#include "tst_WertungTable.moc"
