#include "PdfInfo.h"

#include <QProcess>
#include <QStringList>

QString pdfInfo(const QString &file, const QString &key)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), { file });
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    const QString prefix = key + QLatin1Char(':');
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    }
    return QString();
}
