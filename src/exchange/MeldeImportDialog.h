#ifndef MELDEIMPORTDIALOG_H
#define MELDEIMPORTDIALOG_H

#include "exchange/merge/MeldeImportEngine.h"

#include <QString>
#include <QStringList>

#include <memory>

class DateiDialog;
class MeldeImporter;
class ReglementDB;
class WertungListeDB;

/**
 * The import of entry lists into the data file, one run per file: the user
 * chooses file and format (the chooser opens at the folder of the last
 * import), an interactive run first shows what the file announces and asks,
 * then the merge engine runs and a failure is reported. New clubs, new or
 * incomplete athletes and sheets to check go to the record editors, each run
 * modally inside the import: what the user saves there is what the engine
 * goes on with.
 */
class MeldeImportDialog : public MeldeImportEngine
{
    Q_OBJECT

public:
    explicit MeldeImportDialog(bool interactive);
    ~MeldeImportDialog() override;

    /** The folder of the last file chosen for import; empty before the first. */
    static QString getImportPath();
    static void setImportPath(const QString &path);

    /**
     * One import run. The three flags of the main window are accepted and
     * not used. True when the engine finished its run; false when the run
     * was skipped, declined or stopped.
     */
    bool importFile(WertungListeDB *db, ReglementDB *reglement, int = 0, int = 0, int = 0);
    /**
     * Gives the memory freed since back to the system (unless the program is ending): called once a run and
     * its dialog are gone, as the program stays open long after an import.
     */
    static void giveBackFreedMemory();
    /** One run for every file the request names (see requestedFiles), each with its name put into the chooser. */
    void importRequest(const QStringList &list, WertungListeDB *db, ReglementDB *reglement);

    /** The reader of a format code, or null for a format no reader reads. */
    static MeldeImporter *createReader(int format, const QString &fileName);

    void editNewClub(AddressDB *db, Club &club) override;
    void incompleteAthlete(AddressDB *db, Athlete &athlete) override;
    void editNewAthlete(AddressDB *db, Athlete &athlete) override;
    void importError(ACCompetitorSheet &sheet) override;
    void editSheet(ACCompetitorSheet &sheet) override;

    /** The chooser, null before the first run; kept for every further file of this object. */
    DateiDialog *chooser() const { return m_DateiDialog; }

private:
    /** Frees what the run read and held, and gives the freed memory back to the system. */
    void giveBackTheRun(std::unique_ptr<MeldeImporter> &reader);

    DateiDialog *m_DateiDialog = nullptr;
    QString m_presetFile;
};

#endif
