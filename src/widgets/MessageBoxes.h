#ifndef MESSAGEBOXES_H
#define MESSAGEBOXES_H

/**
 * Makes the message seam show real QMessageBoxes. The program calls it once at
 * start; before that, and in programs without a desktop, the seam only logs.
 */
void installMessageBoxes();

#endif
