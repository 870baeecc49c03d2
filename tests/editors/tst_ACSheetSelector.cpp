/*
 * Tests the sheet selector of a pair against a data file that SheetFile fills with one club, four
 * athletes and four sheets, three of them belonging to the pair. ShownSelector puts such a
 * selector on screen with "Training" chosen. The helpers button and ids read the selector's
 * buttons by object name and its listed ids. The tests cover listing and sort order, changing the
 * team, renaming with the pencil, deleting with the bin, and clicks made while another program
 * holds the file. RecordingResponder records every message box and answers them in the order
 * given.
 */
#include "ZelmoTest.h"

#include "DataFile.h"
#include "LockedFile.h"
#include "SelectorEditing.h"
#include "editors/ACSheetSelector.h"
#include "widgets/TuvoComboBox.h"

#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

/** The pair Anna Berger / Clara Dorn with three sheets of discipline 2, and another pair with one. */
struct SheetFile
{
    // Sheets are added in the order Kür 2025, Training, Kür 2026, other, so their ids rise in that
    // order and the tests' expected lists follow it. "Training" names the athletes as {clara,
    // anna} and is still listed for the pair. "other" shares the name "Kür 2026" but belongs to
    // Emil and Fritz, so a rename or listing that matched by name alone would show.
    SheetFile()
    {
        const int club = file.addClub(QStringLiteral("RV Musterstadt"));
        anna = file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), club);
        clara = file.addAthlete(QStringLiteral("Clara"), QStringLiteral("Dorn"), club);
        const int emil = file.addAthlete(QStringLiteral("Emil"), QStringLiteral("Faber"), club);
        const int fritz = file.addAthlete(QStringLiteral("Fritz"), QStringLiteral("Gerber"), club);
        kuer2025 = file.addSheet(club, { anna, clara }, 2, 2, 3, 10000, QStringLiteral("Kür 2025"));
        training = file.addSheet(club, { clara, anna }, 2, 2, 3, 10000, QStringLiteral("Training"));
        kuer2026 = file.addSheet(club, { anna, clara }, 2, 2, 3, 10000, QStringLiteral("Kür 2026"));
        other = file.addSheet(club, { emil, fritz }, 2, 1, 3, 10000, QStringLiteral("Kür 2026"));
        // The pair is only built in memory with discipline 2 and both athletes, so the selector
        // finds the sheets from athletes and discipline rather than from a stored team.
        pair.diszi = 2;
        pair.addAthletes({ anna, clara });
    }

    QString storedName(int id)
    {
        ACCompetitorData sheet;
        return file.db.getACCompetitorById(sheet, id) ? sheet.name : QStringLiteral("<none>");
    }

    /** The name as the file holds it, read past the layers. */
    QString nameInFile(int id)
    {
        // Reads the column straight with SQL, so a rename is checked against what was really
        // written and not against what the database layer returns.
        return file.column(QStringLiteral("SELECT WbName FROM starter WHERE ID = %1;").arg(id)).value(0);
    }

    DataFile file;
    ACTeamData pair;
    int anna = 0;
    int clara = 0;
    int kuer2025 = 0;
    int training = 0;
    int kuer2026 = 0;
    int other = 0;
};

/** The selector of the pair's sheets on screen, with the sheet "Training" chosen. */
struct ShownSelector
{
    // "Training" is the middle entry, so a change of order or a rename that lost the choice would
    // move it visibly.
    ShownSelector()
    {
        selector.show();
        selector.setCurrentID(data.training);
    }

    SheetFile data;
    // Declared after data, so the file and pair exist before the selector is built, and the
    // selector is destroyed first.
    ACSheetSelector selector { nullptr, &data.file.db, 5, data.pair };
};

// findChild gives null when no button has that object name, which aStoredTeamListsItsSheetsByTeam
// uses to show that the pencil is absent.
QPushButton *button(const ACSheetSelector &selector, const char *name)
{
    return selector.findChild<QPushButton *>(QString::fromLatin1(name));
}

// Ids in the order the selector lists them, so sort order can be compared.
QList<int> ids(const ACSheetSelector &selector)
{
    QList<int> list;
    for (const TuvoDBString &entry : selector.entries())
        list.append(entry.id());
    return list;
}

} // namespace

