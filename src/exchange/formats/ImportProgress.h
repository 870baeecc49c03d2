#ifndef IMPORTPROGRESS_H
#define IMPORTPROGRESS_H

#include <QString>

#include <functional>

/**
 * The one look of an import at the program's end (TuvoWait::endingFromOutside),
 * taken before every step of every phase: a piece of the list's bytes read,
 * unpacked, looked through or parsed, an entry of a reader's pass, a record
 * of the run. The desktop gives a program a few
 * seconds when it ends it (a log-out); a phase that went on to its own end
 * (the parse of a list of thousands of athletes, a workbook of thousands of
 * sheets) would take longer, so each stops at its next step instead, and
 * what was not begun is left for the same file imported again.
 *
 * Each step is told first to the watcher: nobody by default; a test or a
 * probe counts the steps, or holds an import inside a phase until the end
 * comes.
 *
 * A run that lasts shows how far it is through a monitor (the import
 * dialog's progress window; none by default, so that the engine and its
 * tests need no widgets): it hears the steps of the reading and each record
 * of a stage, and its user may stop the run (stopByUser), which then stops
 * at its next step as at the program's end.
 */
class ImportProgress
{
public:
    enum Phase {
        /** A piece of the file's bytes, as a reader's pass or a workbook's package reads them. */
        Reading,
        /** A piece of bytes uncompressed: a compressed list, a member of a workbook's zip. */
        Unpacking,
        /**
         * A piece of an XML list's bytes looked through before its entries are
         * read: its nesting, its declarations, its entries and where its parts
         * stand.
         */
        Checking,
        /** A piece of bytes parsed into what a workbook holds: the XML of its parts, the records of an XLS stream. */
        Parsing,
        /** An entry of a reader's pass: a starter of a list, a sheet of a workbook. */
        Entries,
        /** A record of the run, or the step from one of its stages to the next. */
        Records,
    };

    /**
     * The import is about to take the next step of the phase: true to take
     * it, false when it must stop instead because the program is being
     * ended from outside. The first stop of an end is logged with its phase.
     */
    static bool goOn(Phase phase);

    /** Hears of every step before its look at the end; an empty function for none (the default). */
    static void setWatcher(std::function<void(Phase)> watcher);

    /** The phase's name in the log ("reading", "unpacking", "checking", ...). */
    static const char *name(Phase phase);

    /** What shows a run's progress: told of its steps after the watcher, before their look at the end. */
    class Monitor
    {
    public:
        virtual ~Monitor();
        /** A step of reading the list: every phase but Records. */
        virtual void reading(Phase phase) = 0;
        /** Record done (from 0) of total of the stage (its German name) is next. */
        virtual void record(const QString &stage, int done, int total) = 0;
        /** A reader begins a new pass over the list's entries: their count begins again. */
        virtual void passBegins() { }
    };

    /** The monitor of the run; null for none (the default). Not owned. */
    static void setMonitor(Monitor *monitor);
    /**
     * The stage loop of a run is about to merge record done of total: told
     * to the monitor, with nothing but the records before it merged.
     */
    static void nextRecord(const QString &stage, int done, int total);

    /** A reader begins another pass over the list's entries: told to the monitor. */
    static void nextPass();

    /**
     * The user stopped the run ("Abbrechen" of its progress window): from now
     * on goOn answers false, as at the program's end, until the stop is taken
     * back with false (a new run).
     */
    static void stopByUser(bool stop = true);
    static bool stoppedByUser();
};

#endif
