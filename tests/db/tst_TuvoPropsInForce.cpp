#include "LockedFile.h"
#include "ManualTime.h"
#include "SqlFailures.h"
#include "ZelmoTest.h"

#include "db/TuvoDB.h"
#include "db/TuvoProps.h"
#include "db/TuvoSavepoint.h"
#include "db/TuvoUtil.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <functional>
#include <memory>

/**
 * The settings in force are the file's: while another program holds it, when
 * a caller's transaction ends, and whatever an older program stored.
 */
class TestTuvoPropsInForce : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void gettersNeverWaitOnAnotherProgram();
    void refusedSetterKeepsTheValueInForce();
    void fileHeldWhenAttachedIsReadOnceFree();
    void separatorOfARolledBackWriteIsNotKept();
    void writeInsideATransactionCountsAsItEnds_data();
    void writeInsideATransactionCountsAsItEnds();
    void keyOfAnOlderProgramInLatin1IsTheSameKey();
    void fileHeldAtTheAttachIsReadWithoutAnyWait();
    void tableOfAFileHeldAtTheAttachIsMadeOnceFree();
    void defaultLogoOfAHeldFileIsNotWaitedFor();
    void settingAnsweredAsStoredIsInTheFile_data();
    void settingAnsweredAsStoredIsInTheFile();
    void rolledBackWriteIsNotKeptAfterAReadInsideTheTransaction();
    void retryWaitsUntilNoTransactionIsOpen_data();
    void retryWaitsUntilNoTransactionIsOpen();
    void reopenedFileGetsItsSettingsTable();
    void gettersReadIsNotItsCallersLock();

private:
    int rowsFor(const QString &key);
    /** Attaches the settings to the file while another program holds it: true when they wait to be read. */
    bool attachWhileHeld();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TuvoDB> m_db;
};

bool TestTuvoPropsInForce::attachWhileHeld()
{
    ExclusiveLock lock(m_db->fileName());
    if (!lock.held)
        return false;
    TuvoProps::instance()->setDB(m_db.get());
    return TuvoProps::instance()->readPending();
}

void TestTuvoPropsInForce::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_db = std::make_unique<TuvoDB>();
    QVERIFY(m_db->open(m_dir->filePath(QStringLiteral("props.ldb")), false));
    TuvoProps::instance()->setDB(m_db.get());
}

void TestTuvoPropsInForce::cleanup()
{
    // The store outlives every test: detach it before its database goes away.
    TuvoProps::instance()->setDB(nullptr);
    m_db.reset();
    m_dir.reset();
}

int TestTuvoPropsInForce::rowsFor(const QString &key)
{
    return m_db->count("TuvoProps", QStringLiteral("WHERE key = %1").arg(sqlQuote(key)).toUtf8().constData());
}

void TestTuvoPropsInForce::gettersNeverWaitOnAnotherProgram()
{
    setDezimalTrenner('.');
    QVERIFY(TuvoProps::instance()->setString(TuvoProps::Style, QStringLiteral("Fusion")));
    // As the program's connection: a long wait for other programs' locks, so that a wait that must not happen is plain.
    m_db->setConnectionBusyTimeout(30000);
    ExclusiveLock lock(m_db->fileName());
    QVERIFY(lock.held);
    // A write that gave up on the lock moves the file's change count, as a refused judgement store does.
    {
        expectSqlFailure(QRegularExpression(QStringLiteral("^SQL FAILED: ")));
        QVERIFY(!m_db->exec("CREATE TABLE other (a INTEGER);"));
    }
    QVERIFY(m_db->failedOnLock());
    const QString reason = m_db->errorText();
    char separator = 0;
    QString style;
    int tooltip = 0;
    const qint64 took = millisecondsOf([&] {
        for (int i = 0; i < 100; ++i) {
            separator = getDezimalTrenner();
            style = TuvoProps::instance()->getString(TuvoProps::Style);
            tooltip = TuvoProps::instance()->getInt(TuvoProps::Tooltip);
        }
    });
    QVERIFY2(took < 3000, qPrintable(QString::number(took)));
    QCOMPARE(separator, '.');
    QCOMPARE(style, QStringLiteral("Fusion"));
    QCOMPARE(tooltip, 1);
    // Whoever reports the failure still finds its reason.
    QCOMPARE(m_db->errorText(), reason);
    QVERIFY(m_db->failedOnLock());
}

