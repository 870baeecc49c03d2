#ifndef FORWARDINGLAYER_H
#define FORWARDINGLAYER_H

#include <sqlite3.h>

/**
 * The ground of the tests' file-system layers over SQLite's real "unix"
 * layer: a layer watches the calls it is made for and passes every call on to
 * the real layer, which does the work on real files.
 */
class ForwardingLayer
{
public:
    /** The start of a layer's file: SQLite's part, and the real layer's file, which follows the layer's own part. */
    struct File
    {
        sqlite3_file base;
        sqlite3_file *real;
    };

    /** SQLite's real layer. */
    static sqlite3_vfs *real();

    /**
     * A layer that is the real one in every call but those the caller sets
     * after: a copy of it under its own name. Its files hold the layer's own
     * part (ownBytes, a File or more) before the real layer's file; with
     * ownBytes 0 its files are the real layer's.
     */
    static sqlite3_vfs over(const char *name, int ownBytes);
    /** over(), with the layer's files opened through open. */
    static sqlite3_vfs over(const char *name, int ownBytes,
        int (*open)(sqlite3_vfs *layer, const char *path, sqlite3_file *file, int flags, int *outFlags));

    /**
     * File methods that pass each call on to the real file, for a layer to
     * set those it watches in: of version 1, without shared memory (the data
     * file keeps its rollback journal) or memory mapping, so that every write
     * passes through the layer.
     */
    static sqlite3_io_methods methods();
    /** The methods of a layer that watches who holds the file: methods(), its locks taken and given back through these.
     */
    static sqlite3_io_methods watchingLocks(
        int (*lock)(sqlite3_file *file, int level), int (*unlock)(sqlite3_file *file, int level));

    /**
     * Opens the real layer's file behind the layer's file, whose own part is
     * ownBytes long; the layer's file gets the methods once the real one is
     * open.
     */
    static int open(sqlite3_file *file, int ownBytes, const sqlite3_io_methods *methods, const char *path, int flags,
        int *outFlags);

    /** The real file behind a layer's file. */
    static sqlite3_file *realFile(sqlite3_file *file) { return reinterpret_cast<File *>(file)->real; }
};

#endif
