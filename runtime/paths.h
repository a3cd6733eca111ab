// File names and folders. Stored names come from a case-blind file system with backslashes;
// here they are matched case-blind and read with slashes.
#pragma once
#include <string>
#include <string_view>

namespace rt {

// Backslashes become slashes. A leading drive letter ("C:") is kept as given.
std::string toSlashes(std::string_view path);
// The path of an existing file: the path itself when it exists, else the single entry of its folder
// whose name matches case-blind (the folder part is matched the same way), else the path unchanged.
std::string resolveExisting(std::string_view path);
bool pathExists(std::string_view path);  // after resolveExisting
// True when this user may write the file: an existing one that is writable, or a missing one in
// an existing folder where files can be made (after resolveExisting).
bool canWrite(std::string_view path);
// Device names of the stored programs: "NUL" (any case) is the null device.
std::string mapDevice(std::string_view path);

std::string programPath();    // the running program (/proc/self/exe)
std::string programFolder();  // its folder, with the final '/'
// The all-users program-data folder: $PROGRAMDATA when set and not blank, else the "share"
// folder beside the program's folder (<bin>/../share), which the build lays out.
std::string programDataFolder();
// The per-user application-data folder: $APPDATA when set and not blank, else $XDG_CONFIG_HOME,
// else $HOME/.config.
std::string appDataFolder();
std::string currentFolder();  // without a final '/'
// The folder that holds path, as an absolute path without a final '/' (the current folder for a
// bare name).
std::string folderOf(std::string_view path);
// For a message about a file that could not be made or opened: the system's reason for the
// error number and the file's folder, "Permission denied, in the folder /home/ann/pit"; for a
// refusal (EINVAL) of what stands in place of the file, what that is ("a FIFO, not a file, in
// the folder ...").
std::string causeIn(int error, std::string_view path);
std::string envVar(std::string_view name);  // "" when unset

}  // namespace rt
