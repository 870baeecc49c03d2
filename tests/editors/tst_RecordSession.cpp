#include "ZelmoTest.h"

#include "DataFile.h"
#include "SqlFailures.h"
#include "db/TuvoProps.h"
#include "editors/ClubSession.h"
#include "editors/PersonSession.h"
#include "helper_PersonFixture.h"
#include "helper_SessionAsker.h"

#include <QSignalSpy>

#include <memory>

namespace {

// The exact warning that followRemoval asks with; removalInTheDatabase compares it whole, so any
// change of wording must be made here too.
const QString removedQuestion = QStringLiteral(
    "Der Datensatz wurde in der Datenbank gelöscht!<br>Was sollen mit den hier angezeigten/eingegebenen Werten "
    "passieren? ");
// Asked when a saved club's nation differs from the stored one; the comparison includes the
// leading <html>.
const QString nationQuestion = QStringLiteral(
    "<html>Sie haben die Nationalität geändert.<br><br>Soll auch bei allen Sportlern dieses Vereins die Nationalität "
    "geändert werden?");

} // namespace

// Lets QTest::addColumn<Athlete> and QFETCH carry a whole Athlete as test data; without it
// personCheck_data does not compile.
Q_DECLARE_METATYPE(Athlete)

/**
 * The person and club editors' rules without a window, and the record
 * protocol they share with the sheet editor: check, write, the database's
 * change and removal of the record, and the import record.
 */
class TestRecordSession : public QObject, private PersonFile
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void personCheck_data();
    void personCheck();
    void withoutAskerTheDefaultAnswers();
    void changeInTheDatabase_data();
    void changeInTheDatabase();
    void removalInTheDatabase_data();
    void removalInTheDatabase();
    void failedWriteKeepsTheNewRecord_data();
    void failedWriteKeepsTheNewRecord();
    void importRecordLearnsEverySave();
    void clubNationForThePersons_data();
    void clubNationForThePersons();
    void clubCheck();
    void clubPersonsChangeAllOrNone_data();
    void clubPersonsChangeAllOrNone();
};

void TestRecordSession::init()
{
    // init runs before every test function and every data row, so each row starts from the file
    // openPersonFile builds; clubCheck's count of two clubs depends on that.
    openPersonFile();
}

void TestRecordSession::cleanup()
{
    // Closing after each row keeps rows written by one test out of the next.
    closePersonFile();
}

