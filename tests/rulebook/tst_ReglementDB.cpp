/*
 * Tests ReglementDB, the read-only rule-book database, against files that writeRuleBook generates
 * into a temporary folder. RuleBookOptions can change a generated book's version text or magic,
 * run extra SQL on it, or leave tables out. openBook gives each case its own numbered file, so
 * cases share only the folder and its counter. lookUp turns each kind of query into one string, so
 * the lock tests can compare answers before and after a second connection changes or locks the
 * file. ExclusiveLock, UsualWait and processEvents let those tests show when the wrapper reads the
 * book again, keeps cached answers, or falls back to its built-in defaults.
 */
#include "ZelmoTest.h"

#include "LockedFile.h"
#include "SqlFailures.h"
#include "db/TuvoUtil.h"
#include "rulebook/ACFigure.h"
#include "rulebook/ACFigureFilter.h"
#include "rulebook/ACFigureList.h"
#include "rulebook/Altersklasse.h"
#include "rulebook/ReglementDB.h"
#include "rulebook/RestrictedPassage.h"
#include "rulebook/TaktischInfo.h"
#include "rulebookgen/RuleBookGenerator.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

// QtTest runs each private slot as one test case, and a slot ending in _data supplies the rows for
// the slot of the same name without the suffix.
class TestReglementDB : public QObject
{
    Q_OBJECT

private slots:
    void readsEditionFromVersion_data();
    void readsEditionFromVersion();
    void opensReadOnly();
    void reopenForgetsYearAndDisciplines();
    void keepsDisciplinesUntilNextOpen();
    void refusesFileOfOtherMagic();
    void failedOpenForgetsLastBook_data();
    void failedOpenForgetsLastBook();
    void worksWithoutFile();
    void countsAsRuleBookOnlyWhileOpen();
    void bookHeldAtItsOpenOpensAtItsNextUse();
    void readThatMetALockIsReadAgain();
    void keptAnswersFollowTheBook_data();
    void keptAnswersFollowTheBook();
    void roundAsksTheBookOnce();
    void limits_data();
    void limits();
    void countedLists();
    void countedListsKeepInvalidNumbersAndFail();
    void successors();
    void successorsSkipUnusableRows();
    void tacticalPoints();
    void catalogue_data();
    void catalogue();
    void catalogueRowContents();
    void ageClassesMergeWithAllowances();
    void ageClassesFollowFileOrder();
    void categories();

private:
    // Writes a rule book into the test's folder and opens it read-only.
    bool openBook(ReglementDB &db, const QDate &edition, const RuleBookOptions &options = RuleBookOptions());

    // Every generated book is written here; QTemporaryDir removes the folder with its files when
    // the test object is destroyed.
    QTemporaryDir m_dir;
    // Counter behind openBook's file names, so a second openBook on the same db writes a new file
    // instead of overwriting the one still open.
    int m_files = 0;
};

bool TestReglementDB::openBook(ReglementDB &db, const QDate &edition, const RuleBookOptions &options)
{
    // The counter is pre-incremented, so the first book is book1.ldb and no two calls share a
    // name.
    const QString file = m_dir.filePath(QStringLiteral("book%1.ldb").arg(++m_files));
    QString error;
    // A write failure logs the generator's error and returns false before any open, so the
    // caller's QVERIFY fails without touching db.
    if (!writeRuleBook(file, edition, options, &error)) {
        qWarning() << error;
        return false;
    }
    // The second argument true opens the file read-only, which opensReadOnly confirms through
    // isWriteProtected and a refused CREATE TABLE.
    return db.open(file, true);
}

static QStringList names(const QList<TuvoDBString> &list)
{
    // Formats each entry as "id text", so an entry with id 2 and text "2er Kunstrad" becomes "2
    // 2er Kunstrad" and whole lists compare as QStringList.
    QStringList result;
    for (const TuvoDBString &entry : list)
        result << QStringLiteral("%1 %2").arg(entry.id()).arg(entry.text());
    return result;
}

// What getDisziplinen answers when no book could be read: never opened, failed or refused open, or
// a book held by a lock. There is no discipline 3.
static const QStringList builtinDisciplines { "1 1er Kunst", "2 2er Kunst", "4 4er Kunst", "5 4er Einrad",
    "6 6er Kunst", "7 6er Einrad" };
// What the generated book's Disziplinen table holds. Its names differ from the built-in ones
// ("Kunstrad" against "Kunst"), so a test can tell which source answered.
static const QStringList fileDisciplines { "1 1er Kunstrad", "2 2er Kunstrad", "4 4er Kunstrad", "5 4er Einrad",
    "6 6er Kunstrad", "7 6er Einrad" };

namespace {

/** The lookups a sheet's checks ask of the book. */
enum Lookup { Catalogue, WholeCatalogue, Limits, Turns, Separate, Successors, AgeClasses };

/** One lookup's answer as text, "failed: " and the reason when the book did not give it. */
QString lookUp(ReglementDB &db, int lookup)
{
    // Every failure branch returns this prefix plus errorText. The tests check only
    // startsWith("failed"), so the reason text itself may vary.
    const QString failed = QStringLiteral("failed: ");
    QStringList answer;
    switch (lookup) {
    case Catalogue:
    case WholeCatalogue: {
        ACFigureFilter filter;
        filter.discipline = 1;
        ACFigureList list;
        // Catalogue passes a discipline-1 filter, while WholeCatalogue passes no filter and gets
        // every discipline. Only the latter sees 7001a, whose value the "whole catalogue" row
        // changes.
        if (!db.getUebungen(list, lookup == Catalogue ? &filter : nullptr))
            return failed + db.errorText();
        for (const ACFigure &figure : qAsConst(list))
            answer << figure.number.toString() + QLatin1Char('=') + QString::number(figure.value) + figure.text;
        break;
    }
    case Limits: {
        int most = 0;
        int fewest = 0;
        // Asks for discipline 2, class 6, where the generated 2020 book gives "21 14 5": the
        // limit, then the two out-values. A negative limit is the failure signal.
        const int limit = db.getMaxUebungen(2, 6, &most, &fewest);
        if (limit < 0)
            return failed + db.errorText();
        answer << QString::number(limit) << QString::number(most) << QString::number(fewest);
        break;
    }
    case Turns: {
        QList<int> turns;
        // The returned count is not the length of the list, so the line holds the count followed
        // by the numbers, e.g. "3 1101 1205" for discipline 1.
        const int allowed = db.getTurnsOnSpotList(turns, 1);
        if (allowed < 0)
            return failed + db.errorText();
        answer << QString::number(allowed);
        for (int turn : qAsConst(turns))
            answer << QString::number(turn);
        break;
    }
    case Separate: {
        QList<ACFigureId> separate;
        // Same layout as turns: the count, then each number, e.g. "2 1020a" for discipline 1 in
        // the generated book.
        const int allowed = db.getSeparateList(separate, 1);
        if (allowed < 0)
            return failed + db.errorText();
        answer << QString::number(allowed);
        for (const ACFigureId &number : qAsConst(separate))
            answer << number.toString();
        break;
    }
    case Successors: {
        QList<RestrictedPassage> passages;
        if (!db.getRestrictedPassagesList(passages, 1))
            return failed + db.errorText();
        for (const RestrictedPassage &passage : qAsConst(passages))
            answer << passage.number.toString() + QLatin1Char('>') + QString::number(passage.allowedNext.size());
        break;
    }
    case AgeClasses: {
        QList<Altersklasse> classes;
        // Discipline 4 with class 0 returns all classes; ageClassesMergeWithAllowances shows three
        // in the generated book.
        db.getAltersklassen(classes, 4, 0);
        // The query's failure shows only as no classes.
        if (classes.isEmpty() && db.failedOnLock())
            return failed + db.errorText();
        // Each class becomes name:from-to+allowances, e.g. "Elite Männer:19-99+1".
        for (const Altersklasse &ageClass : qAsConst(classes))
            answer << QStringLiteral("%1:%2-%3+%4")
                          .arg(ageClass.name)
                          .arg(ageClass.ageFrom)
                          .arg(ageClass.ageTo)
                          .arg(ageClass.allowances.size());
        break;
    }
    default:
        // An unknown index yields a fixed text rather than an empty or failed answer.
        return QStringLiteral("no such lookup");
    }
    // An empty answer list joins to an empty string, which keptAnswersFollowTheBook refuses as a
    // first answer.
    return answer.join(QLatin1Char(' '));
}

} // namespace

