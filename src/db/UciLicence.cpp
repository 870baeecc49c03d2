/*
 * Recognises licence numbers. isUciId and checkUciLicence test for exactly eleven digits through
 * one shared pattern, and checkUciLicence warns the user unless quiet. nationFromLicence takes the
 * three letters of the older form, three capital letters followed by eight digits.
 */
#include "db/UciLicence.h"

#include "db/Athlete.h"
#include "db/MessageSeam.h"

#include <QCoreApplication>
#include <QRegExp>

const QRegExp &uciIdPattern()
{
    // One pattern shared by every check and by the licence field's validator.
    static const QRegExp pattern(QString::asprintf("[0-9]{%d}", 11), Qt::CaseSensitive, QRegExp::RegExp);
    return pattern;
}

bool isUciId(const QString &text)
{
    return uciIdPattern().exactMatch(text);
}

bool checkUciLicence(const Athlete &person, bool quiet)
{
    if (isUciId(person.Lizense))
        return true;
    // A licence that fails the check warns only when not quiet. The name is escaped for HTML
    // because the box shows rich text.
    if (!quiet) {
        MessageSeam::inform(nullptr, MessageBox::Warning, QStringLiteral("UCI-Licence"),
            QCoreApplication::translate("UciLicence",
                "Für den Sportler <b>%1</b> ist nicht die <b>11-stellige UCI-ID</b> als Lizenz "
                "hinterlegt!<br><br>Bitte korrigieren Sie dies!")
                .arg(Person::displayName(person).toHtmlEscaped()),
            Qt::RichText);
    }
    return false;
}

QString nationFromLicence(const QString &licence)
{
    static const QRegExp oldPattern(QStringLiteral("[A-Z]{3}[0-9]{8}"), Qt::CaseSensitive, QRegExp::RegExp);
    QRegExp pattern(oldPattern); // exactMatch keeps match state; a local copy keeps the shared one untouched
    if (!pattern.exactMatch(licence))
        return QString();
    return licence.left(3);
}

void assignLicence(QString &target, const QString &text)
{
    // simplified first turns tabs and line breaks into single spaces, so removing the spaces then
    // removes every blank.
    target = text.simplified().remove(QLatin1Char(' '));
}
