// I/O status values shared by the unit table and the readers: 0 success, negative end of file,
// positive a failure.
#pragma once

namespace rt {

enum IoStat : int {
  kOk = 0,
  kEof = -1,          // end of file (sequential) or a record beyond the end (direct access)
  kNotFound = 2,      // status old, and the file does not exist
  kIoError = 5,       // the system refused a read, write or open
  kExists = 17,       // status new, and the file exists already
  kNotAFile = 19,     // a FIFO, socket, terminal or disk in place of the file: refused unread
  kNotOpen = 101,     // the unit is not connected
  kUnitBusy = 102,    // the unit is connected already
  kBadUnit = 103,     // unit number out of range, or no free unit
  kShortRecord = 110, // a direct-access record shorter than the record length
  kBadRecord = 111,   // record number below 1
  kWrongAccess = 112, // record I/O on a sequential unit or line I/O on a direct one
  kBadValue = 120,    // a value that does not read as its type
  kBadFormat = 121,   // a format string that does not parse
  kLineTooLong = 122, // a text line longer than kMaxLineLength (units.h): no record of a text file
};

}  // namespace rt
