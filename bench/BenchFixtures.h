#ifndef BENCHFIXTURES_H
#define BENCHFIXTURES_H

#include "db/Athlete.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

/** A data file of stored persons and the incoming persons an import would look up in it. */
struct PersonFixture
{
    QString path;
    /** Stored persons, in the order they were written. */
    int stored = 0;
    /** The persons of the incoming entry list: a quarter of them near-copies of stored ones. */
    QList<Athlete> incoming;
};

/**
 * The data files the benchmarks run on, each made once per process through
 * the layers themselves, in a temporary folder that lives as long as the
 * process. Every generator uses a fixed seed, so two runs measure the same
 * files. A fixture that cannot be made answers null and leaves the reason in
 * error().
 */
class BenchFixtures
{
public:
    static BenchFixtures &instance();
    Q_DISABLE_COPY(BenchFixtures)

    /** A master-data file with that many stored athletes in 25 clubs. */
    const PersonFixture *persons(int stored);

    QString error() const { return m_error; }
    /** True while a data file is being made: its warnings are not those of a measurement. */
    static bool isMaking() { return s_making; }
    /** Removes the temporary folder with every file in it. */
    void release();

private:
    BenchFixtures() = default;
    bool makePersons(PersonFixture &fixture);
    bool fail(const QString &reason);

    static bool s_making;

    QTemporaryDir m_dir;
    QMap<int, PersonFixture> m_persons;
    QMap<QString, QString> m_failures;
    QString m_error;
};

#endif
