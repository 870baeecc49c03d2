/*
 * Checks AddressDB, the layer over TuvoDB that keeps clubs (vereine), persons (sportler), names
 * (namen) and competitions (wettkampf). The tests cover setting up new files, upgrading old ones,
 * refusing other file types, one signal per successful write and none on a refused one, the club
 * delete guard, joining persons, portable person texts, and opening while another program reads or
 * writes. Each test opens its own file in one QTemporaryDir and removes it first, so no file
 * content carries over. SignalLog collects the layer's signals by meta-object lookup, DerivedDB
 * records removals made through an override, and ReadDuringCheck takes a reader lock in the middle
 * of the check.
 */
#include "ZelmoTest.h"

#include "LockedFile.h"
#include "SqlFailures.h"

#include "db/AddressDB.h"
#include "db/Club.h"
#include "db/Competition.h"
#include "db/ExpandedAthlete.h"
#include "db/Nations.h"
#include "db/TuvoDBString.h"
#include "db/TuvoProps.h"
#include "db/TuvoUtil.h"

#include <QFile>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

/** Records every change and remove signal of a layer, in the order of the signal list. */
class SignalLog
{
public:
    explicit SignalLog(AddressDB *db)
    {
        // Walks only the methods from methodOffset on, so only those AddressDB itself declares and
        // not those of TuvoDB. Of these, every signal whose name starts with "signal" gets a spy.
        const QMetaObject &meta = AddressDB::staticMetaObject;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            if (method.methodType() != QMetaMethod::Signal || !method.name().startsWith("signal"))
                continue;
            // The "2" prefix is what Qt's SIGNAL() macro puts before a signature, as the string
            // form of the QSignalSpy constructor expects.
            const QByteArray signature = QByteArray("2") + method.methodSignature();
            // QSignalSpy is a QObject and cannot be copied, so each spy is held by a unique_ptr.
            m_spies.emplace_back(new QSignalSpy(db, signature.constData()));
            m_names << QString::fromLatin1(method.name());
        }
    }

    // The tests expect 10: each changed or removed signal of clubs, persons, competitions, names
    // and name icons.
    int signalCount() const { return int(m_spies.size()); }

    /** "signalX(arg)" for every emission since the last call, then forgets them. */
    QStringList take()
    {
        QStringList emitted;
        for (size_t i = 0; i < m_spies.size(); ++i) {
            for (const QList<QVariant> &arguments : qAsConst(*m_spies[i])) {
                const QVariant &value = arguments.value(0);
                QString text;
                // A NameIcon argument prints as Name:ID, as in "XYZ:37"; any other argument prints
                // as an integer.
                if (value.canConvert<NameIcon>()) {
                    const NameIcon item = value.value<NameIcon>();
                    text = QStringLiteral("%1:%2").arg(item.Name).arg(item.ID);
                } else {
                    text = QString::number(value.toInt());
                }
                emitted << m_names.at(int(i)) + QLatin1Char('(') + text + QLatin1Char(')');
            }
            // Clearing after reading means the next take sees only emissions that come later.
            m_spies[i]->clear();
        }
        return emitted;
    }

private:
    std::vector<std::unique_ptr<QSignalSpy>> m_spies;
    QStringList m_names;
};

/** A layer above, to see that joinSportler removes through the most derived layer. */
class DerivedDB : public AddressDB
{
public:
    QList<int> removed;
    // Records the ID and then removes through AddressDB, so a test sees whether joinSportler calls
    // the most derived removeSportler.
    bool removeSportler(int id) override
    {
        removed << id;
        return AddressDB::removeSportler(id);
    }
};

/** A data file that another program takes right after the first look, while the layers check it. */
/** Another program starts reading the file while the layers check it. */
class ReadDuringCheck : public AddressDB
{
public:
    bool checkDB() override
    {
        // The lock is taken only on the first check, as reader stays set afterwards; readAtCheck
        // false turns it off for a reopen.
        if (readAtCheck && !reader)
            reader = std::make_unique<ReaderLock>(fileName());
        return AddressDB::checkDB();
    }

    bool readAtCheck = true;
    std::unique_ptr<ReaderLock> reader;
};

} // namespace

