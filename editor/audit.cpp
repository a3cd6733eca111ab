/*
 * Appends lines to the audit file through runtime unit kAuditUnit. Each line goes out through
 * writeLine, which opens the unit again if it is closed, writes the line, and then closes and
 * reopens the file for appending, so every line reaches the file at once. AuditOpen opens the file
 * without append and writes the header line.
 */
#include "editor/audit.h"

#include <cerrno>
#include <cmath>
#include <string>

#include "runtime/fmt.h"
#include "runtime/freefmt.h"
#include "runtime/iostat.h"
#include "runtime/text.h"
#include "runtime/units.h"

namespace editor {

namespace {

// The result is true only when the append-mode open succeeds.
bool reopen() {
  rt::closeUnit(kAuditUnit);
  return rt::openUnit(kAuditUnit, kAuditFile, rt::FileStatus::Unknown, rt::Access::Append) == rt::kOk;
}

void writeLine(std::string_view line) {
  // When the unit is closed and cannot be opened, the line is dropped without notice.
  if (!rt::unitOpen(kAuditUnit) && !reopen()) return;
  rt::writeLine(kAuditUnit, line);
  // A failed reopen is not reported here; the next writer tries to open the file again.
  reopen();
}

// The word is padded to its 10 columns (a shorter text would be right-justified), and the
// values are rounded half away from zero before they are written without decimals.
void pointLine(std::string_view word, std::string_view token, double x, double y) {
  // For example, x = 1234.5 is rounded to 1235 before it is written.
  writeLine(rt::format("(1X,A10,A16,2F12.0)", {rt::Text<10>(word), rt::Text<16>(token), std::round(x), std::round(y)}));
}

}  // namespace

bool AuditOpen(std::string* why) {
  rt::closeUnit(kAuditUnit);
  // errno is cleared so that a reason built from it belongs to this open alone.
  errno = 0;
  if (const int st = rt::openUnit(kAuditUnit, kAuditFile, rt::FileStatus::Unknown); st != rt::kOk) {
    if (why) *why = rt::whyNotOpened(st, kAuditFile, errno);
    return false;
  }
  errno = 0;
  bool ok = rt::writeLine(kAuditUnit, rt::writeFree({" Tilk Audit File"})) == rt::kOk;
  // The reopen runs even when the header write failed, and ok stays true only when both steps
  // succeed.
  ok = reopen() && ok;
  if (!ok && why) *why = rt::whyNotWritten(kAuditFile, errno);
  return ok;
}

void AuditLine(std::string_view line) { writeLine(line); }

void AuditLineHeld(std::string_view line) {
  if (!rt::unitOpen(kAuditUnit) && !reopen()) return;
  rt::writeLine(kAuditUnit, line);
}

void AuditEcho(std::string_view token) { pointLine("XYECHO", token, gCursorWorld.X, gCursorWorld.Y); }

void AuditDig(float x, float y) { pointLine("XYDIG", "XYPOINTDIG", x, y); }

}  // namespace editor
