/*
 * Replaces both MessageSeam responders with lambdas that record each request and hand out queued
 * answers, and the destructor restores the captured responders. NoResponders clears both
 * responders while it lives, then restores them along with the presenter. A free function installs
 * guards that fail the test on any box.
 */
#include "RecordingResponder.h"

#include "TestFailure.h"

RecordingResponder::RecordingResponder()
    : m_previous(MessageSeam::responder()), m_previousChoice(MessageSeam::choiceResponder())
{
    MessageSeam::setChoiceResponder([this](const MessageRequest &request) {
        requests.append(request);
        // When no index is queued, -1 is the answer for a box that brings its own buttons.
        return m_choices.isEmpty() ? -1 : m_choices.takeFirst();
    });
    MessageSeam::setResponder([this](const MessageRequest &request) {
        requests.append(request);
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        // An empty queue is not a failure here: the box gets its default button.
        return request.defaultButton;
    });
}

NoResponders::NoResponders()
    : m_plain(MessageSeam::responder()), m_choice(MessageSeam::choiceResponder()), m_presenter(MessageSeam::presenter())
{
    // The presenter is captured but not changed, so a presenter set during this object's life is
    // undone by the destructor.
    MessageSeam::setResponder({});
    MessageSeam::setChoiceResponder({});
}

NoResponders::~NoResponders()
{
    MessageSeam::setResponder(m_plain);
    MessageSeam::setChoiceResponder(m_choice);
    MessageSeam::setPresenter(m_presenter);
}

RecordingResponder::~RecordingResponder()
{
    MessageSeam::setResponder(m_previous);
    MessageSeam::setChoiceResponder(m_previousChoice);
}

void RecordingResponder::answer(std::initializer_list<MessageBox::StandardButton> buttons)
{
    for (auto button : buttons)
        m_answers.append(button);
}

void RecordingResponder::choose(std::initializer_list<int> indexes)
{
    for (int index : indexes)
        m_choices.append(index);
}

void installUnexpectedBoxGuard()
{
    MessageSeam::setChoiceResponder([](const MessageRequest &request) {
        failTest(QStringLiteral("unexpected message box: ") + request.title + QStringLiteral(": ") + request.text);
        return -1;
    });
    MessageSeam::setResponder([](const MessageRequest &request) {
        failTest(QStringLiteral("unexpected message box: ") + request.title + QStringLiteral(": ") + request.text);
        return request.defaultButton;
    });
}
