// A workbook module as an older build made it: the interface it answers is
// one version behind the program's. Its workbooks are none, so a program that
// called it all the same would fail at once.

#include "db/ModuleEntry.h"
#include "exchange/formats/WorkbookAccess.h"

namespace {

class NoWorkbooks : public WorkbookModule
{
public:
    std::unique_ptr<ZipArchive> newZipArchive() override { return nullptr; }
    std::unique_ptr<CompoundFile> newCompoundFile() override { return nullptr; }
};

} // namespace

extern "C" Q_DECL_EXPORT const ModuleEntry *zelmoModuleEntry()
{
    static const ModuleEntry entry { ModuleEntry::currentMagic, WorkbookModule::moduleInterface,
        WorkbookModule::moduleVersion - 1, static_cast<WorkbookModule *>(new NoWorkbooks) };
    return &entry;
}
