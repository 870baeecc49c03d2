#ifndef ACCOMPETITORSHEET_H
#define ACCOMPETITORSHEET_H

#include "competition/ACCompetitorData.h"
#include "competition/ACJudgementList.h"
#include "competition/ACTeam.h"
#include "db/Competition.h"
#include "db/ExpandedAthlete.h"
#include "db/Punkte.h"
#include "db/TuvoDBList.h"
#include "db/TuvoDBString.h"
#include "rulebook/ACFigureList.h"

#include <QList>
#include <QObject>
#include <QString>

class FormGrid;
class MeldeListeDB;
class QPainter;
class QPrinter;
class QRectF;
class ReglementDB;
struct SheetPrintHeader;

/**
 * One competitor's scoring sheet seen in the setting of one competition: the
 * competitor's entry, its loaded line-up, the rule-book catalogue of its
 * discipline, the judgements to print with it and the results of the rule
 * checks. Every part of the program that checks, describes or prints a sheet
 * does it through this class; it holds no widget.
 *
 * The rule checks are numbered 0 to 5; check n owns bit n of errorFlags (it
 * found a fault) and of testedFlags (it ran against rule-book data), and its
 * report lines begin with the number as "%02d: ".
 */
class ACCompetitorSheet : public QObject
{
    Q_OBJECT

public:
    /** The page orientation print() gives the printer; KeepOrientation prints as the printer is set. */
    enum FormOrientation { KeepOrientation = 0, PortraitForm = 1, LandscapeForm = 2 };

    /** Bits of errorFlags and testedFlags, one per check. */
    enum Check {
        CheckAthletes = 0x01,
        CheckAgeClass = 0x02,
        CheckFigures = 0x04,
        CheckTransitions = 0x08,
        CheckTurnsOnSpot = 0x10,
        CheckSeparate = 0x20
    };

    /** An empty sheet (default competitor) on the database and rule book (neither owned, both may be null). */
    ACCompetitorSheet(MeldeListeDB *db, ReglementDB *reglement, const Competition &competition);
    /** The same, then setCompetitor with the given competitor. */
    ACCompetitorSheet(
        MeldeListeDB *db, const ACCompetitorData &competitor, ReglementDB *reglement, const Competition &competition);
    ~ACCompetitorSheet() override;
    Q_DISABLE_COPY(ACCompetitorSheet)

    /** The competition of sheets whose own competition has no valid date; the judging screen sets it. */
    static const Competition &currentCompetition();
    static void setCurrentCompetition(const Competition &competition);

    /** Copies the record into the sheet's competition. */
    void setCompetition(const Competition &competition);
    /** The sheet's competition when its date is valid, else the current competition. */
    const Competition &getCompetition() const;

    /**
     * Takes a copy of the competitor, reloads the line-up and forgets the
     * check results, the report, the judgement queue and the catalogue.
     * Always true.
     */
    bool setCompetitor(const ACCompetitorData &competitor);
    /**
     * Loads the stored sheet with that ID (an empty one when missing) and
     * sets it, reading its line-up at once. False when the sheet is missing
     * or a read of it or of its line-up failed (another program's lock among
     * them, see ACTeam::readFailed): then what the sheet holds is not the file's.
     */
    bool readFromDB(int id);
    /**
     * Forgets what the sheet took from the rule book (the catalogue, the age
     * classes), so texts follow a new language; the line-up stays as read.
     * The exercises are read again at their next use; while the rule book
     * cannot be read, those read before stand.
     */
    void forgetRuleBookTexts();
    /**
     * Reads what the sheet takes from the rule book to be judged, printed or
     * shown: the exercises of its discipline and the age classes of its
     * line-up. True when they are there (read now or before, or there is no
     * rule book at all). False when the rule book did not give them (another
     * program holds it): ruleBookRefusal() tells why, and the sheet is neither
     * judged nor printed then, since every exercise would count as none.
     */
    bool readRuleBook();
    /** Why the last readRuleBook() failed: the rule book's in-use sentence for another program's lock. */
    QString ruleBookRefusal() const { return m_ruleBookRefusal; }

