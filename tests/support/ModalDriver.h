#ifndef MODALDRIVER_H
#define MODALDRIVER_H

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QTimer;
class QWidget;

/**
 * Plays the user of the modal dialogs that the code under test opens with
 * exec(). Each modal dialog that opens while the driver lives gets the next
 * queued step, which acts on it as the user would (clicks a button, closes
 * it, fills a field). The driver watches from the event loop of the dialog
 * itself, so the code under test runs exactly as it does for the user. A
 * modal dialog without a queued step fails the running test and is closed,
 * so no test blocks. Nothing here measures time.
 */
class ModalDriver : public QObject
{
    Q_OBJECT

public:
    using Step = std::function<void(QWidget *dialog)>;

    ModalDriver();
    ~ModalDriver() override;
    Q_DISABLE_COPY(ModalDriver)

    /** Queues a step for the next modal dialog. */
    void then(Step step);
    /** Queues a click on the next dialog's button whose text (without "&") is text. */
    void click(const QString &text);
    /** Queues closing the next dialog (through its close(), as the title bar's button would). */
    void close();

    /** Window titles of the dialogs acted on, in order. */
    QStringList titles;
    /** Class names of the dialogs acted on, in order. */
    QStringList classes;
    int handled() const { return titles.size(); }
    /** Steps queued but not used yet. */
    int pending() const { return m_steps.size(); }

    /** Clicks the button of dialog whose text (without "&") is text; false when it has none. */
    static bool clickButton(QWidget *dialog, const QString &text);
    /** Whether a driver lives: then it, not the dialog guard, answers the modal dialogs. */
    static bool isDriving();

private:
    void poll();

    QList<Step> m_steps;
    QPointer<QWidget> m_current;
    QTimer *m_timer;
};

#endif
