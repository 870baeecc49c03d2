#ifndef ADDRESSIMPORTENGINE_H
#define ADDRESSIMPORTENGINE_H

#include "db/Athlete.h"
#include "db/Club.h"
#include "db/MessageSeam.h"
#include "db/TuvoDBList.h"
#include "exchange/merge/CandidateLookup.h"
#include "exchange/merge/ImportWrites.h"
#include "exchange/merge/StoredPersons.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <numeric>
#include <optional>

class AddressDB;
class AddressImport;
class TuvoDB;

/**
 * The first stage of every import run: merges the clubs and persons a reader
 * has read into the master data. Stored records are recognised (the same, or
 * similar after asking), their changed fields offered, new ones stored
 * directly or handed to the editor hooks, and the file's IDs translated into
 * those of the data file.
 *
 * Every record is written a moment after it is merged, in short writes of
 * the import's own (see ImportWrites), and before the user is asked anything:
 * nothing of the data file is held while a question, a box or an editor of
 * the run waits for the user. Another program may write meanwhile: a decision
 * whose reads it changed is made again on a new read before it is written,
 * with the user's answers kept per record and question, and a write names
 * only rows that are there and still hold the run's records (a club, person
 * or team the run stored or matched and another program removed, or whose
 * ID another program's row was given, is stored anew from the list). The run
 * stops at the
 * first read or write the file refuses (another program holds it, a full
 * disk) and errorText tells why and what was taken over until then. A run
 * that stops, for that or another reason (a record the user did not
 * complete), keeps what it stored before; the same file run again finds those
 * records and goes on with the rest.
 *
 * Which rows are the run's own. SQLite hands a removed newest row's ID to
 * the next insert, so an ID alone never says whose a row is:
 * - A row the run matched (stored before the run) stays the record's while
 *   what identifies it besides its name is unchanged (clubHolds,
 *   personHolds): another program's rename keeps it, and the user's answer
 *   about it is written there whatever it is called now.
 * - A row the run inserted (stage, stand-in or editor) is the record's only
 *   while it holds exactly what the run wrote (the digest of the whole row,
 *   taken when it was written): any change by another program, a rename
 *   included, makes it another's, and the record stands in from the list at
 *   its next named write. A stranger that copies the row but its name, under
 *   the same ID, is never taken for it.
 * - Every insert of the run, its stages' and its stand-ins', tells the run's
 *   records of that kind that held the ID it was given (idTaken): one whose
 *   stage is under way is decided again, one of an ended stage stands in
 *   anew at its next named write. Two alike records of one list (clubs with
 *   the list's federation, nation and contact) never share a row so.
 *
 * Interaction beyond message boxes happens in the virtual hooks, which the
 * import dialog overrides with its editors.
 */
class AddressImportEngine : public QObject
{
    Q_OBJECT

public:
    AddressImportEngine();
    ~AddressImportEngine() override;
    Q_DISABLE_COPY(AddressImportEngine)

    /**
     * Reads the file and merges its clubs, then its athletes. False when the
     * run must stop: errorText says why, or is empty when a new record ended
     * without a database ID.
     */
    bool importAddresses(AddressImport *reader, AddressDB *db);
    /** The last run stopped because the data file refused a read or a write; errorText tells what was kept. */
    bool fileRefused() const { return m_fileRefused; }
    /**
     * The last run stopped because the program is being ended from outside
     * (TuvoWait::endingFromOutside), or the user stopped it
     * (ImportProgress::stopByUser): at its next record; errorText tells what
     * was kept.
     */
    bool stoppedByTheEnd() const { return m_stoppedByTheEnd; }

    /** Bit 0 adds the nation codes the run's records name, bit 1 the federation codes. */
    virtual bool importNameIcons(AddressDB *db, int bits);
    /** A club that is not stored yet, in an interactive run; afterwards its ID is the stored one, or 0. */
    virtual void editNewClub(AddressDB *db, Club &club);
    /** A new athlete that fails the athlete check outside an interactive run; afterwards its ID, or 0. */
    virtual void incompleteAthlete(AddressDB *db, Athlete &athlete);
    /** An athlete that is not stored yet, in an interactive run; afterwards its ID, or 0. */
    virtual void editNewAthlete(AddressDB *db, Athlete &athlete);

