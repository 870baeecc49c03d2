#ifndef CHILDRUN_H
#define CHILDRUN_H

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

/**
 * A run of this same test program in a process of its own, for a test whose
 * subject is how a run ends (a crash, a failed function): only the test
 * function named runs, with the environment variable set that lets it run.
 */
struct ChildRun
{
    ChildRun(const char *variable, const char *function)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(variable), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), { QLatin1String(function) });
        started = child.waitForStarted();
        // Far below CTest's time-out: a child that hangs fails its test, not the whole program.
        finished = started && child.waitForFinished(120000);
        if (started && !finished)
            child.kill();
        output = QString::fromUtf8(child.readAll());
        exitStatus = child.exitStatus();
        exitCode = child.exitCode();
    }

    /**
     * What the run wrote but its debug lines, for a failure's message: Qt
     * Test cuts a message short, and a run's debug lines would push its
     * failure out of it.
     */
    QString withoutDebugLines() const
    {
        QStringList kept;
        for (const QString &line : output.split(QLatin1Char('\n'))) {
            if (!line.startsWith(QLatin1String("QDEBUG")))
                kept.append(line);
        }
        return kept.join(QLatin1Char('\n'));
    }

    bool started = false;
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    int exitCode = 0;
    QString output;
};

#endif
