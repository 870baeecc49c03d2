#ifndef HELPER_SHEETFIXTURE_H
#define HELPER_SHEETFIXTURE_H

#include "DataFile.h"
#include "ManualTime.h"
#include "db/MessageSeam.h"
#include "db/TuvoProps.h"
#include "helper_EditorFixture.h"
#include "rulebook/ReglementDB.h"
#include "sheets/ACCompetitorSheet.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

/**
 * The data of the scoring-sheet editor's tests: the editors' rule book, two
 * clubs, the women Anna and Vera of "RV Ost", Bernd of "RSV West", and the
 * pair "Team Ost" of Anna and Vera. A test class derives from it beside
 * QObject and calls setUpSheetData() in its initTestCase().
 */
struct SheetFixture
{
    /** Born 1 March 1990: an adult in every age class check. */
    static QDate adult() { return QDate(1990, 3, 1); }

    void setUpSheetData()
    {
        QVERIFY(m_file.opened);
        QString error;
        const QString bookFile = m_dir.filePath(QStringLiteral("book.ldb"));
        QVERIFY2(writeRuleBook(bookFile, QDate(2020, 1, 1), editorBookOptions(), &error), qPrintable(error));
        QVERIFY(m_book.open(bookFile, true));
        TuvoProps::instance()->setDB(&m_file.db);

        m_east = m_file.addClub(QStringLiteral("RV Ost"), QStringLiteral("BDR"));
        m_west = m_file.addClub(QStringLiteral("RSV West"), QStringLiteral("BDR"));
        m_anna = addPerson(QStringLiteral("Anna"), QStringLiteral("Zeller"), m_east, 2, QStringLiteral("10012345678"));
        m_vera = addPerson(QStringLiteral("Vera"), QStringLiteral("Vogt"), m_east, 2, QStringLiteral("10012345679"));
        m_bernd = addPerson(QStringLiteral("Bernd"), QStringLiteral("Adler"), m_west, 1, QStringLiteral("10012345680"));
        QVERIFY(m_east > 0 && m_west > 0 && m_anna > 0 && m_vera > 0 && m_bernd > 0);

        ACTeamData pair;
        pair.diszi = 2;
        pair.gender = 2;
        pair.addAthletes({ m_anna, m_vera });
        pair.setName(QStringLiteral("Team Ost"));
        m_team = m_file.db.insertTeam(pair);
        QVERIFY(m_team > 0);
    }

    int addPerson(const QString &first, const QString &last, int club, Geschlecht gender, const QString &licence)
    {
        Athlete person;
        person.setVorname(first);
        person.setNachname(last);
        person.Verein = club;
        person.Attributes = ATTRIBUTE_ATHLETE;
        person.Lizense = licence;
        person.birthDate = adult();
        person.gender = gender;
        return m_file.db.insertAthlete(person);
    }

    /** A singles sheet of Anna in discipline 1 with the exercises and their declared points, stored; its ID. */
    int storeSingles(const QStringList &exercises, const QString &name = QStringLiteral("Kür Anna Zeller"))
    {
        ACCompetitorData sheet = m_file.makeSheet(m_east, { m_anna }, 1, 2, 3, 0, name);
        for (int i = 0; i < exercises.size(); ++i)
            sheet.setFigure(i, exercises.at(i));
        ACCompetitorSheet context(&m_file.db, sheet, &m_book, Competition());
        sheet.setGiven(context.getAufgestellt());
        return m_file.db.insertACCompetitor(sheet);
    }

    /**
     * The cases of the joint-start box: discipline, a stored team, athletes
     * of two clubs; whether the box is enabled and checked.
     */
    static void addJointStartRows()
    {
        QTest::addColumn<int>("diszi");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("twoClubs");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("checked");

        QTest::newRow("stored team") << 2 << true << false << false << false;
        QTest::newRow("two clubs") << 2 << false << true << false << true;
        QTest::newRow("one club, pairs") << 2 << false << false << true << false;
        QTest::newRow("singles: no joint starts") << 1 << false << false << false << false;
    }

    /**
     * The sheet of a joint-start case, not stored: Anna alone in singles, in
     * pairs with Bernd of the other club or with Vera; a stored team is "Team Ost".
     */
    ACCompetitorData jointStartSheet(int diszi, bool stored, bool twoClubs)
    {
        QList<int> athletes { m_anna };
        if (diszi == 2)
            athletes << (twoClubs ? m_bernd : m_vera);
        ACCompetitorData sheet = m_file.makeSheet(m_east, athletes, diszi, 2, 3, 0, QStringLiteral("SG"));
        if (stored)
            sheet.team.ID = m_team;
        return sheet;
    }

