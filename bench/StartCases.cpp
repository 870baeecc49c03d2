// Case 8: from starting the program to its main window on the screen.

#include "BenchFixtures.h"
#include "BenchProcess.h"
#include "SummaryReporter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

/**
 * A desktop session of its own for the started programs: home, settings and
 * data folders, a private runtime folder, the language chosen (a first start
 * asks for it), the update check off, and the data
 * file with the fixture's judgements where the program looks for it.
 */
struct StartSession
{
    QTemporaryDir dir;
    QString dataFile;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString error;

    explicit StartSession(const JudgementFixture &fixture)
    {
        const QString root = dir.path();
        for (const char *folder : { "home", "config/ViLo_Zelmo", "data/ViLo_Zelmo/databases", "cache", "runtime" })
            QDir().mkpath(root + QLatin1Char('/') + QLatin1String(folder));
        QFile::setPermissions(root + QStringLiteral("/runtime"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile settings(root + QStringLiteral("/config/ViLo_Zelmo/ZelmoTronvelt.conf"));
        if (!settings.open(QIODevice::WriteOnly) || settings.write("[General]\nLANGUAGE=DE\nlastUpdateCheck=-1\n") <= 0)
            error = QStringLiteral("cannot write the settings");
        dataFile = root + QStringLiteral("/data/ViLo_Zelmo/databases/ZelmoTraining.ldb");
        if (!QFile::copy(fixture.path, dataFile))
            error = QStringLiteral("cannot copy the data file");
        environment.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
};

StartSession *session(benchmark::State &state)
{
    static std::unique_ptr<StartSession> made;
    if (!made) {
        const JudgementFixture *fixture = BenchFixtures::instance().judgements(10000);
        if (!fixture) {
            state.SkipWithError(BenchFixtures::instance().error().toUtf8().constData());
            return nullptr;
        }
        made = std::make_unique<StartSession>(*fixture);
    }
    if (!made->error.isEmpty()) {
        state.SkipWithError(made->error.toUtf8().constData());
        return nullptr;
    }
    return made.get();
}

/** Runs a program to its end once per iteration; the wall time is what counts. */
void runToEnd(benchmark::State &state, const QString &program, const QStringList &arguments)
{
    StartSession *started = session(state);
    if (!started)
        return;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(started->environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, arguments);
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0) {
            state.SkipWithError(("did not end well: " + program).toUtf8().constData());
            break;
        }
    }
}

/** The program's start function, through its probe, up to the first exposure of the main window. */
void case9_start_program(benchmark::State &state)
{
    runToEnd(state, QStringLiteral(ZELMO_START_PROBE), { QStringLiteral("quit-when-shown") });
}

/** The floor: a bare Qt program opening the same file with SQLite, reading the Descriptor, showing an empty window. */
void case9_start_program_floor(benchmark::State &state)
{
    StartSession *started = session(state);
    if (!started)
        return;
    runToEnd(state, QStringLiteral(ZELMO_START_FLOOR), { started->dataFile });
}

const bool registered = [] {
    if (BenchProcess::apart())
        return false;
    SummaryReporter::describe("case9_start_program", "9", "start the program to its main window");
    benchmark::RegisterBenchmark("case9_start_program", case9_start_program)
        ->ArgName("judgements")
        ->Arg(10000)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("case9_start_program_floor", case9_start_program_floor)
        ->ArgName("judgements")
        ->Arg(10000)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