void TestTuvoPropsInForce::refusedSetterKeepsTheValueInForce()
{
    setDezimalTrenner('.');
    QVERIFY(TuvoProps::instance()->setInt("HEADER_CONTENT", 3));
    // Each setter may wait once, a short while; a second wait of the same setter would show.
    const int wait = 400;
    m_db->setConnectionBusyTimeout(wait);
    // A refused setter's write is logged, as every refused write is.
    announceSqlFailures();
    ExclusiveLock lock(m_db->fileName());
    QVERIFY(lock.held);
    const QList<std::function<bool()>> setters { [] { return setDezimalTrenner(';'); },
        [] { return TuvoProps::instance()->setInt("HEADER_CONTENT", 4); },
        [] { return TuvoProps::instance()->setValue("HEADER_CONTENT", nullptr); } };
    for (const auto &setter : setters) {
        bool stored = true;
        const qint64 took = millisecondsOf([&] { stored = setter(); });
        QVERIFY(!stored);
        QVERIFY(m_db->failedOnOtherConnectionsLock());
        QVERIFY2(took < 2 * wait - 50, qPrintable(QString::number(took)));
    }
    QCOMPARE(getDezimalTrenner(), '.');
    QCOMPARE(getHeaderContent(), 3);
    QVERIFY(lock.release());
    QCOMPARE(rowsFor(QStringLiteral("HEADER_CONTENT")), 1);
    TuvoProps::instance()->setDB(m_db.get());
    QCOMPARE(getDezimalTrenner(), '.');
    QCOMPARE(getHeaderContent(), 3);
}

void TestTuvoPropsInForce::fileHeldWhenAttachedIsReadOnceFree()
{
    setDezimalTrenner('.');
    TuvoProps::instance()->setDB(nullptr);
    m_db->setConnectionBusyTimeout(30000);
    {
        ExclusiveLock lock(m_db->fileName());
        QVERIFY(lock.held);
        // The attach waits no longer than a click may.
        const qint64 attaching = millisecondsOf([this] { TuvoProps::instance()->setDB(m_db.get()); });
        QVERIFY2(attaching < 3000, qPrintable(QString::number(attaching)));
        char separator = 0;
        const qint64 took = millisecondsOf([&separator] { separator = getDezimalTrenner(); });
        QVERIFY2(took < 3000, qPrintable(QString::number(took)));
        // Not read yet: the default, for now.
        QCOMPARE(separator, ',');
        QVERIFY(lock.release());
    }
    QCOMPARE(getDezimalTrenner(), '.');
}

void TestTuvoPropsInForce::separatorOfARolledBackWriteIsNotKept()
{
    setDezimalTrenner('.');
    QCOMPARE(getDezimalTrenner(), '.');
    QVERIFY(m_db->exec("BEGIN;"));
    setDezimalTrenner(';');
    QCOMPARE(getDezimalTrenner(), ';');
    QVERIFY(m_db->exec("ROLLBACK;"));
    QCOMPARE(getDezimalTrenner(), '.');
}

// How the caller's transaction around a setter ends, and what is in force afterwards.
enum CallerEnd {
    Committed,
    RolledBack,
    OuterSavepointRolledBack,
    InnerSavepointRolledBack,
    InnerReleasedOuterRolledBack
};

void TestTuvoPropsInForce::writeInsideATransactionCountsAsItEnds_data()
{
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("inForce");
    QTest::newRow("committed") << int(Committed) << ";";
    QTest::newRow("rolled back") << int(RolledBack) << ".";
    QTest::newRow("savepoint rolled back") << int(OuterSavepointRolledBack) << ".";
    // An import rolls back one record's savepoint and commits the rest.
    QTest::newRow("inner savepoint rolled back, the rest committed") << int(InnerSavepointRolledBack) << ".";
    QTest::newRow("inner savepoint released, the outer rolled back") << int(InnerReleasedOuterRolledBack) << ".";
}

