/*
 * Keeps a table of numbered units, each an open C stream with its path, access kind, record length
 * and last known position, and carries out I/O on them: fixed-length records by number for direct
 * access, text lines for sequential and append access. openUnit builds a Unit and puts it in its
 * slot; every other call looks the slot up and returns kNotOpen when it is empty. Record calls go
 * through seekTo, which uses pos and last to skip seeks that change nothing. Line calls flush or
 * seek themselves when a stream turns from writing to reading or back. The first write failure of
 * any unit is kept until clearWriteFailure.
 */
#include "runtime/units.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "runtime/fileops.h"
#include "runtime/fmt.h"
#include "runtime/freefmt.h"
#include "runtime/openfile.h"
#include "runtime/paths.h"
#include "runtime/text.h"

namespace rt {
namespace {

struct Unit;

// Gives a unit to the format readers as a LineSource: each nextLine reads through readLine into
// buf_, so the view it hands out holds only until the next call.
class UnitLines final : public LineSource {
 public:
  explicit UnitLines(int unit) : unit_(unit) {}
  int nextLine(std::string_view& line) override {
    int st = readLine(unit_, buf_);
    if (st != kOk) return st;
    line = buf_;
    return kOk;
  }

 private:
  int unit_;
  std::string buf_;
};

// One open unit. The destructor body closes the stream before the buffer member is freed, so
// resetting a table slot closes that unit's file.
struct Unit {
  std::FILE* f = nullptr;
  std::string path;
  Access access = Access::Sequential;
  int recl = 0;
  bool scratch = false;
  long long pos = -1;      // known file position, -1 unknown
  enum { None, Read, Write } last = None;
  bool truncatePending = false;  // a sequential write truncates the rest of the file once
  long long linesRead = 0;        // text lines taken since the open or the last rewind
  std::string lineBuf;            // the line being read
  std::unique_ptr<UnitLines> lines;
  std::unique_ptr<char[]> buffer;  // the stream's buffer: must outlive the stream
  WriteTap tap;
  ~Unit() {
    if (f) std::fclose(f);
  }
};

// One slot per unit number from 0 to kMaxUnit, built on first use; an empty slot is a closed unit.
std::vector<std::unique_ptr<Unit>>& table() {
  static std::vector<std::unique_ptr<Unit>> t(kMaxUnit + 1);
  return t;
}

// nullptr both for a number out of range and for a closed unit.
Unit* get(int unit) {
  if (unit < 0 || unit > kMaxUnit) return nullptr;
  return table()[static_cast<std::size_t>(unit)].get();
}

// The first failed write of the run, set only by noteWriteFailure.
WriteFailure gWriteFailure;

// A write to the unit's file failed with the system's error `error` (EIO when it gave none).
void writeFailed(const Unit& u, int error) { noteWriteFailure(u.path, error); }

// mode is Unit::Read or Unit::Write; callers set u.last after the call. Example: with recl 256,
// writing record 2 leaves pos 512, so writing record 3 (offset 512) seeks nothing, while reading
// at 512 right after that write does seek.
bool seekTo(Unit& u, long long off, int mode) {
  // C streams need a seek between reading and writing; otherwise skip seeks that change
  // nothing, so sequential record runs stay in the stream's buffer.
  if (u.pos == off && (u.last == mode || u.last == Unit::None)) return true;
  if (fseeko(u.f, static_cast<off_t>(off), SEEK_SET) != 0) {
    // An unknown position makes the next record call seek.
    u.pos = -1;
    return false;
  }
  u.pos = off;
  return true;
}

}  // namespace

// Any unit already in the slot is closed first, before the new open can fail.
int openUnit(int unit, std::string_view path, FileStatus status, Access access, int recl, Action action) {
  if (unit < 0 || unit > kMaxUnit) return kBadUnit;
  if (access == Access::Direct && recl <= 0) return kBadRecord;
  if (get(unit)) closeUnit(unit);
  auto u = std::make_unique<Unit>();
  u->access = access;
  u->recl = recl;
  // A scratch file has no path, so closeUnit never removes it by name.
  if (status == FileStatus::Scratch) {
    u->f = std::tmpfile();
    if (!u->f) return kIoError;
    u->scratch = true;
  } else {
    std::string p = mapDevice(toSlashes(path));
    // The stored programs' device name opens the device itself; no other name opens one.
    const bool device = p != trimRight(toSlashes(path));
    std::string found = device ? p : resolveExisting(p);
    struct stat st {};
    bool there = ::stat(found.c_str(), &st) == 0;
    // Old, and any read, need an existing file; New refuses one.
    if ((status == FileStatus::Old || action == Action::Read) && !there) return kNotFound;
    if (status == FileStatus::New && there) return kExists;
    if (there) p = found;
    // An existing file opens "r+" so its contents stay: a sequential unit drops the rest only at
    // its first write (truncatePending). A missing one is made with "w+".
    const char* mode;
    if (action == Action::Read) mode = "r";
    else if (access == Access::Append) mode = "a+";
    else if (there) mode = "r+";
    else mode = "w+";
    bool refused = false;
    u->f = openFile(p, mode, &refused, device);
    // Only a read-write open of an existing, non-append file falls back to read-only; refused
    // means openFile found no file there and is reported as kNotAFile.
    if (!u->f && !refused && there && access != Access::Append && action == Action::ReadWrite) {
      u->f = openFile(p, "r", &refused, device);  // read-only file: reading still works
    }
    if (!u->f) return refused ? kNotAFile : kIoError;
    u->path = p;
  }
  // The C library ignores a size given without a buffer (and would use the file system's block
  // size, a system call for every 4 KB): the unit brings its own.
  constexpr std::size_t kBufferSize = 1 << 16;
  // The buffer is left uninitialized; setvbuf must come before any I/O on the stream.
  u->buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
  std::setvbuf(u->f, u->buffer.get(), _IOFBF, kBufferSize);
  u->pos = 0;
  if (access == Access::Append) {
    std::fseek(u->f, 0, SEEK_END);
    // After the seek to the end the offset is not tracked.
    u->pos = -1;
  }
  u->truncatePending = access == Access::Sequential;
  // The line source holds the unit number, not the Unit, and so reads through readLine's lookup.
  u->lines = std::make_unique<UnitLines>(unit);
  table()[static_cast<std::size_t>(unit)] = std::move(u);
  return kOk;
}

// For any failed open, what stands at the path (as openUnit would resolve it) is described first;
// otherwise the status gives the reason.
std::string whyNotOpened(int st, std::string_view path, int cause) {
  if (st != kOk) {
    const std::string what = notAFile(resolveExisting(mapDevice(toSlashes(path))));
    if (!what.empty()) return what;
  }
  if (st == kNotFound) return std::strerror(ENOENT);
  if (st == kExists) return std::strerror(EEXIST);
  return cause ? std::strerror(cause) : "the open failed";
}

// A failed write is told as a failed open with the write's error, EIO when there is none.
std::string whyNotWritten(std::string_view path, int cause) { return whyNotOpened(kIoError, path, cause ? cause : EIO); }

// Closing a closed unit is kOk. A failed fclose is told as a write failure, since it flushes what
// was buffered.
int closeUnit(int unit, bool deleteFile) {
  Unit* u = get(unit);
  if (!u) return kOk;
  int st = std::fclose(u->f) == 0 ? kOk : kIoError;
  if (st != kOk) writeFailed(*u, errno);
  u->f = nullptr;
  if (deleteFile && !u->scratch && !u->path.empty() && u->path != "/dev/null") removeFile(u->path);
  table()[static_cast<std::size_t>(unit)].reset();
  return st;
}

void closeAllUnits() {
  for (int i = 0; i <= kMaxUnit; ++i) closeUnit(i);
}

bool unitOpen(int unit) { return get(unit) != nullptr; }
std::string unitPath(int unit) {
  Unit* u = get(unit);
  return u ? u->path : std::string();
}
int unitRecl(int unit) {
  Unit* u = get(unit);
  return u ? u->recl : 0;
}

// A negative start counts from 0; -1 when every unit is open.
int firstFreeUnit(int from) {
  for (int i = from < 0 ? 0 : from; i <= kMaxUnit; ++i)
    if (!get(i)) return i;
  return -1;
}

// Record k (from 1) starts at (k - 1) * recl: recl 80, k 3 reads bytes 160 to 239. Nothing read
// gives kEof, part of a record kShortRecord; clearerr lets later reads go on.
int readRecord(int unit, long long k, std::uint8_t* buf) {
  Unit* u = get(unit);
  if (!u) return kNotOpen;
  if (u->access != Access::Direct) return kWrongAccess;
  if (k < 1) return kBadRecord;
  long long off = (k - 1) * u->recl;
  if (!seekTo(*u, off, Unit::Read)) return kIoError;
  u->last = Unit::Read;
  std::size_t got = std::fread(buf, 1, static_cast<std::size_t>(u->recl), u->f);
  u->pos = off + static_cast<long long>(got);
  if (got == static_cast<std::size_t>(u->recl)) return kOk;
  if (std::ferror(u->f)) {
    std::clearerr(u->f);
    u->pos = -1;
    return kIoError;
  }
  std::clearerr(u->f);
  u->pos = -1;
  return got == 0 ? kEof : kShortRecord;
}

// The tap sees only writes fwrite took whole, with their offset and length.
int writeRecord(int unit, long long k, const std::uint8_t* buf) {
  Unit* u = get(unit);
  if (!u) return kNotOpen;
  if (u->access != Access::Direct) return kWrongAccess;
  if (k < 1) return kBadRecord;
  long long off = (k - 1) * u->recl;
  if (!seekTo(*u, off, Unit::Write)) return kIoError;
  u->last = Unit::Write;
  std::size_t put = std::fwrite(buf, 1, static_cast<std::size_t>(u->recl), u->f);
  if (put != static_cast<std::size_t>(u->recl)) {
    writeFailed(*u, errno);
    std::clearerr(u->f);
    u->pos = -1;
    return kIoError;
  }
  u->pos = off + u->recl;
  if (u->tap) u->tap(off, buf, put);
  return kOk;
}

// got counts whole records only: recl 100, count 5, 250 bytes read gives got 2 and kEof.
int readRecords(int unit, long long k, long long count, std::uint8_t* buf, long long& got) {
  got = 0;
  Unit* u = get(unit);
  if (!u) return kNotOpen;
  if (u->access != Access::Direct) return kWrongAccess;
  if (k < 1 || count < 0) return kBadRecord;
  if (count == 0) return kOk;
  const long long off = (k - 1) * u->recl;
  if (!seekTo(*u, off, Unit::Read)) return kIoError;
  u->last = Unit::Read;
  const std::size_t want = static_cast<std::size_t>(count * u->recl);
  const std::size_t n = std::fread(buf, 1, want, u->f);
  got = static_cast<long long>(n) / u->recl;
  if (n == want) {
    u->pos = off + static_cast<long long>(n);
    return kOk;
  }
  const bool err = std::ferror(u->f);
  std::clearerr(u->f);
  u->pos = -1;
  return err ? kIoError : kEof;
}

int writeRecords(int unit, long long k, long long count, const std::uint8_t* buf) {
  Unit* u = get(unit);
  if (!u) return kNotOpen;
  if (u->access != Access::Direct) return kWrongAccess;
  if (k < 1 || count < 0) return kBadRecord;
  if (count == 0) return kOk;
  const long long off = (k - 1) * u->recl;
  if (!seekTo(*u, off, Unit::Write)) return kIoError;
  u->last = Unit::Write;
  const std::size_t want = static_cast<std::size_t>(count * u->recl);
  if (std::fwrite(buf, 1, want, u->f) != want) {
    writeFailed(*u, errno);
    std::clearerr(u->f);
    u->pos = -1;
    return kIoError;
  }
  u->pos = off + static_cast<long long>(want);
  if (u->tap) u->tap(off, buf, want);
  return kOk;
}

void tapWrites(int unit, WriteTap tap) {
  if (Unit* u = get(unit)) u->tap = std::move(tap);
}

// The flush lets fstat see buffered writes; a read or a write may follow it without a seek, so
// last is reset. A partial last record is not counted: 250 bytes at recl 100 gives 2.
long long recordCount(int unit) {
  Unit* u = get(unit);
  if (!u || u->recl <= 0) return 0;
  std::fflush(u->f);
  u->last = Unit::None;
  struct stat st {};
  if (fstat(fileno(u->f), &st) != 0) return 0;
  return static_cast<long long>(st.st_size) / u->recl;
}

// Only shortens the file; a count beyond its end leaves it as it is.
int truncateRecords(int unit, long long count) {
  Unit* u = get(unit);
  if (!u) return kNotOpen;
  if (u->access != Access::Direct || u->recl <= 0) return kWrongAccess;
  if (count < 0) return kBadRecord;
  // A failed flush leaves nothing buffered; a seek drops what a read had buffered.
  std::fflush(u->f);
  std::clearerr(u->f);
  u->last = Unit::None;
  u->pos = -1;
  if (fseeko(u->f, 0, SEEK_SET) != 0) return kIoError;
  struct stat st {};
  if (fstat(fileno(u->f), &st) != 0) return kIoError;
  const off_t size = static_cast<off_t>(count * u->recl);
  if (st.st_size > size && ftruncate(fileno(u->f), size) != 0) return kIoError;
  return kOk;
}

int readLine(int unit, std::string& line) {
  Unit* u = get(unit);
  if (!u) return kNotOpen;
  if (u->access == Access::Direct) return kWrongAccess;
  // Writes still buffered go out before the same stream is read.
  if (u->last == Unit::Write) {
    std::fflush(u->f);
    u->last = Unit::None;
  }
  u->last = Unit::Read;
  // The line is taken up to kMaxLineLength characters (and a CR before its end): a file without
  // line ends would otherwise grow it for as long as the file goes on.
  std::string& got = u->lineBuf;
  got.clear();
  bool any = false, tooLong = false;
  for (;;) {
    const int c = getc_unlocked(u->f);
    if (c == EOF) break;
    any = true;
    if (c == '\n') break;
    // The check comes before the push, so up to kMaxLineLength + 1 bytes are kept: a line of
    // exactly kMaxLineLength bytes followed by a CR still passes once the CR is dropped, while
    // kMaxLineLength + 1 other bytes are refused below.
    if (got.size() > kMaxLineLength) {
      tooLong = true;
      break;
    }
    got.push_back(char(c));
  }
  const bool err = std::ferror(u->f);
  std::clearerr(u->f);
  if (err) return kIoError;
  // A last line without '\n' still counts; kEof only when no byte was left.
  if (!any) return kEof;
  ++u->linesRead;
  if (!got.empty() && got.back() == '\r') got.pop_back();
  if (tooLong || got.size() > kMaxLineLength) {
    line.clear();
    // A scratch unit is reported without a path. The rest of an overlong line is not read, so the
    // next call starts inside it.
    if (gLineTooLong) gLineTooLong(u->scratch ? std::string() : u->path, u->linesRead, kMaxLineLength);
    return kLineTooLong;
  }
  line.assign(got);
  return kOk;
}

int writeLine(int unit, std::string_view line) {
  Unit* u = get(unit);
  if (!u) return kNotOpen;
  if (u->access == Access::Direct) return kWrongAccess;
  if (u->last == Unit::Read) {
    // Writing after reading: continue from the current read position.
    off_t here = ftello(u->f);
    fseeko(u->f, here, SEEK_SET);
  }
  if (u->truncatePending) {
    // A sequential write ends the file after the records written: drop what followed.
    std::fflush(u->f);
    off_t here = ftello(u->f);
    struct stat st {};
    bool regular = fstat(fileno(u->f), &st) == 0 && S_ISREG(st.st_mode);
    if (regular && here >= 0 && st.st_size > here && ftruncate(fileno(u->f), here) != 0) return kIoError;
    u->truncatePending = false;
  }
  u->last = Unit::Write;
  // Every line gets a '\n'.
  if (std::fwrite(line.data(), 1, line.size(), u->f) != line.size() || std::fputc('\n', u->f) == EOF) {
    writeFailed(*u, errno);
    std::clearerr(u->f);
    return kIoError;
  }
  return kOk;
}

int rewindUnit(int unit) {
  Unit* u = get(unit);
  if (!u) return kNotOpen;
  std::fflush(u->f);
  std::rewind(u->f);
  u->pos = 0;
  u->linesRead = 0;
  u->last = Unit::None;
  // Writing after a rewind then replaces a sequential file from its start.
  if (u->access == Access::Sequential) u->truncatePending = true;
  return kOk;
}

int flushUnit(int unit) {
  Unit* u = get(unit);
  if (!u) return kNotOpen;
  if (std::fflush(u->f) == 0) return kOk;
  writeFailed(*u, errno);
  return kIoError;
}

// The buffer is flushed before syncFile, or buffered records would not reach the disk.
int syncUnit(int unit) {
  Unit* u = get(unit);
  if (!u) return kNotOpen;
  if (std::fflush(u->f) != 0) {
    writeFailed(*u, errno);
    return kIoError;
  }
  if (const int e = syncFile(fileno(u->f), u->path); e != 0) {
    writeFailed(*u, e);
    return kIoError;
  }
  return kOk;
}

const WriteFailure& firstWriteFailure() { return gWriteFailure; }
// Later failures never overwrite the first; an error number of 0 is kept as EIO.
void noteWriteFailure(std::string_view path, int error) {
  if (gWriteFailure.error != 0) return;
  gWriteFailure.path = std::string(path);
  gWriteFailure.error = error != 0 ? error : EIO;
}
void clearWriteFailure() { gWriteFailure = {}; }

// A closed unit gets one shared empty source.
LineSource& unitLines(int unit) {
  static StringLines empty{std::string()};
  Unit* u = get(unit);
  if (!u) return empty;
  return *u->lines;
}

// A closed unit gives kNotOpen, not the end of an empty source.
int readFree(int unit, std::initializer_list<Out> outs) {
  if (!get(unit)) return kNotOpen;
  return readFree(unitLines(unit), outs);
}

int readFormatted(int unit, std::string_view format, std::initializer_list<Out> outs) {
  if (!get(unit)) return kNotOpen;
  return formatRead(unitLines(unit), format, outs);
}

// Each record formatRecords makes becomes a line; at the first failed line the rest are not
// written, while earlier lines stay.
int writeFormatted(int unit, std::string_view fmt, std::initializer_list<FmtArg> args) {
  if (!get(unit)) return kNotOpen;
  for (const std::string& r : formatRecords(fmt, args))
    if (int st = writeLine(unit, r); st != kOk) return st;
  return kOk;
}

}  // namespace rt