// The generator date is 2000-01-01 in every row, so year and edition come from the version text
// alone. 2008 and later count as new (grundpunkte 0); 2007 and unreadable text count as old (200).
// The end date is 31.12 of year + validYears - 1, e.g. 2017 + 3 - 1 = 2019. With no readable date
// the year is 0, giving "31.12.0".
void TestReglementDB::readsEditionFromVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("isNew");
    QTest::addColumn<int>("validYears");
    QTest::addColumn<QString>("versionText");
    QTest::addColumn<int>("grundpunkte");

    QTest::newRow("2017") << "15.03.2017" << 2017 << true << 3 << "15.03.2017 - 31.12.2019" << 0;
    QTest::newRow("2020") << "01.01.2020" << 2020 << true << 2 << "01.01.2020 - 31.12.2021" << 0;
    QTest::newRow("2022") << "30.06.2022" << 2022 << true << 3 << "30.06.2022 - 31.12.2024" << 0;
    QTest::newRow("2008 slashes") << "01/02/2008" << 2008 << true << 1 << "01/02/2008 - 31.12.2008" << 0;
    QTest::newRow("number") << "20230401" << 2023 << true << 1 << "20230401 - 31.12.2023" << 0;
    QTest::newRow("2007") << "01.10.2007" << 2007 << false << 1 << "01.10.2007 - 31.12.2007" << 200;
    QTest::newRow("no date") << "kein Datum" << 0 << false << 1 << "kein Datum - 31.12.0" << 200;
}

void TestReglementDB::readsEditionFromVersion()
{
    QFETCH(QString, version);
    RuleBookOptions options;
    options.versionText = version;
    ReglementDB db;
    RecordingResponder responder;
    QVERIFY(openBook(db, QDate(2000, 1, 1), options));
    // year() reads -1 right after open and returns the parsed edition only after another edition
    // getter such as isNewReglement has run. Asking year() first therefore does not parse the
    // version text.
    QCOMPARE(db.year(), -1);
    QTEST(db.isNewReglement(), "isNew");
    QTEST(db.year(), "year");
    QTEST(db.validYears(), "validYears");
    QTEST(db.getVersionText(), "versionText");
    // getGrundpunktzahl is static and takes the database by pointer.
    QTEST(ReglementDB::getGrundpunktzahl(&db), "grundpunkte");
    // Parsing any version text, readable or not, shows no message box.
    QCOMPARE(responder.count(), 0);
}

void TestReglementDB::opensReadOnly()
{
    ReglementDB db;
    RecordingResponder responder;
    QVERIFY(openBook(db, QDate(2017, 3, 15)));
    QVERIFY(db.isOpen());
    QVERIFY(db.isWriteProtected());
    QVERIFY(!db.isReadProtected());
    // The write is refused and no table appears, so a read-only open really rejects changes.
    QVERIFY(!db.exec("CREATE TABLE extra ( a INTEGER );"));
    QVERIFY(!db.tableExists("extra"));
    // The magic read back equals what the generator writes by default; refusesFileOfOtherMagic
    // uses a different value to make the open fail.
    QCOMPARE(db.getMagic(), 640925);
    QCOMPARE(db.getVersion(), QString("15.03.2017"));
    // The file's own discipline names answer, not the built-in list.
    QCOMPARE(names(db.getDisziplinen()), fileDisciplines);
    QCOMPARE(responder.count(), 0);
}

void TestReglementDB::reopenForgetsYearAndDisciplines()
{
    ReglementDB db;
    RecordingResponder responder;
    QVERIFY(openBook(db, QDate(2017, 3, 15)));
    QCOMPARE(db.validYears(), 3);
    QCOMPARE(db.getDisziplinName(2), QString("2er Kunstrad"));
    QVERIFY(lookUp(db, Catalogue).startsWith(QStringLiteral("1001a=1.2")));
    QCOMPARE(lookUp(db, Limits), QStringLiteral("21 14 5"));

    // Another book, as the language's book after a switch: nothing kept of the first one is its answer.
    RuleBookOptions options;
    // The second book renames discipline 2, drops exercise 1001a and raises discipline 2's limit
    // to 22. Each of these can only show if nothing cached from the first book answers.
    options.extraSql = QStringList { "UPDATE Disziplinen SET name = 'Paar' WHERE art = 2;",
        "DELETE FROM uebungen WHERE Nr = '1001a';", "UPDATE Figures SET maxUebungen = 22 WHERE diszi = '2';" };
    QVERIFY(openBook(db, QDate(2020, 5, 1), options));
    // A fresh open resets the parsed edition, so year() is -1 again until validYears parses the
    // 2020 text.
    QCOMPARE(db.year(), -1);
    QCOMPARE(db.validYears(), 2);
    QCOMPARE(db.year(), 2020);
    QCOMPARE(db.getDisziplinName(2), QString("Paar"));
    // With 1001a deleted, the catalogue now starts at 1001b, whose value is 1.5.
    QVERIFY(lookUp(db, Catalogue).startsWith(QStringLiteral("1001b=1.5")));
    // The limit follows the updated Figures row, and the two out-values stay 14 and 5.
    QCOMPARE(lookUp(db, Limits), QStringLiteral("22 14 5"));
}

