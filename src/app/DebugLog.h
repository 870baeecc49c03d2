#ifndef DEBUGLOG_H
#define DEBUGLOG_H

#include <QString>
#include <QtGlobal>

class QMessageLogContext;

/**
 * The program's log: every message of Qt's logger goes into one text file per
 * run, "<program>.log" in the user's private runtime folder, one line per message in
 * the form "hh:mm:ss:zzz Type text". The file holds personal data (names of
 * athletes and files), so it is readable by its owner only and never opened
 * through a symbolic link. Warnings and worse reach the disk at once; debug
 * lines at most once a second (on the clock of TimeSource), so bursts of them
 * cost one flush per second.
 */

/**
 * Opens the log (the previous run's file is replaced) and installs its
 * handler; returns the path. A file that cannot be opened leaves the handler
 * installed and every message dropped.
 */
QString openDebugLog();
/** The folder of the log and of the single-instance socket: privateRuntimeFolder(). */
QString debugLogFolder();
/** Qt's message handler of the log. */
void debugMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);
/** Puts what the log holds on the disk now; nothing while no log is open. */
void flushDebugLog();
/** Flushes and closes the file and puts back the handler that was installed before (for tests). */
void closeDebugLog();

#endif
