#ifndef ERGEBNIS_T_H
#define ERGEBNIS_T_H

#include <cstdint>
#include <type_traits>

/**
 * One record of a result list: a sheet's averaged result and place in its
 * category, or a category header (only Kategorie set). It is zero-filled
 * before use and copied as a whole. Texts are NUL-terminated UTF-8.
 */
struct Ergebnis_t
{
    /** Start number in the competition; 0 in a category header. */
    int32_t Startnummer;
    /** Place within the category; 0 until set and in headers. */
    int32_t Platz;
    /** Declared points in hundredths. */
    int32_t aufgestellt;
    int32_t Bestleistung;
    /** Averaged result in hundredths, or one of the special values below. */
    int32_t Ergebnis;
    /** Average execution deduction of the counted juries, hundredths. */
    int32_t AbzugAusf;
    int32_t Kategorie;
    /** Row of the sheet in table starter. */
    int32_t WbID;
    /** Latest time stamp among the counted judgements (seconds). */
    int32_t timeStamp;
    int32_t Prufsumme;
    char WbName[32];
    char VereinName[32];
    char Verband[32];
    char Nation[4];
    /** The sheet starts out of competition. */
    bool OOC;

    /** Ergebnis of a sheet without a counted judgement. */
    static const int32_t NoResult = -100000;
    /** Ergebnis of a competitor excused with a medical certificate. */
    static const int32_t Certificate = -99998;
    /** Ergebnis of an absent competitor. */
    static const int32_t Absent = -99999;
};

static_assert(std::is_trivially_copyable<Ergebnis_t>::value, "Ergebnis_t is copied as a whole");

#endif
