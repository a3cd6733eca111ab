#include "common/workcopy.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/mapcoord.h"
#include "common/tracefile.h"
#include "common/ui.h"
#include "kit/dialog.h"
#include "kit/window.h"
#include "runtime/codec.h"
#include "runtime/fileops.h"
#include "runtime/fmt.h"
#include "runtime/freefmt.h"
#include "runtime/paths.h"
#include "runtime/pending.h"
#include "runtime/units.h"

namespace common {

namespace {

constexpr int kAsciiUnit = 15;

bool tieMode() { return gDataHooks.TieMode && gDataHooks.TieMode(); }
bool pitMode() { return gDataHooks.PitMode && gDataHooks.PitMode(); }

// A name as the file has it on disk (found case-blind); the name itself when there is none.
std::string onDisk(const std::string& name) { return rt::resolveExisting(name); }
bool exists(const std::string& name) { return FileExists(name) == 1; }

long long sizeOf(const std::string& path) {
  std::error_code ec;
  auto n = std::filesystem::file_size(onDisk(path), ec);
  return ec ? -1 : (long long)n;
}

// Gives `from` the name `to`, replacing a file of that name, which keeps its spelling on disk.
bool renameTo(const std::string& from, const std::string& to) {
  return rt::renameFile(onDisk(from), onDisk(to)) == 0;
}

// True when the name is gone.
bool removeName(const std::string& name) {
  const int e = rt::removeFile(onDisk(name));
  return e == 0 || e == ENOENT;
}

bool syncFolder() { return rt::syncFolderOf(".") == 0; }

bool readWhole(const std::string& name, std::string& bytes) {
  std::ifstream in(onDisk(name), std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The same file, or files holding the same bytes.
bool sameFile(const std::string& a, const std::string& b) {
  return exists(a) && exists(b) && (ui::SameFile(onDisk(a), onDisk(b)) || ui::SameContents(onDisk(a), onDisk(b)));
}

// Gives the file `from` the further name `to`, which must be free: a hard link, or where the
// file system has none a byte copy. False when neither could be made.
bool keepCopy(const std::string& from, const std::string& to) {
  const int e = rt::linkFile(onDisk(from), to);
  if (e == 0) return true;
  if (e == EEXIST) return false;
  std::string bytes;
  return readWhole(from, bytes) && rt::replaceFile(to, bytes);
}

// name + ".BAD" for k = 1, name + ".BADk" beyond.
std::string badName(const std::string& name, int k) { return name + (k == 1 ? ".BAD" : ".BAD" + std::to_string(k)); }
constexpr int kMaxBad = 99;

void copyErrorBox(std::string_view message) {
  DataMessageBox(message, "Velkrin Error", 0, 4, 1);
}

void step() {
  if (gCopyStepHook) gCopyStepHook();
}

// The names of a pair and of its temporaries: TN1 and TN2 the new pair being put in place, TO1
// a second name of the old directory file, kept until the new pair is whole in place.
struct PairNames {
  std::string tr1, tr2, tn1, tn2, to1;
  explicit PairNames(const rt::Text<16>& stem)
      : tr1(StemExt(stem, 'T', 'R', '1').trimmed()),
        tr2(StemExt(stem, 'T', 'R', '2').trimmed()),
        tn1(StemExt(stem, 'T', 'N', '1').trimmed()),
        tn2(StemExt(stem, 'T', 'N', '2').trimmed()),
        to1(StemExt(stem, 'T', 'O', '1').trimmed()) {}
  std::string pair() const { return tr1 + " and " + tr2; }
};

// The temporary pair goes block file first: a TN1 left alone is taken for an unfinished build,
// a TN2 left alone for a replacement that got past its first rename.
void deleteTemporaryPair(const PairNames& n) {
  removeName(n.tn2);
  removeName(n.tn1);
}

// The records of TR2 that the directory file's entries use end exactly at the end of the block
// file named blocks: a copy made by copyit, whose entries hold one block each, in order.
bool entriesEndAt(const std::string& dirFile, const std::string& blocks) {
  const long long dirSize = sizeOf(dirFile), blkSize = sizeOf(blocks);
  if (dirSize < 0 || blkSize < 0 || dirSize % kTraceDirRecl != 0 || blkSize % kTraceBlockRecl != 0) return false;
  const int unit = rt::firstFreeUnit(40);
  if (unit < 0 || rt::openUnit(unit, onDisk(dirFile), rt::FileStatus::Old, rt::Access::Direct, kTraceDirRecl,
                               rt::Action::Read) != rt::kOk)
    return false;
  long long lastUsed = 0;
  bool ok = true;
  std::uint8_t buf[kTraceDirRecl];
  for (long long k = 1; k <= dirSize / kTraceDirRecl && ok; ++k) {
    ok = rt::readRecord(unit, k, buf) == rt::kOk;
    const long long first = rt::getI4(buf, 48), last = rt::getI4(buf, 52);
    if (ok) ok = first == lastUsed + 1 && last >= first + 5;
    lastUsed = last;
  }
  rt::closeUnit(unit);
  return ok && lastUsed == blkSize / kTraceBlockRecl;
}

// The copies an undo of a save keeps of the save's directory file (TR1 now) and block file
// (TN2): the first k whose TR1 copy is that file already (an undo cut short), else the first k
// with neither copy. 0 when all are taken.
int undoCopyIndex(const PairNames& n) {
  for (int k = 1; k <= kMaxBad; ++k)
    if (sameFile(badName(n.tr1, k), n.tr1) && (!exists(badName(n.tr2, k)) || sameFile(badName(n.tr2, k), n.tn2)))
      return k;
  for (int k = 1; k <= kMaxBad; ++k)
    if (!exists(badName(n.tr1, k)) && !exists(badName(n.tr2, k))) return k;
  return 0;
}

// The k of an undo that kept its copies and put the old directory file back, but had not yet
// removed TN2; 0 when there is none.
int finishedUndo(const PairNames& n) {
  for (int k = 1; k <= kMaxBad; ++k)
    if (exists(badName(n.tr1, k)) && sameFile(badName(n.tr2, k), n.tn2)) return k;
  return 0;
}

std::string leftFiles(const PairNames& n) {
  std::string out;
  for (const std::string* f : {&n.tr1, &n.tr2, &n.tn1, &n.tn2, &n.to1}) {
    if (!exists(*f)) continue;
    if (!out.empty()) out += ", ";
    out += onDisk(*f);
  }
  return out;
}

}  // namespace

bool PairPending(const rt::Text<16>& stem) {
  const PairNames n(stem);
  return exists(n.tn1) || exists(n.tn2) || exists(n.to1);
}

// A save (copyit) goes: TN2 and TN1 written whole and synced; TO1 made a second name of TR1;
// the folder synced; TN1 renamed to TR1 (from then on the save's directory file is the map's),
// the folder synced; TN2 renamed to TR2, the folder synced; TO1 removed. Which temporaries are
// left tells how far it got, and TO1 with TR2 always make the old pair until TR2 is replaced.
PairRecoveryReport RecoverPair(const rt::Text<16>& stem) {
  const PairNames n(stem);
  PairRecoveryReport r;
  const bool tn1 = exists(n.tn1), tn2 = exists(n.tn2), to1 = exists(n.to1);
  if (!tn1 && !tn2 && !to1) return r;
  r.files = leftFiles(n);
  if (tn1 || (tn2 && to1 && sameFile(n.tr1, n.to1))) {
    // TN1 was not renamed: the old pair stands, and the save's files are nobody's data.
    if (to1 && !sameFile(n.tr1, n.to1) && !renameTo(n.to1, n.tr1)) {
      r.result = kPairStuck;
      return r;
    }
    deleteTemporaryPair(n);
    removeName(n.to1);
    r.result = kPairDiscarded;
    return r;
  }
  if (!tn2) {
    // Both renames were done: TO1 is all that is left of the old pair.
    r.result = sameFile(n.tr1, n.to1) ? kPairDiscarded : kPairFinished;
    removeName(n.to1);
    return r;
  }
  // TR1 is the save's directory file; TN2 holds its blocks.
  if (const int k = to1 ? 0 : finishedUndo(n)) {
    removeName(n.tn2);
    r.result = kPairKept;
    r.kept1 = badName(n.tr1, k);
    r.kept2 = badName(n.tr2, k);
    return r;
  }
  // Only a TN2 whose blocks are those that the new TR1 names completes the pair.
  if (entriesEndAt(n.tr1, n.tn2) && renameTo(n.tn2, n.tr2) && syncFolder()) {
    removeName(n.to1);
    r.result = kPairFinished;
    return r;
  }
  if (!to1) {
    // Without the old directory file no whole pair can be made: nothing is touched.
    r.result = kPairStuck;
    return r;
  }
  // Back to the old pair; the save's two files are kept as copies first.
  const int k = undoCopyIndex(n);
  const std::string kept1 = k ? badName(n.tr1, k) : "", kept2 = k ? badName(n.tr2, k) : "";
  const bool kept = k && (exists(kept1) || keepCopy(n.tr1, kept1)) && (exists(kept2) || keepCopy(n.tn2, kept2));
  if (!kept || !syncFolder() || !renameTo(n.to1, n.tr1) || !syncFolder()) {
    r.result = kPairStuck;
    return r;
  }
  removeName(n.tn2);
  r.result = kPairKept;
  r.kept1 = kept1;
  r.kept2 = kept2;
  return r;
}

void RecoveryBox(const rt::Text<16>& stem, const PairRecoveryReport& r) {
  const PairNames n(stem);
  const std::string what = " A save of " + n.pair() + " that was cut short ";
  switch (r.result) {
    case kPairFinished:
      DataMessageBox(what + "is completed: the pair holds the traces of that save.", "Velkrin Warning", 0, 4, 1);
      break;
    case kPairDiscarded:
      DataMessageBox(what + "is undone: the pair holds its traces as they were before that save.", "Velkrin Warning", 0,
                     4, 1);
      break;
    case kPairKept:
      DataMessageBox(what + "could not be completed: the pair holds its traces as they were before that save, and "
                            "the files of that save are kept as " + r.kept1 + " and " + r.kept2 + ".",
                     "Velkrin Warning", 0, 3, 1);
      break;
    case kPairStuck:
      DataMessageBox(what + "left files that do not make a whole pair, and they could not be put in order: " + r.files +
                         " are kept as they are, and the map is neither opened nor saved while they are there.",
                     "Velkrin Error", 0, 1, 1);
      break;
    default:
      break;
  }
}

int RecoverPairs(int mapCount) {
  std::error_code ec;
  std::vector<int> maps;
  for (const auto& e : std::filesystem::directory_iterator(".", ec)) {
    std::string name = e.path().filename().string();
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    // VK6Xnnnn.TN1, .TN2 or .TO1 of a map of the catalogue; no other file is touched.
    if (name.size() != 12 || name.compare(0, 4, "VK6X") != 0 || name[8] != '.') continue;
    const std::string ext = name.substr(9);
    if (ext != "TN1" && ext != "TN2" && ext != "TO1") continue;
    int map = 0;
    for (std::size_t i = 4; i < 8 && map >= 0; ++i)
      map = std::isdigit(static_cast<unsigned char>(name[i])) ? map * 10 + (name[i] - '0') : -1;
    if (map < 1 || map > mapCount || name.substr(0, 8) != MapFileStem(map).trimmed()) continue;
    bool seen = false;
    for (int m : maps) seen = seen || m == map;
    if (!seen) maps.push_back(map);
  }
  std::sort(maps.begin(), maps.end());
  int done = 0;
  for (int map : maps) {
    const rt::Text<16> stem = MapFileStem(map);
    const PairRecoveryReport r = RecoverPair(stem);
    if (r.result == kPairUntouched) continue;
    RecoveryBox(stem, r);
    ++done;
  }
  return done;
}

bool KeepDamagedPair(const rt::Text<16>& stem, std::string& kept1, std::string& kept2) {
  const PairNames n(stem);
  for (int k = 1; k <= kMaxBad; ++k) {
    kept1 = badName(n.tr1, k);
    kept2 = badName(n.tr2, k);
    if (exists(kept1) || exists(kept2)) continue;
    std::string bytes1, bytes2;
    if (!readWhole(n.tr1, bytes1) || !readWhole(n.tr2, bytes2)) return false;
    if (rt::replaceFile(kept1, bytes1) && rt::replaceFile(kept2, bytes2)) return true;
    DelFile(kept1);
    DelFile(kept2);
    return false;
  }
  return false;
}

namespace {

// A directory file that is missing beside a block file with traces in it: the block file is kept
// as a byte copy under the first free .BAD name before the pair is made anew. False, with a box,
// when it cannot be kept.
bool keepLoneBlockFile(const std::string& dir, const std::string& blocks) {
  if (exists(dir) || !exists(blocks) || sizeOf(blocks) == 0) return true;
  std::string bytes, kept;
  for (int k = 1; k <= kMaxBad && kept.empty(); ++k)
    if (!exists(badName(blocks, k))) kept = badName(blocks, k);
  if (kept.empty() || !readWhole(blocks, bytes) || !rt::replaceFile(kept, bytes)) {
    copyErrorBox(" " + dir + " is missing, and a copy of " + blocks + " could not be kept: the map is not opened.");
    return false;
  }
  DataMessageBox(" " + dir + " is missing: " + blocks + " is kept as " + kept + ", and the map starts as an empty pair.",
                 "Velkrin Warning", 0, 3, 1);
  return true;
}

// Puts the temporary pair, written whole and synced, in place of the target's pair. With keepOld
// TR1 keeps a second name until the new TR2 is in place, so that a whole pair is on disk at every
// moment. The folder is synced after each rename: a power loss cannot keep the second rename
// without the first. Returns kCopyOk or kCopyWriteFailed (after its box).
int commitPair(const PairNames& n, bool keepOld) {
  const bool linked = keepOld && exists(n.tr1) && keepCopy(n.tr1, n.to1);
  if ((keepOld && exists(n.tr1) && !linked) || (linked && !syncFolder()) || !renameTo(n.tn1, n.tr1)) {
    deleteTemporaryPair(n);
    if (linked) removeName(n.to1);
    copyErrorBox(" The traces could not be written to " + n.tr1 + ": the map's files are left unchanged");
    return kCopyWriteFailed;
  }
  const bool synced = syncFolder();
  const bool renamed = synced && renameTo(n.tn2, n.tr2);
  if (renamed) {
    const bool inPlace = syncFolder();
    if (linked) removeName(n.to1);
    if (inPlace) return kCopyOk;
    copyErrorBox(" " + n.pair() + " are written, but their folder could not be synced to the disk: "
                 "the save may not outlast a power loss.");
    return kCopyWriteFailed;
  }
  // The old directory file goes back; the new pair is still the session's working copy. A
  // working copy made at a session's start is only made again.
  if (!keepOld || (linked && renameTo(n.to1, n.tr1) && syncFolder())) {
    removeName(n.tn2);
    copyErrorBox(" " + n.tn2 + " could not be renamed to " + n.tr2 + ": the map's files are left unchanged");
    return kCopyWriteFailed;
  }
  copyErrorBox(" " + n.tn2 + " could not be renamed to " + n.tr2 +
               ", nor the map's files put back as they were: TILK tries again to put the pair in order before "
               "its next save and at its next start, and says what it did.");
  return kCopyWriteFailed;
}

}  // namespace

int copyit(const rt::Text<16>& source, const rt::Text<16>& target, bool openSource, bool saveBack,
           int* unreadable) {
  TraceBuffer& b = gTraceBuffer;
  const int rs = b.ReadSlot, ws = b.WriteSlot;
  const rt::Text<2> srcKind = tieMode() ? "TU" : "TR";
  const PairNames n(target);
  if (unreadable) *unreadable = 0;

  if (openSource) {
    const std::string src1(StemExt(source, srcKind[0], srcKind[1], '1').trimmed());
    const std::string src2(StemExt(source, srcKind[0], srcKind[1], '2').trimmed());
    if (saveBack && !exists(src1)) {
      copyErrorBox(" The working copy " + src1 + " is missing: the map's traces are left unchanged");
      return kCopySourceMissing;
    }
    if (saveBack) {
      b.OpenSlot = rs;
      if (OPNFIL(source, 0, srcKind) != 0) return kCopyOpenFailed;
    } else {
      // A map's own pair is only read; a missing one is made empty.
      if (srcKind == "TR" && PairPending(source)) {
        copyErrorBox(" " + PairNames(source).pair() + " are not opened: files of a save that was cut short are beside "
                     "them (" + leftFiles(PairNames(source)) + ").");
        return kCopyOpenFailed;
      }
      if (!keepLoneBlockFile(src1, src2)) return kCopyOpenFailed;
      b.OpenSlot = rs;
      if (OPNFIL(source, exists(src1) ? 0 : 1, srcKind, exists(src1)) != 0) return kCopyOpenFailed;
    }
  }

  if (saveBack && PairPending(target)) {
    // An earlier save of this session was cut short: its files are put in order first.
    const PairRecoveryReport r = RecoverPair(target);
    RecoveryBox(target, r);
    if (PairPending(target)) return kCopyWriteFailed;
  }
  // The new pair is built under temporary names beside the target's pair; any earlier
  // temporary files of a working copy go first, in the order that keeps a lone TN2 meaningful.
  deleteTemporaryPair(n);
  b.OpenSlot = ws;
  if (OPNFIL(target, 1, "TN") != 0) {
    deleteTemporaryPair(n);
    return kCopyOpenFailed;
  }
  step();

  bool ok = true;
  int count = b.SlotCount[rs];
  // Only a working copy gets the border of a new map; the copy back copies what the session holds.
  if (count == 0 && !saveBack && !pitMode() && gDataHooks.Initmap) {
    gDataHooks.Initmap();
    count = b.SlotCount[rs];
  }
  long long blocks = b.TR2Count[ws];
  // The new pair is synced and checked whole below and thrown away on any failure: its records
  // need no flush each.
  struct Deferred {
    Deferred() { DeferTraceFlushes(true); }
    ~Deferred() { DeferTraceFlushes(false); }
  } deferred;
  for (int i = 1; i <= count; ++i) {
    b.SlotRec[rs] = i;
    float xmin, xmax, ymin, ymax;
    if (ReadTraceHead(xmin, xmax, ymin, ymax) != 0) {
      CloseSlot(ws);
      deleteTemporaryPair(n);
      DataMessageBox(" Unexpected EOF in copyit ", "Velkrin Error", 0, 4, 1);
      StopProgram();
    }
    if (b.TraceName == kDeletedName) continue;
    rt::Text<16> block;
    // An unreadable block was reported by the reader; it is not carried into the copy.
    if (ReadTracePoints(block) != 0) {
      if (unreadable) ++*unreadable;
      continue;
    }
    b.SlotRec[ws] = b.SlotCount[ws] + 1;
    int st;
    if (b.TraceName == kLocationMark || b.TraceName == kBarName) {
      b.LocationName = block;
      st = WriteLocation();
    } else {
      st = WriteTrace();
    }
    if (st != 0) {
      ok = false;
      break;
    }
    blocks += b.TraceNpt + 6;
    step();
  }

  // The new pair reaches the disk whole, and is checked there, before it replaces the target's.
  const int entries = b.SlotCount[ws];
  const int records = b.TR2Count[ws];
  if (rt::syncUnit(b.SlotUnit2[ws]) != rt::kOk || rt::syncUnit(b.SlotUnit1[ws]) != rt::kOk) ok = false;
  CloseSlot(ws);
  if (ok && (records != blocks || sizeOf(n.tn1) != (long long)entries * kTraceDirRecl ||
             sizeOf(n.tn2) != (long long)records * kTraceBlockRecl))
    ok = false;
  if (ok) step();
  if (!ok) {
    deleteTemporaryPair(n);
    copyErrorBox(" The traces could not be written to " + n.tr1 + ": the map's files are left unchanged");
  }
  if (!ok || commitPair(n, saveBack) != kCopyOk) {
    b.SlotCount[ws] = 0;
    b.TR2Count[ws] = 0;
    return kCopyWriteFailed;
  }
  b.OpenSlot = ws;
  if (OPNFIL(target, 0, "TR", saveBack) != 0) return kCopyOpenFailed;
  return kCopyOk;
}

int SaveAscii(std::string_view fileName) {
  TraceBuffer& b = gTraceBuffer;
  std::string path(rt::trimRight(fileName));
  const bool interactive = path.size() <= 1;
  if (interactive) {
    path.clear();
    if (!kit::selectFile(kit::FileSave | kit::FileConfirmOverwrite | kit::FileKeepFilter, path,
                         "QV topo file|*.cnt;*.pit|QV CNT file|*.cnt|QV PIT file|*.pit|All Files|*.*|",
                         "Select File for Saving Current Polylines") ||
        path.empty())
      return 2;
  }

  rt::closeUnit(kAsciiUnit);
  if (rt::openUnit(kAsciiUnit, path, rt::FileStatus::Unknown) != rt::kOk) {
    kit::beep("ON");
    kit::beep();
    DataMessageBox("ERROR: Could not open specified file", "ASCII File Open Error", 1, 3, 1);
    rt::closeUnit(kAsciiUnit);
    return 1;
  }

  const int rs = b.ReadSlot;
  const int n = rs >= 1 && rs <= kTraceSlots ? b.SlotCount[rs] : 0;
  int polylines = 0, written = 0;
  bool writeOk = true;
  for (int i = 1; i <= n; ++i) {
    b.SlotRec[rs] = i;
    float xmin, xmax, ymin, ymax;
    if (ReadTraceHead(xmin, xmax, ymin, ymax) != 0) {
      rt::closeUnit(kAsciiUnit);
      return 0;
    }
    if (b.TraceName == kDeletedName || b.TraceName == kLocationMark || b.TraceName == kBarName)
      continue;
    ++polylines;
    if (interactive && gDataHooks.NameOnLevel) {
      bool atTop = false, atBottom = false;
      if (!gDataHooks.NameOnLevel(b.TraceName, atTop, atBottom)) continue;
    }
    double value = 0;
    std::string_view name = b.TraceName.trimmed();
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    if (!rt::parseReal(name, value)) continue;
    // Elevations are single-precision reals: the header shows the value as one.
    const float elev = float(value);
    rt::Text<16> block;
    if (ReadTracePoints(block) != 0) continue;
    const int type = gMapGeometry.CurMapType;
    int st = rt::writeFormatted(kAsciiUnit, "(F8.1,' 0.0  0.0  ',I5)", {elev, b.TraceNpt});
    for (int k = 1; k <= b.TraceNpt && st == rt::kOk; ++k)
      st = rt::writeFormatted(kAsciiUnit, "(2F15.3)",
                              {XGLOBAL(b.TraceX[k], type), YGLOBAL(b.TraceY[k], type)});
    if (st != rt::kOk) {
      writeOk = false;
      break;
    }
    ++written;
  }
  if (rt::closeUnit(kAsciiUnit) != rt::kOk) writeOk = false;
  if (!writeOk) {
    kit::beep("ON");
    kit::beep();
    DataMessageBox("ERROR: Could not write specified file", "ASCII File Save Error", 1, 3, 1);
    return 1;
  }
  if (interactive) {
    kit::beep("ON");
    kit::beep();
    DataMessageBox(" Saved " + rt::format("(I6)", {written}) + " Records out of " +
                       rt::format("(I6)", {polylines}),
                   "ASCII File Save Results", 1, 4, 1);
  }
  return 0;
}

}  // namespace common
