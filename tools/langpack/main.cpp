// Writes the demo language folder that the build puts beside the program.
#include "rulebookgen/RuleBookGenerator.h"

#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() < 2 || args.size() > 3) {
        err << "usage: zelmo-make-langpack <folder> [dd.MM.yyyy]\n";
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
    if (!writeLanguagePack(args.at(1), edition, &error)) {
        err << "zelmo-make-langpack: " << error << "\n";
        return 1;
    }
    return 0;
}
