#ifndef PUNKTE_H
#define PUNKTE_H

#include <QString>

// Points, code letters and category keys: how the system writes and reads its small value types.

/** Points in hundredths: 1234 is 12.34 points. */
typedef int Punkte_t;
/** Discipline 1 to 7, 0 none. */
typedef int DISZIPLINART;
/** Age class 1 to 7, 0 none. */
typedef int AK;
/** 0 none, 1 male, 2 female. */
typedef int Geschlecht;
/** discipline * 24 + gender * 8 + age class. */
typedef int Kategorie_t;

/** punkteFromText of the first 15 UTF-8 bytes of the text. */
Punkte_t parsePunkte(const QString &text);
/** punkteFromText; 0 for a null text. */
Punkte_t parsePunkte(const char *text);
/**
 * Reads "12", "12,3", "12.34", ",5": the leading number and up to two places after
 * the first ',' (else the first '.'). A leading minus applies to the places too.
 * An integer part above 999 is refused with 0 and a log line.
 */
Punkte_t punkteFromText(const char *text);
/** The points with the stored decimal separator; a static buffer, overwritten by the next call. */
const char *formatPunkte(Punkte_t value);
/** Points as hundredths, rounded to nearest with ties to even, held to the range of Punkte_t; NaN gives 0. */
Punkte_t punkteFromDouble(double points);
/** formatPunkte of punkteFromDouble. */
const char *formatPunkteDouble(double points);
/** "m:ss" for a positive number of seconds, else empty; a static buffer. */
const char *formatZeit(int seconds);

char akChar(AK ak);
AK akFromString(const QString &text);
AK akFromChar(char c);
char disziChar(DISZIPLINART diszi);
DISZIPLINART disziFromString(const QString &text);
DISZIPLINART disziFromChar(char c);
DISZIPLINART disziFromNr(const char *number);
DISZIPLINART disziFromNrText(const QString &number);
char geschlechtChar(Geschlecht g);
Geschlecht geschlechtFromChar(char c);
Geschlecht geschlechtFromString(const QString &text);

Kategorie_t makeKategorie(DISZIPLINART diszi, Geschlecht g, AK ak);
/** Decodes a key; parts out of range become 0 and the result is false. */
bool splitKategorie(Kategorie_t key, DISZIPLINART &diszi, Geschlecht &g, AK &ak);

#endif
