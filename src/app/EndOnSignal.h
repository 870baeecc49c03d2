#ifndef ENDONSIGNAL_H
#define ENDONSIGNAL_H

/**
 * The desktop ends the program (TERM, INT, HUP): from now on no box asks
 * (each takes its default answer), every dialog closes without asking after
 * storing what it can, a dialog that opens later closes at once, and when
 * withWindows is set all windows go through the close protocol. Safe to call
 * more than once.
 */
void endOnTerminationSignal(bool withWindows);

/**
 * From now on TERM, INT and HUP close the windows through the normal close
 * protocol instead of killing the process: the signal ends the wait of work
 * begun before it at once (TuvoWait::endWorkFromOutside), and hands the rest
 * to the event loop through terminationSignalSocket(). The start catches them
 * from before the single-instance guard listens, since from then on the
 * desktop (or a test) may send them. Safe to call more than once.
 */
void catchTerminationSignals();

/** The socket the event loop reads a caught signal's byte from; -1 before catchTerminationSignals(). */
int terminationSignalSocket();

/**
 * Writes a byte into that socket as a caught signal does: a signal taken
 * before the event loop could act on it is handed to the loop again. False
 * when no byte could be written (no socket, or it is full).
 */
bool passTerminationSignalOn();

/**
 * Takes every byte the caught signals left in that socket (fd), without
 * waiting for one: whether there was any. A burst of signals is one end.
 */
bool takeTerminationSignals(int fd);

#endif
