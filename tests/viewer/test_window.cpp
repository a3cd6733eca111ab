// The plot window on the recording kit: a small plot file read by the interpreter, whose
// end-of-file code runs the window, driven by playback lines.
#include "viewer/plotwindow.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/palette.h"
#include "common/plotrecord.h"
#include "kit/record.h"
#include "kit/resources.h"
#include "kit/dialog.h"
#include "kit/graphics.h"
#include "kit/hardcopy.h"
#include "kit/window.h"
#include "viewer/displaylist.h"
#include "viewer/interpreter.h"
#include "viewer/navigation.h"
#include "viewer/projinfo.h"
#include "viewer/screen.h"
#include "viewer/stop.h"
#include "viewer/strokefont.h"
#include "recordlog.h"
#include "testfiles.h"
#include "tests/viewer/viewerfixture.h"

namespace {

namespace fs = std::filesystem;
using namespace viewer;

using vt_test::readFile;

// One plan plot at elevation z: a name, an outline 0..100 by 0..50 in pen 2, a diagonal in pen
// 3, and a line 10..20 at y = 40 tagged as merged plot 3.
std::string PlanPlot(double z, const std::string& name) {
  std::ostringstream s;
  s << "39\n0 0 " << z << " 1000 1000 " << z << "\n45\n" << name << "\n"
    << "6\n2\n3\n0 0\n1\n100 0\n1\n100 50\n1\n0 50\n1\n0 0\n"
    << "6\n3\n3\n0 0\n1\n100 50\n"
    << "46\n3\n3\n10 40\n1\n20 40\n46\n0\n";
  return s.str();
}

std::string PlanFile(int plots) {
  std::string t;
  for (int k = 1; k <= plots; ++k) {
    t += PlanPlot(1230.0 + 20.0 * k, "Bench " + std::to_string(k));
    if (k < plots) t += "7\n";
  }
  return t + "9\n";
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    viewertest::loadViewerResources();
    viewertest::enterTestFolder(dir_, old_);
  }
  void TearDown() override {
    DeleteWorkFiles();
    fs::current_path(old_);
  }

  // Reads the plot text as the main routine does for one file, with the window driven by the
  // script. Returns false when the window asked for more playback than given.
  bool run(const std::string& plot, const std::string& script, bool textOff = false) {
    kit::record::reset();
    kit::loadMenu(30001);
    kit::setStatusParts({700, 700, 700, 600, 600, 600, 2700, 2000});
    gPenState = {};
    gPlotReaderState = {};
    // Pens of distinct colours: 2 red, 3 blue, 5 green (the band), 16 white (the background).
    common::SetPenDefaults(common::gPenTable);
    auto pen = [](int k, int r, int g, int b) {
      common::gPenTable.red[k] = r, common::gPenTable.green[k] = g, common::gPenTable.blue[k] = b;
    };
    pen(2, 255, 0, 0);
    pen(3, 0, 0, 255);
    pen(5, 0, 255, 0);
    pen(16, 255, 255, 255);
    gCharSet.CHARSTART[1] = 1;  // cells need no font to be stored
    gViewerProject = {};
    gViewerProject.values.DX = 10;
    gViewerProject.values.DY = 10;
    gViewerProject.values.DZ = 20;
    gWindowFlags = {};
    gWindowFlags.TEXTOFF = textOff;
    gWindowFlags.FIRSTVIEW = true;
    for (int i = 1; i <= kMergedPlots; ++i) gDisplayList.SHOWMERGE[std::size_t(i)] = true;
    gDisplayList.ITEMTAG = 0;
    INITDISPLAY();
    ResetFileState();
    ResetPlotRanges();
    kit::record::playback(script);
    common::PlotStream in;
    in.openText(plot);
    try {
      InterpretPlotFile(in);
    } catch (const kit::record::PlaybackEnded&) {
      return false;
    }
    return true;
  }

