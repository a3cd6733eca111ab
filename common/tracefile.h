// Trace file pairs: a directory file (64-byte entries) and a block file (16-byte records, only
// ever appended) per map, read and written through the six slots of TraceBuffer.
//
// Directory entry (TR1/TU1), record k = trace k:
//   0 name(16)  16 XMIN  24 XMAX  32 YMIN  40 YMAX (8-byte reals, world)
//   48 FIRST  52 LAST  56 PREVFIRST  60 PREVLAST (4-byte integers)
// Block (TR2/TU2), records FIRST .. LAST = FIRST + NPT + 5:
//   name | NPT + 12 blanks | four attribute fields | one record per point (X, Y 8-byte reals)
//
// Routines return 0 on success; the readers and writers report their own failures in a box
// and also return a non-zero status so that a caller can react.
#pragma once
#include <array>
#include <string_view>

#include "runtime/text.h"

namespace common {

constexpr int kMaxTracePoints = 20000;
constexpr int kTraceSlots = 6;
constexpr int kTraceDirRecl = 64;
constexpr int kTraceBlockRecl = 16;

// 00 00 00 4F four times: a deleted entry's name, also the empty attribute value.
inline const rt::Text<16> kDeletedName{std::string_view("\0\0\0O\0\0\0O\0\0\0O\0\0\0O", 16)};
inline const rt::Text<16> kLocationMark{"\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\\"};
inline const rt::Text<16> kBarName{"||||||||||||||||"};

// The current trace and the six trace file slots. Slot arrays are indexed 1 .. 6 (index 0 is
// unused); TraceX/TraceY hold points 1 .. 20,000 with spare elements 0 and 20,001.
struct TraceBuffer {
  std::array<int, kTraceSlots + 1> SlotRec{};
  std::array<float, kMaxTracePoints + 2> TraceX{};
  std::array<float, kMaxTracePoints + 2> TraceY{};
  rt::Text<16> TraceName;
  int TraceNpt = 0;
  std::array<int, kTraceSlots + 1> TR2Count{};
  int EntFirst = 0, EntLast = 0;
  int EntPrevFirst = 0, EntPrevLast = 0;
  int OpenSlot = 0;
  std::array<int, kTraceSlots + 1> SlotUnit1{0, 2, 7, 31, 32, 33, 34};
  std::array<int, kTraceSlots + 1> SlotUnit2{0, 3, 8, 35, 36, 37, 38};
  int ReadSlot = 1;
  int WriteSlot = 1;
  std::array<int, kTraceSlots + 1> SlotCount{};
  float NoPoint = 2147483648.0f;
  int KeepAttrs = 0;
  rt::Text<16> DeletedName = kDeletedName;
  rt::Text<16> LocationMark = kLocationMark;
  rt::Text<16> LocationName;
  rt::Text<16> BarName = kBarName;
  rt::Text<16> TraceType = kDeletedName;
  rt::Text<16> TraceName2 = kDeletedName;
  rt::Text<16> TraceAttr3 = kDeletedName;
  rt::Text<16> TraceAttr4 = kDeletedName;
  std::array<int, kTraceSlots + 1> SlotMapType{0, 1, 1, 1, 1, 1, 1};
};
inline TraceBuffer gTraceBuffer;
// Shorthand for code that works on the buffer throughout (`using common::tb;`).
inline TraceBuffer& tb() { return gTraceBuffer; }

// Scratch points in which a routine rebuilds a trace within one step (1-based, 20,000 points,
// with the same spare ends as TraceX/TraceY).
struct WorkPoints {
  std::array<float, kMaxTracePoints + 2> WorkX{};
  std::array<float, kMaxTracePoints + 2> WorkY{};
};
inline WorkPoints gWorkPoints;

// Status values of the readers and writers beyond 0 (success).
enum TraceStatus : int {
  kTraceEnd = 1,        // ReadTraceHead: no such entry
  kTraceBadBlock = 2,   // a block whose count or record range is impossible
  kTraceReadError = 3,  // a block record could not be read
  kTraceWriteError = 4, // a record could not be written
  kTraceBadSlot = 5,    // slot number outside 1..6, or the slot is not open
  kTraceOpenFailed = 6, // OPNFIL could not open the pair
};

// --- names and files ---
rt::Text<16> MapFileStem(int map);  // "VK6X" + I4.4
// stem (cut at its first blank or point) + "." + c1 c2 c3; a stem of 12 or more characters stops
// the program.
rt::Text<16> StemExt(const rt::Text<16>& stem, char c1, char c2, char c3);
rt::Text<16> TmpFileName(const rt::Text<16>& stem);  // stem + ".TMP"
// Kind 2 only: "VKCOD" + a + "." + b; other kinds leave name unchanged.
void CodeFileName(const rt::Text<3>& a, const rt::Text<3>& b, int kind, rt::Text<12>& name);
int FileExists(std::string_view name);  // 1 exists, 2 does not
void DelFile(std::string_view name);    // no report
int FreeUnit(int start);                // first unit start..99 not open; none free stops

// --- the pair ---
// Pause in milliseconds after each failed open attempt (OPNFIL tries 100 times).
inline int gOpenRetryPause = 100;
// Opens the pair of stem as slot OpenSlot (0 means slot 1, which also becomes the read and write
// slot). Mode 0 open or create, 1 create anew, 2 open existing waiting for it. Kind "TR" (or
// blank) or "TU". Returns 0, or kTraceOpenFailed with the slot's counts zero. readOnly (modes 0
// and 2) opens both files for reading only, and in mode 0 a missing directory file is not made:
// the open fails without a box.
int OPNFIL(const rt::Text<16>& stem, int mode, const rt::Text<2>& kind, bool readOnly = false);
// Closes both files of a slot (no deletion).
void CloseSlot(int slot);

int ReadTraceHead(float& xmin, float& xmax, float& ymin, float& ymax);
int ReadTracePoints(rt::Text<16>& blockName);
int ReadTraceAttr(int first, rt::Text<16>& value, int k);
int WriteTrace();
int WriteLocation();
// Appends the trace or location read last from the read slot (ReadTraceHead at
// SlotRec(ReadSlot), then ReadTracePoints, which checked its block) to the write slot as entry
// SlotRec(WriteSlot), as WriteTrace and WriteLocation do, but with its points and extents as
// stored: world coordinates bit for bit, not through the single-precision map coordinates of
// the current trace. For a copy of a trace that nothing changed.
int CopyTrace();
// While on, WriteTrace and WriteLocation leave their records in the files' buffers instead of
// flushing each block and entry: for a pair written whole under temporary names, which its
// writer syncs and checks at the end and throws away on any failure. Off: every record reaches
// its file before the entry that points at it (an edit in place on a full disk stays whole).
void DeferTraceFlushes(bool on);
int WriteTraceAttr(int first, const rt::Text<16>& value, int k);
int WriteTraceHead(float xmin, float xmax, float ymin, float ymax, int first, int last);
int WriteTraceBlock(int first, int last, int kind);

// --- shared helpers of the project-data routines ---
// The kit's message box: buttons 0..5, icon 1..4, default button by position; returns the
// pressed button.
int DataMessageBox(std::string_view message, std::string_view title, int buttons, int icon,
                   int defaultButton);
// Ends the program after an internal failure: every unit is closed first.
[[noreturn]] void StopProgram();

}  // namespace common
