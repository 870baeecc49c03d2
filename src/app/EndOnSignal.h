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

#endif
