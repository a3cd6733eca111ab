#include "editor/commandloop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/mapcoord.h"
#include "common/palette.h"
#include "common/projectctl.h"
#include "common/savedviews.h"
#include "common/ui.h"
#include "editor/audit.h"
#include "editor/commands.h"
#include "editor/digcommand.h"
#include "editor/dispatch.h"
#include "editor/draw.h"
#include "editor/answerset.h"
#include "editor/mainprogram.h"
#include "editor/redraw.h"
#include "editor/seams.h"
#include "editor/tracename.h"
#include "editor/sectionorder.h"
#include "editor/sessionend.h"
#include "editor/viewcalls.h"
#include "kit/events.h"
#include "kit/graphics.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "runtime/fmt.h"

namespace editor {

float ZoomInFactor(int ZoomFact) { return ZoomInStep[static_cast<std::size_t>(std::clamp(ZoomFact, 1, 3) - 1)]; }
float ZoomOutFactor(int ZoomFact) { return ZoomOutStep[static_cast<std::size_t>(std::clamp(ZoomFact, 1, 3) - 1)]; }

void FitView(common::ViewWindow& v, int W, int H, float aspectFactor, float margin) {
  // A ratio of 0, negative or not finite (no area, a factor read unchecked) keeps the view's
  // own shape in HomeFit.
  common::HomeFit(v, common::AspectRatio(W, H) * aspectFactor, margin);
}

void MenuToggle(int& Flag, int Item) {
  Flag = Flag == 0 ? 1 : 0;
  kit::setMenuItemChecked(Item, Flag != 0);
}

namespace {

// The home limits (xmin, xmax, ymin, ymax) as a view.
common::ViewWindow HomeView() {
  const auto& h = gSession.HomeLimits;
  return {h[0], h[2], h[1], h[3]};
}

constexpr int kTabletWaitMs = 15;  // between polls of the tablet once everything is drawn
constexpr std::string_view kTabletNotSetUp =
    "Tablet not set up for this map: Settings > Redo Digitizer Setup";

enum class Outcome { Nothing, Token, ViewChange };

class Loop {
 public:
  explicit Loop(bool& save) : save_(save) {}
  void run();

 private:
  CommandState& cs_ = gCommandState;
  bool& save_;
  bool refit_ = false;
  float margin_ = 0;
  int resizeValue_ = 1;
  bool drawn_ = false;  // the redraw has nothing left to draw
  // The last fit, and whether it fitted the home limits: a resize that finds that view untouched
  // fits the home limits again, so that the margin is added once and not at every resize.
  common::ViewWindow fitted_{};
  bool homeFitted_ = false;
  bool bullsFirst_ = true, tabletFirst_ = true;
  float bullsX_ = 0, bullsY_ = 0, tabletX_ = 0, tabletY_ = 0;

