// An exclusive lock on a file for the rest of the process: the system frees it when the process
// ends, however it ends.
#pragma once
#include <string_view>

namespace rt {

enum class LockResult {
  Taken,        // the lock is held by this process from now on
  Held,         // another process holds it
  Unavailable,  // the file could not be made or opened, or the lock not taken (see error)
};

// Takes the file's exclusive lock without waiting, creating the file when missing. The lock is
// taken on any descriptor the file can be opened with, for reading alone too, so that a lock file
// made by another user, or one in a folder that cannot be written, serves every user. A file it
// creates is readable by everyone whatever the umask. The file's contents are never touched, and
// the open never waits (a FIFO in its place locks as a file does). error receives the system's
// error number of an Unavailable lock.
LockResult lockForProcess(std::string_view path, int* error = nullptr);

}  // namespace rt
