#ifndef BENCHPROCESS_H
#define BENCHPROCESS_H

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtGlobal>

/**
 * The imports of 16,000 athletes leave the heap of the process grown and
 * scattered, and the cases that ran after them in the same process took 1.2
 * to 2.5 times as long as before. So their families run in a second process,
 * which the benchmark program starts with the same arguments once its own
 * cases are done: every case then measures in a process that ran only cases
 * of its size, from run to run.
 */
namespace BenchProcess {

/** The variable that makes the started process run the imports of 16,000 athletes and nothing else. */
inline const char *apartVariable()
{
    return "ZELMO_BENCH_APART";
}

/** True in the process started for the imports of 16,000 athletes. */
inline bool apart()
{
    static const bool started = !qEnvironmentVariableIsEmpty(apartVariable());
    return started;
}

/** The families that run apart, each with the sizes it runs. */
inline QStringList apartFamilies()
{
    return { QStringLiteral("case6_import_shared_exercises"), QStringLiteral("case6_import_without_exercises") };
}

/**
 * Whether Google Benchmark's filter (a regular expression searched in each
 * name, "-" before it to leave out what it finds, empty or "all" for every
 * case) takes any benchmark of the families that run apart.
 */
inline bool filterTakesApart(const char *filter)
{
    QString pattern = filter ? QString::fromLocal8Bit(filter) : QString();
    if (pattern.isEmpty() || pattern == QLatin1String("all"))
        return true;
    const bool leaveOut = pattern.startsWith(QLatin1Char('-'));
    if (leaveOut)
        pattern.remove(0, 1);
    const QRegularExpression expression(pattern);
    for (const QString &family : apartFamilies()) {
        for (const char *side : { "", "_floor" }) {
            for (const char *size : { "4000", "16000" }) {
                const QString name = family + QLatin1String(side) + QStringLiteral("/athletes:") + QLatin1String(size);
                if (expression.match(name).hasMatch() != leaveOut)
                    return true;
            }
        }
    }
    return false;
}

} // namespace BenchProcess

#endif