void TestReglementDB::keepsDisciplinesUntilNextOpen()
{
    ReglementDB db;
    RecordingResponder responder;
    QVERIFY(openBook(db, QDate(2020, 1, 1)));
    QCOMPARE(db.getDisziplinen().size(), 6);

    // A second, writable connection changes the file behind the cache.
    TuvoDB writer;
    // The writer opens without the read-only flag, so it can change the file under db.
    QVERIFY(writer.open(db.fileName()));
    QVERIFY(writer.exec("DELETE FROM Disziplinen WHERE art > 2;"));
    // The deleted disciplines still answer from db's cache, and a name never present (3) is empty
    // either way.
    QCOMPARE(names(db.getDisziplinen()), fileDisciplines);
    QCOMPARE(db.getDisziplinName(3), QString());

    // Opening the same file again drops the cache, so only disciplines 1 and 2 remain and 7 has no
    // name.
    QVERIFY(db.open(db.fileName(), true));
    QCOMPARE(names(db.getDisziplinen()), fileDisciplines.mid(0, 2));
    QCOMPARE(db.getDisziplinName(7), QString());
}

void TestReglementDB::refusesFileOfOtherMagic()
{
    ReglementDB db;
    RecordingResponder responder;
    QVERIFY(openBook(db, QDate(2020, 1, 1)));
    QCOMPARE(names(db.getDisziplinen()), fileDisciplines);

    RuleBookOptions options;
    // Any magic other than the expected one marks the file as a different kind of database.
    options.magic = 940829;
    // QTest fails the case unless this exact debug line appears.
    QTest::ignoreMessage(QtDebugMsg, "This is not a Reglement-DB\n");
    QVERIFY(!openBook(db, QDate(2020, 1, 1), options));
    QVERIFY(!db.isOpen());
    // The refusal shows exactly one critical box whose text includes the DB_WRONG_TYPE error text.
    QCOMPARE(responder.count(), 1);
    QCOMPARE(responder.last().icon, MessageBox::Critical);
    QVERIFY2(responder.last().text.contains(TuvoDB::errorText(DB_WRONG_TYPE)), qPrintable(responder.last().text));
    // After the refusal, the previous book is forgotten: disciplines, isNewReglement and
    // grundpunkte are the built-in defaults again.
    QCOMPARE(names(db.getDisziplinen()), builtinDisciplines);
    QCOMPARE(db.getDisziplinName(5), QString("4er Einrad"));
    QVERIFY(!db.isNewReglement());
    QCOMPARE(ReglementDB::getGrundpunktzahl(&db), 200);
}

void TestReglementDB::countsAsRuleBookOnlyWhileOpen()
{
    // A null pointer, a never-opened db and a closed one all count as no rule book.
    // bookHeldAtItsOpenOpensAtItsNextUse shows a held file does count.
    QVERIFY(!hasRulebook(nullptr));
    ReglementDB db;
    QVERIFY(!hasRulebook(&db));
    QVERIFY(openBook(db, QDate(2020, 1, 1)));
    QVERIFY(hasRulebook(&db));
    db.close();
    QVERIFY(!hasRulebook(&db));
}

void TestReglementDB::bookHeldAtItsOpenOpensAtItsNextUse()
{
    announceSqlFailures();
    // A long usual wait: a query that waited for the other program would show.
    const UsualWait wait(30000);
    const QString file = m_dir.filePath(QStringLiteral("held.ldb"));
    QVERIFY(writeRuleBook(file, QDate(2022, 1, 1)));
    RecordingResponder boxes;
    ReglementDB db;
    QSignalSpy opened(&db, &TuvoDB::newDB);
    // Held through a unique_ptr so the test can release the lock halfway with reset() while db
    // lives on.
    auto lock = std::make_unique<ExclusiveLock>(file);
    QVERIFY(lock->held);

    // The open must fail after roughly TuvoDB::clickWaitMs, with 50 ms slack and under 3 s. Were
    // it to wait out the 30 s usual wait set above, the bound would fail.
    const qint64 took = millisecondsOf([&] { QVERIFY(!db.open(file, true)); });
    QVERIFY2(took >= TuvoDB::clickWaitMs - 50 && took < 3000, qPrintable(QString::number(took)));
    // Not broken, not foreign: held. No box; the caller tells it.
    QCOMPARE(boxes.count(), 0);
    QVERIFY(!db.isOpen());
    // Held means not open, yet isHeld, hasRulebook and fileName keep the file, so later queries
    // know which book to try again.
    QVERIFY(db.isHeld());
    QVERIFY(hasRulebook(&db));
    QCOMPARE(db.fileName(), file);
    // Every query tries the book again and fails on the lock, in the rule book's own words.
    QCoreApplication::processEvents();
    ACFigureList list;
    // A held book makes the query fail with failedOnLock set, rather than answer from nothing.
    QVERIFY(!db.getUebungen(list, nullptr));
    QVERIFY(db.failedOnLock());
    QCOMPARE(db.refusalText(), QStringLiteral("Das Reglement wird gerade von einem anderen Programm benutzt."));
    TaktischInfo info;
    QVERIFY(!db.getTaktisch(info, ACFigureId("1020a")));
    QVERIFY(db.failedOnLock());
    // While held, the limit is -1, unlike the no-file case, where the built-in table still answers
    // 2/6 with 22.
    QCOMPARE(db.getMaxUebungen(1, 6), -1);
    QCOMPARE(names(db.getDisziplinen()), builtinDisciplines);
    // The about box names no edition it could not read.
    QCOMPARE(db.getVersionText(), db.refusalText());
    QVERIFY(db.isHeld());

    // Free again: the next query opens the book, and it answers from the file.
    lock.reset();
    // Clearing the spy makes the later count cover only the reopen that the query triggers.
    opened.clear();
    QCoreApplication::processEvents();
    QVERIFY(db.getUebungen(list, nullptr));
    QVERIFY(db.isOpen());
    QVERIFY(!db.isHeld());
    // The first query after release opens the book exactly once and emits newDB once.
    QCOMPARE(opened.count(), 1);
    QVERIFY(!list.isEmpty());
    QCOMPARE(names(db.getDisziplinen()), fileDisciplines);
    // The reopen starts edition parsing afresh, so year() is -1 until validYears reads the 2022
    // text (3 years, to 31.12.2024).
    QCOMPARE(db.year(), -1);
    QCOMPARE(db.validYears(), 3);
    // Discipline 1, class 6 now reads 28 from the file instead of failing.
    QCOMPARE(db.getMaxUebungen(1, 6), 28);
    QCOMPARE(db.getVersionText(), QStringLiteral("01.01.2022 - 31.12.2024"));
}

void TestReglementDB::readThatMetALockIsReadAgain()
{
    announceSqlFailures();
    const UsualWait wait(30000);
    ReglementDB db;
    QVERIFY(openBook(db, QDate(2022, 1, 1)));
    {
        ExclusiveLock lock(db.fileName());
        QVERIFY(lock.held);
        // Not read is no answer to keep: the built-in disciplines stand for now.
        QCOMPARE(names(db.getDisziplinen()), builtinDisciplines);
        QCOMPARE(db.getMaxUebungen(1, 6), -1);
        // The list starts with one entry, so the empty result proves the failed read also clears
        // what the caller passed in.
        QList<Altersklasse> classes { Altersklasse() };
        db.getAltersklassen(classes, 1, 0);
        QVERIFY(classes.isEmpty());
    }
    // The inner lock was released at the closing brace, so both lookups now read the file.
    QCoreApplication::processEvents();
    QCOMPARE(names(db.getDisziplinen()), fileDisciplines);
    QCOMPARE(db.getMaxUebungen(1, 6), 28);
    // Once read, the disciplines are kept: another program's later lock does not take them away.
    ExclusiveLock lock(db.fileName());
    QVERIFY(lock.held);
    QCoreApplication::processEvents();
    QCOMPARE(names(db.getDisziplinen()), fileDisciplines);
}

