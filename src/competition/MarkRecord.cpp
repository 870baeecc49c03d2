/*
 * Compares, sums and shows the marks of one judgement row, and reads any of its fields through its
 * Field index.
 */
#include "competition/MarkRecord.h"

#include "db/Punkte.h"

bool MarkRecord::operator==(const MarkRecord &other) const
{
    // Every field counts here, P and taktCount too, although += leaves those two unchanged.
    return X == other.X && W == other.W && S == other.S && O == other.O && P == other.P && taktCount == other.taktCount
        && taktPoints == other.taktPoints;
}

MarkRecord &MarkRecord::operator+=(const MarkRecord &other)
{
    // The sums wrap like the stored byte and word fields.
    X = static_cast<uint8_t>(X + other.X);
    W = static_cast<uint8_t>(W + other.W);
    S = static_cast<uint8_t>(S + other.S);
    O = static_cast<uint8_t>(O + other.O);
    taktPoints = static_cast<uint16_t>(taktPoints + other.taktPoints);
    return *this;
}

int MarkRecord::value(int index) const
{
    switch (index) {
    case FieldX:
        return X;
    case FieldW:
        return W;
    case FieldS:
        return S;
    case FieldO:
        return O;
    case FieldP:
        return P;
    case FieldTaktCount:
        return taktCount;
    case FieldTaktPoints:
        return taktPoints;
    // An unknown index reads as 0, so toText shows "0" for it, or nothing with blankZero.
    default:
        return 0;
    }
}

QString MarkRecord::toText(int index, bool blankZero) const
{
    const int v = value(index);
    if (blankZero && v == 0)
        return QString();
    // For FieldTaktCount with value 3 the text is "+3"; with blankZero a 0 in any field gives an
    // empty string, so empty cells stay blank.
    if (index == FieldTaktCount)
        return QLatin1Char('+') + QString::number(v);
    if (index == FieldTaktPoints)
        return QString::fromLatin1(formatPunkte(v));
    return QString::number(v);
}
