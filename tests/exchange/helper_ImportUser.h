#ifndef HELPER_IMPORTUSER_H
#define HELPER_IMPORTUSER_H

#include "db/MessageSeam.h"
#include "exchange/merge/ImportWrites.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <utility>

/**
 * A user who says "Ja" to every question (and keeps similar records apart),
 * recording each; atQuestion runs while a question stands, before the answer.
 */
class SayingYes
{
public:
    SayingYes() : m_previous(MessageSeam::responder())
    {
        MessageSeam::setResponder([this](const MessageRequest &request) {
            requests << request;
            if (atQuestion)
                atQuestion(request);
            if (request.title == QLatin1String("findSimilar"))
                return MessageBox::No;
            if (!noTo.isEmpty() && request.text.contains(noTo))
                return MessageBox::No;
            if (request.buttons & MessageBox::Yes)
                return MessageBox::Yes;
            return request.defaultButton;
        });
    }
    ~SayingYes() { MessageSeam::setResponder(m_previous); }
    Q_DISABLE_COPY(SayingYes)

    /** The texts of the questions that hold the words. */
    QStringList asked(const QString &words) const
    {
        QStringList texts;
        for (const MessageRequest &request : requests) {
            if (request.buttons & MessageBox::Yes && request.text.contains(words))
                texts << request.text;
        }
        return texts;
    }

    QList<MessageRequest> requests;
    std::function<void(const MessageRequest &)> atQuestion;
    /** Questions whose text holds these words are answered "Nein". */
    QString noTo;

private:
    MessageSeam::Responder m_previous;
};

/** The hook installed while it lives. */
class InstantHook
{
public:
    explicit InstantHook(ImportWrites::Hook hook) : m_previous(ImportWrites::setHook(std::move(hook))) { }
    ~InstantHook() { ImportWrites::setHook(m_previous); }
    Q_DISABLE_COPY(InstantHook)

private:
    ImportWrites::Hook m_previous;
};

#endif