void TestRecordSession::personCheck_data()
{
    QTest::addColumn<Athlete>("person");
    QTest::addColumn<bool>("withClubs");
    QTest::addColumn<QString>("faults");

    // Each fault text ends in <br>, and a row's expected faults are these texts joined in the
    // order the check emits them, so the comparison checks both content and order.
    const QString name = QStringLiteral("Der Sportler MUSS einen Namen und Vornamen haben!<br>");
    const QString club = QStringLiteral("Der Sportler MUSS einem Verein zugeordnet sein!<br>");
    const QString year = QStringLiteral("Der Sportler hat keinen gültigen Jahrgang!<br>");
    const QString gender = QStringLiteral("Der Sportler hat kein gültiges Geschlecht!<br>");
    const QString nation = QStringLiteral("Der Sportler hat keine gültige Nation!<br>");
    const QString licence = QStringLiteral("Der Sportler hat keine gültige UCI-ID!<br>");
    const QString email = QStringLiteral("Verantwortliche benötigen eine gültige email!<br>");
    const QString function
        = QStringLiteral("Die Person MUSS eine Funktion (Sportler/Kommissär/Verantwortlicher) haben!<br>");

    // Built with club 0; personCheck expects the edited record's Verein to become m_beispiel only
    // in rows where withClubs is true.
    const Athlete complete = athlete(QStringLiteral("Ida"), QStringLiteral("Kern"), 0);
    QTest::newRow("complete athlete") << complete << true << QString();

    Athlete shortName = complete;
    // A one-letter first name counts as no name, giving the same fault as an empty one.
    shortName.setVorname(QStringLiteral("I"));
    QTest::newRow("short first name") << shortName << true << name;

    // Every field wrong at once, and withClubs false for the club fault: the seven texts come in a
    // fixed order (name, club, year, gender, nation, licence, email). The function fault is absent
    // because Attributes is not 0.
    Athlete everything = complete;
    everything.setNachname(QString());
    everything.birthDate = QDate();
    everything.gender = 0;
    everything.setNation(QStringLiteral("GE"));
    everything.Lizense = QStringLiteral("1001");
    everything.Attributes = ATTRIBUTE_ATHLETE | ATTRIBUTE_RESPONSIBLE;
    QTest::newRow("every fault, in order")
        << everything << false << name + club + year + gender + nation + licence + email;

    Athlete young = complete;
    // Taken from the current date, so the row stays two years old in any year the test runs.
    young.birthDate = QDate(QDate::currentDate().year() - 2, 1, 1);
    QTest::newRow("two years old") << young << true << year;

    Athlete judge = complete;
    // A commissaire without a licence gets the licence fault too, not only an athlete.
    judge.Attributes = ATTRIBUTE_COMMISSAIRE;
    judge.Lizense.clear();
    QTest::newRow("judge without licence") << judge << true << licence;

    Athlete responsible = complete;
    // A responsible person passes without birth date, gender or licence; only the e-mail is
    // required, as the next row shows by dropping it.
    responsible.Attributes = ATTRIBUTE_RESPONSIBLE;
    responsible.birthDate = QDate();
    responsible.gender = 0;
    responsible.Lizense.clear();
    responsible.setEmail(QStringLiteral("ida@kern.de"));
    QTest::newRow("responsible with e-mail, without birth date, gender, licence") << responsible << true << QString();
    responsible.setEmail(QString());
    QTest::newRow("responsible without e-mail") << responsible << true << email;

    Athlete nobody = complete;
    // Attributes 0 gives the function fault; the following row shows a name fault comes before it.
    nobody.Attributes = 0;
    QTest::newRow("no function") << nobody << true << function;
    nobody.setVorname(QStringLiteral("I"));
    QTest::newRow("no function and a short name") << nobody << true << name + function;
}

void TestRecordSession::personCheck()
{
    QFETCH(Athlete, person);
    QFETCH(bool, withClubs);
    QFETCH(QString, faults);
    DataFile empty;
    // The check runs against the database fileForCheck returns; the extra DataFile is counted with
    // the main file below, so a write to either would show.
    AddressDB *db = fileForCheck(person, withClubs, empty);
    PersonSession session(db, 0, false, 0);
    Asker asker;
    session.setAsker(asker.function());
    session.edit() = person;
    // checkInput() is true exactly when the row expects no faults.
    QCOMPARE(session.checkInput(), faults.isEmpty());
    QCOMPARE(session.faultText(), faults);
    // Checking alone finds no duplicate, so duplicateID() stays -1.
    QCOMPARE(session.duplicateID(), -1);
    QCOMPARE(session.edited().Verein, withClubs ? m_beispiel : 0);

    // Saving shows the same faults in one critical box and writes nothing.
    if (!faults.isEmpty()) {
        const int before = m_file->countRows("sportler") + empty.countRows("sportler");
        QVERIFY(!session.save());
        // The faults come as one box, with no further question.
        QCOMPARE(asker.asked.size(), 1);
        QCOMPARE(asker.asked.last().icon, MessageBox::Critical);
        QCOMPARE(asker.asked.last().buttons, MessageBox::Ok);
        QCOMPARE(asker.asked.last().text, faults);
        QCOMPARE(m_file->countRows("sportler") + empty.countRows("sportler"), before);
        // The session stays edited, so the user's input is not lost.
        QVERIFY(session.isEdited());
    }
}

