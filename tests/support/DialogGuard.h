#ifndef DIALOGGUARD_H
#define DIALOGGUARD_H

#include "widgets/DialogSeam.h"

/**
 * Installed for the whole run of a test that links the widget library: a
 * modal dialog of the program's own (run through DialogSeam) that neither a
 * runner of the test nor a live ModalDriver answers fails the running test at
 * once and is answered "rejected", instead of blocking the test until CTest's
 * time-out ends it.
 */
void installUnexpectedDialogGuard();

#endif
