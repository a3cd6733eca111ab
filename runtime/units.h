// Files addressed by unit number, as the programs' stored routines address them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "runtime/iostat.h"
#include "runtime/lines.h"
#include "runtime/values.h"

namespace rt {

enum class FileStatus { Old, New, Unknown, Scratch };
enum class Access {
  Sequential,  // text, read or written line by line from the start
  Append,      // text, written at the end
  Direct,      // binary fixed-length records of recl bytes, record k from 1
};
enum class Action {
  ReadWrite,  // read and write (a file that only allows reading is still opened, for reading)
  Read,       // reading only: the file must exist, and a write to the unit fails
  Write,      // as ReadWrite, but a file that cannot be opened for writing (a folder, a read-only
              // file) fails the open
};

constexpr int kMaxUnit = 999;

// Connects a unit to a file. A name that does not exist as given is looked up case-blind in its
// folder (see paths.h). Scratch files have no name and are deleted at close. What is no file - a
// FIFO, a socket, a terminal, a disk, a memory device such as /dev/zero - is refused at once
// with kNotAFile (openfile.h); only the stored programs' device name "NUL" opens a device.
int openUnit(int unit, std::string_view path, FileStatus status, Access access = Access::Sequential,
             int recl = 0, Action action = Action::ReadWrite);
// For a box about an open that failed with status st (errno `cause` as the open left it): what
// stands at path in place of a file ("a FIFO, not a file", "Is a directory"), else the system's
// reason ("No such file or directory" for kNotFound, "File exists" for kExists), else "the open
// failed".
std::string whyNotOpened(int st, std::string_view path, int cause);
// For a box about a file whose writes failed (errno `cause`, 0 when unknown): what stands at path
// in place of a file (a folder opens, for reading alone: "Is a directory"), else the system's
// reason.
std::string whyNotWritten(std::string_view path, int cause);
// Disconnects; with deleteFile the file is removed. Closing an unconnected unit is kOk.
int closeUnit(int unit, bool deleteFile = false);
// Closes every unit (scratch files are removed). Called at program end.
void closeAllUnits();

bool unitOpen(int unit);
std::string unitPath(int unit);  // the file's path as opened ("" for scratch or a closed unit)
int unitRecl(int unit);

// The first unit from `from` up to kMaxUnit that is not connected; -1 when none is free.
int firstFreeUnit(int from = 10);

// Direct access. readRecord fills recl bytes; kEof past the last record, kShortRecord for a
// partial last record. writeRecord may write any record (gaps fill with zero bytes).
int readRecord(int unit, long long k, std::uint8_t* buf);
int writeRecord(int unit, long long k, const std::uint8_t* buf);
long long recordCount(int unit);  // whole records in the file
// Cuts a direct-access file back to its first count records, dropping whatever is still
// buffered past them (a write that failed part-way leaves no partial record behind).
int truncateRecords(int unit, long long count);
// Runs of records k .. k + count - 1 in one call. readRecords sets got to the whole records
// read: kOk when all count were, kEof when the file ended before (a partial record at the end
// is not counted), kIoError on a failed read. writeRecords writes count records from buf.
int readRecords(int unit, long long k, long long count, std::uint8_t* buf, long long& got);
int writeRecords(int unit, long long k, long long count, const std::uint8_t* buf);
// Called with the file offset and the bytes of each record run that writeRecord or
// writeRecords wrote (once the write succeeded), until the unit is closed or the tap is
// cleared: a caller can sum a file's bytes as they are written instead of reading them back.
using WriteTap = std::function<void(long long offset, const std::uint8_t* bytes, std::size_t n)>;
void tapWrites(int unit, WriteTap tap);

// Sequential text. readLine drops the line end and a trailing CR. A line longer than
// kMaxLineLength is not taken: gLineTooLong is told, and the read fails with kLineTooLong.
int readLine(int unit, std::string& line);
// No record of the text files the programs read comes near this many characters (their longest
// fields are paths of a few hundred): a longer line is no text of theirs, but a file without
// line ends (a block file, a file of zeros) whose line would grow as long as the file goes on.
constexpr std::size_t kMaxLineLength = 65536;
// Called with the unit's file ("" for a scratch file), the number of the line that is too long
// and the length it passed (kMaxLineLength, or a reader's own), so that the program can say so;
// nullptr (the start) calls nothing.
using LineTooLongFn = void (*)(const std::string& path, long long line, std::size_t limit);
inline LineTooLongFn gLineTooLong = nullptr;
int writeLine(int unit, std::string_view line);
int rewindUnit(int unit);
int flushUnit(int unit);
// Flushes the unit and syncs its file to the disk (through gFileCall, fileops.h).
int syncUnit(int unit);
// The first write to a unit's file that failed (a record, a line, a flush, a sync or the close)
// since clearWriteFailure(): the file's path as opened and the system's error number (ENOSPC for
// a disk that filled while the file was written); error 0 when none failed. A caller telling a
// failed write takes the file and the reason from it.
struct WriteFailure {
  std::string path;
  int error = 0;
};
const WriteFailure& firstWriteFailure();
void clearWriteFailure();
// Keeps a failed write to a file written otherwise (a pending replacement, a stream of the
// caller's) as the first, when none was kept before: the path and the system's error number.
void noteWriteFailure(std::string_view path, int error);
// The unit as a record source for the readers below (valid while the unit stays connected).
LineSource& unitLines(int unit);

// Formatted and list-directed I/O on a unit.
int readFree(int unit, std::initializer_list<Out> outs);
int readFormatted(int unit, std::string_view format, std::initializer_list<Out> outs);
int writeFormatted(int unit, std::string_view format, std::initializer_list<FmtArg> args);

}  // namespace rt
