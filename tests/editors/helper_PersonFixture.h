#ifndef HELPER_PERSONFIXTURE_H
#define HELPER_PERSONFIXTURE_H

#include "DataFile.h"
#include "db/AddressDB.h"
#include "db/Athlete.h"
#include "db/TuvoProps.h"

#include <QtTest>

#include <memory>

/** A complete athlete: every check passes. */
inline Athlete athlete(const QString &first, const QString &last, int club, quint32 attributes = ATTRIBUTE_ATHLETE)
{
    Athlete person;
    person.setVorname(first);
    person.setNachname(last);
    person.Verein = club;
    person.setNation(QStringLiteral("GER"));
    person.birthDate = QDate(2010, 4, 12);
    person.gender = 2;
    person.Lizense = QStringLiteral("10012345678");
    person.Attributes = attributes;
    return person;
}

/**
 * A fresh data file for each test of persons, the property store on it, with
 * the clubs "RV Musterstadt" (nation GER) and "RSV Beispiel". A test class
 * derives from it beside QObject and calls openPersonFile() in init() and
 * closePersonFile() in cleanup().
 */
struct PersonFile
{
    void openPersonFile()
    {
        m_file = std::make_unique<DataFile>();
        QVERIFY(m_file->opened);
        TuvoProps::instance()->setDB(&m_file->db);
        m_musterstadt = m_file->addClub(QStringLiteral("RV Musterstadt"), QString(), QStringLiteral("GER"));
        // A club without nation, so a person's own nation shows as it is.
        m_beispiel = m_file->addClub(QStringLiteral("RSV Beispiel"));
        QVERIFY(m_musterstadt > 0 && m_beispiel > 0);
    }

    void closePersonFile()
    {
        TuvoProps::instance()->setDB(nullptr);
        m_file.reset();
    }

    int store(Athlete person) { return m_file->db.insertAthlete(person); }

    /**
     * The file a checked person is searched in: with clubs, this file and the
     * person in "RSV Beispiel"; without, the empty file and no club.
     */
    AddressDB *fileForCheck(Athlete &person, bool withClubs, DataFile &empty)
    {
        person.Verein = withClubs ? m_beispiel : 0;
        return withClubs ? static_cast<AddressDB *>(&m_file->db) : &empty.db;
    }

    std::unique_ptr<DataFile> m_file;
    int m_musterstadt = 0;
    int m_beispiel = 0;
};

#endif
