/*
 * Validates version texts of the update service and orders two of them, numbers first, then the
 * trailing word.
 */
#include "net/UpdateVersion.h"

#include <QRegularExpression>
#include <QVersionNumber>

bool UpdateVersion::isValid(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+(\\.[0-9]+){0,3}( [A-Za-z0-9]+)?$"));
    return pattern.match(text).hasMatch();
}

int UpdateVersion::compare(const QString &a, const QString &b)
{
    int suffixA = 0;
    int suffixB = 0;
    // The suffix index is where number parsing stopped; normalized drops trailing zeros, so 4.3
    // equals 4.3.0.
    const QVersionNumber numbersA = QVersionNumber::fromString(a, &suffixA).normalized();
    const QVersionNumber numbersB = QVersionNumber::fromString(b, &suffixB).normalized();
    const int byNumbers = QVersionNumber::compare(numbersA, numbersB);
    if (byNumbers != 0)
        return byNumbers;
    const QString wordA = a.mid(suffixA).trimmed();
    const QString wordB = b.mid(suffixB).trimmed();
    // Example: "4.3.7" against "4.3.7 beta" gives 1, the bare number ranking above.
    if (wordA.isEmpty() != wordB.isEmpty())
        return wordA.isEmpty() ? 1 : -1;
    return QString::compare(wordA, wordB);
}
