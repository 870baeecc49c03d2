/*
 * Unit tests for ACJudgementData, a judgement record with 32 mark rows, two deduction totals,
 * three name fields and times, and for its parts MarkRecord and ACJudgementTimes. They check the
 * summary-form rule that decides how mark totals are read, and the result from declared points,
 * tactical points and deductions. They also check the round trip through the fixed-layout
 * Wertung_t, with names cut on UTF-8 boundaries, and the layout of the SQL insert statement.
 * sampleJudgement supplies a filled closed record that several slots change before checking.
 */
#include "ZelmoTest.h"

#include "competition/ACJudgementData.h"
#include "competition/Wertung_t.h"

#include <climits>
#include <cstring>

namespace {

/** A closed judgement with marks on several rows, names and times. */
ACJudgementData sampleJudgement()
{
    ACJudgementData j;
    j.ID = 17;
    j.WbID = 4;
    j.WettID = 2;
    j.Startnummer = 12;
    // A fixed seconds value, so toWertung and the statement can be checked for it exactly.
    j.timeStamp = QDateTime::fromSecsSinceEpoch(1700000000);
    j.Gericht = 2;
    j.State = ACJudgementData::StateClosed;
    j.AbzugSchw = 150;
    j.AbzugAusf = 270;
    // Row 0 shows up as Anfang, row 3 as Uebung[2] and row 31 as Ende in Wertung_t; with X counts
    // on row 3 this record is not in summary form.
    j.marks[0].X = 1;
    j.marks[3].X = 2;
    j.marks[3].W = 1;
    j.marks[3].P = 50;
    j.marks[30].S = 1;
    j.marks[31].O = 1;
    j.Ansager = QStringLiteral("Jürgen Ansager");
    j.Schreiber = QStringLiteral("Schreiberin");
    j.Obmann = QStringLiteral("Obmann");
    // total goes to Zeit and u5 to Minute[4] in Wertung_t.
    j.times.total = 301;
    j.times.u1 = 5;
    j.times.u5 = 28;
    return j;
}

} // namespace

class tst_ACJudgementData : public QObject
{
    Q_OBJECT

private slots:
    void newJudgementIsEmpty();
    void clearKeepsErrorAndStatement();
    void markRecordFields();
    void markRecordAddWraps();
    void markRecordText_data();
    void markRecordText();
    void timesIsSet();
    void summaryForm_data();
    void summaryForm();
    void totalsSumAllRows();
    void totalsInSummaryFormComeFromRowZero();
    void abzugList();
    void resultFromTheDeclaredPointsGiven_data();
    void resultFromTheDeclaredPointsGiven();
    void wertungRoundTrip();
    void wertungTacticalRows();
    void wertungTooManyTactical();
    void wertungNamesAreCut();
    void wertungNamesAreCutOnCharacters_data();
    void wertungNamesAreCutOnCharacters();
    void insertStatementLayout();
    void insertStatementCleansNames();
    void insertStatementRefusesTenTacticalRows();
};

void tst_ACJudgementData::newJudgementIsEmpty()
{
    // A default record has 32 empty rows, state 0, a null timestamp and unset times, and equals
    // another default.
    const ACJudgementData j;
    QCOMPARE(int(j.marks.size()), 32);
    for (const MarkRecord &row : j.marks)
        QVERIFY(row.isEmpty());
    QCOMPARE(j.State, 0);
    QVERIFY(j.timeStamp.isNull());
    QVERIFY(!j.hasWb());
    QVERIFY(j.isNotRunning());
    QVERIFY(!j.times.isSet());
    QVERIFY(j == ACJudgementData());
}

void tst_ACJudgementData::clearKeepsErrorAndStatement()
{
    ACJudgementData j = sampleJudgement();
    j.dbError = 9;
    j.sqlText = QStringLiteral("SELECT 1;");
    // Unlike ACCompetitorData::clear, this clear keeps dbError as well as sqlText.
    j.clear();
    QCOMPARE(j.dbError, 9);
    QCOMPARE(j.sqlText, QStringLiteral("SELECT 1;"));
    ACJudgementData fresh;
    QVERIFY(j == fresh);
    // Error code and statement do not count for equality.
    fresh.dbError = 3;
    QVERIFY(j == fresh);
}

