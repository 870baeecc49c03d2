#ifndef MELDEIMPORTENGINE_H
#define MELDEIMPORTENGINE_H

#include "competition/ACCompetitorData.h"
#include "db/TuvoDBList.h"
#include "exchange/AddressImportEngine.h"

#include <QList>
#include <QStringList>

class ACCompetitorSheet;
class MeldeImporter;
class MeldeListeDB;
class ReglementDB;

/**
 * A whole import run once a reader is chosen: the addresses, then the teams,
 * the check that the file was written for the rule book in use, and every
 * competitor of the file as a scoring sheet: named when it has no name,
 * checked against the rules, skipped when it is stored already, stored
 * otherwise (or handed to the sheet editor hook in an interactive run). One
 * summary box reports the counts of every stage. The whole run is one write
 * on the data file (see AddressImportEngine::runAsOneWrite): when the file
 * refuses any of it, nothing is kept and no summary is shown.
 */
class MeldeImportEngine : public AddressImportEngine
{
    Q_OBJECT

public:
    MeldeImportEngine();
    ~MeldeImportEngine() override;

    /** The whole run; false when it stopped, with errorText saying why (or empty). */
    bool importEntries(MeldeImporter *reader, MeldeListeDB *db, ReglementDB *reglement);

    /** A sheet that fails its rule check; afterwards its competitor has a database ID when stored, else 0. */
    virtual void importError(ACCompetitorSheet &sheet);
    /** A checked sheet that is not stored yet, in an interactive run; afterwards as importError. */
    virtual void editSheet(ACCompetitorSheet &sheet);

    /**
     * Translates the competitors' references and merges their teams into the
     * stored ones; false, with errorText saying why, at the first team that
     * could not be written.
     */
    bool importTeams(MeldeImporter *reader, MeldeListeDB *db);
    /**
     * True when the file's rule-book year is that of the book in use, or the
     * user accepts the difference (which makes the run interactive).
     */
    bool checkReglementYear(ReglementDB *reglement, int year);
    /** Names a sheet without name after its team; always true. */
    bool prepareSheet(ACCompetitorSheet &sheet);
    /** The ID of a stored sheet that stands for this one, 0 to import it, -1 when the sheets could not be read. */
    int findExistingSheet(ACCompetitorSheet &sheet);

    /** The change lines of the rule book since the file's year, each an HTML list item. */
    static QStringList reglementChanges(int year);

    /** Database IDs of the sheets stored during the current run. */
    QList<int> importedSheetIds;
    /** The run's copy of the reader's competitors, with database references. */
    TuvoDBList<ACCompetitorData> competitors;

private:
    /**
     * The stages of the run inside its write, the file read already; report
     * gets the summary to show once the write is committed.
     */
    bool runEntries(MeldeImporter *reader, MeldeListeDB *db, ReglementDB *reglement, QString &report);
};

#endif
