/*
 * Runs the network classes' modal dialogs through an installable runner, and falls back to the
 * dialog's own exec() while no runner is set.
 */
#include "net/NetDialogSeam.h"

#include <QDialog>

namespace {

NetDialogSeam::Runner &runnerSlot()
{
    static NetDialogSeam::Runner runner;
    return runner;
}

} // namespace

int NetDialogSeam::exec(QDialog &dialog)
{
    if (runnerSlot())
        return runnerSlot()(dialog);
    return dialog.exec();
}

void NetDialogSeam::setRunner(Runner runner)
{
    runnerSlot() = std::move(runner);
}

NetDialogSeam::Runner NetDialogSeam::runner()
{
    return runnerSlot();
}
