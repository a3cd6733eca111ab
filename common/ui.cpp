/*
 * Wraps std::filesystem, the runtime's numbered file units and the windowing kit so that each file
 * operation reports its result as a bool, or -1 for a size, and never throws. Filesystem calls use
 * the std::error_code overloads. Reads of a named file are checked first with
 * rt::readsWithoutWaiting, and a path that fails that check gives false without being opened.
 * ShowTextFile runs its own event loop until its viewer is closed.
 */
#include "common/ui.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "kit/events.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "runtime/fileops.h"
#include "runtime/openfile.h"
#include "runtime/paths.h"
#include "runtime/units.h"

namespace fs = std::filesystem;

namespace common {

namespace ui {

void Beep() {
  kit::beep("ON");
  kit::beep();
}

void BusyCursor(bool busy) { kit::setCursor(busy ? kit::CursorBusy : kit::CursorArrow); }

bool CopyFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  return !ec;
}

bool SameContents(const std::string& a, const std::string& b) {
  if (!rt::readsWithoutWaiting(a) || !rt::readsWithoutWaiting(b)) return false;
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  if (!fa || !fb) return false;
  char ba[8192], bb[8192];
  for (;;) {
    fa.read(ba, sizeof ba);
    fb.read(bb, sizeof bb);
    const std::streamsize na = fa.gcount(), nb = fb.gcount();
    // A read that failed (a folder in place of a file) compares as different, never as empty.
    if (fa.bad() || fb.bad()) return false;
    if (na != nb || std::memcmp(ba, bb, std::size_t(na)) != 0) return false;
    // The sizes were already found equal, so a short read means both files ended together. For
    // example, two files of 10000 bytes read 8192 bytes and then 1808, and the second round
    // returns true; two empty files return true on the first round.
    if (na < std::streamsize(sizeof ba)) return true;  // both ended at the same byte
  }
}

bool DeleteFile(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  // Success is judged by the path being absent afterwards, so removing a file that was never there
  // also returns true.
  return !fs::exists(path, ec);
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines, std::string& why) {
  const int unit = rt::firstFreeUnit(10);
  // A negative unit means that no unit is free.
  if (unit < 0) {
    why = "no file unit is free";
    return false;
  }
  // Cleared so that whyNotOpened sees only the errno left by this open.
  errno = 0;
  if (const int st = rt::openUnit(unit, path, rt::FileStatus::Unknown); st != rt::kOk) {
    why = rt::whyNotOpened(st, path, errno) + ", in the folder " + rt::folderOf(path);
    return false;
  }
  errno = 0;
  bool ok = true;
  // Once one write fails, the && short-circuits and no further lines are written.
  for (const std::string& line : lines) ok = ok && rt::writeLine(unit, line) == rt::kOk;
  // The unit is closed even after a failed write, and a failed close alone also makes the result
  // false.
  ok = rt::closeUnit(unit) == rt::kOk && ok;
  if (!ok) why = rt::whyNotWritten(path, errno) + ", in the folder " + rt::folderOf(path);
  return ok;
}

void TellOverlongLines() {
  // Replaces any earlier hook. An empty path names the file as a work file in the message.
  rt::gLineTooLong = [](const std::string& path, long long line, std::size_t limit) {
    const std::string file = path.empty() ? std::string("A work file") : "The file " + path;
    kit::messageBox(kit::BoxOk, kit::IconExclamation,
                    file + " cannot be read: its line " + std::to_string(line) + " is longer than " +
                        std::to_string(limit) +
                        " characters, which no line of a text file that this program reads is. It is read no further.",
                    "FILE Error", 1);
  };
}

bool RenameFile(const std::string& from, const std::string& to) { return rt::renameFile(from, to) == 0; }

long long FileSizeOf(const std::string& path) {
  std::error_code ec;
  auto n = fs::file_size(path, ec);
  // Any error, such as a missing file or one that is not a regular file, gives -1.
  return ec ? -1 : static_cast<long long>(n);
}

bool ReadFileHead(const std::string& path, std::uint8_t* buf, std::size_t n) {
  if (!rt::readsWithoutWaiting(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.read(reinterpret_cast<char*>(buf), std::streamsize(n));
  // This is true only when the file holds at least n bytes; an n of 0 returns true.
  return std::size_t(in.gcount()) == n;
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  // equivalent sets ec when either path is missing, so that case returns false.
  return fs::equivalent(a, b, ec) && !ec;
}

bool MakeFolders(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  // The result is judged by the folder existing afterwards, so a folder that is already there
  // returns true.
  return fs::is_directory(path, ec);
}

bool ShowTextFile(std::string_view path, std::string_view title, int pointSize) {
  const int h = kit::openTextViewer(path, title, pointSize);
  if (h <= 0) return false;
  // The viewer's close box and Esc come as its own events; those of the root window are not the
  // viewer's, and a close request of the root never closes the viewer or ends the program here.
  kit::Event e;
  for (;;) {
    kit::waitEvent(e);
    // Events of every other window are taken and dropped while the viewer is open.
    if (e.window != h) continue;
    if (e.kind == kit::CloseRequest || (e.kind == kit::KeyPress && e.value1 == kit::key::Esc)) break;
  }
  kit::closeChildWindow(h);
  return true;
}

}  // namespace ui
}  // namespace common
