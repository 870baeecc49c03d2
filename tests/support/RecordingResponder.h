#ifndef RECORDINGRESPONDER_H
#define RECORDINGRESPONDER_H

#include "db/MessageSeam.h"

#include <QList>

/**
 * Answers every message box of the code under test while it lives: records
 * each request and answers with the next queued button, or with the box's
 * default button when the queue is empty.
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
};

#endif
