/*
 * Picks the file browser's icons: the root folder gets the Computer icon, the document and
 * download folders get numbered table icons, and other files get an icon chosen by their detected
 * format. Any icon still null after that comes from QFileIconProvider.
 */
#include "widgets/IconProvider.h"

#include "widgets/FileFormat.h"
#include "widgets/IconTable.h"

#include <QDir>
#include <QStandardPaths>

namespace {

const int kDocumentFolderIcon = 23;
const int kDownloadFolderIcon = 54;

} // namespace

QIcon IconProvider::icon(IconType type) const
{
    return QFileIconProvider::icon(type);
}

QIcon IconProvider::icon(const QFileInfo &info) const
{
    QIcon result;
    if (info.isDir()) {
        // A folder named with a trailing "/" is the same folder.
        const QString path = QDir::cleanPath(info.absoluteFilePath());
        // The cleaned path never ends in a slash, so one is appended before the case-insensitive
        // comparison with the document folder. The download folder must match exactly, case
        // included.
        if (path == QDir::rootPath())
            result = icon(Computer);
        else if (defaultDocumentFolder().compare(path + QLatin1Char('/'), Qt::CaseInsensitive) == 0)
            result = getIcon(kDocumentFolderIcon);
        else if (path == QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
            result = getIcon(kDownloadFolderIcon);
    } else {
        result = fileKindIcon(detectFileFormat(info));
    }
    if (result.isNull())
        result = QFileIconProvider::icon(info);
    return result;
}
