#include "ZelmoTest.h"

#include "CursorAtBoxes.h"
#include "LockedFile.h"
#include "SqlFailures.h"
#include "db/TuvoProps.h"
#include "editors/ACAthleteSelectionTable.h"
#include "editors/ACFigureSelectionTable.h"
#include "editors/ACSheetEdit.h"
#include "editors/ACTeamSelector.h"
#include "editors/SportlerEdit.h"
#include "editors/VereinEdit.h"
#include "editors/VereinSelector.h"
#include "editors/VereinView.h"
#include "helper_EditorWindow.h"
#include "helper_SheetFixture.h"
#include "widgets/TuvoDBSelector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVector>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

/** The lock another program holds on the data file while the user acts. */

/** What the user does in an editor while the file is held. */
enum class Road {
    OpenPerson,
    OpenClub,
    OpenSheet,
    ChooseAthlete,
    ChooseTeam,
    TestSheet,
    PrintSheet,
    SavePerson,
    SaveClub,
    SaveSheet,
    JoinPersons,
    MergeClubs
};

/** The usual wait of the rows that save: well above a click's wait. */
constexpr int saveWait = 2000;
/** How much sooner than the wait asked for a statement may give up (the busy handler sleeps in steps). */
constexpr int waitMargin = 100;
/**
 * What a road takes besides its wait (windows built and drawn, the file read
 * when free) on a loaded machine under the sanitizers: less than the usual
 * wait of a save, so that a second one would show.
 */
constexpr int workMargin = 1800;

QStringList textsOf(const RecordingResponder &boxes)
{
    QStringList texts;
    for (const MessageRequest &request : boxes.requests)
        texts << request.text;
    return texts;
}

template<typename Editor> int openCount()
{
    int open = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        open += qobject_cast<Editor *>(window) != nullptr ? 1 : 0;
    return open;
}

QPushButton *button(QWidget *editor, const char *name)
{
    return field<QPushButton>(editor, name);
}

/** The names an athlete table offers, in order. */
QStringList offeredNames(const AthleteSelectionTable *table)
{
    QStringList names;
    for (const Athlete &athlete : table->offeredAthletes())
        names << athlete.displayName();
    return names;
}

} // namespace

/** The question of a save that the user reads slowly. */
enum class Asked { SamePerson, SimilarPerson, SimilarClub, NationHandedOn, PointsRaised, SheetName, NewSheet, Cleaned };

namespace {

/**
 * The user at the boxes of the editors while another program works on the
 * data file: at every box another program's insert, waiting no more than a
 * moment, must go through (nothing of the file is held while the user
 * reads). The box numbered slowAt (from 0; none for -1) is read slowly: it is
 * answered after readingMs, just as another program's short write takes the
 * file.
 */
class UserAtBoxes
{
public:
    UserAtBoxes(const QString &path, const QList<MessageBox::StandardButton> &answers, int slowAt, int readingMs = 0)
        : m_path(path)
        , m_answers(answers)
        , m_slowAt(slowAt)
        , m_readingMs(readingMs)
        , m_previous(MessageSeam::responder())
    {
        MessageSeam::setResponder([this](const MessageRequest &request) { return answer(request); });
    }
    ~UserAtBoxes() { MessageSeam::setResponder(m_previous); }
    Q_DISABLE_COPY(UserAtBoxes)

    QStringList texts;
    /** For each box: another program's insert went through while it was open. */
    QVector<bool> otherWrote;
    /** For each box: a busy cursor stood over it. */
    QVector<bool> busy;
    /** Another program's short write took the file as the last answer was given. */
    bool writeTaken = false;
    /** Runs from the answer to the box read slowly on. */
    QElapsedTimer sinceSlowAnswer;

private:
    MessageBox::StandardButton answer(const MessageRequest &request)
    {
        const bool slowly = texts.size() == m_slowAt;
        texts << request.text;
        busy << (QGuiApplication::overrideCursor() != nullptr);
        otherWrote << otherProgramInserts();
        if (slowly) {
            QTest::qWait(m_readingMs);
            m_write = std::make_unique<BriefLock>(m_path, 150);
            writeTaken = m_write->taken();
            sinceSlowAnswer.start();
        }
        return m_answers.isEmpty() ? request.defaultButton : m_answers.takeFirst();
    }

    bool otherProgramInserts() const
    {
        sqlite3 *other = nullptr;
        const bool inserted = sqlite3_open(m_path.toUtf8().constData(), &other) == SQLITE_OK
            && sqlite3_busy_timeout(other, 300) == SQLITE_OK
            && sqlite3_exec(other, "INSERT INTO otherProgram VALUES (1);", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(other);
        return inserted;
    }

    QString m_path;
    QList<MessageBox::StandardButton> m_answers;
    int m_slowAt;
    int m_readingMs;
    MessageSeam::Responder m_previous;
    std::unique_ptr<BriefLock> m_write;
};

/**
 * Other programs at work one after the other: one holds the first file and,
 * after a moment, another takes the second file before the first one lets
 * go, and holds it a moment more.
 */
class LockHandOver
{
public:
    LockHandOver(const QString &first, const QString &second, int firstMs, int secondMs)
        : m_first(std::make_unique<ExclusiveLock>(first))
    {
        if (!m_first->held)
            return;
        m_thread = std::thread([this, second, firstMs, secondMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(firstMs));
            m_second = std::make_unique<ExclusiveLock>(second);
            m_secondTaken = m_second->held;
            m_first->release();
            std::this_thread::sleep_for(std::chrono::milliseconds(secondMs));
            m_second->release();
        });
    }
    ~LockHandOver() { end(); }
    Q_DISABLE_COPY(LockHandOver)

    bool firstTaken() const { return m_first->held || m_thread.joinable(); }
    /** Waits for the hand-over to end; whether the second file was taken while the first was held. */
    bool end()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_secondTaken;
    }

private:
    std::unique_ptr<ExclusiveLock> m_first;
    std::unique_ptr<ExclusiveLock> m_second;
    std::atomic<bool> m_secondTaken { false };
    std::thread m_thread;
};

} // namespace

Q_DECLARE_METATYPE(Held)
Q_DECLARE_METATYPE(Road)
Q_DECLARE_METATYPE(Asked)

/**
 * The record editors and the sheet editor as the program runs them while
 * another program holds the data file: the settings store on the file's
 * connection, a long usual wait where no wait may happen (a click), a short
 * one where the usual wait is meant to happen (a save).
 */
