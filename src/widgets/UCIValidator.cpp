#include "widgets/UCIValidator.h"

#include "db/UciLicence.h"

#include <QPalette>
#include <QWidget>

UCIValidator::UCIValidator(QObject *parent) : QRegExpValidator(parent)
{ }

QValidator::State UCIValidator::validate(QString &text, int &pos) const
{
    Q_UNUSED(pos)
    const QRegExp &pattern = uciIdPattern();
    State state = Invalid;
    if (pattern.exactMatch(text))
        state = Acceptable;
    else if (pattern.matchedLength() > 0)
        state = Intermediate;

    if (QWidget *widget = qobject_cast<QWidget *>(parent())) {
        QPalette palette;
        if (state != Acceptable)
            palette.setBrush(widget->foregroundRole(), QBrush(Qt::red));
        widget->setPalette(palette);
    }
    return state;
}
