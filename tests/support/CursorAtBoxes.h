#ifndef CURSORATBOXES_H
#define CURSORATBOXES_H

#include "db/MessageSeam.h"

#include <QGuiApplication>
#include <QList>

/** Notes, for every box, whether a busy cursor stood over it; the boxes are answered as before. */
class CursorAtBoxes
{
public:
    CursorAtBoxes() : m_previous(MessageSeam::responder())
    {
        MessageSeam::setResponder([this](const MessageRequest &request) {
            busy << (QGuiApplication::overrideCursor() != nullptr);
            return m_previous(request);
        });
    }
    ~CursorAtBoxes() { MessageSeam::setResponder(m_previous); }
    Q_DISABLE_COPY(CursorAtBoxes)

    QList<bool> busy;

private:
    MessageSeam::Responder m_previous;
};

#endif