void TestRecordSession::withoutAskerTheDefaultAnswers()
{
    // A same person found: the join question's default is No, so nothing is written.
    const int id = store(athlete(QStringLiteral("Mia"), QStringLiteral("Sand"), m_beispiel));
    QVERIFY(id > 0);
    // Without setAsker the session's own questions take their default answers; the responder
    // answers Ok to the only box that still appears.
    RecordingResponder boxes;
    boxes.answer({ MessageBox::Ok });
    PersonSession session(&m_file->db, 0, false, 0);
    session.edit() = athlete(QStringLiteral("Mia"), QStringLiteral("Sand"), m_beispiel);
    QVERIFY(!session.save());
    QCOMPARE(session.duplicateID(), id);
    // The edited record stays new (ID 0) instead of taking the found person's id.
    QCOMPARE(session.edited().ID, 0);
    QCOMPARE(m_file->countRows("sportler"), 1);
    // Only the database's own notice of the person found came as a box.
    QCOMPARE(boxes.count(), 1);
}

void TestRecordSession::changeInTheDatabase_data()
{
    QTest::addColumn<bool>("club");
    QTest::newRow("person: the stored copy stays") << false;
    QTest::newRow("club: both copies follow") << true;
}

void TestRecordSession::changeInTheDatabase()
{
    QFETCH(bool, club);
    Asker asker;
    int shown = 0;
    // Both session types are held through the base class, so the checks after the branch apply to
    // either.
    std::unique_ptr<RecordSessionBase> owner;
    bool edited = false;
    bool followed = false;
    QString told;
    if (club) {
        auto *session = new ClubSession(&m_file->db, m_musterstadt, false);
        owner.reset(session);
        session->setAsker(asker.function());
        // The hook counts redisplays; the checks expect exactly one, so the calls that return
        // false must not show anything.
        session->setShowHook([&shown] { ++shown; });
        // Before any change the database holds what the session holds, so there is nothing to
        // follow.
        QVERIFY(!session->followClubChange(m_musterstadt));
        Club changed;
        QVERIFY(m_file->db.getVerein(changed, m_musterstadt));
        changed.Verband = QStringLiteral("NRV");
        QVERIFY(m_file->db.updateVerein(changed));
        // Another club's change is ignored even after this club changed.
        QVERIFY(!session->followClubChange(m_beispiel));
        followed = session->followClubChange(m_musterstadt);
        QCOMPARE(session->edited().Verband, QStringLiteral("NRV"));
        // For a club both copies take the new values, so the session is not edited afterwards.
        QCOMPARE(session->stored().Verband, QStringLiteral("NRV"));
        edited = session->isEdited();
        told = QStringLiteral("Vereinsdaten NEU aus der Datenbank übernommen !");
    } else {
        const int id = store(athlete(QStringLiteral("Olga"), QStringLiteral("Pohl"), m_beispiel));
        auto *session = new PersonSession(&m_file->db, id, false, 0);
        owner.reset(session);
        session->setAsker(asker.function());
        session->setShowHook([&shown] { ++shown; });
        told = QStringLiteral("Sportlerdaten NEU aus der Datenbank übernommen !");
        // The same unchanged record read back is no change, so nothing is shown or asked.
        QVERIFY(!session->followChange(id, told, false));
        Athlete changed;
        QVERIFY(m_file->db.getPerson(changed, id));
        changed.setOrt(QStringLiteral("Nord"));
        QVERIFY(m_file->db.updateAthlete(changed));
        // Id 0 is ignored.
        QVERIFY(!session->followChange(0, told, false));
        followed = session->followChange(id, told, false);
        QCOMPARE(session->edited().Ort, QStringLiteral("Nord"));
        // The person's stored copy keeps its old Ort (empty), so the session counts as edited
        // until saved, as the final check expects.
        QCOMPARE(session->stored().Ort, QString());
        edited = session->isEdited();
    }
    QVERIFY(followed);
    QCOMPARE(shown, 1);
    // Each branch tells the user once, with a warning that offers only Ok and shows the branch's
    // own text.
    QCOMPARE(asker.asked.size(), 1);
    QCOMPARE(asker.asked.last().icon, MessageBox::Warning);
    QCOMPARE(asker.asked.last().buttons, MessageBox::Ok);
    QCOMPARE(asker.asked.last().text, told);
    QCOMPARE(edited, !club);
}