void TestTuvoPropsInForce::writeInsideATransactionCountsAsItEnds()
{
    QFETCH(int, end);
    QFETCH(QString, inForce);
    setDezimalTrenner('.');
    {
        const CallerEnd how = CallerEnd(end);
        if (how == Committed || how == RolledBack)
            QVERIFY(m_db->exec("BEGIN;"));
        TuvoSavepoint outer(*m_db, "outer");
        QVERIFY(outer.isOpen());
        {
            TuvoSavepoint inner(*m_db, "inner");
            QVERIFY(inner.isOpen());
            QVERIFY(setDezimalTrenner(';'));
            QCOMPARE(getDezimalTrenner(), ';');
            if (how == InnerSavepointRolledBack)
                QVERIFY(inner.rollback());
            else
                QVERIFY(inner.commit());
        }
        if (how == OuterSavepointRolledBack || how == InnerReleasedOuterRolledBack)
            QVERIFY(outer.rollback());
        else
            QVERIFY(outer.commit());
        if (how == Committed)
            QVERIFY(m_db->exec("COMMIT;"));
        if (how == RolledBack)
            QVERIFY(m_db->exec("ROLLBACK;"));
    }
    QVERIFY(!m_db->inTransaction());
    // Another program takes the file at once: memory cannot read it again, it must know.
    ExclusiveLock lock(m_db->fileName());
    QVERIFY(lock.held);
    QCOMPARE(QString(QLatin1Char(getDezimalTrenner())), inForce);
    QVERIFY(lock.release());
    QueryResult stored;
    QVERIFY(m_db->select("SELECT value FROM TuvoProps WHERE key = 'DEZIMALSEPARATION';", stored));
    QCOMPARE(stored.rowCount(), 1);
    QCOMPARE(stored.value(0, 0), inForce);
}

void TestTuvoPropsInForce::keyOfAnOlderProgramInLatin1IsTheSameKey()
{
    // An older program stored the music key of "Größer" in Latin-1.
    const QByteArray latin1Key = QStringLiteral("music_Größer").toLatin1();
    const QByteArray utf8Key = TuvoProps::musicKey(QStringLiteral("Größer"));
    QVERIFY(latin1Key != utf8Key);
    {
        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open(m_db->fileName().toUtf8().constData(), &other), SQLITE_OK);
        sqlite3_stmt *insert = nullptr;
        QCOMPARE(sqlite3_prepare_v2(
                     other, "INSERT INTO TuvoProps (key, value) VALUES (?1, 'alt.mp3');", -1, &insert, nullptr),
            SQLITE_OK);
        sqlite3_bind_text(insert, 1, latin1Key.constData(), latin1Key.size(), SQLITE_TRANSIENT);
        QCOMPARE(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
        sqlite3_close(other);
    }
    TuvoProps *props = TuvoProps::instance();
    props->setDB(m_db.get());
    QCOMPARE(props->getString(utf8Key.constData()), QStringLiteral("alt.mp3"));

    QVERIFY(props->setString(utf8Key.constData(), QStringLiteral("neu.mp3")));
    QCOMPARE(props->getString(utf8Key.constData()), QStringLiteral("neu.mp3"));
    // One row of the key in the file, and the next start reads what memory says.
    QCOMPARE(m_db->count("TuvoProps"), 1);
    props->setDB(m_db.get());
    QCOMPARE(props->getString(utf8Key.constData()), QStringLiteral("neu.mp3"));

    QVERIFY(props->setValue(utf8Key.constData(), nullptr));
    QCOMPARE(m_db->count("TuvoProps"), 0);
    props->setDB(m_db.get());
    bool found = true;
    props->getString(utf8Key.constData(), nullptr, &found);
    QVERIFY(!found);
}

