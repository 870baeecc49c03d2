#ifndef HELPER_PROGRAMSESSION_H
#define HELPER_PROGRAMSESSION_H

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

/**
 * One user's desktop session for the program: a temporary home with its
 * settings and data folders and a private runtime folder. The language is
 * chosen (a first start asks for it) and automatic update checks are off, as a
 * test must reach nobody.
 */
class ProgramSession
{
public:
    /** languageChosen false: a first start, which asks for the language in a modal dialog. */
    explicit ProgramSession(bool languageChosen = true)
    {
        for (const char *folder : { "home", "config/ViLo_Zelmo", "data", "cache", "runtime" })
            QDir().mkpath(m_dir.filePath(QLatin1String(folder)));
        QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile settings(m_dir.filePath(QStringLiteral("config/ViLo_Zelmo/ZelmoTronvelt.conf")));
        ok = settings.open(QIODevice::WriteOnly)
            && settings.write(
                   languageChosen ? "[General]\nLANGUAGE=DE\nlastUpdateCheck=-1\n" : "[General]\nlastUpdateCheck=-1\n")
                > 0;
    }

    QString runtime() const { return m_dir.filePath(QStringLiteral("runtime")); }
    QString log() const { return runtime() + QStringLiteral("/ZelmoTraining.log"); }
    QString socket() const { return runtime() + QStringLiteral("/ZelmoTraining"); }
    QString home() const { return m_dir.filePath(QStringLiteral("home")); }
    /** Where the program keeps its data file in this session. */
    QString dataFolder() const { return m_dir.filePath(QStringLiteral("data/ViLo_Zelmo/databases")); }
    /** The program's data file in this session. */
    QString dataFile() const { return dataFolder() + QStringLiteral("/ZelmoTraining.ldb"); }

    /** Starts the program (or a probe around it) with the arguments, from the home folder (not the program's). */
    std::unique_ptr<QProcess> run(const QString &program, const QStringList &arguments) const
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The main window lives until the process ends, by design.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(home());
        process->start(program, arguments);
        return process;
    }

    bool ok = false;

private:
    QTemporaryDir m_dir;
};

#endif