void TestRecordSession::removalInTheDatabase_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("removal");
    QTest::newRow("Save: a new record") << int(MessageBox::Save) << int(RecordSessionBase::SaveAnew);
    QTest::newRow("Discard: the window closes") << int(MessageBox::Discard) << int(RecordSessionBase::Close);
}

void TestRecordSession::removalInTheDatabase()
{
    QFETCH(int, answer);
    const int id = store(athlete(QStringLiteral("Olga"), QStringLiteral("Pohl"), m_beispiel));
    PersonSession session(&m_file->db, id, false, 0);
    Asker asker;
    session.setAsker(asker.function());
    session.edit().setOrt(QStringLiteral("Sued"));
    // Another id and id 0 are ignored without a question, even while the session holds an unsaved
    // edit.
    QCOMPARE(session.followRemoval(id + 1), RecordSessionBase::Ignored);
    QCOMPARE(session.followRemoval(0), RecordSessionBase::Ignored);
    QCOMPARE(asker.asked.size(), 0);

    // The one queued answer is used for the removal question below.
    asker.answers = { MessageBox::StandardButton(answer) };
    QVERIFY(m_file->db.removeSportler(id));
    QTEST(int(session.followRemoval(id)), "removal");
    QCOMPARE(asker.asked.size(), 1);
    QCOMPARE(asker.asked.last().icon, MessageBox::Warning);
    QCOMPARE(asker.asked.last().text, removedQuestion);
    QCOMPARE(asker.asked.last().buttons, MessageBox::Discard | MessageBox::Save);
    QCOMPARE(asker.asked.last().defaultButton, MessageBox::Discard);
    if (answer == MessageBox::Save) {
        // Save makes the record new (ID 0), so the next save inserts a row, and the added id comes
        // back through save's pointer.
        QCOMPARE(session.edited().ID, 0);
        int added = 0;
        QVERIFY(session.save(&added));
        QVERIFY(added > 0);
        QCOMPARE(session.edited().ID, added);
        Athlete stored;
        QVERIFY(m_file->db.getPerson(stored, added));
        QCOMPARE(stored.Ort, QStringLiteral("Sued"));
        // After that save the edited and stored copies agree again.
        QVERIFY(!session.isEdited());
    } else {
        // Dropped: closing has nothing left to ask, and nothing was written.
        QVERIFY(!session.isEdited());
        // The only person was removed from the database, and Discard wrote nothing back.
        QCOMPARE(m_file->countRows("sportler"), 0);
    }
    // Neither path asks anything beyond the removal question.
    QCOMPARE(asker.asked.size(), 1);
}

void TestRecordSession::failedWriteKeepsTheNewRecord_data()
{
    QTest::addColumn<bool>("club");
    QTest::newRow("person") << false;
    QTest::newRow("club") << true;
}

