#include "RecordingResponder.h"

#include <QtTest>

#include <cstdio>
#include <cstdlib>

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
        // Outside a test function (the test object's constructor or destructor)
        // Qt Test would not count a failure: stop the run loudly instead.
        if (!QTest::currentTestFunction()) {
            std::fprintf(stderr, "FAIL! %s\n", text.constData());
            std::fflush(stderr);
            std::abort();
        }
        QTest::qFail(text.constData(), __FILE__, __LINE__);
        return request.defaultButton;
    });
}
