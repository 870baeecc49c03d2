#include "exchange/ImportProgressWindow.h"

#include "db/TimeSource.h"
#include "db/TuvoDB.h"
#include "db/TuvoWait.h"
#include "exchange/formats/ExchangeLog.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QMainWindow>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>

namespace {

/**
 * The window the progress window stands over: the active one, else the main
 * window (the chooser that was active has just closed, and the desktop may not
 * have told yet which window is active now).
 */
QWidget *ownerWindow()
{
    QWidget *active = QApplication::activeWindow();
    if (active && active->isVisible())
        return active;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible() && qobject_cast<QMainWindow *>(window))
            return window;
    }
    return nullptr;
}

} // namespace

ImportProgressWindow::ImportProgressWindow(TuvoDB *db) : m_db(db), m_begun(TimeSource::monotonicMs())
{
    ImportProgress::stopByUser(false);
    ImportProgress::setMonitor(this);
}

ImportProgressWindow::~ImportProgressWindow()
{
    ImportProgress::setMonitor(nullptr);
    // The next run begins without the stop of this one.
    ImportProgress::stopByUser(false);
    if (m_window) {
        m_window->hide();
        giveBackActivation();
        delete m_window.data();
    }
}

void ImportProgressWindow::giveBackActivation()
{
    // The run's box that follows stands over the window active before the run: without an active window it
    // would have no owner, and a window manager may put it under the main window.
    QWidget *active = QApplication::activeWindow();
    if (m_owner && m_owner->isVisible() && (!active || active == m_window || !active->isVisible()))
        QApplication::setActiveWindow(m_owner);
}

void ImportProgressWindow::reading(ImportProgress::Phase phase)
{
    if (phase == ImportProgress::Entries)
        ++m_entries;
    m_stage.clear();
    m_done = 0;
    m_total = 0;
    step();
}

void ImportProgressWindow::passBegins()
{
    ++m_pass;
    m_entries = 0;
}

void ImportProgressWindow::record(const QString &stage, int done, int total)
{
    m_stage = stage;
    m_done = done;
    m_total = total;
    step();
}

QString ImportProgressWindow::text() const
{
    if (m_stage.isEmpty()) {
        // A reader may pass over the list more than once: the entries are those of the pass it is in, so that
        // the count never reads as more than the list holds.
        const QString reading = tr("Die Meldeliste wird gelesen …");
        if (m_entries == 0)
            return reading;
        const QString entries = tr("Einträge: %1").arg(QLocale().toString(m_entries));
        return reading + QLatin1Char('\n')
            + (m_pass > 0 ? tr("Durchgang %1, %2").arg(QLocale().toString(m_pass), entries) : entries);
    }
    return tr("Die Meldeliste wird übernommen.") + QLatin1Char('\n')
        + tr("%1: %2 von %3").arg(m_stage, QLocale().toString(m_done), QLocale().toString(m_total));
}

void ImportProgressWindow::step()
{
    // A run that stops shows nothing more: at the program's end it unwinds at once, with no window to build.
    if (m_stopped || TuvoWait::endingFromOutside())
        return;
    const qint64 now = TimeSource::monotonicMs();
    if (!m_window && now - m_begun < showAfterMs)
        return;
    if (m_lastServed >= 0 && now - m_lastServed < serveEveryMs)
        return;
    // Served only while the run holds nothing of the data file: another program waits for none of it.
    if (m_db && m_db->inTransaction())
        return;
    m_lastServed = now;
    if (!m_window)
        show();
    m_window->setLabelText(text());
    // The bar is set directly: the dialog's own setValue would serve every event, timers and sockets too.
    m_bar->setRange(0, m_total);
    m_bar->setValue(m_done);
    serve();
}

void ImportProgressWindow::show()
{
    m_owner = ownerWindow();
    m_window = new QProgressDialog(m_owner);
    m_window->setObjectName(QStringLiteral("importProgress"));
    m_window->setWindowTitle(tr("Import"));
    m_window->setWindowModality(Qt::ApplicationModal);
    m_bar = new QProgressBar(m_window);
    m_bar->setObjectName(QStringLiteral("importProgressBar"));
    m_window->setBar(m_bar);
    m_window->setCancelButtonText(tr("Abbrechen"));
    m_window->setAutoClose(false);
    m_window->setAutoReset(false);
    // The window shows when the run says so, not after a time of the dialog's own.
    m_window->reset();
    m_window->setMinimumWidth(m_window->fontMetrics().averageCharWidth() * 50);
    connect(m_window, &QProgressDialog::canceled, this, [this] {
        qCInfo(zelmoExchange) << "import: the user clicked \"Abbrechen\"";
        m_stopped = true;
        ImportProgress::stopByUser();
        m_window->hide();
        giveBackActivation();
    });
    // Over the middle of the window it stands over, wherever the desktop would place a new window.
    m_window->adjustSize();
    if (m_owner)
        m_window->move(m_owner->frameGeometry().center() - m_window->rect().center());
    qCDebug(zelmoExchange) << "import progress shown over" << m_owner;
    m_window->show();
    m_window->activateWindow();
}

void ImportProgressWindow::serve()
{
    if (!m_window->isVisible())
        return;
    qApp->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::ExcludeSocketNotifiers);
    qApp->removeEventFilter(this);
}

bool ImportProgressWindow::isOwn(QObject *object) const
{
    for (QObject *at = object; at; at = at->parent()) {
        if (at == m_window)
            return true;
    }
    return false;
}

bool ImportProgressWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Timer:
        // A timer of the program's (QTimer, a single shot) is not run inside the run: left unanswered, it
        // comes again after its interval, in the end in the event loop after the run.
        if ((qobject_cast<QTimer *>(watched) || watched->inherits("QSingleShotTimer")) && !isOwn(watched))
            return true;
        break;
    case QEvent::SockAct:
    case QEvent::SockClose:
        // A socket's data stays in it until the event loop after the run reads it.
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
