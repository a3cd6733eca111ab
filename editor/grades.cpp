/*
 * Loads the block-grade display from a text control file and a direct-access data file, draws it
 * one row per call, and edits its file names in a settings dialog. BlockGradeOpen fills a local
 * state from the control file and checks it against the project's bench parameters. It then turns
 * the corners into view coordinates, derives the row and column steps and opens the data file, and
 * only after that copies the state into gBlockGrades. BlockGradeRow uses that state to read the
 * current bench's record for a row and draw each block's symbol in the pen of its grade code.
 * Every failed open goes through disable, which switches the display off.
 */
#include "editor/grades.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/clip.h"
#include "common/help.h"
#include "common/mapcoord.h"
#include "common/palette.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "common/ui.h"
#include "editor/answerset.h"
#include "editor/font.h"
#include "editor/menustate.h"
#include "editor/redraw.h"
#include "editor/settingsdialog.h"
#include "editor/viewcalls.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "runtime/fmt.h"
#include "runtime/freefmt.h"
#include "runtime/paths.h"
#include "runtime/units.h"

namespace editor {

namespace {

constexpr int kPcfUnit = 15;

void errorBox(std::string_view text) {
  common::ui::Beep();
  kit::messageBox(kit::BoxOk, kit::IconInformation, text, "Velkrin Error");
}

// Clearing both flags and the open names, and closing the data unit, makes the next BlockGradeOpen
// start over instead of keeping a grid that failed.
void disable() {
  gAnswerSet.GradeBlocksSet = 0;
  gAnswerSet.ShowGradeBlocks = 0;
  gBlockGrades.OpenData.clear();
  gBlockGrades.OpenPcf.clear();
  rt::closeUnit(kGradeUnit);
  MenuRefresh();
}

// Only a result of exactly 1 counts as present; any other result is treated as missing.
bool exists(std::string_view name) { return common::FileExists(name) == 1; }

// Two values written by the grid program in single precision match a project value when they
// differ by less than half the file's last decimal.
bool sameElevation(float file, double project) { return std::fabs(double(file) - project) < 0.005; }

// The grid values that later steps divide by or use as the row buffer's size.
bool usableGrid(const BlockGradeState& g, float p[6]) {
  // NCols and NRows are divisors below, and NCols sizes the row buffer and the record length, so
  // counts under 1 or over kMaxGradeCols are refused.
  if (g.NCols < 1 || g.NRows < 1 || g.NBench < 1 || g.NCols > kMaxGradeCols) return false;
  // A P2 or P3 equal to P1 gives a zero-length grid axis; with P3 on P1 the angle's hypot would
  // also be zero.
  const bool p1p3 = p[0] == p[4] && p[1] == p[5];
  const bool p1p2 = p[0] == p[2] && p[1] == p[3];
  return !p1p3 && !p1p2;
}

// The pen of a grade code: its value truncated to an integer and kept to its low signed byte.
// A value beyond the integers (a huge one from the control file) is reduced without overflow.
int penOf(float v) {
  // Inside the int32 range the value is truncated and its low byte kept: 300.7 gives 300, then 44;
  // -1.5 gives -1.
  if (std::fabs(v) < 2147483648.0f) return std::int8_t(std::int32_t(v));
  // Example: 3e9 is 11718750 times 256, so fmod gives 0 and the block is skipped as pen 0.
  return std::int8_t(int(std::fmod(std::trunc(double(v)), 256.0)));
}

// The first value of the control file that is no finite number (an overflowing "1E39"), named
// for the refusal; empty when all are finite. Such a value would place or size the blocks nowhere.
std::string nonFiniteValue(const BlockGradeState& n, float base, float top, const float p[6]) {
  if (!std::isfinite(base)) return "base elevation";
  if (!std::isfinite(top)) return "top elevation";
  if (!std::isfinite(n.SymbolSize)) return "symbol size";
  static const char* const kCorners[6] = {"P1 x", "P1 y", "P2 x", "P2 y", "P3 x", "P3 y"};
  for (int i = 0; i < 6; ++i)
    if (!std::isfinite(p[i])) return std::string("corner ") + kCorners[i];
  for (int k = 0; k < kGradeCodes; ++k)
    if (!std::isfinite(n.GradePen[std::size_t(k)])) return "pen of grade code " + std::to_string(k);
  return {};
}

// A corner of the grid in view coordinates, as on a plan map.
void toView(float wx, float wy, float& x, float& y) {
  x = common::XLOCAL(double(wx), 1);
  y = common::YLOCAL(double(wy), 1);
  common::PlanToView(x, y);
}

constexpr int kDialog = 20025;
constexpr int kDataField = 8001, kDataBrowse = 8004, kPcfField = 8006, kPcfBrowse = 8007, kEnable = 8008,
              kHelp = 8009;

void warnMissing(bool data) {
  common::ui::Beep();
  kit::messageBox(kit::BoxOk, kit::IconExclamation,
                  data ? " WARNING: The Grade Block Data file you specified does not Exist!"
                       : " WARNING: The Grade Block Control file you specified does not Exist!",
                  "Velkrin Error");
}

}  // namespace

void BlockGradeOpen() {
  AnswerSet& a = gAnswerSet;
  BlockGradeState& g = gBlockGrades;
  if (a.GradeBlocksSet == 0) return;
  const std::string data = a.GradeFile.str(), pcf = a.GradePcf.str();
  // The open grid stays only while both names are the ones it was read from.
  if (rt::unitOpen(kGradeUnit) && g.OpenData == data && g.OpenPcf == pcf) return;
  // Closing and clearing first means every early return below leaves no grid marked open.
  rt::closeUnit(kGradeUnit);
  g.OpenData.clear();
  g.OpenPcf.clear();
  if (!exists(pcf) || !exists(data)) {
    errorBox("Block Grade Data File or PCF file do not exist!");
    return disable();
  }
  if (rt::openUnit(kPcfUnit, pcf, rt::FileStatus::Old) != 0) {
    rt::closeUnit(kPcfUnit);
    errorBox(" Error: Could not read/access block grade PCF file");
    return disable();
  }
  rt::LineSource& src = rt::unitLines(kPcfUnit);
  // Reading into a local state keeps gBlockGrades's grid until every check has passed.
  BlockGradeState n;
  float base = 0, top = 0;
  float p[6] = {};
  rt::Text<50> title;
  // Four fixed-format records in order: a title that is not used, the three counts, the base and
  // top elevations with the symbol size, and the three corners in map coordinates. The status
  // chain stops at the first failed read.
  int st = rt::formatRead(src, "(A50)", {title});
  if (st == 0) st = rt::formatRead(src, "(3I5)", {n.NCols, n.NRows, n.NBench});
  if (st == 0) st = rt::formatRead(src, "(3F12.2)", {base, top, n.SymbolSize});
  if (st == 0) st = rt::formatRead(src, "(6F12.0)", {p[0], p[1], p[2], p[3], p[4], p[5]});
  if (st != 0 || !usableGrid(n, p)) {
    rt::closeUnit(kPcfUnit);
    errorBox(" Error: Could not read/access block grade PCF file");
    return disable();
  }
  std::vector<rt::Out> pens;
  // Each rt::Out is bound to one of the kGradeCodes pens, so the list-directed read fills them in
  // code order.
  for (float& v : n.GradePen) pens.emplace_back(v);
  st = rt::readFree(src, std::span<const rt::Out>(pens));
  rt::closeUnit(kPcfUnit);
  if (st != 0) {
    errorBox("Error: Could not read block grade PCF file\r"
             "Indications are your block file is an older version\r"
             "that is not compatible with Velkrin V4.0. Rerun\r"
             "Braxenhold and create a new block grade display file.");
    return disable();
  }
  if (const std::string bad = nonFiniteValue(n, base, top, p); !bad.empty()) {
    errorBox(" Error: " + pcf + " holds a value that is not a finite number\r(" + bad + ")");
    return disable();
  }
  const common::ProjectParams& pp = common::gProjectParams;
  // The top must equal ProjZ0 + NBench * ProjDZ. Example: Z0 100, DZ 10 and 20 benches need a top
  // of 300, within 0.005.
  if (!sameElevation(base, pp.ProjZ0) || !sameElevation(top, pp.ProjZ0 + double(n.NBench) * pp.ProjDZ) ||
      n.NBench != pp.ProjNZ) {
    errorBox("Block Grade Display Bench Parameters do not\r"
             "match Velkrin project Bench Parameters.\r"
             "The Block Grade Display file cannot be shown.");
    return disable();
  }

  toView(p[0], p[1], n.P1x, n.P1y);
  toView(p[2], p[3], n.P2x, n.P2y);
  toView(p[4], p[5], n.P3x, n.P3y);
  // hx and hy are half a column step along P1 to P3. Example: P1x 0, P3x 100, 10 columns gives hx
  // 5, X0a 5, X0b 95 and DXc 10, so the column centres are 5, 15, ... 95.
  const float hx = (n.P3x - n.P1x) * 0.5f / float(n.NCols), hy = (n.P3y - n.P1y) * 0.5f / float(n.NCols);
  n.X0a = n.P1x + hx;
  n.X0b = n.P3x - hx;
  n.Y0a = n.P1y + hy;
  n.Y0b = n.P3y - hy;
  n.DXr = (n.P2x - n.P1x) / float(n.NRows);
  n.DYr = (n.P2y - n.P1y) / float(n.NRows);
  // One column: its block lies at the row centre (X0a = X0b), with no step along the row.
  n.DXc = n.NCols > 1 ? (n.X0b - n.X0a) / float(n.NCols - 1) : 0;
  n.DYc = n.NCols > 1 ? (n.Y0b - n.Y0a) / float(n.NCols - 1) : 0;
  // L is the distance from the first to the last column centre; BlockGradeRow turns clipped
  // distances into column numbers with it.
  n.L = std::hypot(n.X0b - n.X0a, n.Y0b - n.Y0a);
  const float dx = n.P3x - n.P1x, dy = n.P3y - n.P1y;
  // The angle comes from asin of dy over the length P1 to P3, so it lies within -90..90. Angles
  // under 0.2 degrees become 0, so a grid that is almost aligned draws its symbols unturned.
  float angle = float(std::asin(double(dy) / std::hypot(double(dx), double(dy))) * 180.0 / 3.14159);
  if (std::fabs(angle) < 0.2f) angle = 0;

  // Each record holds 2 * NCols bytes: NCols grade codes, then NCols symbol codes, as
  // BlockGradeRow reads them.
  if (rt::openUnit(kGradeUnit, data, rt::FileStatus::Old, rt::Access::Direct, 2 * n.NCols) != 0) {
    rt::closeUnit(kGradeUnit);
    errorBox(" Error: Could not read/access block grade data file");
    return disable();
  }
  gSymbolAngle = angle;
  n.OpenData = data;
  n.OpenPcf = pcf;
  g = n;
  // The redraw learns how many grade rows a pass has.
  gRedrawState.GradeRowCount = n.NRows;
}

void GradeBlockCentre(int Row, int Col, float& X, float& Y) {
  const BlockGradeState& g = gBlockGrades;
  // DXr is one row's step from P1 towards P2, so row 1's centre lies half a row from the P1 edge.
  // Example: 4 rows over 40 units gives DXr 10 and a row 1 offset of 5.
  const float t = float(Row) - 0.5f;
  X = g.X0a + g.DXr * t + g.DXc * float(Col - 1);
  Y = g.Y0a + g.DYr * t + g.DYc * float(Col - 1);
}

bool BlockGradeRow(int Row) {
  AnswerSet& a = gAnswerSet;
  BlockGradeState& g = gBlockGrades;
  // Row 1 starts a pass, so the illegal-symbol box can be shown again once in it.
  if (Row == 1) g.IllegalShown = false;
  if (a.ShowGradeBlocks == 0 || a.SingleLevelView == 0 || a.GradeBlocksSet == 0) return false;
  if (a.CurLevel < 1 || a.CurLevel > g.NBench || !rt::unitOpen(kGradeUnit)) return false;
  if (Row < 1 || Row > g.NRows) return false;
  const float t = float(Row) - 0.5f;
  const float sx = g.X0a + g.DXr * t, sy = g.Y0a + g.DYr * t;
  float xa = sx, ya = sy, xb = g.X0b + g.DXr * t, yb = g.Y0b + g.DYr * t;
  const common::ViewWindow& v = gViewWindow;
  // The window limits are ordered with min/max before clipping, so a view with reversed limits
  // clips the same way.
  if (!common::ClipSeg(xa, ya, xb, yb, std::min(v.ViewXMin, v.ViewXMax), std::max(v.ViewXMin, v.ViewXMax),
                       std::min(v.ViewYMin, v.ViewYMax), std::max(v.ViewYMin, v.ViewYMax)))
    return false;
  int first = 1, last = g.NCols;
  // Only the columns whose part of the row lies in the view are drawn, with one column of margin
  // each side. Example: L 90, 10 columns, clipped start 30 from the row start gives int(30/90*10)
  // - 1 = 2. With L 0 (one column) every column is kept.
  if (g.L > 0) {
    first = std::max(int(std::hypot(xa - sx, ya - sy) / g.L * float(g.NCols)) - 1, 1);
    last = std::min(int(std::hypot(xb - sx, yb - sy) / g.L * float(g.NCols)) + 1, g.NCols);
  }
  std::vector<std::uint8_t> rec(std::size_t(2 * g.NCols));
  // Records are 1-based, bench by bench: bench 2, 50 rows, row 3 reads record 53.
  if (rt::readRecord(kGradeUnit, (long long)(a.CurLevel - 1) * g.NRows + Row, rec.data()) != 0) {
    kit::messageBox(kit::BoxOkCancel, kit::IconExclamation,
                    "Error reading block grade data file.  Be sure you have\r"
                    "selected the right file, and be sure the file has been\r"
                    "generated by Braxenhold and is compatible with this project.\r"
                    "Current filename: " + a.GradeFile.str(),
                    "Read Error on Block Grade File");
    // The display is switched off so later rows do not repeat the box; true tells the caller this
    // row did something.
    a.ShowGradeBlocks = 0;
    return true;  // the box was shown
  }
  int selected = -1;
  for (int c = first; c <= last; ++c) {
    // Both bytes are read as signed; codes outside 0..43 and pen 0 draw nothing.
    const int code = std::int8_t(rec[std::size_t(c - 1)]);
    const int symbol = std::int8_t(rec[std::size_t(g.NCols + c - 1)]);
    if (code < 0 || code >= kGradeCodes) continue;
    const int pen = penOf(g.GradePen[std::size_t(code)]);
    if (pen == 0) continue;
    if (symbol < 0 || symbol > 13) {
      // One box per pass of the drawing, not one per block.
      if (!g.IllegalShown) pcntr(0, 0, symbol, 0);
      g.IllegalShown = true;
      continue;
    }
    float x, y;
    GradeBlockCentre(Row, c, x, y);
    if (pen != selected) common::SelectPen(pen);  // nothing else draws within the row
    selected = pen;
    pcntr(x, y, symbol, g.SymbolSize);
  }
  return selected != -1;
}

void SetGradeDialog(int& Changed) {
  Changed = 0;
  AnswerSet& a = gAnswerSet;
  if (!kit::loadDialog(kDialog)) return;
  // These copies are restored on Cancel and also decide Changed.
  const int savedSet = a.GradeBlocksSet;
  const rt::Text<512> savedData = a.GradeFile, savedPcf = a.GradePcf;
  kit::putText(kDataField, a.GradeFile.trimmed());
  kit::putText(kPcfField, a.GradePcf.trimmed());
  kit::putCheck(kEnable, a.GradeBlocksSet != 0);

  auto browse = [&](bool data) {
    std::string path = kit::getText(data ? kDataField : kPcfField);
    if (!kit::selectFile(0, path,
                         data ? "QV Data File (*.DAT)|*.dat|All Files|*.*|"
                              : "Block Grade Control File (*.PCF)|*.pcf|All Files|*.*|",
                         data ? "Select Grade Block Display Data File" : "Select Grade Block Display Control File"))
      return;
    common::StripCurDir(path);
    (data ? a.GradeFile : a.GradePcf) = path;
    // The dialog is selected again after the file chooser, before its field is written.
    kit::selectDialog(kDialog);
    kit::putText(data ? kDataField : kPcfField, path);
    if (!exists(path)) warnMissing(data);
  };
  SettingsDialog d;
  d.dialog = kDialog;
  d.help = kHelp;
  d.onHelp = [] { common::HELPEDIT("SETGRADE", "VK"); };
  // A typed name goes into the answer set as soon as its field is left; a missing file only brings
  // a warning, and the name is kept.
  d.onLeave = [&](int field) {
    if (field != kDataField && field != kPcfField) return;
    const bool data = field == kDataField;
    const std::string text = kit::getText(field);
    (data ? a.GradeFile : a.GradePcf) = text;
    if (!exists(text)) warnMissing(data);
  };
  d.onButton = [&browse](int button) {
    if (button == kDataBrowse) browse(true);
    else if (button == kPcfBrowse) browse(false);
  };
  if (RunSettingsDialog(d)) {
    // The enable box is read only on OK; Cancel restores all three values.
    a.GradeBlocksSet = kit::getCheck(kEnable) ? 1 : 0;
  } else {
    a.GradeBlocksSet = savedSet;
    a.GradeFile = savedData;
    a.GradePcf = savedPcf;
  }
  kit::unloadDialog(kDialog);
  // Changed compares against the saved copies, so OK with the values unchanged leaves it 0.
  Changed = a.GradeBlocksSet == savedSet && a.GradeFile == savedData && a.GradePcf == savedPcf ? 0 : 1;
}

void ShowCutoffsText() {
  // The viewer gets the resolved path, while the check for the file uses the bare name.
  const std::string path = rt::resolveExisting("JQGRADE.TXT");
  // The viewer takes the events until its own close request: the session goes on after it.
  if (!exists("JQGRADE.TXT") || !common::ui::ShowTextFile(path, "Grade Block Parameters")) {
    common::ui::Beep();
    kit::messageBox(kit::BoxOk, kit::IconExclamation, "The grade block cutoff scheme JQGRADE.TXT does not exist!",
                    "Velkrin Error");
  }
}

}  // namespace editor
