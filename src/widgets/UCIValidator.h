#ifndef UCIVALIDATOR_H
#define UCIVALIDATOR_H

#include <QRegExpValidator>

/**
 * Input validator of a licence field: accepts a UCI-ID (eleven digits) and
 * shows every other input of the field in red.
 */
class UCIValidator : public QRegExpValidator
{
public:
    /** The parent is normally the line edit of the licence field. */
    explicit UCIValidator(QObject *parent);

    /**
     * Acceptable for a UCI-ID, Intermediate for the empty text and when at
     * least the start of the text fits the pattern, else Invalid; position
     * stays. Colours a widget parent red for anything but Acceptable.
     */
    State validate(QString &text, int &pos) const override;
};

#endif