class TestHeldFileEditors : public QObject, private SheetFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void roadsOfTheUser_data();
    void roadsOfTheUser();
    void listsKeepWhatTheyOffer_data();
    void listsKeepWhatTheyOffer();
    void questionsOfASaveHoldNothing_data();
    void questionsOfASaveHoldNothing();
    void anotherEditorAsksOnceTheWriteIsOver_data();
    void anotherEditorAsksOnceTheWriteIsOver();
    void aSettingReadInASaveIsNotTheSavesLock();
    void aHeldRuleBookIsNoFaultOfTheSheet_data();
    void aHeldRuleBookIsNoFaultOfTheSheet();

private:
    /** A person typed into a new editor: every check passes. */
    void typePerson(SportlerEdit *editor, const QString &first, const QString &last, int club = 0);
    /** A stored person of the club (the west club for 0) that no sheet or team names. */
    int addFreePerson(const QString &first, const QString &last, int club = 0);
    /** Another program's table, into which it inserts while the user reads a box. */
    void makeOtherProgramsTable();
};

void TestHeldFileEditors::initTestCase()
{
    setUpSheetData();
}

void TestHeldFileEditors::cleanupTestCase()
{
    TuvoProps::instance()->setDB(nullptr);
}

void TestHeldFileEditors::cleanup()
{
    // Deleting an editor deletes its pop-ups, which are top-level windows too.
    QList<QPointer<TuvoDialog>> editors;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *editor = qobject_cast<TuvoDialog *>(window))
            editors << editor;
    }
    for (const QPointer<TuvoDialog> &editor : qAsConst(editors))
        delete editor.data();
    settle();
    m_file.db.setConnectionBusyTimeout(TuvoDB::busyTimeout());
    m_book.setConnectionBusyTimeout(TuvoDB::busyTimeout());
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestHeldFileEditors::typePerson(SportlerEdit *editor, const QString &first, const QString &last, int club)
{
    field<VereinSelector>(editor, "verein")->setCurrentClub(club > 0 ? club : m_west);
    QTest::keyClicks(field<QLineEdit>(editor, "vorname"), first);
    QTest::keyClicks(field<QLineEdit>(editor, "nachname"), last);
    field<QComboBox>(editor, "nation")->setEditText(QStringLiteral("GER"));
    field<QDateEdit>(editor, "birthDate")->setDate(QDate(2011, 5, 6));
    field<QRadioButton>(editor, "female")->click();
    QTest::keyClicks(field<QLineEdit>(editor, "lizense"), QStringLiteral("10012345678"));
    field<QCheckBox>(editor, "athlete")->click();
}

int TestHeldFileEditors::addFreePerson(const QString &first, const QString &last, int club)
{
    Athlete person;
    person.setVorname(first);
    person.setNachname(last);
    person.Verein = club > 0 ? club : m_west;
    person.Attributes = ATTRIBUTE_ATHLETE;
    person.Lizense = QStringLiteral("10012345678");
    person.birthDate = QDate(2011, 5, 6);
    person.gender = 2;
    person.setNation(QStringLiteral("GER"));
    return m_file.db.insertAthlete(person);
}

void TestHeldFileEditors::makeOtherProgramsTable()
{
    QVERIFY(m_file.db.exec("CREATE TABLE IF NOT EXISTS otherProgram (a INTEGER);"));
}

void TestHeldFileEditors::roadsOfTheUser_data()
{
    QTest::addColumn<Road>("road");
    QTest::addColumn<Held>("held");
    // The usual wait while the road runs, and whether the road waits it (a save) or a click's wait at most.
    QTest::addColumn<int>("usualWait");
    QTest::addColumn<bool>("waits");
    // A word of the records made for the row, unlike those of every other row.
    QTest::addColumn<QString>("word");

    // A click waits no longer than a click: the usual wait is long, so that a wait would show.
    QTest::newRow("open a person") << Road::OpenPerson << Held::Exclusive << 30000 << false << "Ahorn";
    QTest::newRow("open a club") << Road::OpenClub << Held::Exclusive << 30000 << false << "Birke";
    QTest::newRow("open a sheet") << Road::OpenSheet << Held::Exclusive << 30000 << false << "Eiche";
    QTest::newRow("choose an athlete of the sheet")
        << Road::ChooseAthlete << Held::Exclusive << 30000 << false << "Linde";
    QTest::newRow("choose the sheet's team") << Road::ChooseTeam << Held::Exclusive << 30000 << false << "Ulme";
    QTest::newRow("test the sheet") << Road::TestSheet << Held::Exclusive << 30000 << false << "Tanne";
    QTest::newRow("print the sheet") << Road::PrintSheet << Held::Exclusive << 30000 << false << "Fichte";
    // A save waits the usual wait, once and not once per statement: well above a click's wait here.
    const QList<QPair<Held, QString>> locks { { Held::Exclusive, "exclusive" }, { Held::Writer, "writer" },
        { Held::Reader, "reader" } };
    const QStringList words { "Kiefer", "Esche", "Buche", "Pappel", "Weide", "Erle", "Eibe", "Zeder", "Lerche", "Amsel",
        "Drossel", "Meise", "Specht", "Falke", "Adler" };
    int word = 0;
    for (const auto &lock : locks) {
        const QByteArray held = lock.second.toLatin1();
        QTest::addRow("save a new person, %s", held.constData())
            << Road::SavePerson << lock.first << saveWait << true << words.at(word++);
        QTest::addRow("save a club, %s", held.constData())
            << Road::SaveClub << lock.first << saveWait << true << words.at(word++);
        QTest::addRow("save a sheet, %s", held.constData())
            << Road::SaveSheet << lock.first << saveWait << true << words.at(word++);
        QTest::addRow("join two persons, %s", held.constData())
            << Road::JoinPersons << lock.first << saveWait << true << words.at(word++);
        QTest::addRow("merge two clubs, %s", held.constData())
            << Road::MergeClubs << lock.first << saveWait << true << words.at(word++);
    }
}