    /** Why the last run stopped, as HTML; empty when it stopped at a record that was not stored. */
    QString errorText;
    /** The HTML report of the current run, one block per stage, with the counts of what the file holds. */
    QString summary;
    /** New clubs, athletes and scoring sheets go to the editor hooks instead of being stored directly. */
    bool interactive = false;
    /** The run's clubs in file order; their IDs become database IDs as the run goes. */
    TuvoDBList<Club> clubs;
    /** The run's athletes in file order; their IDs and club references become database IDs. */
    TuvoDBList<Athlete> athletes;
    /**
     * New clubs and persons that the user stored in an editor hook besides
     * the record handed to it; the report counts them with the new ones.
     */
    int clubsAddedBeside = 0;
    int athletesAddedBeside = 0;

protected:
    /** What a refused step of the run was doing, for the first line of its report. */
    enum class Step { Reading, Writing };
    /** What a record of a stage came to, as the file holds it. */
    enum class Outcome : quint8 { None, Added, Identical, Updated };

    /** How a record's decision may meet the user. */
    enum class Way : quint8 {
        /** It asks what it needs, after writing what was decided before. */
        Free,
        /** It asks nothing: one that needs the user is decided again so, at once (see runStage). */
        Quiet,
        /** Made again inside a short write (ImportWrites): it asks nothing. */
        Held,
    };
    /** Where in a stage the records that wait for the user are asked (askWhenWritten). */
    enum class AskAt : quint8 {
        /** Between two records: only when nothing decided waits to be written. */
        Between,
        /** Now, what was decided before written first; the answers' writes wait for the next short write. */
        Now,
        /** At the stage's end: everything written, the answers' writes too, until nobody waits. */
        End,
    };
    /** What a record's decision came to. */
    enum class Came : quint8 {
        /** Decided, with the writes it gathered. */
        Done,
        /** It needs the user's answer to a box, where its way may not ask. */
        NeedsUser,
        /** It needs an editor, or a hook that may store records, where its way may not open one. */
        NeedsEditor,
        /** The stage read again (another program's write, a row gone): it is made again on the new read. */
        Again,
        /** The stage stops: the file refused a step, or the user left a new record without an ID. */
        Stopped,
    };
    /**
     * One record's decision: the way it may meet the user, the writes it
     * gathers for the queue, and why it ended short of a decision. Each
     * decision has its own, also one made inside the short write of
     * another's (ImportWrites decides the queue again before a question).
     */
    struct Deciding
    {
        Deciding(int record, Way way) : record(record), way(way) { }
        const int record;
        const Way way;
        /** Where the stage's reads stood when the decision began. */
        ImportWrites::Mark since;
        /** What it came to when it ends short of a decision (the decision function gives false). */
        Came shortOf = Came::Stopped;
        /** Its writes, in order, handed to the queue once it is decided. */
        QVector<ImportWrites::Write> writes;

        /**
         * A write of the record: write() runs in the stage's next short write,
         * after the writes decided before it, on rows that are there (it checks
         * those it names by their keys); false from it refuses the run. kept
         * runs once it is committed: what it counts is then in the file.
         */
        void write(std::function<bool()> write, std::function<void()> kept = {})
        {
            writes.append({ std::move(write), std::move(kept) });
        }
    };

