// Writes the example entry list that the build puts beside the program.
#include "entrylist/ExampleEntryList.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() < 2 || args.size() > 3) {
        err << "usage: zelmo-make-entrylist <file> [dd.MM.yyyy]\n";
        return 2;
    }
    // The edition of the demo rule book that zelmo-make-langpack writes.
    QDate edition(QDate::currentDate().year(), 1, 1);
    if (args.size() == 3) {
        edition = QDate::fromString(args.at(2), QStringLiteral("dd.MM.yyyy"));
        if (!edition.isValid()) {
            err << "invalid edition date: " << args.at(2) << "\n";
            return 2;
        }
    }
    QString error;
    if (!writeExampleEntryList(args.at(1), edition, &error)) {
        err << "zelmo-make-entrylist: " << error << "\n";
        return 1;
    }
    return 0;
}
