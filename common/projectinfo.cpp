/*
 * Keeps the project information block as the 712 fixed-format text lines of PROJINFO.DAT.
 * ProjInfoLines writes the fields in one order and ParseProjInfo reads them in that same order, so
 * the two must change together. ReadProjInfo is the entry point: it sets MinCurveFlag, then reads
 * PROJINFO.DAT, converts the older binary PROJINFO record with FromOldProjInfo, or starts from
 * DefaultProjInfo. In the last two cases it writes the block through WriteProjInfo. After a read
 * it holds indices and parameters in range and clears the flags of data bases that CheckDbFiles
 * finds incomplete.
 */
#include "common/projectinfo.h"

#include <cerrno>

#include "common/boxes.h"
#include "common/settings.h"
#include "common/ui.h"
#include "runtime/codec.h"
#include "runtime/fmt.h"
#include "runtime/iostat.h"
#include "runtime/paths.h"
#include "runtime/pending.h"
#include "runtime/units.h"

namespace common {

namespace {

constexpr const char* kDatName = "PROJINFO.DAT";
constexpr const char* kOldName = "PROJINFO";
constexpr const char* kOldRenamed = "PROJINFO.V40";

void addLine(std::vector<std::string>& out, std::string_view fmt, std::initializer_list<rt::FmtArg> args) {
  out.push_back(rt::format(fmt, args));
}

}  // namespace

std::vector<std::string> ProjInfoLines(const ProjectInfo& p) {
  std::vector<std::string> l;
  // The 712 lines are six header lines, 100 LIST1 names, four lines of flags and indices, 100
  // LIST2 names, COMPFLAG with N3, 100 LIST3 names, 100 attribute rows, 300 text lines and the
  // empty line; each list is written in full whatever N1, N2 or N3 say.
  l.reserve(712);
  addLine(l, "(1X,A64)", {p.PROJTITLE});
  addLine(l, "(1X,4F15.4)", {p.XORIG, p.YORIG, p.ZORIG, p.ROTATION});
  addLine(l, "(1X,7I8)", {p.NX, p.NY, p.NZ, p.IPAR1, p.IPAR2, p.IPAR3, p.IPAR4});
  addLine(l, "(1X,3F15.4)", {p.DX, p.DY, p.DZ});
  addLine(l, "(1X,A6)", {p.UNITS});
  addLine(l, "(1X,I8)", {p.N1});
  for (const auto& t : p.LIST1) addLine(l, "(1X,A6)", {t});
  addLine(l, "(1X,3I8)", {p.SAMPFLAG, p.IPAR5, p.IPAR6});
  addLine(l, "(1X,I8)", {p.IPAR7});
  addLine(l, "(1X,3I8)", {p.IDX1, p.IDX2, p.IDX3});
  addLine(l, "(1X,I8)", {p.N2});
  for (const auto& t : p.LIST2) addLine(l, "(1X,A6)", {t});
  addLine(l, "(1X,2I8)", {p.COMPFLAG, p.N3});
  for (const auto& t : p.LIST3) addLine(l, "(1X,A6)", {t});
  for (int r = 0; r < 100; ++r) {
    // Row r is ITEMATTR[6r] to ITEMATTR[6r+5], so row 2 is elements 12 to 17.
    const int* a = &p.ITEMATTR[std::size_t(r) * 6];
    addLine(l, "(1X,6I5)", {a[0], a[1], a[2], a[3], a[4], a[5]});
  }
  for (const auto& t : p.TEXT1) addLine(l, "(1X,A64)", {t});
  for (const auto& t : p.TEXT2) addLine(l, "(1X,A64)", {t});
  for (const auto& t : p.TEXT3) addLine(l, "(1X,A64)", {t});
  l.emplace_back();  // the closing empty line
  return l;
}

int ParseProjInfo(rt::LineSource& src, ProjectInfo& p) {
  int st;
// Returns the first status that is not kOk; the fields read before it stay in p.
#define VT_READ(fmt, ...)                                    \
  if ((st = rt::formatRead(src, fmt, {__VA_ARGS__})) != rt::kOk) return st
  VT_READ("(1X,A64)", p.PROJTITLE);
  VT_READ("(1X,4F15.4)", p.XORIG, p.YORIG, p.ZORIG, p.ROTATION);
  VT_READ("(1X,7I8)", p.NX, p.NY, p.NZ, p.IPAR1, p.IPAR2, p.IPAR3, p.IPAR4);
  VT_READ("(1X,3F15.4)", p.DX, p.DY, p.DZ);
  VT_READ("(1X,A6)", p.UNITS);
  VT_READ("(1X,I8)", p.N1);
  for (auto& t : p.LIST1) VT_READ("(1X,A6)", t);
  VT_READ("(1X,3I8)", p.SAMPFLAG, p.IPAR5, p.IPAR6);
  VT_READ("(1X,I8)", p.IPAR7);
  VT_READ("(1X,3I8)", p.IDX1, p.IDX2, p.IDX3);
  VT_READ("(1X,I8)", p.N2);
  for (auto& t : p.LIST2) VT_READ("(1X,A6)", t);
  VT_READ("(1X,2I8)", p.COMPFLAG, p.N3);
  for (auto& t : p.LIST3) VT_READ("(1X,A6)", t);
  for (int r = 0; r < 100; ++r) {
    int* a = &p.ITEMATTR[std::size_t(r) * 6];
    VT_READ("(1X,6I5)", a[0], a[1], a[2], a[3], a[4], a[5]);
  }
  for (auto& t : p.TEXT1) VT_READ("(1X,A64)", t);
  for (auto& t : p.TEXT2) VT_READ("(1X,A64)", t);
  for (auto& t : p.TEXT3) VT_READ("(1X,A64)", t);
#undef VT_READ
  return rt::kOk;  // the closing empty line is not required
}

// The 4,354 bytes run from the title at 0 to the 600 attributes at 1954-4353. Names take 6 bytes
// and numbers 4, so LIST1 at 114 ends at 713, and the eight integers from 714 end where LIST2
// starts at 746.
void FromOldProjInfo(const std::uint8_t* r, ProjectInfo& p) {
  p.PROJTITLE = rt::getText(r, 0, 64);
  p.XORIG = rt::getR4(r, 64);
  p.YORIG = rt::getR4(r, 68);
  p.ZORIG = rt::getR4(r, 72);
  p.ROTATION = rt::getR4(r, 76);
  p.NX = rt::getI4(r, 80);
  p.NY = rt::getI4(r, 84);
  p.NZ = rt::getI4(r, 88);
  p.DX = rt::getR4(r, 92);
  p.DY = rt::getR4(r, 96);
  p.DZ = rt::getR4(r, 100);
  p.UNITS = rt::getText(r, 104, 6);
  p.N1 = rt::getI4(r, 110);
  for (int k = 0; k < 100; ++k) p.LIST1[k] = rt::getText(r, 114 + 6 * k, 6);
  p.SAMPFLAG = rt::getI4(r, 714);
  p.IPAR5 = rt::getI4(r, 718);
  p.IPAR6 = rt::getI4(r, 722);
  p.IPAR7 = rt::getI4(r, 726);
  p.IDX1 = rt::getI4(r, 730);
  p.IDX2 = rt::getI4(r, 734);
  p.IDX3 = rt::getI4(r, 738);
  p.N2 = rt::getI4(r, 742);
  for (int k = 0; k < 100; ++k) p.LIST2[k] = rt::getText(r, 746 + 6 * k, 6);
  p.COMPFLAG = rt::getI4(r, 1346);
  p.N3 = rt::getI4(r, 1350);
  for (int k = 0; k < 100; ++k) p.LIST3[k] = rt::getText(r, 1354 + 6 * k, 6);
  for (int k = 0; k < 600; ++k) p.ITEMATTR[k] = rt::getI4(r, 1954 + 4 * std::size_t(k));
  // The record has no IPAR1-IPAR4 and no text lines, so they are cleared; every other field except
  // MinCurveFlag comes from the record.
  p.IPAR1 = p.IPAR2 = p.IPAR3 = p.IPAR4 = 0;
  for (auto& t : p.TEXT1) t = "";
  for (auto& t : p.TEXT2) t = "";
  for (auto& t : p.TEXT3) t = "";
}

void DefaultProjInfo(ProjectInfo& p) {
  // MinCurveFlag reflects the flag file, not the project, so it survives the reset.
  bool flag = p.MinCurveFlag;
  p = ProjectInfo{};
  p.MinCurveFlag = flag;
  p.NX = p.NY = p.NZ = 1;
  p.DX = 20.0f;
  p.DY = 20.0f;
  p.DZ = 10.0f;
  p.UNITS = "FEET";
  p.N1 = p.N2 = p.N3 = 1;
  p.IDX1 = p.IDX2 = p.IDX3 = 1;
  p.ITEMATTR.fill(-1);
}

bool WriteProjInfo() {
  // The new file takes the place of the old one only when it is complete: a full disk or a
  // folder that cannot be written leaves the old file whole.
  std::string text;
  text.reserve(712 * 40);
  for (const auto& l : ProjInfoLines(gProjectInfo)) {
    text += l;
    text += '\n';
  }
  int cause = 0;
  switch (rt::commitFile(kDatName, text, &cause)) {
    case rt::Committed::Durable: return true;
    case rt::Committed::NotDurable:
      ERRORBOX(std::string("ERROR: The project information file ") + kDatName +
               " was written, but the folder could not be synced: it may not outlast a power loss.");
      return false;
    case rt::Committed::Nothing: break;
  }
  ERRORBOX(std::string("ERROR: Cannot write project information file ") + kDatName + ": " +
           rt::causeIn(cause, kDatName) + ".  The file was left as it was.");
  return false;
}

void CheckDbFiles(int kind, int& flag) {
  int given = flag;
  // The entry value only chooses a quiet check; a kind other than 1 or 4 returns with flag 0.
  flag = 0;
  const char* files[3];
  const char* text;
  if (kind == 1) {
    files[0] = "SAMP";
    files[1] = "SHED";
    text = "One of the sample data base files (SAMP,SHED,DBINFO) is";
  } else if (kind == 4) {
    files[0] = "COMP";
    files[1] = "CHED";
    text = "One of the composite data base files (COMP,CHED,DBINFO) is";
  } else {
    return;
  }
  files[2] = "DBINFO";
  bool complete = true;
  for (const char* f : files) {
    // A size of zero or less, which covers a missing file, makes the data base incomplete.
    if (ui::FileSizeOf(rt::resolveExisting(f)) <= 0) complete = false;
  }
  if (complete) return;
  flag = 1;
  if (given == -1) return;
  INFOBOX(std::string(text) + '\r' + "missing or is zero bytes in size.  Check your data files.");
}

int ReadProjInfo() {
  // Set first, because the parse and the conversion leave MinCurveFlag alone and DefaultProjInfo
  // keeps it.
  CheckMinCurveFlag();
  ProjectInfo& p = gProjectInfo;
  if (rt::pathExists(kDatName)) {
    int u = rt::firstFreeUnit(10);
    errno = 0;
    if (const int st = rt::openUnit(u, kDatName, rt::FileStatus::Old); st != rt::kOk) {
      // The file and why: a FIFO or device in its place is refused, not read.
      ERRORBOX(std::string("Unexpected error reading project information file ") + kDatName + " (" +
               rt::whyNotOpened(st, kDatName, errno) + ")");
      return 2;
    }
    int st = ParseProjInfo(rt::unitLines(u), p);
    rt::closeUnit(u);
    if (st != rt::kOk) {
      ERRORBOX("Unexpected error reading project information file");
      return 2;
    }
    // An index outside 1..N becomes 1, e.g. IDX2 = 3 with N2 = 2. These fixes and the 1..10 limits
    // of IPAR3 and IPAR4 reach the file only when a data base flag is also cleared.
    if (p.IDX1 < 1 || p.IDX1 > p.N1) p.IDX1 = 1;
    if (p.IDX2 < 1 || p.IDX2 > p.N2) p.IDX2 = 1;
    if (p.IDX3 < 1 || p.IDX3 > p.N3) p.IDX3 = 1;
    if (p.IPAR3 < 1) p.IPAR3 = 1;
    if (p.IPAR3 > 10) p.IPAR3 = 10;
    if (p.IPAR4 < 1) p.IPAR4 = 1;
    if (p.IPAR4 > 10) p.IPAR4 = 10;
    // A data base that is missing clears its flag; the file is written once for both, so that a
    // folder that cannot be written is told once.
    bool changed = false;
    int flag = -1;
    CheckDbFiles(1, flag);
    if (flag == 1) {
      p.SAMPFLAG = 0;
      changed = true;
    }
    flag = -1;
    CheckDbFiles(4, flag);
    if (flag == 1) {
      p.COMPFLAG = 0;
      changed = true;
    }
    // changed is set for any incomplete data base, even one whose flag was already 0; a failed
    // write gives 2 with the corrected values still in memory.
    return !changed || WriteProjInfo() ? 0 : 2;
  }
  if (rt::pathExists(kOldName)) {
    // One unformatted sequential record: its byte count, the record, the byte count again.
    std::string old = rt::resolveExisting(kOldName);
    std::vector<std::uint8_t> buf(4 + kOldProjInfoBytes);
    // The leading byte count must cover a whole 4,354-byte record; otherwise 1 is returned and
    // nothing is renamed.
    if (!ui::ReadFileHead(old, buf.data(), buf.size()) ||
        rt::getI4(buf.data(), 0) < static_cast<int>(kOldProjInfoBytes)) {
      ERRORBOX("Unexpected error reading project information file " + old);
      return 1;
    }
    // An existing PROJINFO.V40 is kept, and the old file then stays under its own name; the record
    // is already in buf, so the conversion does not depend on the rename.
    if (!rt::pathExists(kOldRenamed)) ui::RenameFile(old, kOldRenamed);
    FromOldProjInfo(buf.data() + 4, p);
    return WriteProjInfo() ? 0 : 2;
  }
  DefaultProjInfo(p);
  return WriteProjInfo() ? 0 : 2;
}

}  // namespace common
