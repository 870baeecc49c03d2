#ifndef BENCHFIXTURES_H
#define BENCHFIXTURES_H

#include "RawSqlite.h"

#include "db/Athlete.h"

#include <QList>
#include <QMap>
#include <QPair>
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

/** A data file of training judgements, an equal number for every sheet. */
struct JudgementFixture
{
    QString path;
    int judgements = 0;
    /** The sheet IDs, in the order they were stored. */
    QList<int> sheetIds;
    /** A running judgement in the middle of the file, for the live store. */
    int runningId = 0;
};

/** A data file with one competition judged by three juries. */
struct CompetitionFixture
{
    QString path;
    int competitionId = 0;
    int sheets = 0;
    int judgements = 0;
};

/** The exercises of an entry list's sheets. */
enum class ListExercises {
    /** Each sheet a programme of its own. */
    Own,
    /** Every sheet of a discipline the same programme, as the set programmes of the lower classes. */
    Shared,
    /** No sheet any exercise. */
    None
};

/**
 * The entry-list import: a data file of stored clubs and persons, an entry
 * list to import into it, and the rows that import writes, for the floor to
 * write again.
 */
struct ImportFixture
{
    /** The data file before the import (the fixture's path names it); each run imports into a copy. */
    QString path;
    /** The "Meldung" document, written for the rule book's year. */
    QString entryList;
    QString ruleBook;
    int athletes = 0;
    int sheets = 0;
    ListExercises exercises = ListExercises::Own;
    /** How many of the file's athletes are stored persons already. */
    int storedAthletes = 0;
    /** The share of the athletes (in percent) that ask, or -1 for the usual list. */
    int askingPercent = -1;
    /** Per table, the statement that writes one row and the rows the import wrote (new or changed). */
    QList<QPair<QString, QList<RawRow>>> writtenRows;
};

/**
 * A club's data file after a large import: singles sheets of the discipline
 * the main window shows first, a sixth of the athletes with a second sheet,
 * beside a rule book.
 */
struct RereadFixture
{
    QString path;
    QString ruleBook;
    int sheets = 0;
    /** The entries the team list holds. */
    int teams = 0;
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
    /** A full data file with that many training judgements, ten for every sheet. */
    const JudgementFixture *judgements(int count);
    /** A full data file with one competition of that many sheets, each judged by three juries. */
    const CompetitionFixture *competition(int sheets);
    /**
     * An entry list of that many athletes (half as many sheets) for a file of 5,000 persons in 100 clubs. With
     * askingPercent from 0 to 100 instead: singles sheets only, that share of the athletes stored persons with a new
     * licence, each a question, spread evenly over the list.
     */
    const ImportFixture *import(int athletes, ListExercises exercises = ListExercises::Own, int askingPercent = -1);
    /** A data file of that many singles sheets, as an import leaves it. */
    const RereadFixture *reread(int sheets);

    /** The import fixtures' keys: the kind of exercises times this, plus the athletes. */
    static constexpr int importKindStep = 1000000;
    /** The import fixtures' keys: the share that asks, plus one, times this, plus the rest. */
    static constexpr int importAskingStep = 10000000;

    QString error() const { return m_error; }
    /** True while a data file is being made: its warnings are not those of a measurement. */
    static bool isMaking() { return s_making; }
    /** Removes the temporary folder with every file in it. */
    void release();

private:
    BenchFixtures() = default;
    /** The fixture under key, made on first use by maker; null when it cannot be made. */
    template<typename Fixture>
    const Fixture *fetch(
        QMap<int, Fixture> &made, int key, const char *what, bool (BenchFixtures::*maker)(Fixture &, int));
    bool makePersons(PersonFixture &fixture, int stored);
    bool makeJudgements(JudgementFixture &fixture, int count);
    bool makeCompetition(CompetitionFixture &fixture, int sheets);
    /** Defined with the import case's generators (ImportFixture.cpp); key: see import(). */
    bool makeImport(ImportFixture &fixture, int key);
    /** Defined with the re-read case (RereadCases.cpp). */
    bool makeReread(RereadFixture &fixture, int sheets);
    bool fail(const QString &reason);

    static bool s_making;

    QTemporaryDir m_dir;
    QMap<int, PersonFixture> m_persons;
    QMap<int, JudgementFixture> m_judgements;
    QMap<int, CompetitionFixture> m_competitions;
    QMap<int, ImportFixture> m_imports;
    QMap<int, RereadFixture> m_rereads;
    QMap<QString, QString> m_failures;
    QString m_error;
};

#endif
