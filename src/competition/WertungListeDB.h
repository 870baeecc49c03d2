#ifndef WERTUNGLISTEDB_H
#define WERTUNGLISTEDB_H

#include "competition/ACJudgementData.h"
#include "competition/ACJudgementList.h"
#include "competition/Ergebnis_t.h"
#include "competition/MeldeListeDB.h"
#include "competition/Wertung_t.h"
#include "db/Punkte.h"
#include "db/TuvoDBList.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>

struct JudgementFilter;

/**
 * The judgement layer, the top of the data file (file type 640112): the
 * judgements of the juries (tables wertung and zeiten) and the sheets that
 * start out of competition (table OOC). It refuses to change or delete sheets
 * and competitions that judgements refer to, converts the older team table
 * once, and builds the result lists of competitions. Every change is
 * announced once, after the successful write.
 */
class WertungListeDB : public MeldeListeDB
{
    Q_OBJECT

public:
    WertungListeDB();
    ~WertungListeDB() override;
    Q_DISABLE_COPY(WertungListeDB)

    static const int magic = 640112;

    bool checkDB() override;
    /** Refused while judgements of the competition exist; its out-of-competition marks go with it. */
    bool removeWettkampf(int id) override;
    bool upgradeTables() override;
    /** Refuses (-1) to change the exercises of a sheet that has judgements other than one absence record. */
    int updateStarter(Starter_t &starter) override;
    /** Refuses to change a sheet that has judgements other than absence records. */
    bool updateACCompetitor(ACCompetitorData &competitor) override;
    /** Refused while the sheet has judgements, absence records included. */
    bool removeStarter(int id) override;

    /**
     * What tells this data file from every other, also from a copy of another
     * one put under its name: a random token written once into the file when
     * it is first opened for writing. Read at every open; empty for a file
     * without one (a write-protected file of an older version).
     */
    QString fileIdentity() const { return m_fileIdentity; }
    /**
     * The identity of the data file at path, read aside without opening it
     * here (TuvoDB::readColumnAside): Read with the identity, empty for a
     * file without one; NoTable for a file that is no data file of these
     * versions; Failed when it could not be read now.
     */
    static AsideRead identityAt(const QString &path, QString *identity);
    /**
     * The tokens of the judgements kept at an end of the program that are in
     * the file already (see recordKeptCompletion); false when they could not
     * be read.
     */
    bool keptCompletions(QSet<QString> &tokens);
    /** The same, each token with the judgement it was stored as; 0 for an entry that was given up. */
    bool keptCompletions(QHash<QString, int> &completions);
    /**
     * Notes in the file that the kept entry with the token is in it now, as
     * judgement judgementId; run in the write that stores it, so that the
     * entry is never stored twice whatever becomes of the kept file.
     */
    bool recordKeptCompletion(const QString &token, int judgementId);

    /** The judgements as older records (all without filter); the list owns them. */
    virtual bool getWertung(PtrList<Wertung_t> &list, const Wertung_t *filter = nullptr);
    /** The judgements the filter selects (all without filter), each with its times. */
    virtual bool getJudgement(ACJudgementList &list, const JudgementFilter *filter = nullptr);
    /** The same read for a filter that is always given. */
    bool getJudgements(ACJudgementList &list, const JudgementFilter &filter);
    /** Every sheet ID in ascending order, each as the pair (ID, ID). */
    virtual bool getStarterList(QList<QPair<int, int>> &list);

    /** Stores a new judgement; its ID, 0 or less on failure. */
    int insertJudgement(ACJudgementData &judgement);
    bool updateJudgement(ACJudgementData &judgement);
    int insertWertung(const Wertung_t &wertung);
    bool updateWertung(const Wertung_t &wertung);
    /** True and the record filled only when exactly one judgement has the ID. */
    bool getJudgementById(ACJudgementData &judgement, int id);
    bool getWertungById(Wertung_t &wertung, int id);
    bool removeWertung(int id);
    bool deleteWertung(int id);
    /** Deletes the judgements of one sheet, of all sheets for an ID of 0 or less. */
    bool removeWertungen(int wbId);
    bool deleteWertungen(int wbId);
    bool getFinalJudgements(ACJudgementList &list, int wbId, int wettId, int *state = nullptr);
    bool setAbsence(int wbId, int wettId, bool certificate);
    bool removeAbsences(int wbId, int wettId);

