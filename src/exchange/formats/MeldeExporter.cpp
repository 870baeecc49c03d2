/*
 * Stores the file name, its local 8-bit form and the two options; the base writer accepts every
 * Wertungsbogen and refuses every competitor's sheet, writing nothing.
 */
#include "exchange/formats/MeldeExporter.h"

MeldeExporter::MeldeExporter(const QString &fileName, int starterCount, int responsibleClubId)
    : fileName(fileName)
    , fileNameLocal8Bit(fileName.toLocal8Bit())
    , starterCount(starterCount)
    , responsibleClubId(responsibleClubId)
{ }

MeldeExporter::~MeldeExporter() = default;

bool MeldeExporter::exportWertungsbogen(Wertungsbogen *)
{
    return true;
}

bool MeldeExporter::exportStarter(ACCompetitorSheet *)
{
    return false;
}