void tst_ACJudgementData::markRecordFields()
{
    MarkRecord m;
    m.X = 1;
    m.W = 2;
    m.S = 3;
    m.O = 4;
    m.P = 10;
    m.taktCount = 2;
    m.taktPoints = 300;
    // value(i) reads X, W, S, O, P, taktCount and taktPoints as indexes 0 to 6.
    for (int i = 0; i <= 6; ++i)
        QCOMPARE(m.value(i), QList<int>({ 1, 2, 3, 4, 10, 2, 300 }).at(i));
    // Indexes outside 0 to 6 read as 0.
    QCOMPARE(m.value(7), 0);
    QCOMPARE(m.value(-1), 0);
    QVERIFY(!m.isEmpty());
    MarkRecord other = m;
    QVERIFY(other == m);
    other.taktPoints = 301;
    QVERIFY(other != m);
    m.clear();
    QVERIFY(m.isEmpty());
}

void tst_ACJudgementData::markRecordAddWraps()
{
    MarkRecord a;
    a.X = 250;
    a.P = 50;
    a.taktCount = 1;
    a.taktPoints = 65000;
    MarkRecord b;
    b.X = 10;
    b.W = 1;
    b.P = 100;
    b.taktCount = 3;
    b.taktPoints = 1000;
    // Each field sums in its own width: X wraps 250 + 10 = 260 to 4, and taktPoints wraps 66000 to
    // 464.
    a += b;
    QCOMPARE(int(a.X), 4);
    QCOMPARE(int(a.W), 1);
    QCOMPARE(int(a.taktPoints), (65000 + 1000) % 65536);
    // Devaluation and tactical count are not summed.
    QCOMPARE(int(a.P), 50);
    QCOMPARE(int(a.taktCount), 1);
}

void tst_ACJudgementData::markRecordText_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("blankZero");
    QTest::addColumn<QString>("expected");

    // blankZero turns a zero into an empty text; the tactical count gets a plus sign, and tactical
    // points are hundredths with a comma, 150 as 1,50.
    QTest::newRow("X") << 0 << false << "3";
    QTest::newRow("P zero shown") << 4 << false << "0";
    QTest::newRow("P zero blank") << 4 << true << "";
    QTest::newRow("tactical count") << 5 << true << "+2";
    QTest::newRow("tactical points") << 6 << true << "1,50";
}

void tst_ACJudgementData::markRecordText()
{
    QFETCH(int, index);
    QFETCH(bool, blankZero);
    QFETCH(QString, expected);
    MarkRecord m;
    m.X = 3;
    m.taktCount = 2;
    m.taktPoints = 150;
    QCOMPARE(m.toText(index, blankZero), expected);
}

void tst_ACJudgementData::timesIsSet()
{
    ACJudgementTimes t;
    QVERIFY(!t.isSet());
    // Any non-zero time, a single minute mark or the total, makes the times count as set.
    t.u6 = 1;
    QVERIFY(t.isSet());
    QCOMPARE(int(t.mark(6)), 1);
    QCOMPARE(int(t.mark(7)), 0);
    ACJudgementTimes other;
    QVERIFY(t != other);
    other.total = 5;
    QVERIFY(other.isSet());
}