    /** 0 for singles, 2 for every other discipline. */
    int getDisciplineGroup() const;
    /** Most exercises the rule book allows for discipline and age class; 30 without rule book or while it is held. */
    int getMaxFigures();
    /** The line-up's athletes (which: 0 regular, 1 substitutes, 2 both); always 0. */
    int getAthletes(TuvoDBList<ExpandedAthlete> &list, int which, bool upperSurnames);
    /**
     * The team name to propose for the competitor (ACTeam::makeTeamName):
     * asked of the sheet's own line-up for its own competitor, else of a
     * line-up built for the given one. keepNumber keeps a running number of
     * the current name; hasNumber, when given, tells whether it has one.
     */
    QString getTeamName(const ACCompetitorData &c, bool keepNumber = false, bool *hasNumber = nullptr);
    /**
     * The age classes the line-up may start in at the competition date. The
     * entry ID is 0x200 + class for the women's name, 0x100 + class for the
     * open one.
     */
    void getAgeClasses(QList<TuvoDBString> &list);
    /**
     * The rule-book exercises of the sheet's discipline, cached per discipline
     * and language; empty when the rule book could not give them (see
     * readRuleBook()).
     */
    const ACFigureList &getReglementFigures();
    /** Exactly 30 records in slot order: the catalogue's exercise, or an empty record. */
    void getFigures(ACFigureList &list);
    /**
     * Declared points in hundredths: the exercises' sum, or the stored points
     * while the first slot is empty or the rule book cannot give the values.
     */
    Punkte_t getAufgestellt();
    /** Fills the header texts; always true. */
    bool getHeader(SheetPrintHeader &header);

    /**
     * Clears both flag sets and runs check 0/1 and, unless judged by hand,
     * checks 2 to 5. True without error. A check whose rule-book data another
     * program's lock kept back is not made: it reports the rule book's in-use
     * sentence as its error, and the sheet keeps its age class and points.
     */
    bool testAll(bool handwertung);
    /** testAll, then inserts or updates the competitor; false when a check or the write fails. */
    bool testAndSave();
    /** For pairs the empty slots between the two blocks (runs the exercise check); 0 otherwise. */
    int getFirstBlockCount();

    /** Checks 0 and 1: line-up, joint start and age class; brings club, age class and gender up to date. */
    bool testAthletesAndAge();
    /** Check 2: gaps, final exercise, repeated groups, blocks, counts; stores the declared points. */
    bool testFigures();
    /** Check 3: the required following exercises. */
    bool testTransitions();
    /** Check 4: the number of turns on the spot. */
    bool testTurnsOnSpot();
    /** Check 5: the number of single exercises. */
    bool testSeparate();

    /**
     * Prints the sheet with its judgement queue on the printer, first turned
     * to the orientation unless it is KeepOrientation. Nothing without a valid
     * printer or when painting cannot begin on it.
     */
    void print(QPrinter *printer, int orientation = KeepOrientation);
    /**
     * Prints the pages of the sheet on a painter that paints on a valid
     * printer, counting them in page (a page above 0 starts a new sheet of
     * paper). The page's shape and the queue choose the form: a page at least
     * as high as wide gets one scoring sheet per judgement, a wider one
     * training sheets of four judgements, or, when every queued judgement has
     * a jury number, jury sheets. Pages follow until the queue is empty, so
     * an empty queue prints one blank form. Stops when the printer refuses a
     * new page, leaving the unprinted judgements queued.
     */
    void printPages(QPainter *painter, int *page);
    /** Paints one page (footer, then the form) into the page rectangle; sets lineUnit. */
    virtual void paintPage(QPainter *painter, const QRectF &pageRect);

