// HCPLOT on the recording kit: the options dialog and its file, the every-plot question, one page
// per plot in file order, lines before polygons, hidden merged plots printed, the window placed
// on the page to fit or to scale, and every page white paper.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "common/help.h"
#include "common/palette.h"
#include "kit/graphics.h"
#include "output_fixture.h"
#include "viewer/displaylist.h"
#include "viewer/interpreter.h"
#include "viewer/output.h"
#include "viewer/screen.h"
#include "viewer/strokefont.h"

namespace {

using viewer::gDisplayList;

class Pages : public outtest::OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    setenv("PROGRAMDATA", dir_.c_str(), 1);
    std::filesystem::create_directories(dir_ / "VANTEROS" / "General");
    viewer::gCharSet.CHARSTART[1] = 1;  // no font needed: the text is off
    viewer::gWindowFlags.TEXTOFF = true;
    gDisplayList.ITEMTAG = 0;
    viewer::INITDISPLAY();
    viewer::ResetPlotRanges();
    gDisplayList.NSECT = 0;
    viewer::gPlotReaderState.SCOLD = 1.0f;
  }
  void TearDown() override {
    viewer::RemoveWorkFolder();
    OutputTest::TearDown();
  }
  // Plot k holds one horizontal line at height k, pen k.
  void addPlots(int n) {
    for (int k = 1; k <= n; ++k) {
      gDisplayList.IVFIRST[k] = gDisplayList.NVECT + 1;
      viewer::NextVector();
      viewer::PUTVECT(0, float(k), 200, float(k), k, 0, viewer::VectorKind::Line);
      gDisplayList.IVLAST[k] = gDisplayList.NVECT;
      gDisplayList.IPGFIRST[k] = 1;
      gDisplayList.IPGLAST[k] = 0;
    }
    gDisplayList.NSECT = n;
  }
  std::vector<std::string> drawn(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : kit::record::drawing())
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  // The drawing lines that are lines, polygons and page ends, in order.
  std::vector<std::string> figures() const {
    std::vector<std::string> out;
    for (const std::string& l : kit::record::drawing())
      if (l.rfind("line", 0) == 0 || l.rfind("polygon", 0) == 0 || l.rfind("box", 0) == 0 ||
          l.rfind("hardcopy", 0) == 0)
        out.push_back(l.substr(0, l.find(' ', l.find(' ') + 1)));
    return out;
  }
};

struct PageCase {
  const char* name;
  int plots;
  const char* script;  // hardcopy dialog answer, then the every-plot answer
  int pages;           // -1: no hardcopy begun
  bool asked;          // the every-plot question was shown
};

const PageCase kPageCases[] = {
    {"OptionsCancelled", 3, "answer 2\n", -1, false},
    {"SinglePlotNotAsked", 1, "answer 1\n", 1, false},
    {"AllPlots", 12, "answer 1\nanswer 1\n", 12, true},
    {"OnlyCurrentPlot", 3, "answer 1\nanswer 2\n", 1, true},
    {"QuestionCancelled", 3, "answer 1\nanswer 3\n", -1, true},
};

class PageCount : public Pages, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageCount, PagesAndQuestion) {
  const PageCase& c = GetParam();
  addPlots(c.plots);
  kit::record::playback(c.script);
  viewer::HCPLOT(0, 200, 0, 20, 2 <= c.plots ? 2 : 1, false);
  EXPECT_TRUE(std::filesystem::exists(common::PProgData("HARDCOPY.ANS", "GEN")));
  std::vector<std::string> boxes = logLines("box Plot Every Plot?");
  EXPECT_EQ(boxes.size(), c.asked ? 1u : 0u);
  if (c.pages < 0) {
    EXPECT_TRUE(drawn("hardcopy begin").empty());
    return;
  }
  EXPECT_EQ(drawn("hardcopy begin").size(), 1u);
  EXPECT_EQ(drawn("hardcopy finish").size(), 1u);
  EXPECT_EQ(drawn("line").size(), std::size_t(c.pages));
}

INSTANTIATE_TEST_SUITE_P(Cases, PageCount, ::testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Pages, QuestionText) {
  addPlots(2);
  kit::record::playback("answer 1\nanswer 3\n");
  viewer::HCPLOT(0, 200, 0, 20, 1, false);
  EXPECT_EQ(logLines("box "), std::vector<std::string>{
                                  "box Plot Every Plot? | There are multiple plots.  Press YES to print all.\\n"
                                  "Press NO to print only the one currently displayed.\\nPress CANCEL to abort. | 3"});
}

