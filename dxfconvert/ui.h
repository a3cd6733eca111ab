// What the converter asks of the GUI kit and the file system, in one place: the "DELVOR"
// message box, the busy cursor, the beep and the few file operations of the run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dxfconvert {

// Thrown once a failure that ends the run has been reported; DelvorMain turns it into the exit
// status (the files open at that moment are closed as they are).
struct RunEnd {
  int status = 1;
};

// OK message box titled "DELVOR" (button type 0, no icon). With the root window hidden (batch
// runs) the kit writes it to standard error.
void ShowDelvorMessage(std::string_view text);
// Reports a failure of the run and ends it.
[[noreturn]] void FailRun(std::string_view text);
// The same through the error box of the shared services.
[[noreturn]] void FailRunBox(std::string_view text);

// The error and information boxes of the shared services (on standard error in batch runs).
void ErrorBox(std::string_view text);
void InfoBox(std::string_view text);
// Deletes a file before it is written anew (the shared helper): false, reported, when it stays.
bool DeleteOldFile(std::string_view name);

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
bool MakeFolders(const std::string& path);  // the whole path; true when it exists afterwards
}  // namespace ui

}  // namespace dxfconvert
