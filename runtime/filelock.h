// An exclusive lock on a file for the rest of the process: the system frees it when the process
// ends, however it ends.
#pragma once
#include <string_view>

namespace rt {

// Creates the file when missing and takes its exclusive lock without waiting. False when another
// process holds it (or the file cannot be made); the file's contents are never touched.
bool lockForProcess(std::string_view path);

}  // namespace rt
