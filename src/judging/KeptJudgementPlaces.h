#ifndef KEPTJUDGEMENTPLACES_H
#define KEPTJUDGEMENTPLACES_H

#include <QMap>
#include <QString>
#include <QStringList>

/**
 * The names a keep gives the files it writes and where they lie: what the
 * keep (KeptJudgementFiles.cpp) and the finding of kept files under other
 * names (KeptJudgementsElsewhere.cpp) share. Only these two include it.
 */
namespace KeptPlaces {

/** The ending of a kept file. */
constexpr const char *kSuffix = ".pending-judgements";
/** The ending of a record of where a keep wrote a data file's kept files (KeptRecord). */
constexpr const char *kRecordSuffix = ".pending-judgements-where";
/** The folder of the kept files in the user's data and state folders. */
constexpr const char *kOtherFolder = "/ViLo_Zelmo/pending-judgements/";
/** The number of a further file after its place's name, "-2" and on, with no leading zero. */
constexpr const char *kFurtherNumber = "-([2-9]|[1-9][0-9]{1,5})";

QString folderOf(const QString &path);
/** Whether the path a kept file or record names is the data file's, also under another name (a link on the way). */
bool samePath(const QString &recorded, const QString &dataFile);
/** The user's folders that take kept files when nothing can be written beside the data file, in that order. */
QStringList userFolders();

/** What lies at a place besides the place itself: its further files by number, and the temporaries of a keep. */
struct PlaceFiles
{
    QMap<int, QString> further;
    QStringList temporaries;
};
PlaceFiles filesOf(const QString &place);

} // namespace KeptPlaces

#endif
