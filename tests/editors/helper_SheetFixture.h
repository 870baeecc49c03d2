#ifndef HELPER_SHEETFIXTURE_H
#define HELPER_SHEETFIXTURE_H

#include "DataFile.h"
#include "ManualTime.h"
#include "db/TuvoProps.h"
#include "helper_EditorFixture.h"
#include "rulebook/ReglementDB.h"
#include "sheets/ACCompetitorSheet.h"

#include <QTemporaryDir>
#include <QtTest>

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
