#ifndef ACJUDGEMENTTIMES_H
#define ACJUDGEMENTTIMES_H

#include <cstdint>

class TuvoDB;

/**
 * The routine clock of a judgement: the routine time and, for each of the
 * first six minutes, the row the competitor was on when the minute ran out.
 */
class ACJudgementTimes
{
public:
    ACJudgementTimes() = default;

    /** True when a time or a minute mark was taken. */
    bool isSet() const;
    bool operator==(const ACJudgementTimes &other) const;
    bool operator!=(const ACJudgementTimes &other) const { return !(*this == other); }

    /** Minute mark k = 1 ... 6; 0 for any other k. */
    uint8_t mark(int k) const;
    void setMark(int k, uint8_t row);

    /** Replaces the times stored under the judgement ID (one row per judgement). */
    bool store(TuvoDB *db, int judgementId) const;
    /** Deletes the times stored under the judgement ID. */
    static bool remove(TuvoDB *db, int judgementId);
    /** Creates the table of the times when the file has none; false when that fails. */
    static bool ensureTable(TuvoDB *db);

    /** Routine time in seconds; 0 none. */
    int32_t total = 0;
    /** Row reached at the end of minute 1 ... 6; 0 when the routine ended earlier. */
    uint8_t u1 = 0;
    uint8_t u2 = 0;
    uint8_t u3 = 0;
    uint8_t u4 = 0;
    uint8_t u5 = 0;
    uint8_t u6 = 0;
};

#endif