void TestReglementDB::keptAnswersFollowTheBook_data()
{
    // Each row pairs a lookup with one statement that changes that lookup's answer in the
    // generated 2020 book.
    QTest::addColumn<int>("lookup");
    QTest::addColumn<QString>("change"); // what another program writes into the book

    QTest::newRow("catalogue of a discipline") << int(Catalogue) << "DELETE FROM uebungen WHERE Nr = '1001a';";
    // Only the unfiltered catalogue lists discipline 7, so the value change of 7001a shows only
    // there.
    QTest::newRow("whole catalogue") << int(WholeCatalogue) << "UPDATE uebungen SET Ziffer = 9.5 WHERE Nr = '7001a';";
    QTest::newRow("limits") << int(Limits) << "DELETE FROM Figures;";
    QTest::newRow("turns on the spot") << int(Turns) << "DELETE FROM Standdrehungen WHERE Nr = '1205';";
    QTest::newRow("single exercises") << int(Separate) << "UPDATE einzeln SET Nr = '13' WHERE Nr = '12';";
    // A row for 1001a adds a passage the generated book did not have.
    QTest::newRow("successors") << int(Successors) << "INSERT INTO Folgeuebungen VALUES ('1001a', 1002, NULL);";
    // Renames only the plain row of class 2 (Anzahl 0), so the range and allowances stay.
    QTest::newRow("age classes") << int(AgeClasses)
                                 << "UPDATE Altersklassen SET Name = 'Jugend' WHERE Ak = '2' AND Anzahl = 0;";
}

void TestReglementDB::keptAnswersFollowTheBook()
{
    QFETCH(int, lookup);
    QFETCH(QString, change);
    announceSqlFailures();
    const UsualWait wait(30000);
    ReglementDB db;
    QVERIFY(openBook(db, QDate(2020, 1, 1)));
    const QString first = lookUp(db, lookup);
    // The lookup must work on an unlocked, unchanged book, or the later comparisons prove nothing.
    QVERIFY2(!first.startsWith(QStringLiteral("failed")) && !first.isEmpty(), qPrintable(first));
    // Asking twice gives the same answer.
    QCOMPARE(lookUp(db, lookup), first);

    // Another program changes the book: the next answer is the file's, as a book opened now reads it.
    TuvoDB writer;
    QVERIFY(writer.open(db.fileName()));
    QVERIFY(writer.exec(change));
    writer.close();
    ReglementDB fresh;
    // A db opened after the change is the reference for what the file now says.
    QVERIFY(fresh.open(db.fileName(), true));
    const QString changed = lookUp(fresh, lookup);
    // The row's statement must really change the answer, or the next comparison could pass on a
    // stale cache.
    QVERIFY2(changed != first, qPrintable(changed));
    // db answered before the change but now gives the file's new answer: a kept answer does not
    // outlive a change to the file.
    QCOMPARE(lookUp(db, lookup), changed);

    // A book another program holds gives no kept answer: the lookup fails on the lock, in the book's words.
    {
        ExclusiveLock lock(db.fileName());
        QVERIFY(lock.held);
        QVERIFY(lookUp(db, lookup).startsWith(QStringLiteral("failed")));
        QVERIFY(db.failedOnLock());
        // The refusal is the book's own in-use sentence, the same one
        // bookHeldAtItsOpenOpensAtItsNextUse compares.
        QCOMPARE(db.refusalText(), db.inUseSentence());
    }
    QCoreApplication::processEvents();
    // With the lock released, the same db answers from the file again.
    QCOMPARE(lookUp(db, lookup), changed);

    // A lock met by the first read keeps nothing: once the book is free, the whole answer is read.
    ReglementDB late;
    // late is opened but not asked anything, so its first read of this lookup happens while the
    // lock is held.
    QVERIFY(late.open(db.fileName(), true));
    {
        ExclusiveLock lock(db.fileName());
        QVERIFY(lock.held);
        QVERIFY(lookUp(late, lookup).startsWith(QStringLiteral("failed")));
        QVERIFY(late.failedOnLock());
    }
    QCoreApplication::processEvents();
    // Its failed first read kept nothing partial: after release, the full answer matches the
    // changed book.
    QCOMPARE(lookUp(late, lookup), changed);
}

void TestReglementDB::roundAsksTheBookOnce()
{
    announceSqlFailures();
    const UsualWait wait(30000);
    ReglementDB db;
    QVERIFY(openBook(db, QDate(2020, 1, 1)));
    ReglementDB oracle;
    // A second connection reads the expected answers before any lock exists.
    QVERIFY(oracle.open(db.fileName(), true));
    const QString turns = lookUp(oracle, Turns);
    const QString catalogue = lookUp(oracle, Catalogue);
    const QString limits = lookUp(oracle, Limits);
    {
        // Inside a round the book is asked at its first lookup only: what it kept stands for the round.
        const ReglementDB::Round round(&db);
        QCOMPARE(lookUp(db, Turns), turns);
        ExclusiveLock lock(db.fileName());
        QVERIFY(lock.held);
        // Turns was read once before the lock, and inside the round that answer stands, so the
        // held lock does not reach it.
        QCOMPARE(lookUp(db, Turns), turns);
        // What it has not kept yet is read, and the lock fails that read: nothing of it is kept.
        QVERIFY(lookUp(db, Catalogue).startsWith(QStringLiteral("failed")));
        QVERIFY(db.failedOnLock());
        QVERIFY(lookUp(db, Limits).startsWith(QStringLiteral("failed")));
        QVERIFY(db.failedOnLock());
    }
    {
        // The next round, the next sheet's checks, asks again: the book is still held.
        ExclusiveLock lock(db.fileName());
        QVERIFY(lock.held);
        // This round starts after the lock is taken, so its first Turns lookup asks the book and
        // fails, even though the previous round had Turns.
        const ReglementDB::Round round(&db);
        QVERIFY(lookUp(db, Turns).startsWith(QStringLiteral("failed")));
        QVERIFY(db.failedOnLock());
    }
    QCoreApplication::processEvents();
    // After release, every answer is read again and matches the reference connection.
    QCOMPARE(lookUp(db, Catalogue), catalogue);
    QCOMPARE(lookUp(db, Limits), limits);
    QCOMPARE(lookUp(db, Turns), turns);
}

void TestReglementDB::failedOpenForgetsLastBook_data()
{
    // Both rows make the open fail before the magic check: one names a file that does not exist,
    // the other leaves out the Descriptor table.
    QTest::addColumn<bool>("missingFile");
    QTest::newRow("missing file") << true;
    QTest::newRow("no Descriptor table") << false;
}