void TestRecordSession::failedWriteKeepsTheNewRecord()
{
    QFETCH(bool, club);
    // Called before the writes that are meant to fail.
    announceSqlFailures();
    Asker asker;
    std::unique_ptr<RecordSessionBase> owner;
    QVERIFY(m_file->db.exec(QStringLiteral("PRAGMA query_only = 1;")));
    bool saved = true;
    int idAfter = -1;
    bool edited = false;
    if (club) {
        auto *session = new ClubSession(&m_file->db, 0, false);
        owner.reset(session);
        session->setAsker(asker.function());
        // The name contains '<', so the last check shows that what reaches the box has no raw
        // markup.
        session->edit().setName(QStringLiteral("RC <Neu>"));
        session->edit().Nation = QStringLiteral("GER");
        saved = session->save();
        idAfter = session->edited().ID;
        edited = session->isEdited();
    } else {
        auto *session = new PersonSession(&m_file->db, 0, false, 0);
        owner.reset(session);
        session->setAsker(asker.function());
        session->edit() = athlete(QStringLiteral("Tim"), QStringLiteral("Kurz"), m_beispiel);
        saved = session->save();
        idAfter = session->edited().ID;
        edited = session->isEdited();
    }
    QVERIFY(m_file->db.exec(QStringLiteral("PRAGMA query_only = 0;")));
    QVERIFY(!saved);
    // A failed insert leaves the record new, not with the file's -1.
    QCOMPARE(idAfter, 0);
    QVERIFY(edited);
    QCOMPARE(asker.asked.size(), 1);
    QCOMPARE(asker.asked.last().icon, MessageBox::Critical);
    // SQLite's refusal names the read-only state; the message is printed if it does not.
    QVERIFY2(asker.asked.last().text.contains(QStringLiteral("readonly")), qPrintable(asker.asked.last().text));
    // The database's text is shown as text.
    QVERIFY(!asker.asked.last().text.contains(QLatin1Char('<')));
}

void TestRecordSession::importRecordLearnsEverySave()
{
    Athlete imported = athlete(QStringLiteral("Tom"), QStringLiteral("Vogel"), m_beispiel);
    PersonSession session(&m_file->db, 0, false, 0);
    Asker asker;
    session.setAsker(asker.function());
    // The session writes each save back into this record, which the test reads after every save.
    session.setImportRecord(&imported);
    session.edit() = imported;
    int added = 0;
    QVERIFY(session.save(&added));
    QVERIFY(added > 0);
    // After the first save the import record takes the new row's id.
    QCOMPARE(imported.ID, added);

    // A second save of the same person adds nothing and still reaches the record.
    session.edit().setOrt(QStringLiteral("Berg"));
    QVERIFY(session.save(&added));
    // The second save updates the same row, so no id is added (0).
    QCOMPARE(added, 0);
    QCOMPARE(imported.Ort, QStringLiteral("Berg"));

    // The next person is the user's own.
    session.startNext();
    QCOMPARE(session.importRecord(), nullptr);
    QCOMPARE(session.edited().ID, 0);
    session.edit() = athlete(QStringLiteral("Uwe"), QStringLiteral("Adler"), m_beispiel);
    QVERIFY(session.save());
    // Saving the user's own person leaves the import record as it was.
    QCOMPARE(imported.Vorname, QStringLiteral("Tom"));
    // None of these saves asks anything.
    QCOMPARE(asker.asked.size(), 0);
}

void TestRecordSession::clubNationForThePersons_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("nations");
    QTest::newRow("Yes rewrites every person")
        << int(MessageBox::Yes) << QStringList({ QStringLiteral("AUT"), QStringLiteral("AUT") });
    QTest::newRow("No leaves them") << int(MessageBox::No)
                                    << QStringList({ QStringLiteral("GER"), QStringLiteral("SUI") });
}

void TestRecordSession::clubNationForThePersons()
{
    QFETCH(int, answer);
    QFETCH(QStringList, nations);
    // Two persons of club m_musterstadt with different nations; the surname repeats the nation
    // only to tell them apart.
    for (const char *nation : { "GER", "SUI" }) {
        Athlete person = athlete(QStringLiteral("Anna"), QLatin1String(nation), m_musterstadt);
        person.setNation(QLatin1String(nation));
        QVERIFY(m_file->db.insertAthlete(person) > 0);
    }
    ClubSession session(&m_file->db, m_musterstadt, false);
    Asker asker;
    session.setAsker(asker.function());
    // A changed nation makes saving ask whether to change it for the club's persons too.
    session.edit().Nation = QStringLiteral("AUT");
    asker.answers = { MessageBox::StandardButton(answer) };
    QVERIFY(session.save());
    QCOMPARE(asker.asked.size(), 1);
    QCOMPARE(asker.asked.last().text, nationQuestion);
    QCOMPARE(asker.asked.last().defaultButton, MessageBox::Yes);
    // Read in ID order, which is insertion order: Yes sets both to AUT, No leaves GER and SUI.
    QCOMPARE(
        m_file->column(QStringLiteral("SELECT Nation FROM sportler WHERE Verein = %1 ORDER BY ID;").arg(m_musterstadt)),
        nations);
    // With either answer the club itself is saved.
    QVERIFY(!session.isEdited());

    // Saving again without a change of nation asks nothing.
    QVERIFY(session.save());
    // Still only the first question.
    QCOMPARE(asker.asked.size(), 1);
}