class tst_ACSheetSelector : public QObject
{
    Q_OBJECT

private slots:
    void listsTheTeamsSheetsInIdOrder()
    {
        SheetFile data;
        ACSheetSelector selector(nullptr, &data.file.db, 5, data.pair);
        QList<int> announced;
        // Connected after construction, so only announcements from the reordering onward are
        // recorded.
        connect(&selector, &ACSheetSelector::signalWbChanged, this, [&announced](int id) { announced.append(id); });
        QCOMPARE(ids(selector), QList<int>({ data.kuer2025, data.training, data.kuer2026 }));
        QCOMPARE(selector.currentID(), data.kuer2025);
        QVERIFY(button(selector, "editButton")->isEnabled());
        QVERIFY(button(selector, "removeButton"));
        QVERIFY(button(selector, "sortButton"));

        // The reversed order lists the newest first and keeps the chosen sheet.
        selector.setSortOrder(1);
        QCOMPARE(ids(selector), QList<int>({ data.kuer2026, data.training, data.kuer2025 }));
        QCOMPARE(selector.currentID(), data.kuer2025);
        QVERIFY(announced.contains(data.kuer2025));

        // The sort button switches back.
        QTest::mouseClick(button(selector, "sortButton"), Qt::LeftButton);
        QCOMPARE(ids(selector), QList<int>({ data.kuer2025, data.training, data.kuer2026 }));
    }

    void aStoredTeamListsItsSheetsByTeam()
    {
        SheetFile data;
        ACTeamData team(data.pair);
        team.setName(QStringLiteral("Duo"));
        // The team must be stored before its three sheets can be assigned to it; the 3 confirms
        // that exactly the pair's sheets were assigned, not "other".
        QVERIFY(data.file.db.insertTeam(team) > 0);
        QCOMPARE(data.file.db.assignCompetitorsToTeam(team), 3);
        // Built with 0 and an empty team, the selector lists nothing until setTeam gives it the
        // stored team.
        ACSheetSelector selector(nullptr, &data.file.db, 0, ACTeamData());
        QVERIFY(selector.entries().isEmpty());

        selector.setTeam(team);
        QCOMPARE(ids(selector), QList<int>({ data.kuer2025, data.training, data.kuer2026 }));
        QVERIFY(!button(selector, "editButton"));
    }

    void noTeamListsNoSheet_data()
    {
        QTest::addColumn<bool>("noTeamRecord");
        QTest::newRow("empty team") << false;
        QTest::newRow("team selector's no-team record") << true;
    }

    void noTeamListsNoSheet()
    {
        QFETCH(bool, noTeamRecord);
        SheetFile data;
        ACSheetSelector selector(nullptr, &data.file.db, 5, data.pair);
        QList<int> announced;
        connect(&selector, &ACSheetSelector::signalWbChanged, this, [&announced](int id) { announced.append(id); });
        ACTeamData none;
        // A team whose only athlete is -1 must be handled like an empty team: no sheets, one
        // announcement of 0, a disabled pencil.
        if (noTeamRecord)
            none.addAthlete(-1);

        selector.setTeam(none);
        QVERIFY(selector.entries().isEmpty());
        QCOMPARE(announced, QList<int> { 0 });
        QVERIFY(!button(selector, "editButton")->isEnabled());
    }