void TestReglementDB::failedOpenForgetsLastBook()
{
    QFETCH(bool, missingFile);
    ReglementDB db;
    RecordingResponder responder;
    // A first book is open and known to be new, so the defaults that follow can only come from
    // forgetting it.
    QVERIFY(openBook(db, QDate(2017, 3, 15)));
    QCOMPARE(names(db.getDisziplinen()), fileDisciplines);
    QVERIFY(db.isNewReglement());

    // Both opens fail before the type check runs.
    if (missingFile) {
        QVERIFY(!db.open(m_dir.filePath(QStringLiteral("fehlt.ldb")), true));
    } else {
        RuleBookOptions options;
        options.omitTables = QStringList { "Descriptor" };
        QVERIFY(!openBook(db, QDate(2017, 3, 15), options));
    }
    QVERIFY(!db.isOpen());
    // Either failure shows exactly one box.
    QCOMPARE(responder.count(), 1);
    QCOMPARE(names(db.getDisziplinen()), builtinDisciplines);
    QVERIFY(!db.isNewReglement());
    // After a failed open, year() is 0 directly, without the -1 seen after a successful one.
    QCOMPARE(db.year(), 0);
    QCOMPARE(db.validYears(), 1);
    QCOMPARE(db.getVersionText(), QString(" - 31.12.0"));
    QCOMPARE(ReglementDB::getGrundpunktzahl(&db), 200);
    // Discipline 2, class 6 falls back to 22, the same value as the "no file 2/6" row of limits,
    // since no edition is known.
    QCOMPARE(db.getMaxUebungen(2, 6), 22);
}

void TestReglementDB::worksWithoutFile()
{
    ReglementDB db;
    QCOMPARE(names(db.getDisziplinen()), builtinDisciplines);
    QCOMPARE(db.getVersionText(), QString(" - 31.12.0"));
    QCOMPARE(ReglementDB::getGrundpunktzahl(&db), 200);
    // A null pointer gives 0, while a db with no file gives 200; the free function gives 0 for
    // null as well.
    QCOMPARE(ReglementDB::getGrundpunktzahl(nullptr), 0);
    QCOMPARE(getGrundpunktzahl(nullptr), 0);

    // The list is prefilled, so the check shows a failed query clears it as well as returning -1.
    QList<int> turns { 1 };
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^getTurnsOnSpotList failed: "));
    QCOMPARE(db.getTurnsOnSpotList(turns, 1), -1);
    QVERIFY(turns.isEmpty());
    QList<Altersklasse> classes { Altersklasse() };
    db.getAltersklassen(classes, 1, 0);
    QVERIFY(classes.isEmpty());
    QCOMPARE(db.getKategorieText(1, 1, 1), QString());
    ACFigureList list;
    list.append(ACFigure());
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^getUebungen failed: "));
    QVERIFY(!db.getUebungen(list, nullptr));
    QVERIFY(list.isEmpty());
    TaktischInfo info;
    // Even when the lookup fails, info takes the asked-for number.
    QVERIFY(!db.getTaktisch(info, ACFigureId("1020a")));
    QCOMPARE(info.number, QString("1020a"));

    // Disciplines 1 and 3 give 1, 2 gives 2, 5 gives 4, 7 gives 6, and 9, outside the list, gives
    // 1.
    QCOMPARE(ReglementDB::athletesPerDiszi(1), 1);
    QCOMPARE(ReglementDB::athletesPerDiszi(2), 2);
    QCOMPARE(ReglementDB::athletesPerDiszi(3), 1);
    QCOMPARE(ReglementDB::athletesPerDiszi(5), 4);
    QCOMPARE(ReglementDB::athletesPerDiszi(7), 6);
    QCOMPARE(ReglementDB::athletesPerDiszi(9), 1);
    // The free form the editors and the import call gives the same answers.
    const int expected[] = { 1, 1, 2, 1, 4, 4, 6, 6, 1 };
    for (int diszi = 0; diszi <= 8; ++diszi)
        QCOMPARE(athletesPerDiszi(diszi), expected[diszi]);
}

void TestReglementDB::limits_data()
{
    // A row with edition 0 opens no file, so only the built-in limits answer.
    QTest::addColumn<int>("edition"); // 0: no file open
    QTest::addColumn<QStringList>("extra"); // statements changing the generated book
    QTest::addColumn<int>("diszi");
    QTest::addColumn<int>("ak");
    QTest::addColumn<int>("most");
    QTest::addColumn<int>("oneWheelMost");
    QTest::addColumn<int>("oneWheelFewest");

    const QStringList none;
    const QStringList noFigures { "DROP TABLE Figures;" };
    // Rows with no extra SQL read the Figures table of the generated book.
    QTest::newRow("file 1/5") << 2020 << none << 1 << 5 << 24 << 0 << 0;
    QTest::newRow("file 2/6") << 2020 << none << 2 << 6 << 21 << 14 << 5;
    QTest::newRow("file -1 falls back") << 2020 << none << 4 << 5 << 25 << 0 << 0;
    QTest::newRow("no row 2/5 new") << 2020 << none << 2 << 5 << 20 << 12 << 4;
    // With Figures dropped, discipline 2 falls back by edition: new books (2008 on) give 25/15/8
    // for class 6 and 20/12/4 for class 5; old books (2005, 2007) give 22/13/11 and 18/11/9. Every
    // other discipline gives 0 for both out-values.
    QTest::newRow("no table 2/6 new") << 2020 << noFigures << 2 << 6 << 25 << 15 << 8;
    QTest::newRow("no table 2/6 old") << 2005 << noFigures << 2 << 6 << 22 << 13 << 11;
    QTest::newRow("no table 2/5 old") << 2005 << noFigures << 2 << 5 << 18 << 11 << 9;
    QTest::newRow("no table 1/7 new") << 2020 << noFigures << 1 << 7 << 30 << 0 << 0;
    QTest::newRow("no table 1/3 old") << 2005 << noFigures << 1 << 3 << 22 << 0 << 0;
    QTest::newRow("no table 1/6 old") << 2005 << noFigures << 1 << 6 << 28 << 0 << 0;
    QTest::newRow("no table 6/2 new") << 2020 << noFigures << 6 << 2 << 25 << 0 << 0;
    QTest::newRow("no table 5/5 old") << 2005 << noFigures << 5 << 5 << 22 << 0 << 0;
    QTest::newRow("no table 7/6 old") << 2005 << noFigures << 7 << 6 << 25 << 0 << 0;
    QTest::newRow("no table 4/7 new") << 2020 << noFigures << 4 << 7 << 25 << 0 << 0;
    QTest::newRow("no table 5/0 new") << 2020 << noFigures << 5 << 0 << 25 << 0 << 0;
    QTest::newRow("no table 1/5 new") << 2020 << noFigures << 1 << 5 << 25 << 0 << 0;
    QTest::newRow("no table 6/6 old") << 2005 << noFigures << 6 << 6 << 25 << 0 << 0;
    QTest::newRow("no table 4/5 old") << 2005 << noFigures << 4 << 5 << 22 << 0 << 0;
    QTest::newRow("no table 2/6 edition 2008") << 2008 << noFigures << 2 << 6 << 25 << 15 << 8;
    QTest::newRow("no table 2/5 edition 2007") << 2007 << noFigures << 2 << 5 << 18 << 11 << 9;
    // Disciplines 8, 3 and 0 have no limit and give -1 whether or not the table exists.
    QTest::newRow("no table 8/6 new") << 2020 << noFigures << 8 << 6 << -1 << 0 << 0;
    QTest::newRow("discipline 3") << 2020 << noFigures << 3 << 5 << -1 << 0 << 0;
    QTest::newRow("discipline 0") << 2020 << none << 0 << 0 << -1 << 0 << 0;
    // A Figures table lacking the count columns answers 1/5 like a missing table, 25.
    QTest::newRow("two columns") << 2020
                                 << QStringList { "DROP TABLE Figures;",
                                        "CREATE TABLE Figures ( diszi VARCHAR(1), ak VARCHAR(1) );",
                                        "INSERT INTO Figures VALUES ('1', '5');" }
                                 << 1 << 5 << 25 << 0 << 0;
    QTest::newRow("no file 2/6") << 0 << none << 2 << 6 << 22 << 13 << 11;
}