void TestHeldFileEditors::roadsOfTheUser()
{
    QFETCH(Road, road);
    QFETCH(Held, held);
    QFETCH(int, usualWait);
    QFETCH(bool, waits);
    QFETCH(QString, word);
    announceSqlFailures();
    const UsualWait usual(usualWait);
    // The connection itself lets a statement wait longer still: the wait rule alone decides.
    m_file.db.setConnectionBusyTimeout(2 * usualWait);

    // What each road needs before the other program takes the file, what the
    // user then does, what the editor still shows while the file is held, what
    // the file holds once it is free, and the same action again then: the
    // user's input was not lost.
    QPointer<TuvoDialog> editor;
    std::function<void()> act;
    std::function<void()> kept;
    std::function<void()> fileAfter;
    std::function<void()> again;
    // Questions of the road itself, before it meets the file's refusal.
    QList<MessageBox::StandardButton> answers;
    switch (road) {
    case Road::OpenPerson:
        act = [this] { QVERIFY(!SportlerEdit::openEditor(&m_file.db, nullptr, m_anna, false, 0)); };
        kept = [] { QCOMPARE(openCount<SportlerEdit>(), 0); };
        again = [this, &editor] {
            editor = SportlerEdit::openEditor(&m_file.db, nullptr, m_anna, false, 0);
            QVERIFY(editor);
            QCOMPARE(field<QLineEdit>(editor, "vorname")->text(), QStringLiteral("Anna"));
        };
        break;
    case Road::OpenClub:
        act = [this] { QVERIFY(!VereinEdit::openEditor(&m_file.db, nullptr, m_east, false)); };
        kept = [] { QCOMPARE(openCount<VereinEdit>(), 0); };
        again = [this, &editor] {
            editor = VereinEdit::openEditor(&m_file.db, nullptr, m_east, false);
            QVERIFY(editor);
            QCOMPARE(field<QLineEdit>(editor, "name")->text(), QStringLiteral("RV Ost"));
        };
        break;
    case Road::OpenSheet: {
        const int sheet = storeSingles({ "1001a" }, word);
        act = [this, sheet] { QVERIFY(!ACSheetEdit::openEditor(&m_file.db, &m_book, sheet, false)); };
        kept = [] { QCOMPARE(openCount<ACSheetEdit>(), 0); };
        again = [this, sheet, &editor, word] {
            editor = ACSheetEdit::openEditor(&m_file.db, &m_book, sheet, false);
            QVERIFY(editor);
            QCOMPARE(field<QLineEdit>(editor, "sheetName")->text(), word);
            QCOMPARE(static_cast<ACSheetEdit *>(editor.data())->editedSheet().getAthlete(0), m_anna);
        };
        break;
    }
    case Road::ChooseAthlete:
    case Road::ChooseTeam:
    case Road::TestSheet:
    case Road::PrintSheet: {
        // A pair of Anna alone so far, open before the other program comes.
        editor = ACSheetEdit::openEditor(
            &m_file.db, &m_book, m_file.addSheet(m_east, { m_anna }, 2, 2, 3, 0, word), false);
        QVERIFY(editor);
        auto *sheet = static_cast<ACSheetEdit *>(editor.data());
        const ACCompetitorData before = sheet->editedSheet();
        const QString clubs = field<QLabel>(editor, "clubs")->text();
        QVERIFY(!clubs.isEmpty());
        auto *table = editor->findChild<ACAthleteSelectionTable *>();
        const QStringList offered = offeredNames(table);
        const int vera = offered.indexOf(QStringLiteral("Vera Vogt")) + 1;
        QVERIFY(vera > 0);
        std::function<void()> sheetKept;
        if (road == Road::ChooseAthlete) {
            act = [table, vera] { table->selected(1, 1, vera); };
            // The athlete chosen stays; nothing is derived from athletes that could not be read.
            sheetKept = [this, sheet, before, clubs] {
                QCOMPARE(sheet->editedSheet().getAthlete(0), m_anna);
                QCOMPARE(sheet->editedSheet().getAthlete(1), m_vera);
                QCOMPARE(int(sheet->editedSheet().getGender()), int(before.getGender()));
                QCOMPARE(int(sheet->editedSheet().getAgeClass()), int(before.getAgeClass()));
                QCOMPARE(field<QLabel>(sheet, "clubs")->text(), clubs);
            };
        } else if (road == Road::ChooseTeam) {
            auto *teams = field<ACTeamSelector>(editor, "team")->findChild<QComboBox *>();
            QVERIFY(teams->findText(QStringLiteral("Team Ost")) >= 0);
            act = [teams] { teams->setCurrentIndex(teams->findText(QStringLiteral("Team Ost"))); };
            // A team that could not be read is not chosen: line-up and team as before.
            sheetKept = [this, sheet, before, table] {
                QCOMPARE(sheet->editedSheet().team.ID, 0);
                QCOMPARE(sheet->editedSheet().team.athletes, before.team.athletes);
                QCOMPARE(field<ACTeamSelector>(sheet, "team")->currentID(), 0);
                QCOMPARE(table->singleTeam(), 0);
                QCOMPARE(table->rowValue(0), m_anna);
            };
        } else {
            // Neither a report of faults that are none nor a print of a sheet without its athletes.
            const char *name = road == Road::TestSheet ? "test" : "print";
            act = [sheet, name] { button(sheet, name)->click(); };
            sheetKept = [sheet, before] { QVERIFY(sheet->editedSheet() == before); };
        }
        // The athletes offered stay whatever could not be read.
        kept = [sheetKept, table, offered] {
            sheetKept();
            QCOMPARE(offeredNames(table), offered);
        };
        break;
    }
    case Road::SavePerson: {
        editor = SportlerEdit::openEditor(&m_file.db, nullptr, 0, false, m_west);
        QVERIFY(editor);
        typePerson(static_cast<SportlerEdit *>(editor.data()), QStringLiteral("Lena"), word);
        act = [&editor] { button(editor, "save")->click(); };
        kept = [&editor, word] {
            QCOMPARE(editor->getID(), 0);
            QVERIFY(editor->isEdited());
            QCOMPARE(field<QLineEdit>(editor, "nachname")->text(), word);
        };
        fileAfter = [this, word] {
            QCOMPARE(m_file.column(QStringLiteral("SELECT ID FROM sportler WHERE Nachname = '%1';").arg(word)),
                QStringList());
        };
        again = [this, &editor, word] {
            button(editor, "save")->click();
            QVERIFY(editor->getID() > 0);
            QVERIFY(!editor->isEdited());
            QCOMPARE(m_file.column(QStringLiteral("SELECT Nachname FROM sportler WHERE ID = %1;").arg(editor->getID())),
                QStringList { word });
        };
        break;
    }
    case Road::SaveClub: {
        const int club = m_file.addClub(word, QStringLiteral("BDR"), QStringLiteral("GER"));
        editor = VereinEdit::openEditor(&m_file.db, nullptr, club, false);
        QVERIFY(editor);
        auto *federation = field<QLineEdit>(editor, "verband");
        federation->clear();
        QTest::keyClicks(federation, QStringLiteral("HRV"));
        act = [&editor] { button(editor, "save")->click(); };
        kept = [&editor, club] {
            QCOMPARE(editor->getID(), club);
            QVERIFY(editor->isEdited());
            QCOMPARE(field<QLineEdit>(editor, "verband")->text(), QStringLiteral("HRV"));
        };
        fileAfter = [this, club] {
            QCOMPARE(m_file.column(QStringLiteral("SELECT Verband FROM vereine WHERE ID = %1;").arg(club)),
                QStringList { "BDR" });
        };
        again = [this, &editor, club] {
            button(editor, "save")->click();
            QVERIFY(!editor->isEdited());
            QCOMPARE(m_file.column(QStringLiteral("SELECT Verband FROM vereine WHERE ID = %1;").arg(club)),
                QStringList { "HRV" });
        };
        break;
    }
    case Road::SaveSheet: {
        const int sheet = storeSingles({ "1001a" }, word);
        editor = ACSheetEdit::openEditor(&m_file.db, &m_book, sheet, false);
        QVERIFY(editor);
        QTest::keyClicks(field<QLineEdit>(editor, "bestPlace"), QStringLiteral("Musterhalle"));
        act = [&editor] { button(editor, "save")->click(); };
        kept = [&editor, sheet] {
            QCOMPARE(editor->getID(), sheet);
            QVERIFY(editor->isEdited());
            QCOMPARE(field<QLineEdit>(editor, "bestPlace")->text(), QStringLiteral("Musterhalle"));
        };
        fileAfter = [this, sheet] {
            ACCompetitorData stored;
            QVERIFY(m_file.db.getACCompetitorById(stored, sheet));
            QCOMPARE(stored.team.bestPlace, QString());
        };
        again = [this, &editor, sheet] {
            button(editor, "save")->click();
            QVERIFY(!editor->isEdited());
            ACCompetitorData stored;
            QVERIFY(m_file.db.getACCompetitorById(stored, sheet));
            QCOMPARE(stored.team.bestPlace, QStringLiteral("Musterhalle"));
        };
        break;
    }
    case Road::JoinPersons: {
        // The second person is renamed into the first: the same person, to be joined.
        const int first = addFreePerson(QStringLiteral("Jana"), word);
        const int second = addFreePerson(QStringLiteral("Jana"), word + QStringLiteral("zwei"));
        QVERIFY(first > 0 && second > 0);
        editor = SportlerEdit::openEditor(&m_file.db, nullptr, second, false, 0);
        QVERIFY(editor);
        auto *surname = field<QLineEdit>(editor, "nachname");
        surname->clear();
        QTest::keyClicks(surname, word);
        // The search cannot read the persons of a file held exclusively: no question then.
        // Otherwise the search tells of the same person and the user wants the two joined.
        if (held != Held::Exclusive)
            answers = { MessageBox::Ok, MessageBox::Yes };
        act = [&editor] { button(editor, "save")->click(); };
        kept = [&editor, second, word] {
            QCOMPARE(editor->getID(), second);
            QCOMPARE(field<QLineEdit>(editor, "nachname")->text(), word);
            QVERIFY(editor->isEdited());
        };
        // Neither person is removed, the second keeps its name.
        fileAfter = [this, first, second, word] {
            QCOMPARE(m_file.column(QStringLiteral("SELECT Nachname FROM sportler WHERE ID IN (%1, %2) ORDER BY ID;")
                                       .arg(first)
                                       .arg(second)),
                (QStringList { word, word + QStringLiteral("zwei") }));
        };
        break;
    }
    case Road::MergeClubs: {
        // The second club is renamed into the first: its person moves there and the club goes.
        const int first = m_file.addClub(word, QStringLiteral("BDR"), QStringLiteral("GER"));
        const int second = m_file.addClub(word + QStringLiteral(" Zwei"), QStringLiteral("BDR"), QStringLiteral("GER"));
        const int member = m_file.addAthlete(QStringLiteral("Mia"), word, second);
        QVERIFY(first > 0 && second > 0 && member > 0);
        editor = VereinEdit::openEditor(&m_file.db, nullptr, second, false);
        QVERIFY(editor);
        auto *name = field<QLineEdit>(editor, "name");
        name->clear();
        QTest::keyClicks(name, word);
        if (held != Held::Exclusive)
            answers = { MessageBox::Ok, MessageBox::Ok };
        act = [&editor] { button(editor, "save")->click(); };
        kept = [&editor, second, word] {
            QCOMPARE(editor->getID(), second);
            QCOMPARE(field<QLineEdit>(editor, "name")->text(), word);
            QVERIFY(editor->isEdited());
        };
        // The person stays in its club, and the club stays.
        fileAfter = [this, second, member] {
            QCOMPARE(m_file.column(QStringLiteral("SELECT Verein FROM sportler WHERE ID = %1;").arg(member)),
                QStringList { QString::number(second) });
            QCOMPARE(m_file.column(QStringLiteral("SELECT COUNT(*) FROM vereine WHERE ID = %1;").arg(second)),
                QStringList { "1" });
        };
        break;
    }
    }
    QVERIFY(act && kept);
    settle();

    auto other = otherProgramHolding(held, m_file.path());
    QVERIFY(other->held);
    const QByteArray before = bytesOf(m_file.path());
    RecordingResponder boxes;
    for (MessageBox::StandardButton answer : qAsConst(answers))
        boxes.answer({ answer });
    {
        CursorAtBoxes cursor;
        const qint64 took = millisecondsOf(act);
        const QByteArray shown = QByteArray::number(took) + " ms";
        if (waits) {
            // The usual wait in all, neither a click's wait nor the usual wait once more for a later statement.
            QVERIFY2(took >= usualWait - waitMargin, shown.constData());
            QVERIFY2(took < usualWait + workMargin, shown.constData());
        } else {
            QVERIFY2(took < TuvoDB::clickWaitMs + workMargin, shown.constData());
        }
        // No box waits for the user under a busy cursor, and none stays after.
        QVERIFY(!cursor.busy.contains(true));
        QVERIFY(!QGuiApplication::overrideCursor());
    }
    // The road's own questions, then once the program's German sentence; SQLite's words stay in the log.
    QCOMPARE(boxes.count(), answers.size() + 1);
    QCOMPARE(boxes.last().text, TuvoDB::inUseText());
    for (const QString &text : textsOf(boxes))
        QVERIFY2(!text.contains(QStringLiteral("locked")), qPrintable(text));
    QCOMPARE(bytesOf(m_file.path()), before);
    kept();

    QVERIFY(other->release());
    other.reset();
    if (fileAfter)
        fileAfter();
    if (again) {
        boxes.clear();
        again();
        QCOMPARE(textsOf(boxes), QStringList());
    }
}