    /**
     * The age classes offered for the athletes of a sheet (discipline,
     * athletes, gender), the one shown, and the gender that choosing another
     * class gives the sheet.
     */
    void addAgeClassRows() const
    {
        QTest::addColumn<int>("diszi");
        QTest::addColumn<QList<int>>("athletes");
        QTest::addColumn<int>("gender");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("chosenGender");

        const QList<int> women { m_anna, m_vera };
        const QStringList both { "Elite Frauen", "Elite Männer" };
        QTest::newRow("singles") << 1 << QList<int> { m_anna } << 2 << QStringList { "Elite Frauen" } << "Elite Frauen"
                                 << "Elite Frauen" << 2;
        QTest::newRow("women's pair may start open") << 2 << women << 2 << both << "Elite Frauen"
                                                     << "Elite Männer" << 1;
        QTest::newRow("women of six in the open class") << 6 << women << 1 << both << "Elite Männer"
                                                        << "Elite Frauen" << 2;
        QTest::newRow("mixed pair") << 2 << QList<int> { m_anna, m_bernd } << 1 << QStringList { "Elite Männer" }
                                    << "Elite Männer"
                                    << "Elite Männer" << 1;
    }

    /**
     * The questions of saving a sheet of an entry list: the stored sheet's
     * start number, declared points and name, the answers given, the
     * questions asked (their beginnings), whether it was saved and the name
     * shown then. Only the rows named in only, or all when it is empty.
     */
    static void addEntryListSaveRows(const QStringList &only = QStringList())
    {
        QTest::addColumn<int>("startNumber");
        QTest::addColumn<int>("storedGiven");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("nameAfter");

        const QString raised
            = QStringLiteral("Die aufgestellten Punkte wurden von <b>1,20</b> auf <b>3,20 erhöht!</b>");
        const QString rename
            = QStringLiteral("Der Name des Wertungsbogens sollte <b>den/die Sportlernamen</b> enthalten");
        const QString ok = QStringLiteral("Kür Anna Zeller");
        const QString other = QStringLiteral("Kür");
        const QList<int> none;
        const QList<int> yes { MessageBox::Yes };
        const QList<int> no { MessageBox::No };
        struct Row
        {
            const char *title;
            int startNumber;
            int storedGiven;
            QString name;
            QList<int> answers;
            QStringList asked;
            bool saved;
            QString nameAfter;
        };
        const Row rows[] = {
            { "no start number asks nothing", 0, 120, other, none, QStringList(), true, other },
            { "raised points, No", 7, 120, ok, no, QStringList { raised }, false, ok },
            { "raised points, Yes", 7, 120, ok, yes, QStringList { raised }, true, ok },
            { "raised from 0 asks nothing", 7, 0, ok, none, QStringList(), true, ok },
            { "name without athlete, Yes", 7, 0, other, yes, QStringList { rename }, false, "Anna Zeller" },
            { "name without athlete, No", 7, 0, other, no, QStringList { rename }, true, other },
        };
        for (const Row &r : rows) {
            if (only.isEmpty() || only.contains(QLatin1String(r.title)))
                QTest::newRow(r.title) << r.startNumber << r.storedGiven << r.name << r.answers << r.asked << r.saved
                                       << r.nameAfter;
        }
    }

    /**
     * Stores the sheet of an entry-list row (startNumber, storedGiven, name
     * of the current test's data) with its first exercise, its ID into id
     * (0 or less when refused); the sheet the import hands to the editor.
     */
    std::unique_ptr<ACCompetitorSheet> storeEntryListSheet(int &id)
    {
        QFETCH(int, startNumber);
        QFETCH(int, storedGiven);
        QFETCH(QString, name);
        // Start numbers come with the sheets of an entry list.
        ACCompetitorData entry = m_file.makeSheet(m_east, { m_anna }, 1, 2, 3, storedGiven, name);
        entry.setFigure(0, QStringLiteral("1001a"));
        entry.startNumber = startNumber;
        id = m_file.db.insertACCompetitor(entry);
        return std::make_unique<ACCompetitorSheet>(&m_file.db, entry, &m_book, Competition());
    }

    ManualTime m_time { 1000, QDateTime(QDate(2026, 6, 1), QTime(10, 0)) };
    DataFile m_file;
    QTemporaryDir m_dir;
    ReglementDB m_book;
    int m_east = 0;
    int m_west = 0;
    int m_anna = 0;
    int m_vera = 0;
    int m_bernd = 0;
    int m_team = 0;
};

#endif
