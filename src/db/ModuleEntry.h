#ifndef MODULEENTRY_H
#define MODULEENTRY_H

#include <cstdint>

/**
 * What a module built beside the program answers first, through its one
 * export `extern "C" const ModuleEntry *zelmoModuleEntry()`: the interface it
 * serves, by name and version, and the object serving it. The program
 * compares both with the interface header it was built with before it calls
 * the object, so that a module of another interface, or of an older state of
 * the same one, is refused instead of being called through the wrong table of
 * functions. Header only: a module links none of the program's libraries.
 *
 * An interface declares its name and version as
 * `static constexpr const char *moduleInterface` and
 * `static constexpr int moduleVersion`; the version counts up with every
 * change of the interface's classes.
 */
struct ModuleEntry
{
    /** Marks this layout of the entry; another layout would bring another value. */
    static constexpr std::uint32_t currentMagic = 0x5a4d4f31;

    std::uint32_t magic;
    const char *interfaceName;
    int interfaceVersion;
    void *object;

    /** The entry of an object serving Interface, named and numbered as the module's own copy of its header says. */
    template<typename Interface> static ModuleEntry of(Interface *object)
    {
        return ModuleEntry { currentMagic, Interface::moduleInterface, Interface::moduleVersion, object };
    }
};

#endif
