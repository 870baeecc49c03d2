#ifndef WERTUNG_T_H
#define WERTUNG_T_H

#include <QMetaType>

#include <cstdint>

/** One mark row of the older record: fault counts and devaluation. */
struct WertungRow_t
{
    uint8_t X;
    uint8_t W;
    uint8_t S;
    uint8_t O;
    uint8_t P;
};

/** One tactical entry of the older record; free while its row is 0. */
struct WertungTaktisch_t
{
    int32_t Punkte;
    uint8_t LfdNr;
    uint8_t Anzahl;
};

/**
 * The older fixed-size record of one judgement (372 bytes). It is zero-filled
 * before use and copied as a whole, by value through the judging signals.
 */
struct Wertung_t
{
    int32_t ID;
    int32_t WbID;
    int32_t WettID;
    int32_t Startnummer;
    /** Seconds since 1970-01-01 00:00 UTC. */
    int32_t timeStamp;
    int32_t State;
    int32_t Gericht;
    /** NUL-terminated UTF-8. */
    char Ansager[32];
    char Schreiber[32];
    char Obmann[32];
    int32_t AbzugSchw;
    int32_t AbzugAusf;
    /** Rows 1 ... 30. */
    WertungRow_t Uebung[30];
    /** Row 0, the faults before the first exercise. */
    WertungRow_t Anfang;
    /** Row 31, the faults after the last exercise. */
    WertungRow_t Ende;
    /** Up to nine rows with tactical marks, in row order. */
    WertungTaktisch_t Taktisch[9];
    /** Routine time in seconds. */
    uint16_t Zeit;
    /** Minute marks u1 ... u6. */
    uint8_t Minute[6];
};

static_assert(sizeof(Wertung_t) == 372, "the older judgement record keeps its size");

Q_DECLARE_METATYPE(Wertung_t)

#endif
