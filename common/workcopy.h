// Moving a map's traces as a whole: the compacting copy between trace file pairs (working copy
// at session start, save back at session end) and the ASCII polyline files (.cnt, .pit).
#pragma once
#include <string>
#include <string_view>

#include "runtime/text.h"

namespace common {

// Entry points of the editor that these routines call. Each does nothing (or answers the
// neutral value) until the editor sets it.
struct DataHooks {
  // Gives a map without traces its border and topography traces in the write slot.
  void (*Initmap)() = nullptr;
  // The level test of the trace drawing; unset: every name is on the level.
  bool (*NameOnLevel)(const rt::Text<16>& name, bool& atTop, bool& atBottom) = nullptr;
  // Session modes; unset: plain digitizing.
  bool (*PitMode)() = nullptr;
  bool (*TieMode)() = nullptr;
};
inline DataHooks gDataHooks;

// Status values of copyit.
enum CopyStatus : int {
  kCopyOk = 0,
  kCopySourceMissing = 1,  // the source pair does not exist (only when it must)
  kCopyOpenFailed = 2,     // a pair could not be opened (OPNFIL reported it)
  kCopyWriteFailed = 3,    // the new pair could not be written or checked; target unchanged
};

// Called between the steps of replacing a pair (after the temporary pair is made, after each
// trace copied, after the check, after each rename); unset: nothing. Tests stop the process in
// it to see that an interrupted save leaves a whole pair.
inline void (*gCopyStepHook)() = nullptr;

// Copies the live traces of the read slot's pair (source stem, opened first when openSource is
// set; kind "TU" in tie mode) into a new pair of the target stem in the write slot, leaving out
// deleted traces and unused blocks. The caller sets KeepAttrs = 1. The new pair is built under
// temporary names (extensions TN1, TN2), flushed and checked, and only then replaces the
// target's pair: first TN1 becomes TR1, then TN2 becomes TR2. A TN2 without its TN1 thus marks
// a replacement that was cut short after its first rename (RecoverPair finishes it); on any
// failure the target's files are left as they were. The new pair is reopened in the write slot.
// With saveBack (a working copy written back to its map) a missing source pair is an error
// instead of an empty map, and a source without traces is copied as it is; otherwise a source
// without traces first gets its border and topography (Initmap), outside pit design.
// `unreadable`, when given, receives the number of source entries whose blocks could not be read
// (reported by the reader and left out of the copy). An unreadable source entry ends the program
// (" Unexpected EOF in copyit ").
int copyit(const rt::Text<16>& source, const rt::Text<16>& target, bool openSource,
           bool saveBack = false, int* unreadable = nullptr);

// What RecoverPair found of a replacement of the stem's pair that was cut short.
enum PairRecovery : int {
  kPairUntouched = 0,  // no temporary pair
  kPairFinished = 1,   // the first rename was done: the second is done now (the pair is new)
  kPairDiscarded = 2,  // the temporary pair was not complete: it is deleted (the pair is old)
};
// Brings the stem's pair to a whole state after an interrupted copyit.
int RecoverPair(const rt::Text<16>& stem);
// RecoverPair for every stem of the current folder that has a temporary pair file (TN1 or TN2,
// found case-blind); returns the number of pairs finished or discarded.
int RecoverPairs();

// Keeps a byte copy of the stem's pair (TR1 and TR2) as it is now, for a save that could not
// carry every entry of it: under the names of the pair's files followed by ".BAD" (VK6X0006.TR1.BAD
// and VK6X0006.TR2.BAD), or ".BAD2", ".BAD3" ... when a pair of such copies exists already, so
// that no earlier copy is replaced. kept1 and kept2 receive the names; false when the copy
// could not be written (nothing is left of it then).
bool KeepDamagedPair(const rt::Text<16>& stem, std::string& kept1, std::string& kept2);

// Writes the polylines of the read slot whose names are elevations to an ASCII polyline file.
// A name of at most one character asks the user for the file (and then writes only the
// polylines of the current level, with a summary box). Returns 0, 1 when the file could not be
// opened or written, 2 when the user chose no file.
int SaveAscii(std::string_view fileName);

}  // namespace common