    /** One stage of the run over its records. */
    struct StagePlan
    {
        /** Its name in the progress window. */
        QString name;
        int count = 0;
        /** Reads what the stage decides on (may be empty): at its start, and again when another program changed it. */
        std::function<bool()> read;
        /** The table the decisions read (rows with an ID); null for none. */
        const char *table = nullptr;
        /**
         * Decides record i, reading without holding the file, gathering its
         * writes (Deciding::write) and asking, the way the decision may,
         * through askUser / tellUser / beforeUser. False ends it short of a
         * decision: Deciding::shortOf says why (the stage sees to the rest).
         */
        std::function<bool(int i, Deciding &decision)> decide;
        /** Decisions not written are made again: what was kept of them (a sheet the run is about to store) is
         * forgotten. */
        std::function<void()> forgetQueued;
        /** The stage's lines of the report, with the counts of what the file holds. */
        std::function<QString()> report;
    };

    /**
     * Offers the imported club's or person's differing fields for the stored
     * one with that ID; fills empty ones silently. False when the decision
     * ends there (the file refused, the row is gone and the record is
     * decided again on a new read, or the user is to be asked later).
     */
    template<typename Record> bool askChanges(Deciding &decision, int id, const Record &imported, AddressDB *db);
    bool importNations(AddressDB *db);
    bool importFederations(AddressDB *db);
    /**
     * Stores the codes of a code table (nations, federations) that the file
     * lacks: readCodes reads those it has, insert stores one (its ID, 0 or
     * less when refused); summaryLine takes the counts of new and known codes.
     */
    bool importCodes(AddressDB *db, const char *table, const QStringList &texts,
        const std::function<void(QStringList &)> &readCodes, const std::function<int(const QString &)> &insert,
        const QString &summaryLine);
    /**
     * The file (the data file, or the rule book) refused a step of the run:
     * the run stops there, and the report of the stop names the file's
     * reason (its in-use sentence when another program holds it; lockMet: a
     * statement of the step met a lock, whatever failed last). The first
     * refusal of a run is the one told.
     */
    void refused(TuvoDB *db, Step step, bool lockMet = false);
    /**
     * The first part of a run, before the data file is touched: reads the
     * file and makes its clubs and athletes ready to merge. False, with
     * errorText saying why, when the file cannot be read.
     */
    bool readAddresses(AddressImport *reader);
    /** Merges the clubs, then the athletes read; false when the run must stop. */
    bool mergeAddresses(AddressDB *db);

    /** Starts the run's writes on the data file. */
    void beginWrites(AddressDB *db);
    /**
     * Ends the run's writes: the last short write is committed. False when
     * the file refused any step of the run; errorText then says why, what was
     * taken over before, and that the same file imported again takes over the
     * rest.
     */
    bool endWrites(AddressDB *db);
    /**
     * The statements of the step under way read the data file: they wait the
     * import's usual wait for another program's lock, and lockMet() sees a
     * lock they meet. Nothing of the file is held for it.
     */
    void reading();
    /** Writes and commits what the run decided so far: at a stage's end, before the user is asked. */
    bool commitWrites(AddressDB *db);
    /** A record is merged: what is decided is written once the file was free a while (ImportWrites). */
    bool recordDone(AddressDB *db);
    /** A statement of the step read or of the short write met another program's lock, also one read as an empty answer.
     */
    bool lockMet() const;
    /** Tells the run's hook (ImportWrites::setHook) of the instant, in the stage under way. */
    void reach(ImportWrites::Instant instant) const;

