// The command line shared by the build tools that write demo data for one
// edition of the demo rule book: "<tool> <target> [dd.MM.yyyy]".
#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QString>
#include <QTextStream>

#include <functional>

/**
 * Runs a writer with the target path and the edition from the command line;
 * returns the process's exit code (2 for a wrong call, 1 when writing failed).
 */
inline int runEditionTool(int argc, char *argv[], const char *usage,
    const std::function<bool(const QString &target, const QDate &edition, QString *error)> &write)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    const QString tool = QCoreApplication::applicationName();
    if (args.size() < 2 || args.size() > 3) {
        err << "usage: " << tool << " " << usage << "\n";
        return 2;
    }
    // The demo book is dated 1 January of the build year, so the program does
    // not warn about an expired rule book when it starts.
    QDate edition(QDate::currentDate().year(), 1, 1);
    if (args.size() == 3) {
        edition = QDate::fromString(args.at(2), QStringLiteral("dd.MM.yyyy"));
        if (!edition.isValid()) {
            err << "invalid edition date: " << args.at(2) << "\n";
            return 2;
        }
    }
    QString error;
    if (!write(args.at(1), edition, &error)) {
        err << tool << ": " << error << "\n";
        return 1;
    }
    return 0;
}