  // The log lines that start with the prefix, in order.
  static std::vector<std::string> logLines(std::string_view prefix) { return vt_test::logLines(prefix); }
  std::string lastStatus(int part) {
    auto lines = logLines("status " + std::to_string(part) + " | ");
    return lines.empty() ? "" : lines.back().substr(lines.back().find("| ") + 2);
  }
  int beeps() { return int(logLines("beep").size()); }
  // Drawing calls since the last background fill (the last redraw).
  std::vector<std::string> lastPicture() {
    const auto& d = kit::record::drawing();
    std::size_t from = 0;
    for (std::size_t i = 0; i < d.size(); ++i)
      if (d[i].rfind("fill ", 0) == 0) from = i;
    return {d.begin() + std::ptrdiff_t(from), d.end()};
  }
  static bool has(const std::vector<std::string>& v, const std::string& s) {
    for (const auto& x : v)
      if (x == s) return true;
    return false;
  }
  // The recorded form of a line between two plot points in the current user units.
  static std::string line(double x1, double y1, double x2, double y2) {
    double a, b, c, d;
    kit::userToPixel(x1, y1, a, b);
    kit::userToPixel(x2, y2, c, d);
    char buf[128];
    std::snprintf(buf, sizeof buf, "line %.6g %.6g %.6g %.6g", a, b, c, d);
    return buf;
  }

  fs::path dir_, old_;
};

void ExpectView(const ViewWindow& v, const ViewWindow& w, float tol = 1e-3f) {
  EXPECT_NEAR(v.ViewXMin, w.ViewXMin, tol);
  EXPECT_NEAR(v.ViewYMin, w.ViewYMin, tol);
  EXPECT_NEAR(v.ViewXMax, w.ViewXMax, tol);
  EXPECT_NEAR(v.ViewYMax, w.ViewYMax, tol);
}

// The home view of the fixture in the recording kit's 800 by 600 area.
ViewWindow HomeOfFixture() {
  ViewWindow v{0, 0, 100, 50};
  HomeFit(v, 800.0f / 600.0f, 0.00125f);
  return v;
}

TEST_F(Window, HomeViewDrawsThePlotInItsPens) {
  ASSERT_TRUE(run(PlanFile(1), "idle\nclose\n"));
  ExpectView(gViewWindow, HomeOfFixture());
  auto pic = lastPicture();
  EXPECT_TRUE(has(pic, line(0, 0, 100, 0)));
  EXPECT_TRUE(has(pic, line(0, 0, 100, 50)));
  EXPECT_TRUE(has(pic, line(10, 40, 20, 40)));
  EXPECT_EQ(lastStatus(8), "Bench 1");
  // The outline and the diagonal are in different pens.
  std::string penOutline, penDiagonal, pen;
  for (const auto& l : pic) {
    if (l.rfind("pen ", 0) == 0) pen = l;
    if (l == line(0, 0, 100, 0)) penOutline = pen;
    if (l == line(0, 0, 100, 50)) penDiagonal = pen;
  }
  EXPECT_EQ(penOutline, "pen 255 0 0 1 0 normal");
  EXPECT_EQ(penDiagonal, "pen 0 0 255 1 0 normal");
}

TEST_F(Window, PageUpThenPageDownReturnsToTheView) {
  ASSERT_TRUE(run(PlanFile(1), "key PageUp\nkey PageDown\nclose\n"));
  ExpectView(gViewWindow, HomeOfFixture(), 1e-2f);
}