    void renameStoresTheCleanedName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << QStringLiteral("Kuer 2027") << QStringLiteral("Kuer 2027");
        // "ID" and a single quote are stored unchanged; the cleaned row shows each replacement:
        // double quote to single quote, backslash to slash, ampersand to plus, semicolon to comma.
        QTest::newRow("column name") << QStringLiteral("ID") << QStringLiteral("ID");
        QTest::newRow("single quote") << QStringLiteral("O'Brien") << QStringLiteral("O'Brien");
        QTest::newRow("cleaned") << QStringLiteral("A\"B\\C&D;E") << QStringLiteral("A'B/C+D,E");
    }

    void renameStoresTheCleanedName()
    {
        QFETCH(QString, stored);
        ShownSelector shown;
        SheetFile &data = shown.data;
        ACSheetSelector &selector = shown.selector;
        RecordingResponder boxes;

        // The first pencil click opens the combo's line for editing, limited to 31 characters; the
        // second click stores the typed name.
        QTest::mouseClick(button(selector, "editButton"), Qt::LeftButton);
        QLineEdit *line = comboOf(selector)->lineEdit();
        QVERIFY(line);
        QCOMPARE(line->maxLength(), 31);
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QFETCH(QString, typed);
        QTest::keyClicks(line, typed);
        QTest::mouseClick(button(selector, "editButton"), Qt::LeftButton);

        // A rename that succeeds shows no message box.
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(data.storedName(data.training), stored);
        QCOMPARE(data.storedName(data.kuer2025), QStringLiteral("Kür 2025"));
        // "other" has the old name of Kür 2026 and must keep it, so only the chosen id was
        // renamed.
        QCOMPARE(data.storedName(data.other), QStringLiteral("Kür 2026"));
        // The chooser shows the name as stored, not as typed.
        QCOMPARE(selector.currentText(), data.nameInFile(data.training));
    }

    void renamedSheetIsShownAndFoundAgainAsStored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << QStringLiteral("Kuer 2027") << QStringLiteral("Kuer 2027");
        QTest::newRow("ampersand") << QStringLiteral("Rad & Roll") << QStringLiteral("Rad + Roll");
        QTest::newRow("every replaced character") << QStringLiteral("A\"B\\C&D;E") << QStringLiteral("A'B/C+D,E");
    }

    void renamedSheetIsShownAndFoundAgainAsStored()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        ShownSelector shown;
        SheetFile &data = shown.data;
        ACSheetSelector &selector = shown.selector;
        RecordingResponder boxes;

        renameWithThePencil(selector, typed);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(data.nameInFile(data.training), stored);
        QCOMPARE(comboOf(selector)->currentText(), stored);
        // Index 1 is "Training", second in id order, so the listed entry shows the stored name and
        // not only the edit line.
        QCOMPARE(comboOf(selector)->itemText(1), stored);

        // A second edit starts from the stored name; leaving it unchanged stores nothing.
        QTest::mouseClick(button(selector, "editButton"), Qt::LeftButton);
        QLineEdit *line = comboOf(selector)->lineEdit();
        QVERIFY(line);
        QCOMPARE(line->text(), stored);
        QTest::mouseClick(button(selector, "editButton"), Qt::LeftButton);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(data.nameInFile(data.training), stored);

        // The list read again in the other order keeps the renamed sheet chosen by its name.
        QList<int> announced;
        connect(&selector, &ACSheetSelector::signalWbChanged, this, [&announced](int id) { announced.append(id); });
        QTest::mouseClick(button(selector, "sortButton"), Qt::LeftButton);
        QCOMPARE(ids(selector), QList<int>({ data.kuer2026, data.training, data.kuer2025 }));
        QCOMPARE(selector.currentID(), data.training);
        QCOMPARE(selector.currentText(), stored);
        // Reversing the list reads it again; exactly one announcement, of the same id, shows the
        // choice was kept and not moved.
        QCOMPARE(announced, QList<int> { data.training });
    }

    void judgedSheetIsRefusedAndKept()
    {
        SheetFile data;
        // A judgement on Kür 2026 makes its deletion be refused.
        QVERIFY(data.file.addJudgement(data.kuer2026, 0, 0, 0, 4) > 0);
        ACSheetSelector selector(nullptr, &data.file.db, 5, data.pair);
        selector.setCurrentID(data.kuer2026);
        RecordingResponder boxes;
        boxes.answer({ MessageBox::Yes });

        QTest::mouseClick(button(selector, "removeButton"), Qt::LeftButton);
        // Two boxes: the deletion question, answered Yes, and then the warning that judgements are
        // assigned.
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.last().icon, MessageBox::Warning);
        QCOMPARE(boxes.last().text,
            QStringLiteral("Der Starter kann nicht gelöscht werden, weil Wertungen zugeordnet sind!"));
        QCOMPARE(data.storedName(data.kuer2026), QStringLiteral("Kür 2026"));
        QVERIFY(ids(selector).contains(data.kuer2026));
        QCOMPARE(selector.currentID(), data.kuer2026);
    }

    void deletedSheetLeavesTheList()
    {
        SheetFile data;
        ACSheetSelector selector(nullptr, &data.file.db, 5, data.pair);
        selector.setCurrentID(data.training);
        QList<int> announced;
        connect(&selector, &ACSheetSelector::signalWbChanged, this, [&announced](int id) { announced.append(id); });
        RecordingResponder boxes;
        boxes.answer({ MessageBox::Yes });

        // After the Yes the row is deleted, the list drops "Training", and the choice moves to Kür
        // 2025, which is announced once.
        QTest::mouseClick(button(selector, "removeButton"), Qt::LeftButton);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(data.storedName(data.training), QStringLiteral("<none>"));
        QCOMPARE(ids(selector), QList<int>({ data.kuer2025, data.kuer2026 }));
        QCOMPARE(announced, QList<int> { data.kuer2025 });
    }

    void answeringNoDeletesNothing()
    {
        SheetFile data;
        ACSheetSelector selector(nullptr, &data.file.db, 5, data.pair);
        RecordingResponder boxes;
        boxes.answer({ MessageBox::No });

        QTest::mouseClick(button(selector, "removeButton"), Qt::LeftButton);
        QCOMPARE(boxes.count(), 1);
        // Four rows remain, the pair's three sheets and "other", so answering No touched nothing.
        QCOMPARE(data.file.countRows("starter"), 4);
        QCOMPARE(selector.entries().size(), 3);
    }

    void clicksWhileAnotherProgramHoldsTheFile_data()
    {
        QTest::addColumn<QString>("click");
        QTest::addColumn<bool>("writer");
        // Another program that only writes leaves the file readable: the order is read as usual.
        QTest::newRow("pencil, file held whole") << QStringLiteral("rename") << false;
        QTest::newRow("pencil, another program writing") << QStringLiteral("rename") << true;
        QTest::newRow("bin, file held whole") << QStringLiteral("delete") << false;
        QTest::newRow("bin, another program writing") << QStringLiteral("delete") << true;
        // Sort has no writer row because a writing program leaves the file readable and the
        // reversal would succeed.
        QTest::newRow("sort, file held whole") << QStringLiteral("sort") << false;
    }

    void clicksWhileAnotherProgramHoldsTheFile()
    {
        QFETCH(QString, click);
        QFETCH(bool, writer);
        // The usual wait is long: a click that waited for the lock would show.
        const UsualWait wait(30000);
        ShownSelector shown;
        SheetFile &data = shown.data;
        ACSheetSelector &selector = shown.selector;
        const QList<int> listed = ids(selector);
        RecordingResponder boxes;
        boxes.answer({ MessageBox::Yes });
        // Held::Exclusive blocks reads as well as writes; Held::Writer blocks only writes.
        auto other = otherProgramHolding(writer ? Held::Writer : Held::Exclusive, data.file.path());
        QVERIFY(other->held);
        // A rename writes at once; a deletion looks for judgements first, which a file held whole refuses.
        if (click == QLatin1String("rename") || (click == QLatin1String("delete") && writer))
            expectSqlFailure(QRegularExpression(QStringLiteral("SQL FAILED.*(UPDATE|DELETE FROM) starter")));

        // Under 3000 ms against a usual wait of 30000 ms shows that the click gave up at once
        // instead of waiting for the lock.
        const qint64 elapsed = millisecondsOf([&] {
            if (click == QLatin1String("rename"))
                renameWithThePencil(selector, QStringLiteral("Kuer 2027"));
            else
                QTest::mouseClick(
                    button(selector, click == QLatin1String("delete") ? "removeButton" : "sortButton"), Qt::LeftButton);
        });
        QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));

        // Told once, in the in-use sentence, and nothing offered for a lock.
        QCOMPARE(boxes.last().text, TuvoDB::inUseText());
        QCOMPARE(boxes.last().icon, MessageBox::Warning);
        QCOMPARE(boxes.last().ownButtons.size(), 0);
        // The bin first asks its question, answered Yes, so it shows two boxes; the pencil and the
        // sort button show only the in-use warning.
        QCOMPARE(boxes.count(), click == QLatin1String("delete") ? 2 : 1);
        // What is shown is what the file holds.
        QCOMPARE(ids(selector), listed);
        QCOMPARE(selector.currentID(), data.training);
        QCOMPARE(selector.currentText(), QStringLiteral("Training"));
        // A failed sort leaves the order at 0 and the sort button unchecked, so the button never
        // shows an order that was not read.
        QCOMPARE(selector.sortOrder(), 0);
        QVERIFY(!button(selector, "sortButton")->isChecked());
        // Releasing the other program's hold first lets nameInFile and countRows read the file,
        // confirming nothing was written.
        other.reset();
        QCOMPARE(data.nameInFile(data.training), QStringLiteral("Training"));
        QCOMPARE(data.file.countRows("starter"), 4);
    }

    void listStaysWhenTheFileDoesNotGiveIt()
    {
        SheetFile data;
        ACSheetSelector selector(nullptr, &data.file.db, 5, data.pair);
        selector.setCurrentID(data.training);
        QList<int> announced;
        connect(&selector, &ACSheetSelector::signalWbChanged, this, [&announced](int id) { announced.append(id); });
        ACTeamData others;
        others.diszi = 2;
        others.addAthletes({ data.anna });
        // A busy timeout of 0 makes reads under the exclusive lock fail at once instead of
        // waiting.
        data.file.db.setConnectionBusyTimeout(0);
        {
            ExclusiveLock lock(data.file.path());
            QVERIFY(lock.held);
            // Another team's sheets cannot be read: no empty list, the team shown stays.
            QVERIFY(!selector.setTeam(others));
            // Both calls return false when the file cannot be read, and nothing shown changes.
            QVERIFY(!selector.updateList());
        }
        QCOMPARE(ids(selector), QList<int>({ data.kuer2025, data.training, data.kuer2026 }));
        QCOMPARE(selector.team().athletes, data.pair.athletes);
        QCOMPARE(selector.currentID(), data.training);
        // The failed reads announce nothing, so listeners keep the sheet they had.
        QCOMPARE(announced, QList<int>());
    }
};

// The test class is declared in this .cpp with Q_OBJECT, so the moc output included below is
// needed to build it.
ZELMO_TEST_MAIN(tst_ACSheetSelector)
#include "tst_ACSheetSelector.moc"