void TestTuvoPropsInForce::fileHeldAtTheAttachIsReadWithoutAnyWait()
{
    QVERIFY(setNameFormat(1));
    QVERIFY(TuvoProps::instance()->setInt(TuvoProps::WertungKeyMap, 1));
    TuvoProps::instance()->setDB(nullptr);
    setNameFormat(0);
    QVERIFY(!isSurnameFirst());
    // As the program: a long usual wait, so that a wait that must not happen is plain.
    const UsualWait usual(30000);
    m_db->setConnectionBusyTimeout(30000);
    ManualTime time;
    QSignalSpy read(TuvoProps::instance(), &TuvoProps::settingsRead);
    ExclusiveLock lock(m_db->fileName());
    QVERIFY(lock.held);
    const qint64 attaching = millisecondsOf([this] { TuvoProps::instance()->setDB(m_db.get()); });
    QVERIFY2(attaching < 3000, qPrintable(QString::number(attaching)));
    QVERIFY(TuvoProps::instance()->readPending());
    // While held, the defaults; the store tries again on its own, and never waits.
    const qint64 meanwhile = millisecondsOf([&time] { time.advance(600); });
    QVERIFY2(meanwhile < 1000, qPrintable(QString::number(meanwhile)));
    QCOMPARE(TuvoProps::instance()->getInt(TuvoProps::WertungKeyMap), 0);
    QCOMPARE(read.count(), 0);
    QVERIFY(lock.release());
    // Free again: read without a getter being asked, and told to whoever keeps a copy.
    time.advance(250);
    QCOMPARE(read.count(), 1);
    QVERIFY(!TuvoProps::instance()->readPending());
    QVERIFY(isSurnameFirst());
    QCOMPARE(TuvoProps::instance()->getInt(TuvoProps::WertungKeyMap), 1);
}

void TestTuvoPropsInForce::tableOfAFileHeldAtTheAttachIsMadeOnceFree()
{
    TuvoProps::instance()->setDB(nullptr);
    const UsualWait usual(30000);
    ManualTime time;
    TuvoDB fresh;
    QVERIFY(fresh.open(m_dir->filePath(QStringLiteral("fresh.ldb")), false));
    QVERIFY(!fresh.tableExists(QStringLiteral("TuvoProps")));
    QSignalSpy read(TuvoProps::instance(), &TuvoProps::settingsRead);
    {
        ExclusiveLock lock(fresh.fileName());
        QVERIFY(lock.held);
        const qint64 attaching = millisecondsOf([&fresh] { TuvoProps::instance()->setDB(&fresh); });
        QVERIFY2(attaching < 3000, qPrintable(QString::number(attaching)));
        // A choice of the user meanwhile is a click: refused within a click's wait, not the usual one.
        TuvoWait::newTurn();
        bool stored = true;
        const qint64 refused = millisecondsOf([&stored] { stored = setDezimalTrenner('.'); });
        QVERIFY(!stored);
        QVERIFY2(refused < 3000, qPrintable(QString::number(refused)));
        QVERIFY(lock.release());
    }
    time.advance(250);
    QCOMPARE(read.count(), 1);
    QVERIFY(fresh.tableExists(QStringLiteral("TuvoProps")));
    QVERIFY(setDezimalTrenner('.'));
    TuvoProps::instance()->setDB(&fresh);
    QCOMPARE(getDezimalTrenner(), '.');
    TuvoProps::instance()->setDB(nullptr);
}

void TestTuvoPropsInForce::defaultLogoOfAHeldFileIsNotWaitedFor()
{
    QImage logo(12, 8, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    QVERIFY(logo.save(QStringLiteral("logo_left.png")));
    const auto removeLogo = qScopeGuard([] { QFile::remove(QStringLiteral("logo_left.png")); });
    m_db->setConnectionBusyTimeout(30000);
    {
        ExclusiveLock lock(m_db->fileName());
        QVERIFY(lock.held);
        QImage shown;
        const qint64 took = millisecondsOf([&shown] {
            for (int i = 0; i < 3; ++i)
                shown = getHeaderLogo(0);
        });
        QVERIFY2(took < 3000, qPrintable(QString::number(took)));
        QCOMPARE(shown.size(), logo.size());
        QVERIFY(lock.release());
    }
    QCOMPARE(rowsFor(QStringLiteral("HEADER_LOGO_0")), 0);
    // Free again: the next call stores the default, once.
    QCOMPARE(getHeaderLogo(0).size(), logo.size());
    QCOMPARE(rowsFor(QStringLiteral("HEADER_LOGO_0")), 1);
}

namespace {

/** How often the user chooses the setting anew. */
const int kChoices = 12;

/** The setting's value as a connection of its own reads it, waiting long for another's write. */
QString valueInFile(const QString &path, const char *key)
{
    sqlite3 *reader = nullptr;
    QString value = QStringLiteral("(unread)");
    if (sqlite3_open(path.toUtf8().constData(), &reader) == SQLITE_OK) {
        sqlite3_busy_timeout(reader, 10000);
        sqlite3_stmt *query = nullptr;
        if (sqlite3_prepare_v2(reader, "SELECT value FROM TuvoProps WHERE key = ?1;", -1, &query, nullptr)
            == SQLITE_OK) {
            sqlite3_bind_text(query, 1, key, -1, SQLITE_TRANSIENT);
            value = sqlite3_step(query) == SQLITE_ROW
                ? QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query, 0)))
                : QStringLiteral("(none)");
        }
        sqlite3_finalize(query);
    }
    sqlite3_close(reader);
    return value;
}

} // namespace