void tst_ACJudgementData::summaryForm_data()
{
    QTest::addColumn<ACJudgementData>("judgement");
    QTest::addColumn<bool>("summary");

    // Without marks, only state 4 counts as summary form.
    for (int state = 0; state <= 3; ++state) {
        ACJudgementData empty;
        empty.State = state;
        QTest::addRow("no marks, state %d", state) << empty << false;
    }
    ACJudgementData closed;
    closed.State = 4;
    QTest::newRow("no marks, closed") << closed << true;

    ACJudgementData onlyA;
    onlyA.marks[0].X = 2;
    onlyA.marks[0].O = 1;
    // Row A holds 2 X and 1 O, and the total is 2 × 20 + 200; 20 more breaks the match.
    onlyA.AbzugAusf = 2 * 20 + 200;
    QTest::newRow("faults only in row A matching the total") << onlyA << true;

    ACJudgementData mismatch = onlyA;
    mismatch.AbzugAusf += 20;
    QTest::newRow("row A not matching the total") << mismatch << false;

    // A devalued row holds its deducted hundredths in W as low byte and X as high byte: W 30 with
    // X 0 gives 30, matching AbzugSchw.
    ACJudgementData devalued;
    devalued.AbzugSchw = 30;
    devalued.marks[7].P = 10;
    devalued.marks[7].W = 30;
    QTest::newRow("P 10 with value 30") << devalued << true;

    // X 1 with W 0 reads as 256, which does not match the 30.
    ACJudgementData highByte = devalued;
    highByte.marks[7].W = 0;
    highByte.marks[7].X = 1;
    QTest::newRow("P 10 with value 256") << highByte << false;

    ACJudgementData noValue = devalued;
    noValue.marks[7].W = 0;
    QTest::newRow("P without value") << noValue << false;

    // An X count on a row without P is a fault mark, so the record is read as the full form.
    ACJudgementData countsWithoutP;
    countsWithoutP.AbzugSchw = 10;
    countsWithoutP.marks[5].X = 1;
    QTest::newRow("X count on an undevalued row") << countsWithoutP << false;

    ACJudgementData marker;
    // These exact values in row 31 make the record summary form whatever the other rows hold.
    marker.marks[31].X = 25;
    marker.marks[31].W = 9;
    marker.marks[31].S = 19;
    marker.marks[31].O = 64;
    marker.marks[4].X = 3; // would fail every other check
    QTest::newRow("marker in row E") << marker << true;
}

void tst_ACJudgementData::summaryForm()
{
    QFETCH(ACJudgementData, judgement);
    QFETCH(bool, summary);
    QCOMPARE(judgement.isSummaryForm(), summary);
}

void tst_ACJudgementData::totalsSumAllRows()
{
    ACJudgementData j = sampleJudgement();
    j.marks[3].taktCount = 1;
    j.marks[3].taktPoints = 100;
    j.marks[30].taktCount = 2;
    j.marks[30].taktPoints = 250;
    QVERIFY(!j.isSummaryForm());
    // In full form X, W, S, O and taktPoints are summed over all rows (X 1 + 2 = 3, taktPoints 100
    // + 250 = 350), while P and taktCount stay 0.
    const MarkRecord totals = j.markTotals();
    QCOMPARE(int(totals.X), 3);
    QCOMPARE(int(totals.W), 1);
    QCOMPARE(int(totals.S), 1);
    QCOMPARE(int(totals.O), 1);
    QCOMPARE(int(totals.P), 0);
    QCOMPARE(int(totals.taktCount), 0);
    QCOMPARE(int(totals.taktPoints), 350);
    QCOMPARE(j.taktischePunkte(), 350);
    // No deduction list outside summary form, though row 3 has P 50.
    QVERIFY(j.getAbzugList().isEmpty());

    ACJudgementData empty;
    empty.State = 4;
    // A record without marks gives empty totals in both states.
    QVERIFY(empty.markTotals().isEmpty());
    empty.State = 1;
    QVERIFY(empty.markTotals().isEmpty());
}

void tst_ACJudgementData::totalsInSummaryFormComeFromRowZero()
{
    ACJudgementData j;
    j.marks[0].X = 4;
    j.marks[0].W = 2;
    j.marks[0].S = 1;
    j.AbzugAusf = 4 * 20 + 2 * 50 + 100;
    j.AbzugSchw = 120;
    // Exercise rows carry deducted hundredths in X/W, which must not be counted as faults.
    j.marks[2].P = 50;
    j.marks[2].X = 0;
    j.marks[2].W = 80;
    j.marks[9].P = 100;
    j.marks[9].X = 1;
    j.marks[9].W = 4; // 260 hundredths
    j.marks[9].taktCount = 1;
    j.marks[9].taktPoints = 40;
    QVERIFY(j.isSummaryForm());
    // In summary form X, W, S and O come from row 0 alone, while taktPoints are still summed over
    // every row.
    const MarkRecord totals = j.markTotals();
    QCOMPARE(int(totals.X), 4);
    QCOMPARE(int(totals.W), 2);
    QCOMPARE(int(totals.S), 1);
    QCOMPARE(int(totals.O), 0);
    QCOMPARE(int(totals.taktPoints), 40);
}

