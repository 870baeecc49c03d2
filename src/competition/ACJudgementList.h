#ifndef ACJUDGEMENTLIST_H
#define ACJUDGEMENTLIST_H

#include "competition/ACJudgementData.h"
#include "db/TuvoDBList.h"

#include <QMetaType>

class TuvoDB;
struct JudgementFilter;

/** The result over several juries, all in hundredths. */
struct JuryAverage
{
    /** Difficulty deduction, chosen so that difficulty + execution - tactical == net. */
    int difficulty = 0;
    /** Mean execution deduction. */
    int execution = 0;
    /** Mean tactical points. */
    int tactical = 0;
    /** Net deduction: the sheet's declared points minus this are the result. */
    int net = 0;
};

/** A list of judgements, as the queries return them. */
class ACJudgementList : public TuvoDBList<ACJudgementData>
{
public:
    using TuvoDBList<ACJudgementData>::TuvoDBList;
    ACJudgementList() = default;

    /** The average over all judgements of the list, whatever their state. */
    JuryAverage average() const;
    /** True when a judgement other than an absence record is in the list. */
    bool hasJudgements() const;
};

/**
 * Empties the list and reads the judgements the filter selects (all of them
 * without filter), each with its times; false when the query failed.
 */
bool getJudgement(TuvoDB *db, ACJudgementList &list, const JudgementFilter *filter);

Q_DECLARE_METATYPE(ACJudgementList)

#endif
