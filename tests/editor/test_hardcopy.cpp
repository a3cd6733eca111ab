// The print's pass loop on the recording kit: the edited map's records in their pens, the picked
// one in the highlight pen, then the points being digitized and the road picks of a running
// expansion in their pens, between the hardcopy's begin and finish; the DXF map and the tie lines
// are not printed. The background plot printed is the one the screen shows, and the page is
// white paper.
#include "drawtest.h"

#include "common/palette.h"
#include "editor/draw.h"
#include "editor/hardcopy.h"
#include "editor/plotlist.h"
#include "editor/plotread.h"
#include "editor/seams.h"
#include "testfiles.h"

namespace {

using drawtest::numbers;

class Hardcopy : public drawtest::DrawTest {};

TEST_F(Hardcopy, PickedRecordInTheHighlightPenAndTheInputLast) {
  openSlot();
  addTrace("1250.0", {{10, 10}, {90, 10}});
  addTrace("1250.0", {{10, 50}, {90, 50}});
  editor::AnswerSet& a = editor::gAnswerSet;
  a.ColorTrace = 7;
  a.ColorHilite = 10;
  a.ColorInput = 2;
  editor::gPickList.NPick = 1;
  editor::gPickList.CurPick = 1;
  editor::gPickList.PickRec[1] = 2;
  editor::DigitizedPoints& d = editor::gDigitizedPoints;
  d.NDig = 2;
  d.DigX[1] = 20, d.DigY[1] = 80, d.DigX[2] = 60, d.DigY[2] = 80;
  kit::record::clearDrawing();
  kit::record::playback("answer 1\n");
  editor::HCPLOT(0, 100, 0, 100);
  std::vector<int> pens;  // the pen (its red value) of each polyline, in order
  int pen = -1;
  bool begun = false, finished = false;
  for (const auto& l : kit::record::drawing()) {
    if (l == "hardcopy begin") begun = true;
    if (l == "hardcopy finish") finished = true;
    if (l.rfind("pen ", 0) == 0) pen = int(numbers(l)[0]);
    if (l.rfind("polyline ", 0) == 0 && begun && !finished) pens.push_back(pen);
  }
  EXPECT_TRUE(finished);
  EXPECT_EQ(pens, (std::vector<int>{7, 10, 2}));
}

// What the print's recording holds between begin and finish: each figure with the pen (its red
// value) it was drawn in.
struct Figure {
  std::string kind;
  int pen;
  std::vector<double> at;
};
std::vector<Figure> printedFigures() {
  std::vector<Figure> out;
  int pen = -1;
  bool on = false;
  for (const auto& l : kit::record::drawing()) {
    if (l == "hardcopy begin") on = true;
    if (l == "hardcopy finish") on = false;
    if (l.rfind("pen ", 0) == 0) pen = int(numbers(l)[0]);
    else if (on && l.rfind("hardcopy", 0) != 0) out.push_back({l.substr(0, l.find(' ')), pen, numbers(l)});
  }
  return out;
}

TEST_F(Hardcopy, RoadPicksOfARunningExpansionPrintButNotTheDxfMap) {
  // A DXF map in slot 6: one line of layer "HAUL" in pen 9.
  openSlot(6, 1, "DXFMAP");
  auto& t = common::gTraceBuffer;
  t.KeepAttrs = 1;
  t.TraceName = "1250.0";
  t.TraceType = "DXF";
  t.TraceName2 = "HAUL";
  t.TraceAttr3 = t.TraceAttr4 = " ";
  t.TraceNpt = 2;
  t.TraceX[1] = 10, t.TraceY[1] = 30, t.TraceX[2] = 90, t.TraceY[2] = 30;
  t.SlotRec[6] = 1;
  ASSERT_EQ(common::WriteTrace(), 0);
  editor::gDxfLayerCount = 1;
  editor::gAnswerSet.DxfLayerName[1] = "HAUL";
  editor::gAnswerSet.DxfLayerColor[1] = 9;
  editor::gAnswerSet.DxfLayerVisible[1] = 1;
  openSlot();
  addTrace("1250.0", {{10, 10}, {90, 10}});
  editor::AnswerSet& a = editor::gAnswerSet;
  a.ColorTrace = 7;
  a.ColorHiliteRoad = 12;
  a.ShowDXF = a.DxfMapSet = 1;
  editor::gCommandState.PitMode = true;
  editor::gCommandState.CurCommand = "EXPANDUP";
  // Two roads picked; a third entry left from an earlier pick is not part of the command.
  editor::PitWork& w = editor::gPitWork;
  w.RoadCount = 2;
  const float road[4][4] = {{}, {20, 30, 10, 10}, {60, 70, 10, 12}, {40, 50, 50, 50}};
  for (std::size_t k = 1; k <= 3; ++k) {
    w.RoadStartX[k] = road[k][0], w.RoadEndX[k] = road[k][1];
    w.RoadStartY[k] = road[k][2], w.RoadEndY[k] = road[k][3];
  }
  // A view of the page's own shape (792 by 612 points, 129 percent), so the fit keeps it: the
  // page's 1100 by 850 dots are 1100 / 129 dots a unit, y downwards.
  editor::gViewWindow = {0, 0, 129, 100};
  // The screen shows the DXF map beside the edited one.
  editor::RedrawStart();
  kit::record::clearDrawing();
  for (int i = 0; i < 10 && !editor::RedrawStep(); ++i) {
  }
  EXPECT_EQ(drawtest::drawn("polyline").size(), 2u);
  editor::gDxfLayerCount = 0;
  kit::record::clearDrawing();
  kit::record::playback("answer 1\n");
  editor::HCPLOT(0, 129, 0, 100);
  w.RoadCount = 0;
  auto page = [](double x, double y) { return std::vector<double>{x * 1100 / 129, (100 - y) * 8.5}; };
  std::vector<int> tracePens;
  std::vector<std::vector<double>> roads;
  for (const Figure& f : printedFigures()) {
    if (f.kind == "polyline") tracePens.push_back(f.pen);
    if (f.kind == "line" && f.pen == 12) {
      ASSERT_EQ(f.at.size(), 4u);
      roads.push_back({f.at[0], f.at[1], f.at[2], f.at[3]});
    }
  }
  EXPECT_EQ(tracePens, (std::vector<int>{7})) << "the edited map only, not the DXF map";
  ASSERT_EQ(roads.size(), 2u);
  for (std::size_t k = 1; k <= 2; ++k) {
    std::vector<double> want = page(road[k][0], road[k][2]), end = page(road[k][1], road[k][3]);
    want.insert(want.end(), end.begin(), end.end());
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(roads[k - 1][i], want[i], 0.01) << k << " " << i;
  }
}

int gTieCalls = 0;

// In tie mode the screen's overlays draw the tie lines; the print leaves them out.
TEST_F(Hardcopy, TieLinesAreNotPrinted) {
  openSlot();
  editor::gCommandState.TieMode = true;
  gTieCalls = 0;
  editor::gTieHooks.DrawTies = [](int, int) { ++gTieCalls; };
  editor::RedrawStart();
  for (int i = 0; i < 10 && !editor::RedrawStep(); ++i) {
  }
  const int onScreen = gTieCalls;
  kit::record::playback("answer 1\n");
  editor::HCPLOT(0, 100, 0, 100);
  editor::gTieHooks.DrawTies = nullptr;
  EXPECT_EQ(onScreen, 1);
  EXPECT_EQ(gTieCalls, onScreen);
}

// Of a multi-plot background file the print takes the plot that the screen shows, for every
// kind of map: plots lying on a bench's base elevation in pit design, and the plot chosen for an
// angled section. Plot k holds one line in pen 20 + k.
TEST_F(Hardcopy, ThePrintTakesThePlotTheScreenShows) {
  common::gProjectParams.ProjZ0 = 1000;
  common::gProjectParams.ProjDZ = 10;
  editor::AnswerSet& a = editor::gAnswerSet;
  a.PlotEnabled = a.ShowPlot = 1;
  a.CurLevel = 3;  // in pit design the bench from 1020 up to 1030
  struct Case {
    const char* what;
    std::vector<float> elevs;  // of the plots, above the base 1000
    bool pit;
    int mapType, chosen;
    double mapZ;
    int pen;
  } cases[] = {
      {"pit design: the plot on the bench's base", {20, 30}, true, 1, 0, 0, 21},
      {"pit design: the later of two in the bench", {20, 29.5f, 30}, true, 1, 0, 0, 22},
      {"plan map: its bench from its elevation", {20, 30}, false, 1, 0, 1030, 22},
      {"angled section: the plot chosen for it", {0, 0}, false, 6, 2, 1100, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file;
    for (std::size_t k = 0; k < c.elevs.size(); ++k) {
      const std::string z = std::to_string(c.elevs[k]), y = std::to_string(10 * (k + 1));
      file += "39\n0 0 " + z + " 100 100 " + z + "\n6\n" + std::to_string(21 + k) + "\n3\n10 " + y + "\n1\n90 " + y +
              "\n" + (k + 1 < c.elevs.size() ? "7\n" : "9\n");
    }
    vt_test::writeFile("BKG.PLT", file);
    a.PlotFileName = "BKG.PLT";
    editor::PlotReset();
    editor::PlotRead(1);
    ASSERT_EQ(editor::gPlotTable.NPlots, int(c.elevs.size()));
    editor::gPlotTable.PlotChosen = c.chosen;
    editor::gCommandState.PitMode = c.pit;
    common::gMapGeometry.CurMapType = c.mapType;
    common::gMapGeometry.MapEnd1 = {0, 0, c.mapZ};
    openSlot(2, c.mapType);
    editor::RedrawStart();
    kit::record::clearDrawing();
    for (int i = 0; i < 10 && !editor::RedrawStep(); ++i) {
    }
    std::vector<int> screen;
    int pen = -1;
    for (const auto& l : kit::record::drawing()) {
      if (l.rfind("pen ", 0) == 0) pen = int(numbers(l)[0]);
      if (l.rfind("line ", 0) == 0) screen.push_back(pen);
    }
    EXPECT_EQ(screen, (std::vector<int>{c.pen}));
    kit::record::clearDrawing();
    kit::record::playback("answer 1\n");
    editor::HCPLOT(0, 129, 0, 100);
    std::vector<int> printed;
    for (const Figure& f : printedFigures())
      if (f.kind == "line") printed.push_back(f.pen);
    EXPECT_EQ(printed, screen);
    editor::PlotDeleteSpillFiles();
    rt::closeAllUnits();
  }
}

// The page is white paper: it is cleared white, a record in a white pen prints black and one in
// any other pen as on the screen; the screen keeps its black background and its white pen.
TEST_F(Hardcopy, ThePageIsWhitePaper) {
  common::gPenTable.red[1] = common::gPenTable.green[1] = common::gPenTable.blue[1] = 255;
  openSlot();
  addTrace("1250.0", {{10, 10}, {90, 10}});
  addTrace("1250.0", {{10, 50}, {90, 50}});
  editor::AnswerSet& a = editor::gAnswerSet;
  a.ColorTrace = 1;
  a.ColorHilite = 7;
  editor::gPickList.NPick = 1;
  editor::gPickList.CurPick = 1;
  editor::gPickList.PickRec[1] = 2;
  // The colours (0xRRGGBB) of the fills and of the pens of the polylines, in order.
  auto colours = [] {
    std::vector<std::string> out;
    std::string pen;
    for (const auto& l : kit::record::drawing()) {
      const std::vector<double> v = numbers(l);
      const std::string rgb = v.size() >= 3 ? std::to_string(int(v[0])) + "," + std::to_string(int(v[1])) + "," +
                                                  std::to_string(int(v[2]))
                                            : "";
      if (l.rfind("pen ", 0) == 0) pen = rgb;
      if (l.rfind("fill ", 0) == 0) out.push_back("fill " + rgb);
      if (l.rfind("polyline ", 0) == 0) out.push_back("line " + pen);
    }
    return out;
  };
  editor::RedrawStart();
  for (int i = 0; i < 10 && !editor::RedrawStep(); ++i) {
  }
  EXPECT_EQ(colours(), (std::vector<std::string>{"fill 0,0,0", "line 255,255,255", "line 7,0,0"}));
  kit::record::clearDrawing();
  kit::record::playback("answer 1\n");
  editor::HCPLOT(0, 100, 0, 100);
  EXPECT_EQ(colours(), (std::vector<std::string>{"fill 255,255,255", "line 0,0,0", "line 7,0,0"}));
  // Back on the screen the white pen draws white again.
  kit::record::clearDrawing();
  editor::RedrawStart();
  for (int i = 0; i < 10 && !editor::RedrawStep(); ++i) {
  }
  EXPECT_EQ(colours(), (std::vector<std::string>{"fill 0,0,0", "line 255,255,255", "line 7,0,0"}));
}

}  // namespace
