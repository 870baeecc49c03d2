// A workbook module without an entry of its own: it links a library that
// answers one (WorkbookEntryLibrary.cpp). That entry is not the module's, and
// the module is refused as one of another build.

extern "C" int zelmoTestEntryLibrary();

// Calls into the library, so that the linker keeps it among those the module names.
extern "C" __attribute__((visibility("default"))) int zelmoTestBorrowsItsEntry()
{
    return zelmoTestEntryLibrary();
}
