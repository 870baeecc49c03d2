#ifndef HELPER_TRAININGFILE_H
#define HELPER_TRAININGFILE_H

#include "DataFile.h"
#include "competition/ACJudgementData.h"
#include "db/TuvoProps.h"
#include "rulebook/ReglementDB.h"
#include "rulebookgen/RuleBookGenerator.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

/**
 * The data file of a club's training as the panel sees it, stored through
 * the layers beside a generated rule book (with one exercise text holding
 * double quotes): the pair Anna Berger / Clara Dorn, stored as the team
 * "Berger / Dorn", with three sheets of discipline 2 ("Kür 2025",
 * "Training", "Kür 2026", in this order), two
 * training judgements and one competition judgement on "Kür 2026", and
 * the single rider Emil Faber with one sheet of discipline 1. The property
 * store is attached to the file.
 */
class TrainingFile
{
public:
    TrainingFile()
    {
        RuleBookOptions options;
        options.extraSql << QStringLiteral("INSERT INTO uebungen VALUES ('2003a', 'Sitz \"Lenker\" vorne', 2.10);");
        const QString bookFile = file.dir.filePath(QStringLiteral("Reglement.ldb"));
        ok = file.opened && writeRuleBook(bookFile, QDate(2024, 1, 1), options) && book.open(bookFile, true);
        TuvoProps::instance()->setDB(&file.db);

        club = file.addClub(QStringLiteral("RV Musterstadt"));
        anna = file.addAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), club, 2, QDate(2008, 3, 1));
        clara = file.addAthlete(QStringLiteral("Clara"), QStringLiteral("Dorn"), club, 2, QDate(2009, 7, 12));
        emil = file.addAthlete(QStringLiteral("Emil"), QStringLiteral("Faber"), club, 1, QDate(2010, 1, 20));
        competition = file.addCompetition(QStringLiteral("Bezirksmeisterschaft"));

        ACTeamData team;
        team.diszi = 2;
        team.addAthletes({ anna, clara });
        team.setName(QStringLiteral("Berger / Dorn"));
        pair = file.db.insertTeam(team);

        kuer2025 = addSheet({ anna, clara }, 2, QStringLiteral("Kür 2025"), { QStringLiteral("2001a") });
        training = addSheet({ anna, clara }, 2, QStringLiteral("Training"), { QStringLiteral("2002a") });
        kuer2026 = addSheet({ anna, clara }, 2, QStringLiteral("Kür 2026"),
            { QStringLiteral("2001a"), QStringLiteral("2002a"), QStringLiteral("2003a") }, 1234);
        single = addSheet({ emil }, 1, QStringLiteral("Einer Kür"), { QStringLiteral("1001a") });

        ACJudgementData first;
        first.marks[0].X = 1;
        first.marks[1].X = 1;
        first.marks[1].taktCount = 2;
        first.marks[1].taktPoints = 40;
        first.marks[2].P = 50;
        first.marks[2].W = 1;
        first.marks[2].S = 1;
        first.marks[31].O = 1;
        first.AbzugAusf = 420;
        first.AbzugSchw = 130;
        first.times.total = 125;
        first.State = ACJudgementData::StateClosed;
        judgedFirst = addJudgement(first, kuer2026, 0, 0, firstStamp());

        ACJudgementData second;
        second.State = ACJudgementData::StateClosed;
        judgedSecond = addJudgement(second, kuer2026, 0, 0, secondStamp());

        ACJudgementData jury;
        jury.State = ACJudgementData::StateClosed;
        jury.AbzugAusf = 250;
        judgedInCompetition = addJudgement(jury, kuer2026, competition, 1, secondStamp().addSecs(3600));
        ok = ok && club > 0 && pair > 0 && anna > 0 && clara > 0 && emil > 0 && kuer2025 > 0 && training > 0
            && kuer2026 > 0 && single > 0 && judgedFirst > 0 && judgedSecond > 0 && judgedInCompetition > 0;
    }

    ~TrainingFile() { TuvoProps::instance()->setDB(nullptr); }

    Q_DISABLE_COPY(TrainingFile)

    static QDateTime firstStamp() { return QDateTime(QDate(2026, 3, 14), QTime(17, 5)); }
    static QDateTime secondStamp() { return QDateTime(QDate(2026, 3, 21), QTime(18, 30)); }

    /** A sheet of the club with the exercises from the first slot on and the declared points in hundredths. */
    int addSheet(const QList<int> &athletes, DISZIPLINART diszi, const QString &name, const QStringList &exercises,
        Punkte_t given = 0)
    {
        ACCompetitorData sheet = file.makeSheet(club, athletes, diszi, 2, 3, given, name);
        if (diszi == 2)
            sheet.team.ID = pair;
        for (int i = 0; i < exercises.size(); ++i)
            sheet.setFigure(i, exercises.at(i));
        return file.db.insertACCompetitor(sheet);
    }

    int addJudgement(ACJudgementData judgement, int wbId, int wettId, int jury, const QDateTime &stamp)
    {
        judgement.WbID = wbId;
        judgement.WettID = wettId;
        judgement.Gericht = jury;
        const int id = file.db.insertJudgement(judgement);
        if (id > 0)
            file.setTimeStamp(id, int(stamp.toSecsSinceEpoch()));
        return id;
    }

    DataFile file;
    ReglementDB book;
    bool ok = false;
    int club = 0;
    int anna = 0;
    int clara = 0;
    int emil = 0;
    int competition = 0;
    int pair = 0;
    int kuer2025 = 0;
    int training = 0;
    int kuer2026 = 0;
    int single = 0;
    int judgedFirst = 0;
    int judgedSecond = 0;
    int judgedInCompetition = 0;
};

#endif
