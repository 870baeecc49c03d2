#ifndef DIALOGSEAM_H
#define DIALOGSEAM_H

#include <functional>

class QDialog;

/**
 * The one place where the program runs a modal dialog of its own. By default
 * the dialog's own `exec()` runs it; tests install a runner that looks at the
 * dialog's children, fills and clicks them and returns its result, so no test
 * waits on a modal window.
 */
class DialogSeam
{
public:
    /** Runs the dialog and returns its result (`QDialog::Accepted`, `QDialog::Rejected` or a `done()` code). */
    using Runner = std::function<int(QDialog &)>;

    static int exec(QDialog &dialog);
    /** Installs a runner; an empty function restores `exec()`. */
    static void setRunner(Runner runner);
    static Runner runner();
};

#endif
