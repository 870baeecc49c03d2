// Writes the example entry list that the build puts beside the program.
#include "common/EditionToolMain.h"
#include "entrylist/ExampleEntryList.h"

int main(int argc, char *argv[])
{
    // The edition is the one of the demo rule book that zelmo-make-langpack writes.
    return runEditionTool(argc, argv, "<file> [dd.MM.yyyy]", writeExampleEntryList);
}
