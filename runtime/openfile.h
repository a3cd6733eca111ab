// Opening a file without waiting on it: a FIFO (or a socket, a terminal, a disk) in place of a
// file would keep its reader or writer waiting for ever, and a device of the kernel's memory
// driver (/dev/zero, /dev/full, /dev/null) in its place reads as zeros without end, or as nothing
// where a file's contents should be.
#pragma once
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace rt {

// True for what a program reads (and writes) as a file, without waiting and to its end: a
// regular file, or a folder, whose reads fail at once with the system's reason.
bool readsWithoutWaiting(const struct stat& st);
// The same for a path, followed through symbolic links; true for a path that is not there (its
// open fails on its own).
bool readsWithoutWaiting(std::string_view path);

// For a box about a file that a program reads or writes: what stands at path in place of a file
// that reads without waiting, in the system's words where it has some ("Is a directory", "Too
// many levels of symbolic links") and else by its kind ("a FIFO, not a file", "the device
// /dev/zero, not a file"). "" for such a file, and for a path with nothing there (or a link to
// nothing: the file it names is missing).
std::string notAFile(std::string_view path);

// std::fopen with the same mode, except that the file is opened without waiting and refused
// untouched when it is not readsWithoutWaiting: nullptr, with `refused` set (a FIFO that a write
// would wait on for a reader included). `device`: the caller names a device on purpose (the null
// device of the stored programs' name "NUL"), which is opened then. The stream does not pass to
// programs this one starts.
std::FILE* openFile(const std::string& path, const char* mode, bool* refused = nullptr, bool device = false);

}  // namespace rt
