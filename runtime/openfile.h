// Opening a file without waiting on it: a FIFO (or a socket, a terminal, a disk) in place of an
// input would keep its reader waiting for a writer that never comes.
#pragma once
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace rt {

// True for what a program can read without waiting on anything: a regular file, a folder (whose
// reads fail at once) or a device of the kernel's memory driver (the null device, /dev/full and
// their kin, which tests and the stored programs use as files).
bool readsWithoutWaiting(const struct stat& st);
// The same for a path, followed through symbolic links; true for a path that is not there (its
// open fails on its own).
bool readsWithoutWaiting(std::string_view path);

// For a box about a file that a program reads: what stands at path in place of a file that reads
// without waiting, in the system's words where it has some ("Is a directory", "Too many levels
// of symbolic links") and else by its kind ("a FIFO, not a file"). "" for such a file, and for a
// path with nothing there (or a link to nothing: the file it names is missing).
std::string notAFile(std::string_view path);

// std::fopen with the same mode, except that the file is opened without waiting and refused
// unread when it is not readsWithoutWaiting: nullptr, with `refused` set. The stream does not
// pass to programs this one starts.
std::FILE* openFile(const std::string& path, const char* mode, bool* refused = nullptr);

}  // namespace rt
