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

// What a working copy found damaged in the map's pair. While any of it is set, the save first keeps
// the pair as it was (KeepDamagedPair).
struct PairDamage {
  // Entries whose blocks could not be read, left out.
  int unread = 0;
  // Blocks of the block file that no entry reaches (past those that rewrites left behind), as
  // when the directory file is cut short: their traces are left out. Blocks, not entries: the
  // files do not tell how many entries the directory file lost.
  long long unreached = 0;
  // The length of a directory file found cut short (not a whole number of entries, or empty beside
  // a block file with blocks in it); -1 when it was not.
  long long cutAt = -1;
  // Entries whose name differs from the name their block holds: the entry is damaged, and the
  // block's name is taken (a block in the form of a location's gives a location).
  int renamed = 0;
  // The pair could not be checked for blocks that no entry reaches: a read of it failed.
  bool unchecked = false;
  bool any() const { return unread > 0 || unreached > 0 || cutAt >= 0 || renamed > 0 || unchecked; }
};

// Called between the steps of building a new pair (after the temporary pair is made, after each
// trace copied, after the check); unset: nothing. Tests stop the process in it, and in the
// file calls of rt::gFileCall, to see that an interrupted save leaves a whole pair.
inline void (*gCopyStepHook)() = nullptr;

// Copies the live traces of the read slot's pair (source stem, opened first when openSource is
// set; kind "TU" in tie mode) into a new pair of the target stem in the write slot, leaving out
// deleted traces and unused blocks. The caller sets KeepAttrs = 1. The two copies (saveBack
// false: a map's pair into its working copy at session start; true: the working copy written
// back to its map) share their steps: the new pair is built under temporary names (extensions
// TN1, TN2), synced to the disk and checked, and only then replaces the target's pair: TN1
// becomes TR1, then TN2 becomes TR2, the folder synced after each. On a failure before TN1 is
// renamed the target's files are left as they were; a failure of the second rename puts the old
// TR1 back. Each trace is copied with its records as stored (CopyTrace), so a trace that the
// session did not change comes back with its world coordinates bit for bit.
// The working copy: the source is a map's own pair, opened for reading only: a source without
// traces first gets its border and topography (Initmap), outside pit design; a missing source
// directory file makes the pair empty, after a byte copy of a block file with traces in it is
// kept (and named in a box); a source with temporaries of a save beside it, or a file of it that
// cannot be looked at (a link that loops), is not opened. A box tells a directory file cut short
// (also at a whole entry: blocks that no entry reaches), or one that could not be checked so, the
// entries whose names differ from their blocks', and an origin that puts the map's points where
// map coordinates hold them coarser than 0.01.
// The save: a missing source pair is an error instead of an empty map, and a source without
// traces is copied as it is; a live trace whose block cannot be read fails the save (a box names
// the traces; the map's pair is left as it was); the target's old TR1 keeps a second name (TO1)
// until the new TR2 is in place, and a journal (TJ1) with the lengths and checksums of the new
// and the old pair is synced before the first rename, so that RecoverPair can prove which pair
// to complete; files left by an earlier save of the target are put in order first.
// `damage`, when given, receives what the copy found damaged in the source: in a save only the
// entries whose blocks could not be read (reported by the reader). An unreadable source entry
// ends the program (" Unexpected EOF in copyit ", with the file and the system's reason). The
// new pair is reopened in the write slot (for reading only with saveBack).
int copyit(const rt::Text<16>& source, const rt::Text<16>& target, bool openSource,
           bool saveBack = false, PairDamage* damage = nullptr);

// What RecoverPair found of a save of the stem's pair that was cut short, and what it did.
enum PairRecovery : int {
  kPairUntouched = 0,  // no temporary file of the pair
  kPairFinished = 1,   // the save had put its directory file in place: it is completed (new pair)
  kPairDiscarded = 2,  // it had not: its temporary files are deleted (old pair)
  kPairKept = 3,       // its files cannot complete the pair: they are kept as copies (old pair)
  kPairStuck = 4,      // no whole pair can be made without deleting a file: all are left as they are
  kPairTidied = 5,     // the save had put its pair in place: the files it left are removed (new pair)
  kPairSetAside = 6,   // a lone TN2 that nothing proves is the pair's: kept as a copy (pair as found)
};
struct PairRecoveryReport {
  int result = kPairUntouched;
  std::string kept1, kept2;  // kPairKept, kPairSetAside: the copies of the save's directory and block files
  std::string files;         // the pair's files and temporaries found, as a list for a box
  std::string left;          // temporaries that could not be removed, each with the system's reason
  std::string unsynced;      // the reason a folder sync after the work failed ("" when none did)
};
// Brings the stem's pair to a whole state after an interrupted copyit: completes the save or puts
// the old pair back only as far as the save's journal proves the files; never renames a file
// that it cannot prove over a file of the pair; deletes only temporaries that a whole pair no
// longer needs, and keeps the journal until the rest of its work is synced. A pair it leaves
// whole with temporaries beside it (a removal or a folder sync that failed) is opened while it
// stays as left, and saved only once they are gone.
PairRecoveryReport RecoverPair(const rt::Text<16>& stem);
// The box that says what RecoverPair did (none when it found nothing).
void RecoveryBox(const rt::Text<16>& stem, const PairRecoveryReport& r);
// RecoverPair, with its box, for every map 1 .. mapCount of the catalogue that has a temporary
// file (TN1, TN2, TO1 or TJ1, found case-blind) in the current folder; no other file is looked at,
// but for the hidden files that a byte copy of a map's files (its .BAD copies, or TO1 on a file
// system without hard links) leaves when it is cut short, which are removed without a box.
// Returns the number of maps found.
int RecoverPairs(int mapCount);
// True while temporaries of a save of the stem's pair are there (the pair may be mixed).
bool PairPending(const rt::Text<16>& stem);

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
