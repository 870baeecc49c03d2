/*
 * Builds SQLite VFS layers that sit over the platform's "unix" VFS and pass each file call through
 * to it. over copies the real VFS, renames it and grows each file's allocation so that the layer's
 * own bytes come first and the real file follows. open fills that layout and opens the real file
 * in its tail. methods and watchingLocks return io method tables whose entries forward to the real
 * file; watchingLocks replaces lock and unlock with the caller's.
 */
#include "ForwardingLayer.h"

namespace {

// Each forwarder finds the real file behind the layer's file, calls the same method on it and
// returns its code unchanged.
int forwardClose(sqlite3_file *file)
{
    sqlite3_file *real = ForwardingLayer::realFile(file);
    return real->pMethods->xClose(real);
}

int forwardRead(sqlite3_file *file, void *data, int bytes, sqlite3_int64 offset)
{
    sqlite3_file *real = ForwardingLayer::realFile(file);
    return real->pMethods->xRead(real, data, bytes, offset);
}

int forwardWrite(sqlite3_file *file, const void *data, int bytes, sqlite3_int64 offset)
{
    sqlite3_file *real = ForwardingLayer::realFile(file);
    return real->pMethods->xWrite(real, data, bytes, offset);
}

int forwardTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    sqlite3_file *real = ForwardingLayer::realFile(file);
    return real->pMethods->xTruncate(real, size);
}

int forwardSync(sqlite3_file *file, int flags)
{
    sqlite3_file *real = ForwardingLayer::realFile(file);
    return real->pMethods->xSync(real, flags);
}

int forwardFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    sqlite3_file *real = ForwardingLayer::realFile(file);
    return real->pMethods->xFileSize(real, size);
}

int forwardLock(sqlite3_file *file, int level)
{
    sqlite3_file *real = ForwardingLayer::realFile(file);
    return real->pMethods->xLock(real, level);
}

int forwardUnlock(sqlite3_file *file, int level)
{
    sqlite3_file *real = ForwardingLayer::realFile(file);
    return real->pMethods->xUnlock(real, level);
}

int forwardCheckReservedLock(sqlite3_file *file, int *reserved)
{
    sqlite3_file *real = ForwardingLayer::realFile(file);
    return real->pMethods->xCheckReservedLock(real, reserved);
}

int forwardFileControl(sqlite3_file *file, int op, void *arg)
{
    sqlite3_file *real = ForwardingLayer::realFile(file);
    return real->pMethods->xFileControl(real, op, arg);
}

int forwardSectorSize(sqlite3_file *file)
{
    sqlite3_file *real = ForwardingLayer::realFile(file);
    return real->pMethods->xSectorSize(real);
}

int forwardDeviceCharacteristics(sqlite3_file *file)
{
    sqlite3_file *real = ForwardingLayer::realFile(file);
    return real->pMethods->xDeviceCharacteristics(real);
}

} // namespace

sqlite3_vfs *ForwardingLayer::real()
{
    // Looked up once, on the first call, and kept from then on.
    static sqlite3_vfs *const unixLayer = sqlite3_vfs_find("unix");
    return unixLayer;
}

sqlite3_vfs ForwardingLayer::over(const char *name, int ownBytes)
{
    // The real layer's own calls get the copy where they expect the real layer: they read nothing of it that the
    // copy does not hold alike.
    sqlite3_vfs layer = *real();
    // The copy starts with no link to a next layer.
    layer.pNext = nullptr;
    layer.zName = name;
    // Each file SQLite allocates holds the layer's ownBytes first and the real layer's file after
    // them; with ownBytes 16 and a real size of 100 that is 116 bytes.
    layer.szOsFile = ownBytes + real()->szOsFile;
    return layer;
}

sqlite3_vfs ForwardingLayer::over(const char *name, int ownBytes,
    int (*open)(sqlite3_vfs *layer, const char *path, sqlite3_file *file, int flags, int *outFlags))
{
    sqlite3_vfs layer = over(name, ownBytes);
    // Without a replaced xOpen the copy opens files through the real layer directly.
    layer.xOpen = open;
    return layer;
}

sqlite3_io_methods ForwardingLayer::watchingLocks(
    int (*lock)(sqlite3_file *file, int level), int (*unlock)(sqlite3_file *file, int level))
{
    sqlite3_io_methods made = methods();
    made.xLock = lock;
    made.xUnlock = unlock;
    return made;
}

sqlite3_io_methods ForwardingLayer::methods()
{
    // Version 1 tells SQLite that the shared-memory and memory-map slots are absent, so they stay
    // null.
    return { 1, forwardClose, forwardRead, forwardWrite, forwardTruncate, forwardSync, forwardFileSize, forwardLock,
        forwardUnlock, forwardCheckReservedLock, forwardFileControl, forwardSectorSize, forwardDeviceCharacteristics,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
}

int ForwardingLayer::open(
    sqlite3_file *file, int ownBytes, const sqlite3_io_methods *methods, const char *path, int flags, int *outFlags)
{
    // ownBytes must be at least the size of File, since base and real are written at the start of
    // the block and the real file begins at ownBytes.
    File *own = reinterpret_cast<File *>(file);
    // Stays null until the real open succeeds, because SQLite calls xClose only on a file whose
    // pMethods is set; a failed open is therefore never closed through the forwarders.
    own->base.pMethods = nullptr;
    own->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(file) + ownBytes);
    own->real->pMethods = nullptr;
    const int rc = real()->xOpen(real(), path, own->real, flags, outFlags);
    // The layer's table is installed only when the real file set its own, so closing forwards only
    // to a real file that was opened.
    if (own->real->pMethods)
        own->base.pMethods = methods;
    return rc;
}