  bool idle() const { return cs_.CurCommand == "NONE"; }
  void fit();
  void startRedraw();
  void step();
  Outcome token(const char* t) {
    cs_.InToken = t;
    return Outcome::Token;
  }
  void handleToken();
  Outcome event(const kit::Event& e);
  Outcome key(int code);
  Outcome keypadMove(bool behind);
  Outcome menu(int id);
  Outcome nameItem(int id);
  Outcome mouseDown(const kit::Event& e);
  void mouseMove(const kit::Event& e);
  void bullseye(float x, float y);  // the circles of the bullseye cursor, exclusive or
  void tabletPoint();
  Outcome restoreView(int which);
  // The session ends (the requests of sessionend.h decided it).
  Outcome end(bool save) {
    save_ = save_ || save;
    gLoopFlags.DoneFlag = 1;
    return Outcome::ViewChange;
  }
};

void Loop::fit() {
  kit::setCursor(kit::CursorCross);
  homeFitted_ = gViewWindow == HomeView();
  FitView(gViewWindow, kit::windowInfo(kit::InfoAreaWidth), kit::windowInfo(kit::InfoAreaHeight),
          gAnswerSet.AspectFactor, margin_);
  fitted_ = gViewWindow;
  common::ResetHistory(gViewHistory, gViewWindow);
  gLoopFlags.DoneFlag = 0;
  refit_ = false;
}

void Loop::startRedraw() {
  RedrawStart();
  drawn_ = false;
  bullsFirst_ = tabletFirst_ = true;
  gRubberDrawn = false;  // the redraw cleared the screen
}

void Loop::step() {
  drawn_ = RedrawStep();
  if (drawn_ && (gAnswerSet.DigitizerInUse == 1)) tabletPoint();
}

void Loop::handleToken() {
  if (HandleToken()) startRedraw();
}

void Loop::run() {
  save_ = false;
  cs_.CurCommand = "NONE";
  kit::setStatusText(1, kNoCommand);
  cs_.ZoomCorners = 0;
  cs_.ZoomActive = 0;
  cs_.RubberActive = 0;
  cs_.RubberShown = true;
  // No input is carried over from the previous session's map.
  gDigitizedPoints.NDig = 0;
  DropPicks();
  MenuRefresh();
  kit::setDrawingArea(0, 0, 1, 1);
  if (gSession.FirstView) {
    gViewWindow = HomeView();
    gSession.FirstView = false;
    margin_ = 0.00125f;
  } else {
    margin_ = 0;
  }
  resizeValue_ = 1;
  fit();
  startRedraw();
  for (;;) {
    kit::Event e;
    if (!drawn_) kit::nextEvent(e);
    else if (gAnswerSet.DigitizerInUse == 1) kit::waitEvent(e, kTabletWaitMs);
    else kit::waitEvent(e);
    if (cs_.CurCommand == "FINISH") cs_.CurCommand = "NONE";
    Outcome o = event(e);
    if (o == Outcome::Token) handleToken();
    if (o != Outcome::ViewChange) continue;
    if (refit_) {
      fit();
      startRedraw();
    } else if (gLoopFlags.DoneFlag) {
      return;
    } else {
      startRedraw();
    }
  }
}

Outcome Loop::event(const kit::Event& e) {
  // An event of a child window (a text viewer) is that window's: its close box or Esc closes it,
  // and nothing of it reaches the map (a close request is the main window's only when it came
  // from there).
  if (e.window != 0) {
    if (e.kind == kit::CloseRequest || (e.kind == kit::KeyPress && e.value1 == kit::key::Esc))
      kit::closeChildWindow(e.window);
    return Outcome::Nothing;
  }
  switch (e.kind) {
    case kit::KeyPress: return key(e.value1);
    case kit::Command: return menu(e.value1);
    case kit::PushButton:
      if (e.value1 == 1) {
        gLoopFlags.CancelFlag = 1;
        return Outcome::ViewChange;
      }
      if (e.value1 == 2) return ConfirmClose() ? end(false) : Outcome::Nothing;
      return Outcome::Nothing;
    case kit::MouseDown: return mouseDown(e);
    case kit::MouseMove: mouseMove(e); return Outcome::Nothing;
    case kit::Redraw: return Outcome::ViewChange;
    case kit::Resize:
      if (resizeValue_ < 0 || (homeFitted_ && gViewWindow == fitted_)) gViewWindow = HomeView();
      resizeValue_ = e.value1;
      refit_ = true;
      return Outcome::ViewChange;
    case kit::CloseRequest: return CloseRequest() ? end(false) : Outcome::Nothing;
    case kit::FramePress: return Outcome::Nothing;
    default:  // no event, mouse up, field or tab changes: one step of the redraw
      step();
      return Outcome::Nothing;
  }
}

Outcome Loop::key(int code) {
  namespace k = kit::key;
  const float pan = gAnswerSet.PanFact * 0.01f;
  switch (code) {
    case k::Up: PANVIEW("Up", pan); return Outcome::ViewChange;
    case k::Down: PANVIEW("Down", pan); return Outcome::ViewChange;
    case k::Right: PANVIEW("Right", pan); return Outcome::ViewChange;
    case k::Left: PANVIEW("Left", pan); return Outcome::ViewChange;
    case k::PageUp: ZoomView("Out", ZoomOutFactor(gAnswerSet.ZoomFact)); return Outcome::ViewChange;
    case k::PageDown: ZoomView("In", ZoomInFactor(gAnswerSet.ZoomFact)); return Outcome::ViewChange;
    case k::CtrlUp: PANVIEW("Up", 0.8f); return Outcome::ViewChange;
    case k::CtrlDown: PANVIEW("Down", 0.8f); return Outcome::ViewChange;
    case k::CtrlRight: PANVIEW("Right", 0.8f); return Outcome::ViewChange;
    case k::CtrlLeft: PANVIEW("Left", 0.8f); return Outcome::ViewChange;
    case k::Home:
    case k::F1 + 3:
      gViewWindow = HomeView();
      refit_ = true;
      return Outcome::ViewChange;
    case k::End: return token("END");
    case k::Delete:
    case k::Del: return token("DELETE");
    case k::KPMinus: return keypadMove(true);
    case k::KPPlus: return keypadMove(false);
    case k::KPMultiply: return token("CLOSE");
    case k::F1: return token("FINISH");
    case k::F1 + 1:
      if (!common::ZoomPrevious(gViewHistory, gViewWindow)) {
        kit::beep();
        return Outcome::Nothing;
      }
      return Outcome::ViewChange;
    case k::F1 + 2:
      gSession.PlotText = !gSession.PlotText;
      kit::setMenuItemChecked(40115, !gSession.PlotText);
      return Outcome::ViewChange;
    case k::F1 + 4: common::SaveView(common::SavedViewFile(1), gViewWindow); return Outcome::Nothing;
    case k::F1 + 5: return restoreView(1);
    case k::F1 + 6: common::SaveView(common::SavedViewFile(2), gViewWindow); return Outcome::Nothing;
    case k::F1 + 7: return restoreView(2);
    case k::F1 + 8: {
      const common::ViewWindow& v = gViewWindow;
      HCPLOT(v.ViewXMin, v.ViewXMax, v.ViewYMin, v.ViewYMax);
      refit_ = true;
      return Outcome::ViewChange;
    }
    case k::Esc:
      if (!idle()) return token("CANCEL");
      common::ui::Beep();
      return Outcome::Nothing;
    default:
      if (code >= k::KP0 + 1 && code <= k::KP0 + 9) {
        gAnswerSet.ExpandCount = code - k::KP0;
        ExpandStatus();
      }
      return Outcome::Nothing;
  }
}

Outcome Loop::restoreView(int which) {
  // A missing file, or one that does not hold a usable view, leaves the view as it is.
  if (common::RetrieveView(common::SavedViewFile(which), gViewWindow) != common::ViewFileStatus::Ok) {
    kit::beep();
    return Outcome::Nothing;
  }
  return Outcome::ViewChange;
}

Outcome Loop::keypadMove(bool behind) {
  if (cs_.PitMode) {
    if (idle()) {
      bool changed = false;
      if (behind) BenchDown(changed);
      else BenchUp(changed);
      return changed ? Outcome::ViewChange : Outcome::Nothing;
    }
    if (gAnswerSet.SingleLevelView == 1) return token("FINISH");
    kit::beep();
    return Outcome::Nothing;
  }
  return NeighbourMove(!behind, true) ? end(true) : Outcome::Nothing;
}

// Identifiers whose menus are taken away in tie mode but that an accelerator still reaches;
// toolbar 30103 keeps those it carries.
bool RemovedInTieMode(int id) {
  static constexpr int kTieToolbar[] = {40011, 40081, 40119, 40107, 40133, 40130, 40109, 40049, 40134, 40135, 40136};
  for (int t : kTieToolbar)
    if (id == t) return false;
  // The sub-menus Location, Polyline, Edit, Background, Expand, Phases, Blocks, Reserves, Dumps
  // and the single items the menu of tie mode drops.
  static constexpr int kRemoved[] = {
      40058, 40070, 40106, 40197, 40071, 40072, 40073, 40050, 40037, 40097, 40116, 40023, 40027, 40077, 40029,
      40016, 40076, 40198, 40038, 40121, 40081, 40041, 40096, 40042, 40043, 40044, 40091, 40003, 40120, 40087,
      40090, 40036, 40119, 40107, 40111, 40085, 40115, 40006, 40015, 40007, 40054, 40008, 40123, 40009, 40045,
      40046, 40002, 40004, 40005, 40089, 40052, 40039, 40053, 40056, 40078, 40079, 40083, 40100, 40108, 40093,
      40034};
  for (int r : kRemoved)
    if (id == r) return true;
  return (id >= 40200 && id <= 40399);
}

Outcome Loop::menu(int id) {
  if (id < 40002 || id > 40399) return Outcome::Nothing;
  if (cs_.TieMode && RemovedInTieMode(id)) {
    kit::beep();
    return Outcome::Nothing;
  }
  if (id >= 40200) return nameItem(id);
  switch (id) {
    case 40002: return token("GRABPHASE");
    case 40003: return token("CYCLEDEL");
    case 40006: gPitWork.ExpandDir = 1; return token("EXPANDUP");
    case 40011:
      // The tie database is open only in tie mode.
      if (!cs_.TieMode) {
        kit::beep();
        return Outcome::Nothing;
      }
      return token("TIELINE");
    case 40015: gPitWork.ExpandDir = 2; return token("EXPANDDOWN");
    case 40016: return token("EXTEND");
    case 40023: return token("MARKCREST");
    case 40027: return token("MARKMID");
    case 40028: return token("ZOOMDISP");
    case 40029: return token("UNMARK");
    case 40036: return token("SHOWDIST");
    case 40037: return token("LASTLENGTH");
    case 40038: return token("FLIPPOLY");
    case 40040: return token("LEVELTRC");
    case 40041: return token("RENAMEPOLY");
    case 40042: return token("CLOSEMOV");
    case 40043: return token("JOINPOLY");
    case 40044: return token("MESH");
    case 40048:
    case 40052: return token("RESERVE");
    case 40056: return token("VOLUME");
    case 40058: return token("LOCATION");
    case 40070: return token("POLYLINE");
    case 40077: return token("MARKRAMP");
    case 40081: return token(cs_.TieMode ? "DELTIE" : "DELETE");
    case 40087: return token("UNDOIT");
    case 40090: return token("IDENT");
    case 40091: return token("SWBACK");
    case 40096: return token("RENAMELOC");
    case 40097: return token("ARC180");
    case 40106:
    case 40127: return token("END");
    case 40107:
      if (!idle()) return token("CANCEL");
      common::ui::Beep();
      return Outcome::Nothing;
    case 40119: return token("FINISH");
    case 40120: return token("NEWPICK");
    case 40121: return token("SPLIT");
    case 40138: return token("ADDDXF");
    case 40197: return token("CLOSE");
    case 40198: return token("REPLACE");
    case 40032: return ExitSaveRequest() ? end(true) : Outcome::Nothing;
    case 40030: return ExitNoSaveRequest() ? end(false) : Outcome::ViewChange;
    case 40133:
    case 40130: return NeighbourMove(id == 40130, false) ? end(true) : Outcome::Nothing;
    // The view items act as their keys.
    case 40020: return Outcome::ViewChange;
    case 40021: return key(kit::key::PageDown);
    case 40022: return key(kit::key::PageUp);
    case 40024: return key(kit::key::Right);
    case 40025: return key(kit::key::Left);
    case 40026: return key(kit::key::Up);
    case 40047: return key(kit::key::Down);
    case 40055: return key(kit::key::CtrlRight);
    case 40074: return key(kit::key::CtrlLeft);
    case 40075: return key(kit::key::CtrlUp);
    case 40080: return key(kit::key::CtrlDown);
    case 40098: return key(kit::key::F1 + 8);
    case 40113: return key(kit::key::Home);
    case 40115: return key(kit::key::F1 + 2);
    case 40140: return key(kit::key::F1 + 4);
    case 40142: return key(kit::key::F1 + 5);
    case 40141: return key(kit::key::F1 + 6);
    case 40143: return key(kit::key::F1 + 7);
    case 40078:
      MenuToggle(gAnswerSet.Bullseye, 40078);
      // Switched off: the circles on the screen are taken away; no redraw.
      if (gAnswerSet.Bullseye == 0 && !bullsFirst_) {
        bullseye(bullsX_, bullsY_);
        bullsFirst_ = true;
      }
      return Outcome::Nothing;
    default:
      switch (MenuItem(id)) {
        case ItemResult::Nothing: return Outcome::Nothing;
        case ItemResult::Refit: refit_ = true; return Outcome::ViewChange;
        case ItemResult::Redraw: return Outcome::ViewChange;
      }
      return Outcome::Nothing;
  }
}

// The location names 40200 to 40299 and the trace names 40300 to 40399 of the current layer.
Outcome Loop::nameItem(int id) {
  const bool location = id < 40300;
  if (!ChooseLayerName(location, id - (location ? 40199 : 40299))) return Outcome::Nothing;
  return location ? token("LOCNAM") : Outcome::Nothing;
}

// A point that no map coordinate can hold (typed into a playback or far beyond the map) is not
// taken: it would be stored as an infinite coordinate.
Outcome Loop::mouseDown(const kit::Event& e) {
  // The wheel (buttons 4 and 5) pans and takes no point.
  if (e.value1 != 4 && e.value1 != 5 && !common::ViewPointFits(e.ux, e.uy)) {
    PointNotTaken(e.ux, e.uy);
    return Outcome::Nothing;
  }
  cs_.MouseButton = e.value1;
  cs_.PointX = static_cast<float>(e.ux);
  cs_.PointY = static_cast<float>(e.uy);
  const float pan = gAnswerSet.PanFact * 0.01f;
  switch (e.value1) {
    case 1: return token("XYPOINT");
    case 4: PANVIEW("Up", pan); return Outcome::ViewChange;
    case 5: PANVIEW("Down", pan); return Outcome::ViewChange;
    default:
      if (idle()) return token("ZOOMDISPRC");
      cs_.InToken = cs_.NextToken;
      if (cs_.InToken == "RIGHTCLICKMENU") {
        if (cs_.CurCommand == "LOCATION" || cs_.CurCommand == "RENAMELOC") kit::popupMenu(30002, e.x, e.y);
        else if (cs_.CurCommand == "RENAMEPOLY") kit::popupMenu(30003, e.x, e.y);
      }
      return Outcome::Token;
  }
}

void Loop::mouseMove(const kit::Event& e) {
  const float mx = static_cast<float>(e.ux), my = static_cast<float>(e.uy);
  if (cs_.ZoomActive == 1) {
    kit::savePen();
    kit::setFillStyle(kit::FillOutline);
    common::SelectPen(5);
    kit::setPlotMode('E');
    kit::rectangle(cs_.ZoomX0, cs_.ZoomY0, cs_.ZoomX1, cs_.ZoomY1);
    cs_.ZoomX1 = mx;
    cs_.ZoomY1 = my;
    kit::rectangle(cs_.ZoomX0, cs_.ZoomY0, cs_.ZoomX1, cs_.ZoomY1);
    kit::restorePen();
  }
  if (cs_.RubberActive == 1) {
    kit::savePen();
    common::SelectPen(gAnswerSet.ColorRubberBand);
    kit::setPlotMode('E');
    if (gRubberDrawn) kit::line(cs_.RubberX0, cs_.RubberY0, cs_.RubberX1, cs_.RubberY1);
    cs_.RubberX1 = mx;
    cs_.RubberY1 = my;
    gRubberDrawn = cs_.RubberShown;
    if (cs_.RubberShown) kit::line(cs_.RubberX0, cs_.RubberY0, cs_.RubberX1, cs_.RubberY1);
    kit::restorePen();
    if ((gAnswerSet.ShowDistance == 1) && gRunLength.RunLengthOn) {
      float d = std::hypot(cs_.RubberX1 - cs_.RubberX0, cs_.RubberY1 - cs_.RubberY0) + gRunLength.RunLength;
      kit::setStatusText(1, rt::format("('DIST: ',F12.1)", {d}));
    }
  }
  if (RedrawLayersDone() && (gAnswerSet.Bullseye == 1)) {
    if (!bullsFirst_) bullseye(bullsX_, bullsY_);
    bullseye(mx, my);
    bullsX_ = mx;
    bullsY_ = my;
    bullsFirst_ = false;
  }
  CursorReadout(e);
}

void Loop::bullseye(float x, float y) {
  kit::savePen();
  common::SelectPen(5);
  kit::setPlotMode('E');
  kit::setFillStyle(kit::FillOutline);
  if (gAnswerSet.BullsRadius1 > 0 && (gAnswerSet.BullsOn1 == 1)) kit::circle(x, y, gAnswerSet.BullsRadius1);
  if (gAnswerSet.BullsRadius2 > 0 && (gAnswerSet.BullsOn2 == 1)) kit::circle(x, y, gAnswerSet.BullsRadius2);
  kit::restorePen();
}

void Loop::tabletPoint() {
  int X = 0, Y = 0, button = 0;
  bool noPoint = true;
  TabletPoint(X, Y, button, noPoint);
  if (noPoint) return;
  if (!TableFitted()) {
    // Without a set-up made for this map the counts give no map point: nothing is taken, and a
    // press says why.
    if (button != 0) {
      common::ui::Beep();
      kit::setStatusText(1, kTabletNotSetUp);
    }
    return;
  }
  double wx = 0, wy = 0;
  TabletToMap(static_cast<float>(X), static_cast<float>(Y), wx, wy);
  const int type = common::gMapGeometry.CurMapType;
  // A set-up far from the map can place a tablet point beyond any map coordinate.
  if (!common::WorldFits(wx, type, true) || !common::WorldFits(wy, type, false)) {
    if (button != 0) PointNotTaken(wx, wy);
    return;
  }
  float px = common::XLOCAL(wx, type), py = common::YLOCAL(wy, type);
  if (type == 2 || type == 5) px = -px;
  common::PlanToView(px, py);  // plan maps of a rotated project are shown turned
  if (!common::ViewPointFits(px, py)) {
    if (button != 0) PointNotTaken(wx, wy);
    return;
  }
  bool tokenReady = false;
  if (button != 0) {
    cs_.PointX = px;
    cs_.PointY = py;
    int ready = 0, redraw = 0;
    Digcommand(button, X, Y, ready, redraw);
    tokenReady = ready != 0;
    if (tokenReady && cs_.InToken == "XYPOINTDIG") {
      cs_.RubberShown = false;
      AuditDig(cs_.PointX, cs_.PointY);
    }
    if (redraw != 0) {
      startRedraw();
      return;
    }
  }
  kit::savePen();
  common::SelectPen(5);
  kit::setPlotMode('E');
  if (!tabletFirst_) kit::marker(tabletX_, tabletY_, 1);
  kit::marker(px, py, 1);
  tabletX_ = px;
  tabletY_ = py;
  kit::restorePen();
  tabletFirst_ = false;
  if (tokenReady) handleToken();
}

}  // namespace

void PointNotTaken(double x, double y) {
  char at[64];
  std::snprintf(at, sizeof at, "(%.7g, %.7g)", x, y);
  kit::messageBox(kit::BoxOk, kit::IconExclamation,
                  "The point " + std::string(at) + " lies beyond the coordinates a map can hold: it is not taken.",
                  "Point Not Taken", 1);
}

void CommandLoop(bool& Save) {
  // While the loop runs its view is on the screen, also while a routine it called waits.
  struct Shown {
    Shown() { gRedrawState.ViewShown = true; }
    ~Shown() { gRedrawState.ViewShown = false; }
  } shown;
  Loop(Save).run();
}

}  // namespace editor
