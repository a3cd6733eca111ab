#include "common/workcopy.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/mapcoord.h"
#include "common/tracefile.h"
#include "kit/dialog.h"
#include "kit/window.h"
#include "runtime/codec.h"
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

long long sizeOf(const std::string& path) {
  std::error_code ec;
  auto n = std::filesystem::file_size(rt::resolveExisting(path), ec);
  return ec ? -1 : (long long)n;
}

// Replaces `to` by `from`; both are found case-blind, and an existing `to` keeps the spelling it
// has on disk.
bool replaceFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::rename(rt::resolveExisting(from), rt::resolveExisting(to), ec);
  return !ec;
}

bool readWhole(const std::string& name, std::string& bytes) {
  std::ifstream in(rt::resolveExisting(name), std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

void copyErrorBox(std::string_view message) {
  DataMessageBox(message, "Velkrin Error", 0, 4, 1);
}

void step() {
  if (gCopyStepHook) gCopyStepHook();
}

// The temporary pair goes block file first: a TN1 left alone is taken for an unfinished build,
// a TN2 left alone for a replacement that got past its first rename.
void deleteTemporaryPair(const std::string& tn1, const std::string& tn2) {
  DelFile(tn2);
  DelFile(tn1);
}

// The records of TR2 that the directory file's entries use end exactly at the end of the block
// file named blocks: a copy made by copyit, whose entries hold one block each, in order.
bool entriesEndAt(const std::string& dirFile, const std::string& blocks) {
  const long long dirSize = sizeOf(dirFile), blkSize = sizeOf(blocks);
  if (dirSize < 0 || blkSize < 0 || dirSize % kTraceDirRecl != 0 || blkSize % kTraceBlockRecl != 0) return false;
  const int unit = rt::firstFreeUnit(40);
  if (unit < 0 || rt::openUnit(unit, rt::resolveExisting(dirFile), rt::FileStatus::Old, rt::Access::Direct,
                               kTraceDirRecl) != rt::kOk)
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

}  // namespace

int RecoverPair(const rt::Text<16>& stem) {
  const std::string tr1(StemExt(stem, 'T', 'R', '1').trimmed());
  const std::string tr2(StemExt(stem, 'T', 'R', '2').trimmed());
  const std::string tn1(StemExt(stem, 'T', 'N', '1').trimmed());
  const std::string tn2(StemExt(stem, 'T', 'N', '2').trimmed());
  const bool haveTn1 = FileExists(tn1) == 1, haveTn2 = FileExists(tn2) == 1;
  if (!haveTn1 && !haveTn2) return kPairUntouched;
  // Only a TN2 whose blocks are those that the new TR1 names completes the pair.
  if (!haveTn1 && entriesEndAt(tr1, tn2) && replaceFile(tn2, tr2)) return kPairFinished;
  deleteTemporaryPair(tn1, tn2);
  return kPairDiscarded;
}

int RecoverPairs() {
  std::error_code ec;
  std::vector<std::string> stems;
  for (const auto& e : std::filesystem::directory_iterator(".", ec)) {
    const std::string name = e.path().filename().string();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot >= 12 || name.size() != dot + 4) continue;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (ext != "TN1" && ext != "TN2") continue;
    std::string stem = name.substr(0, dot);
    if (stem.find(' ') != std::string::npos) continue;
    // Names are found case-blind: one stem in whatever case.
    for (char& c : stem) c = char(std::toupper(static_cast<unsigned char>(c)));
    bool seen = false;
    for (const auto& s : stems) seen = seen || s == stem;
    if (!seen) stems.push_back(stem);
  }
  int done = 0;
  for (const auto& stem : stems)
    if (RecoverPair(rt::Text<16>(stem)) != kPairUntouched) ++done;
  return done;
}

bool KeepDamagedPair(const rt::Text<16>& stem, std::string& kept1, std::string& kept2) {
  const std::string tr1(StemExt(stem, 'T', 'R', '1').trimmed());
  const std::string tr2(StemExt(stem, 'T', 'R', '2').trimmed());
  for (int k = 1; k <= 99; ++k) {
    const std::string suffix = k == 1 ? ".BAD" : ".BAD" + std::to_string(k);
    kept1 = tr1 + suffix;
    kept2 = tr2 + suffix;
    if (FileExists(kept1) == 1 || FileExists(kept2) == 1) continue;
    std::string bytes1, bytes2;
    if (!readWhole(tr1, bytes1) || !readWhole(tr2, bytes2)) return false;
    if (rt::replaceFile(kept1, bytes1) && rt::replaceFile(kept2, bytes2)) return true;
    DelFile(kept1);
    DelFile(kept2);
    return false;
  }
  return false;
}

int copyit(const rt::Text<16>& source, const rt::Text<16>& target, bool openSource, bool saveBack,
           int* unreadable) {
  TraceBuffer& b = gTraceBuffer;
  const int rs = b.ReadSlot, ws = b.WriteSlot;
  const rt::Text<2> srcKind = tieMode() ? "TU" : "TR";
  const std::string tr1(StemExt(target, 'T', 'R', '1').trimmed());
  const std::string tr2(StemExt(target, 'T', 'R', '2').trimmed());
  const std::string tn1(StemExt(target, 'T', 'N', '1').trimmed());
  const std::string tn2(StemExt(target, 'T', 'N', '2').trimmed());
  if (unreadable) *unreadable = 0;

  if (openSource) {
    if (saveBack && FileExists(StemExt(source, srcKind[0], srcKind[1], '1').trimmed()) == 2) {
      copyErrorBox(" The working copy " + std::string(StemExt(source, srcKind[0], srcKind[1], '1').trimmed()) +
                   " is missing: the map's traces are left unchanged");
      return kCopySourceMissing;
    }
    b.OpenSlot = rs;
    if (OPNFIL(source, 0, srcKind) != 0) return kCopyOpenFailed;
  }

  // The new pair is built under temporary names beside the target's pair; any earlier
  // temporary files go first, in the order that keeps a lone TN2 meaningful.
  deleteTemporaryPair(tn1, tn2);
  b.OpenSlot = ws;
  if (OPNFIL(target, 1, "TN") != 0) {
    deleteTemporaryPair(tn1, tn2);
    return kCopyOpenFailed;
  }
  step();

  bool ok = true;
  int n = b.SlotCount[rs];
  // Only a working copy gets the border of a new map; the copy back copies what the session holds.
  if (n == 0 && !saveBack && !pitMode() && gDataHooks.Initmap) {
    gDataHooks.Initmap();
    n = b.SlotCount[rs];
  }
  long long blocks = b.TR2Count[ws];
  for (int i = 1; i <= n; ++i) {
    b.SlotRec[rs] = i;
    float xmin, xmax, ymin, ymax;
    if (ReadTraceHead(xmin, xmax, ymin, ymax) != 0) {
      CloseSlot(ws);
      deleteTemporaryPair(tn1, tn2);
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

  // Check the new pair on disk before it replaces the target's.
  const int entries = b.SlotCount[ws];
  const int records = b.TR2Count[ws];
  if (rt::flushUnit(b.SlotUnit1[ws]) != rt::kOk || rt::flushUnit(b.SlotUnit2[ws]) != rt::kOk)
    ok = false;
  CloseSlot(ws);
  if (ok && (records != blocks || sizeOf(tn1) != (long long)entries * kTraceDirRecl ||
             sizeOf(tn2) != (long long)records * kTraceBlockRecl))
    ok = false;
  if (ok) step();
  // TN1 over TR1 decides: from then on the new pair is the map's (see RecoverPair).
  if (ok) ok = replaceFile(tn1, tr1);
  if (!ok) {
    deleteTemporaryPair(tn1, tn2);
    copyErrorBox(" The traces could not be written to " + tr1 + ": the map's files are left unchanged");
    b.SlotCount[ws] = 0;
    b.TR2Count[ws] = 0;
    return kCopyWriteFailed;
  }
  step();
  if (!replaceFile(tn2, tr2)) {
    // Left as it is, the pair is finished by RecoverPair at the next start.
    copyErrorBox(" " + tn2 + " could not be renamed to " + tr2 + ": the map's pair is completed at the next start");
    b.SlotCount[ws] = 0;
    b.TR2Count[ws] = 0;
    return kCopyWriteFailed;
  }
  step();
  b.OpenSlot = ws;
  if (OPNFIL(target, 0, "TR") != 0) return kCopyOpenFailed;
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