// Only the current plot: its own line, in its own pen (pen 2 of plot 2).
TEST_F(Pages, CurrentPlotOnly) {
  addPlots(3);
  kit::record::playback("answer 1\nanswer 2\n");
  viewer::HCPLOT(0, 200, 0, 20, 2, false);
  std::vector<std::string> lines = drawn("line");
  ASSERT_EQ(lines.size(), 1u);
  // The window 0..200 by 0..20 is 10 wide for 1 high: it fills the page's width, centred.
  // Plot 2's line at y = 2 of 0..20 lies a tenth up the filled band.
  EXPECT_EQ(lines[0].substr(0, 7), "line 0 ");
}

// A polygon stored between two lines prints after both, over them; a plot hidden on the screen
// (merged plot switched off) prints all the same.
TEST_F(Pages, LinesFirstThenPolygonsAndHiddenItemsPrinted) {
  gDisplayList.ITEMTAG = 3;
  gDisplayList.SHOWMERGE[3] = false;
  gDisplayList.IVFIRST[1] = 1;
  gDisplayList.IPGFIRST[1] = 1;
  viewer::NextVector();
  viewer::PUTVECT(0, 0, 10, 10, 1, 0, viewer::VectorKind::Line);
  int first = gDisplayList.NVECT + 1;
  for (auto [x, y] : {std::pair{2.f, 2.f}, {8.f, 2.f}, {5.f, 8.f}}) {
    viewer::NextVector();
    viewer::PUTVECT(x, y, x, y, 4, 0, viewer::VectorKind::Line);
  }
  viewer::NextPolygon();
  viewer::PUTPOLYGON(2, 8, 2, 8, first, 3);
  viewer::NextVector();
  viewer::PUTVECT(0, 10, 10, 0, 1, 0, viewer::VectorKind::Line);
  gDisplayList.IVLAST[1] = gDisplayList.NVECT;
  gDisplayList.IPGLAST[1] = gDisplayList.NPOLY;
  gDisplayList.NSECT = 1;
  kit::record::playback("answer 1\n");
  viewer::HCPLOT(0, 10, 0, 10, 1, false);
  std::vector<std::string> f = figures();
  ASSERT_FALSE(f.empty());
  std::vector<std::string> order;
  for (const std::string& s : f)
    if (s.rfind("line", 0) == 0 || s.rfind("polygon", 0) == 0) order.push_back(s.substr(0, s.find(' ')));
  // The polygon's three corners are stored as vectors too, printed as points of no length.
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order.back(), "polygon");
  EXPECT_EQ(std::count(order.begin(), order.end(), "polygon"), 1);
}

// To scale, the window takes the page's size times the scale: a line beyond the view but inside
// the paper's reach prints, one beyond the paper does not.
TEST_F(Pages, ToScaleWindowCoversThePaper) {
  gDisplayList.IVFIRST[1] = 1;
  viewer::NextVector();
  viewer::PUTVECT(900, 0, 900, 10, 1, 0, viewer::VectorKind::Line);   // inside 11 in x 100
  viewer::NextVector();
  viewer::PUTVECT(1200, 0, 1200, 10, 2, 0, viewer::VectorKind::Line); // beyond the paper
  gDisplayList.IVLAST[1] = gDisplayList.NVECT;
  gDisplayList.IPGFIRST[1] = 1;
  gDisplayList.IPGLAST[1] = 0;
  gDisplayList.NSECT = 1;
  viewer::gPlotReaderState.SCOLD = 100.0f;
  kit::record::playback("answer 1\n");
  viewer::HCPLOT(0, 50, 0, 50, 1, true);
  std::vector<std::string> lines = drawn("line");
  ASSERT_EQ(lines.size(), 1u);
  // x = 900 of 0..1100 on a page 1100 wide.
  EXPECT_EQ(lines[0].substr(0, 9), "line 900 ");
}