void TestRecordSession::clubCheck()
{
    // A new club (ID 0) with a one-letter name and no nation.
    ClubSession session(&m_file->db, 0, false);
    Asker asker;
    session.setAsker(asker.function());
    session.edit().setName(QStringLiteral("R"));
    QVERIFY(!session.save());
    QCOMPARE(asker.asked.size(), 1);
    QCOMPARE(asker.asked.last().icon, MessageBox::Critical);
    // Both faults come in one critical box, in this order and behind a leading <html>.
    QCOMPARE(asker.asked.last().text,
        QStringLiteral("<html>Der Verein MUSS einen Namen haben!<br>Der Verein MUSS eine Nationalität  haben!<br>"));
    // The file's two clubs are still the only ones.
    QCOMPARE(m_file->countRows("vereine"), 2);
    QVERIFY(session.isEdited());
}

void TestRecordSession::clubPersonsChangeAllOrNone_data()
{
    QTest::addColumn<bool>("merge");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("reason");
    // fault 1: a trigger refuses the second person's write; 2: the persons cannot be read.
    QTest::newRow("merge moves every person") << true << 0 << QString();
    QTest::newRow("merge, second person refused")
        << true << 1 << QStringLiteral("updateAthlete(): Bea &lt;gesperrt&gt;");
    QTest::newRow("merge, persons unreadable") << true << 2 << QStringLiteral("no such column: Verein");
    QTest::newRow("nation for every person") << false << 0 << QString();
    QTest::newRow("nation, second person refused")
        << false << 1 << QStringLiteral("updateAthlete(): Bea &lt;gesperrt&gt;");
    QTest::newRow("nation, persons unreadable") << false << 2 << QStringLiteral("no such column: Verein");
}

