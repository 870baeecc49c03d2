#ifndef MARKRECORD_H
#define MARKRECORD_H

#include <QString>

#include <cstdint>

/**
 * The marks of one row of a judgement: the fault counts X, W, S, O, the
 * devaluation P in percent and the tactical marks given on the row.
 */
class MarkRecord
{
public:
    /** Field indexes of value() and toText(). */
    enum Field { FieldX = 0, FieldW = 1, FieldS = 2, FieldO = 3, FieldP = 4, FieldTaktCount = 5, FieldTaktPoints = 6 };

    MarkRecord() = default;

    /** All fields 0. */
    void clear() { *this = MarkRecord(); }
    bool isEmpty() const { return *this == MarkRecord(); }

    bool operator==(const MarkRecord &other) const;
    bool operator!=(const MarkRecord &other) const { return !(*this == other); }
    /** Adds the fault counts (8 bits each) and the tactical points (16 bits); P and the count stay. */
    MarkRecord &operator+=(const MarkRecord &other);

    /** One field by index (see Field); 0 for any other index. */
    int value(int index) const;
    /** One field as text: "+n" for the tactical count, points text for the tactical points. */
    QString toText(int index, bool blankZero) const;

    /** X faults, 0.20 points each. */
    uint8_t X = 0;
    /** W faults, 0.50 points each. */
    uint8_t W = 0;
    /** S faults, 1.00 point each. */
    uint8_t S = 0;
    /** O faults, 2.00 points each. */
    uint8_t O = 0;
    /** Devaluation of the exercise's difficulty in percent (0, 10, 50, 100). */
    uint8_t P = 0;
    /** Tactical steps given on this row. */
    uint8_t taktCount = 0;
    /** Tactical points of this row in hundredths. */
    uint16_t taktPoints = 0;
};

#endif