    /**
     * One stage of the run over its records: the stage's read, then each
     * record decided in order (see StagePlan). A record whose decision needs
     * the user (a box, an editor, a hook that may stop the run) is asked and
     * decided at once, after writing what was decided before it, and before
     * the records after it, which meet its decision. Records whose decision,
     * made again in a short write, needs the user are asked in list order,
     * each decided on its answers before the next is asked. The report is
     * added once the stage's writes are committed, also after a stop. False
     * when the stage stopped.
     */
    bool runStage(AddressDB *db, const StagePlan &plan);
    /**
     * The user is about to be shown something: a box, or (box false) an
     * editor or a hook that may store records. Every decision made before is
     * written and committed first, with nothing of the file held afterwards.
     * False when the decision ends here: the file refused, another
     * program's write made the stage decide again (the record is decided
     * anew), or the decision's way may not ask (it is decided again when it
     * may: see runStage).
     */
    bool beforeUser(Deciding &decision, AddressDB *db, bool box);
    /**
     * The user's answer to a question about the record being decided, asked
     * with nothing of the file held; a question asked already for this record
     * with the same text gets the same answer without being asked again.
     * Empty when the decision ends here (see beforeUser).
     */
    std::optional<MessageBox::StandardButton> askUser(Deciding &decision, AddressDB *db, const QString &title,
        const QString &text, MessageBox::StandardButtons buttons, MessageBox::StandardButton defaultButton,
        MessageBox::Icon icon = MessageBox::Question);
    /** Tells something about the record being decided, once per text; false as askUser's empty answer. */
    bool tellUser(Deciding &decision, AddressDB *db, MessageBox::Icon icon, const QString &title, const QString &text);
    /**
     * A stored record the decision read is gone: the stage reads again and
     * the record is decided again on that read. Always false: the decision
     * ends here.
     */
    bool decideOnNewRead(Deciding &decision, AddressDB *db);
    /** Whether a read that answered false found nothing (the row is gone), rather than being refused. */
    bool foundNothing(TuvoDB *db) const;
    /** The run wrote past its queue (an editor stored a record): the stage reads again. False when refused. */
    bool editorStored(AddressDB *db);
    /**
     * The stored record that stands for this one, as a copy: the same, else
     * a similar one the user confirms. False when the decision ends here
     * (see askUser).
     */
    /** The elements a look for a same (else similar) record compares: those its list keeps under the record's keys. */
    template<typename List, typename Record>
    static QVector<int> candidatesIn(const List &stored, const Record &record, bool same)
    {
        return same ? stored.sameCandidates(record) : stored.similarCandidates(record);
    }
    /** A plain list has no keys: every element. */
    template<typename Record> static QVector<int> candidatesIn(const TuvoDBList<Record> &stored, const Record &, bool)
    {
        QVector<int> all(stored.size());
        std::iota(all.begin(), all.end(), 0);
        return all;
    }
    /**
     * The stored record a list record stands for, on the stage's read: the
     * one it was matched with before (by its row's ID in matched), while the
     * read holds it, whatever another program renamed, so that what the user
     * answered about it is written there; else the same or a similar one
     * looked for (lookUp). False when the decision ends here.
     */
    template<typename List, typename Record>
    bool findStored(Deciding &decision, AddressDB *db, const List &stored, const Record &record,
        QHash<int, int> &matched, std::optional<Record> &found)
    {
        found.reset();
        const int before = matched.value(decision.record);
        for (int at = 0; before > 0 && !found && at < stored.size(); ++at) {
            if (stored.at(at).ID == before)
                found = stored.at(at);
        }
        // Gone from the file: the record is looked for anew, and a row stored later under its ID is another.
        if (found)
            return true;
        matched.remove(decision.record);
        return lookUp(decision, db, stored, record, found);
    }
    template<typename List, typename Record>
    bool lookUp(
        Deciding &decision, AddressDB *db, const List &stored, const Record &record, std::optional<Record> &found)
    {
        using Traits = TuvoDBListTraits<Record>;
        found.reset();
        // The lists' own looks count what they compare; this one has no count to keep.
        qint64 compared = 0;
        const int same = CandidateLookup::sameAt(stored, candidatesIn(stored, record, true), record, compared);
        if (same >= 0) {
            found = stored.at(same);
            return true;
        }
        const int similar = CandidateLookup::similarAt(stored, candidatesIn(stored, record, false), record, compared,
            [&](const Record &candidate) -> std::optional<bool> {
                // A copy: the question may come after a read again.
                const Record element = candidate;
                const std::optional<MessageBox::StandardButton> answer
                    = askUser(decision, db, QStringLiteral("findSimilar"),
                        TuvoDBListBoxes::sameQuestion(Traits::kind(), Traits::name(record), Traits::name(element)),
                        MessageBox::Yes | MessageBox::No, MessageBox::No);
                if (!answer)
                    return std::nullopt;
                if (*answer != MessageBox::Yes)
                    return false;
                found = element;
                return true;
            });
        return similar != CandidateLookup::ended;
    }
    /** Inside a short write: count runs once it is committed. */
    void whenKept(std::function<void()> count);
    /**
     * Inside a queued write of that record: a row the decision named was gone
     * and is stored anew (see clubThere): the write writes nothing, and the
     * record is decided again on the rows as they are now.
     */
    void decideLater(int record);
    /**
     * Inside a short write: the run stored record index under id, in its
     * stage or as a stand-in. Another record of that kind whose row had that
     * ID (another program removed it, and SQLite gave its ID to the store)
     * holds no row now and counts for nothing: with standsInAnew null (the
     * records' stage is under way) its ID (idAt) is 0 and the stage decides
     * it again; else it is noted there, and stands in anew at the next write
     * that names it.
     */
    void idTaken(int index, int id, int count, const std::function<int &(int)> &idAt, QVector<Outcome> &outcomes,
        QSet<int> *standsInAnew = nullptr);
    /**
     * Inside a short write (or just after an editor's): record index of the
     * list now holds the row id the run inserted into table, as it reads now;
     * written keeps its digest. False when the file refused the read.
     */
    bool noteWritten(TuvoDB *db, const char *table, int id, int index, QHash<int, quint64> &written);
    /**
     * Whether the row id still holds what the run wrote for record index of
     * written (1; also for a record whose row the run matched, which written
     * does not hold), or anything else now (0); -1 when the file refused.
     */
    static int holdsWritten(TuvoDB *db, const char *table, int id, int index, const QHash<int, quint64> &written);
    /**
     * Inside a short write: changes a row of the stage's table that the run
     * did not store itself, so that the run's own change is not taken for
     * another program's.
     */
    bool changeRow(int id, const std::function<bool()> &change);
    /** Inside a short write: the run stored that row of the stage's table (see changeRow). */
    bool inserted(int id);
    /**
     * Inside a short write: the row that stands for the club a decision named
     * by id (the ID its row had when the clubs' stage ended), there now: the
     * club's row, or, when another program removed it or another row holds
     * its ID now, the same club stored meanwhile or the list's club stored
     * anew (an ID no club of the run had passes as it is). -1 when the file
     * refused it.
     */
    int clubThere(AddressDB *db, int id);
    /** The same for a person (its club stored anew first when that is gone too). */
    int personThere(AddressDB *db, int id);
    /**
     * Inside a short write: nobody but the run wrote into the file since it
     * first read it (ImportWrites::fileAsLeft), so every row a decision
     * names is the one the run knows, and no insert can be given an ID a
     * record holds: the rows need not be read back.
     */
    bool fileAsLeft() const;
    /** Between records: nobody but the run wrote since it first read the file (ImportWrites::untouched). */
    bool fileUntouched();
    /** Records are decided and wait for the next short write: a short write may decide them again (Way::Held). */
    bool writesQueued() const;
    /**
     * The list record (in records, by the ID a decision named) whose row is
     * gone: another program removed it, or the row behind the ID holds
     * another record now (SQLite gives a removed newest row's ID again); -1
     * when it is there or no list record stands for the ID, -2 when the file
     * refused the look. holds(index) reads the record's row inside the hold:
     * 1 when it still holds that list record, 0 when it is gone or holds
     * another, -1 refused. A row the run matched is compared by what
     * identifies it besides its name (a team by its athletes, a club by its
     * federation, nation and address, a person by birth date, licence, sex
     * and club): a name another program changed is a rename, the same row. A
     * club or person row the run inserted must hold exactly what it wrote
     * (see the class's notes), and a record whose row another of the run's
     * inserts was given holds none.
     */
    static int removedRecord(const QHash<int, int> &records, int id, const std::function<int(int)> &holds);
    /**
     * Whether a row read by its ID is the record the run names by that ID, as
     * the look compares records: the list's record, or the stored row the run
     * matched it with.
     */
    template<typename T> static bool holdsRecord(const T &now, const T &listed, const QHash<int, T> &matched, int id)
    {
        using Traits = TuvoDBListTraits<T>;
        const auto found = matched.constFind(id);
        return Traits::isSame(now, listed) || (found != matched.cend() && Traits::isSame(now, *found));
    }
    /**
     * Whether a field that identifies a row (besides its name) is still the
     * one the run knows: the list's, or that of the stored row the run matched
     * (which the run's own change of the row, as the user answered, left).
     */
    template<typename T, typename Field>
    static bool keeps(const T &now, const T &listed, const T *matched, const Field &field)
    {
        return field(now) == field(listed) || (matched && field(now) == field(*matched));
    }
    /** Whether the club row read (now) is still club index of the list, renamed or not. */
    bool clubHolds(const Club &now, int index) const;
    /** Whether the person row read (now) is still athlete index of the list, renamed or not. */
    bool personHolds(const Athlete &now, int index) const;
    /**
     * A removed row's list record (index) stored anew (added), or found
     * stored by another program: its row is stored, and the record counts so
     * once the write is committed. Gives stored.
     */
    int standsIn(QVector<Outcome> &outcomes, int removed, int index, int stored, bool added);
    /**
     * The row that stands now for the club a decision names by id: the row
     * of the record that had the ID at the end of its stage, which is its
     * stand-in once another program removed it; id itself for an ID no
     * record had. Only the record's own row is followed: an ID SQLite handed
     * again to another row names no other record.
     */
    int clubNow(int id) const;
    int personNow(int id) const;
    /**
     * The program is being ended from outside, or the user stopped the run:
     * the run stops before its next record (or stage), keeping what it
     * stored. True then, and the stop is noted for the run's report.
     */
    bool stopsForTheEnd();
    /** Why the run stopped before its end: the user's stop or the program's end, one sentence. */
    static QString stopReason();
    /** Counts the outcomes of that kind. */
    static int countOf(const QVector<Outcome> &outcomes, Outcome outcome);
    /** A stored record's list record, as the decisions gave the IDs: the first one that names it. */
    static void noteRecord(QHash<int, int> &records, int id, int index);
    /**
     * The rows of a stage's table the run stored itself, with what they hold
     * (a key of the record as written): a stage does not decide on them while
     * they hold that. Another program may remove one and store another row
     * under its ID; that one is another program's.
     */
    using OwnRows = QHash<int, QString>;
    static bool isOwn(const OwnRows &own, int id, const QString &key)
    {
        return own.contains(id) && own.value(id) == key;
    }
    static QString keyOf(const Club &club) { return club.Name; }
    static QString keyOf(const Athlete &person);