void TestHeldFileEditors::listsKeepWhatTheyOffer_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("club chooser after a club changed") << "clubs";
    QTest::newRow("club view of a club chosen") << "clubView";
    QTest::newRow("athletes of another club chosen") << "club";
    QTest::newRow("athletes after an athlete changed") << "reload";
    QTest::newRow("members of a team chosen") << "team";
    QTest::newRow("person editor after its person changed") << "person";
    QTest::newRow("club editor after its club changed") << "clubEditor";
    QTest::newRow("sheet editor after its athlete changed") << "sheet";
}

void TestHeldFileEditors::listsKeepWhatTheyOffer()
{
    QFETCH(QString, what);
    announceSqlFailures();
    // Nothing here may wait for the file: the usual wait is long, so that a wait would show.
    m_file.db.setConnectionBusyTimeout(30000);

    std::unique_ptr<QWidget> owned;
    QPointer<TuvoDialog> editor;
    std::function<QStringList()> shown;
    std::function<void()> change;
    if (what == QLatin1String("clubs")) {
        auto *clubs = new VereinSelector(nullptr, &m_file.db, false);
        owned.reset(clubs);
        clubs->setCurrentClub(m_west);
        shown = [clubs] {
            QStringList texts { QString::number(clubs->currentID()) };
            for (const TuvoDBString &entry : clubs->entries())
                texts << entry.text();
            return texts;
        };
        change = [this] { emit m_file.db.signalVereinChanged(m_east); };
    } else if (what == QLatin1String("clubView")) {
        auto *club = new Club;
        auto *view = new VereinView(nullptr, &m_file.db, club, VereinView::Selecting);
        owned.reset(view);
        connect(view, &QObject::destroyed, [club] { delete club; });
        auto *chooser = field<VereinSelector>(view, "verein");
        chooser->setCurrentClub(m_west);
        shown = [club, chooser, view] {
            return QStringList { QString::number(club->ID), club->Name, QString::number(chooser->currentID()),
                field<QLineEdit>(view, "verband")->text() };
        };
        // The user picks the other club in the chooser's list.
        change = [chooser] {
            auto *list = chooser->findChild<QComboBox *>();
            list->setCurrentIndex(list->findText(QStringLiteral("RV Ost")));
        };
    } else if (what == QLatin1String("team")) {
        auto *table = new ACAthleteSelectionTable(&m_file.db, 6);
        owned.reset(table);
        table->setSingleClub(m_west);
        table->setRowValues({ m_bernd });
        shown = [table] {
            return offeredNames(table) << QString::number(table->singleTeam()) << QString::number(table->rowValue(0));
        };
        change = [this, table] { table->setSingleTeam(m_team); };
    } else if (what == QLatin1String("club") || what == QLatin1String("reload")) {
        auto *table = new AthleteSelectionTable(&m_file.db, 6);
        owned.reset(table);
        table->setSingleClub(m_east);
        table->setRowValues({ m_anna, m_vera });
        shown = [table] {
            QStringList texts = offeredNames(table) << QString::number(table->singleClub());
            for (int row = 0; row < 2; ++row)
                texts << QString::number(table->rowValue(row)) << table->item(row, 1)->text();
            return texts;
        };
        if (what == QLatin1String("club"))
            change = [this, table] { table->setSingleClub(m_west); };
        else
            change = [this] {
                emit m_file.db.signalSportlerChanged(m_anna);
                QCoreApplication::processEvents();
            };
    } else if (what == QLatin1String("person")) {
        editor = SportlerEdit::openEditor(&m_file.db, nullptr, m_anna, false, 0);
        shown = [&editor] {
            return QStringList { field<QLineEdit>(editor, "vorname")->text(),
                field<QLineEdit>(editor, "nachname")->text(), field<VereinSelector>(editor, "verein")->currentText() };
        };
        change = [this] { emit m_file.db.signalSportlerChanged(m_anna); };
    } else if (what == QLatin1String("clubEditor")) {
        editor = VereinEdit::openEditor(&m_file.db, nullptr, m_east, false);
        shown = [&editor] {
            return QStringList { field<QLineEdit>(editor, "name")->text(),
                field<QLineEdit>(editor, "verband")->text() };
        };
        change = [this] { emit m_file.db.signalVereinChanged(m_east); };
    } else {
        const int pair = m_file.addSheet(m_east, { m_anna, m_vera }, 2, 2, 3, 0, QStringLiteral("Paar Linde"));
        editor = ACSheetEdit::openEditor(&m_file.db, &m_book, pair, false);
        shown = [&editor] {
            auto *sheet = static_cast<ACSheetEdit *>(editor.data());
            return QStringList { field<QLabel>(editor, "clubs")->text(), field<QLineEdit>(editor, "sheetName")->text(),
                QString::number(sheet->editedSheet().getGender()), QString::number(sheet->editedSheet().getAthlete(1)) }
            + offeredNames(editor->findChild<ACAthleteSelectionTable *>());
        };
        change = [this] { emit m_file.db.signalSportlerChanged(m_vera); };
    }
    QVERIFY(shown && change);
    if (what == QLatin1String("person") || what == QLatin1String("clubEditor") || what == QLatin1String("sheet"))
        QVERIFY(editor);
    const QStringList before = shown();
    QVERIFY(before.size() > 1);

    ExclusiveLock lock(m_file.path());
    QVERIFY(lock.held);
    // Followed silently: the change was made elsewhere, the user did nothing here.
    RecordingResponder boxes;
    const qint64 took = millisecondsOf(change);
    QVERIFY2(took < 3000, qPrintable(QStringLiteral("%1 ms").arg(took)));
    QCOMPARE(boxes.count(), 0);
    QCOMPARE(shown(), before);
    if (editor)
        QVERIFY(!editor->isEdited() || what == QLatin1String("sheet"));
    QVERIFY(lock.release());
}

