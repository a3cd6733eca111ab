// The interactive plot window: the event loop with its keys, menu commands and mouse actions,
// drawing the display list one item per pass while no event waits.
#include "viewer/plotwindow.h"

#include <string>

#include "common/boxes.h"
#include "common/help.h"
#include "common/palette.h"
#include "common/ui.h"
#include "kit/dialog.h"
#include "kit/events.h"
#include "kit/graphics.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "runtime/freefmt.h"
#include "runtime/iostat.h"
#include "runtime/openfile.h"
#include "runtime/paths.h"
#include "runtime/units.h"
#include "viewer/displaylist.h"
#include "viewer/interpreter.h"
#include "viewer/navigation.h"
#include "viewer/output.h"
#include "viewer/plots.h"
#include "common/savedviews.h"
#include "viewer/screen.h"

namespace viewer {

namespace {

constexpr int kMenuId = 30001;
constexpr int kHelpDialog = 101;
constexpr int kHelpField = 1001;
constexpr int kBandPen = 5;

// Menu commands.
enum : int {
  kSelectNewPlot = 40652,
  kPrintFit = 40003,
  kAlignment = 40024,
  kPrintScale = 40013,
  kSaveImage = 40023,
  kConvert = 40027,
  kExit = 40004,
  kTextToggle = 40014,
  kZoomHome = 40005,
  kZoomIn = 40006,
  kZoomOut = 40007,
  kZoomPrevious = 40015,
  kPanLeft = 40009,
  kPanRight = 40010,
  kPanUp = 40011,
  kPanDown = 40012,
  kSaveView1 = 40019,
  kRetrieveView1 = 40020,
  kSaveView2 = 40021,
  kRetrieveView2 = 40022,
  kNextPlot = 40025,
  kPriorPlot = 40026,
  kBarPrevious = 40633,
  kBarNext = 40636,
  kBarIn = 40638,
  kBarOut = 40639,
  kBarLeft = 40640,
  kBarRight = 40641,
  kBarUp = 40642,
  kBarDown = 40643,
  kPopupHelp = 40016,
  kHtmlHelp = 40017,
};

struct WindowState {
  bool HOME = false, EXIT = false;
  int twoClick = 0;         // 0 none pending, 1 first click taken
  bool RIGHTCLICK = false;  // the pending action is the measuring line
  float XPOS = 0, YPOS = 0; // anchor
  float XOLD = 0, YOLD = 0; // moving corner
  float ARAT = 1.0f;        // last usable aspect ratio of the drawing area
  int lastResize = 1;
  std::string helpText;
};

WindowState gWin;

// What a handler asks the loop to do next.
enum class Next { Loop, Tail };

std::string BuildHelpText() {
  static const char* const kLines[] = {
      " F1 = Show Help",
      " F2 = Zoom Previous",
      " F3 = Toggle Text Off/On",
      " F5 = Save View 1",
      " F6 = Retrieve View 1",
      " F7 = Save View 2",
      " F8 = Retrieve View 2",
      " F9 = Send to Printer",
      " F10= Convert to DXF",
      "",
      " Shift-Fx = Toggle Merged Plot \"x\"",
      "",
      " Control-F1 = Turn on all Merged Plots",
      "",
      " Plus Key    = Next Plot",
      " Minus Key   = Previous Plot",
      " Up-Arrow    = Pan Up",
      " Down-Arrow  = Pan Down",
      " Right-Arrow = Pan Right",
      " Left-Arrow  = Pan Left",
      "",
      " CONTROL-X-Arrow = Bigger Pan",
      "",
      " Page-Up     = Zoom Out",
      " Page-Down   = Zoom In",
      "",
      " Home,F4     = Zoom To Original Size",
      " End         = Quit Program/Confirm",
      " Left Click - Left Click =",
      "    Custom Zoom",
      "",
      " Right Click - Right Click =",
      "    Show Distance and Azimuth/Dip",
  };
  std::string text;
  bool first = true;
  for (const char* line : kLines) {
    if (!first) text += "\r\n";
    text += line;
    first = false;
  }
  return text;
}

// The display-list extents as a view; an empty list (nothing stored) gives the unit square, so
// that the window always has a rectangle to show.
ViewWindow ListExtents() {
  const DisplayList& d = gDisplayList;
  if (!(d.PXMIN <= d.PXMAX) || !(d.PYMIN <= d.PYMAX)) return {0, 0, 1, 1};
  return {d.PXMIN, d.PYMIN, d.PXMAX, d.PYMAX};
}

void BuildPlotMenu() {
  const int nsect = gDisplayList.NSECT;
  if (nsect > 1) {
    const int n = nsect < kPlotMenuItems ? nsect : kPlotMenuItems;
    for (int k = 1; k <= n; ++k) {
      if (auto text = PlotMenuText(k)) kit::setMenuItemText(kPlotMenuBase + k, *text);
    }
  }
  for (int id = FirstUnusedPlotItem(nsect); id <= kPlotMenuBase + kPlotMenuItems; ++id)
    kit::deleteMenuItem(id);
}

// Queries the drawing area; a zero-size or minimised area keeps the last usable ratio.
void QueryAspect() {
  float a = AspectRatio(kit::windowInfo(kit::InfoAreaWidth), kit::windowInfo(kit::InfoAreaHeight));
  if (a > 0) gWin.ARAT = a;
}

void HomeFitView() {
  QueryAspect();
  HomeFit(gViewWindow, gWin.ARAT, gHomeExtents.PLTADJFACTOR);
  gWindowFlags.FIRSTVIEW = false;
  gWin.HOME = false;
  gWin.EXIT = false;
  ResetHistory(gViewHistory, gViewWindow);
}

void Redraw() { PrepareRedraw(gViewHistory); }

void Refuse() { kit::beep(); }

// The rubber band of the pending two-click action, drawn (and erased) in exclusive-or mode.
void DrawBand() {
  kit::setPlotMode('E');
  common::SelectPen(kBandPen);
  kit::setFillStyle(kit::FillOutline);
  if (gWin.RIGHTCLICK)
    kit::line(gWin.XPOS, gWin.YPOS, gWin.XOLD, gWin.YOLD);
  else
    kit::rectangle(gWin.XPOS, gWin.YPOS, gWin.XOLD, gWin.YOLD);
}

void EndBand() {
  gWin.twoClick = 0;
  DrawBand();
  kit::setPlotMode('N');
}

void ShowHelp() {
  if (!kit::loadDialog(kHelpDialog)) return;
  kit::putText(kHelpField, gWin.helpText);
  kit::showDialog(kit::ShowModeless, -1, -1, 1);
}

Next ToggleText() {
  gWindowFlags.TEXTOFF = !gWindowFlags.TEXTOFF;
  kit::setMenuItemChecked(kTextToggle, !gWindowFlags.TEXTOFF);
  return Next::Tail;
}

Next GoHome() {
  gViewWindow = ListExtents();
  gWin.HOME = true;
  return Next::Tail;
}

Next Pan(PanDir dir, float f) {
  PanView(gViewWindow, dir, f);
  return Next::Tail;
}

Next ZoomInBy(float f) {
  if (!ZoomIn(gViewWindow, f)) {
    Refuse();
    return Next::Loop;
  }
  return Next::Tail;
}

Next ZoomOutBy(float f) {
  ZoomOut(gViewWindow, f);
  return Next::Tail;
}

Next Previous() {
  if (!ZoomPrevious(gViewHistory, gViewWindow)) {
    Refuse();
    return Next::Loop;
  }
  return Next::Tail;
}

Next SaveViewAs(int which) {
  // A view that could not be written is refused like a missing one, so the user knows.
  if (!SaveView(SavedViewFile(which), gViewWindow)) Refuse();
  return Next::Loop;
}

Next RetrieveViewOf(int which) {
  if (RetrieveView(SavedViewFile(which), gViewWindow) != ViewFileStatus::Ok) {
    Refuse();
    return Next::Loop;
  }
  return Next::Tail;
}

Next StepPlot(bool next) {
  int& plot = gScreen.plot;
  bool moved = next ? NextPlot(plot, gDisplayList.NSECT) : PreviousPlot(plot);
  if (!moved) {
    common::ui::Beep();
    return Next::Loop;
  }
  return Next::Tail;
}

// The print window: NOELEV plots print the view; otherwise the unzoomed home view prints
// `home` (the home extents for F9, the display-list extents for the menu), else the view.
Next Print(bool toScale, bool homeExtents) {
  const ViewWindow& v = gViewWindow;
  float X1 = v.ViewXMin, X2 = v.ViewXMax, Y1 = v.ViewYMin, Y2 = v.ViewYMax;
  if (!gScreen.geometry.NOELEV && IsHomeView(v, gHomeExtents)) {
    if (homeExtents) {
      X1 = gHomeExtents.XLO, X2 = gHomeExtents.XHI, Y1 = gHomeExtents.YLO, Y2 = gHomeExtents.YHI;
    } else {
      // The display-list extents without the home margin: a print to scale starts at the plot's
      // own left and bottom edges.
      const DisplayList& d = gDisplayList;
      X1 = d.PXMIN, X2 = d.PXMAX, Y1 = d.PYMIN, Y2 = d.PYMAX;
    }
  }
  HCPLOT(X1, X2, Y1, Y2, gScreen.plot, toScale);
  return Next::Tail;
}

Next ConfirmExit() {
  kit::beep();
  int answer = kit::messageBox(kit::BoxOkCancel, kit::IconQuestion, "Please Press OK to End", "Confirm EXIT", 1);
  if (answer != kit::AnswerOk) return Next::Loop;
  gWin.EXIT = true;
  return Next::Tail;
}

Next OnKey(int code) {
  using namespace kit::key;
  switch (code) {
    case Up: return Pan(PanDir::Up, PANFACT[0]);
    case Down: return Pan(PanDir::Down, PANFACT[0]);
    case Right: return Pan(PanDir::Right, PANFACT[0]);
    case Left: return Pan(PanDir::Left, PANFACT[0]);
    case CtrlUp: return Pan(PanDir::Up, PANFACT[2]);
    case CtrlDown: return Pan(PanDir::Down, PANFACT[2]);
    case CtrlRight: return Pan(PanDir::Right, PANFACT[2]);
    case CtrlLeft: return Pan(PanDir::Left, PANFACT[2]);
    case PageUp: return ZoomOutBy(ZMOUTFACT[0]);
    case PageDown: return ZoomInBy(ZMINFACT[0]);
    case Home:
    case F1 + 3:  // F4
      return GoHome();
    case End: return ConfirmExit();
    case KPMinus: return StepPlot(false);
    case KPPlus: return StepPlot(true);
    case F1: ShowHelp(); return Next::Loop;
    case F1 + 1: return Previous();
    case F1 + 2: return ToggleText();
    case F1 + 4: return SaveViewAs(1);
    case F1 + 5: return RetrieveViewOf(1);
    case F1 + 6: return SaveViewAs(2);
    case F1 + 7: return RetrieveViewOf(2);
    case F1 + 8:  // F9: the screen as it stands, then the print to fit
      SaveScreenBeforePrint();
      return Print(false, true);
    case CtrlF1: AllMergedOn(); return Next::Tail;
    case Esc:
      if (gWin.twoClick != 0) EndBand();
      return Next::Loop;
    default:
      if (code >= ShiftF1 && code <= ShiftF1 + 11) {
        ToggleMerged(code - 320);
        return Next::Tail;
      }
      return Next::Loop;
  }
}

Next OnCommand(int id) {
  switch (id) {
    case kSelectNewPlot:
      gWindowFlags.NEWPLOT = true;
      gWin.EXIT = true;
      return Next::Tail;
    case kPrintFit: return Print(false, false);
    case kAlignment: {
      int va = 1, ha = 1;
      float vadj = 1, hadj = 1, voff = 0, hoff = 0;
      READALIGN(va, ha, vadj, hadj, voff, hoff, false);
      return Next::Loop;
    }
    case kPrintScale: return Print(true, false);
    case kSaveImage: SaveImageAsBitmap(); return Next::Loop;
    case kConvert: ConvertCurrentPlot(gScreen.plot); return Next::Loop;
    case kExit: gWin.EXIT = true; return Next::Tail;
    case kTextToggle: return ToggleText();
    case kZoomHome: return GoHome();
    case kZoomIn:
    case kBarIn: return ZoomInBy(ZMINFACT[1]);
    case kZoomOut:
    case kBarOut: return ZoomOutBy(ZMOUTFACT[1]);
    case kZoomPrevious: return Previous();
    case kPanLeft:
    case kBarLeft: return Pan(PanDir::Left, PANFACT[1]);
    case kPanRight:
    case kBarRight: return Pan(PanDir::Right, PANFACT[1]);
    case kPanUp:
    case kBarUp: return Pan(PanDir::Up, PANFACT[1]);
    case kPanDown:
    case kBarDown: return Pan(PanDir::Down, PANFACT[1]);
    case kSaveView1: return SaveViewAs(1);
    case kRetrieveView1: return RetrieveViewOf(1);
    case kSaveView2: return SaveViewAs(2);
    case kRetrieveView2: return RetrieveViewOf(2);
    case kNextPlot:
    case kBarNext: return StepPlot(true);
    case kBarPrevious: return StepPlot(false);
    case kPriorPlot: return Next::Loop;
    case kPopupHelp: ShowHelp(); return Next::Loop;
    case kHtmlHelp: common::HELPEDIT("MIRRANE", "QV"); return Next::Loop;
    default:
      if (id > kPlotMenuBase && id <= kPlotMenuBase + kPlotMenuItems) {
        int k = id - kPlotMenuBase;
        if (k > gDisplayList.NSECT) return Next::Loop;
        gScreen.plot = k;
        return Next::Tail;
      }
      return Next::Loop;
  }
}

Next OnPushButton(const kit::Event& e) {
  if (e.dialog == kHelpDialog) {
    if (e.value1 == 1 || e.value1 == 2) {
      kit::hideDialog(kHelpDialog);
      return Next::Tail;
    }
    return Next::Loop;
  }
  if (e.value1 == 1) return Next::Tail;
  if (e.value1 == 2) {
    gWin.EXIT = true;
    return Next::Tail;
  }
  return Next::Loop;
}

Next OnMouseDown(const kit::Event& e) {
  const float x = float(e.ux), y = float(e.uy);
  const int button = e.value1;
  if (button == 4) return Pan(PanDir::Up, PANFACT[0]);
  if (button == 5) return Pan(PanDir::Down, PANFACT[0]);
  if (gWin.twoClick == 0) {
    if (button != 1 && button != 3) return Next::Loop;
    gWin.RIGHTCLICK = button == 3;
    gWin.XPOS = gWin.XOLD = x;
    gWin.YPOS = gWin.YOLD = y;
    DrawBand();
    gWin.twoClick = 1;
    return Next::Loop;
  }
  // The second click ends the action of the first click's kind, at the moving corner.
  EndBand();
  if (!gWin.RIGHTCLICK) {
    float X0 = gWin.XPOS, Y0 = gWin.YPOS, X1 = gWin.XOLD, Y1 = gWin.YOLD;
    const ViewWindow& v = gViewWindow;
    bool widened = false;
    ZOOMRECT(v.ViewXMin, v.ViewYMin, v.ViewXMax, v.ViewYMax, X0, Y0, X1, Y1,
             ZoomMinSize(gScreen.lastPolygon > 0), widened);
    if (widened) {
      kit::beep();
      kit::messageBox(kit::BoxOkCancel, kit::IconQuestion, "WARNING: Cannot Zoom any smaller with mouse!",
                      "Zoom Warning", 1);
    }
    gViewWindow = {X0, Y0, X1, Y1};
    return Next::Tail;
  }
  const ReadoutGeometry& g = gScreen.geometry;
  bool ok = true;
  std::string text = FinalMeasure(gWin.XOLD - gWin.XPOS, gWin.YOLD - gWin.YPOS, g.PLANPLOT, g.NOELEV,
                                  g.CORNLL[0], g.CORNLL[1], ok);
  if (ok)
    kit::setStatusText(7, text);
  else
    common::ERRORBOX(" WARNING: Bad Variogram COORDS!");
  return Next::Loop;
}

void OnMouseMove(const kit::Event& e) {
  const float x = float(e.ux), y = float(e.uy);
  if (gWin.twoClick != 0) {
    DrawBand();  // erases the band where it was
    gWin.XOLD = x;
    gWin.YOLD = y;
    DrawBand();
    const ReadoutGeometry& g = gScreen.geometry;
    if (gWin.RIGHTCLICK && !g.NOELEV)
      kit::setStatusText(7, RunningMeasure(gWin.XOLD - gWin.XPOS, gWin.YOLD - gWin.YPOS, g.PLANPLOT));
  }
  CursorReadout(e.ux, e.uy, false);
}

Next OnResize(const kit::Event& e) {
  gWin.HOME = true;
  // The home view is fitted again from the plot's extents, so that it stays the home view of
  // the new shape; refitting the view itself would widen it by the margin at every resize (the
  // window's layout settling as it opens gives two).
  if (gWin.lastResize < 0 || IsHomeView(gViewWindow, gHomeExtents)) gViewWindow = ListExtents();
  gWin.lastResize = e.value1;
  return Next::Tail;
}

// Leaving: the display-list work files go, and "PREVIEW.FLG" records whether text was shown.
void Leave() {
  if (gWin.twoClick != 0) EndBand();
  kit::setPlotMode('N');
  DeleteWorkFiles();
  // With text off the flag file is removed: when there is none, nothing is made to be removed.
  if (gWindowFlags.TEXTOFF && !rt::pathExists("PREVIEW.FLG")) return;
  int unit = rt::firstFreeUnit(10);
  if (unit < 0) return;
  if (rt::openUnit(unit, "PREVIEW.FLG", rt::FileStatus::Unknown) != rt::kOk) {
    // No file in its place (a FIFO, a device, a folder) is left as it is, and said.
    if (const std::string what = rt::notAFile(rt::resolveExisting("PREVIEW.FLG")); !what.empty())
      kit::messageBox(kit::BoxOk, kit::IconExclamation,
                      "The flag file PREVIEW.FLG cannot be written (" + what + ", in the folder " +
                          rt::folderOf("PREVIEW.FLG") + "): whether text was shown is not recorded.",
                      "PLOT FILE Error", 1);
    return;
  }
  if (!gWindowFlags.TEXTOFF) {
    rt::writeLine(unit, rt::writeFree({"Preview Off Flag"}));
    rt::closeUnit(unit);
  } else {
    rt::closeUnit(unit, true);
  }
}

}  // namespace

void DISPLAYIT() {
  gWin = WindowState{};
  gWin.helpText = BuildHelpText();
  gWindowFlags.NEWPLOT = false;
  gScreen = ScreenState{};
  gScreen.plot = 1;
  gViewHistory = ViewHistory{};
  LoadReadoutGeometry();

  BuildPlotMenu();
  kit::setMenuItemChecked(kTextToggle, !gWindowFlags.TEXTOFF);
  QueryAspect();
  gHomeExtents.PLTADJFACTOR = HomeMargin(gScreen.geometry.NOELEV);
  if (gWindowFlags.FIRSTVIEW) {
    gViewWindow = ListExtents();
    SetHomeExtents(gHomeExtents, gViewWindow.ViewXMin, gViewWindow.ViewXMax, gViewWindow.ViewYMin,
                   gViewWindow.ViewYMax, gHomeExtents.PLTADJFACTOR);
  }
  kit::setCursor(kit::CursorArrow);
  HomeFitView();
  Redraw();

  for (;;) {
    kit::Event e;
    bool got = kit::nextEvent(e);
    // Nothing to draw (or a band pending, which stops the drawing): wait instead of spinning.
    if (!got && (!gScreen.itemsLeft() || gWin.twoClick != 0)) {
      kit::waitEvent(e);
      got = true;
    }
    Next next = Next::Loop;
    switch (got ? e.kind : kit::NoEvent) {
      case kit::KeyPress: next = OnKey(e.value1); break;
      case kit::Command: next = OnCommand(e.value1); break;
      case kit::PushButton: next = OnPushButton(e); break;
      case kit::MouseDown:
        gScreen.mouseX = e.ux;
        gScreen.mouseY = e.uy;
        next = OnMouseDown(e);
        break;
      case kit::MouseMove:
        gScreen.mouseX = e.ux;
        gScreen.mouseY = e.uy;
        OnMouseMove(e);
        break;
      case kit::Redraw: next = Next::Tail; break;
      case kit::Resize: next = OnResize(e); break;
      case kit::CloseRequest:
        gWin.EXIT = true;
        next = Next::Tail;
        break;
      case kit::FramePress: break;
      default:
        if (gWin.twoClick == 0) DrawOneItem();
        break;
    }
    if (next != Next::Tail) continue;
    if (gWin.HOME) {
      HomeFitView();
      Redraw();
    } else if (gWin.EXIT) {
      Leave();
      return;
    } else {
      Redraw();
    }
  }
}

}  // namespace viewer