TEST_F(Window, ZoomKeysAndMenus) {
  struct Case {
    const char* script;
    float widthFactor;  // of the home view's width
  } cases[] = {
      {"key PageUp\n", 1.1f},
      {"key PageDown\n", 1.0f - 2 * 0.0454545f},
      {"menu 40007\n", 3.0f},
      {"menu 40639\n", 3.0f},
      {"menu 40006\n", 1.0f - 2 * 0.33f},
      {"key PageUp\nkey Home\n", 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    ASSERT_TRUE(run(PlanFile(1), std::string(c.script) + "close\n"));
    EXPECT_NEAR(gViewWindow.width(), HomeOfFixture().width() * c.widthFactor, 1e-2f);
  }
}

TEST_F(Window, PreviousViewStepsBackToTheHomeViewThenBeeps) {
  // Keypad minus on the first plot switches the sound on, so that later refusals are heard.
  ASSERT_TRUE(run(PlanFile(1), "key KP-\nkey PageUp\nkey PageUp\nkey F2\nclose\n"));
  EXPECT_EQ(beeps(), 1);
  EXPECT_NEAR(gViewWindow.width(), HomeOfFixture().width() * 1.1f, 1e-2f);

  ASSERT_TRUE(run(PlanFile(1), "key KP-\nkey PageUp\nkey F2\nkey F2\nkey F2\nclose\n"));
  ExpectView(gViewWindow, HomeOfFixture());
  EXPECT_EQ(beeps(), 2);  // the keypad minus, then the third F2

  // Every redraw pushes the view: after the text toggle the first F2 shows the same view again.
  ASSERT_TRUE(run(PlanFile(1), "key KP-\nkey PageUp\nkey F3\nkey F2\nclose\n"));
  EXPECT_NEAR(gViewWindow.width(), HomeOfFixture().width() * 1.1f, 1e-2f);
  ASSERT_TRUE(run(PlanFile(1), "key KP-\nkey PageUp\nkey F3\nkey F2\nkey F2\nclose\n"));
  ExpectView(gViewWindow, HomeOfFixture());
  EXPECT_EQ(beeps(), 1);
}

TEST_F(Window, PreviousViewHistoryHoldsAHundredViews) {
  std::string script = "key KP-\n";
  for (int i = 0; i < 150; ++i) script += "key PageUp\n";
  for (int i = 0; i < 99; ++i) script += "key F2\n";
  ASSERT_TRUE(run(PlanFile(1), script + "close\n"));
  EXPECT_EQ(beeps(), 1);
  ASSERT_TRUE(run(PlanFile(1), script + "key F2\nclose\n"));
  EXPECT_EQ(beeps(), 2);
}

TEST_F(Window, SavedViewIsRecalledInTheNextRun) {
  ASSERT_TRUE(run(PlanFile(1), "key PageDown\nkey Right\nkey F7\nclose\n"));
  const ViewWindow saved = gViewWindow;
  ASSERT_TRUE(fs::exists("QVZOOM02.TMP"));
  ASSERT_TRUE(run(PlanFile(1), "key F8\nclose\n"));
  EXPECT_EQ(gViewWindow, saved);
}

TEST_F(Window, MissingOrUnusableSavedViewIsRefused) {
  ASSERT_TRUE(run(PlanFile(1), "key KP-\nkey F6\nclose\n"));
  ExpectView(gViewWindow, HomeOfFixture());
  EXPECT_EQ(beeps(), 2);
  { std::ofstream("QVZOOM01.TMP") << "5 5 0 0\n"; }
  ASSERT_TRUE(run(PlanFile(1), "key KP-\nmenu 40020\nclose\n"));
  ExpectView(gViewWindow, HomeOfFixture());
  EXPECT_EQ(beeps(), 2);
}

TEST_F(Window, NextAndPreviousPlotKeepTheView) {
  ASSERT_TRUE(run(PlanFile(3), "key PageDown\nkey KP+\nidle\nclose\n"));
  EXPECT_EQ(gScreen.plot, 2);
  EXPECT_EQ(lastStatus(8), "Bench 2");
  EXPECT_NEAR(gViewWindow.width(), HomeOfFixture().width() * (1 - 2 * 0.0454545f), 1e-2f);
  EXPECT_TRUE(has(lastPicture(), line(0, 0, 100, 0)));

  ASSERT_TRUE(run(PlanFile(3), "key KP+\nkey KP+\nkey KP+\nmenu 40633\nmenu 40026\nclose\n"));
  EXPECT_EQ(gScreen.plot, 2);
  EXPECT_EQ(beeps(), 1);  // the third step past the last plot

  ASSERT_TRUE(run(PlanFile(3), "menu 41003\nmenu 40636\nclose\n"));
  EXPECT_EQ(gScreen.plot, 3);
  EXPECT_EQ(beeps(), 1);
}

TEST_F(Window, PlotMenuLabelsAndUnusedItems) {
  ASSERT_TRUE(run(PlanFile(3), "close\n"));
  EXPECT_EQ(kit::menuItemText(41001), "Elev      1250. (Level   63)");
  EXPECT_EQ(kit::menuItemText(41003), "Elev      1290. (Level   65)");
  EXPECT_FALSE(kit::menuItemExists(41004));
  EXPECT_FALSE(kit::menuItemExists(41500));

  ASSERT_TRUE(run(PlanFile(1), "close\n"));
  EXPECT_FALSE(kit::menuItemExists(41001));
}

TEST_F(Window, MergedPlotSwitches) {
  struct Case {
    const char* script;
    bool tagged3Shown;
  } cases[] = {
      {"key Shift+F3\nidle\n", false},
      {"key Shift+F3\nkey Shift+F3\nidle\n", true},
      {"key Shift+F3\nkey Ctrl+F1\nidle\n", true},
      {"key Shift+F4\nidle\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    ASSERT_TRUE(run(PlanFile(1), std::string(c.script) + "close\n"));
    auto pic = lastPicture();
    EXPECT_EQ(has(pic, line(10, 40, 20, 40)), c.tagged3Shown);
    EXPECT_TRUE(has(pic, line(0, 0, 100, 0)));  // untagged items always show
  }
}

TEST_F(Window, ReadOutFollowsTheMouse) {
  gViewerProject.values.XORIG = 0;
  ASSERT_TRUE(run(PlanFile(1), "move 25 12.5\nclose\n"));
  EXPECT_EQ(lastStatus(1), "X:       25.0");
  EXPECT_EQ(lastStatus(2), "Y:       12.5");
  EXPECT_EQ(lastStatus(3), "Z:      1250.");
  EXPECT_EQ(lastStatus(4), "Col:    3");
  EXPECT_EQ(lastStatus(5), "Row:    2");
  EXPECT_EQ(lastStatus(6), "Lev:   63");
}

TEST_F(Window, ZoomRectangleAndMeasuringLine) {
  ASSERT_TRUE(run(PlanFile(1), "click 10 10\nmove 30 20\nclick 30 20\nclose\n"));
  // 20 by 10 on a 4:3 view is heightened about its centre.
  ExpectView(gViewWindow, {10, 7.5f, 30, 22.5f}, 1e-2f);

  ASSERT_TRUE(run(PlanFile(1), "click 10 10 2\nmove 10 30\nclick 10 30 2\nclose\n"));
  auto part7 = logLines("status 7 | DX:");
  ASSERT_EQ(part7.size(), 2u);
  EXPECT_EQ(part7[0], "status 7 | DX:      0.0 DY:     20.0 Dist:      20.0 Azm: 360.0");
  EXPECT_EQ(part7[1], "status 7 | DX:      0.0 DY:     20.0 Dist:      20.0");
  ExpectView(gViewWindow, HomeOfFixture());

  // Esc cancels a pending rectangle; the next click starts a new one.
  ASSERT_TRUE(run(PlanFile(1), "click 10 10\nkey Esc\nclick 40 40\nmove 60 50\nclick 60 50\nclose\n"));
  ExpectView(gViewWindow, {40, 37.5f, 60, 52.5f}, 1e-2f);
}

TEST_F(Window, TinyZoomRectangleIsWidenedWithAWarning) {
  ASSERT_TRUE(run(PlanFile(1), "click 50 25\nclick 50 25\nclose\n"));
  auto boxes = logLines("box Zoom Warning | WARNING: Cannot Zoom any smaller with mouse!");
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_NEAR(gViewWindow.height(), 0.5f, 1e-3f);
  EXPECT_NEAR(gViewWindow.width(), 0.5f * 800 / 600, 1e-3f);
}

TEST_F(Window, TextToggleAndPreviewFlag) {
  ASSERT_TRUE(run(PlanFile(1), "key F3\nkey F3\nclose\n"));
  auto states = logLines("menu state 40014");
  ASSERT_GE(states.size(), 2u);
  EXPECT_EQ(states[states.size() - 2], "menu state 40014 unchecked");
  EXPECT_EQ(states.back(), "menu state 40014 checked");
  ASSERT_TRUE(fs::exists("PREVIEW.FLG"));
  EXPECT_EQ(readFile("PREVIEW.FLG"), " Preview Off Flag\n");

  ASSERT_TRUE(run(PlanFile(1), "key F3\nclose\n"));
  EXPECT_FALSE(fs::exists("PREVIEW.FLG"));
}

TEST_F(Window, EndAsksAndCancelKeepsTheWindow) {
  ASSERT_TRUE(run(PlanFile(1), "answer 2\nkey End\nkey PageUp\nanswer 1\nkey End\n"));
  EXPECT_EQ(logLines("box Confirm EXIT | Please Press OK to End").size(), 2u);
  EXPECT_NEAR(gViewWindow.width(), HomeOfFixture().width() * 1.1f, 1e-2f);
  EXPECT_FALSE(gWindowFlags.NEWPLOT);

  ASSERT_TRUE(run(PlanFile(1), "menu 40652\n"));
  EXPECT_TRUE(gWindowFlags.NEWPLOT);
}

// OK, the close box and Esc hide the help screen; Esc after a click on the plot is the plot's.
TEST_F(Window, HelpScreenShowsAndHides) {
  for (const char* closing : {"push 101 1\n", "push 101 9\n", "key Esc\n"}) {
    SCOPED_TRACE(closing);
    ASSERT_TRUE(run(PlanFile(1), std::string("key F1\n") + closing + "close\n"));
    EXPECT_EQ(logLines("dialog show 101").size(), 1u);
    EXPECT_EQ(logLines("dialog hide 101").size(), 1u);
  }
  ASSERT_TRUE(run(PlanFile(1), "key F1\nclick 10 10\nkey Esc\nclose\n"));
  EXPECT_EQ(logLines("dialog hide 101").size(), 0u);
}

// The sound is on from the start: the first refusal of a fresh window is heard (no view before
// the home view, which the first F2 shows again; no saved view).
TEST_F(Window, AFreshWindowBeepsOnItsFirstRefusal) {
  for (const char* refused : {"key F2\nkey F2\n", "key F6\n"}) {
    SCOPED_TRACE(refused);
    ASSERT_TRUE(run(PlanFile(1), std::string(refused) + "close\n"));
    EXPECT_EQ(beeps(), 1);
  }
}

TEST_F(Window, EmptyPlotFileShowsAUsableView) {
  ASSERT_TRUE(run("39\n0 0 100 0 0 100\n9\n", "key PageDown\nkey F2\nclose\n"));
  EXPECT_TRUE(std::isfinite(gViewWindow.width()));
  EXPECT_GT(gViewWindow.width(), 0);
  EXPECT_GT(gViewWindow.height(), 0);
}

}  // namespace

namespace {

TEST_F(Window, HelpTextLines) {
  ASSERT_TRUE(run(PlanFile(1), "menu 40016\nclose\n"));
  ASSERT_TRUE(kit::selectDialog(101));
  std::string text = kit::getText(1001);
  EXPECT_NE(text.find(" F1 = Show Help"), std::string::npos);
  EXPECT_NE(text.find(" Shift-Fx = Toggle Merged Plot \"x\""), std::string::npos);
  EXPECT_NE(text.find("    Show Distance and Azimuth/Dip"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 11), "Azimuth/Dip");  // no line end after the last line
}

// Printing from the home view: F9 prints the home extents, margin and all; "Print Screen To
// Fit" and "Print Screen To Scale" print the plot's own extents, so that to fit the frame spans
// the page and to scale the page starts at the plot's bottom left corner. The frame lies on the
// print window's edges and is printed: on the page's right and bottom edges it is drawn on the
// last pixels. The recording kit's page is 1100 by 850 pixels (0 to 1099 and 849), the
// fixture's plot 0..100 by 0..50 with its frame along those extents.
TEST_F(Window, PrintsFromTheHomeViewTakeTheirWindows) {
  // The settings folders in the test's folder, as they were afterwards.
  struct Env {
    const char* name;
    const char* was;
    std::string value;
  } env[] = {{"PROGRAMDATA", std::getenv("PROGRAMDATA"), ""}, {"APPDATA", std::getenv("APPDATA"), ""}};
  for (Env& e : env) {
    if (e.was) e.value = e.was;
    setenv(e.name, dir_.c_str(), 1);
  }
  fs::create_directories(dir_ / "VANTEROS" / "General");
  const struct {
    const char* script;
    double left;            // x of the frame's left edge on the page
    double bottom;          // y of its bottom edge, or -1: not looked at
    bool spansThePage;      // the frame's top and bottom edges run across the page
  } cases[] = {
      {"key F9\n", 1100 * 0.125 / 100.25, -1, false},
      {"menu 40003\n", 0, -1, true},
      {"menu 40013\n", 0, 849, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    kit::hardcopyOptions() = kit::HardcopyOptions();
    ASSERT_TRUE(run(PlanFile(1), std::string("idle\n") + c.script + "answer 1\nclose\n"));
    // The page's lines: (x1, y1, x2, y2) in page pixels.
    std::vector<std::array<double, 4>> page;
    bool on = false;
    for (const std::string& l : kit::record::drawing()) {
      if (l == "hardcopy begin") on = true;
      if (l == "hardcopy finish") on = false;
      std::array<double, 4> xy{};
      if (on && std::sscanf(l.c_str(), "line %lf %lf %lf %lf", &xy[0], &xy[1], &xy[2], &xy[3]) == 4) page.push_back(xy);
    }
    ASSERT_FALSE(page.empty());
    double left = 1e9, bottom = -1e9;
    int spanning = 0;
    for (const auto& l : page) {
      if (l[0] == l[2]) left = std::min(left, l[0]);
      if (l[1] == l[3]) bottom = std::max(bottom, l[1]);
      if (l[1] == l[3] && std::fabs(std::fabs(l[2] - l[0]) - 1099) < 0.01) ++spanning;
    }
    EXPECT_NEAR(left, c.left, 0.01);
    if (c.bottom >= 0) {
      EXPECT_NEAR(bottom, c.bottom, 0.01);
    }
    if (c.spansThePage) {
      EXPECT_EQ(spanning, 2) << "the frame's bottom and top edges";
    }
  }
  for (const Env& e : env) {
    if (e.was) setenv(e.name, e.value.c_str(), 1);
    else unsetenv(e.name);
  }
}

TEST_F(Window, GraphPageHomeViewHasTheWiderMargin) {
  // A plan record below -9999 marks a graph page (no elevation).
  std::string plot = "39\n0 0 -99999 6.5 5.5 -99999\n6\n1\n3\n0 0\n1\n100 100\n9\n";
  ASSERT_TRUE(run(plot, "close\n"));
  ViewWindow v{0, 0, 100, 100};
  HomeFit(v, 800.0f / 600.0f, 0.02f);
  ExpectView(gViewWindow, v);
}

}  // namespace
