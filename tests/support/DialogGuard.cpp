/*
 * Replaces the dialog runner so that a modal dialog runs only while a ModalDriver drives it;
 * otherwise the test fails and the dialog counts as rejected.
 */
#include "DialogGuard.h"

#include "ModalDriver.h"
#include "TestFailure.h"

#include <QDialog>

void installUnexpectedDialogGuard()
{
    DialogSeam::setRunner([](QDialog &dialog) {
        if (ModalDriver::isDriving())
            return dialog.exec();
        failTest(QStringLiteral("unexpected modal dialog: %1 (%2)")
                     .arg(dialog.windowTitle(), QString::fromLatin1(dialog.metaObject()->className())));
        return int(QDialog::Rejected);
    });
}