void TestTuvoPropsInForce::settingAnsweredAsStoredIsInTheFile_data()
{
    QTest::addColumn<bool>("rewrittenMeanwhile");
    QTest::addColumn<bool>("keptByATrigger");
    QTest::addColumn<int>("refusals");
    // A sync tool writes the setting's row anew (same value, another row id)
    // just as the setter begins, and is done a moment later.
    QTest::newRow("row written anew by another program meanwhile") << true << false << 0;
    // A trigger of another tool leaves the row as it was: the write changes no row.
    QTest::newRow("write changes no row") << false << true << int(kChoices);
}

void TestTuvoPropsInForce::settingAnsweredAsStoredIsInTheFile()
{
    QFETCH(bool, rewrittenMeanwhile);
    QFETCH(bool, keptByATrigger);
    QFETCH(int, refusals);
    QVERIFY(TuvoProps::instance()->setInt(TuvoProps::HeaderContent, 0));
    if (keptByATrigger) {
        QVERIFY(m_db->exec("CREATE TRIGGER keepHeader BEFORE UPDATE ON TuvoProps WHEN old.key = 'HEADER_CONTENT' "
                           "BEGIN SELECT RAISE(IGNORE); END;"));
    }
    const QString path = m_db->fileName();
    int refused = 0;
    QStringList notInForce;
    for (int value = 1; value <= kChoices; ++value) {
        // Each choice is a click of its own.
        TuvoWait::newTurn();
        std::unique_ptr<BriefLock> rewrite;
        if (rewrittenMeanwhile) {
            rewrite = std::make_unique<BriefLock>(
                std::make_unique<OtherProgramLock>(path,
                    "BEGIN IMMEDIATE; INSERT INTO TuvoProps (key, value) SELECT key, value FROM TuvoProps "
                    "WHERE key = 'HEADER_CONTENT'; DELETE FROM TuvoProps WHERE key = 'HEADER_CONTENT' AND rowid "
                    "< (SELECT max(rowid) FROM TuvoProps WHERE key = 'HEADER_CONTENT');",
                    "COMMIT;"),
                100);
            QVERIFY(rewrite->taken());
        }
        if (!TuvoProps::instance()->setInt(TuvoProps::HeaderContent, value))
            ++refused;
        rewrite.reset();
        // What the program answers from now on is what the file holds, as another program reads it.
        const QString inForce = QString::number(getHeaderContent());
        const QString inFile = valueInFile(path, "HEADER_CONTENT");
        if (inForce != inFile)
            notInForce << QStringLiteral("%1 in force, %2 in the file").arg(inForce, inFile);
    }
    QVERIFY2(notInForce.isEmpty(), qPrintable(notInForce.join(QLatin1String("; "))));
    QCOMPARE(refused, refusals);
    QCOMPARE(rowsFor(QStringLiteral("HEADER_CONTENT")), 1);
}

void TestTuvoPropsInForce::rolledBackWriteIsNotKeptAfterAReadInsideTheTransaction()
{
    QVERIFY(setDezimalTrenner('.'));
    TuvoProps::instance()->setDB(nullptr);
    ManualTime time;
    // The settings are not read at the attach: another program holds the file.
    QVERIFY(attachWhileHeld());
    {
        TuvoSavepoint caller(*m_db, "caller");
        QVERIFY(caller.isOpen());
        QVERIFY(setDezimalTrenner(';'));
        // A getter reads the table inside the caller's transaction.
        QCOMPARE(getDezimalTrenner(), ';');
        QVERIFY(caller.rollback());
    }
    // Another program takes the file at once: memory must know the write is gone.
    ExclusiveLock lock(m_db->fileName());
    QVERIFY(lock.held);
    QVERIFY(getDezimalTrenner() != ';');
    QVERIFY(lock.release());
    time.advance(250);
    QCOMPARE(getDezimalTrenner(), '.');
}

