#ifndef PROGRESSWINDOW_H
#define PROGRESSWINDOW_H

#include <QWidget>

class QProgressBar;

/**
 * The small window that shows the download of an update: a line of text and
 * a progress bar. The bar counts bytes once the size is known and runs as a
 * busy indicator before.
 */
class ProgressWindow : public QWidget
{
public:
    ProgressWindow();

    /** Makes the bar a busy indicator (range 0 to 0) after setting the value v. */
    void setBusy(int v);
    /** The bar's maximum n in bytes; a size below 1 (unknown) makes it busy instead. */
    void setMaximum(qint64 n);
    void setValue(qint64 v);

private:
    QProgressBar *bar = nullptr;
};

#endif
