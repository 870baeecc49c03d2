/*
 * Builds the download progress window, with a fixed label above a bar. Maximum and value arrive as
 * 64-bit byte counts and are clamped to int. A size below 1 turns the bar into a busy indicator
 * instead.
 */
#include "net/ProgressWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <limits>

namespace {

// The bar counts in int; an installer beyond 2 GiB just fills it early.
int barValue(qint64 v)
{
    // For a 3 GiB file the maximum clamps to 2147483647, so the bar is full from that byte count
    // on.
    return int(qBound<qint64>(std::numeric_limits<int>::min(), v, std::numeric_limits<int>::max()));
}

} // namespace

ProgressWindow::ProgressWindow()
{
    setObjectName(QStringLiteral("updateProgressWindow"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QCoreApplication::translate("ProgressWindow",
                                 "Die benötigte Datei wird heruntergeladen.<br>Dies kann etwas dauern..."),
        this);
    label->setObjectName(QStringLiteral("progressLabel"));
    layout->addWidget(label);
    layout->addSpacing(10);
    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("progressBar"));
    layout->addWidget(bar);
}

void ProgressWindow::setBusy(int v)
{
    bar->setValue(v);
    bar->reset();
    bar->setRange(0, 0);
}

void ProgressWindow::setMaximum(qint64 n)
{
    if (n < 1)
        setBusy(barValue(n));
    else
        bar->setMaximum(barValue(n));
}

void ProgressWindow::setValue(qint64 v)
{
    bar->setValue(barValue(v));
}