void TestTuvoPropsInForce::retryWaitsUntilNoTransactionIsOpen_data()
{
    QTest::addColumn<bool>("withTable");
    QTest::newRow("settings to read") << true;
    QTest::newRow("table to make") << false;
}

void TestTuvoPropsInForce::retryWaitsUntilNoTransactionIsOpen()
{
    QFETCH(bool, withTable);
    QVERIFY(setDezimalTrenner('.'));
    TuvoProps::instance()->setDB(nullptr);
    if (!withTable)
        QVERIFY(m_db->exec("DROP TABLE TuvoProps;"));
    ManualTime time;
    QSignalSpy read(TuvoProps::instance(), &TuvoProps::settingsRead);
    QVERIFY(attachWhileHeld());
    {
        // A caller's transaction is open while the event loop runs (a question of an import).
        TuvoSavepoint caller(*m_db, "caller");
        QVERIFY(caller.isOpen());
        QVERIFY(m_db->exec("CREATE TABLE callers (a INTEGER);"));
        time.advance(1000);
        // Nothing read inside it is announced, nothing made inside it.
        QCOMPARE(read.count(), 0);
        QVERIFY(TuvoProps::instance()->readPending());
        QCOMPARE(m_db->tableExists(QStringLiteral("TuvoProps")), withTable);
        QVERIFY(caller.rollback());
    }
    time.advance(250);
    QCOMPARE(read.count(), 1);
    QVERIFY(!TuvoProps::instance()->readPending());
    QVERIFY(m_db->tableExists(QStringLiteral("TuvoProps")));
    QCOMPARE(getDezimalTrenner(), withTable ? '.' : ',');
    QVERIFY(setDezimalTrenner(';'));
    QCOMPARE(rowsFor(QStringLiteral("DEZIMALSEPARATION")), 1);
}

void TestTuvoPropsInForce::reopenedFileGetsItsSettingsTable()
{
    QVERIFY(setDezimalTrenner('.'));
    // The same object opens a file without the settings table.
    QVERIFY(m_db->open(m_dir->filePath(QStringLiteral("other.ldb")), false));
    QVERIFY(m_db->tableExists(QStringLiteral("TuvoProps")));
    QCOMPARE(getDezimalTrenner(), ',');
    QVERIFY(setDezimalTrenner(';'));
    QCOMPARE(rowsFor(QStringLiteral("DEZIMALSEPARATION")), 1);
}

void TestTuvoPropsInForce::gettersReadIsNotItsCallersLock()
{
    QVERIFY(setNameFormat(1));
    TuvoProps::instance()->setDB(nullptr);
    const UsualWait usual(30000);
    m_db->setConnectionBusyTimeout(30000);
    ManualTime time;
    {
        ExclusiveLock lock(m_db->fileName());
        QVERIFY(lock.held);
        TuvoProps::instance()->setDB(m_db.get());
    }
    QVERIFY(TuvoProps::instance()->readPending());
    // A save that reads a setting while another program holds the file for a moment.
    const TuvoWork save(m_db.get());
    {
        ExclusiveLock moment(m_db->fileName());
        QVERIFY(moment.held);
        const qint64 took = millisecondsOf([] { getNameFormat(); });
        QVERIFY2(took < 1000, qPrintable(QString::number(took)));
    }
    // The getter's read on the side is not the save's: the save met no lock and still waits as work does.
    QVERIFY(!save.metLock());
    QVERIFY(m_db->waitInForce() > 20000);
    BriefLock other(m_db->fileName(), 300);
    QVERIFY(other.taken());
    QVERIFY(m_db->exec("CREATE TABLE saved (a INTEGER);"));
    QVERIFY(!save.metLock());
}

ZELMO_TEST_MAIN(TestTuvoPropsInForce)
#include "tst_TuvoPropsInForce.moc"
