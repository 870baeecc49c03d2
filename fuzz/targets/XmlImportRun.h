#ifndef XMLIMPORTRUN_H
#define XMLIMPORTRUN_H

#include "competition/Wertung_t.h"
#include "db/Competition.h"
#include "db/TuvoDBList.h"
#include "exchange/formats/XmlImport.h"

// Everything the import dialog and the import run ask of an entry-list file,
// plus the judgements: the reading run twice (the dialog's summary, then the
// run), the competition, the rule-book year and the results.
inline void runXmlImport(const QString &path)
{
    XmlImport reader(path);
    reader.readAll();
    reader.readAll();
    Competition competition;
    reader.readCompetition(competition);
    reader.reglementYear();
    PtrList<Wertung_t> results;
    reader.readResults(results);
}

#endif
