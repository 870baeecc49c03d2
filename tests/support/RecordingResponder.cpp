#include "RecordingResponder.h"

#include <QtTest>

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
        const QByteArray text = "unexpected message box: " + request.title.toUtf8() + ": " + request.text.toUtf8();
        QTest::qFail(text.constData(), __FILE__, __LINE__);
        return request.defaultButton;
    });
}