void TestHeldFileEditors::questionsOfASaveHoldNothing_data()
{
    QTest::addColumn<Asked>("asked");
    // A word of the records made for the row, unlike those of every other row.
    QTest::addColumn<QString>("word");
    QTest::newRow("the same person, joined") << Asked::SamePerson << "Holunder";
    QTest::newRow("a similar person, joined") << Asked::SimilarPerson << "Wacholder";
    QTest::newRow("a similar club, merged") << Asked::SimilarClub << "Ginster";
    QTest::newRow("the nation handed on to the club's persons") << Asked::NationHandedOn << "Efeu";
    QTest::newRow("the points raised") << Asked::PointsRaised << "Mistel";
    QTest::newRow("the sheet's name") << Asked::SheetName << "Lavendel";
    QTest::newRow("saved as a new sheet") << Asked::NewSheet << "Rosmarin";
    QTest::newRow("a text the file cleaned, told") << Asked::Cleaned << "Thymian";
}

void TestHeldFileEditors::questionsOfASaveHoldNothing()
{
    QFETCH(Asked, asked);
    QFETCH(QString, word);
    // Shorter than the user's reading: a wait that counted the reading would be used up by it. Long
    // enough for the other program's short write after the reading, and no longer, so the test stays short.
    constexpr int usualWait = 500;
    constexpr int reading = usualWait + 100;
    const UsualWait usual(usualWait);
    m_file.db.setConnectionBusyTimeout(2 * usualWait);
    makeOtherProgramsTable();

    // The editor, the answers of the user, the question read slowly (the last before a statement of the
    // save), and what the editor and the file hold after the save.
    QPointer<TuvoDialog> editor;
    QList<MessageBox::StandardButton> answers;
    int slowAt = 0;
    std::function<void()> saved;
    // A sheet of an entry list comes to the editor through the import; it outlives its editor.
    std::unique_ptr<ACCompetitorSheet> imported;
    std::unique_ptr<ACSheetEdit> importEditor;
    const auto sheetOfAnna = [this](const QString &name, Punkte_t given) {
        ACCompetitorData sheet = m_file.makeSheet(m_east, { m_anna }, 1, 2, 3, given, name);
        sheet.setFigure(0, QStringLiteral("1001a"));
        sheet.ID = m_file.db.insertACCompetitor(sheet);
        return sheet;
    };
    // The user adds an exercise in the editor of the sheet: 3,20 points declared.
    const auto addExercise = [](TuvoDialog *sheetEditor) {
        auto *table = sheetEditor->findChild<ACFigureSelectionTable *>();
        table->selected(1, 0, table->columnChoices(0).indexOf(QStringLiteral("1002a")));
        QCOMPARE(static_cast<ACSheetEdit *>(sheetEditor)->editedSheet().given, 320);
    };
    const auto storedSheet = [this](int id) {
        ACCompetitorData stored;
        if (!m_file.db.getACCompetitorById(stored, id))
            qWarning("sheet %d not read", id);
        return stored;
    };
    // A club of its own: the person searches meet no person of another row.
    const int club = m_file.addClub(word, QStringLiteral("BDR"), QStringLiteral("GER"));
    QVERIFY(club > 0);
    switch (asked) {
    case Asked::SamePerson:
    case Asked::SimilarPerson: {
        const int first = addFreePerson(QStringLiteral("Jana"), word, club);
        QVERIFY(first > 0);
        if (asked == Asked::SamePerson) {
            // The second person is renamed into the first: the search tells of the same person.
            const int second = addFreePerson(QStringLiteral("Jana"), word + QStringLiteral("zwei"), club);
            editor = SportlerEdit::openEditor(&m_file.db, nullptr, second, false, 0);
            QVERIFY(editor);
            auto *surname = field<QLineEdit>(editor, "nachname");
            surname->clear();
            QTest::keyClicks(surname, word);
            answers = { MessageBox::Ok, MessageBox::Yes };
            slowAt = 1;
        } else {
            // A new person whose name is like the first's: the user takes it for the same.
            editor = SportlerEdit::openEditor(&m_file.db, nullptr, 0, false, club);
            QVERIFY(editor);
            typePerson(
                static_cast<SportlerEdit *>(editor.data()), QStringLiteral("Jana"), word + QStringLiteral("s"), club);
            answers = { MessageBox::Yes, MessageBox::Yes };
            slowAt = 1;
        }
        saved = [this, &editor, first, club] {
            QCOMPARE(editor->getID(), first);
            QVERIFY(!editor->isEdited());
            QCOMPARE(m_file.column(QStringLiteral("SELECT ID FROM sportler WHERE Verein = %1;").arg(club)),
                QStringList { QString::number(first) });
        };
        break;
    }
    case Asked::SimilarClub: {
        const int second = m_file.addClub(word + QStringLiteral(" Zwei"), QStringLiteral("BDR"), QStringLiteral("GER"));
        const int member = m_file.addAthlete(QStringLiteral("Mia"), word, second);
        QVERIFY(second > 0 && member > 0);
        editor = VereinEdit::openEditor(&m_file.db, nullptr, second, false);
        QVERIFY(editor);
        auto *name = field<QLineEdit>(editor, "name");
        name->clear();
        QTest::keyClicks(name, word + QStringLiteral(" Nord"));
        // The user takes the clubs for the same and merges them; the editor then shows the club merged into.
        answers = { MessageBox::Yes, MessageBox::Ok, MessageBox::Ok };
        slowAt = 1;
        saved = [this, &editor, club, second, member] {
            QCOMPARE(editor->getID(), club);
            QCOMPARE(m_file.column(QStringLiteral("SELECT Verein FROM sportler WHERE ID = %1;").arg(member)),
                QStringList { QString::number(club) });
            QCOMPARE(m_file.column(QStringLiteral("SELECT COUNT(*) FROM vereine WHERE ID = %1;").arg(second)),
                QStringList { "0" });
        };
        break;
    }
    case Asked::NationHandedOn: {
        const int member = m_file.addAthlete(QStringLiteral("Mia"), word, club, QStringLiteral("GER"));
        QVERIFY(member > 0);
        editor = VereinEdit::openEditor(&m_file.db, nullptr, club, false);
        QVERIFY(editor);
        field<QComboBox>(editor, "nation")->setEditText(QStringLiteral("AUT"));
        answers = { MessageBox::Yes };
        saved = [this, &editor, club, member] {
            QVERIFY(!editor->isEdited());
            QCOMPARE(m_file.column(QStringLiteral("SELECT Nation FROM vereine WHERE ID = %1;").arg(club)),
                QStringList { "AUT" });
            QCOMPARE(m_file.column(QStringLiteral("SELECT Nation FROM sportler WHERE ID = %1;").arg(member)),
                QStringList { "AUT" });
        };
        break;
    }
    case Asked::PointsRaised:
    case Asked::SheetName: {
        // Raised from 1,20 the points bring a question; from none they do not. A name without the
        // athlete's brings one, which the user declines.
        const bool raised = asked == Asked::PointsRaised;
        const QString name = (raised ? QStringLiteral("Kür Anna Zeller ") : QStringLiteral("Kür ")) + word;
        ACCompetitorData entry = sheetOfAnna(name, raised ? 120 : 0);
        QVERIFY(entry.ID > 0);
        // Start numbers come with the sheets of an entry list.
        entry.startNumber = 7;
        imported = std::make_unique<ACCompetitorSheet>(&m_file.db, entry, &m_book, Competition());
        importEditor = std::make_unique<ACSheetEdit>(imported.get());
        editor = importEditor.get();
        addExercise(editor);
        answers = { raised ? MessageBox::Yes : MessageBox::No };
        saved = [&editor, storedSheet, id = entry.ID, name] {
            QCOMPARE(editor->getID(), id);
            QVERIFY(!editor->isEdited());
            const ACCompetitorData stored = storedSheet(id);
            QCOMPARE(stored.given, 320);
            QCOMPARE(stored.name, name);
        };
        break;
    }
    case Asked::Cleaned: {
        // The file writes the street otherwise: the editor tells so after the save, read at once.
        const int person = addFreePerson(QStringLiteral("Jana"), word, club);
        QVERIFY(person > 0);
        editor = SportlerEdit::openEditor(&m_file.db, nullptr, person, false, 0);
        QVERIFY(editor);
        QTest::keyClicks(field<QLineEdit>(editor, "str"), QStringLiteral("Weg 1 & 2; Hof"));
        answers = { MessageBox::Ok };
        slowAt = -1;
        saved = [this, &editor, person] {
            QVERIFY(!editor->isEdited());
            QCOMPARE(field<QLineEdit>(editor, "str")->text(), QStringLiteral("Weg 1 + 2, Hof"));
            QCOMPARE(m_file.column(QStringLiteral("SELECT Str FROM sportler WHERE ID = %1;").arg(person)),
                QStringList { "Weg 1 + 2, Hof" });
        };
        break;
    }
    case Asked::NewSheet: {
        const QString name = QStringLiteral("Kür ") + word;
        const int id = sheetOfAnna(name, 120).ID;
        QVERIFY(id > 0);
        editor = ACSheetEdit::openEditor(&m_file.db, &m_book, id, false);
        QVERIFY(editor);
        QTest::keyClicks(field<QLineEdit>(editor, "sheetName"), QStringLiteral(" neu"));
        answers = { MessageBox::Yes };
        saved = [&editor, storedSheet, id, name] {
            QVERIFY(editor->getID() > id);
            QVERIFY(!editor->isEdited());
            QCOMPARE(storedSheet(editor->getID()).name, name + QStringLiteral(" neu"));
            QCOMPARE(storedSheet(id).name, name);
        };
        break;
    }
    }
    QVERIFY(saved);
    settle();

    UserAtBoxes user(m_file.path(), answers, slowAt, reading);
    button(editor, "save")->click();
    const qint64 waited = user.sinceSlowAnswer.elapsed();
    // The questions of the save, no box of a refusal after them.
    QCOMPARE(user.texts.size(), answers.size());
    QCOMPARE(user.otherWrote, QVector<bool>(answers.size(), true));
    QCOMPARE(user.busy, QVector<bool>(answers.size(), false));
    // After the slow answer the save waited for the other program's short write, and no longer than it must.
    if (slowAt >= 0) {
        QVERIFY(user.writeTaken);
        QVERIFY2(waited >= 100 && waited < 150 + workMargin, qPrintable(QStringLiteral("%1 ms").arg(waited)));
    }
    saved();
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestHeldFileEditors::anotherEditorAsksOnceTheWriteIsOver_data()
{
    QTest::addColumn<bool>("merge");
    QTest::addColumn<QString>("word");
    QTest::newRow("its person joined into another") << false << "Schlehe";
    QTest::newRow("its person moved by a merge of clubs") << true << "Sanddorn";
}

void TestHeldFileEditors::anotherEditorAsksOnceTheWriteIsOver()
{
    QFETCH(bool, merge);
    QFETCH(QString, word);
    makeOtherProgramsTable();
    const int club = m_file.addClub(word, QStringLiteral("BDR"), QStringLiteral("GER"));
    QVERIFY(club > 0);

    // The editor that writes, the one that follows, the user's answers to both and what the follower asks.
    QPointer<TuvoDialog> writer;
    QPointer<SportlerEdit> follower;
    QList<MessageBox::StandardButton> answers;
    QString asked;
    std::function<void()> after;
    if (!merge) {
        // The first person is renamed into the second, whose editor is open: the second goes in the join.
        const int first = addFreePerson(QStringLiteral("Jana"), word, club);
        const int second = addFreePerson(QStringLiteral("Jana"), word + QStringLiteral("zwei"), club);
        QVERIFY(first > 0 && second > first);
        follower = SportlerEdit::openEditor(&m_file.db, nullptr, second, false, 0);
        writer = SportlerEdit::openEditor(&m_file.db, nullptr, first, false, 0);
        QVERIFY(follower && writer);
        auto *surname = field<QLineEdit>(writer, "nachname");
        surname->clear();
        QTest::keyClicks(surname, word + QStringLiteral("zwei"));
        // The same person, joined; the follower's values are dropped.
        answers = { MessageBox::Ok, MessageBox::Yes, MessageBox::Discard };
        asked = QStringLiteral("Der Datensatz wurde in der Datenbank gelöscht!");
        after = [this, &writer, &follower, first, club] {
            QCOMPARE(writer->getID(), first);
            QVERIFY(!follower);
            QCOMPARE(m_file.column(QStringLiteral("SELECT ID FROM sportler WHERE Verein = %1;").arg(club)),
                QStringList { QString::number(first) });
        };
    } else {
        // The second club is renamed into the first: the person whose editor is open moves there.
        const int second = m_file.addClub(word + QStringLiteral(" Zwei"), QStringLiteral("BDR"), QStringLiteral("GER"));
        const int member = m_file.addAthlete(QStringLiteral("Mia"), word, second);
        QVERIFY(second > 0 && member > 0);
        follower = SportlerEdit::openEditor(&m_file.db, nullptr, member, false, 0);
        writer = VereinEdit::openEditor(&m_file.db, nullptr, second, false);
        QVERIFY(follower && writer);
        auto *name = field<QLineEdit>(writer, "name");
        name->clear();
        QTest::keyClicks(name, word);
        answers = { MessageBox::Ok, MessageBox::Ok, MessageBox::Ok };
        asked = QStringLiteral("Sportlerdaten NEU aus der Datenbank übernommen !");
        after = [&writer, &follower, club] {
            QCOMPARE(writer->getID(), club);
            QCOMPARE(follower->editedRecord().Verein, club);
        };
    }
    settle();

    UserAtBoxes user(m_file.path(), answers, -1);
    button(writer, "save")->click();
    const int askedBySave = user.texts.size();
    settle();
    QCOMPARE(user.texts.size(), 3);
    QVERIFY2(user.texts.last().startsWith(asked), qPrintable(user.texts.last()));
    // Nothing of the file was held at any of the boxes.
    QCOMPARE(user.otherWrote, QVector<bool>(3, true));
    // The save asked its own questions only; the follower asked in a later turn of the event loop.
    QCOMPARE(askedBySave, 2);
    settle();
    after();
}

void TestHeldFileEditors::aSettingReadInASaveIsNotTheSavesLock()
{
    const UsualWait usual(saveWait);
    m_file.db.setConnectionBusyTimeout(2 * saveWait);
    // A pair of two clubs: the check of the sheet asks the settings whether such a joint start is allowed.
    ACCompetitorData sheet = m_file.makeSheet(m_east, { m_anna, m_bernd }, 2, 1, 3, 0, QStringLiteral("Paar Wermut"));
    const QStringList exercises { "2001a", "2002a", "2401a", "2402a", "2405a", "2410a" };
    for (int i = 0; i < exercises.size(); ++i)
        sheet.setFigure(i, exercises.at(i));
    const int pair = m_file.db.insertACCompetitor(sheet);
    QVERIFY(pair > 0);
    QPointer<TuvoDialog> editor = ACSheetEdit::openEditor(&m_file.db, &m_book, pair, false);
    QVERIFY(editor);
    QTest::keyClicks(field<QLineEdit>(editor, "bestPlace"), QStringLiteral("Wermuthalle"));
    settle();

    // The settings were not read when the store was attached, another program holding the file:
    // the first getter reads them itself, on the side.
    TuvoProps::instance()->setDB(nullptr);
    {
        ExclusiveLock lock(m_file.path());
        QVERIFY(lock.held);
        TuvoProps::instance()->setDB(&m_file.db);
    }
    QVERIFY(TuvoProps::instance()->readPending());

    // While the check reads the rule book, after the line-up, another program takes the data file for a
    // moment: the check's getter, which comes next, meets that lock on the side, and the save's write waits
    // for it.
    RecordingResponder boxes;
    {
        LockHandOver others(m_dir.filePath(QStringLiteral("book.ldb")), m_file.path(), 100, 300);
        QVERIFY(others.firstTaken());
        button(editor, "save")->click();
        QVERIFY(others.end());
    }
    // The getter's lock was not the save's: the check passed and the save waited for the file.
    QCOMPARE(textsOf(boxes), QStringList());
    QVERIFY(!editor->isEdited());
    ACCompetitorData stored;
    QVERIFY(m_file.db.getACCompetitorById(stored, pair));
    QCOMPARE(stored.team.bestPlace, QStringLiteral("Wermuthalle"));
}

void TestHeldFileEditors::aHeldRuleBookIsNoFaultOfTheSheet_data()
{
    // The button, and whether it is the save (which waits the usual wait) rather than a click.
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("saving");
    QTest::addColumn<QString>("word");
    QTest::newRow("test the sheet") << "test" << false << "Buchsbaum";
    QTest::newRow("save the sheet") << "save" << true << "Liguster";
    QTest::newRow("print the sheet") << "print" << false << "Weißdorn";
    QTest::newRow("add an exercise") << "exercise" << false << "Hartriegel";
}

void TestHeldFileEditors::aHeldRuleBookIsNoFaultOfTheSheet()
{
    QFETCH(QString, button);
    QFETCH(bool, saving);
    QFETCH(QString, word);
    announceSqlFailures();
    const int usualWait = saving ? saveWait : 30000;
    const UsualWait usual(usualWait);
    m_book.setConnectionBusyTimeout(2 * usualWait);
    const int id = storeSingles({ "1001a", "1002a" }, QStringLiteral("Kür ") + word);
    QPointer<TuvoDialog> editor = ACSheetEdit::openEditor(&m_file.db, &m_book, id, false);
    QVERIFY(editor);
    QTest::keyClicks(field<QLineEdit>(editor, "bestPlace"), word);
    const QByteArray name = button.toLatin1();
    settle();

    // Another program holds the rule book: the exercises and age classes it could not give are no faults.
    auto book = otherProgramHolding(Held::Exclusive, m_dir.filePath(QStringLiteral("book.ldb")));
    QVERIFY(book->held);
    auto *sheetEditor = static_cast<ACSheetEdit *>(editor.data());
    const Punkte_t declared = sheetEditor->editedSheet().given;
    QVERIFY(declared > 0);
    auto *table = editor->findChild<ACFigureSelectionTable *>();
    const auto act = [&] {
        if (name == "exercise")
            table->selected(2, 0, table->columnChoices(0).indexOf(QStringLiteral("1030a")));
        else
            field<QPushButton>(editor, name.constData())->click();
    };
    RecordingResponder boxes;
    const qint64 took = millisecondsOf(act);
    const QByteArray shown = QByteArray::number(took) + " ms";
    if (saving) {
        QVERIFY2(took >= usualWait - waitMargin && took < usualWait + workMargin, shown.constData());
    } else {
        QVERIFY2(took < TuvoDB::clickWaitMs + workMargin, shown.constData());
    }
    // Once the rule book's sentence; no report, no fault, no print, no points that the rule book did not give.
    QCOMPARE(textsOf(boxes), QStringList { m_book.inUseSentence() });
    QVERIFY(editor->isEdited());
    QCOMPARE(sheetEditor->editedSheet().given, declared);
    ACCompetitorData stored;
    QVERIFY(m_file.db.getACCompetitorById(stored, id));
    QCOMPARE(stored.team.bestPlace, QString());

    // Free again, the same editor checks and saves.
    QVERIFY(book->release());
    book.reset();
    boxes.clear();
    if (name == "print")
        return;
    if (name == "exercise") {
        // The exercise stays; the save gives its points.
        QCOMPARE(sheetEditor->editedSheet().getFigure(2), QStringLiteral("1030a"));
        field<QPushButton>(editor, "save")->click();
        QCOMPARE(textsOf(boxes), QStringList());
        QVERIFY(m_file.db.getACCompetitorById(stored, id));
        QCOMPARE(stored.getFigure(2), QStringLiteral("1030a"));
        QCOMPARE(stored.given, declared + 100);
        return;
    }
    act();
    if (saving) {
        QCOMPARE(textsOf(boxes), QStringList());
        QVERIFY(!editor->isEdited());
        QVERIFY(m_file.db.getACCompetitorById(stored, id));
        QCOMPARE(stored.team.bestPlace, word);
    } else {
        QCOMPARE(boxes.count(), 1);
        QVERIFY(!boxes.last().text.contains(QStringLiteral("FEHLER")));
    }
}

ZELMO_TEST_MAIN(TestHeldFileEditors)
#include "tst_HeldFileEditors.moc"
