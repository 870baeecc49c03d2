#ifndef HELPER_KEPTJUDGEMENTS_H
#define HELPER_KEPTJUDGEMENTS_H

#include "JudgingFile.h"
#include "judging/JudgementScorer.h"
#include "judging/JudgingSession.h"
#include "judging/KeptJudgementFiles.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

/** The exercises of the sheets judged, in the slots from the first. */
const QStringList kSlots { "1001a", "1001b", "1002a", "1018a", "1020a" };

/** A judging session on a sheet of the file, as the judging screen holds one. */
struct Judging
{
    /** A new judgement of the sheet, or the stored one with the ID. */
    explicit Judging(JudgingFile &data, int sheet, int judgementId = 0) : Judging(data, sheet, 0, 0, 0, judgementId) { }

    /** A jury's judgement of the sheet in a competition, under a start number. */
    Judging(JudgingFile &data, int sheet, Kampfgericht jury, int competition, int startnummer, int judgementId = 0)
        : session(&data.file.db, &data.book, jury, competition)
    {
        session.scorer()->setState(ACJudgementData::StateNew);
        loaded = session.load(sheet, startnummer, judgementId);
    }

    /** From the row the judge is on past the E row, and closed. */
    void close()
    {
        session.setCurrentRow(JudgementScorer::ERow);
        session.stepUebung(true);
        session.abschliessen();
    }

    JudgingSession session;
    bool loaded = false;
};

/** A new judgement of the sheet with an X on the first exercise, never stored, as an end keeps it. */
inline KeptJudgement newJudgementWithAnX(
    int sheet, const QString &starter, const QString &sheetName, int athlete, int startnummer = 0)
{
    KeptJudgement kept;
    kept.judgement.WbID = sheet;
    kept.judgement.State = ACJudgementData::StateRunning;
    kept.judgement.Startnummer = startnummer;
    kept.judgement.marks[1].X = 1;
    kept.judgement.AbzugAusf = 20;
    kept.starter = starter;
    kept.sheet = sheetName;
    kept.athletes = { athlete };
    return kept;
}

/** Anna Zeller's new judgement of the sheet "Kür 2026" with an X on the first exercise, kept at an end of the file. */
inline bool keepNewJudgement(JudgingFile &data, int sheet, int startnummer)
{
    return KeptJudgements::keep(data.file.path(), data.file.db.fileIdentity(),
        newJudgementWithAnX(
            sheet, QStringLiteral("Anna Zeller"), QStringLiteral("Kür 2026"), data.athlete, startnummer));
}

/** Removes the kept files that earlier rows left in the user's data and state folders of the test home. */
inline void removeKeptFilesOfTheHome()
{
    for (const QString &folder : { QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
             QDir::homePath() + QStringLiteral("/.qttest/state") }) {
        const QString kept = folder + QStringLiteral("/ViLo_Zelmo/pending-judgements");
        QFile::remove(kept);
        QDir(kept).removeRecursively();
    }
}

#endif
