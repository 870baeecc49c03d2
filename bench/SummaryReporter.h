#ifndef SUMMARYREPORTER_H
#define SUMMARYREPORTER_H

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

/**
 * The console report of Google Benchmark (one line per benchmark, in case
 * order once all have run), followed by a summary with one line per case: its
 * time per operation, the time of its floor and their ratio.
 * A case "name/args" is paired with the floor "name_floor/args"; with
 * repetitions the median is used. Cases that ask for it also get the growth
 * of their time between two sizes.
 */
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    /** Colours only when asked for and the output is a terminal. */
    explicit SummaryReporter(bool colour);

    /** Gives a case (the benchmark name without arguments) its number and title in the summary. */
    static bool describe(const std::string &name, const std::string &number, const std::string &title);
    /** Asks for the growth line of a case from one argument text to another ("stored:2000" to "stored:4000"). */
    static bool describeGrowth(const std::string &name, const std::string &from, const std::string &to);

    void ReportRuns(const std::vector<Run> &report) override;
    void Finalize() override;

    /** Counts a warning of the layers seen during a measurement, for the summary. */
    static void countWarning();

private:
    struct Measure
    {
        double seconds = 0;
        bool failed = false;
        std::string error;
    };

    /** The measured time of "name/args" in seconds per operation, or null. */
    const Measure *find(const std::string &name, const std::string &args) const;
    /** The growth line of a case, when it asked for one. */
    void printGrowth(std::ostream &out, const std::string &name) const;
    static std::string formatTime(double seconds);

    // Keyed by the full benchmark name, aggregates by name plus "_median".
    std::map<std::string, Measure> m_measures;
    std::vector<std::string> m_order;
    // The lines of Google Benchmark's own table, printed in case order at the end.
    std::vector<Run> m_shown;
};

#endif
