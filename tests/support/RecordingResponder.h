#ifndef RECORDINGRESPONDER_H
#define RECORDINGRESPONDER_H

#include "db/MessageSeam.h"

#include <QList>

/**
 * Answers every message box of the code under test while it lives: records
 * each request and answers with the next queued button, or with the box's
 * default button when the queue is empty. On destruction the responder that
 * was installed before it is back.
 */
class RecordingResponder
{
public:
    RecordingResponder();
    ~RecordingResponder();
    Q_DISABLE_COPY(RecordingResponder)

    /** Queues the answers for the next boxes, in order. */
    void answer(std::initializer_list<QMessageBox::StandardButton> buttons);

    QList<MessageRequest> requests;
    int count() const { return requests.size(); }
    const MessageRequest &last() const { return requests.last(); }
    void clear() { requests.clear(); }

private:
    QList<QMessageBox::StandardButton> m_answers;
    MessageSeam::Responder m_previous;
};

/**
 * Installed for the whole test run: a box that no RecordingResponder answers
 * fails the running test (with its text) and gets its default button, instead
 * of blocking the test on a modal box. Outside a test function (where Qt Test
 * would not count the failure) it ends the run with the text on stderr.
 */
void installUnexpectedBoxGuard();

#endif