class tst_AddressDB : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Files live in one temporary directory shared by all tests of the object.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A set, because the order of getTables does not matter to the checks.
    static QSet<QString> tables(TuvoDB &db)
    {
        const QStringList list = db.getTables();
        return QSet<QString>(list.begin(), list.end());
    }

    // A master-data file as an older version left it: no namen, no wettkampf,
    // clubs without Nation and Logo, persons without the later columns.
    void writeOldFile(const QString &file, const QString &clubNationColumn = QString())
    {
        // The file is removed first so the plain TuvoDB creates it anew.
        QFile::remove(file);
        TuvoDB db;
        QVERIFY(db.open(file));
        // With AddressDB's magic the layer takes the file as its own and upgrades it instead of
        // refusing it.
        QVERIFY(db.setMagic(AddressDB::magic));
        QString clubs
            = QStringLiteral("CREATE TABLE vereine ( ID INTEGER PRIMARY KEY,Name VARCHAR(32),Verband VARCHAR(32),"
                             "Nummer VARCHAR(16),Fachwart VARCHAR(32),PLZ VARCHAR(10),Ort VARCHAR(32),"
                             "Str VARCHAR(32),Tel VARCHAR(32),Email VARCHAR(64),Fax VARCHAR(32)");
        // An extra column, such as a lower-case "nation", makes the later upgrade fail.
        if (!clubNationColumn.isEmpty())
            clubs += QLatin1Char(',') + clubNationColumn + QStringLiteral(" VARCHAR(4)");
        QVERIFY(db.exec(clubs + QStringLiteral(" );")));
        QVERIFY(db.exec("CREATE TABLE sportler ( Verein INTEGER,ID INTEGER PRIMARY KEY,Jahrgang INTEGER,"
                        "Lizense VARCHAR(12),Vorname VARCHAR(32),Nachname  VARCHAR(32),m_w CHAR,PLZ VARCHAR(10),"
                        "Ort VARCHAR(32),Str VARCHAR(32),Tel VARCHAR(32),Email VARCHAR(64) );"));
        QVERIFY(db.exec("INSERT INTO vereine (ID, Name) VALUES (1, 'RV Alt');"));
        QVERIFY(db.exec("INSERT INTO sportler (Verein, ID, Jahrgang, Vorname, Nachname, m_w) "
                        "VALUES (1, 1, 1987, 'Anna', 'Meier', 'w');"));
    }

    static QStringList columnNames(TuvoDB &db, const char *table)
    {
        QueryResult result;
        db.getColumns(table, result);
        return result.names;
    }

    static Club club(const QString &name)
    {
        Club c;
        c.setName(name);
        return c;
    }

    static Athlete person(const QString &name, int clubId, quint32 attributes = ATTRIBUTE_ATHLETE)
    {
        Athlete p;
        p.setName(name);
        p.Verein = clubId;
        p.Attributes = attributes;
        return p;
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // Every test starts with the same name format, which the portable texts and name checks
        // depend on.
        setNameFormat(0);
    }

    void newFileIsSetUp()
    {
        RecordingResponder responder;
        const QString file = path(QStringLiteral("new.db"));
        QFile::remove(file);
        AddressDB db;
        // newDB is emitted once for the open of a new file.
        QSignalSpy opened(&db, &TuvoDB::newDB);
        QVERIFY(db.open(file));
        QCOMPARE(opened.count(), 1);
        QCOMPARE(db.getMagic(), 940829);
        QCOMPARE(tables(db), (QSet<QString> { "Descriptor", "vereine", "sportler", "namen", "wettkampf" }));
        QCOMPARE(columnNames(db, "vereine").size(), 13);
        // Both column counts match the upgraded old file: 11 + 2 club columns and 12 + 5 person
        // columns.
        QCOMPARE(columnNames(db, "sportler").size(), 17);
        QCOMPARE(responder.count(), 0);
        QVERIFY(!db.isWriteProtected());
        // Opening it again finds nothing to do.
        QVERIFY(db.open(file));
        QCOMPARE(responder.count(), 0);
    }

    void oldFileGainsTablesAndColumns()
    {
        RecordingResponder responder;
        const QString file = path(QStringLiteral("old.db"));
        writeOldFile(file);
        AddressDB db;
        QVERIFY(db.open(file));
        QCOMPARE(db.getMagic(), 940829);
        QVERIFY(!db.isWriteProtected());
        QCOMPARE(tables(db), (QSet<QString> { "Descriptor", "vereine", "sportler", "namen", "wettkampf" }));
        QCOMPARE(columnNames(db, "vereine").mid(11), (QStringList { "Nation", "Logo" }));
        QCOMPARE(columnNames(db, "sportler").mid(12),
            (QStringList { "Nation", "Language", "POC", "EmergencyPhone", "Attributes" }));
        // The person table tells the user once that it now holds every kind of person.
        QCOMPARE(responder.count(), 1);
        Athlete anna;
        QVERIFY(db.getPerson(anna, 1));
        QCOMPARE(anna.Attributes, quint32(ATTRIBUTE_ATHLETE));
        // A birth year of 1987 in the old file reads as 1 January 1987.
        QCOMPARE(anna.birthDate, QDate(1987, 1, 1));
        Club old;
        QVERIFY(db.getVerein(old, 1));
        QCOMPARE(old.Name, QStringLiteral("RV Alt"));
    }

    void writeProtectedOldFileStaysUntouched()
    {
        RecordingResponder responder;
        const QString file = path(QStringLiteral("protected.db"));
        writeOldFile(file);
        QFile before(file);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();

        AddressDB db;
        // The second argument opens write-protected: nothing is upgraded, the tables stay as the
        // old file had them, yet clubs still read.
        QVERIFY(db.open(file, true));
        QVERIFY(db.isWriteProtected());
        QCOMPARE(tables(db), (QSet<QString> { "Descriptor", "vereine", "sportler" }));
        QCOMPARE(responder.count(), 0);
        TuvoDBList<Club> clubs;
        QVERIFY(db.getVereine(clubs));
        QCOMPARE(clubs.size(), 1);
        db.close();

        QVERIFY(before.open(QIODevice::ReadOnly));
        // The bytes after close equal those before, so the protected open wrote nothing.
        QCOMPARE(before.readAll(), bytes);
    }

    void otherFileTypesAreRefused_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("rule book") << QStringList { "CREATE TABLE Descriptor (  magic INTEGER, version VARCHAR(128),  "
                                                    "rdPasswd VARCHAR(16), wrPasswd VARCHAR(16) );",
            "INSERT INTO Descriptor VALUES (640925, '', '', '');" };
        QTest::newRow("entry list") << QStringList { "CREATE TABLE Descriptor (  magic INTEGER, version VARCHAR(128),  "
                                                     "rdPasswd VARCHAR(16), wrPasswd VARCHAR(16) );",
            "INSERT INTO Descriptor VALUES (640111, '', '', '');" };
        // A file with tables but no Descriptor is refused just as a file of another magic is.
        QTest::newRow("tables without descriptor") << QStringList { "CREATE TABLE other ( x INTEGER );" };
    }

    void otherFileTypesAreRefused()
    {
        QFETCH(QStringList, statements);
        const QString file = path(QStringLiteral("other.db"));
        QFile::remove(file);
        {
            TuvoDB plain;
            QVERIFY(plain.open(file));
            for (const QString &sql : statements)
                QVERIFY(plain.exec(sql));
        }
        RecordingResponder responder;
        AddressDB db;
        QSignalSpy opened(&db, &TuvoDB::newDB);
        // The refusal uses error code 8, closes the file and shows one critical box, though newDB
        // was still emitted once.
        QVERIFY(!db.open(file));
        QCOMPARE(db.errorText(), TuvoDB::errorText(8));
        QVERIFY(!db.isOpen());
        QCOMPARE(opened.count(), 1);
        QCOMPARE(responder.count(), 1);
        QCOMPARE(responder.last().icon, MessageBox::Critical);
        QVERIFY(responder.last().text.endsWith(TuvoDB::errorText(8)));
        // Nothing was added to the foreign file.
        TuvoDB plain;
        QVERIFY(plain.open(file));
        QVERIFY(!plain.tableExists(QStringLiteral("vereine")));
    }

    void failedUpgradeStopsAndProtectsTheFile()
    {
        announceSqlFailures();
        RecordingResponder responder;
        const QString file = path(QStringLiteral("broken.db"));
        // SQLite names ignore case: adding Nation beside "nation" fails.
        writeOldFile(file, QStringLiteral("nation"));
        AddressDB db;
        // A failed upgrade leaves the file open but write-protected and shows one critical box.
        QVERIFY(!db.open(file));
        QVERIFY(db.isOpen());
        QVERIFY(db.isWriteProtected());
        QVERIFY(db.errorText().contains(QStringLiteral("duplicate column")));
        // The steps after the failed one did not run: the persons were not upgraded.
        QVERIFY(!columnNames(db, "sportler").contains(QStringLiteral("Attributes")));
        QVERIFY(!columnNames(db, "vereine").contains(QStringLiteral("Logo")));
        QCOMPARE(responder.count(), 1);
        QCOMPARE(responder.last().icon, MessageBox::Critical);
    }

    void everyWriteSignalsOnceOnSuccess()
    {
        RecordingResponder responder;
        const QString file = path(QStringLiteral("signals.db"));
        QFile::remove(file);
        AddressDB db;
        QVERIFY(db.open(file));
        SignalLog log(&db);
        QCOMPARE(log.signalCount(), 10);

        Club c = club(QStringLiteral("RV Musterstadt"));
        // In a fresh file the first club gets ID 1, and the signal carries that ID.
        QCOMPARE(db.insertVerein(c), 1);
        QCOMPARE(log.take(), QStringList { "signalVereinChanged(1)" });
        c.Nation = QStringLiteral("GER");
        QVERIFY(db.updateVerein(c));
        QCOMPARE(log.take(), QStringList { "signalVereinChanged(1)" });

        Athlete p = person(QStringLiteral("Anna Meier"), 1);
        QCOMPARE(db.insertAthlete(p), 1);
        QCOMPARE(log.take(), QStringList { "signalSportlerChanged(1)" });
        p.setOrt(QStringLiteral("Ulm"));
        QVERIFY(db.updateAthlete(p));
        QCOMPARE(log.take(), QStringList { "signalSportlerChanged(1)" });

        Competition w;
        w.Name = QStringLiteral("Cup");
        QCOMPARE(db.insertWettkampf(w), 1);
        QCOMPARE(log.take(), QStringList { "signalWettkampfChanged(1)" });
        QVERIFY(db.updateCompetition(w));
        QCOMPARE(log.take(), QStringList { "signalWettkampfChanged(1)" });

        TuvoDBString name(QStringLiteral("Pokal"), 5);
        // insertName returns the new ID and also sets it on the given name.
        QCOMPARE(db.insertName(name), 1);
        QCOMPARE(name.id(), 1);
        QCOMPARE(log.take(), QStringList { "signalNameChanged(1)" });
        name.setText(QStringLiteral("Preis"));
        QVERIFY(db.updateName(name));
        QCOMPARE(log.take(), QStringList { "signalNameChanged(1)" });
        QVERIFY(db.removeName(1));
        QCOMPARE(log.take(), QStringList { "signalNameRemoved(1)" });

        // The code table is seeded on first use; the seed rows signal nothing.
        Nations nation;
        nation.setName(QStringLiteral("XYZ"));
        // The code table gets its seed rows on first use, so the new code takes ID 37 after them;
        // only the new row signals.
        QCOMPARE(db.insertNameIcon(nation), 37);
        QCOMPARE(log.take(), QStringList { "signalNameIconChanged(XYZ:37)" });
        nation.setLongName(QStringLiteral("Nowhere"));
        QVERIFY(db.updateNameIcon(nation));
        QCOMPARE(log.take(), QStringList { "signalNameIconChanged(XYZ:37)" });
        QVERIFY(db.removeNameIcon(nation));
        // Removing a name icon resets its ID to 0.
        QCOMPARE(nation.ID, 0);
        QCOMPARE(log.take(), QStringList { "signalNameIconRemoved(XYZ:37)" });

        QVERIFY(db.removeWettkampf(1));
        QCOMPARE(log.take(), QStringList { "signalWettkampfRemoved(1)" });
        QVERIFY(db.removeSportler(1));
        QCOMPARE(log.take(), QStringList { "signalSportlerRemoved(1)" });
        QVERIFY(db.removeVerein(1));
        QCOMPARE(log.take(), QStringList { "signalVereinRemoved(1)" });
        QCOMPARE(db.insertVerein(c), 1);
        log.take();
        QVERIFY(db.removeAllVereine());
        // removeAllVereine signals a single removal with ID 0 instead of one per club.
        QCOMPARE(log.take(), QStringList { "signalVereinRemoved(0)" });
        QCOMPARE(db.count("vereine"), 0);
    }

    void invalidIdsAreRefusedWithoutSignal()
    {
        const QString file = path(QStringLiteral("invalid.db"));
        QFile::remove(file);
        AddressDB db;
        QVERIFY(db.open(file));
        SignalLog log(&db);
        // Update errors carry the method name as a prefix; remove errors are the plain text.
        const QString invalid = TuvoDB::errorText(DB_INVALID_INDEX);

        Club c = club(QStringLiteral("RV"));
        QVERIFY(!db.updateVerein(c));
        QCOMPARE(db.errorText(), QStringLiteral("updateVerein(): ") + invalid);
        Athlete p = person(QStringLiteral("Anna Meier"), 0);
        QVERIFY(!db.updateAthlete(p));
        QCOMPARE(db.errorText(), QStringLiteral("updateAthlete(): ") + invalid);
        Competition w;
        QVERIFY(!db.updateCompetition(w));
        QCOMPARE(db.errorText(), QStringLiteral("updateCompetition(): ") + invalid);
        TuvoDBString name(QStringLiteral("x"), 0);
        QVERIFY(!db.updateName(name));
        QCOMPARE(db.errorText(), QStringLiteral("updateName(): ") + invalid);
        Nations nation;
        QVERIFY(!db.updateNameIcon(nation));
        // updateNameIcon reports only "failed", not the invalid-index text.
        QCOMPARE(db.errorText(), QStringLiteral("updateNameIcon(): failed"));
        // Resetting the error before each remove means its text cannot be left over from the call
        // before.
        db.setError(DB_OK);
        QVERIFY(!db.removeNameIcon(nation));
        QCOMPARE(db.errorText(), invalid);
        db.setError(DB_OK);
        QVERIFY(!db.removeSportler(0));
        QCOMPARE(db.errorText(), invalid);
        db.setError(DB_OK);
        QVERIFY(!db.removeVerein(0));
        QCOMPARE(db.errorText(), invalid);
        db.setError(DB_OK);
        QVERIFY(!db.removeWettkampf(0));
        QCOMPARE(db.errorText(), invalid);
        QCOMPARE(log.take(), QStringList());
    }

    void writesToAProtectedFileFailWithoutSignal()
    {
        RecordingResponder responder;
        const QString file = path(QStringLiteral("readonly.db"));
        QFile::remove(file);
        {
            AddressDB setup;
            QVERIFY(setup.open(file));
            Club c = club(QStringLiteral("RV"));
            QCOMPARE(setup.insertVerein(c), 1);
            Competition w;
            QCOMPARE(setup.insertWettkampf(w), 1);
            TuvoDBString name(QStringLiteral("x"), 0);
            QCOMPARE(setup.insertName(name), 1);
        }
        AddressDB db;
        QVERIFY(db.open(file, true));
        SignalLog log(&db);
        const QString protectedText = TuvoDB::errorText(DB_ACCESS_PROTECTED);

        Club c = club(QStringLiteral("RV 2"));
        // Inserts into a protected file return -1, while reads such as getVerein still work.
        QCOMPARE(db.insertVerein(c), -1);
        QVERIFY(db.getVerein(c, 1));
        QVERIFY(!db.updateVerein(c));
        QCOMPARE(db.errorText(), QStringLiteral("updateVerein(): ") + protectedText);
        Athlete p = person(QStringLiteral("Anna Meier"), 1);
        QCOMPARE(db.insertAthlete(p), -1);
        p.ID = 1;
        QVERIFY(!db.updateAthlete(p));
        QCOMPARE(db.errorText(), QStringLiteral("updateAthlete(): ") + protectedText);
        Competition w;
        QCOMPARE(db.insertWettkampf(w), -1);
        w.ID = 1;
        QVERIFY(!db.updateCompetition(w));
        QCOMPARE(db.errorText(), QStringLiteral("updateCompetition(): ") + protectedText);
        TuvoDBString name(QStringLiteral("y"), 0);
        QCOMPARE(db.insertName(name), -1);
        name.setId(1);
        QVERIFY(!db.updateName(name));
        QVERIFY(!db.removeName(1));
        Nations nation;
        nation.setName(QStringLiteral("XYZ"));
        QCOMPARE(db.insertNameIcon(nation), -1);
        nation.ID = 1;
        QVERIFY(!db.updateNameIcon(nation));
        QVERIFY(!db.removeNameIcon(nation));
        // A refused remove keeps the name icon's ID, unlike a successful one.
        QCOMPARE(nation.ID, 1);
        QVERIFY(!db.removeSportler(1));
        QCOMPARE(db.errorText(), protectedText);
        QVERIFY(!db.removeWettkampf(1));
        QVERIFY(!db.removeVerein(1));
        QVERIFY(!db.removeAllVereine());
        QCOMPARE(log.take(), QStringList());
        // No write got through: no signal came and the one club is still there.
        QCOMPARE(db.count("vereine"), 1);
    }

    void clubDeleteGuard()
    {
        RecordingResponder responder;
        const QString file = path(QStringLiteral("guard.db"));
        QFile::remove(file);
        AddressDB db;
        QVERIFY(db.open(file));
        Club used = club(QStringLiteral("RV Musterstadt"));
        Club free = club(QStringLiteral("TSV Neustadt"));
        const int usedId = db.insertVerein(used);
        const int freeId = db.insertVerein(free);
        // A commissaire is enough to keep the club.
        Athlete official = person(QStringLiteral("Otto Richter"), usedId, ATTRIBUTE_COMMISSAIRE);
        // A person with only the commissaire attribute still keeps the club from being deleted.
        const int officialId = db.insertAthlete(official);
        QVERIFY(officialId > 0);
        SignalLog log(&db);
        const QString guard = QStringLiteral("Dem Verein sind noch Sportler zugeordnet!");

        QVERIFY(!db.removeVerein(usedId));
        QCOMPARE(db.errorText(), guard);
        // removeAllVereine is refused with the same text while any club still has a person.
        QVERIFY(!db.removeAllVereine());
        QCOMPARE(db.errorText(), guard);
        QCOMPARE(db.count("vereine"), 2);
        QCOMPARE(log.take(), QStringList());

        QVERIFY(db.removeVerein(freeId));
        QCOMPARE(log.take(), QStringList { QStringLiteral("signalVereinRemoved(%1)").arg(freeId) });
        QVERIFY(db.removeSportler(officialId));
        log.take();
        // With the person gone, the club can be deleted.
        QVERIFY(db.removeVerein(usedId));
        QCOMPARE(db.count("vereine"), 0);
    }

    void clubDeleteRefusesIdsNoClubHas_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("zero") << 0;
        // Sheets name a joint start by the negative ID of one of its clubs.
        QTest::newRow("joint-start form") << -3;
    }

    void clubDeleteRefusesIdsNoClubHas()
    {
        QFETCH(int, id);
        RecordingResponder responder;
        const QString file = path(QStringLiteral("negative.db"));
        QFile::remove(file);
        AddressDB db;
        QVERIFY(db.open(file));
        Club c = club(QStringLiteral("RV Musterstadt"));
        QCOMPARE(db.insertVerein(c), 1);
        // A damaged file may even hold a row under such an ID: it stays too.
        QVERIFY(db.exec("INSERT INTO vereine (ID, Name) VALUES (-3, 'Alt');"));
        SignalLog log(&db);
        // Cleared so the error text seen afterwards comes from removeVerein itself.
        db.setError(DB_OK);
        QVERIFY(!db.removeVerein(id));
        QCOMPARE(db.errorText(), TuvoDB::errorText(DB_INVALID_INDEX));
        QCOMPARE(db.count("vereine"), 2);
        QCOMPARE(log.take(), QStringList());
        QCOMPARE(responder.count(), 0);
    }

    void clubDeleteRefusedWhenPersonsCannotBeCounted()
    {
        RecordingResponder responder;
        const QString file = path(QStringLiteral("guardfail.db"));
        QFile::remove(file);
        AddressDB db;
        QVERIFY(db.open(file));
        Club c = club(QStringLiteral("RV Musterstadt"));
        const int id = db.insertVerein(c);
        // Without the person table the guard cannot count, so both deletes are refused with
        // SQLite's error and the club stays.
        QVERIFY(db.exec("DROP TABLE sportler;"));
        SignalLog log(&db);
        QVERIFY(!db.removeVerein(id));
        QVERIFY(db.errorText().contains(QStringLiteral("no such table")));
        QVERIFY(!db.removeAllVereine());
        QVERIFY(db.errorText().contains(QStringLiteral("no such table")));
        QCOMPARE(db.count("vereine"), 1);
        QCOMPARE(log.take(), QStringList());
    }

    void joinSportler_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("joined");
        QTest::addColumn<int>("removed");
        // The smaller ID is kept and returned and the larger is removed, in either order of the
        // arguments.
        QTest::newRow("7 and 3") << 7 << 3 << 3 << true << 7;
        QTest::newRow("3 and 7") << 3 << 7 << 3 << true << 7;
        // The same ID twice, or an ID of 0, joins nothing; the answer is the non-zero ID, or 0.
        QTest::newRow("same") << 5 << 5 << 5 << false << 0;
        QTest::newRow("first none") << 0 << 4 << 4 << false << 0;
        QTest::newRow("second none") << 4 << 0 << 4 << false << 0;
        QTest::newRow("both none") << 0 << 0 << 0 << false << 0;
    }

    void joinSportler()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(int, answer);
        QFETCH(bool, joined);
        QFETCH(int, removed);
        RecordingResponder responder;
        const QString file = path(QStringLiteral("join.db"));
        QFile::remove(file);
        DerivedDB db;
        QVERIFY(db.open(file));
        // Persons 1 to 7 are inserted with a club of 0.
        for (int i = 1; i <= 7; ++i) {
            Athlete p = person(QStringLiteral("Anna Meier%1").arg(i), 0);
            QCOMPARE(db.insertAthlete(p), i);
        }
        // A join before leaves its flag set: every call decides anew.
        db.joinSportler(1, 2);
        QVERIFY(db.joined());
        SignalLog log(&db);
        db.removed.clear();

        QCOMPARE(db.joinSportler(a, b), answer);
        QCOMPARE(db.joined(), joined);
        if (removed) {
            // The removal went through DerivedDB's override and was signalled once, and the person
            // can no longer be read.
            QCOMPARE(db.removed, QList<int> { removed });
            QCOMPARE(log.take(), QStringList { QStringLiteral("signalSportlerRemoved(%1)").arg(removed) });
            Athlete gone;
            QVERIFY(!db.getPerson(gone, removed));
        } else {
            QVERIFY(db.removed.isEmpty());
            QCOMPARE(log.take(), QStringList());
        }
        QCOMPARE(db.count("sportler"), removed ? 5 : 6);
    }

    void portablePersonRoundTrip()
    {
        RecordingResponder responder;
        const QString file = path(QStringLiteral("portable.db"));
        QFile::remove(file);
        AddressDB db;
        QVERIFY(db.open(file));
        Club home = club(QStringLiteral("RV Musterstadt"));
        const int clubId = db.insertVerein(home);
        Club other = club(QStringLiteral("TSV Neustadt"));
        const int otherId = db.insertVerein(other);
        Athlete anna = person(QStringLiteral("Anna Lena Meier"), clubId);
        const int annaId = db.insertAthlete(anna);
        Athlete namesake = person(QStringLiteral("Anna Lena Meier"), otherId);
        // A namesake in another club must not make the text ambiguous.
        db.insertAthlete(namesake);

        const QString text = db.portablePerson(annaId);
        // The text is the formatted name and the club name, joined by a bar; a negative ID is the
        // club alone.
        QCOMPARE(text, QStringLiteral("Lena Meier, Anna|RV Musterstadt"));
        QCOMPARE(db.portablePersonId(text), annaId);
        QCOMPARE(db.portablePerson(-clubId), QStringLiteral("RV Musterstadt"));
        QCOMPARE(db.portablePersonId(QStringLiteral("RV Musterstadt")), -clubId);
        QCOMPARE(db.portablePerson(-99), QString());
        QCOMPARE(db.portablePersonId(QStringLiteral("Unbekannt")), 0);
        // An unknown person in a known club, or a text with three parts, names nobody.
        QCOMPARE(db.portablePersonId(QStringLiteral("Meier, Otto|RV Musterstadt")), 0);
        QCOMPARE(db.portablePersonId(QStringLiteral("a|b|c")), 0);

        // Two such persons in the club, or two such clubs: the text names nobody.
        Athlete twin = person(QStringLiteral("Anna Lena Meier"), clubId);
        db.insertAthlete(twin);
        // Two equal persons in one club, or two clubs of one name, give 0.
        QCOMPARE(db.portablePersonId(text), 0);
        Club copy = club(QStringLiteral("TSV Neustadt"));
        db.insertVerein(copy);
        QCOMPARE(db.portablePersonId(QStringLiteral("TSV Neustadt")), 0);
    }

    void portableTextWithAnEmptyPartNamesNobody_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("blank") << QStringLiteral("  ");
        QTest::newRow("no person") << QStringLiteral("|RV Musterstadt");
        QTest::newRow("no club") << QStringLiteral("Meier, Anna|");
        QTest::newRow("bar only") << QStringLiteral("|");
    }

    void portableTextWithAnEmptyPartNamesNobody()
    {
        // One club with one person: an empty part must not fall through to "all of them".
        QFETCH(QString, text);
        RecordingResponder responder;
        const QString file = path(QStringLiteral("portable-empty.db"));
        QFile::remove(file);
        AddressDB db;
        QVERIFY(db.open(file));
        Club home = club(QStringLiteral("RV Musterstadt"));
        const int clubId = db.insertVerein(home);
        Athlete anna = person(QStringLiteral("Anna Meier"), clubId);
        QVERIFY(db.insertAthlete(anna) > 0);
        // With one club and one person, an empty or blank part must give 0 and not match that
        // person.
        QCOMPARE(db.portablePersonId(text), 0);
        QCOMPARE(db.portablePerson(0), QString());
    }

    void personReadsWithClub()
    {
        RecordingResponder responder;
        const QString file = path(QStringLiteral("expanded.db"));
        QFile::remove(file);
        AddressDB db;
        QVERIFY(db.open(file));
        Club home = club(QStringLiteral("RV Musterstadt"));
        home.Verband = QStringLiteral("BAY");
        home.Nation = QStringLiteral("GER");
        home.contact.setName(QStringLiteral("Otto Kontakt"));
        home.contact.setEmail(QStringLiteral("o@k.de"));
        const int clubId = db.insertVerein(home);
        Athlete member = person(QStringLiteral("Anna Meier"), clubId);
        const int memberId = db.insertAthlete(member);
        Athlete loner = person(QStringLiteral("Bert Allein"), 0);
        const int lonerId = db.insertAthlete(loner);

        ExpandedAthlete expanded;
        // With a club, the club fields are filled from the club row.
        QVERIFY(db.getExpandedAthlete(expanded, memberId));
        QCOMPARE(expanded.Nachname, QStringLiteral("Meier"));
        QCOMPARE(expanded.clubName, QStringLiteral("RV Musterstadt"));
        QCOMPARE(expanded.clubVerband, QStringLiteral("BAY"));
        // A person without a club reads as false but still fills the person fields; an unknown ID
        // reads as false and leaves the record as it was.
        QVERIFY(!db.getExpandedAthlete(expanded, lonerId));
        QCOMPARE(expanded.Nachname, QStringLiteral("Allein"));
        QVERIFY(expanded.clubName.isEmpty());
        QVERIFY(!db.getExpandedAthlete(expanded, 999));
        QCOMPARE(expanded.Nachname, QStringLiteral("Allein"));

        Athlete contact;
        // A negative ID reads the club's contact as a person, with the club's ID and nation and
        // the contact attribute.
        QVERIFY(db.getPersonOrClubContact(contact, -clubId));
        QCOMPARE(contact.Nachname, QStringLiteral("Kontakt"));
        QCOMPARE(contact.Email, QStringLiteral("o@k.de"));
        QCOMPARE(contact.Verein, clubId);
        QCOMPARE(contact.Nation, QStringLiteral("GER"));
        QVERIFY(contact.Attributes & ATTRIBUTE_CONTACT);
        // ID 0 reads nothing; a positive ID reads the person.
        QVERIFY(!db.getPersonOrClubContact(contact, 0));
        QVERIFY(db.getPersonOrClubContact(contact, memberId));
        QCOMPARE(contact.Nachname, QStringLiteral("Meier"));
    }

    void personQueriesSelectByAttribute()
    {
        RecordingResponder responder;
        const QString file = path(QStringLiteral("kinds.db"));
        QFile::remove(file);
        AddressDB db;
        QVERIFY(db.open(file));
        Athlete athlete = person(QStringLiteral("Anna Athlet"), 0, ATTRIBUTE_ATHLETE);
        Athlete official = person(QStringLiteral("Otto Richter"), 0, ATTRIBUTE_COMMISSAIRE);
        Athlete coach = person(QStringLiteral("Rita Trainer"), 0, ATTRIBUTE_RESPONSIBLE);
        db.insertAthlete(athlete);
        db.insertAthlete(official);
        db.insertAthlete(coach);
        TuvoDBList<Athlete> list;
        // The athlete, commissaire and responsible queries each return only persons with their
        // attribute; getPersons returns all three.
        QVERIFY(db.getAthletes(list, nullptr, 1));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().Nachname, QStringLiteral("Athlet"));
        QVERIFY(db.getCommissaires(list));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().Nachname, QStringLiteral("Richter"));
        QVERIFY(db.getResponsibles(list));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().Nachname, QStringLiteral("Trainer"));
        QVERIFY(db.getPersons(list, nullptr, 1));
        QCOMPARE(list.size(), 3);
    }

    void competitionsThroughTheLayer()
    {
        const QString file = path(QStringLiteral("competitions.db"));
        QFile::remove(file);
        AddressDB db;
        QVERIFY(db.open(file));
        Competition dated;
        dated.Datum = QDate(2041, 7, 1);
        dated.Ort = QStringLiteral("Ulm");
        dated.Name = QStringLiteral("Cup");
        Competition undated;
        undated.Ort = QStringLiteral("Bonn");
        undated.Name = QStringLiteral("Open");
        const int datedId = db.insertWettkampf(dated);
        // The second competition gets a higher ID than the first.
        QVERIFY(db.insertWettkampf(undated) > datedId);
        Competition back;
        QVERIFY(db.getWettkampf(back, datedId));
        QCOMPARE(back.Datum, QDate(2041, 7, 1));
        Competition filter;
        filter.Ort = QStringLiteral("Bonn");
        TuvoDBList<Competition> list;
        // Filtering by Ort finds only Bonn, whose date stays invalid because none was set.
        QVERIFY(db.getWettkaempfe(list, &filter));
        QCOMPARE(list.size(), 1);
        QVERIFY(!list.first().Datum.isValid());
        QVERIFY(db.getWettkaempfe(list));
        QCOMPARE(list.size(), 2);
    }

    void namesAreSortedAndCleaned()
    {
        const QString file = path(QStringLiteral("names.db"));
        QFile::remove(file);
        AddressDB db;
        QVERIFY(db.open(file));
        TuvoDBString b(QStringLiteral("Bern \"Nord\""), 0);
        TuvoDBString a(QStringLiteral("Aachen"), 0);
        // IDs follow insertion order, while getNamen returns the names sorted by text.
        QCOMPARE(db.insertName(b), 1);
        QCOMPARE(db.insertName(a), 2);
        QList<TuvoDBString> list;
        QVERIFY(db.getNamen(list));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0), TuvoDBString(QStringLiteral("Aachen"), 2));
        // Double quotes are stored as single quotes.
        QCOMPARE(list.at(1), TuvoDBString(QStringLiteral("Bern 'Nord'"), 1));
        QVERIFY(db.exec("DROP TABLE namen;"));
        // Without the table the read fails and leaves the list empty.
        QVERIFY(!db.getNamen(list));
        QVERIFY(list.isEmpty());
    }

    void readerDuringTheCheckLeavesTheFileAlone_data()
    {
        QTest::addColumn<bool>("withData");
        QTest::newRow("new file") << false;
        QTest::newRow("data file") << true;
    }

    void readerDuringTheCheckLeavesTheFileAlone()
    {
        QFETCH(bool, withData);
        const QString file = path(withData ? QStringLiteral("held-data.ldb") : QStringLiteral("held-new.ldb"));
        QFile::remove(file);
        if (withData) {
            AddressDB writer;
            QVERIFY(writer.open(file));
            Club halle = club(QStringLiteral("RV Halle"));
            QVERIFY(writer.insertVerein(halle) > 0);
        } else {
            // An empty file with no tables, so the check has to set it up.
            QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        }
        const QByteArray before = bytesOf(file);
        // The start opens as work, with the usual wait; a short one keeps the test short.
        const UsualWait wait(50);

        RecordingResponder boxes;
        ReadDuringCheck db;
        bool opened = false;
        if (withData) {
            // A file the layers take as it is is only read: another program
            // that reads (a backup) delays nothing and the file stays as it was.
            {
                // The TuvoWork lives only for the open, so the rest of the test runs without it.
                const TuvoWork start(&db);
                opened = db.open(file);
            }
            QVERIFY(opened);
            // The reader really held the file during the check, yet the file opened without a box
            // or write protection.
            QVERIFY(db.reader && db.reader->held);
            QVERIFY(!db.isWriteProtected());
            QCOMPARE(boxes.count(), 0);
            QVERIFY(db.reader->release());
            // A file taken as it is is only read, so its bytes are unchanged.
            QCOMPARE(bytesOf(file), before);
        } else {
            // A new file is set up: the commit of what the check wrote waits for the reader and gives up.
            expectSqlFailure(QRegularExpression(QStringLiteral("^SQL FAILED: ' RELEASE check_layers; ':.*locked")));
            {
                const TuvoWork start(&db);
                opened = db.open(file);
            }
            // The commit of what the check wrote cannot get past the reader, so the open fails,
            // the file is closed and the failure is put down to another connection's lock, with no
            // box.
            QVERIFY(!opened);
            QVERIFY(db.reader && db.reader->held);
            QVERIFY(!db.isOpen());
            QVERIFY(db.failedOnOtherConnectionsLock());
            QCOMPARE(boxes.count(), 0);
            QVERIFY(db.reader->release());
            // The failed setup left the empty file as it was.
            QCOMPARE(bytesOf(file), before);
            db.readAtCheck = false;
            // Without the reader the same file now opens and is set up.
            QVERIFY(db.open(file));
        }
        QVERIFY(!db.isWriteProtected());
        // Either way the file ends up as a writable data file of AddressDB's magic.
        QCOMPARE(db.getMagic(), AddressDB::magic);
        TuvoDBList<Club> clubs;
        QVERIFY(db.getVereine(clubs));
        QCOMPARE(clubs.size(), withData ? 1 : 0);
    }

    void wrappersKeepTheLockBehindTheirWords_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::newRow("club") << QStringLiteral("updateVerein(): ");
        QTest::newRow("person") << QStringLiteral("updateAthlete(): ");
        QTest::newRow("competition") << QStringLiteral("updateCompetition(): ");
    }

    void wrappersKeepTheLockBehindTheirWords()
    {
        QFETCH(QString, prefix);
        const QString file = path(QStringLiteral("wrapped.ldb"));
        QFile::remove(file);
        AddressDB db;
        QVERIFY(db.open(file));
        Club halle = club(QStringLiteral("RV Halle"));
        QVERIFY(db.insertVerein(halle) > 0);
        Athlete anna = person(QStringLiteral("Anna Meier"), halle.ID);
        QVERIFY(db.insertAthlete(anna) > 0);
        Competition cup;
        cup.Name = QStringLiteral("Pokal");
        QVERIFY(db.insertWettkampf(cup) > 0);
        // A busy timeout of 0 makes a locked write fail at once instead of waiting.
        db.setConnectionBusyTimeout(0);

        // Another program writes: every write of this one meets its lock.
        ExclusiveLock lock(file);
        QVERIFY(lock.held);
        announceSqlFailures();
        bool stored = true;
        if (prefix.startsWith(QLatin1String("updateVerein")))
            stored = db.updateVerein(halle);
        else if (prefix.startsWith(QLatin1String("updateAthlete")))
            stored = db.updateAthlete(anna);
        else
            stored = db.updateCompetition(cup);
        QVERIFY(!stored);
        // The error text keeps the method's prefix and SQLite's "locked" text, and the failure is
        // put down to the other connection's lock.
        QVERIFY2(db.errorText().startsWith(prefix), qPrintable(db.errorText()));
        QVERIFY2(db.errorText().contains(QStringLiteral("locked")), qPrintable(db.errorText()));
        QVERIFY(db.failedOnOtherConnectionsLock());
    }
};

ZELMO_TEST_MAIN(tst_AddressDB)
#include "tst_AddressDB.moc"
