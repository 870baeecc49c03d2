/*
 * Shows the boxes of the duplicate lookups: a notice that a record exists already, and a yes/no
 * question whether two alike records are the same, whose text sameQuestion builds on its own.
 */
#include "db/TuvoDBList.h"

#include "db/MessageSeam.h"

#include <QCoreApplication>

void TuvoDBListBoxes::tellExisting(const QString &kind, const QString &name)
{
    // Record values come from files and users: shown as text, never as markup.
    MessageSeam::inform(nullptr, MessageBox::Critical, QStringLiteral("findSame"),
        QCoreApplication::translate("TuvoDBList", "%1 '%2' existiert bereits!\n").arg(kind, name.toHtmlEscaped()),
        Qt::RichText);
}

QString TuvoDBListBoxes::sameQuestion(const QString &kind, const QString &probeName, const QString &elementName)
{
    // The question is rich text with bold names, so both names are escaped; %1 fills the kind in
    // twice.
    return QCoreApplication::translate(
        "TuvoDBList", "Die %1 <b>%2</b> und <b>%3</b> sind sehr ähnlich.<p>Handelt es sich um den gleichen %1 ?")
        .arg(kind, probeName.toHtmlEscaped(), elementName.toHtmlEscaped());
}

bool TuvoDBListBoxes::askSame(const QString &kind, const QString &probeName, const QString &elementName)
{
    // No is the default button, and any answer but Yes counts as not the same.
    return MessageSeam::ask(nullptr, QStringLiteral("findSimilar"), sameQuestion(kind, probeName, elementName),
               MessageBox::Yes | MessageBox::No, MessageBox::No, MessageBox::Question, Qt::RichText)
        == MessageBox::Yes;
}