void TestReglementDB::limits()
{
    QFETCH(int, edition);
    QFETCH(QStringList, extra);
    QFETCH(int, diszi);
    QFETCH(int, ak);
    ReglementDB db;
    if (edition != 0) {
        RuleBookOptions options;
        options.extraSql = extra;
        QVERIFY(openBook(db, QDate(edition, 1, 1), options));
    }
    // Seeded with -5, so a row expecting 0 proves the method writes the out-values even when it
    // has none.
    int oneWheelMost = -5;
    int oneWheelFewest = -5;
    QTEST(db.getMaxUebungen(diszi, ak, &oneWheelMost, &oneWheelFewest), "most");
    QTEST(oneWheelMost, "oneWheelMost");
    QTEST(oneWheelFewest, "oneWheelFewest");
    // The out-values are optional.
    QTEST(db.getMaxUebungen(diszi, ak), "most");
}

void TestReglementDB::countedLists()
{
    ReglementDB db;
    QVERIFY(openBook(db, QDate(2020, 1, 1)));
    // The 99 must go: the list is replaced, not appended to.
    QList<int> turns { 99 };
    // The count and the list length differ, 3 against two numbers, so callers must use the
    // returned count.
    QCOMPARE(db.getTurnsOnSpotList(turns, 1), 3);
    QCOMPARE(turns, (QList<int> { 1101, 1205 }));
    QCOMPARE(db.getTurnsOnSpotList(turns, 2), 2);
    QCOMPARE(turns, QList<int> { 2101 });
    // A discipline with no rows gives count 0 and an empty list.
    QCOMPARE(db.getTurnsOnSpotList(turns, 4), 0);
    QVERIFY(turns.isEmpty());

    // The prefilled 7001a is replaced by discipline 1's entries.
    QList<ACFigureId> separate { ACFigureId("7001a") };
    QCOMPARE(db.getSeparateList(separate, 1), 2);
    QCOMPARE(separate, QList<ACFigureId> { ACFigureId("1020a") });
    QCOMPARE(db.getSeparateList(separate, 2), 1);
    QCOMPARE(separate, QList<ACFigureId> { ACFigureId("2101aa") });
}

void TestReglementDB::countedListsKeepInvalidNumbersAndFail()
{
    ReglementDB db;
    RuleBookOptions options;
    // Last count row wins; an exercise that is no valid number stays as a null entry.
    options.extraSql = QStringList { "INSERT INTO einzeln VALUES ('1999X');", "INSERT INTO einzeln VALUES ('15');" };
    options.omitTables = QStringList { "Standdrehungen" };
    QVERIFY(openBook(db, QDate(2020, 1, 1), options));
    QList<ACFigureId> separate;
    // After the added rows the count is 5, and '1999X' stays in the list as a null ACFigureId
    // after 1020a.
    QCOMPARE(db.getSeparateList(separate, 1), 5);
    QCOMPARE(separate, (QList<ACFigureId> { ACFigureId("1020a"), ACFigureId() }));

    QList<int> turns;
    // Without the Standdrehungen table the query fails with -1 and a debug line naming the table.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("getTurnsOnSpotList failed: no such table: Standdrehungen"));
    QCOMPARE(db.getTurnsOnSpotList(turns, 1), -1);
}

void TestReglementDB::successors()
{
    ReglementDB db;
    RuleBookOptions options;
    options.extraSql = QStringList { "INSERT INTO Folgeuebungen VALUES ('1030a', NULL, 1031);" };
    QVERIFY(openBook(db, QDate(2020, 1, 1), options));
    // The prefilled passage is cleared before filling.
    QList<RestrictedPassage> passages { RestrictedPassage() };
    QVERIFY(db.getRestrictedPassagesList(passages, 1));
    QCOMPARE(passages.size(), 2);
    QCOMPARE(passages.at(0).number, ACFigureId("1017b"));
    QCOMPARE(passages.at(0).allowedNext, (QList<int> { 1018, 1020 }));
    // An empty cell reads as 0.
    QCOMPARE(passages.at(1).number, ACFigureId("1030a"));
    // 1030a's NULL first successor reads as 0, before 1031.
    QCOMPARE(passages.at(1).allowedNext, (QList<int> { 0, 1031 }));

    // A discipline with no passages succeeds with an empty list.
    QVERIFY(db.getRestrictedPassagesList(passages, 2));
    QVERIFY(passages.isEmpty());
}

void TestReglementDB::successorsSkipUnusableRows()
{
    {
        ReglementDB db;
        RuleBookOptions options;
        options.extraSql = QStringList { "INSERT INTO Folgeuebungen VALUES ('1017', 1018, 1020);",
            "INSERT INTO Folgeuebungen VALUES ('1040c', 1041, 1042);" };
        QVERIFY(openBook(db, QDate(2020, 1, 1), options));
        QList<RestrictedPassage> passages;
        QTest::ignoreMessage(QtWarningMsg, "getRestrictedPassagesList failed");
        // The row '1017' makes the query fail with a warning, yet the list still holds two
        // passages, ending with 1040c.
        QVERIFY(!db.getRestrictedPassagesList(passages, 1));
        QCOMPARE(passages.size(), 2);
        QCOMPARE(passages.at(1).number, ACFigureId("1040c"));
    }
    {
        // A table of numbers alone names no successors.
        ReglementDB db;
        RuleBookOptions options;
        options.omitTables = QStringList { "Folgeuebungen" };
        options.extraSql = QStringList { "CREATE TABLE Folgeuebungen ( Nr VARCHAR(8) );",
            "INSERT INTO Folgeuebungen VALUES ('1017b');" };
        QVERIFY(openBook(db, QDate(2020, 1, 1), options));
        QList<RestrictedPassage> passages;
        QTest::ignoreMessage(QtWarningMsg, "getRestrictedPassagesList failed");
        // Rows with no successor columns give failure and an empty list.
        QVERIFY(!db.getRestrictedPassagesList(passages, 1));
        QVERIFY(passages.isEmpty());
    }
    {
        ReglementDB db;
        RuleBookOptions options;
        options.omitTables = QStringList { "Folgeuebungen" };
        QVERIFY(openBook(db, QDate(2020, 1, 1), options));
        QList<RestrictedPassage> passages;
        // A missing table fails with a debug line, not the warning above.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("getRestrictedPassagesList failed: no such table"));
        QVERIFY(!db.getRestrictedPassagesList(passages, 1));
    }
}

