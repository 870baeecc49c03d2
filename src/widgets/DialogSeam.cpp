#include "widgets/DialogSeam.h"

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
