#ifndef LANGUAGEQUESTION_H
#define LANGUAGEQUESTION_H

#include "db/MessageSeam.h"

#include <QIcon>
#include <QPixmap>
#include <QString>

/**
 * The question of the program's first start, as a box of its own buttons:
 * two languages to choose by index, the first with a flag, the second with
 * none, so that a box shows each kind of button.
 */
inline MessageRequest languageQuestion()
{
    MessageRequest request;
    request.icon = MessageBox::Question;
    request.title = QStringLiteral("Sprache");
    request.text = QStringLiteral("Deutsch or English?");
    QPixmap flag(16, 12);
    flag.fill(Qt::red);
    request.ownButtons = { { QStringLiteral("Deutsch"), MessageBox::ActionRole, QIcon(flag) },
        { QStringLiteral("English"), MessageBox::ActionRole, QIcon() } };
    return request;
}

#endif