void tst_ACJudgementData::abzugList()
{
    ACJudgementData j;
    j.AbzugSchw = 340;
    j.marks[2].P = 50;
    j.marks[2].W = 80;
    j.marks[9].P = 100;
    j.marks[9].X = 1;
    j.marks[9].W = 4;
    // One entry per devalued row in row order: P and the deducted points, W 80 as 0.8, and X 1
    // with W 4 as 260 hundredths, 2.6. Together 80 + 260 = 340 match AbzugSchw.
    const QList<QPair<int, double>> list = j.getAbzugList();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).first, 50);
    QCOMPARE(list.at(0).second, 0.8);
    QCOMPARE(list.at(1).first, 100);
    QCOMPARE(list.at(1).second, 2.6);
}

void tst_ACJudgementData::resultFromTheDeclaredPointsGiven_data()
{
    QTest::addColumn<int>("declared");
    QTest::addColumn<int>("tacticalRow3");
    QTest::addColumn<int>("tacticalRow30");
    QTest::addColumn<int>("abzugSchw");
    QTest::addColumn<int>("abzugAusf");
    QTest::addColumn<int>("result");

    // result is declared plus tactical points minus both deductions: 12000 + 350 − 150 − 270 =
    // 11930.
    QTest::newRow("tactical points of every row count") << 12000 << 100 << 250 << 150 << 270 << 11930;
    QTest::newRow("no sheet: deductions alone") << 0 << 0 << 0 << 150 << 270 << -420;
    QTest::newRow("more tactical points than deductions") << 500 << 200 << 0 << 50 << 0 << 650;
    // A foreign file's deductions near the int limits: held at the limit, not wrapped.
    QTest::newRow("held at the lower limit") << 0 << 0 << 0 << INT_MAX << INT_MAX << INT_MIN;
    QTest::newRow("held at the upper limit") << INT_MAX << 300 << 0 << 0 << 0 << INT_MAX;
}

void tst_ACJudgementData::resultFromTheDeclaredPointsGiven()
{
    QFETCH(int, declared);
    QFETCH(int, tacticalRow3);
    QFETCH(int, tacticalRow30);
    QFETCH(int, abzugSchw);
    QFETCH(int, abzugAusf);
    ACJudgementData j = sampleJudgement();
    j.marks[3].taktCount = tacticalRow3 != 0 ? 1 : 0;
    // taktPoints holds 16 bits; every value in the table fits.
    j.marks[3].taktPoints = static_cast<uint16_t>(tacticalRow3);
    j.marks[30].taktCount = tacticalRow30 != 0 ? 1 : 0;
    j.marks[30].taktPoints = static_cast<uint16_t>(tacticalRow30);
    j.AbzugSchw = abzugSchw;
    j.AbzugAusf = abzugAusf;
    QCOMPARE(j.taktischePunkte(), tacticalRow3 + tacticalRow30);
    QTEST(j.result(declared), "result");
}

void tst_ACJudgementData::wertungRoundTrip()
{
    ACJudgementData j = sampleJudgement();
    j.marks[12].taktCount = 2;
    j.marks[12].taktPoints = 500;
    Wertung_t w;
    // Every byte is pre-filled, so any byte toWertung leaves unwritten would show in the byte
    // comparison below.
    std::memset(&w, 0xAB, sizeof w);
    j.toWertung(w);
    QCOMPARE(w.ID, 17);
    QCOMPARE(w.timeStamp, 1700000000);
    QCOMPARE(QByteArray(w.Ansager), QStringLiteral("Jürgen Ansager").toUtf8());
    QCOMPARE(int(w.Uebung[2].X), 2);
    QCOMPARE(int(w.Uebung[2].P), 50);
    QCOMPARE(int(w.Anfang.X), 1);
    QCOMPARE(int(w.Ende.O), 1);
    QCOMPARE(int(w.Zeit), 301);
    QCOMPARE(int(w.Minute[4]), 28);
    // Row 12 is the only row with tactical marks, so it takes the first Taktisch entry and entry 1
    // is left at zero.
    QCOMPARE(int(w.Taktisch[0].LfdNr), 12);
    QCOMPARE(int(w.Taktisch[1].LfdNr), 0);

    const ACJudgementData back(w);
    QVERIFY(back == j);
    QVERIFY(j == w);
    QVERIFY(ACJudgementData::fromWertung(w) == j);
    // The second conversion gives the same bytes, padding included.
    Wertung_t again;
    std::memset(&again, 0x55, sizeof again);
    back.toWertung(again);
    QCOMPARE(std::memcmp(&w, &again, sizeof w), 0);

    ACJudgementData never;
    // A null timestamp comes back null after the round trip.
    QVERIFY(ACJudgementData(never.toWertung()).timeStamp.isNull());
}

