// Writes the help page of the training edition from its template, with the
// key tables taken from the key maps the judging screen uses.
#include "help/HelpKeyTables.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: zelmo-make-help <template> <page>\n";
        return 2;
    }
    QFile in(args.at(1));
    if (!in.open(QIODevice::ReadOnly)) {
        err << "zelmo-make-help: cannot read " << args.at(1) << "\n";
        return 1;
    }
    const QString helpTemplate = QString::fromUtf8(in.readAll());
    if (!helpTemplate.contains(QStringLiteral("@KEYMAP_TABLES@"))) {
        err << "zelmo-make-help: no @KEYMAP_TABLES@ in " << args.at(1) << "\n";
        return 1;
    }
    QSaveFile out(args.at(2));
    if (!out.open(QIODevice::WriteOnly) || out.write(fillHelpTemplate(helpTemplate).toUtf8()) < 0 || !out.commit()) {
        err << "zelmo-make-help: cannot write " << args.at(2) << "\n";
        return 1;
    }
    return 0;
}
