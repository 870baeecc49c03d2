/*
 * Tests TrainingPanelSession against a TrainingFile fixture that provides a data-file database and
 * a rule book. The areas covered are choosing a sheet by ID, deciding whether the editor opens a
 * copy, building an ACCompetitorSheet from the judgements that still exist, and storing the key
 * map through TuvoProps. It also covers storing and playing music per team, the print form and the
 * export choices. Several tests hold the data file or the rule book with an ExclusiveLock and time
 * the call with millisecondsOf, so that a refused read or write is told apart from an absent one
 * and any wait would show. Music files are set and read through static members keyed by the team
 * text, and played through a RecordingSound that captures each request.
 */
#include "ZelmoTest.h"
#include "helper_TrainingFile.h"

#include "LockedFile.h"
#include "RecordingSound.h"
#include "SqlFailures.h"
#include "app/TrainingPanelSession.h"
#include "competition/WertungListeDB.h"
#include "sheets/ACCompetitorSheet.h"

#include <QSignalSpy>

namespace {

/** A file chooser as the panel hands it to the session: records where it started and answers. */
struct Chooser
{
    // Returned by every call of the chooser; an empty answer acts as cancelling, which makes
    // switchMusic return false and forget the stored file.
    QString answer;
    // Each path the chooser was started at, in call order; tests compare its size to count how
    // often the session asked.
    QStringList startedAt;

    // The lambda captures this, so the Chooser must outlive every call of the returned function.
    std::function<QString(const QString &)> function()
    {
        return [this](const QString &stored) {
            startedAt.append(stored);
            return answer;
        };
    }
};

// The same text is the key in setMusicFile, musicFile, teamChosen, switchMusic and routineStarted.
const QString pairText = QStringLiteral("Berger / Dorn");

} // namespace