void tst_ACJudgementData::wertungTacticalRows()
{
    ACJudgementData j;
    j.marks[0].taktCount = 1;
    j.marks[0].taktPoints = 10;
    j.marks[5].taktCount = 2;
    j.marks[5].taktPoints = 200;
    j.marks[30].taktCount = 3;
    j.marks[30].taktPoints = 310;
    const Wertung_t w = j.toWertung();
    // Rows with tactical marks fill Taktisch in row order as LfdNr, Anzahl and Punkte; an unused
    // entry has Anzahl 0.
    QCOMPARE(int(w.Taktisch[0].LfdNr), 0);
    QCOMPARE(int(w.Taktisch[0].Anzahl), 1);
    QCOMPARE(int(w.Taktisch[1].LfdNr), 5);
    QCOMPARE(w.Taktisch[1].Punkte, 200);
    QCOMPARE(int(w.Taktisch[2].LfdNr), 30);
    QCOMPARE(int(w.Taktisch[2].Anzahl), 3);
    QCOMPARE(int(w.Taktisch[3].Anzahl), 0);

    const ACJudgementData back(w);
    // The entry for row 0 is written, but reading back leaves row 0 empty.
    QVERIFY(back.marks[0].isEmpty());
    QCOMPARE(int(back.marks[5].taktCount), 2);
    QCOMPARE(int(back.marks[5].taktPoints), 200);
    QCOMPARE(int(back.marks[30].taktCount), 3);
    QCOMPARE(int(back.marks[30].taktPoints), 310);
}

void tst_ACJudgementData::wertungTooManyTactical()
{
    ACJudgementData j;
    for (int r = 1; r <= 10; ++r) {
        j.marks[r].taktCount = 1;
        j.marks[r].taktPoints = static_cast<uint16_t>(r);
    }
    // Taktisch holds nine entries: toWertung warns, writes rows 1 to 9, and row 10 is lost on
    // reading back.
    QTest::ignoreMessage(QtWarningMsg, "ACJudgementData::toWertung too many tactical!");
    const Wertung_t w = j.toWertung();
    QCOMPARE(int(w.Taktisch[8].LfdNr), 9);
    const ACJudgementData back(w);
    QCOMPARE(int(back.marks[9].taktCount), 1);
    QCOMPARE(int(back.marks[10].taktCount), 0);
}

void tst_ACJudgementData::wertungNamesAreCut()
{
    ACJudgementData j;
    j.Obmann = QString(40, QLatin1Char('x'));
    const Wertung_t w = j.toWertung();
    // Names are cut to 31 bytes, leaving room for the terminating zero.
    QCOMPARE(int(std::strlen(w.Obmann)), 31);
    QCOMPARE(ACJudgementData(w).Obmann, QString(31, QLatin1Char('x')));
}

void tst_ACJudgementData::wertungNamesAreCutOnCharacters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // Seven umlauts of two bytes: the 31st byte is the first half of the last "Ü".
    QTest::newRow("two-byte letters") << QString::fromUtf8("Jürgen Müller-Lüdenscheidt-Überlingen")
                                      << QString::fromUtf8("Jürgen Müller-Lüdenscheidt-");
    // Each € takes three bytes: ten fill 30 bytes and an eleventh would need 33.
    QTest::newRow("three-byte signs") << QString::fromUtf8("€€€€€€€€€€€€") << QString::fromUtf8("€€€€€€€€€€");
    // ab plus seven four-byte signs is 30 bytes; an eighth would need 34.
    QTest::newRow("four-byte signs") << QString::fromUtf8("ab😀😀😀😀😀😀😀😀") << QString::fromUtf8("ab😀😀😀😀😀😀😀");
    // Exactly 31 bytes, so the name is kept whole.
    QTest::newRow("fits exactly") << QString::fromUtf8("Jürgen Müller-Lüdenscheidt-X")
                                  << QString::fromUtf8("Jürgen Müller-Lüdenscheidt-X");
}

