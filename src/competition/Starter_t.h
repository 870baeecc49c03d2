#ifndef STARTER_T_H
#define STARTER_T_H

#include <cstdint>
#include <type_traits>

/**
 * The fixed-size sheet record of the older storage path. Its fields mirror
 * the columns of table starter and carry their names; the two check words
 * and Startnummer are not columns. It is zero-filled before use and copied
 * as a whole, so it must stay a plain record. Texts are NUL-terminated UTF-8.
 */
struct Starter_t
{
    /** Athlete places and exercise slots of the record. */
    static const int AthleteCount = 6;
    static const int FigureCount = 30;
    static const int FigureSize = 8;

    int32_t ID;
    /** Club ID; negative for a joint start of athletes of several clubs. */
    int32_t Verein;
    char WbName[64];
    int32_t s0;
    int32_t s1;
    int32_t s2;
    int32_t s3;
    int32_t s4;
    int32_t s5;
    int32_t Prufsumme;
    /** Seconds at noon of the date of the personal best; 32 bits in this record. */
    int32_t PbDatum;
    char PbOrt[32];
    int32_t m_w;
    int32_t Diszi;
    int32_t AK;
    uint16_t Bestleistung;
    uint16_t aufgestellt;
    char u0[FigureSize];
    char u1[FigureSize];
    char u2[FigureSize];
    char u3[FigureSize];
    char u4[FigureSize];
    char u5[FigureSize];
    char u6[FigureSize];
    char u7[FigureSize];
    char u8[FigureSize];
    char u9[FigureSize];
    char u10[FigureSize];
    char u11[FigureSize];
    char u12[FigureSize];
    char u13[FigureSize];
    char u14[FigureSize];
    char u15[FigureSize];
    char u16[FigureSize];
    char u17[FigureSize];
    char u18[FigureSize];
    char u19[FigureSize];
    char u20[FigureSize];
    char u21[FigureSize];
    char u22[FigureSize];
    char u23[FigureSize];
    char u24[FigureSize];
    char u25[FigureSize];
    char u26[FigureSize];
    char u27[FigureSize];
    char u28[FigureSize];
    char u29[FigureSize];
    /** Checks of the older printed sheet that found an error (0x01 athletes ... 0x20 single exercises). */
    uint32_t checkErrors;
    /** The same bits for the checks that ran. */
    uint32_t checkDone;
    int32_t Startnummer;
    /** Row ID in table Teams; 0 or less: no team. */
    int32_t teamID;

    /** The athlete field s0 ... s5 by position (0 to 5). */
    int32_t &athlete(int i) { return this->*athleteFields()[i]; }
    int32_t athlete(int i) const { return this->*athleteFields()[i]; }
    /** The exercise field u0 ... u29 by slot (0 to 29). */
    char *figure(int i) { return this->*figureFields()[i]; }
    const char *figure(int i) const { return this->*figureFields()[i]; }

private:
    typedef int32_t Starter_t::*AthleteField;
    typedef char (Starter_t::*FigureField)[FigureSize];

    static const AthleteField *athleteFields()
    {
        static const AthleteField fields[AthleteCount]
            = { &Starter_t::s0, &Starter_t::s1, &Starter_t::s2, &Starter_t::s3, &Starter_t::s4, &Starter_t::s5 };
        return fields;
    }
    static const FigureField *figureFields()
    {
        static const FigureField fields[FigureCount] = { &Starter_t::u0, &Starter_t::u1, &Starter_t::u2, &Starter_t::u3,
            &Starter_t::u4, &Starter_t::u5, &Starter_t::u6, &Starter_t::u7, &Starter_t::u8, &Starter_t::u9,
            &Starter_t::u10, &Starter_t::u11, &Starter_t::u12, &Starter_t::u13, &Starter_t::u14, &Starter_t::u15,
            &Starter_t::u16, &Starter_t::u17, &Starter_t::u18, &Starter_t::u19, &Starter_t::u20, &Starter_t::u21,
            &Starter_t::u22, &Starter_t::u23, &Starter_t::u24, &Starter_t::u25, &Starter_t::u26, &Starter_t::u27,
            &Starter_t::u28, &Starter_t::u29 };
        return fields;
    }
};

static_assert(std::is_trivially_copyable<Starter_t>::value, "Starter_t is copied as a whole");
static_assert(sizeof(Starter_t) == 408, "Starter_t layout changed");

#endif