class tst_TrainingPanelSession : public QObject
{
    Q_OBJECT

private slots:
    void sheetIsChosenByItsId_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("points");
        // Expected points are the sheet's given value written with two decimals and a comma:
        // kuer2026 has given 1234, shown as "12,34".
        QTest::newRow("judged sheet") << QStringLiteral("kuer2026") << true << QStringLiteral("12,34");
        QTest::newRow("sheet without points") << QStringLiteral("training") << true << QStringLiteral("0,00");
        // ID 0 and ID 99999, which the test relies on no sheet having, both fail to load, and the
        // declared points are then an empty string.
        QTest::newRow("no sheet") << QStringLiteral("none") << false << QString();
        QTest::newRow("unknown ID") << QStringLiteral("unknown") << false << QString();
    }

    void sheetIsChosenByItsId()
    {
        QFETCH(QString, sheet);
        QFETCH(bool, loads);
        QFETCH(QString, points);
        TrainingFile data;
        QVERIFY(data.ok);
        const QHash<QString, int> ids { { QStringLiteral("kuer2026"), data.kuer2026 },
            { QStringLiteral("training"), data.training }, { QStringLiteral("none"), 0 },
            { QStringLiteral("unknown"), 99999 } };
        TrainingPanelSession session(&data.file.db, &data.book);
        // A sheet chosen before is given up when the next one does not load.
        QVERIFY(session.chooseSheet(data.single));

        // A sheet that is absent, unlike one whose read is refused (see
        // readsTheFileRefusesChangeNothing), drops the sheet chosen before, so sheetId falls to 0.
        QCOMPARE(session.chooseSheet(ids.value(sheet)), loads);
        QCOMPARE(session.hasSheet(), loads);
        QCOMPARE(session.sheetId(), loads ? ids.value(sheet) : 0);
        QCOMPARE(session.declaredPoints(), points);
        QCOMPARE(session.sheetLoads(), loads);
    }

    void chosenSheetFollowsTheDataFile()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        TrainingPanelSession session(&data.file.db, &data.book);
        QVERIFY(session.chooseSheet(data.training));

        // The declared points follow a store of the sheet, also under a new name.
        ACCompetitorData stored;
        QVERIFY(data.file.db.getACCompetitorById(stored, data.training));
        stored.setGiven(2345);
        stored.setName(QStringLiteral("Training neu"));
        QVERIFY2(data.file.db.updateACCompetitor(stored), qPrintable(data.file.db.errorText()));
        // Choosing the current ID again rereads the stored sheet: 2345 becomes "23,45" and the ID
        // is unchanged by the rename.
        QVERIFY(session.chooseSheet(session.sheetId()));
        QCOMPARE(session.sheetId(), data.training);
        QCOMPARE(session.declaredPoints(), QStringLiteral("23,45"));

        // A sheet removed under the session no longer loads: nothing to print or export.
        QVERIFY(data.file.db.removeStarter(data.training));
        // sheetLoads rereads the file, so a removal made behind the session's back shows here;
        // chooseSheet then fails and resets sheetId to 0.
        QVERIFY(!session.sheetLoads());
        QVERIFY(!session.sheetWithJudgements({ data.judgedFirst }));
        QVERIFY(!session.chooseSheet(data.training));
        QCOMPARE(session.sheetId(), 0);
    }

    void editorOpensACopyOfAJudgedSheet_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("copy");
        // kuer2026 carries the fixture's training judgements, kuer2025 only the closed competition
        // judgement added below, training none, and "none" is no sheet.
        QTest::newRow("training judgements") << QStringLiteral("kuer2026") << true;
        QTest::newRow("a competition's judgement only") << QStringLiteral("kuer2025") << true;
        QTest::newRow("no judgement") << QStringLiteral("training") << false;
        QTest::newRow("no sheet") << QStringLiteral("none") << false;
    }

    void editorOpensACopyOfAJudgedSheet()
    {
        QFETCH(QString, sheet);
        QFETCH(bool, copy);
        TrainingFile data;
        QVERIFY(data.ok);
        ACJudgementData jury;
        jury.State = ACJudgementData::StateClosed;
        // The judgement is stored for data.competition, so kuer2025's only judgement belongs to a
        // competition; it still makes the editor open a copy.
        QVERIFY(data.addJudgement(jury, data.kuer2025, data.competition, 1, TrainingFile::secondStamp()) > 0);
        const QHash<QString, int> ids { { QStringLiteral("kuer2026"), data.kuer2026 },
            { QStringLiteral("kuer2025"), data.kuer2025 }, { QStringLiteral("training"), data.training },
            { QStringLiteral("none"), 0 } };
        TrainingPanelSession session(&data.file.db, &data.book);
        // The result is ignored: for "none" the choice fails and editorOpensACopy must answer
        // false.
        session.chooseSheet(ids.value(sheet));
        QCOMPARE(session.editorOpensACopy(), copy);
    }

    void sheetQueuesTheJudgementsThatStillExist()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        TrainingPanelSession session(&data.file.db, &data.book);
        // With no sheet chosen, a judgement ID alone yields no sheet.
        QVERIFY(!session.sheetWithJudgements({ data.judgedFirst }));

        QVERIFY(session.chooseSheet(data.kuer2026));
        const int deleted = data.judgedSecond;
        QVERIFY2(data.file.db.deleteWertung(deleted), qPrintable(data.file.db.errorText()));
        std::unique_ptr<ACCompetitorSheet> sheet
            = session.sheetWithJudgements({ data.judgedInCompetition, deleted, data.judgedFirst });
        QVERIFY(sheet);
        QCOMPARE(sheet->judgements.size(), 2);
        QCOMPARE(sheet->judgements.at(0).ID, data.judgedInCompetition);
        QCOMPARE(sheet->judgements.at(1).ID, data.judgedFirst);
        QCOMPARE(sheet->competitor.ID, data.kuer2026);
        // The competitor keeps the raw given value 1234, while declaredPoints formats it as
        // "12,34".
        QCOMPARE(sheet->competitor.given, Punkte_t(1234));

        // No judgement selected: the sheet alone.
        sheet = session.sheetWithJudgements({});
        QVERIFY(sheet);
        QVERIFY(sheet->judgements.isEmpty());
    }

    void keyMapIsStoredForTheNextStart()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        {
            TrainingPanelSession session(&data.file.db, &data.book);
            // A fresh file has no stored key map; it reads as 0.
            QCOMPARE(session.keymap(), 0);
            session.setKeymap(1);
            QCOMPARE(session.keymap(), 1);
            // setKeymap writes through to TuvoProps at once, not on destruction of the session.
            QCOMPARE(TuvoProps::instance()->getInt(TuvoProps::WertungKeyMap), 1);
        }

        // The choice outlives the program: the next start reads it from the file.
        TuvoProps::instance()->setDB(nullptr);
        WertungListeDB reopened;
        QVERIFY(reopened.open(data.file.path()));
        TuvoProps::instance()->setDB(&reopened);
        TrainingPanelSession again(&reopened, &data.book);
        QCOMPARE(again.keymap(), 1);
        TuvoProps::instance()->setDB(&data.file.db);
    }

    void keyMapIsTheFilesAndARefusedOneIsNotInForce()
    {
        // The refused write is logged, as every refused write is.
        announceSqlFailures();
        TrainingFile data;
        QVERIFY(data.ok);
        TrainingPanelSession session(&data.file.db, &data.book);
        // Stored elsewhere (another window, a late read of the file): the session keeps no copy.
        QVERIFY(TuvoProps::instance()->setInt(TuvoProps::WertungKeyMap, 1));
        QCOMPARE(session.keymap(), 1);

        // With no busy wait, the write under the lock fails at once instead of blocking the test.
        data.file.db.setConnectionBusyTimeout(0);
        {
            ExclusiveLock lock(data.file.path());
            QVERIFY(lock.held);
            // The refusal is reported by false, and keymap still reads the value in force.
            QVERIFY(!session.setKeymap(0));
            QCOMPARE(session.keymap(), 1);
        }
        // Read after the lock is gone: the file still holds "1", so the refused 0 never reached
        // it.
        QCOMPARE(data.file.column(QStringLiteral("SELECT value FROM TuvoProps WHERE key = 'WertungKeyMap';")),
            QStringList { QStringLiteral("1") });
    }

    void readsTheFileRefusesChangeNothing()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        TrainingPanelSession session(&data.file.db, &data.book);
        QVERIFY(session.chooseSheet(data.training));
        data.file.db.setConnectionBusyTimeout(0);
        ExclusiveLock lock(data.file.path());
        QVERIFY(lock.held);

        // Another sheet that cannot be read: the sheet chosen before stays, with its points.
        QVERIFY(!session.chooseSheet(data.kuer2026));
        QCOMPARE(session.sheetId(), data.training);
        // training has given 0, shown as "0,00".
        QCOMPARE(session.declaredPoints(), QStringLiteral("0,00"));
        bool refused = false;
        // The out-parameter separates a refused read from a sheet that is gone; both make
        // sheetLoads false.
        QVERIFY(!session.sheetLoads(&refused));
        QVERIFY(refused);
        // Judgements that cannot be looked for are no absence of judgements.
        refused = false;
        // With judgements unreadable, the answer is true, so the editor opens a copy rather than
        // the stored sheet.
        QVERIFY(session.editorOpensACopy(&refused));
        QVERIFY(refused);
        QString refusal;
        QVERIFY(!session.sheetWithJudgements({}, &refusal));
        // The refusal text is the database's in-use sentence.
        QCOMPARE(refusal, TuvoDB::inUseText());

        // After release the same calls succeed, and they also write the out-parameters back:
        // refused becomes false and refusal becomes empty.
        QVERIFY(lock.release());
        QVERIFY(session.sheetLoads(&refused));
        QVERIFY(!refused);
        QVERIFY(!session.editorOpensACopy(&refused));
        QVERIFY(!refused);
        QVERIFY(session.sheetWithJudgements({}, &refusal));
        QVERIFY(refusal.isEmpty());
    }

    void sheetWhoseExercisesTheRuleBookKeepsIsNone()
    {
        // The refused reads of the rule book are logged, as every refused read is.
        announceSqlFailures();
        // A long usual wait: a read that waited for the rule book would show.
        const UsualWait wait(30000);
        TrainingFile data;
        QVERIFY(data.ok);
        TrainingPanelSession session(&data.file.db, &data.book);
        QVERIFY(session.chooseSheet(data.kuer2026));
        // The lock is on the rule book, not the data file; unique_ptr lets it be released midway
        // with reset.
        auto lock = std::make_unique<ExclusiveLock>(data.book.fileName());
        QVERIFY(lock->held);

        // Printed or exported, a sheet without its exercises would show none and count nothing.
        QString refusal;
        std::unique_ptr<ACCompetitorSheet> sheet;
        const qint64 took
            = millisecondsOf([&] { sheet = session.sheetWithJudgements({ data.judgedFirst }, &refusal); });
        QVERIFY(!sheet);
        QCOMPARE(refusal, QStringLiteral("Das Reglement wird gerade von einem anderen Programm benutzt."));
        // The call must wait about TuvoDB::clickWaitMs (with 50 ms slack below) and stay far under
        // the 30000 ms usual wait.
        QVERIFY2(took >= TuvoDB::clickWaitMs - 50 && took < 3000, qPrintable(QString::number(took)));

        // Once the rule book is free, the same session gives the sheet with its exercises.
        lock.reset();
        QCoreApplication::processEvents();
        sheet = session.sheetWithJudgements({ data.judgedFirst }, &refusal);
        QVERIFY(sheet);
        QVERIFY(refusal.isEmpty());
        ACFigureList figures;
        sheet->getFigures(figures);
        // The exercises come from the rule book, so these texts prove the book was read on the
        // retry.
        QCOMPARE(figures.at(0).number.toString(), QStringLiteral("2001a"));
        QCOMPARE(figures.at(2).text, QStringLiteral("Sitz \"Lenker\" vorne"));
        QCOMPARE(sheet->judgements.size(), 1);
    }

    void musicStoreTheFileRefusesChangesNothing()
    {
        // The refused write is logged, as every refused write is.
        announceSqlFailures();
        TrainingFile data;
        QVERIFY(data.ok);
        // Stored before the session exists; the static store needs no session.
        QVERIFY(TrainingPanelSession::setMusicFile(pairText, QStringLiteral("/musik/kuer.mp3")));
        TrainingPanelSession session(&data.file.db, &data.book);
        // Switching off with no chooser asks nothing and returns false, which is the music's new
        // state.
        QVERIFY(!session.switchMusic(pairText, false, nullptr));
        Chooser chooser;
        chooser.answer = QStringLiteral("/musik/neu.mp3");
        // The usual wait is long: a store that waited for the lock would show.
        data.file.db.setConnectionBusyTimeout(30000);
        ExclusiveLock lock(data.file.path());
        QVERIFY(lock.held);

        bool refused = false;
        bool on = true;
        const qint64 elapsed
            = millisecondsOf([&] { on = session.switchMusic(pairText, true, chooser.function(), &refused); });
        QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));
        QVERIFY(refused);
        // The music stays off, with the file stored before.
        QVERIFY(!on);
        QVERIFY(!session.musicOn());
        // The refused store leaves the file stored before in place, rather than storing the new
        // answer or forgetting it.
        QCOMPARE(TrainingPanelSession::musicFile(pairText), QStringLiteral("/musik/kuer.mp3"));
    }

    void musicIsOnForATeamWithAStoredFile_data()
    {
        QTest::addColumn<QString>("team");
        QTest::addColumn<bool>("on");
        // Only pairText gets a stored file below, so only that row turns the music on.
        QTest::newRow("team with music") << pairText << true;
        QTest::newRow("athlete without") << QStringLiteral("Faber, Emil") << false;
        QTest::newRow("no team") << QString() << false;
    }

    void musicIsOnForATeamWithAStoredFile()
    {
        QFETCH(QString, team);
        QFETCH(bool, on);
        TrainingFile data;
        QVERIFY(data.ok);
        TrainingPanelSession::setMusicFile(pairText, QStringLiteral("/musik/kuer.mp3"));
        TrainingPanelSession session(&data.file.db, &data.book);
        // A new session starts with music off even when a file is stored; teamChosen switches it
        // on only for a team with a file and returns that state.
        QVERIFY(!session.musicOn());
        QCOMPARE(session.teamChosen(team), on);
        QCOMPARE(session.musicOn(), on);
        QCOMPARE(TrainingPanelSession::musicFile(team).isEmpty(), !on);
    }

    void musicIsChosenKeptAndForgotten()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        TrainingPanelSession session(&data.file.db, &data.book);
        // The fresh fixture has no file for pairText, so choosing the team leaves the music off.
        QVERIFY(!session.teamChosen(pairText));
        Chooser chooser;
        // The quote character in the path must survive storing and reading back unchanged.
        chooser.answer = QStringLiteral("/musik/O'Brien.mp3");

        QVERIFY(session.switchMusic(pairText, true, chooser.function()));
        QVERIFY(session.musicOn());
        // Nothing was stored yet, so the chooser starts at an empty path.
        QCOMPARE(chooser.startedAt, QStringList { QString() });
        QCOMPARE(TrainingPanelSession::musicFile(pairText), QStringLiteral("/musik/O'Brien.mp3"));

        // Switching the music off keeps the file and asks nothing.
        QVERIFY(!session.switchMusic(pairText, false, chooser.function()));
        QVERIFY(!session.musicOn());
        QCOMPARE(chooser.startedAt.size(), 1);
        QCOMPARE(TrainingPanelSession::musicFile(pairText), QStringLiteral("/musik/O'Brien.mp3"));

        // The chooser starts at the stored file; cancelling forgets it.
        chooser.answer.clear();
        // An empty answer returns false and clears the stored file, unlike switching off, which
        // keeps it.
        QVERIFY(!session.switchMusic(pairText, true, chooser.function()));
        QCOMPARE(chooser.startedAt.size(), 2);
        QCOMPARE(chooser.startedAt.last(), QStringLiteral("/musik/O'Brien.mp3"));
        QVERIFY(!session.musicOn());
        QVERIFY(TrainingPanelSession::musicFile(pairText).isEmpty());
        // Another team's file is its own.
        QVERIFY(TrainingPanelSession::musicFile(QStringLiteral("Faber, Emil")).isEmpty());
    }

    void musicPlaysFromTheClockToTheWindowsEnd()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        TrainingPanelSession::setMusicFile(pairText, QStringLiteral("/musik/kuer.wav"));
        TrainingPanelSession session(&data.file.db, &data.book);
        // Captures the sound requests; summary gives one text per request, the file path or "stop
        // music".
        RecordingSound sounds;

        // Music off: the clock starts silently and nothing is stopped.
        session.routineStarted(pairText);
        session.routineEnded();
        QVERIFY(sounds.summary().isEmpty());

        QVERIFY(session.teamChosen(pairText));
        // With music on, starting the routine requests the team's stored file as Music.
        session.routineStarted(pairText);
        QCOMPARE(sounds.summary(), QStringList { QStringLiteral("/musik/kuer.wav") });
        QCOMPARE(sounds.requests.first().kind, SoundRequest::Music);
        session.routineEnded();
        QCOMPARE(sounds.summary(), QStringList({ QStringLiteral("/musik/kuer.wav"), QStringLiteral("stop music") }));
        // Only music the session started is stopped, and only once.
        session.routineEnded();
        // The second end adds no request: the count stays 2.
        QCOMPARE(sounds.requests.size(), 2);
    }

    void musicThatCannotBePlayedIsToldOnce()
    {
        TrainingFile data;
        QVERIFY(data.ok);
        TrainingPanelSession::setMusicFile(pairText, QStringLiteral("/musik/kuer.mp3"));
        auto session = std::make_unique<TrainingPanelSession>(&data.file.db, &data.book);
        QVERIFY(session->teamChosen(pairText));
        RecordingSound sounds;
        // Spies on musicFailed, which carries the file and the player's message.
        QSignalSpy failed(session.get(), &TrainingPanelSession::musicFailed);

        session->routineStarted(pairText);
        QCOMPARE(sounds.requests.size(), 1);
        // The music request carries a failure callback that the player calls.
        QVERIFY(sounds.requests.first().failed);
        // The player reports the file it cannot decode.
        sounds.requests.first().failed(QStringLiteral("Format nicht unterstützt"));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().at(0).toString(), QStringLiteral("/musik/kuer.mp3"));
        QCOMPARE(failed.first().at(1).toString(), QStringLiteral("Format nicht unterstützt"));

        // A report that comes after the panel is gone reaches nobody.
        const std::function<void(const QString &)> late = sounds.requests.first().failed;
        // The callback copy outlives the session; calling it after reset must not touch the
        // destroyed object or emit anything.
        session.reset();
        late(QStringLiteral("zu spät"));
    }

    void printFormPicksThePageOrientation_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("scoring sheet") << int(TrainingPanelSession::ScoringSheet) << false;
        QTest::newRow("training sheet") << int(TrainingPanelSession::TrainingSheet) << true;
    }

    void printFormPicksThePageOrientation()
    {
        QFETCH(int, form);
        QFETCH(bool, landscape);
        // Null db and book: the print form needs no file.
        TrainingPanelSession session(nullptr, nullptr);
        // The default form is ScoringSheet, printed in portrait.
        QCOMPARE(session.printForm(), int(TrainingPanelSession::ScoringSheet));
        session.setPrintForm(form);
        QCOMPARE(session.printForm(), form);
        QCOMPARE(session.printsLandscape(), landscape);
    }

    void exportOffersItsKindsInOrder()
    {
        QStringList names;
        QList<int> codes;
        // The choices array ends at an entry whose name is null.
        for (const TrainingPanelSession::ExportChoice *choice = TrainingPanelSession::exportChoices(); choice->name;
             ++choice) {
            names.append(QLatin1String(choice->name));
            codes.append(choice->code);
        }
        QCOMPARE(names,
            QStringList({ QStringLiteral("XML-Wertungsexport"), QStringLiteral("XQZ-Wertungsexport"),
                QStringLiteral("CSV-Wertungsexport"), QStringLiteral("PDF Wertungsexport") }));
        // Codes follow the order offered; the default 7 is the CSV entry, not the first one.
        QCOMPARE(codes, QList<int>({ 2, 3, 7, 6 }));
        QCOMPARE(TrainingPanelSession::defaultExportCode(), 7);
        // exportAsksFirst is true for an empty argument and false for {4}.
        QVERIFY(TrainingPanelSession::exportAsksFirst({}));
        QVERIFY(!TrainingPanelSession::exportAsksFirst({ 4 }));
    }

    void exportKindFollowsTheFileKind_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("kind");
        QTest::newRow("XML") << 2 << int(TrainingPanelSession::XmlExport);
        QTest::newRow("XQZ") << 3 << int(TrainingPanelSession::XqzExport);
        QTest::newRow("CSV") << 7 << int(TrainingPanelSession::CsvExport);
        QTest::newRow("PDF") << 6 << int(TrainingPanelSession::PdfExport);
        // Code 1 and code 0 map to NoExport, as does any code without an export kind.
        QTest::newRow("an import kind") << 1 << int(TrainingPanelSession::NoExport);
        QTest::newRow("none") << 0 << int(TrainingPanelSession::NoExport);
    }

    void exportKindFollowsTheFileKind()
    {
        QFETCH(int, code);
        QFETCH(int, kind);
        QCOMPARE(int(TrainingPanelSession::exportKind(code)), kind);
    }
};

ZELMO_TEST_MAIN(tst_TrainingPanelSession)
#include "tst_TrainingPanelSession.moc"
