#ifndef HELPER_KEPTJUDGEMENTS_H
#define HELPER_KEPTJUDGEMENTS_H

#include "JudgingFile.h"
#include "LockedFile.h"
#include "db/TuvoWait.h"
#include "judging/JudgementScorer.h"
#include "judging/JudgingSession.h"
#include "judging/KeptJudgementFiles.h"
#include "judging/KeptJudgementStore.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <memory>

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

/** A judging file opened under a HeldFileWait, with the sheet "Kür 2026" of the judged exercises (0 when not open). */
struct HeldJudgingFile : private HeldFileWait, public JudgingFile
{
    const int sheet = ready ? addSheet(kSlots, 0, QStringLiteral("Kür 2026")) : 0;
};

/**
 * The first marks of a judgement that an end finds unstored: on the first
 * exercise an X, stored unless storedBefore is false, and then another program
 * holds the file whole. Its lock; null when the sheet was not loaded.
 */
inline std::unique_ptr<ExclusiveLock> storeAnXThenLock(Judging &judging, const QString &path, bool storedBefore)
{
    if (!judging.loaded)
        return nullptr;
    judging.session.stepUebung(true);
    std::unique_ptr<ExclusiveLock> lock;
    if (!storedBefore)
        lock = std::make_unique<ExclusiveLock>(path);
    judging.session.stepX(true);
    if (storedBefore)
        lock = std::make_unique<ExclusiveLock>(path);
    TuvoWait::newTurn();
    return lock;
}

/** A start of the store of kept judgements on the file, through to its end: its outcome. */
inline KeptJudgementStore::Outcome startStore(JudgingFile &data)
{
    KeptJudgementStore store(&data.file.db, nullptr);
    return store.start();
}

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
