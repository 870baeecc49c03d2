#ifndef NOWORKBOOKS_H
#define NOWORKBOOKS_H

#include "exchange/formats/WorkbookAccess.h"

/** The workbooks of a test's module: none, so a program that called the module all the same would fail at once. */
class NoWorkbooks : public WorkbookModule
{
public:
    std::unique_ptr<ZipArchive> newZipArchive() override { return nullptr; }
    std::unique_ptr<CompoundFile> newCompoundFile() override { return nullptr; }
};

#endif
