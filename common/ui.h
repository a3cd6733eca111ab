// The few file operations, the beep and the busy cursor that the programs' runs need, in one
// place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

namespace ui {
void Beep();
void BusyCursor(bool busy);
bool CopyFile(const std::string& from, const std::string& to);  // overwrites `to`
// True when both files can be read and hold the same bytes.
bool SameContents(const std::string& a, const std::string& b);
bool DeleteFile(const std::string& path);                       // true when absent afterwards
bool RenameFile(const std::string& from, const std::string& to);
long long FileSizeOf(const std::string& path);  // -1 when missing
// Reads the first n bytes of a file; false when it cannot be opened or is shorter.
bool ReadFileHead(const std::string& path, std::uint8_t* buf, std::size_t n);
bool IsFolder(const std::string& path);
bool SameFile(const std::string& a, const std::string& b);  // both exist and are one file
bool MakeFolders(const std::string& path);  // the whole path; true when it exists afterwards
// Shows a text file (a report) in a viewer window, in a fixed-pitch font of pointSize points (0:
// the kit's), and takes events until the viewer's own close request or Esc, passing over every
// other event meanwhile; then closes it. False when the file cannot be shown (nothing opened).
bool ShowTextFile(std::string_view path, std::string_view title, int pointSize = 0);
}  // namespace ui

}  // namespace common
