/*
 * VOLUME lets the user pick dump contours and, once some are picked or highlighted, hands them to
 * calculate. calculate opens the current dump pair's surface grid and a fresh mined-out work file.
 * For each picked contour inside the project, it finds the contour's bench and asks DumpVolume for
 * the volume of the contour polygon between the bench's bottom and top, adding it to that bench
 * and to the total. The grid is then closed with the work file kept on disk, the picks are cleared
 * and, only if nothing failed, VolumeReportLines fills VKVOLUME.PRN, which is shown in a report
 * window.
 */
#include "pitdesign/volume.h"

#include <cmath>
#include <optional>
#include <string>

#include "common/numtext.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "common/ui.h"
#include "editing/passes.h"
#include "editing/shared.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/designsets.h"
#include "editor/dispatch.h"
#include "editor/draw.h"
#include "editor/pick.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "pitdesign/gridcalc.h"
#include "pitdesign/minedbits.h"
#include "pitdesign/reportwindow.h"
#include "pitdesign/topogrid.h"
#include "runtime/fmt.h"
#include "runtime/text.h"
#include "runtime/units.h"

namespace pitdesign {

namespace {

constexpr const char* kTitle = "TILK: VOLUME Error";
constexpr const char* kReportFile = "VKVOLUME.PRN";

// The project unit text is compared with trailing blanks trimmed; any unit other than FEET is
// reported as metres.
bool feetProject() { return rt::trimRight(common::gProjectParams.ProjUnits.view()) == "FEET"; }

// The calculation over every picked contour of the edited map.
void calculate() {
  const auto& p = common::gProjectParams;
  const editor::AnswerSet& a = editor::gAnswerSet;
  auto& t = common::gTraceBuffer;
  kit::setCursor(kit::CursorBusy);
  // The per-bench sums are indexed 1 .. ProjNZ, with element 0 unused; nz is kept at least 1 so
  // that the vector is never empty.
  const int nz = std::max(p.ProjNZ, 1);
  std::vector<float> bench(std::size_t(nz) + 1, 0.0f);
  float total = 0.0f;
  bool failed = false;
  LeftOutside outside;

  editing::UseEditedMap();
  // The dump pair alone is opened first so that the contour limits can be checked against it; only
  // then does a second call with DoMinedOut alone open a fresh MINEDOUT.DEL. Failed is never
  // cleared by OPNTOPO.
  bool pcf = true, mined = false, grade = false, average = false;
  OPNTOPO(pcf, mined, grade, failed, average);
  if (!failed) failed = !CheckContourLimits();
  if (!failed) {
    bool pcf2 = false, mined2 = true;
    OPNTOPO(pcf2, mined2, grade, failed, average);
  }

  editing::UseEditedMap();
  const int count = t.SlotCount[2];
  for (int rec = 1; rec <= count; ++rec) {
    if (!editor::IsPicked(rec)) continue;
    // The redraw turns the points of a plan map of a rotated project into the work buffer:
    // the contour is drawn before its points are copied there.
    editor::DrawRec(rec, a.ColorTrace, a.ColorLocation);
    editing::UseEditedMap();
    t.SlotRec[2] = rec;
    float x0, x1, y0, y1;
    rt::Text<16> block;
    if (common::ReadTraceHead(x0, x1, y0, y1) != 0 || common::ReadTracePoints(block) != 0) {
      failed = true;  // the entry is missing: no report
      continue;
    }
    const rt::Text<16> name = t.TraceName;
    const int npt = t.TraceNpt;
    editing::TraceToWork();
    const float z = ContourElevation(name);
    if (OutsideProject(z)) continue;
    const int b = BenchIndex(z, float(p.ProjDZ), float(p.ProjZ0), p.ProjNZ);
    // Bench 0 means no bench holds z. After any failure, later contours are still drawn and read
    // but add nothing, and no report is written.
    if (b == 0 || failed) continue;
    // With ProjZ0 1000 and ProjDZ 10, bench 3 runs from zBot 1020 to zTop 1030.
    const float zBot = float(p.ProjZ0 + p.ProjDZ * (b - 1));
    const float zTop = float(zBot + p.ProjDZ);
    // This is checked for each contour, so every picked contour with a valid bench is refused with
    // its own box.
    if (!gGridParams.TopoOpen) {
      failed = true;
      kit::beep();
      kit::messageBox(kit::BoxOkCancel, kit::IconQuestion, "Volume could not be calculated.", kTitle);
      continue;
    }
    const std::optional<float> volume = DumpVolume(WorkPolygon(npt), zTop, zBot, b);
    if (!volume) {  // a record that cannot be read fails it
      failed = true;
      continue;
    }
    outside.note(name, npt);
    bench[std::size_t(b)] += *volume;
    total += *volume;
  }

  int mode = 0;
  // Mode 0 closes the grid and keeps MINEDOUT.DEL on disk.
  CloseTopo(mode);
  gGridParams.TopoOpen = false;
  editing::ClearPicks();
  if (!failed) {
    if (std::string why; common::ui::WriteLines(kReportFile, VolumeReportLines(bench, total), why)) {
      outside.show("TILK: VOLUME Warning", "surface grid");
      ShowReportWindow(kReportFile, "Dump Volume Summary (Velkrin)");
    } else {
      editing::ErrorBox("ERROR: Could not write VKVOLUME.PRN (" + why + ")", kTitle, kit::IconQuestion);
    }
  }
  kit::setCursor(kit::CursorArrow);
}

}  // namespace

std::vector<std::string> VolumeReportLines(const std::vector<float>& benchVolume, float total) {
  const auto& p = common::gProjectParams;
  const bool feet = feetProject();
  auto shown = [feet](float v) {
    // The shown value is in thousands; a feet project divides it by 27 more, so 2,700,000 cubic
    // feet shows as 100 K-Cu-Yds.
    float k = v * 0.001f;
    if (feet) k /= 27.0f;
    return k;
  };
  const int pair = editor::gAnswerSet.CurrentDumpPair;
  // A dump pair outside 1..5 gets a name of 64 blanks.
  const std::string name = pair >= 1 && pair <= 5 ? std::string(editor::gDesignSets.DumpPairName[std::size_t(pair)].view())
                                                  : std::string(64, ' ');
  std::vector<std::string> out;
  out.push_back(" Dump Setup: " + name);
  out.emplace_back();
  out.push_back(feet ? " Bench Toe   Volume (K-Cu-Yds)" : " Bench Toe   Volume (K-Cu-Mtrs)");
  out.emplace_back();
  // A volume that is no finite number fills its field with asterisks, and its bench is kept.
  auto field = [&](float v) {
    const float k = shown(v);
    return std::isfinite(k) ? rt::format("(F15.1)", {k}) : std::string(15, '*');
  };
  for (int b = 1; b <= p.ProjNZ && std::size_t(b) < benchVolume.size(); ++b) {
    const float v = benchVolume[std::size_t(b)];
    // Benches with zero or negative volume are left out. A NaN or infinite volume fails both tests
    // and stays in the report, printed as asterisks.
    if (!(v > 0.0f) && std::isfinite(v)) continue;
    // The toe is the bench's bottom elevation.
    const float toe = float(p.ProjZ0 + (b - 1) * p.ProjDZ);
    out.push_back(rt::format("(F10.1)", {toe}) + field(v));
  }
  out.emplace_back();
  out.push_back("     TOTAL" + field(total));
  return out;
}

void VOLUME() {
  kit::setStatusText(1, "VOLUME: Click one or more Dump Contours to Evaluate. Right Click=Multiple Picks Along Line");
  static const editing::Collection kCollect{"VOLUME", "attempted to choose too many contours in one pass.", kTitle,
                                            "VOLUME"};
  if (!editing::PassToken(kCollect)) return;
  editing::DropPickLine();
  // calculate runs only when the collection pass left something highlighted or picked; the command
  // is ended or switched either way.
  if (editor::gHighlightList.NHilite >= 1 || editor::gPickList.CurPick >= 1) calculate();
  editor::EndOrSwitchCommand();
}

}  // namespace pitdesign