void TestReglementDB::tacticalPoints()
{
    ReglementDB db;
    QVERIFY(openBook(db, QDate(2020, 1, 1)));
    TaktischInfo info;
    QVERIFY(db.getTaktisch(info, ACFigureId("1020a")));
    QCOMPARE(info.number, QString("1020a"));
    // 1020a has three tactical values, and its first Anzahl is 1.
    QCOMPARE(info.firstAnzahl, 1);
    QCOMPARE(info.ziffern, (QList<Punkte_t> { 50, 100, 140 }));

    // An exercise with no tactical rows still succeeds, with first Anzahl 0 and no values.
    QVERIFY(db.getTaktisch(info, ACFigureId("1001a")));
    QCOMPARE(info.number, QString("1001a"));
    QCOMPARE(info.firstAnzahl, 0);
    QVERIFY(info.ziffern.isEmpty());
}

void TestReglementDB::catalogue_data()
{
    QTest::addColumn<bool>("withFilter");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("discipline");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("exact");
    QTest::addColumn<QStringList>("numbers");

    const QStringList discipline1 { "1001a", "1001b", "1002a", "1017b", "1018a", "1020a", "1101a", "1205a" };
    // With no filter, every discipline's exercises come sorted by number.
    QTest::newRow("no filter") << false << "" << 0 << "" << 0.0 << 0.0 << 0.0
                               << (discipline1
                                      + QStringList { "2001a", "2002a", "2101aa", "2401a", "2402a", "2405a", "2410a",
                                          "4001a", "5001a", "6001a", "7001a" });
    QTest::newRow("discipline") << true << "" << 1 << "" << 0.0 << 0.0 << 0.0 << discipline1;
    QTest::newRow("discipline 9 matches nothing") << true << "" << 9 << "" << 0.0 << 0.0 << 0.0 << QStringList();
    // The prefix decides and discipline 2 is ignored, so discipline-1 numbers starting 100 are
    // returned.
    QTest::newRow("prefix wins") << true << "100" << 2 << "" << 0.0 << 0.0 << 0.0
                                 << QStringList { "1001a", "1001b", "1002a" };
    // "_" works as the SQL LIKE one-character wildcard, and discipline 0 sets no discipline limit,
    // so every number with 00 in places two and three matches.
    QTest::newRow("wildcard in prefix") << true << "_00" << 0 << "" << 0.0 << 0.0 << 0.0
                                        << QStringList { "1001a", "1001b", "1002a", "2001a", "2002a", "4001a", "5001a",
                                               "6001a", "7001a" };
    // A quote in the prefix matches nothing but does not break the query.
    QTest::newRow("quote in prefix") << true << "1'" << 0 << "" << 0.0 << 0.0 << 0.0 << QStringList();
    QTest::newRow("text") << true << "" << 2 << "kreis" << 0.0 << 0.0 << 0.0 << QStringList { "2001a", "2002a" };
    // Quotes inside the text match literally: 1017b's text is "Spirale 'Schnecke' einhändig".
    QTest::newRow("quoted text") << true << "" << 1 << "'Schnecke'" << 0.0 << 0.0 << 0.0 << QStringList { "1017b" };
    QTest::newRow("lone quote") << true << "1" << 0 << "'" << 0.0 << 0.0 << 0.0 << QStringList { "1017b" };
    // A text that would widen the SQL condition if pasted into the query matches nothing, so the
    // text is matched as a value.
    QTest::newRow("quote injection") << true << "" << 1 << "' OR 1=1 OR Text LIKE '" << 0.0 << 0.0 << 0.0
                                     << QStringList();
    // Bounds are inclusive: from 1.5 keeps 1001b (1.5) and drops 1001a (1.2), and between 2.0 and
    // 3.0 keeps 1002a.
    QTest::newRow("from") << true << "" << 1 << "" << 1.5 << 0.0 << 0.0
                          << QStringList { "1001b", "1002a", "1017b", "1018a", "1020a", "1101a", "1205a" };
    QTest::newRow("to") << true << "" << 1 << "" << 0.0 << 2.0 << 0.0 << QStringList { "1001a", "1001b", "1002a" };
    QTest::newRow("between") << true << "" << 1 << "" << 2.0 << 3.0 << 0.0
                             << QStringList { "1002a", "1018a", "1101a", "1205a" };
    // exactValue 2.0 overrides the 3.0 to 4.0 range, returning only 1002a.
    QTest::newRow("exact wins") << true << "" << 1 << "" << 3.0 << 4.0 << 2.0 << QStringList { "1002a" };
    QTest::newRow("text and value") << true << "" << 1 << "Spirale" << 3.0 << 0.0 << 0.0 << QStringList { "1017b" };
}

void TestReglementDB::catalogue()
{
    QFETCH(bool, withFilter);
    ACFigureFilter filter;
    QFETCH(QString, prefix);
    filter.numberPrefix = prefix;
    QFETCH(int, discipline);
    filter.discipline = discipline;
    QFETCH(QString, text);
    filter.textPart = text;
    QFETCH(double, from);
    filter.valueFrom = from;
    QFETCH(double, to);
    filter.valueTo = to;
    QFETCH(double, exact);
    filter.exactValue = exact;

    ReglementDB db;
    QVERIFY(openBook(db, QDate(2020, 1, 1)));
    ACFigureList list;
    // The prefilled entry shows that the list is replaced.
    list.append(ACFigure(ACFigureId("7001a"), "alt", 1.0));
    // On failure the error text becomes the message.
    QVERIFY2(db.getUebungen(list, withFilter ? &filter : nullptr), qPrintable(db.errorText()));
    QStringList numbers;
    for (const ACFigure &figure : qAsConst(list))
        numbers << figure.number.toString();
    QTEST(numbers, "numbers");
}

void TestReglementDB::catalogueRowContents()
{
    ReglementDB db;
    RuleBookOptions options;
    // 1300x has an empty text, and 13000 is no valid exercise number.
    options.extraSql = QStringList { "INSERT INTO uebungen VALUES ('1300x', '', 0.8);",
        "INSERT INTO uebungen VALUES ('13000', 'kaputt', 1.25);" };
    QVERIFY(openBook(db, QDate(2020, 1, 1), options));
    ACFigureFilter filter;
    filter.discipline = 1;
    ACFigureList list;
    // The empty text logs this exact debug line.
    QTest::ignoreMessage(QtDebugMsg, "1300x no data");
    QVERIFY(db.getUebungen(list, &filter));
    const int spiral = list.indexOf(ACFigureId("1017b"));
    QVERIFY(spiral >= 0);
    QCOMPARE(list.at(spiral).text, QString("Spirale 'Schnecke' einhändig"));
    QCOMPARE(list.at(spiral).value, 3.4);
    // Rows without valid number or text are still listed, sorted by Nr.
    QCOMPARE(list.size(), 10);
    const ACFigure &noNumber = list.at(list.size() - 2);
    // 13000 comes out as a null number but keeps its text and value.
    QCOMPARE(noNumber.number, ACFigureId());
    QCOMPARE(noNumber.text, QString("kaputt"));
    QCOMPARE(noNumber.value, 1.25);
    QCOMPARE(list.last().number, ACFigureId("1300x"));
    // 1300x keeps its number but is not valid without text.
    QVERIFY(!list.last().isValid());
}

