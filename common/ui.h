// The few file operations, the beep and the busy cursor that the programs' runs need, in one
// place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
// Writes a text file anew, line by line (a report): false when it cannot be written, with why
// telling what stands in its place (a FIFO, a device: it is not waited on) or the system's reason,
// and the file's folder.
bool WriteLines(const std::string& path, const std::vector<std::string>& lines, std::string& why);
// From now on a text line too long for any file the programs read (rt::gLineTooLong) is told in
// a box that names the file and the line, before the reader's own box about the file. Each
// program calls it at its start.
void TellOverlongLines();
}  // namespace ui

}  // namespace common
