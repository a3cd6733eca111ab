#include "common/ui.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "kit/events.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "runtime/fileops.h"
#include "runtime/openfile.h"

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
    if (na < std::streamsize(sizeof ba)) return true;  // both ended at the same byte
  }
}

bool DeleteFile(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  return !fs::exists(path, ec);
}

bool RenameFile(const std::string& from, const std::string& to) { return rt::renameFile(from, to) == 0; }

long long FileSizeOf(const std::string& path) {
  std::error_code ec;
  auto n = fs::file_size(path, ec);
  return ec ? -1 : static_cast<long long>(n);
}

bool ReadFileHead(const std::string& path, std::uint8_t* buf, std::size_t n) {
  if (!rt::readsWithoutWaiting(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.read(reinterpret_cast<char*>(buf), std::streamsize(n));
  return std::size_t(in.gcount()) == n;
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

bool MakeFolders(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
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
    if (e.window != h) continue;
    if (e.kind == kit::CloseRequest || (e.kind == kit::KeyPress && e.value1 == kit::key::Esc)) break;
  }
  kit::closeChildWindow(h);
  return true;
}

}  // namespace ui
}  // namespace common
