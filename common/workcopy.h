// Moving a map's traces as a whole: the compacting copy between trace file pairs (working copy
// at session start, save back at session end) and the ASCII polyline files (.cnt, .pit).
#pragma once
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

// Copies the live traces of the read slot's pair (source stem, opened first when openSource is
// set; kind "TU" in tie mode) into a new pair of the target stem in the write slot, leaving out
// deleted traces and unused blocks. The caller sets KeepAttrs = 1. The new pair is built under
// temporary names (extensions TN1, TN2), checked, and only then replaces the target's pair,
// which is reopened in the write slot; on any failure the target's files are left as they were.
// With sourceMustExist (saving a working copy back) a missing source pair is an error instead of
// an empty map. An unreadable source entry ends the program (" Unexpected EOF in copyit ").
int copyit(const rt::Text<16>& source, const rt::Text<16>& target, bool openSource,
           bool sourceMustExist = false);

// Writes the polylines of the read slot whose names are elevations to an ASCII polyline file.
// A name of at most one character asks the user for the file (and then writes only the
// polylines of the current level, with a summary box). Returns 0, 1 when the file could not be
// opened or written, 2 when the user chose no file.
int SaveAscii(std::string_view fileName);

}  // namespace common
