#include "widgets/DialogSeam.h"

#include "db/TuvoDB.h"
#include "db/TuvoWait.h"

#include <QDialog>

namespace {

DialogSeam::Runner &runnerSlot()
{
    static DialogSeam::Runner runner;
    return runner;
}

} // namespace

int DialogSeam::exec(QDialog &dialog)
{
    // Nothing of a file may be held while the user works in the dialog.
    TuvoDB::nothingHeldWhileAsking(dialog.metaObject()->className());
    // A dialog in the middle of some work (an editor the import opens) waits for the user, not for the file.
    const CursorLift lift;
    if (runnerSlot())
        return runnerSlot()(dialog);
    return dialog.exec();
}

void DialogSeam::setRunner(Runner runner)
{
    runnerSlot() = std::move(runner);
}

DialogSeam::Runner DialogSeam::runner()
{
    return runnerSlot();
}
