// The tie line database "JQTIELINE.DAT" in the current folder: one 144-byte record per tie line,
// direct access, no header, records never removed (a deleted line keeps its record, kind -1):
//   0 tie set (I4)  4 tie name (16)  20 kind (I4)  24 first map (I4)  28 second map (I4)
//   32 point 1  56 point 2  80 point 3 (3 x R8 each: world x, y, z)
//   104 cap size in percent (I4)  108 cap offset (R4)  112 blank (32)
// Every access goes through the one-record buffer gTieRecord. Routines show their own failures
// in the error box and return a status.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "runtime/text.h"

namespace editing {

constexpr int kTieRecl = 144;
constexpr int kTieKeyBytes = 104;  // tie set .. point 3: the bytes that make two tie lines equal
inline constexpr std::string_view kTieFileName = "JQTIELINE.DAT";

// Byte offsets of the fields in a record.
constexpr std::size_t kTieOffTieSet = 0;
constexpr std::size_t kTieOffName = 4;
constexpr std::size_t kTieOffKind = 20;
constexpr std::size_t kTieOffFirstMap = 24;
constexpr std::size_t kTieOffSecondMap = 28;
constexpr std::size_t kTieOffPoint1 = 32;
constexpr std::size_t kTieOffPoint2 = 56;
constexpr std::size_t kTieOffPoint3 = 80;
constexpr std::size_t kTieOffCapSize = 104;
constexpr std::size_t kTieOffCapOffset = 108;
constexpr std::size_t kTieOffSpare = 112;

enum TieKind : int {
  kTieDeleted = -1,
  kTieCap = 0,    // end cap: point 1 only, with cap size and offset
  kTieTwo = 1,    // points 1 and 2
  kTieThree = 2,  // points 1, 2 and 3
};

struct TieLineRecord {
  std::int32_t TieSet = 0;  // flag column of the tie set's maps when the line was made
  rt::Text<16> TieName;
  std::int32_t Kind = kTieTwo;
  std::int32_t FirstMap = 0;   // map of point 1
  std::int32_t SecondMap = 0;  // map of points 2 and 3; 0 when none
  std::array<double, 3> Point1{}, Point2{}, Point3{};
  std::int32_t CapSize = 100;  // percent of the current size (end caps)
  float CapOffset = 0;         // end caps: < 0 behind the map, > 0 in front, 0 none
  rt::Text<32> Spare;

  static TieLineRecord read(const std::uint8_t* record);  // kTieRecl bytes
  void write(std::uint8_t* record) const;
};

struct TieRecord {
  TieLineRecord Line;  // the record last read, or the one being built
  int TieCount = 0;    // records in the file, deleted ones included
  int TieCurrent = 0;  // the record the next read or delete acts on
};
inline TieRecord gTieRecord;

// Opens "JQTIELINE.DAT" on the unit (found case-blind; created empty when missing) and sets
// TieCount to the file's whole records. 1 when an existing file cannot be opened, else 0.
int OpenTieDB(int unit);
// Reads record TieCurrent into the buffer: 0 read, -1 no such record (no message), 1 read error.
int ReadTie(int unit);
// The records of the file in order, read in runs of many records per call: at(k) gives record
// k as stored (kTieRecl bytes), with the statuses and message of ReadTie (a record that a run
// cannot deliver is read on its own). r stays valid until the next call.
class TieRun {
 public:
  explicit TieRun(int unit) : unit_(unit) {}
  int at(long long k, const std::uint8_t*& r);

 private:
  static constexpr int kRun = 256;
  int unit_;
  long long first_ = 0, count_ = 0;
  std::uint8_t buf_[kRun * kTieRecl];
};
// Writes the buffer as record TieCount + 1 and counts it: 0, or 1 when the write failed (the
// count is then unchanged, so no gap is left in the file).
int AppendTie(int unit);
// Marks record TieCurrent deleted on disk (kind -1): as ReadTie, and 1 when the rewrite fails.
int DeleteTie(int unit);
void DefaultTie();  // the buffer's record to its defaults
// The text beside an end cap: "No Offset", or "B/12.5/80%" behind, "F/250.0/100%" in front.
rt::Text<16> TieCapLabel(float offset, int percent);

// Of records equal in their first kTieKeyBytes bytes (deleted ones left aside), marks all but
// the last deleted. Run at shutdown in tie mode. Returns the number of records marked.
int MarkDuplicateTies(int unit);

}  // namespace editing
