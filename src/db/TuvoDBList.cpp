#include "db/TuvoDBList.h"

#include "db/MessageSeam.h"

#include <QCoreApplication>

void TuvoDBListBoxes::tellExisting(const QString &kind, const QString &name)
{
    MessageRequest request;
    request.icon = MessageBox::Critical;
    request.title = QStringLiteral("findSame");
    // Record values come from files and users: shown as text, never as markup.
    request.text
        = QCoreApplication::translate("TuvoDBList", "%1 '%2' existiert bereits!\n").arg(kind, name.toHtmlEscaped());
    request.buttons = MessageBox::Ok;
    request.defaultButton = MessageBox::Ok;
    request.format = Qt::RichText;
    MessageSeam::show(request);
}

bool TuvoDBListBoxes::askSame(const QString &kind, const QString &probeName, const QString &elementName)
{
    MessageRequest request;
    request.icon = MessageBox::Question;
    request.title = QStringLiteral("findSimilar");
    request.text = QCoreApplication::translate(
        "TuvoDBList", "Die %1 <b>%2</b> und <b>%3</b> sind sehr ähnlich.<p>Handelt es sich um den gleichen %1 ?")
                       .arg(kind, probeName.toHtmlEscaped(), elementName.toHtmlEscaped());
    request.buttons = MessageBox::Yes | MessageBox::No;
    request.defaultButton = MessageBox::No;
    request.format = Qt::RichText;
    return MessageSeam::show(request) == MessageBox::Yes;
}
