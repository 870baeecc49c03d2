#include "RecordingResponder.h"

RecordingResponder::RecordingResponder()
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
    MessageSeam::setResponder({});
}

void RecordingResponder::answer(std::initializer_list<QMessageBox::StandardButton> buttons)
{
    for (auto button : buttons)
        m_answers.append(button);
}
