// The benchmark program: a headless application around Google Benchmark.

#include "BenchFixtures.h"
#include "BenchProcess.h"
#include "SummaryReporter.h"

#include "db/MessageSeam.h"
#include "db/TimeSource.h"

#include <QApplication>
#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <unistd.h>
#include <vector>

namespace {

/**
 * The layers write their debug log for every statement; printing it would
 * measure the terminal. Debug lines are dropped, warnings are shown and
 * counted, because a warning during a benchmark means a path that failed.
 */
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    // New files draw a warning or two while they are set up; only those of a measurement count.
    if (BenchFixtures::isMaking()) {
        std::fprintf(stderr, "warning while making a data file: %s\n", message.toLocal8Bit().constData());
        return;
    }
    SummaryReporter::countWarning();
    std::fprintf(stderr, "warning from the layers: %s\n", message.toLocal8Bit().constData());
}

/** The value of "--name=value" on the command line, or null. */
const char *optionValue(int argc, char **argv, const char *name)
{
    const size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=')
            return argv[i] + length + 1;
    }
    return nullptr;
}

/**
 * Runs the imports of 16,000 athletes in a process of their own: this
 * program again, with the same arguments, its report following this one's.
 * A file named by --benchmark_out gets the report of that process beside it,
 * with "-apart" added to its name. Returns that process's exit code.
 */
int runApart(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QLatin1String("--benchmark_out=")))
            argument += QStringLiteral("-apart");
        arguments << argument;
    }
    std::fflush(stdout);
    std::cout.flush();
    QProcess apart;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(BenchProcess::apartVariable()), QStringLiteral("1"));
    apart.setProcessEnvironment(environment);
    apart.setProcessChannelMode(QProcess::ForwardedChannels);
    apart.start(QCoreApplication::applicationFilePath(), arguments);
    if (!apart.waitForFinished(-1) || apart.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "the process of the imports of 16,000 athletes did not end well\n");
        return 1;
    }
    return apart.exitCode();
}

} // namespace

int main(int argc, char *argv[])
{
    // The zone as the program reads it: once, not at every time stamp.
    TimeSource::readLocalZoneOnce();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Five short repetitions of each benchmark, interleaved at random with
    // those of all others, of which the summary takes the median: a burst of
    // load on a shared machine then hits a case and its floor alike, and the
    // whole run stays within a few minutes. Command-line values take precedence.
    static char defaultMinTime[] = "--benchmark_min_time=0.2";
    static char defaultRepetitions[] = "--benchmark_repetitions=5";
    static char defaultInterleaving[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char *> arguments(argv, argv + argc);
    if (!optionValue(argc, argv, "--benchmark_min_time"))
        arguments.push_back(defaultMinTime);
    if (!optionValue(argc, argv, "--benchmark_repetitions"))
        arguments.push_back(defaultRepetitions);
    if (!optionValue(argc, argv, "--benchmark_enable_random_interleaving"))
        arguments.push_back(defaultInterleaving);
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;

    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    qInstallMessageHandler(quietMessages);
    // A box raised inside a layer must not block the run: it is answered with
    // its default button and counted as a warning.
    MessageSeam::setResponder([](const MessageRequest &request) {
        if (!BenchFixtures::isMaking())
            SummaryReporter::countWarning();
        std::fprintf(stderr, "message box from the layers: %s\n", request.text.toLocal8Bit().constData());
        return request.defaultButton;
    });

    const char *colour = optionValue(argc, argv, "--benchmark_color");
    const bool wantsColour = !colour || std::strcmp(colour, "false") != 0;
    SummaryReporter reporter(wantsColour && isatty(STDOUT_FILENO));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    BenchFixtures::instance().release();
    if (!BenchProcess::apart() && BenchProcess::filterTakesApart(optionValue(argc, argv, "--benchmark_filter")))
        return runApart(argc, argv);
    return 0;
}
