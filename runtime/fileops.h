// The calls that make new file contents and names last on disk. Every sync, rename, link and
// removal of a commit (a map's new trace pair, a file replaced whole) passes through gFileCall,
// so that a test can see their order or make one fail.
#pragma once
#include <string>
#include <string_view>

namespace rt {

enum class FileCall {
  Sync,    // fsync of fd, open on the file or folder `path`
  Rename,  // path gets the name `to`, replacing a file of that name
  Link,    // a second name `to` for the file path; fails when `to` exists
  Remove,  // the name path goes
};

// Makes the call on the file system: 0, or the system's error number.
int SystemFileCall(FileCall call, int fd, const std::string& path, const std::string& to);
using FileCallFn = int (*)(FileCall call, int fd, const std::string& path, const std::string& to);
inline FileCallFn gFileCall = SystemFileCall;

// Each returns 0 or the system's error number, through gFileCall.
int syncFile(int fd, std::string_view path);
// Syncs the folder that holds path (the current folder for a bare name), so that the names
// given or taken in it last. A folder whose file system cannot sync folders (EINVAL) counts as
// synced: nothing more can be done there.
int syncFolderOf(std::string_view path);
int renameFile(std::string_view from, std::string_view to);
int linkFile(std::string_view from, std::string_view to);
int removeFile(std::string_view path);

}  // namespace rt
