#include "RecordingResponder.h"

#include "TestFailure.h"

RecordingResponder::RecordingResponder() : m_previous(MessageSeam::responder())
{
    MessageSeam::setResponder([this](const MessageRequest &request) {
        requests.append(request);
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        return request.defaultButton;
    });
}

RecordingResponder::~RecordingResponder()
{
    MessageSeam::setResponder(m_previous);
}

void RecordingResponder::answer(std::initializer_list<QMessageBox::StandardButton> buttons)
{
    for (auto button : buttons)
        m_answers.append(button);
}

void installUnexpectedBoxGuard()
{
    MessageSeam::setResponder([](const MessageRequest &request) {
        failTest(QStringLiteral("unexpected message box: ") + request.title + QStringLiteral(": ") + request.text);
        return request.defaultButton;
    });
}
