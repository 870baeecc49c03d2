// A workbook module of the kind built before modules named their interface:
// its one export answers the object itself, and nothing tells which
// interface it serves or in which version.

#include "exchange/formats/WorkbookAccess.h"

namespace {

class NoWorkbooks : public WorkbookModule
{
public:
    std::unique_ptr<ZipArchive> newZipArchive() override { return nullptr; }
    std::unique_ptr<CompoundFile> newCompoundFile() override { return nullptr; }
};

} // namespace

extern "C" Q_DECL_EXPORT void *zelmoModule()
{
    static auto *workbooks = new NoWorkbooks;
    return static_cast<WorkbookModule *>(workbooks);
}
