/*
 * Carries out the RESERVE command: the picked bench contours are checked for holes, and each one's
 * tonnage and grades are summed on its bench and then reported. RESERVE takes each command token
 * and calls calculate only once picking ends with something picked. calculate opens the models
 * through two OPNTOPO calls, writes the picked contours to a scratch file for CHECK4HOLES, sums
 * them in sumContours, closes every model and then writes and shows the report. Each picked record
 * is read into the shared trace buffer, which sumContours copies to the work buffer that
 * ReserveBench reads.
 */
#include "pitdesign/reserve.h"

#include "common/projectctl.h"
#include "common/tracefile.h"
#include "editing/passes.h"
#include "editing/shared.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/dispatch.h"
#include "editor/draw.h"
#include "editor/pick.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "pitdesign/gridcalc.h"
#include "pitdesign/minedbits.h"
#include "pitdesign/opd.h"
#include "pitdesign/reservebench.h"
#include "pitdesign/reservefiles.h"
#include "pitdesign/reportwindow.h"
#include "pitdesign/reservereport.h"
#include "pitdesign/topogrid.h"
#include "runtime/fmt.h"
#include "runtime/units.h"

namespace pitdesign {

namespace {

constexpr const char* kTitle = "TILK: RESERVE Error";
constexpr const char* kPrompt =
    "RESERVE: Click one or more Contours to Evaluate. Right Click=Multiple Picks Along Line";

// Reads picked record rec of the edited map with its points and draws it in the pens given;
// false when it cannot be read.
bool readAndDraw(int rec, int pen) {
  // Nothing is drawn when the record cannot be read.
  if (!editing::ReadEditedRecord(rec)) return false;
  editor::DrawRec(rec, pen, editor::gAnswerSet.ColorLocation);
  return true;
}

// Writes the picked contours within the project's elevation range to the contour file on unit,
// each drawn in the highlight pen; false when a record or the file fails.
bool writeContours(int unit) {
  auto& t = common::gTraceBuffer;
  const int count = t.SlotCount[2];
  for (int rec = 1; rec <= count; ++rec) {
    if (!editor::IsPicked(rec)) continue;
    if (!readAndDraw(rec, editor::gAnswerSet.ColorHilite)) return false;
    const float z = ContourElevation(t.TraceName);
    // Contours outside the project's elevation range are drawn but left out of the file, and this
    // does not count as a failure.
    if (OutsideProject(z)) continue;
    for (const std::string& l : ReserveContourLines(z, t.TraceNpt, &t.TraceX[1], &t.TraceY[1]))
      if (rt::writeLine(unit, l) != rt::kOk) return false;
  }
  return true;
}

// The sums of every picked contour on its bench; false (the box said why) when one fails.
// outside gathers the contours left partly or wholly outside the grid.
bool sumContours(LeftOutside& outside) {
  const auto& p = common::gProjectParams;
  auto& t = common::gTraceBuffer;
  const int count = t.SlotCount[2];
  for (int rec = 1; rec <= count; ++rec) {
    if (!editor::IsPicked(rec)) continue;
    int err = 0;
    if (readAndDraw(rec, editor::gAnswerSet.ColorTrace)) {
      const int npt = t.TraceNpt;
      const float z = ContourElevation(t.TraceName);
      // ReserveBench builds its polygon from points 1..npt of the work buffer, so this copy must
      // come before that call.
      editing::TraceToWork();
      if (OutsideProject(z)) continue;
      const int bench = BenchIndex(z, float(p.ProjDZ), float(p.ProjZ0), p.ProjNZ);
      // Bench b runs from toe Z0+(b-1)·DZ to top toe+DZ; with Z0 1000, DZ 10 and bench 3, the toe
      // is 1020 and the top 1030.
      const float toe = float(p.ProjZ0 + (bench - 1) * p.ProjDZ);
      const float top = float(toe + p.ProjDZ);
      ReserveBench(npt, top, toe, err, bench);
      if (err == 0) outside.note(t.TraceName, npt);
    } else {
      err = -1;  // the picked record is gone
    }
    // The first failing contour stops the loop, and later picks are not summed.
    if (err != 0) {
      editing::WarningBeep();
      kit::messageBox(kit::BoxOkCancel, kit::IconExclamation, "Grades could not be calculated.", kTitle);
      return false;
    }
  }
  return true;
}

void calculate() {
  kit::setCursor(kit::CursorBusy);
  ZeroReserveSums(common::gProjectParams.ProjNZ);
  bool failed = false;
  LeftOutside outside;
  editing::UseEditedMap();
  bool pcf = false, mined = false, grade = true, average = false;
  OPNTOPO(pcf, mined, grade, failed, average);
  editing::UseEditedMap();
  // The limits check runs only when the first open succeeded, and each later step also waits on
  // failed.
  if (!failed) failed = !CheckContourLimits(true);
  if (!failed) {
    bool mined2 = true, grade2 = false;
    OPNTOPO(pcf, mined2, grade2, failed, average);
  }
  if (!failed) {
    const int unit = common::FreeUnit(60);
    // The hole check runs only when the scratch file opens, takes every line and rewinds; the sums
    // follow in either case.
    if (rt::openUnit(unit, "", rt::FileStatus::Scratch) == rt::kOk && writeContours(unit) &&
        rt::rewindUnit(unit) == rt::kOk) {
      bool found = false;
      CHECK4HOLES(found, false, unit);
    }
    rt::closeUnit(unit);
    failed = !sumContours(outside);
  }
  // Topography and models are closed on every path, whether the calculation failed or not.
  int keep = 0;
  CloseTopo(keep);
  CloseReserveModels();
  if (!failed) {
    if (std::string why; ReserveReport(why)) {
      outside.show("TILK: RESERVE Warning", "model grid");
      // More than three grade items are shown at point size 8, otherwise at 12.
      ShowReportWindow("VKGRADE.PRN", "Reserve Calculation Summary (Velkrin)", gReserveDesign.NGrade > 3 ? 8 : 12);
    } else {
      editing::ErrorBox("ERROR: Could not write VKGRADE.PRN (" + why + ")", kTitle, kit::IconQuestion);
    }
  }
  kit::setCursor(kit::CursorArrow);
  // Only a failure cancels the picks here; RESERVE clears them afterwards in every case.
  if (failed) editing::CancelPicks();
}

}  // namespace

std::vector<std::string> ReserveContourLines(float elevation, int npt, const float* x, const float* y) {
  std::vector<std::string> out;
  out.push_back(rt::format("(F10.2)", {elevation}) + " 0 0 " + rt::format("(I5)", {npt}));
  // x and y are read from index 0, so writeContours passes the trace arrays from element 1; npt 3
  // gives four lines.
  for (int i = 0; i < npt; ++i) out.push_back(rt::format("(2F15.5)", {x[i], y[i]}));
  return out;
}

void RESERVE() {
  kit::setStatusText(1, kPrompt);
  const editor::CommandState& cs = editor::gCommandState;
  static const editing::Collection kCollect{"RESERVE", "attempted to choose too many contours in one pass.", kTitle,
                                            "RESERVE", false, kit::IconExclamation};
  if (cs.InToken == "XYPOINTDIG") {
    editing::RefuseToken(kCollect);
    return;
  }
  // The command's own keyword restarts picking from no pick.
  if (cs.InToken == "RESERVE") editor::gPickList.CurPick = 0;
  if (!editing::PassToken(kCollect)) return;
  editing::DropPickLine();
  // The calculation runs only when a contour is highlighted or picked.
  if (editor::gHighlightList.NHilite > 0 || editor::gPickList.CurPick > 0) calculate();
  editing::ClearPicks();
  editor::EndOrSwitchCommand();
}

}  // namespace pitdesign