void TestRecordSession::clubPersonsChangeAllOrNone()
{
    QFETCH(bool, merge);
    QFETCH(int, fault);
    QFETCH(QString, reason);
    QList<int> club;
    // Three persons of m_musterstadt are the ones to change; the person of m_beispiel must stay as
    // it is in every row.
    for (const char *first : { "Anna", "Bea", "Cleo" })
        club << store(athlete(QLatin1String(first), QStringLiteral("Berg"), m_musterstadt));
    const int other = store(athlete(QStringLiteral("Dora"), QStringLiteral("Falk"), m_beispiel));
    QVERIFY(club.last() > 0 && other > 0);
    // A snapshot of every club's id, name and nation, compared after a failed merge.
    const QString clubsBefore
        = m_file->column(QStringLiteral("SELECT group_concat(ID || Name || Nation) FROM vereine;")).value(0);

    Club existing;
    // The club m_beispiel, into which the session's club is merged.
    QVERIFY(m_file->db.getVerein(existing, m_beispiel));
    ClubSession session(&m_file->db, m_musterstadt, false);
    Asker asker;
    session.setAsker(asker.function());
    Club imported;
    // The import record shows which club the session ends on, and is left untouched when the
    // change fails.
    session.setImportRecord(&imported);
    if (fault == 1) {
        announceSqlFailures();
        // RAISE(ABORT) fails the statement that inserts the second person's ID with the given
        // message. The expected reason names updateAthlete(), so the test relies on that write
        // reaching sportler as an insert. The '<' in the message comes back escaped in the box.
        QVERIFY(m_file->db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON sportler WHEN NEW.ID = %1 "
                                               "BEGIN SELECT RAISE(ABORT, 'Bea <gesperrt>'); END;")
                                    .arg(club.at(1))));
    } else if (fault == 2) {
        // With the column renamed, reading the club's persons fails with "no such column: Verein";
        // it is renamed back before the checks that query Verein.
        QVERIFY(m_file->db.exec("ALTER TABLE sportler RENAME COLUMN Verein TO Klub;"));
    }
    // Counts signalSportlerChanged, to see how many person changes were announced and for which
    // ids.
    QSignalSpy changed(&m_file->db, &AddressDB::signalSportlerChanged);

    bool done;
    if (merge) {
        done = session.mergeInto(&existing);
    } else {
        session.edit().Nation = QStringLiteral("AUT");
        done = session.save();
    }
    if (fault == 2)
        QVERIFY(m_file->db.exec("ALTER TABLE sportler RENAME COLUMN Klub TO Verein;"));
    QCOMPARE(done, fault == 0);
    // The merge or the nation question first; then the existing club taken over, or the database's reason.
    QCOMPARE(asker.asked.size(), merge || fault ? 2 : 1);
    // All three persons must share one row: the new club only after a successful merge, AUT only
    // after a successful nation change, otherwise m_musterstadt with GER. This is what shows all
    // or none changed.
    const QString clubId = QString::number(merge && !fault ? m_beispiel : m_musterstadt);
    const QString nation = !merge && !fault ? QStringLiteral("AUT") : QStringLiteral("GER");
    const QString row = clubId + QLatin1Char(' ') + nation;
    QCOMPARE(m_file->column(
                 QStringLiteral("SELECT Verein || ' ' || Nation FROM sportler WHERE ID <> %1 ORDER BY ID;").arg(other)),
        QStringList({ row, row, row }));
    // The other club's person keeps m_beispiel and GER in every row.
    QCOMPARE(m_file->column(QStringLiteral("SELECT Verein || Nation FROM sportler WHERE ID = %1;").arg(other)),
        QStringList { QString::number(m_beispiel) + QStringLiteral("GER") });

    if (fault == 0) {
        // Every person's change is announced, once it is in the file.
        QCOMPARE(changed.size(), 3);
        // The signals come in the persons' ID order, one for each.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(changed.at(i).at(0).toInt(), club.at(i));
        // After a merge the import learns m_beispiel, and the merged club's row is gone, leaving
        // one club.
        QCOMPARE(imported.ID, merge ? m_beispiel : m_musterstadt);
        QCOMPARE(m_file->countRows("vereine"), merge ? 1 : 2);
        QVERIFY(!session.isEdited());
        return;
    }
    // No listener was told of a change that was taken back.
    QCOMPARE(changed.size(), 0);
    const Question &box = asker.asked.last();
    // The database's reason is shown in a critical box with only Ok.
    QCOMPARE(box.icon, MessageBox::Critical);
    QCOMPARE(box.buttons, MessageBox::Ok);
    QCOMPARE(box.text, reason);
    // The import learns nothing, and the session stays on its own club.
    QCOMPARE(imported.ID, 0);
    QCOMPARE(session.edited().ID, m_musterstadt);
    QCOMPARE(session.stored().ID, m_musterstadt);
    if (merge) {
        // A failed merge leaves every club's id, name and nation as they were before.
        QCOMPARE(m_file->column(QStringLiteral("SELECT group_concat(ID || Name || Nation) FROM vereine;")).value(0),
            clubsBefore);
    } else {
        // The club itself is written; the stored copy keeps the old nation, so saving again asks again.
        Club stored;
        QVERIFY(m_file->db.getVerein(stored, m_musterstadt));
        QCOMPARE(stored.Nation, QStringLiteral("AUT"));
        QCOMPARE(session.stored().Nation, QStringLiteral("GER"));
        QVERIFY(session.isEdited());
    }
}

ZELMO_TEST_MAIN(TestRecordSession)
#include "tst_RecordSession.moc"
