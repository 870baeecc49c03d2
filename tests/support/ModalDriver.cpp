#include "ModalDriver.h"

#include "TestFailure.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace {

int &liveDrivers()
{
    static int count = 0;
    return count;
}

} // namespace

ModalDriver::ModalDriver() : m_timer(new QTimer(this))
{
    ++liveDrivers();
    // A short interval keeps the driver from spinning while it waits; the
    // timer fires inside the dialog's own event loop.
    m_timer->setInterval(5);
    connect(m_timer, &QTimer::timeout, this, &ModalDriver::poll);
    m_timer->start();
}

ModalDriver::~ModalDriver()
{
    --liveDrivers();
}

bool ModalDriver::isDriving()
{
    return liveDrivers() > 0;
}

void ModalDriver::then(Step step)
{
    m_steps.append(std::move(step));
}

void ModalDriver::click(const QString &text)
{
    then([text](QWidget *dialog) {
        if (!clickButton(dialog, text))
            failTest(QStringLiteral("modal dialog \"%1\" has no button \"%2\"").arg(dialog->windowTitle(), text));
    });
}

void ModalDriver::close()
{
    then([](QWidget *dialog) { dialog->close(); });
}

bool ModalDriver::clickButton(QWidget *dialog, const QString &text)
{
    const QList<QAbstractButton *> buttons = dialog->findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if (QString(button->text()).remove(QLatin1Char('&')) == text && button->isVisible()) {
            button->click();
            return true;
        }
    }
    return false;
}

void ModalDriver::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal) {
        m_current = nullptr;
        return;
    }
    if (modal == m_current)
        return;
    // Wait until the dialog shows: its exec() has then entered its loop.
    if (!modal->isVisible())
        return;
    m_current = modal;
    titles.append(modal->windowTitle());
    classes.append(QString::fromLatin1(modal->metaObject()->className()));
    if (m_steps.isEmpty()) {
        failTest(QStringLiteral("unexpected modal dialog: ") + modal->windowTitle());
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    const Step step = m_steps.takeFirst();
    step(modal);
    // A dialog that the step closed may be opened again at once (the same object).
    if (m_current && !m_current->isVisible())
        m_current = nullptr;
}