void TestReglementDB::ageClassesMergeWithAllowances()
{
    ReglementDB db;
    QVERIFY(openBook(db, QDate(2020, 1, 1)));
    QList<Altersklasse> classes;
    // Discipline 4 with class 0 returns all three classes, each with that discipline's allowances:
    // none for class 1, one each for classes 2 and 3.
    db.getAltersklassen(classes, 4, 0);
    QCOMPARE(classes.size(), 3);
    QCOMPARE(classes.at(0).klasse, 1);
    QCOMPARE(classes.at(0).name, QString("Schüler"));
    QCOMPARE(classes.at(0).nameW, QString("Schülerinnen"));
    QVERIFY(classes.at(0).allowances.isEmpty());
    QCOMPARE(classes.at(1).klasse, 2);
    QCOMPARE(classes.at(1).ageFrom, 13);
    QCOMPARE(classes.at(1).ageTo, 18);
    QCOMPARE(classes.at(1).allowances, (QList<AgeAllowance> { { 2, 10, 12 } }));
    QCOMPARE(classes.at(2).klasse, 3);
    QCOMPARE(classes.at(2).name, QString("Elite Männer"));
    QCOMPARE(classes.at(2).ageFrom, 19);
    QCOMPARE(classes.at(2).ageTo, 99);
    QCOMPARE(classes.at(2).allowances, (QList<AgeAllowance> { { 1, 17, 18 } }));

    // Discipline 1 has no allowance rows, so the same three classes come back without allowances.
    db.getAltersklassen(classes, 1, 0);
    QCOMPARE(classes.size(), 3);
    for (const Altersklasse &klasse : qAsConst(classes))
        QVERIFY(klasse.allowances.isEmpty());

    // A non-zero class narrows the list to that class.
    db.getAltersklassen(classes, 4, 3);
    QCOMPARE(classes.size(), 1);
    QCOMPARE(classes.at(0).name, QString("Elite Männer"));
    QCOMPARE(classes.at(0).allowances.size(), 1);

    // Without discipline every row counts.
    db.getAltersklassen(classes, 0, 2);
    QCOMPARE(classes.size(), 1);
    QCOMPARE(classes.at(0).allowances, (QList<AgeAllowance> { { 2, 10, 12 } }));
}

void TestReglementDB::ageClassesFollowFileOrder()
{
    ReglementDB db;
    RuleBookOptions options;
    options.extraSql = QStringList { // A later plain row takes over range and names but keeps the allowances.
        "INSERT INTO Altersklassen VALUES ('2', 14, 17, '4', 0, 'Jugend', 'Jugend W');",
        // An allowance row that opens a class.
        "INSERT INTO Altersklassen VALUES ('6', 30, 40, '5', 1, 'Offen', 'Offen W');",
        "INSERT INTO Altersklassen VALUES ('9', 1, 2, '5', 0, 'Fremd', 'Fremd W');"
    };
    QVERIFY(openBook(db, QDate(2020, 1, 1), options));
    QList<Altersklasse> classes;
    // The later plain row replaces range and names, while the allowance from the earlier rows
    // stays.
    db.getAltersklassen(classes, 4, 2);
    QCOMPARE(classes.size(), 1);
    QCOMPARE(classes.at(0).ageFrom, 14);
    QCOMPARE(classes.at(0).ageTo, 17);
    QCOMPARE(classes.at(0).name, QString("Jugend"));
    QCOMPARE(classes.at(0).nameW, QString("Jugend W"));
    QCOMPARE(classes.at(0).allowances, (QList<AgeAllowance> { { 2, 10, 12 } }));

    // Discipline 5 adds two classes to the three. Class 6 exists only through its allowance row,
    // which takes 30-40 as its allowance; the row for '9' comes out with klasse 0 but keeps its
    // name.
    db.getAltersklassen(classes, 5, 0);
    QCOMPARE(classes.size(), 5);
    QCOMPARE(classes.at(3).klasse, 6);
    QCOMPARE(classes.at(3).ageFrom, 30);
    QCOMPARE(classes.at(3).allowances, (QList<AgeAllowance> { { 1, 30, 40 } }));
    QCOMPARE(classes.at(4).klasse, 0);
    QCOMPARE(classes.at(4).name, QString("Fremd"));
}

void TestReglementDB::categories()
{
    ReglementDB db;
    RuleBookOptions options;
    // A class 0 opening a discipline's list gives no category.
    options.extraSql = QStringList { "DELETE FROM Altersklassen WHERE diszi = '0';",
        "INSERT INTO Altersklassen VALUES ('9', 0, 0, '1', 0, 'Fremd', 'Fremd W');",
        "INSERT INTO Altersklassen VALUES ('1', 0, 12, '1', 0, 'Schüler', 'Schülerinnen');",
        "INSERT INTO Altersklassen VALUES ('2', 13, 18, '1', 0, 'Junioren', 'Juniorinnen');" };
    QVERIFY(openBook(db, QDate(2020, 1, 1), options));
    QList<TuvoDBString> catalogue;
    // The list holds entries for disciplines 1 and 4 only.
    db.getKategorien(catalogue);
    // Each class gives its female entry before its male one.
    QCOMPARE(names(catalogue).mid(0, 4),
        (QStringList { "41 1er Kunstrad Schülerinnen", "33 1er Kunstrad Schüler", "42 1er Kunstrad Juniorinnen",
            "34 1er Kunstrad Junioren" }));
    // Discipline 4 keeps its allowance rows only: classes 3 and 2 with empty names.
    QCOMPARE(names(catalogue).mid(4),
        (QStringList { "115 4er Kunstrad ", "107 4er Kunstrad ", "114 4er Kunstrad ", "106 4er Kunstrad " }));
    // Looked up by id, 42 is discipline 1's female name of class 2.
    QCOMPARE(db.getKategorieText(42), QString("1er Kunstrad Juniorinnen"));
    QCOMPARE(db.getKategorieText(1, 1, 2), QString("1er Kunstrad Junioren"));
    // Class 3 has no row in discipline 1, so the three-argument form returns an empty text.
    QCOMPARE(db.getKategorieText(1, 1, 3), QString());
    // Class 0 gives no category.
    QCOMPARE(db.getKategorieText(makeKategorie(1, 1, 0)), QString());
}

// The test class with Q_OBJECT is defined in this source file, so its moc output must be included
// here for the slots to be found.
ZELMO_TEST_MAIN(TestReglementDB)
#include "tst_ReglementDB.moc"
