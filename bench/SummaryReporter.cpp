/*
 * Collects the runs Google Benchmark reports and prints nothing until the end. ReportRuns keeps
 * the runs meant for the console table and records one measure per benchmark key, in first-seen
 * order. Finalize sorts the table by case number, name and size and prints it through the console
 * reporter. It then adds a summary that pairs each case with its _floor benchmark of the same
 * arguments. Case numbers, titles and growth requests live in static maps that describe and
 * describeGrowth fill during static initialisation.
 */
#include "SummaryReporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <tuple>

namespace {

// The number is kept as text; sortKey reads it with strtol, so "5" sorts before "12".
struct CaseText
{
    std::string number;
    std::string title;
};

// The argument texts of the smaller and the larger run; printGrowth looks each one up as name/from
// and name/to.
struct Growth
{
    std::string from;
    std::string to;
};

// Function-local statics: the benchmark files describe their cases during
// static initialisation, in an order nobody controls.
std::map<std::string, CaseText> &caseTexts()
{
    static std::map<std::string, CaseText> texts;
    return texts;
}

std::map<std::string, Growth> &growths()
{
    static std::map<std::string, Growth> growth;
    return growth;
}

int &warningCount()
{
    static int count = 0;
    return count;
}

const char floorSuffix[] = "_floor";

// True only when the name is longer than "_floor" and ends with it: "case5_result_list_floor" is a
// floor, "_floor" alone is not.
bool isFloor(const std::string &name)
{
    const std::string suffix(floorSuffix);
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

/** Case number, name and the number in the arguments ("stored:2000"), for ordering the summary. */
std::tuple<long, std::string, long> sortKey(const std::string &key)
{
    // Example: "case5_result_list_floor/sheets:500" gives the name "case5_result_list_floor", the
    // base "case5_result_list", the number 5 and the size 500. An undescribed case gets 999 and
    // sorts last, and a key with no colon gets size 0. A name sorts before any longer name it
    // prefixes, so each case comes just before its floor.
    const std::string name = key.substr(0, key.find('/'));
    std::string base = name;
    const std::string suffix(floorSuffix);
    if (isFloor(name))
        base = name.substr(0, name.size() - suffix.size());
    const auto text = caseTexts().find(base);
    const long number = text == caseTexts().end() ? 999 : std::strtol(text->second.number.c_str(), nullptr, 10);
    const size_t colon = key.rfind(':');
    const long size = colon == std::string::npos ? 0 : std::strtol(key.c_str() + colon + 1, nullptr, 10);
    return std::make_tuple(number, name, size);
}

// "case5_result_list" with "sheets:500" gives "case5_result_list/sheets:500".
std::string keyOf(const std::string &name, const std::string &args)
{
    return args.empty() ? name : name + "/" + args;
}

} // namespace

SummaryReporter::SummaryReporter(bool colour) : ConsoleReporter(colour ? OO_ColorTabular : OO_Tabular)
{ }

bool SummaryReporter::describe(const std::string &name, const std::string &number, const std::string &title)
{
    caseTexts()[name] = CaseText { number, title };
    return true;
}

bool SummaryReporter::describeGrowth(const std::string &name, const std::string &from, const std::string &to)
{
    growths()[name] = Growth { from, to };
    return true;
}

void SummaryReporter::countWarning()
{
    ++warningCount();
}

// With more than one repetition, each repetition's own line is left out of the table, and so is
// every aggregate but the median.
void SummaryReporter::ReportRuns(const std::vector<Run> &report)
{
    // With repetitions only the median is shown: it is the figure the summary uses.
    std::vector<Run> shown;
    for (const Run &run : report) {
        const bool repetition = run.run_type == Run::RT_Iteration && run.repetitions > 1;
        const bool otherAggregate = run.run_type == Run::RT_Aggregate && run.aggregate_name != "median";
        if (!repetition && !otherAggregate)
            shown.push_back(run);
    }
    m_shown.insert(m_shown.end(), shown.begin(), shown.end());
    for (const Run &run : report) {
        const bool median = run.run_type == Run::RT_Aggregate;
        if (median && run.aggregate_name != "median")
            continue;
        // aggregate_name is not part of the key, so each repetition and its median aggregate write
        // under the same key.
        const std::string key = keyOf(run.run_name.function_name, run.run_name.args);
        auto found = m_measures.find(key);
        if (found == m_measures.end())
            m_order.push_back(key);
        // Repetitions arrive one by one and then as aggregates; the median has the last word.
        Measure &measure = m_measures[key];
        measure.failed = run.error_occurred;
        measure.error = run.error_message;
        // The adjusted real time is in the run's time unit, and dividing by its multiplier gives
        // seconds: 12.5 in milliseconds / 1e3 = 0.0125 s. A failed run stores 0.
        measure.seconds
            = run.error_occurred ? 0.0 : run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
}

const SummaryReporter::Measure *SummaryReporter::find(const std::string &name, const std::string &args) const
{
    auto found = m_measures.find(keyOf(name, args));
    return found == m_measures.end() ? nullptr : &found->second;
}

std::string SummaryReporter::formatTime(double seconds)
{
    char buffer[32];
    if (seconds >= 1.0)
        std::snprintf(buffer, sizeof buffer, "%.2f s", seconds);
    else if (seconds >= 1e-3)
        std::snprintf(buffer, sizeof buffer, "%.2f ms", seconds * 1e3);
    else if (seconds >= 1e-6)
        std::snprintf(buffer, sizeof buffer, "%.1f us", seconds * 1e6);
    else
        std::snprintf(buffer, sizeof buffer, "%.0f ns", seconds * 1e9);
    return buffer;
}

void SummaryReporter::printGrowth(std::ostream &out, const std::string &name) const
{
    const auto growth = growths().find(name);
    if (growth == growths().end())
        return;
    const Measure *from = find(name, growth->second.from);
    const Measure *to = find(name, growth->second.to);
    // Skipped when either size is missing or failed, or when the smaller time is zero and would
    // divide by zero.
    if (!from || !to || from->failed || to->failed || from->seconds <= 0)
        return;
    char line[256];
    const double factor = to->seconds / from->seconds;
    std::snprintf(line, sizeof line, "      growth from %s to %s: time x%.2f", growth->second.from.c_str(),
        growth->second.to.c_str(), factor);
    out << line;
    // Sizes further apart than one doubling: the growth of each doubling, as if even.
    const double doublings = std::log2(static_cast<double>(std::get<2>(sortKey(name + "/" + growth->second.to)))
        / static_cast<double>(std::get<2>(sortKey(name + "/" + growth->second.from))));
    // Example: going from stored:2000 at 10 ms to stored:8000 at 50 ms gives x5.00 over log2(4) =
    // 2 doublings, so x2.24 a doubling. A size of 0 makes the ratio infinite or NaN, and isfinite
    // drops this part.
    if (std::isfinite(doublings) && doublings > 1.01) {
        std::snprintf(line, sizeof line, " (x%.2f a doubling)", std::pow(factor, 1.0 / doublings));
        out << line;
    }
    const Measure *floorFrom = find(name + floorSuffix, growth->second.from);
    const Measure *floorTo = find(name + floorSuffix, growth->second.to);
    if (floorFrom && floorTo && !floorFrom->failed && !floorTo->failed && floorFrom->seconds > 0) {
        std::snprintf(line, sizeof line, ", floor x%.2f", floorTo->seconds / floorFrom->seconds);
        out << line;
    }
    out << "\n";
}

void SummaryReporter::Finalize()
{
    // The table waits for the last interleaved repetition, then shows the cases in order.
    std::stable_sort(m_shown.begin(), m_shown.end(), [](const Run &a, const Run &b) {
        return sortKey(keyOf(a.run_name.function_name, a.run_name.args))
            < sortKey(keyOf(b.run_name.function_name, b.run_name.args));
    });
    // The console table appears only now, because ReportRuns never hands runs to the base class.
    if (!m_shown.empty())
        ConsoleReporter::ReportRuns(m_shown);
    ConsoleReporter::Finalize();
    std::ostream &out = GetOutputStream();
    out << "\nSummary: wall time per operation, each case beside its floor (raw SQLite)\n";
    char line[256];
    std::snprintf(
        line, sizeof line, "%-5s %-44s %-16s %11s %11s %8s\n", "case", "what", "size", "time", "floor", "ratio");
    out << line;
    // Interleaved repetitions finish in any order: the summary goes by case and size.
    std::vector<std::string> order = m_order;
    std::stable_sort(
        order.begin(), order.end(), [](const std::string &a, const std::string &b) { return sortKey(a) < sortKey(b); });
    std::string previous;
    for (const std::string &key : order) {
        const std::string name = key.substr(0, key.find('/'));
        // "case5_result_list/sheets:500" gives the arguments "sheets:500". A key without a slash
        // has empty arguments.
        const std::string args = key.size() > name.size() ? key.substr(name.size() + 1) : std::string();
        // Floors get no line of their own; they fill the floor column of their case.
        if (isFloor(name))
            continue;
        // A case's growth line follows its last size and is printed when the next name begins.
        // Because previous starts empty, the first call finds no growth.
        if (name != previous)
            printGrowth(out, previous);
        previous = name;
        // at cannot miss here, because ReportRuns put every key of m_order into m_measures.
        const Measure &measure = m_measures.at(key);
        const Measure *floor = find(name + floorSuffix, args);
        const auto text = caseTexts().find(name);
        const std::string number = text == caseTexts().end() ? std::string("?") : text->second.number;
        const std::string title = text == caseTexts().end() ? name : text->second.title;
        std::string time = measure.failed ? std::string("failed") : formatTime(measure.seconds);
        std::string floorTime = !floor ? std::string("-")
            : floor->failed            ? std::string("failed")
                                       : formatTime(floor->seconds);
        // The case time over the floor time, with one decimal: 25 ms over 5 ms gives "5.0".
        std::string ratio = "-";
        if (floor && !floor->failed && !measure.failed && floor->seconds > 0) {
            char value[32];
            std::snprintf(value, sizeof value, "%.1f", measure.seconds / floor->seconds);
            ratio = value;
        }
        std::snprintf(line, sizeof line, "%-5s %-44s %-16s %11s %11s %8s\n", number.c_str(), title.c_str(),
            args.c_str(), time.c_str(), floorTime.c_str(), ratio.c_str());
        out << line;
        if (measure.failed)
            out << "      failed: " << measure.error << "\n";
        else if (floor && floor->failed)
            out << "      floor failed: " << floor->error << "\n";
    }
    // The last case has no following name to trigger its growth line.
    printGrowth(out, previous);
    if (warningCount() > 0)
        out << "The layers wrote " << warningCount() << " warnings during the run (see above).\n";
    out.flush();
}
