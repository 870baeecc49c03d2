#include "db/TuvoDBList.h"

#include "db/MessageSeam.h"

#include <QCoreApplication>

void TuvoDBListBoxes::tellExisting(const QString &kind, const QString &name)
{
    MessageRequest request;
    request.icon = QMessageBox::Critical;
    request.title = QStringLiteral("findSame");
    // Record values come from files and users: shown as text, never as markup.
    request.text
        = QCoreApplication::translate("TuvoDBList", "%1 '%2' existiert bereits!\n").arg(kind, name.toHtmlEscaped());
    request.buttons = QMessageBox::Ok;
    request.defaultButton = QMessageBox::Ok;
    request.format = Qt::RichText;
    MessageSeam::show(request);
}

bool TuvoDBListBoxes::askSame(const QString &kind, const QString &probeName, const QString &elementName)
{
    MessageRequest request;
    request.icon = QMessageBox::Question;
    request.title = QStringLiteral("findSimilar");
    request.text = QCoreApplication::translate(
        "TuvoDBList", "Die %1 <b>%2</b> und <b>%3</b> sind sehr ähnlich.<p>Handelt es sich um den gleichen %1 ?")
                       .arg(kind, probeName.toHtmlEscaped(), elementName.toHtmlEscaped());
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    request.defaultButton = QMessageBox::No;
    request.format = Qt::RichText;
    return MessageSeam::show(request) == QMessageBox::Yes;
}
