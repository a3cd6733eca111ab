#include "common/workcopy.h"

#include <filesystem>
#include <string>

#include "common/mapcoord.h"
#include "common/tracefile.h"
#include "kit/dialog.h"
#include "kit/window.h"
#include "runtime/fmt.h"
#include "runtime/freefmt.h"
#include "runtime/paths.h"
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

// Replaces `to` by `from`; an existing `to` keeps the spelling it has on disk.
bool replaceFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::rename(from, rt::resolveExisting(to), ec);
  return !ec;
}

void copyErrorBox(std::string_view message) {
  DataMessageBox(message, "Velkrin Error", 0, 4, 1);
}

}  // namespace

int copyit(const rt::Text<16>& source, const rt::Text<16>& target, bool openSource,
           bool sourceMustExist) {
  TraceBuffer& b = gTraceBuffer;
  const int rs = b.ReadSlot, ws = b.WriteSlot;
  const rt::Text<2> srcKind = tieMode() ? "TU" : "TR";
  const std::string tr1(StemExt(target, 'T', 'R', '1').trimmed());
  const std::string tr2(StemExt(target, 'T', 'R', '2').trimmed());
  const std::string tn1(StemExt(target, 'T', 'N', '1').trimmed());
  const std::string tn2(StemExt(target, 'T', 'N', '2').trimmed());

  if (openSource) {
    if (sourceMustExist &&
        FileExists(StemExt(source, srcKind[0], srcKind[1], '1').trimmed()) == 2) {
      copyErrorBox(" The working copy " + std::string(StemExt(source, srcKind[0], srcKind[1], '1').trimmed()) +
                   " is missing: the map's traces are left unchanged");
      return kCopySourceMissing;
    }
    b.OpenSlot = rs;
    if (OPNFIL(source, 0, srcKind) != 0) return kCopyOpenFailed;
  }

  // The new pair is built under temporary names beside the target's pair.
  b.OpenSlot = ws;
  if (OPNFIL(target, 1, "TN") != 0) return kCopyOpenFailed;

  bool ok = true;
  int n = b.SlotCount[rs];
  if (n == 0 && !pitMode() && gDataHooks.Initmap) {
    gDataHooks.Initmap();
    n = b.SlotCount[rs];
  }
  long long blocks = b.TR2Count[ws];
  for (int i = 1; i <= n; ++i) {
    b.SlotRec[rs] = i;
    float xmin, xmax, ymin, ymax;
    if (ReadTraceHead(xmin, xmax, ymin, ymax) != 0) {
      CloseSlot(ws);
      DelFile(tn1);
      DelFile(tn2);
      DataMessageBox(" Unexpected EOF in copyit ", "Velkrin Error", 0, 4, 1);
      StopProgram();
    }
    if (b.TraceName == kDeletedName) continue;
    rt::Text<16> block;
    // An unreadable block was reported by the reader; it is not carried into the copy.
    if (ReadTracePoints(block) != 0) continue;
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
  if (ok) ok = replaceFile(tn1, tr1) && replaceFile(tn2, tr2);
  if (!ok) {
    DelFile(tn1);
    DelFile(tn2);
    copyErrorBox(" The traces could not be written to " + tr1 + ": the map's files are left unchanged");
    b.SlotCount[ws] = 0;
    b.TR2Count[ws] = 0;
    return kCopyWriteFailed;
  }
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
