// Printing the plot window, to fit the page or to scale, and the print alignment settings.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/hardcopy.h"
#include "common/help.h"
#include "common/numtext.h"
#include "common/settings.h"
#include "kit/dialog.h"
#include "kit/graphics.h"
#include "kit/hardcopy.h"
#include "kit/msgbox.h"
#include "kit/os.h"
#include "runtime/fmt.h"
#include "runtime/paths.h"
#include "runtime/text.h"
#include "runtime/units.h"
#include "viewer/displaylist.h"
#include "viewer/interpreter.h"
#include "viewer/output.h"
#include "viewer/screen.h"

namespace viewer {

namespace {

constexpr int kAlignDialog = 104;
constexpr int kVertOffField = 1006, kHorzOffField = 1007;
constexpr int kVertAdjField = 1008, kHorzAdjField = 1009;
constexpr int kVertList = 1015, kHorzList = 1016;
constexpr int kOkButton = 1;

const char* const kAlignFormat = "(2I2,2F7.4,2F15.4)";

int ClampJustification(int v) { return v < 2 ? 1 : (v > 3 ? 3 : v); }

std::string AlignmentPath() {
  std::string path;
  common::PAppData("MIRRALIGN.ANS", path, "GEN");
  return path;
}

const char* const kPrintError = "MIRRANE: Print Error";

void PrintFailed() { common::HardcopyFailedBox(kPrintError); }

// A real as the dialogs show it, without the blanks of its field.
std::string Number(float v) {
  const std::string t = rt::format(common::rfmt(v).trimmed(), {v});
  const std::size_t first = t.find_first_not_of(' ');
  return first == std::string::npos ? t : std::string(rt::trimRight(t.substr(first)));
}

// The box of a print whose page would show nothing of the plots printed: what the page would
// have held, and at which scale.
void NothingOnThePage(float X1, float X2, float Y1, float Y2, bool toScale, bool severalPlots) {
  const std::string what = severalPlots ? "plots" : "plot";
  std::string text = "Nothing of the " + what + " falls on the page: it would show X " + Number(X1) + " to " +
                     Number(X2) + " and Y " + Number(Y1) + " to " + Number(Y2) + " of the " + what;
  if (toScale) text += ", at " + Number(gPlotReaderState.SCOLD) + " plot units to the inch of paper";
  kit::messageBox(kit::BoxOk, kit::IconExclamation, text + ".  Nothing was printed.", kPrintError);
}

}  // namespace

std::string AlignmentLine(const PrintAlignment& a) {
  return rt::format(kAlignFormat, {a.VALIGN, a.HALIGN, a.VADJ, a.HADJ, a.VOFF, a.HOFF});
}

PrintAlignment ParseAlignmentLine(std::string_view line) {
  PrintAlignment a;
  std::string rec(line);
  if (rec.size() < 48) rec.resize(48, ' ');
  struct Field {
    std::size_t col, width;
    const char* format;
  };
  static const Field fields[6] = {{0, 2, "(I2)"},   {2, 2, "(I2)"},    {4, 7, "(F7.4)"},
                                  {11, 7, "(F7.4)"}, {18, 15, "(F15.4)"}, {33, 15, "(F15.4)"}};
  int ints[2] = {a.VALIGN, a.HALIGN};
  float reals[4] = {a.VADJ, a.HADJ, a.VOFF, a.HOFF};
  for (int i = 0; i < 6; ++i) {
    std::string_view text = std::string_view(rec).substr(fields[i].col, fields[i].width);
    int st = i < 2 ? rt::formatReadText(text, fields[i].format, {ints[i]})
                   : rt::formatReadText(text, fields[i].format, {reals[i - 2]});
    if (st != rt::kOk) break;
  }
  a.VALIGN = ClampJustification(ints[0]);
  a.HALIGN = ClampJustification(ints[1]);
  // A factor divides the paper size: zero (a blank field) or less would give an endless window.
  a.VADJ = reals[0] > 0 ? reals[0] : 1.0f;
  a.HADJ = reals[1] > 0 ? reals[1] : 1.0f;
  a.VOFF = reals[2];
  a.HOFF = reals[3];
  return a;
}

void READALIGN(int& VALIGN, int& HALIGN, float& VADJ, float& HADJ, float& VOFF, float& HOFF, bool readOnly) {
  std::string path = AlignmentPath();
  PrintAlignment a;
  if (rt::pathExists(path)) {
    int unit = rt::firstFreeUnit();
    if (unit >= 0 && rt::openUnit(unit, path, rt::FileStatus::Old) == rt::kOk) {
      std::string line;
      if (rt::readLine(unit, line) == rt::kOk) a = ParseAlignmentLine(line);
      rt::closeUnit(unit);
    }
  }

  if (!readOnly) {
    kit::loadDialog(kAlignDialog);
    kit::selectDialog(kAlignDialog);
    kit::setRealRange(kVertAdjField, 0.9, 1.1);
    kit::setRealRange(kHorzAdjField, 0.9, 1.1);
    kit::selectListItem(kVertList, a.VALIGN);
    kit::selectListItem(kHorzList, a.HALIGN);
    kit::putReal(kVertAdjField, a.VADJ, "(F6.4)");
    kit::putReal(kHorzAdjField, a.HADJ, "(F6.4)");
    kit::putReal(kVertOffField, a.VOFF, common::rfmt(a.VOFF).view());
    kit::putReal(kHorzOffField, a.HOFF, common::rfmt(a.HOFF).view());
    kit::showDialog(kit::ShowModal, 50, 50, kOkButton);
    if (kit::dialogInfo(kit::InfoExitButton) == kOkButton) {
      a.VALIGN = kit::getListItem(kVertList);
      a.HALIGN = kit::getListItem(kHorzList);
      double v = 0;
      if (kit::getReal(kVertAdjField, v) && v > 0) a.VADJ = static_cast<float>(v);
      if (kit::getReal(kHorzAdjField, v) && v > 0) a.HADJ = static_cast<float>(v);
      if (kit::getReal(kVertOffField, v)) a.VOFF = static_cast<float>(v);
      if (kit::getReal(kHorzOffField, v)) a.HOFF = static_cast<float>(v);
    }
    kit::unloadDialog(kAlignDialog);
    a.VALIGN = ClampJustification(a.VALIGN);
    a.HALIGN = ClampJustification(a.HALIGN);
    int unit = rt::firstFreeUnit();
    if (unit >= 0 && rt::openUnit(unit, path, rt::FileStatus::Unknown) == rt::kOk) {
      rt::writeLine(unit, AlignmentLine(a));
      rt::closeUnit(unit);
    }
  }
  VALIGN = a.VALIGN;
  HALIGN = a.HALIGN;
  VADJ = a.VADJ;
  HADJ = a.HADJ;
  VOFF = a.VOFF;
  HOFF = a.HOFF;
}

void ScaleWindow(float& X1, float& X2, float& Y1, float& Y2, float S, float W, float H,
                 const PrintAlignment& a) {
  auto align = [S](float& lo, float& hi, float size, float adj, float off, int how) {
    switch (how) {
      case 1:
        hi = lo + S * size / adj;
        lo = lo - off;
        hi = hi - off;
        break;
      case 2: {
        float c = (lo + hi) * 0.5f - off;
        lo = c - 0.5f * S * size / adj;
        hi = c + 0.5f * S * size / adj;
        break;
      }
      case 3:
        lo = hi - S * size / adj;
        lo = lo + off;
        hi = hi + off;
        break;
      default:
        break;
    }
  };
  align(X1, X2, W, a.HADJ, a.HOFF, a.HALIGN);
  align(Y1, Y2, H, a.VADJ, a.VOFF, a.VALIGN);
}

PageArea FitPageArea(float X1, float X2, float Y1, float Y2, float p) {
  PageArea area;
  if (!(p > 0) || !(X2 - X1 > 0) || !(Y2 - Y1 > 0)) return area;
  float aspect = (X2 - X1) / (Y2 - Y1);
  if (aspect >= p) {
    float b = 0.5f * (1.0f - p / aspect);
    area.bottom = b;
    area.top = 1.0f - b;
  } else {
    float b = 0.5f * (1.0f - aspect / p);
    area.left = b;
    area.right = 1.0f - b;
  }
  return area;
}

void WidenFlatWindow(float& X1, float& X2, float& Y1, float& Y2) {
  float w = X2 - X1, h = Y2 - Y1;
  if (w > 0 && h > 0) return;
  float side = std::max(w, h);
  if (!(side > 0)) side = 1.0f;
  if (!(w > 0)) {
    float c = 0.5f * (X1 + X2);
    X1 = c - 0.5f * side;
    X2 = c + 0.5f * side;
  }
  if (!(h > 0)) {
    float c = 0.5f * (Y1 + Y2);
    Y1 = c - 0.5f * side;
    Y2 = c + 0.5f * side;
  }
}

void HCPLOT(float X1, float X2, float Y1, float Y2, int plot, bool toScale) {
  if (!common::HardcopyOptionsDialog()) return;

  DisplayList& d = gDisplayList;
  bool allPlots = true;
  if (d.NSECT > 1) {
    int answer = kit::messageBox(kit::BoxYesNoCancel, kit::IconQuestion,
                                 "There are multiple plots.  Press YES to print all.\r"
                                 "Press NO to print only the one currently displayed.\r"
                                 "Press CANCEL to abort.",
                                 "Plot Every Plot?", 1);
    if (answer == kit::AnswerYncCancel) return;
    allPlots = answer == kit::AnswerYes;
  }

  PageArea area;
  if (toScale) {
    float W = kit::hardcopyInfo(kit::HcPageWidth) / 72.0f;
    float H = kit::hardcopyInfo(kit::HcPageHeight) / 72.0f;
    PrintAlignment a;
    READALIGN(a.VALIGN, a.HALIGN, a.VADJ, a.HADJ, a.VOFF, a.HOFF, true);
    ScaleWindow(X1, X2, Y1, Y2, gPlotReaderState.SCOLD, W, H, a);
    WidenFlatWindow(X1, X2, Y1, Y2);
  } else {
    WidenFlatWindow(X1, X2, Y1, Y2);
    area = FitPageArea(X1, X2, Y1, Y2, kit::hardcopyInfo(kit::HcAspect) / 100.0f);
  }

  // The counts bound what GETVECT and GETPOLY hand out; each plot sets them to its own.
  const int keepVectors = d.NVECT, keepPolygons = d.NPOLY;
  // Whether plot k is printed; when it is, the counts are set to it.
  auto takePlot = [&](int k) {
    if (!allPlots && k != plot) return false;
    d.NVECT = d.IVLAST[k];
    d.NPOLY = d.IPGLAST[k];
    return true;
  };
  auto restore = [&] {
    d.NVECT = keepVectors;
    d.NPOLY = keepPolygons;
  };
  // What lies on the window's edges is printed (a line lying at or beyond an edge of the view
  // is left out, as on the screen): the plot's frame, when the window is the plot's extents.
  const float inf = std::numeric_limits<float>::infinity();
  const ViewWindow view{std::nextafter(X1, -inf), std::nextafter(Y1, -inf), std::nextafter(X2, inf),
                        std::nextafter(Y2, inf)};
  // A page that would hold nothing of the plots printed inside its edges (a scale that puts the
  // paper beside the plot, or on its corner, where only the frame runs along the page's edges)
  // is not printed without a word.
  const ViewWindow page{X1, Y1, X2, Y2};
  bool shows = false;
  for (int k = 1; k <= d.NSECT && k <= kMaxPlots && !shows; ++k) shows = takePlot(k) && PlotShowsIn(k, page);
  restore();
  if (!shows) {
    NothingOnThePage(X1, X2, Y1, Y2, toScale, allPlots && d.NSECT > 1);
    return;
  }

  if (!kit::beginHardcopy()) {
    PrintFailed();
    return;
  }
  for (int k = 1; k <= d.NSECT && k <= kMaxPlots; ++k) {
    if (!takePlot(k)) continue;
    kit::setDrawingArea(area.left, area.bottom, area.right, area.top);
    kit::setUserUnits(X1, X2, Y1, Y2);
    kit::setPlotMode('N');
    kit::clear();
    DrawPlotAll(k, view);
    kit::endPage();
  }
  restore();
  common::FinishHardcopy("MIRRANE: Print", kPrintError);
}

void SaveScreenBeforePrint() {
  // Nothing reads the picture: a file that cannot take it is told, and the print goes on.
  if (kit::saveImage("DEL.BMP")) return;
  const std::string why = kit::imageSaveError();
  kit::messageBox(kit::BoxOk, kit::IconExclamation,
                  "The screen could not be saved in DEL.BMP before the print." +
                      (why.empty() ? std::string() : "\rReason: " + why) + "\rFolder: " + kit::currentFolder(),
                  "MIRRANE: Save Image Error");
}

}  // namespace viewer
