// Writes the routine clock's minute sounds into the folder given on the command line.
#include "sounds/MinuteSounds.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: zelmo-make-sounds <folder>\n";
        return 2;
    }
    QString error;
    if (!writeMinuteSounds(arguments.at(1), &error)) {
        QTextStream(stderr) << error << '\n';
        return 1;
    }
    return 0;
}
