#ifndef FUZZSUPPORT_H
#define FUZZSUPPORT_H

#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares, under libFuzzer and in the replay build:
// an application object, no log output, message boxes answered with their
// default button, and a scratch folder for readers that take a file name.

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace fuzz {

/** Writes the input into a file of that name in this process's scratch folder and returns its path. */
QString scratchFile(const QString &name, const uint8_t *data, size_t size);

} // namespace fuzz

#endif
