#ifndef UCILICENCE_H
#define UCILICENCE_H

#include <QString>

class Athlete;
class QRegExp;

// Licence numbers of persons: the UCI-ID (eleven digits) and the older form of
// a nation code followed by eight digits.

/** The process-wide UCI-ID pattern: exactly eleven decimal digits. */
const QRegExp &uciIdPattern();
/** True when the whole text is a UCI-ID. */
bool isUciId(const QString &text);
/**
 * True when the person's licence is a UCI-ID. Otherwise false, and unless
 * quiet the user is warned first (a box through MessageSeam).
 */
bool checkUciLicence(const Athlete &person, bool quiet);
/** The nation code of an old-style licence ("GER12345678" gives "GER"), else empty. */
QString nationFromLicence(const QString &licence);
/** Stores the text without any blanks: "ABC 1234 5678" becomes "ABC12345678". */
void assignLicence(QString &target, const QString &text);

#endif
