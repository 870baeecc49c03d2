#ifndef MELDEIMPORTDIALOG_H
#define MELDEIMPORTDIALOG_H

#include <QObject>
#include <QStringList>

class ReglementDB;
class WertungListeDB;

/**
 * The import of entry lists into the data file: one run per file. This
 * edition cannot import entry lists yet: a run tells the user so and
 * changes nothing.
 */
class MeldeImportDialog : public QObject
{
    Q_OBJECT

public:
    explicit MeldeImportDialog(bool interactive);

    /** One import run; false: nothing was imported. */
    bool importFile(WertungListeDB *db, ReglementDB *reglement);
    /** One run for every entry of the list that names an existing file, in order. */
    void importRequest(const QStringList &list, WertungListeDB *db, ReglementDB *reglement);

private:
    bool m_interactive;
    QString m_presetFile;
};

#endif
