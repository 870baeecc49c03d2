#ifndef RECORDINGRESPONDER_H
#define RECORDINGRESPONDER_H

#include "db/MessageSeam.h"

#include <QList>

/**
 * Answers every message box of the code under test while it lives: records
 * each request and answers with the next queued button, or with the box's
 * default button when the queue is empty. A box with buttons of its own gets
 * the next queued index, or -1 (closed without a button) when none is queued.
 * On destruction the responders that were installed before it are back.
 */
class RecordingResponder
{
public:
    RecordingResponder();
    ~RecordingResponder();
    Q_DISABLE_COPY(RecordingResponder)

    /** Queues the answers for the next boxes, in order. */
    void answer(std::initializer_list<MessageBox::StandardButton> buttons);
    /** Queues the indexes of the own buttons clicked in the next boxes that bring their own. */
    void choose(std::initializer_list<int> indexes);

    QList<MessageRequest> requests;
    int count() const { return requests.size(); }
    const MessageRequest &last() const { return requests.last(); }
    void clear() { requests.clear(); }

private:
    QList<MessageBox::StandardButton> m_answers;
    QList<int> m_choices;
    MessageSeam::Responder m_previous;
    MessageSeam::ChoiceResponder m_previousChoice;
};

/**
 * Takes the responders away while it lives, so that a box goes the seam's own
 * road (to its presenter, or to the log); on destruction the responders and
 * the presenter that were installed before it are back.
 */
class NoResponders
{
public:
    NoResponders();
    ~NoResponders();
    Q_DISABLE_COPY(NoResponders)

private:
    MessageSeam::Responder m_plain;
    MessageSeam::ChoiceResponder m_choice;
    MessageSeam::Presenter m_presenter;
};

/**
 * Installed for the whole test run: a box that no RecordingResponder answers
 * fails the running test (with its text) and gets its default button, instead
 * of blocking the test on a modal box. Outside a test function (where Qt Test
 * would not count the failure) it ends the run with the text on stderr.
 */
void installUnexpectedBoxGuard();

#endif
