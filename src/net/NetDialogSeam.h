#ifndef NETDIALOGSEAM_H
#define NETDIALOGSEAM_H

#include <functional>

class QDialog;

/**
 * The one place where the network classes run a modal dialog of their own
 * (the release notes). By default the dialog's own `exec()` runs it; tests
 * install a runner that looks at the dialog's children, clicks its buttons
 * and returns its result, so no test waits on a modal window.
 */
class NetDialogSeam
{
public:
    /** Runs the dialog and returns its result (`QDialog::Accepted` or `QDialog::Rejected`). */
    using Runner = std::function<int(QDialog &)>;

    static int exec(QDialog &dialog);
    /** Installs a runner; an empty function restores `exec()`. */
    static void setRunner(Runner runner);
    static Runner runner();
};

#endif
