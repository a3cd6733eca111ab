/*
 * Builds the eight-character names of the project's data files from a type code and numbers, works
 * out the byte size each type must have from the grid counts in gDbGrid, and checks, repairs or
 * opens those files. DBCHECK and NewDbFile both go from DbExpectedSize to DBNAME to a case-blind
 * lookup of the name in the current folder. OpenDbFile runs NewDbFile first, so a wrongly sized
 * file is moved aside to NAME.BAD before the open creates a new one. gDbGrid must be filled before
 * any size check.
 */
#include "common/dbname.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/boxes.h"
#include "kit/os.h"
#include "kit/window.h"
#include "runtime/paths.h"
#include "runtime/units.h"

namespace common {

namespace {

// Separates the lines of the box messages built below.
constexpr char kCr = '\r';

// "1" to "9" for 1 to 9, "0" for 0 and 10.
char digit(int k) { return k >= 1 && k <= 9 ? char('0' + k) : '0'; }

// Characters 2 and 3 hold the label: b = 7 gives "07", b = 42 gives "42", and b = 0 gives "00".
void putLabel(rt::Text<8>& name, int b) {
  if (b < 10) {
    name[2] = '0';
    name[3] = digit(b);
  } else {
    name[2] = digit(b / 10);
    name[3] = digit(b % 10);
  }
}

// A file of the current folder, matched case-blind.
std::string existingPath(std::string_view name) { return rt::resolveExisting(rt::trimRight(name)); }

bool fileIsOpen(const std::string& path) {
  std::error_code ec;
  // Every runtime unit is scanned. The text comparison comes first; the filesystem comparison then
  // catches another spelling of the same file. With ec, a failed comparison counts as no match
  // instead of throwing.
  for (int u = 1; u <= rt::kMaxUnit; ++u) {
    if (!rt::unitOpen(u)) continue;
    std::string p = rt::unitPath(u);
    if (p.empty()) continue;
    if (p == path || std::filesystem::equivalent(p, path, ec)) return true;
  }
  return false;
}

}  // namespace

bool DBNAME(int type, int a, int b, int c, rt::Text<8>& name) {
  // The ranges are checked before the name is touched, so a false return leaves it as passed in.
  if (a < 0 || a > 10 || b < 0 || b > 99) return false;
  if ((type == 12 || type == 13 || type == 15) && (c < 0 || c > 9999)) return false;
  char buf[16];
  switch (type) {
    case 1:
      // Other models of type 1 fall through to the general form with first character 'S'.
      if (a == 1) { name = "SHED"; return true; }
      if (a == 2) { name = "SAMP"; return true; }
      break;
    case 4:
      if (a == 1) name = "CHED";
      else if (a == 2) name = "COMP";
      return true;  // other models leave the name as it was
    case 8:
      name = "GT20";
      return true;
    case 12:
    case 13:
      // Example: type 12 with c = 37 gives "S0037".
      std::snprintf(buf, sizeof buf, "%c%04d", type == 12 ? 'S' : 'A', c);
      name = buf;
      return true;
    case 15:
      // Example: a = 3, b = 5, c = 12 gives "Q3050012"; a = 10 puts '0' in the second character.
      std::snprintf(buf, sizeof buf, "Q%c%02d%04d", digit(a), b, c);
      name = buf;
      return true;
    default:
      break;
  }
  // Types not listed here keep the first character of the name passed in.
  char first = name[0];
  switch (type) {
    case 1: first = 'S'; break;
    case 2: first = 'T'; break;
    case 3: first = 'R'; break;
    case 5: first = 'G'; break;
    case 6: first = 'P'; break;
    case 7: first = 'W'; break;
    case 16: first = 'Z'; break;
    default: break;  // the first character stays
  }
  // The name is cleared and rebuilt. Example: type 2, a = 1, b = 5 gives "T105"; a = 10 gives '0'
  // as the second character.
  name = "";
  name[0] = first;
  name[1] = digit(a);
  putLabel(name, b);
  return true;
}

// Four bytes per cell. Example: NX = 100 and NY = 50 give 20000 bytes for type 2; with NZ = 10,
// type 3 needs 200000. forCreate gives -1 for types 6, 12, 13 and 15, so NewDbFile leaves those
// files alone.
long long DbExpectedSize(int type, bool forCreate) {
  const DbGrid& g = gDbGrid;
  switch (type) {
    case 2: case 7: case 8: case 16:
      return g.NX * g.NY * 4;
    case 12: case 13: case 15:
      return forCreate ? -1 : g.NX * g.NY * 4;
    case 3: case 5:
      return g.NX * g.NY * g.NZ * 4;
    case 6:
      return forCreate ? -1 : g.NX * g.NY * 4 * g.E3 * g.E4;
    default:
      return -1;
  }
}

void DBCHECK(int, int type, int a, int b, int c, int& error) {
  error = 0;
  long long expected = DbExpectedSize(type, false);
  if (expected < 0) {
    ERRORBOX("System Error: Bad ITYPE passed to DBCHECK");
    error = 1;  // a type without a size cannot pass the check
    return;
  }
  rt::Text<8> name;
  if (!DBNAME(type, a, b, c, name)) {
    ERRORBOX("System Error: Bad ITYPE passed to DBCHECK");
    error = 1;
    return;
  }
  std::string path = existingPath(name.view());
  // An open file is reported as such before the size test, which would only report a size problem.
  if (rt::pathExists(path) && fileIsOpen(path)) {
    std::string m = " ERROR: File " + name.str() + " is already opened";
    m += kCr;
    m += " This error is caused by specifying the same file";
    m += kCr;
    m += " for multiple uses by the same program.  For example,";
    m += kCr;
    m += " using a file as a DENSITY model for OPD and trying to";
    m += kCr;
    m += " also report the same file (label) as a mineral.  Check";
    m += kCr;
    m += " your input parameters.";
    ERRORBOX(m);
    error = 1;
    return;
  }
  // FileSize gives -1 for a missing file, which never equals a size of zero or more, so a missing
  // file fails here too.
  if (FileSize(path) != expected) {
    error = 1;
    std::string m = " ERROR: The file size for " + name.str() + " is zero, or not";
    m += kCr;
    m += " compatible with the current project limits, or the file does";
    m += kCr;
    m += " not exist. This is a fatal error, and the program will now";
    m += kCr;
    m += " terminate.  Check your input choices and be sure you have";
    m += kCr;
    m += " selected the correct label and file type.";
    ERRORBOX(m);
  }
}

void NewDbFile(int, int type, int a, int b, int c, int& flag) {
  flag = 0;
  long long expected = DbExpectedSize(type, true);
  if (expected < 0) return;
  rt::Text<8> name;
  if (!DBNAME(type, a, b, c, name)) return;
  std::string path = existingPath(name.view());
  long long size = FileSize(path);
  // A missing file or one of the right size needs nothing, and flag stays 0. A zero-length file is
  // wrong whenever the expected size is above zero.
  if (size < 0 || size == expected) return;
  // flag is set before the copy, so it is 1 even when the backup fails and the file stays.
  flag = 1;
  std::string bad = name.str() + ".BAD";
  std::string head = " WARNING: The file size for " + name.str() + " is zero, or not";
  head += kCr;
  head += " compatible with the current project limits.  This file";
  head += kCr;
  // The old file is only deleted once its copy exists: a failed copy keeps it.
  std::string oldBad = rt::resolveExisting(bad);
  // A leftover backup found under another spelling of the same name is removed first. One with the
  // exact spelling is left for the copy.
  if (oldBad != bad && rt::pathExists(oldBad)) kit::deleteFile(oldBad);
  if (!kit::copyFile(path, bad)) {
    std::string m = " ERROR: The file size for " + name.str() + " is zero, or not";
    m += kCr;
    m += " compatible with the current project limits.  This file";
    m += kCr;
    m += " could not be copied to " + bad + " and was left in place.";
    ERRORBOX(m);
    return;
  }
  // On failure DeleteOldFile has already shown its own box; this box then adds the file's name and
  // context.
  if (DeleteOldFile(path)) {
    std::string m = head + " was renamed to " + bad + " and a new file was";
    m += kCr;
    m += " created in its place.";
    ERRORBOX(m);
  } else {
    ERRORBOX(head + " could not be deleted for overwriting.");
  }
}

void OpenDbFile(int unit, int type, int a, int b, int c, int recl) {
  int flag = 0;
  NewDbFile(unit, type, a, b, c, flag);
  rt::Text<8> name;
  DBNAME(type, a, b, c, name);
  std::string path = existingPath(name.view());
  // An existing file is opened as old under its found spelling; otherwise a new file is created
  // under the built name.
  bool exists = rt::pathExists(path);
  int st = rt::openUnit(unit, exists ? path : name.str(),
                        exists ? rt::FileStatus::Old : rt::FileStatus::New, rt::Access::Direct, recl);
  // A failed open closes every unit before the program stops with code 1.
  if (st != rt::kOk) {
    std::fprintf(stderr, "OpenDbFile: cannot open %s on unit %d (status %d)\n", name.str().c_str(),
                 unit, st);
    rt::closeAllUnits();
    kit::stop(1);
  }
}

long long FileSize(std::string_view name) {
  std::error_code ec;
  std::string path = rt::resolveExisting(name);
  auto st = std::filesystem::status(path, ec);
  // A folder or other non-regular entry counts as not found.
  if (ec || !std::filesystem::is_regular_file(st)) return -1;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) return -1;
  return static_cast<long long>(size);
}

void FileSize(std::string_view name, long long& size) { size = FileSize(name); }

bool DeleteOldFile(std::string_view name) {
  std::string path = rt::resolveExisting(rt::trimRight(name));
  if (!rt::pathExists(path)) return true;
  // The deletion is confirmed by checking again that the path is gone.
  if (kit::deleteFile(path) && !rt::pathExists(path)) return true;
  ERRORBOX("ERROR: Cannot overwrite File " + std::string(rt::trimRight(name)));
  return false;
}

}  // namespace common