    /** The stage stopped because the file refused a read or a write. */
    bool m_fileRefused = false;
    /** The run stopped because the program is being ended from outside. */
    bool m_stoppedByTheEnd = false;
    /** The outcome of each club and athlete of the list. */
    QVector<Outcome> m_clubOutcome;
    QVector<Outcome> m_personOutcome;
    /**
     * A stored club's or person's list record, by the ID its row had when its
     * stage ended (the IDs the later decisions name): what a write stores
     * anew when it is gone.
     */
    QHash<int, int> m_clubRecord;
    QHash<int, int> m_personRecord;
    /** The ID of each club and athlete of the list when its stage ended, by which the later stages name it. */
    QVector<int> m_clubListed;
    QVector<int> m_personListed;
    /** The stored club or person the run matched a list record with, by its ID, as the run read it. */
    QHash<int, Club> m_clubMatched;
    QHash<int, Athlete> m_personMatched;
    /** The digest of the row the run inserted for a club or person of the list, by the record's index. */
    QHash<int, quint64> m_clubWritten;
    QHash<int, quint64> m_personWritten;
    /** Records of an ended stage whose row another of the run's inserts was given: they stand in anew. */
    QSet<int> m_clubGiven;
    QSet<int> m_personGiven;
    /**
     * A stage's records by the ID each held when the short write under way
     * first stored a row of the stage (idTaken), by the stage's outcomes.
     */
    struct HeldIds
    {
        /** The short write it was noted in (ImportWrites::takes); 0 for none. */
        quint64 take = 0;
        QMultiHash<int, int> records;
    };
    QHash<const QVector<Outcome> *, HeldIds> m_heldIds;

private:
    void deriveClubNations();
    void tidyImportedClubs();
    /** The stored persons of the athletes' stage by their club. */
    using PersonsOfClub = QHash<int, StoredPersons>;
    /** Merges the clubs; false when a new club ended without a database ID. */
    bool mergeClubs(AddressDB *db);
    /**
     * Club i of the list decided on the stage's read (stored, without the
     * run's own clubs): matched with a stored one, handed to the editor, or
     * queued to be stored.
     */
    bool decideClub(
        Deciding &decision, AddressDB *db, const TuvoDBList<Club> &stored, OwnRows &own, QHash<int, int> &matched);
    /** The queued write of a new club of the list. */
    bool storeClub(AddressDB *db, int i, Club club, OwnRows &own);
    /** Merges the athletes; false when a new athlete ended without a database ID. */
    bool mergeAthletes(AddressDB *db);
    /** Athlete i of the list decided as decideClub decides a club, among the stored persons of its club. */
    bool decideAthlete(
        Deciding &decision, AddressDB *db, const PersonsOfClub &stored, OwnRows &own, QHash<int, int> &matched);
    /** The queued write of a new athlete of the list, in the club listedClub names now. */
    bool storeAthlete(AddressDB *db, int i, Athlete athlete, int listedClub, OwnRows &own);
    /**
     * The list record being decided stands for the stored one found: its
     * changes offered, its ID that of the row, which it is matched with.
     */
    template<typename Record>
    bool takeMatched(Deciding &decision, AddressDB *db, const Record &record, const Record &found,
        QHash<int, int> &matched, QHash<int, Record> &matchedRows, TuvoDBList<Record> &list,
        QVector<Outcome> &outcomes);
    /** After an editor or a hook given list record i: stored there, it counts as new; without an ID the stage stops. */
    template<typename Record>
    bool storedInEditor(AddressDB *db, int i, const Record &record, TuvoDBList<Record> &list,
        QVector<Outcome> &outcomes, OwnRows &own, QHash<int, quint64> &written);
    /**
     * Decides record i of the stage the way given: the one decision of a
     * record, wherever it is made. Its writes go to the queue once it is
     * decided (or the stage stops there); one that ended short of a decision
     * is made again, so what it gathered goes.
     */
    Came decide(const StagePlan &plan, int i, Way way);
    /** The same inside a short write (see ImportWrites::Stage): its writes are given back to the queue. */
    ImportWrites::Redecided decideHeld(const StagePlan &plan, int i, QVector<ImportWrites::Write> &writes);
    /** The queue's view of a stage: its read, its table and its decisions made again. */
    ImportWrites::Stage queueStage(const StagePlan &plan);
    /** The stage's records decided in turn, the user asked as they need; false when the stage stopped. */
    bool decideInTurn(AddressDB *db, const StagePlan &plan);
    /**
     * Asks about the records that wait for the user, when nothing decided
     * waits to be written (see AskAt): each in list order decided once more,
     * asking as it meets its questions and editors, before the next. False
     * when the stage stops.
     */
    bool askWhenWritten(AddressDB *db, const StagePlan &plan, QVector<int> &asking, AskAt at);
    /** The summary anew from the stages' reports. */
    void refreshSummary();

    /** The first lines of the report of a refused run: what failed, and the file's reason. */
    QString m_refusal;
    std::unique_ptr<ImportWrites> m_writes;
    /** The data file the run writes. */
    const TuvoDB *m_writesDb = nullptr;
    /** The report of each stage run so far. */
    QVector<std::function<QString()>> m_reports;
    /** The user's answers of the stage by record and question. */
    QHash<QString, MessageBox::StandardButton> m_answers;
};

#endif
