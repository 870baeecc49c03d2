#ifndef HELPER_SESSIONASKER_H
#define HELPER_SESSIONASKER_H

#include "editors/RecordSession.h"

#include <QList>
#include <QStringList>

/** One question a session put to the user. */
struct Question
{
    QMessageBox::Icon icon;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
};

/** An editor session's asker: records each question and answers from a queue (then with the default button). */
struct Asker
{
    QList<Question> asked;
    QList<QMessageBox::StandardButton> answers;

    SessionAsker function()
    {
        return [this](QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons,
                   QMessageBox::StandardButton defaultButton) {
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
