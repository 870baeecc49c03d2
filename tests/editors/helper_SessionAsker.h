#ifndef HELPER_SESSIONASKER_H
#define HELPER_SESSIONASKER_H

#include "editors/RecordSession.h"

#include <QList>
#include <QStringList>

/** One question a session put to the user. */
struct Question
{
    MessageBox::Icon icon;
    QString text;
    MessageBox::StandardButtons buttons;
    MessageBox::StandardButton defaultButton;
};

/** An editor session's asker: records each question and answers from a queue (then with the default button). */
struct Asker
{
    QList<Question> asked;
    QList<MessageBox::StandardButton> answers;

    SessionAsker function()
    {
        return [this](MessageBox::Icon icon, const QString &text, MessageBox::StandardButtons buttons,
                   MessageBox::StandardButton defaultButton) {
            asked.append({ icon, text, buttons, defaultButton });
            return answers.isEmpty() ? defaultButton : answers.takeFirst();
        };
    }
    QStringList texts() const
    {
        QStringList list;
        for (const Question &question : asked)
            list << question.text;
        return list;
    }
};

#endif