    bool isOOC(int wettId, int wbId);
    void setOOC(int wettId, int wbId);
    void removeOOC(int wettId, int wbId);
    void getOOCList(int wettId, QList<int> &list);

    /** The distinct names of chief judges, announcers and scribes of a competition. */
    bool getKampfrichter(QStringList &list, int wettId);
    /** The teams of the older team table. */
    bool readMannschaften(TuvoDBList<ACTeamData> &list);
    /** Carries the older team table over into Teams once and drops it. */
    bool convertMannschaft2Team();
    /** Deletes every sheet; refused while judgements exist. */
    bool removeAllStarters();
    /** Deletes every athlete; refused while sheets exist. */
    bool removeAllSportler();

    /** Cuts the names of an older judgement record to their fields and cleans them for SQL. */
    static void sqlSafeWertung(Wertung_t &wertung);
    /** The older store statement of a judgement record, written into buffer; its length or -1. */
    static int wertungInsertStatement(const Wertung_t &wertung, char *buffer, int size = 4096);

    /**
     * The result list of a competition: every sheet judged there, averaged
     * over the juries, grouped by category and placed. An invalid key means
     * all categories, an empty federation all federations. The list owns its
     * records; false when the query failed.
     */
    bool getErgebnisListe(PtrList<Ergebnis_t> &list, int wettId, Kategorie_t kategorie, const QString &verband);
    bool getErgebnisListe(
        PtrList<Ergebnis_t> &list, int wettId, DISZIPLINART diszi, AK ak, Geschlecht gender, const QString &verband);
    /** Places the sheet records of every category; nothing for an empty list. */
    void setPlaces(PtrList<Ergebnis_t> &list);
    /** Finishes the working record and appends it. */
    void appendErgebnis(PtrList<Ergebnis_t> &list);
    /** The same, only for a working record with a start number above 0 and not 999. */
    void appendNumberedErgebnis(PtrList<Ergebnis_t> &list);

signals:
    void signalWertungChanged(int ID);
    /** The judgement's ID, 0 when several were removed at once. */
    void signalWertungRemoved(int ID);

private:
    /** One jury's counted judgement while a result list is built. */
    struct JuryRow
    {
        int32_t timeStamp;
        int32_t abzugSchw;
        int32_t abzugAusf;
        int32_t taktisch[9];
        int32_t state;
    };

    /** The sheets' judgements in the competition decide about a change; false when they cannot be read. */
    bool readSheetJudgements(int wbId, PtrList<Wertung_t> &list);
    QString createWertungStatement() const;
    /** Creates the tables of the file's identity and of the completed kept judgements, and the identity. */
    bool ensureKeptTables();
    /** Reads the file's identity into memory, empty when the file has none; false when it could not be read. */
    bool readFileIdentity();
    void clearJuries();
    /**
     * Takes one row of the result query into the working record: a new start
     * number first appends the finished sheet, a new category a header record,
     * and a closed judgement of a jury counts when it is that jury's latest.
     */
    void takeErgebnisRow(
        const QStringList &row, const QList<int> &oocSheets, PtrList<Ergebnis_t> &list, Kategorie_t &previous);
    /** A pair of a joint start names the clubs of both athletes, as its printed sheet does. */
    void nameJointStartClubs(PtrList<Ergebnis_t> &list);

    // Working state of one result-list run; meaningless between runs.
    Ergebnis_t m_working;
    std::array<JuryRow, 3> m_juries;
    QString m_fileIdentity;
};

#endif
