#ifndef REGLEMENTDB_H
#define REGLEMENTDB_H

#include "db/Punkte.h"
#include "db/TuvoDB.h"
#include "db/TuvoDBString.h"
#include "rulebook/ACFigureList.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class ACFigureId;
class ACFigureFilter;
struct Altersklasse;
struct RestrictedPassage;
struct TaktischInfo;

/**
 * Read-only access to the rule book "Reglement.ldb" of a language folder:
 * disciplines, exercise catalogue, limits, special exercise lists, tactical
 * points and age classes. Without an open rule book the disciplines and the
 * limits come from built-in tables; every other query fails.
 *
 * Another program may hold the rule book, as it may hold the data file: a
 * query waits for it as the wait rule says (TuvoWait) and then fails with the
 * rule book's own in-use sentence (refusalText()), never with an empty answer
 * kept for later. A book whose open met the lock counts as a rule book all the
 * same (hasRulebook): every query tries to open it again first, so the same
 * session works once the other program lets it go.
 *
 * What the checks of a sheet ask (a discipline's catalogue, its limits, lists
 * and age classes) is read from the file once and kept: an import checks
 * thousands of sheets against the same few answers. Before a kept answer is
 * given, the book is asked whether another connection changed it since
 * (SQLite's data_version, which takes the book's read lock as a query does):
 * a changed book is read again, and a held one fails the lookup as a read
 * would. Only whole answers are kept; a new open forgets them all.
 */
class ReglementDB : public TuvoDB
{
    Q_OBJECT

public:
    /** The Descriptor magic of a rule book. */
    static constexpr int Magic = 640925;

    ReglementDB();
    ~ReglementDB() override;
    Q_DISABLE_COPY(ReglementDB)

    /**
     * Opens the rule book file as TuvoDB::open does (always read-only). When
     * another program holds it, the book is not open, but it is still this
     * file: it is opened again at the next query.
     */
    bool open(const QString &fileName, bool readOnly = true);
    /** The book's open met another program's lock: it is opened again at the next query. */
    bool isHeld() const { return m_heldAtOpen && !isOpen(); }

    /** Refuses files of another magic; a rule book is always write-protected. */
    bool checkDB() override;

    /** True when the edition year is after 2007. */
    bool isNewReglement();
    /** Years of validity of the edition: 2 for 2020, 3 for 2017 and 2022, else 1. */
    int validYears();
    /** The version text followed by " - 31.12." and the last year of validity. */
    QString getVersionText();
    /** Base points an old rule book adds to the declared points: 200, or 0 without book or for a new edition. */
    static int getGrundpunktzahl(ReglementDB *reglement);
    /** Athletes of a discipline (no database access). */
    static int athletesPerDiszi(DISZIPLINART art);

    /**
     * The disciplines (name, art), cached until the next open; the built-in six
     * without a rule book. A read that another program's lock stopped answers
     * what was read before (the built-in six when nothing was) and is read again
     * at the next call.
     */
    QList<TuvoDBString> getDisziplinen();
    /** Name of the first discipline of this art; empty when there is none. */
    QString getDisziplinName(DISZIPLINART art);

    /**
     * Most exercises allowed on a sheet, -1 when unknown. The out-values get
     * the one-wheel limits of pairs (0 where the book gives none).
     */
    int getMaxUebungen(DISZIPLINART diszi, AK ak, int *mostOnOneWheel = nullptr, int *fewestOnOneWheel = nullptr);
    /** Fills the numeric values of the turns on the spot; their allowed count, -1 on failure. */
    int getTurnsOnSpotList(QList<int> &list, DISZIPLINART diszi);
    /** Fills the separate exercises; their allowed count, -1 on failure. */
    int getSeparateList(QList<ACFigureId> &list, DISZIPLINART diszi);
    /** Fills the required successors; false when the query failed or a row was unusable. */
    bool getRestrictedPassagesList(QList<RestrictedPassage> &list, DISZIPLINART diszi);
    /** The tactical points of an exercise; false when the query failed. */
    bool getTaktisch(TaktischInfo &info, const ACFigureId &number);
    /** The catalogue exercises matching the filter (all without one), by number. */
    bool getUebungen(ACFigureList &list, const ACFigureFilter *filter);
    /**
     * The age classes of a discipline (0: all) and age class (0: all); rows of
     * discipline 0 and of the discipline merge by class number.
     */
    void getAltersklassen(QList<Altersklasse> &list, DISZIPLINART diszi, AK ak);
    /** The category catalogue: per discipline and class the key and text of w, then m. */
    void getKategorien(QList<TuvoDBString> &list);
    /** The display text of a category; empty when the key is not in the catalogue. */
    QString getKategorieText(Kategorie_t key);
    QString getKategorieText(DISZIPLINART diszi, Geschlecht geschlecht, AK ak);

    /** The kept edition year: -1 not yet read, 0 no valid date. */
    int year() const { return m_year; }

    /**
     * While one lives, the kept answers ask the book only once whether it
     * changed: for the checks of one sheet, which ask it a dozen things in a
     * row. Nested rounds count as the outermost.
     */
    class Round
    {
    public:
        explicit Round(ReglementDB *book);
        ~Round();
        Q_DISABLE_COPY(Round)

    private:
        ReglementDB *m_book;
    };

private:
    /** Opens a book held at its open once more; true when the book is open now. */
    bool reopenIfHeld();
    int editionYear();
    /** Drops the cached disciplines and year once the connection is gone. */
    void forgetClosedBook();
    int countedList(const char *table, const char *caller, DISZIPLINART diszi, QStringList &numbers);
    /**
     * Whether the kept answers may be given: the book is open and another
     * connection changed nothing since they were read (when it did, they are
     * forgotten and true). False, with the reason, when the book could not be
     * asked: a lookup then fails as its query would.
     */
    bool keptAnswersHold();
    /** The answer of a query of the book, kept after its first read (see keptAnswersHold). */
    bool keptSelect(const QString &sql, QueryResult &result);
    void forgetKeptAnswers();

    QList<TuvoDBString> m_disziplinen;
    bool m_disziplinenStale = true;
    int m_year = -1;
    bool m_heldAtOpen = false;
    /** Whole catalogues by the discipline of their filter, -1 for all exercises. */
    QHash<int, ACFigureList> m_catalogues;
    /** Answers of the other lookups of the checks, by their statement. */
    QHash<QString, QueryResult> m_keptResults;
    /** The book's data_version when the kept answers were read; -1 none read. */
    qint64 m_dataVersion = -1;
    int m_roundDepth = 0;
    /** The book was asked in the running round. */
    bool m_roundAsked = false;
};

/**
 * True when there is a rule book to ask: an open book, or one that another
 * program held at its open (its queries open it again). A null pointer and a
 * book whose file did not open for another reason both count as none, so
 * callers fall back the same way for both.
 */
bool hasRulebook(const ReglementDB *reglement);

/** Base points of a rule book; see ReglementDB::getGrundpunktzahl. */
inline int getGrundpunktzahl(ReglementDB *reglement)
{
    return ReglementDB::getGrundpunktzahl(reglement);
}

/** Athletes of a discipline; see ReglementDB::athletesPerDiszi. */
inline int athletesPerDiszi(int diszi)
{
    return ReglementDB::athletesPerDiszi(diszi);
}

#endif