void tst_ACJudgementData::wertungNamesAreCutOnCharacters()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    ACJudgementData j;
    j.Ansager = name;
    j.Schreiber = name;
    j.Obmann = name;
    const Wertung_t w = j.toWertung();
    for (const char *field : { w.Ansager, w.Schreiber, w.Obmann }) {
        // The field is read up to its first zero byte, at most the whole field.
        const QByteArray bytes(field, int(qstrnlen(field, sizeof w.Ansager)));
        QVERIFY(bytes.size() <= 31);
        // Valid UTF-8 that starts the name, so it never falls back to Latin-1.
        QCOMPARE(QString::fromUtf8(bytes).toUtf8(), bytes);
        QCOMPARE(QString::fromUtf8(bytes), expected);
    }
    const ACJudgementData back(w);
    QCOMPARE(back.Ansager, expected);
    QCOMPARE(back.Obmann, expected);
}

void tst_ACJudgementData::insertStatementLayout()
{
    ACJudgementData j;
    // The statement is returned and also left in sqlText.
    QString sql = j.sqlInsertUpdate();
    QCOMPARE(j.sqlText, sql);
    QVERIFY2(
        sql.startsWith(QStringLiteral(
            "INSERT OR REPLACE INTO wertung VALUES ( NULL, 0, 0, 0, 0, 0, 0, '', '', '', 0, 0, 0, 0, 0, 0, 0 , 0,")),
        qPrintable(sql));
    QVERIFY(sql.endsWith(QStringLiteral(", 0, 0, 0 );")));
    // 197 values, nine of them tactical triples.
    QString inner = sql.mid(sql.indexOf(QLatin1Char('(')) + 1);
    inner.chop(2);
    // Splitting the text between the first parenthesis and the closing ); at commas gives 197
    // values.
    QCOMPARE(inner.split(QLatin1Char(',')).size(), 197);

    j = sampleJudgement();
    j.marks[1].taktCount = 1;
    j.marks[1].taktPoints = 50;
    j.marks[17].taktCount = 2;
    j.marks[17].taktPoints = 120;
    j.marks[30].taktCount = 1;
    j.marks[30].taktPoints = 70;
    sql = j.sqlInsertUpdate();
    QVERIFY2(sql.startsWith(QStringLiteral("INSERT OR REPLACE INTO wertung VALUES ( 17, 4, 2, 12, 1700000000, 4, 2, ")),
        qPrintable(sql));
    // Tactical rows appear as triples of row, count and points in row order, three used here, the
    // other six as 0, 0, 0.
    QVERIFY2(sql.endsWith(QStringLiteral(", 1, 1, 50 , 17, 2, 120 , 30, 1, 70 , 0, 0, 0 , 0, 0, 0 , 0, 0, 0 , 0, 0, 0 "
                                         ", 0, 0, 0 , 0, 0, 0 );")),
        qPrintable(sql));
    // The closing ); holds no comma, so the count is the same without chopping it.
    inner = sql.mid(sql.indexOf(QLatin1Char('(')) + 1);
    QCOMPARE(inner.split(QLatin1Char(',')).size(), 197);
}

void tst_ACJudgementData::insertStatementCleansNames()
{
    ACJudgementData j;
    j.Ansager = QStringLiteral("Ein \"Name\"");
    j.Schreiber = QStringLiteral("a\\b & c; d");
    j.Obmann = QStringLiteral("O'Neil");
    const QString sql = j.sqlInsertUpdate();
    // In names a double quote becomes two single quotes, a single quote is doubled, the backslash
    // becomes a slash, & becomes + and ; becomes a comma.
    QVERIFY2(sql.contains(QStringLiteral(", 'Ein ''Name''', 'a/b + c, d', 'O''Neil', ")), qPrintable(sql));
}

void tst_ACJudgementData::insertStatementRefusesTenTacticalRows()
{
    ACJudgementData j;
    for (int r = 1; r <= 10; ++r)
        j.marks[r].taktCount = 1;
    QTest::ignoreMessage(QtWarningMsg, "ACJudgementData::sqlInsertUpdate too many tactical!");
    // Ten tactical rows do not fit the nine triples: sqlInsertUpdate warns and returns an empty
    // statement, and sqlText is left empty too.
    QVERIFY(j.sqlInsertUpdate().isEmpty());
    QVERIFY(j.sqlText.isEmpty());
}

ZELMO_TEST_MAIN(tst_ACJudgementData)
#include "tst_ACJudgementData.moc"