    /** The portrait scoring sheet with the first queued judgement, which it takes from the queue. */
    void drawSheetForm(QPainter *painter, const QRectF &body);
    /** Title, athletes, discipline, personal best, club, federation, competition and start number. */
    void drawSheetHeader(QPainter *painter, const QRectF &rect);
    /**
     * The 30 exercises with their values; the full table adds the marks of
     * the first queued judgement, the list-only one shows numbers, texts and
     * values alone.
     */
    void drawExerciseTable(QPainter *painter, const QRectF &rect, bool listOnly);
    /** Points, deductions and result of the first queued judgement, its officials and the fields for juries 2 and 3. */
    void drawSheetSummary(QPainter *painter, const QRectF &rect);
    /** The landscape training sheet of up to four judgements, which it takes from the queue. */
    void drawTrainingForm(QPainter *painter, const QRectF &rect);
    /** The training sheet's title band: the form's name, the sheet's name and its declared points; answers its height.
     */
    int drawTrainingTitle(QPainter *painter, const QRectF &rect);
    /** The training sheet's time stamps, column heads and marks of the shown judgements, one slot each. */
    void drawTrainingMarks(FormGrid &grid, double u, int shown);
    /** The training sheet's totals below the marks: fault counts, deductions, tactical points, time and result. */
    void drawTrainingTotals(QPainter *painter, FormGrid &grid, double u, int shown);
    /** The landscape jury sheet of up to three juries, the result averaged over the whole queue, which it empties. */
    void drawJuryForm(QPainter *painter, const QRectF &rect);
    /** The jury sheet's title band of height band: form name, category, sheet, clubs, competition, start number. */
    void drawJuryTitle(QPainter *painter, const QRectF &rect, int band, const SheetPrintHeader &header);
    /** The jury sheet's foot: the chief judge, then per jury its officials and its reckoning from the declared points.
     */
    void drawJuryOfficials(QPainter *painter, const QRectF &rect, double line, Punkte_t declared);
    /** The exercise list beside the marks of up to three juries. */
    void drawJuryMarkGrid(QPainter *painter, const QRectF &rect);
    /** One block of sums per jury, for judgements entered as sums. */
    void drawJurySummaryBlocks(QPainter *painter, const QRectF &rect);

    quint8 errorFlags = 0;
    quint8 testedFlags = 0;
    /** The report lines of the last check run. */
    QString report;
    /** The entry-list database the sheet reads its line-up from; not owned. */
    MeldeListeDB *db = nullptr;
    /** The rule book the sheet is checked against; may be null; not owned. */
    ReglementDB *reglement = nullptr;
    /** The competition the sheet is seen in. */
    Competition competition;
    /** The sheet itself: entrant, discipline, age class, declared points and the 30 exercise slots. */
    ACCompetitorData competitor;
    /** The loaded line-up of the competitor. */
    ACTeam team;
    /** Judgements to print with the sheet; the print's callers fill it, the printed forms empty it. */
    ACJudgementList judgements;
    /** Empty slots between the two blocks of a pairs programme, found by the exercise check. */
    int blockGap = 0;
    /** Width of a border line in device pixels for the page being printed. */
    int lineUnit = 0;

signals:
    void ageClassChanged(AK ak);
    void clubChanged(int ID);

private:
    /** The order of the exercises: gaps, sides of a pairs programme, exercises after the final one, repeats. */
    void checkFigureOrder(int &two, int &one);
    /** The number of exercises against the rule book's limits for the discipline and age class. */
    void checkFigureCounts(int two, int one);
    /** The base points and the values of the exercises; an exercise the rule book lacks is an error. */
    double rulebookPoints();
    /** The date of getCompetition, today when it has none. */
    QDate competitionDate() const;
    /** The exercises of the discipline from the rule book unless read; false when not read now nor before. */
    bool readCatalogue();
    /** The check is not made: the rule book did not give what it needs, and refusal says why. */
    void refuseCheck(int check, const QString &refusal);
    /** A rule-book list of the check could not be read: told in the book's in-use sentence for a lock. */
    void addRuleBookError(int check);
    /** Clears the check's error bits and the report; sets or clears its tested bits. */
    void beginCheck(quint8 bits, bool tested);
    /** The end of checks 4 and 5: allowed is the book's count, 0 none given, -1 a failed query. */
    bool judgeCount(int check, int allowed, int count, const QString &tooMany);
    /** Appends "%02d: " + text + "\n" to the report. */
    void addReportLine(int check, const QString &text);
    /** Sets the check's error bit and writes the line. */
    void addError(int check, const QString &text);

    QString m_catalogueLanguage;
    ACFigureList m_catalogue;
    /** m_catalogue holds what the rule book gave for m_catalogueDiszi. */
    bool m_catalogueRead = false;
    /** The language's texts are to be read again at the next use. */
    bool m_catalogueStale = false;
    DISZIPLINART m_catalogueDiszi = 0;
    QString m_ruleBookRefusal;
};

#endif
