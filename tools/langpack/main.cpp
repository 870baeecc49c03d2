// Writes the demo language folder that the build puts beside the program.
#include "common/EditionToolMain.h"
#include "rulebookgen/RuleBookGenerator.h"

int main(int argc, char *argv[])
{
    return runEditionTool(argc, argv, "<folder> [dd.MM.yyyy]", writeLanguagePack);
}
