#ifndef UPDATEVERSION_H
#define UPDATEVERSION_H

#include <QString>

/**
 * Version texts of the update service: one to four numbers joined by points,
 * optionally followed by a blank and one word of letters and digits
 * ("4.3.10", "4.3.7 beta"). Only such a text is accepted from the service, so
 * a version is always safe in a file name and in HTML.
 */
class UpdateVersion
{
public:
    static bool isValid(const QString &text);
    /**
     * Compares two versions as numbers (4.3.10 is above 4.3.9, 4.3 equals
     * 4.3.0); with equal numbers a trailing word ranks below the bare number,
     * and two words compare as text. Negative, zero or positive.
     */
    static int compare(const QString &a, const QString &b);
};

#endif
