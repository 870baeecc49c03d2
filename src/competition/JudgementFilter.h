#ifndef JUDGEMENTFILTER_H
#define JUDGEMENTFILTER_H

/**
 * The selection of a judgement query. ID not 0 selects exactly that
 * judgement; otherwise WbID above 0 selects one sheet and WettID 0 or more one
 * competition (0 the training judgements, negative any).
 */
struct JudgementFilter
{
    explicit JudgementFilter(int id = 0, int wbId = 0, int wettId = -1) : ID(id), WbID(wbId), WettID(wettId) { }

    int ID;
    int WbID;
    int WettID;
};

#endif
