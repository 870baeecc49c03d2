#ifndef JUDGINGFILE_H
#define JUDGINGFILE_H

#include "DataFile.h"
#include "LockedFile.h"
#include "rulebook/ReglementDB.h"
#include "rulebookgen/RuleBookGenerator.h"

#include <QDate>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

/**
 * What a judging screen needs: a data file with a club and an athlete, a
 * generated rule book opened read-only, and sheets stored with the given
 * exercise slots. Exercises of the generated book: 1001a 1.20, 1001b 1.50,
 * 1002a 2.00, 1018a 2.50, 1020a 4.10 (tactical levels 0.50, 1.00, 1.40),
 * 1101a 2.30, 1205a 3.00.
 */
class JudgingFile
{
public:
    explicit JudgingFile(const QString &dataPath = QString()) : file(dataPath)
    {
        QString error;
        const QString bookFile = bookDir.filePath(QStringLiteral("Reglement.ldb"));
        ready = file.opened && writeRuleBook(bookFile, QDate(2020, 1, 1), RuleBookOptions(), &error)
            && book.open(bookFile, true);
        club = file.addClub(QStringLiteral("RV Musterstadt"));
        athlete = file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Zeller"), club, 2, QDate(1990, 4, 4));
        ready = ready && club > 0 && athlete > 0;
    }
    Q_DISABLE_COPY(JudgingFile)

    /** A single's sheet of the athlete with the exercises in the slots from the first; "" leaves a slot empty. */
    int addSheet(const QStringList &exercises, Punkte_t given = 0, const QString &name = QStringLiteral("Kür"))
    {
        ACCompetitorData sheet = file.makeSheet(club, { athlete }, 1, 2, 3, given, name);
        for (int i = 0; i < exercises.size(); ++i)
            sheet.setFigure(i, exercises.at(i));
        return file.db.insertACCompetitor(sheet);
    }

    /** The one stored judgement's column, -1 when there is not exactly one judgement with the ID. */
    int storedInt(const QString &column, int judgementId)
    {
        const QStringList values
            = file.column(QStringLiteral("SELECT %1 FROM wertung WHERE ID = %2;").arg(column).arg(judgementId));
        return values.size() == 1 ? values.first().toInt() : -1;
    }

    DataFile file;
    QTemporaryDir bookDir;
    ReglementDB book;
    int club = 0;
    int athlete = 0;
    bool ready = false;
};

/** A data file whose connection gives up at once, without waiting, when another one holds the write lock. */
inline std::unique_ptr<JudgingFile> impatientFile()
{
    const int previous = TuvoDB::busyTimeout();
    TuvoDB::setBusyTimeout(0);
    auto data = std::make_unique<JudgingFile>();
    TuvoDB::setBusyTimeout(previous);
    return data;
}

/**
 * A second copy of the program that holds the file's write lock until
 * released: a connection of another process, none of this program's.
 */
struct WriteLock : OtherProgramLock
{
    explicit WriteLock(const QString &path) : OtherProgramLock(path, "BEGIN IMMEDIATE;", "ROLLBACK;") { }
};

#endif
