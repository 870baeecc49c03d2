#ifndef CAHKIMPORTRUN_H
#define CAHKIMPORTRUN_H

#include "db/Competition.h"
#include "exchange/formats/CahkImport.h"

// What the import dialog and the import run ask of an entry workbook: the
// reading run twice (the dialog's summary, then the run), the competition of
// the sheet the passes left selected, and the rule-book year.
inline void runCahkImport(const QString &path)
{
    CahkImport reader(path);
    reader.readAll();
    reader.readAll();
    Competition competition;
    reader.readCompetition(competition);
    reader.reglementYear();
}

#endif
