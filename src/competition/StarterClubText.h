#ifndef STARTERCLUBTEXT_H
#define STARTERCLUBTEXT_H

#include <QString>

class AddressDB;
struct Starter_t;

/**
 * The club text of an older sheet record, as its printed header and the result
 * lists show it: the club's name or, for athletes of several clubs (a joint
 * start), the distinct clubs of s0 ... s5 in athlete order joined by " / ".
 * False when a club or athlete cannot be read; the text then holds the clubs
 * read so far.
 */
bool starterClubText(AddressDB &db, const Starter_t &starter, QString &text);

#endif
