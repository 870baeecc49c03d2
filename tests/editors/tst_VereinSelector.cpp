/*
 * Tests that a VereinSelector built over a fresh DataFile's database lists the clubs sorted by
 * name, optionally after an empty entry, and reports the chosen club through currentID,
 * currentClub and the vereinSelected signal. init gives each test a new file with two clubs, Zeta
 * added before Alpha, so name order differs from insertion order; cleanup drops the file again.
 * Later tests change the database after the selector exists and check that both the list and the
 * choice follow additions, removals and renames, and how an unknown ID or an empty file is
 * handled.
 */
#include "ZelmoTest.h"

#include "DataFile.h"
#include "editors/VereinSelector.h"

#include <QComboBox>
#include <QSignalSpy>

#include <memory>

namespace {

// Keeps the order of entries(), so comparing these lists checks the sort order as well as the
// contents.
QStringList shownTexts(const VereinSelector &selector)
{
    QStringList texts;
    for (const TuvoDBString &entry : selector.entries())
        texts << entry.text();
    return texts;
}

} // namespace

class TestVereinSelector : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsTheClubsByName_data();
    void listsTheClubsByName();
    void setCurrentClubAnnouncesTheClubShown();
    void followsClubChangesAndRemovals();
    void renamedClubStaysChosen();
    void emptyFile();

private:
    std::unique_ptr<DataFile> m_file;
    int m_zeta = 0;
    int m_alpha = 0;
};

void TestVereinSelector::init()
{
    m_file = std::make_unique<DataFile>();
    QVERIFY(m_file->opened);
    m_zeta = m_file->addClub(QStringLiteral("Zeta RV"), QString(), QStringLiteral("AUT"));
    m_alpha = m_file->addClub(QStringLiteral("Alpha RSV"), QString(), QStringLiteral("GER"));
    // Zeta must get the smaller ID, so a list that shows Alpha first proves sorting is by name and
    // not by ID.
    QVERIFY(m_zeta > 0 && m_alpha > m_zeta);
}

void TestVereinSelector::cleanup()
{
    m_file.reset();
}

void TestVereinSelector::listsTheClubsByName_data()
{
    QTest::addColumn<bool>("insertEmpty");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("clubs only") << false << QStringList { QStringLiteral("Alpha RSV"), QStringLiteral("Zeta RV") };
    QTest::newRow("empty entry first") << true
                                       << QStringList { QString(), QStringLiteral("Alpha RSV"),
                                              QStringLiteral("Zeta RV") };
}

void TestVereinSelector::listsTheClubsByName()
{
    QFETCH(bool, insertEmpty);
    QFETCH(QStringList, texts);
    VereinSelector selector(nullptr, &m_file->db, insertEmpty);
    QCOMPARE(shownTexts(selector), texts);
    // With insertEmpty the empty entry, whose ID is 0, is current; otherwise the first club by
    // name, Alpha, is current.
    QCOMPARE(selector.currentID(), insertEmpty ? 0 : m_alpha);
    QCOMPARE(selector.currentClub().ID, insertEmpty ? 0 : m_alpha);
    QCOMPARE(selector.currentClub().Name.isEmpty(), insertEmpty);
}

void TestVereinSelector::setCurrentClubAnnouncesTheClubShown()
{
    VereinSelector selector(nullptr, &m_file->db, false);
    QSignalSpy selected(&selector, &VereinSelector::vereinSelected);
    selector.setCurrentClub(m_zeta);
    QVERIFY(!selected.isEmpty());
    QCOMPARE(selected.last().at(0).toInt(), m_zeta);
    const Club zeta = selector.currentClub();
    QCOMPARE(zeta.Name, QStringLiteral("Zeta RV"));
    QCOMPARE(zeta.Nation, QStringLiteral("AUT"));

    // An unknown club changes nothing, and the club still shown is announced.
    selected.clear();
    selector.setCurrentClub(4711);
    // The signal fires exactly once even though the shown club does not change.
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.last().at(0).toInt(), m_zeta);
    QCOMPARE(selector.currentClub().ID, m_zeta);
}

void TestVereinSelector::followsClubChangesAndRemovals()
{
    VereinSelector selector(nullptr, &m_file->db, false);
    selector.setCurrentClub(m_zeta);
    // Mitte is added after the selector was built, so it only shows up if the selector follows the
    // database; by name it falls between Alpha and Zeta.
    const int middle = m_file->addClub(QStringLiteral("Mitte RC"));
    QCOMPARE(shownTexts(selector),
        QStringList({ QStringLiteral("Alpha RSV"), QStringLiteral("Mitte RC"), QStringLiteral("Zeta RV") }));
    QCOMPARE(selector.currentClub().ID, m_zeta);

    QSignalSpy selected(&selector, &VereinSelector::vereinSelected);
    // Zeta is the current club here, so the selector has to pick another club and announce it.
    QVERIFY(m_file->db.removeVerein(m_zeta));
    QCOMPARE(shownTexts(selector), QStringList({ QStringLiteral("Alpha RSV"), QStringLiteral("Mitte RC") }));
    // The removed club is gone; the first club is announced in its place.
    QCOMPARE(selector.currentClub().ID, m_alpha);
    QVERIFY(!selected.isEmpty());
    QCOMPARE(selected.last().at(0).toInt(), m_alpha);
    QVERIFY(middle > 0);
}

void TestVereinSelector::renamedClubStaysChosen()
{
    VereinSelector selector(nullptr, &m_file->db, false);
    selector.setCurrentClub(m_zeta);
    Club zeta;
    QVERIFY(m_file->db.getVerein(zeta, m_zeta));
    zeta.setName(QStringLiteral("Beta RV"));
    QSignalSpy selected(&selector, &VereinSelector::vereinSelected);
    // Renaming Zeta to Beta changes its text but not its ID, and by name it still sorts after
    // Alpha.
    QVERIFY(m_file->db.updateVerein(zeta));
    QCOMPARE(shownTexts(selector), QStringList({ QStringLiteral("Alpha RSV"), QStringLiteral("Beta RV") }));
    QCOMPARE(selector.currentClub().ID, m_zeta);
    QCOMPARE(selector.currentText(), QStringLiteral("Beta RV"));
    QCOMPARE(selected.last().at(0).toInt(), m_zeta);
}

void TestVereinSelector::emptyFile()
{
    // No clubs are added here, so the selector starts with no entries at all.
    DataFile empty;
    VereinSelector selector(nullptr, &empty.db, false);
    QVERIFY(selector.entries().isEmpty());
    QSignalSpy selected(&selector, &VereinSelector::vereinSelected);
    // Even with nothing to choose, exactly one signal is sent, and it carries 0.
    selector.setCurrentClub(1);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.last().at(0).toInt(), 0);
    QVERIFY(selector.currentClub().Name.isEmpty());
    QCOMPARE(selector.currentClub().ID, 0);
}

ZELMO_TEST_MAIN(TestVereinSelector)
#include "tst_VereinSelector.moc"