// A print whose page would hold nothing of the plots printed (at 1 plot unit per inch the page
// of 11 by 8.5 inches beside the plot, or a view that the plots miss) says so in a box and
// begins no hardcopy; one whose page holds anything of a plot printed prints every page asked
// for. Plot k is a line at height k from x 0 to 200; a line along the page's edge alone is
// nothing inside the page.
TEST_F(Pages, APrintWithNothingOnThePageSaysSoAndBeginsNone) {
  const struct Case {
    const char* name;
    float window[4];  // X1, X2, Y1, Y2 as the window gives them
    bool toScale;
    const char* script;  // options, then the every-plot question: 1 all, 2 the current plot (2)
    int pages;           // 0: the box, and no hardcopy
  } cases[] = {
      {"ToScaleBesideThePlot", {500, 600, 0, 20}, true, "answer 1\nanswer 2\n", 0},
      {"ToScaleOnThePlot", {0, 50, 0, 20}, true, "answer 1\nanswer 2\n", 1},
      {"ToFitAViewTheyMiss", {0, 50, 10, 20}, false, "answer 1\nanswer 1\n", 0},
      {"AllPlotsOneOnThePage", {0, 50, 2.5f, 20}, true, "answer 1\nanswer 1\n", 3},
      {"OneOnThePagesEdge", {0, 50, 3, 20}, true, "answer 1\nanswer 1\n", 0},
      {"OneJustInsideThePage", {0, 50, 2.999f, 20}, true, "answer 1\nanswer 1\n", 3},
      {"CurrentPlotBelowThePage", {0, 50, 2.5f, 20}, true, "answer 1\nanswer 2\n", 0},
      {"AllPlotsBelowThePage", {0, 50, 3.5f, 20}, true, "answer 1\nanswer 1\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::record::reset();
    viewer::INITDISPLAY();
    viewer::ResetPlotRanges();
    addPlots(3);
    kit::record::playback(c.script);
    viewer::HCPLOT(c.window[0], c.window[1], c.window[2], c.window[3], 2, c.toScale);
    const std::vector<std::string> boxes = logLines("box MIRRANE: Print Error | Nothing");
    EXPECT_EQ(boxes.size(), c.pages == 0 ? 1u : 0u);
    EXPECT_EQ(drawn("hardcopy begin").size(), c.pages == 0 ? 0u : 1u);
    EXPECT_EQ(drawn("hardcopy page").size(), std::size_t(c.pages));
  }
  // The box says what the page would have shown, and at which scale.
  EXPECT_EQ(logLines("box MIRRANE: Print Error"),
            std::vector<std::string>{"box MIRRANE: Print Error | Nothing of the plots falls on the page: it would "
                                     "show X 0. to 11.0 and Y 3.50 to 12.0 of the plots, at 1.00 plot units to the inch of "
                                     "paper.  Nothing was printed. | 1"});
}

// A plot's frame runs along the page's edges when the print is of the plot's extents: to fit, the
// page holds the plot inside it and prints the frame all round; to scale at 1 plot unit per inch
// the page of 11 by 8.5 inches on the plot's bottom left corner holds only the frame's two lines
// along its left and bottom edges, which is nothing of the plot: the box, and no hardcopy.
TEST_F(Pages, AFrameAlongThePagesEdgesAloneIsNothingOnThePage) {
  const struct Case {
    const char* name;
    bool toScale;
    int lines;  // printed; 0: the box, and no hardcopy
  } cases[] = {{"ToFit", false, 5}, {"ToScaleOnTheCorner", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::record::reset();
    viewer::INITDISPLAY();
    viewer::ResetPlotRanges();
    gDisplayList.IVFIRST[1] = gDisplayList.NVECT + 1;
    // The frame of the plot's extents, 300 000 to 301 000 by 7 000 000 to 7 000 500, and a line
    // in the middle of the plot.
    const float x0 = 300000, x1 = 301000, y0 = 7000000, y1 = 7000500;
    const float frame[][4] = {{x0, y0, x1, y0}, {x1, y0, x1, y1}, {x1, y1, x0, y1}, {x0, y1, x0, y0},
                              {300400, 7000250, 300600, 7000250}};
    for (const auto& v : frame) {
      viewer::NextVector();
      viewer::PUTVECT(v[0], v[1], v[2], v[3], 1, 0, viewer::VectorKind::Line);
    }
    gDisplayList.IVLAST[1] = gDisplayList.NVECT;
    gDisplayList.IPGFIRST[1] = 1;
    gDisplayList.IPGLAST[1] = 0;
    gDisplayList.NSECT = 1;
    kit::record::playback("answer 1\n");
    viewer::HCPLOT(x0, x1, y0, y1, 1, c.toScale);
    EXPECT_EQ(logLines("box MIRRANE: Print Error | Nothing of the plot falls on the page").size(), c.lines == 0 ? 1u : 0u);
    EXPECT_EQ(drawn("hardcopy begin").size(), c.lines == 0 ? 0u : 1u);
    EXPECT_EQ(drawn("line").size(), std::size_t(c.lines));
  }
}

// What lies along the edges of the page's window, or only touches them, shows nothing inside it:
// a line along an edge or beside the window, a polygon whose corners lie outside and which only
// touches an edge; a line across the window, or a polygon over it whose corners all lie outside,
// shows something.
TEST_F(Pages, WhatOnlyTouchesTheEdgesOfThePageShowsNothingInIt) {
  const struct Case {
    const char* name;
    std::vector<std::pair<float, float>> points;  // a line, or the corners of a polygon
    bool polygon, shows;
  } cases[] = {
      {"a line along the bottom edge", {{-5, 0}, {20, 0}}, false, false},
      {"a line along the right edge", {{10, 2}, {10, 8}}, false, false},
      {"a line beside the window", {{11, 0}, {12, 10}}, false, false},
      {"a line across the window", {{0, 0}, {10, 10}}, false, true},
      {"a polygon touching the left edge from outside", {{-5, -5}, {0, -5}, {0, 15}, {-5, 15}}, true, false},
      {"a polygon touching the top edge from outside", {{-5, 10}, {15, 10}, {15, 12}, {-5, 12}}, true, false},
      {"a polygon over the window", {{-5, -5}, {15, -5}, {15, 15}, {-5, 15}}, true, true},
  };
  const viewer::ViewWindow page{0, 0, 10, 10};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    viewer::INITDISPLAY();
    viewer::ResetPlotRanges();
    gDisplayList.IVFIRST[1] = gDisplayList.NVECT + 1;
    gDisplayList.IPGFIRST[1] = gDisplayList.NPOLY + 1;
    const int first = gDisplayList.NVECT + 1;
    float xmin = 1e9f, xmax = -1e9f, ymin = 1e9f, ymax = -1e9f;
    for (std::size_t k = 0; k < c.points.size(); ++k) {
      const auto [x, y] = c.points[k];
      xmin = std::min(xmin, x), xmax = std::max(xmax, x), ymin = std::min(ymin, y), ymax = std::max(ymax, y);
      if (!c.polygon && k == 0) continue;
      viewer::NextVector();
      if (c.polygon) {
        viewer::PUTVECT(x, y, x, y, 4, 0, viewer::VectorKind::Line);  // a corner: a point of no length
      } else {
        viewer::PUTVECT(c.points[0].first, c.points[0].second, x, y, 1, 0, viewer::VectorKind::Line);
      }
    }
    if (c.polygon) {
      viewer::NextPolygon();
      viewer::PUTPOLYGON(xmin, xmax, ymin, ymax, first, int(c.points.size()));
    }
    gDisplayList.IVLAST[1] = gDisplayList.NVECT;
    gDisplayList.IPGLAST[1] = gDisplayList.NPOLY;
    gDisplayList.NSECT = 1;
    EXPECT_EQ(viewer::PlotShowsIn(1, page), c.shows);
  }
}

// Every page is cleared white, whatever the screen's background; a plot drawn in a white pen
// prints black, one in another pen in its own colour.
TEST_F(Pages, EveryPageIsWhitePaper) {
  common::PenTable& t = common::gPenTable;
  const common::PenTable keep = t;
  t.red[1] = t.green[1] = t.blue[1] = 255;
  t.red[2] = 0, t.green[2] = 40, t.blue[2] = 200;
  kit::setBackground(0, 0, 0);
  addPlots(2);
  kit::record::playback("answer 1\nanswer 1\n");
  viewer::HCPLOT(0, 200, 0, 20, 1, false);
  t = keep;
  // The page events and the colours of the fills and pens, in order.
  std::vector<std::string> seen;
  for (const std::string& l : kit::record::drawing()) {
    std::istringstream in(l);
    std::string kind;
    int r = 0, g = 0, b = 0;
    in >> kind >> r >> g >> b;
    if (kind == "fill" || kind == "pen")
      seen.push_back(kind + " " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b));
    if (kind == "hardcopy") seen.push_back(l);
  }
  const std::vector<std::string> want = {"hardcopy begin", "fill 255 255 255", "pen 0 0 0",   "hardcopy page",
                                         "fill 255 255 255", "pen 0 40 200", "hardcopy page", "hardcopy finish"};
  EXPECT_EQ(seen, want);
}

}  // namespace
