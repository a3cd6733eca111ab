// The background plot: the reader's codes and ends, the display lists and their work files, the
// fit to the edited map and the plot range that the redraw draws.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/workfile.h"
#include "drawtest.h"
#include "editor/displays.h"
#include "editor/hardcopy.h"
#include "editor/plotlist.h"
#include "editor/plotread.h"
#include "testfiles.h"

namespace {

namespace fs = std::filesystem;
using editor::gAnswerSet;
using editor::gPlotList;
using editor::gPlotTable;
using editor::PlotKind;
using editor::PlotVector;

// A coordinate as the plot file writes it.
std::string coordText(float v) {
  char b[32];
  return {b, std::to_chars(b, b + sizeof b, double(v), std::chars_format::fixed, 1).ptr};
}

PlotVector vec(int k) {
  PlotVector v;
  EXPECT_TRUE(editor::PlotGetVector(k, v)) << k;
  return v;
}

double length(const PlotVector& v) { return std::hypot(v.X2 - v.X1, v.Y2 - v.Y1); }
// Direction of a vector in degrees, 0..360.
double direction(const PlotVector& v) {
  double a = std::atan2(v.Y2 - v.Y1, v.X2 - v.X1) * 180 / 3.14159265358979;
  return a < -1e-6 ? a + 360 : a;
}

class BackgroundPlotTest : public drawtest::DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    gPlotList = editor::PlotList{};
    gPlotTable = editor::PlotTable{};
    editor::gSession.HomeLimits = {0, 100, 0, 100};
    auto& a = gAnswerSet;
    a.PlotEnabled = a.ShowPlot = 1;
    a.PlotShowGrids = a.PlotShowLegend = a.PlotShowFrame = a.PlotShowTitleBlock = a.PlotShowScaleBar = 1;
    a.PlotTitleScale = 1;
    a.AspectFactor = 1;
    common::gMapGeometry.CurMapType = 1;
  }
  void TearDown() override {
    editor::PlotDeleteSpillFiles();
    DrawTest::TearDown();
  }
  // Writes the plot file and reads it after a reset.
  void read(const std::string& text) {
    vt_test::writeFile("BKG.PLT", text);
    gAnswerSet.PlotFileName = "BKG.PLT";
    editor::PlotReset();
    editor::PlotRead(1);
  }
  void load(const std::string& text) {
    read(text);
    editor::PlotFit();
  }
};

// One plan plot frame at the origin: geometry (0, 0, z) to (100, 100, z).
std::string plan(double z = 0) {
  return "39\n0 0 " + std::to_string(z) + " 100 100 " + std::to_string(z) + "\n";
}

struct ReaderCase {
  const char* name;
  std::string file;
  std::function<void()> before;
  std::function<void()> check;
};

TEST_F(BackgroundPlotTest, ReaderCases) {
  const std::vector<ReaderCase> cases = {
      {"three separators give four consecutive ranges",
       plan() + "3\n0 0\n1\n1 0\n7\n1\n2 0\n7\n7\n1\n3 0\n1\n4 0\n9\n", [] { editor::AuditOpen(); },
       [] {
         const auto& t = gPlotTable;
         EXPECT_EQ(t.NPlots, 4);
         const int first[] = {1, 2, 3, 3}, last[] = {1, 2, 2, 4};
         for (int i = 1; i <= 4; ++i) {
           EXPECT_EQ(t.PlotFirstPoint[std::size_t(i)], first[i - 1]) << i;
           EXPECT_EQ(t.PlotLastPoint[std::size_t(i)], last[i - 1]) << i;
         }
         const std::string audit = vt_test::readFile(std::string(editor::kAuditFile));
         EXPECT_NE(audit.find("Number of plots  4\n"), std::string::npos) << audit;
       }},
      {"the plan plot nearest the map's elevation, the earlier one on a tie",
       "39\n0 0 1180 1 1 1180\n7\n39\n0 0 1195 1 1 1195\n7\n39\n0 0 1205 1 1 1205\n9\n",
       [] { common::gMapGeometry.MapEnd1 = {0, 0, 1200}; },
       [] {
         EXPECT_EQ(gPlotTable.PlotChosen, 2);
         EXPECT_EQ(gPlotTable.PlotElev[3], 1205.0f);
       }},
      {"a hidden group stores nothing and keeps the pen",
       plan() + "6\n4\n3\n0 0\n35\n6\n9\n1\n5 5\n35\n1\n10 0\n9\n", [] { gAnswerSet.PlotShowLegend = 0; },
       [] {
         ASSERT_EQ(gPlotList.PointCount, 1);
         const PlotVector v = vec(1);
         EXPECT_EQ(v.pen, 4);
         EXPECT_EQ(v.X1, 0.0f);  // the hidden draw did not move the pen
         EXPECT_EQ(v.X2, 10.0f);
       }},
      {"nothing before the first geometry record without grids, nor after code 40",
       "3\n0 0\n1\n9 9\n" + plan() + "3\n0 0\n1\n1 1\n40\n1\n2 2\n" + plan() + "1\n3 3\n9\n",
       [] { gAnswerSet.PlotShowGrids = 0; },
       [] {
         ASSERT_EQ(gPlotList.PointCount, 2);
         EXPECT_EQ(vec(2).X1, 1.0f);  // the pen stayed where the drawing stopped
         EXPECT_EQ(vec(2).X2, 3.0f);
       }},
      {"a blank text stores the cross of a quarter of the text height",
       plan() + "8\n8\n4\n10 20\n45\n\n9\n", nullptr,
       [] {
         ASSERT_EQ(gPlotList.PointCount, 2);
         EXPECT_EQ(vec(1).X1, 8.0f);
         EXPECT_EQ(vec(1).X2, 12.0f);
         EXPECT_EQ(vec(2).Y1, 18.0f);
         EXPECT_EQ(vec(2).Y2, 22.0f);
         EXPECT_EQ(vec(1).kind, PlotKind::Line);
       }},
      {"text angles 0, 100 and -300 are stored as 90, 350 and 30",
       plan() + "8\n7\n4\n0 0\n0\nA\n4\n0 0\n100\nB\n4\n0 0\n-300\nC\n9\n", nullptr,
       [] {
         ASSERT_EQ(gPlotList.PointCount, 3);
         const double want[] = {90, 350, 30};
         for (int k = 1; k <= 3; ++k) {
           EXPECT_NEAR(direction(vec(k)), want[k - 1], 1e-3) << k;
           EXPECT_NEAR(length(vec(k)), 6.0, 1e-4);
           EXPECT_EQ(vec(k).kind, PlotKind::Char);
         }
         EXPECT_EQ(vec(1).chr, 'A');
       }},
      {"METERS turn a title scale of 1000 into 25.4",
       plan() + "23\n1 0\n21\n2 0\n9\n",
       [] {
         common::gProjectParams.ProjUnits = "METERS";
         gAnswerSet.PlotTitleScale = 1000;
       },
       [] {
         EXPECT_FLOAT_EQ(gPlotTable.PlotScale, 25.4f);
         ASSERT_EQ(gPlotList.PointCount, 1);
         EXPECT_FLOAT_EQ(vec(1).X1, 25.4f);
         EXPECT_FLOAT_EQ(vec(1).X2, 50.8f);
       }},
      {"a circle moves the point for a relative draw; the line starts at the pen",
       plan() + "3\n1 1\n43\n50 50\n3\n1\n11\n5 0\n9\n", nullptr,
       [] {
         ASSERT_EQ(gPlotList.PointCount, 1);
         const PlotVector v = vec(1);
         EXPECT_EQ(v.X1, 1.0f);
         EXPECT_EQ(v.Y1, 1.0f);
         EXPECT_EQ(v.X2, 55.0f);
         EXPECT_EQ(v.Y2, 50.0f);
       }},
      // The writer's form (the code alone on its line) and another (a blank before the code)
      // take turns: a same-pen record draws after a draw and moves after a move either way.
      {"a same-pen record repeats the last draw or move, in every form of its record",
       plan() + "3\n0 0\n2\n1 1\n 1\n2 2\n2\n3 3\n 3\n4 4\n2\n5 5\n1\n6 6\n 2\n7 7\n9\n", nullptr,
       [] {
         ASSERT_EQ(gPlotList.PointCount, 4);
         const float from[] = {1, 2, 5, 6};
         for (int k = 1; k <= 4; ++k) {
           EXPECT_EQ(vec(k).X1, from[k - 1]) << k;
           EXPECT_EQ(vec(k).Y2, from[k - 1] + 1) << k;
         }
       }},
      {"code 10 followed by 9 ends normally", plan() + "3\n0 0\n1\n1 1\n10\n9\n", nullptr,
       [] {
         EXPECT_EQ(gPlotTable.NPlots, 1);
         EXPECT_EQ(gAnswerSet.PlotEnabled, 1);
         EXPECT_FALSE(fs::exists("j.del"));
       }},
      {"code 47 is refused with its message; the read ends abnormally, the session goes on",
       plan() + "3\n0 0\n1\n1 1\n47\n1\n2 2\n9\n", nullptr,
       [] {
         EXPECT_TRUE(drawtest::logHas("Illegal Plot Code"));
         EXPECT_TRUE(drawtest::logHas("Error in reading plot input data file."));
         EXPECT_EQ(vt_test::readFile("j.del"), " icode is    47\n");
         EXPECT_EQ(gPlotList.PointCount, 0);
         EXPECT_EQ(gAnswerSet.ShowPlot, 0);
         EXPECT_EQ(gAnswerSet.PlotEnabled, 0);
       }},
      {"a stop code closes the plots read so far", plan() + "3\n0 0\n1\n1 1\n7\n1\n2 2\n17\n1\n3 3\n", nullptr,
       [] {
         EXPECT_EQ(gPlotTable.NPlots, 2);
         EXPECT_EQ(gPlotTable.PlotLastPoint[2], 2);
         EXPECT_EQ(gPlotList.PointCount, 2);
         EXPECT_FALSE(drawtest::logHas("PLOT FILE Error"));
       }},
      {"a file that ends without code 9 ends abnormally", plan() + "3\n0 0\n1\n1 1\n", nullptr,
       [] {
         EXPECT_EQ(vt_test::readFile("j.del"), " icode is     1\n");
         EXPECT_EQ(gPlotList.PointCount, 0);
         EXPECT_EQ(gAnswerSet.PlotEnabled, 0);
       }},
      {"a bad coordinate pair is reported and the read goes on",
       plan() + "3\n0 0\n1\n5 x\n1\n7 7\n9\n", nullptr,
       [] {
         EXPECT_EQ(drawtest::logCount("Error in reading plot input data file."), 1);
         EXPECT_EQ(gPlotTable.NPlots, 1);
         ASSERT_EQ(gPlotList.PointCount, 2);
         EXPECT_EQ(vec(1).X2, 5.0f);  // the value read stays
         EXPECT_EQ(vec(1).Y2, 0.0f);
         EXPECT_EQ(vec(2).X2, 7.0f);
       }},
      {"polygons of no points and of more than 32767 points are read and dropped",
       plan() + "16\n0\n16\n32768\n" + [] {
         std::string s;
         for (int i = 0; i < 32768; ++i) s += "1 1\n";
         return s;
       }() + "16\n3\n0 0\n4 0\n4 4\n9\n",
       nullptr,
       [] {
         EXPECT_EQ(gPlotList.HeaderCount, 1);
         EXPECT_EQ(gPlotList.PointCount, 3);
         EXPECT_EQ(gPlotTable.NPlots, 1);
       }},
      {"a missing file disables the plot", "", [] { fs::remove("BKG.PLT"); },
       [] {
         EXPECT_TRUE(drawtest::logHas("Plot file BKG.PLT does not exist"));
         EXPECT_EQ(gAnswerSet.PlotEnabled, 0);
       }},
      // The note of an abnormal end is not waited on where a FIFO stands in its place.
      {"a FIFO in place of the note of an abnormal end is left as it is", plan() + "3\n0 0\n1\n1 1\n",
       [] {
         ASSERT_TRUE(vt_test::placeNoFile("j.del", "fifo"));
         alarm(10);  // an open that waits fails the test here
       },
       [] {
         alarm(0);
         EXPECT_TRUE(drawtest::logHas("Error in reading plot input data file."));
         EXPECT_EQ(gAnswerSet.PlotEnabled, 0);
         EXPECT_TRUE(vt_test::noFileLeft("j.del", "fifo"));
         fs::remove("j.del");
       }},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // An earlier load leaves entries and ranges behind.
    read(plan() + "3\n0 0\n1\n9 9\n1\n8 8\n9\n");
    kit::record::reset();
    vt_test::writeFile("BKG.PLT", c.file);
    gAnswerSet.PlotFileName = "BKG.PLT";
    if (c.before) c.before();
    editor::PlotReset();
    editor::PlotRead(1);
    c.check();
    // The redraw never reaches beyond what the lists hold.
    editor::ChoosePlotRange();
    EXPECT_LE(editor::gRedrawState.PlotPointEnd, gPlotList.PointCount);
    editor::PlotDeleteSpillFiles();
  }
}

TEST_F(BackgroundPlotTest, MorePlotsThanTheTableHoldsEndTheRead) {
  std::string f = plan();
  for (int i = 0; i < 520; ++i) f += "3\n0 0\n1\n1 1\n7\n";
  read(f + "9\n");
  EXPECT_TRUE(drawtest::logHas("more than 512 plots"));
  EXPECT_EQ(gPlotTable.NPlots, 512);
  EXPECT_EQ(gPlotTable.PlotLastPoint[512], 512);
  EXPECT_EQ(gAnswerSet.PlotEnabled, 1);
}

TEST_F(BackgroundPlotTest, ListEntries) {
  editor::PlotReset();
  auto& l = gPlotList;
  int pen = 7;
  editor::PlotSetPen(pen);
  // Equal points store nothing; a move then a draw to the same point neither.
  editor::PlotPen(1, 1, 3);
  editor::PlotPen(2, 2, 2);
  editor::PlotPen(2, 2, 2);
  editor::PlotPen(5, 5, 3);
  editor::PlotPen(5, 5, 2);
  EXPECT_EQ(l.PointCount, 1);
  editor::PlotAddRect(0, 0, 3, 4);
  EXPECT_EQ(vec(2).pen, -7);
  EXPECT_EQ(vec(2).kind, PlotKind::Rect);
  // In pen 0 a line and a rectangle keep their kinds.
  pen = 0;
  editor::PlotSetPen(pen);
  editor::PlotAddRect(0, 0, 3, 4);
  editor::PlotPen(9, 9, 2);
  EXPECT_EQ(vec(3).pen, 0);
  EXPECT_EQ(vec(3).kind, PlotKind::Rect);
  EXPECT_EQ(vec(4).pen, 0);
  EXPECT_EQ(vec(4).kind, PlotKind::Line);
  // Three characters at 90 degrees stack upwards; the home limits stay. At 0 the top rises.
  float x = 10, y = 20;
  editor::PlotAddText(x, y, 7, "ABC", 90, 3);
  for (int k = 5; k <= 7; ++k) {
    EXPECT_NEAR(length(vec(k)), 6.0, 1e-4);
    EXPECT_NEAR(vec(k).Y1, 20 + 6 * (k - 5), 1e-4);
  }
  EXPECT_NEAR(y, 38, 1e-4);
  EXPECT_EQ(editor::gSession.HomeLimits[3], 100.0f);
  x = 10, y = 97;
  editor::PlotAddText(x, y, 7, "A", 0, 1);
  EXPECT_NEAR(editor::gSession.HomeLimits[3], 103.0f, 1e-4);
  // A polygon of 4 points: 4 edges, the last closing it, and one header.
  common::PlotPoint p[4] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
  editor::PlotAddPolyfill({p, p + 4}, false);
  editor::PlotPolyHeader h;
  ASSERT_TRUE(editor::PlotGetHeader(1, h));
  EXPECT_EQ(h.count, 4);
  EXPECT_EQ(h.first, l.PointCount - 3);
  EXPECT_EQ(h.xmax, 4.0f);
  EXPECT_EQ(h.ymax, 3.0f);
  EXPECT_EQ(vec(l.PointCount).X2, 0.0f);
  EXPECT_EQ(vec(l.PointCount).Y2, 0.0f);
}

TEST_F(BackgroundPlotTest, EntriesBeyondMemoryGoToThePrivateWorkFiles) {
  editor::PlotReset();
  int pen = 5;
  editor::PlotSetPen(pen);
  for (int k = 1; k <= editor::kPlotMemVectors + 1; ++k) editor::PlotPen(float(k), float(k % 2), 2);
  ASSERT_EQ(gPlotList.PointCount, editor::kPlotMemVectors + 1);
  // Vector 200,001 is record 1 of the vector work file, in X1, X2, Y1, Y2 order.
  const PlotVector v = vec(editor::kPlotMemVectors + 1);
  EXPECT_EQ(v.X1, 200000.0f);
  EXPECT_EQ(v.Y2, 1.0f);
  const std::string folder = common::WorkFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(fs::absolute(folder).parent_path(), fs::current_path());
  const std::string rec = vt_test::readFile(folder + "/PLOTVECT.TMP");
  ASSERT_EQ(rec.size(), 18u);
  auto r4 = [&](std::size_t off) {
    std::uint32_t u = vt_test::le32(rec, off);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  };
  EXPECT_EQ(r4(0), 200000.0f);
  EXPECT_EQ(r4(4), 200001.0f);
  EXPECT_EQ(r4(8), 0.0f);
  EXPECT_EQ(r4(12), 1.0f);
  EXPECT_EQ(rec[16], 5);
  EXPECT_EQ(rec[17], 0);
  // The fit rewrites the record in place.
  editor::PlotShift(10, 20);
  EXPECT_EQ(vec(editor::kPlotMemVectors + 1).X2, 200011.0f);
  EXPECT_EQ(vec(1).Y1, 20.0f);
  // Shutdown deletes the work files and their folder.
  editor::PlotDeleteSpillFiles();
  EXPECT_FALSE(fs::exists(folder));
}

// What a read must store, worked out from the records as they are written: draws, same-pen and
// moves (repeated points among them), pen changes, rectangles, texts and polygons at random, past
// the memory bound and over several of the work file's gathering windows (polygons and runs of
// draws across both), then moved by an offset that needs rounding.
TEST_F(BackgroundPlotTest, AReadStoresWhatEachRecordGivesAcrossTheBounds) {
  struct Model {
    std::vector<PlotVector> vectors;
    std::vector<editor::PlotPolyHeader> headers;
  } m;
  std::mt19937 rng(29);
  std::string f = plan();
  f.reserve(std::size_t(editor::kPlotMemVectors) * 20);
  float penX = 0, penY = 0, readerX = 0, readerY = 0;
  int readerState = 3, pen = 0;
  auto point = [&](float& x, float& y) {
    if (rng() % 8 != 0) {  // else the point again: a draw to it stores nothing
      x = float(int(rng() % 4000)) / 2;
      y = float(int(rng() % 4000)) / 2;
    }
    f += coordText(x) + " " + coordText(y) + "\n";
  };
  while (int(m.vectors.size()) < editor::kPlotMemVectors + 40000) {
    const unsigned what = rng() % 200;
    if (what < 190) {  // 1 draw, 2 same pen (the state before), 3 move
      const int code = what < 150 ? 1 : what < 170 ? 2 : 3;
      f += std::to_string(code) + "\n";
      point(readerX, readerY);
      if (code != 2) readerState = code == 1 ? 2 : 3;
      if (readerState == 2 && (readerX != penX || readerY != penY))
        m.vectors.push_back({penX, penY, readerX, readerY, pen, 0, PlotKind::Line});
      penX = readerX, penY = readerY;
    } else if (what < 192) {
      pen = int(rng() % 120) - 10;
      f += "6\n" + std::to_string(pen) + "\n";
      pen = std::clamp(pen, 0, 99);
    } else if (what < 194) {
      float x1 = 0, y1 = 0;
      f += "15\n";
      point(x1, y1);
      point(readerX, readerY);
      m.vectors.push_back({x1, y1, readerX, readerY, -pen, 0, PlotKind::Rect});
    } else if (what < 196) {  // a text along +X of height 7
      f += "8\n7\n4\n";
      point(readerX, readerY);
      f += "90\nAB\n";
      for (const char c : std::string("AB")) {
        const float x2 = readerX + 0.85714287f * 7;
        m.vectors.push_back({readerX, readerY, x2, readerY, pen, static_cast<unsigned char>(c), PlotKind::Char});
        readerX = x2;
      }
      penX = readerX, penY = readerY;
    } else {
      const int n = 1 + int(rng() % 60);
      f += "16\n" + std::to_string(n) + "\n";
      std::vector<float> xs(static_cast<std::size_t>(n)), ys(static_cast<std::size_t>(n));
      editor::PlotPolyHeader h{1e30f, -1e30f, 1e30f, -1e30f, int(m.vectors.size()) + 1, n};
      for (int k = 0; k < n; ++k) {
        xs[std::size_t(k)] = float(int(rng() % 4000)) / 2, ys[std::size_t(k)] = float(int(rng() % 4000)) / 2;
        f += coordText(xs[std::size_t(k)]) + " " + coordText(ys[std::size_t(k)]) + "\n";
        h.xmin = std::min(h.xmin, xs[std::size_t(k)]), h.xmax = std::max(h.xmax, xs[std::size_t(k)]);
        h.ymin = std::min(h.ymin, ys[std::size_t(k)]), h.ymax = std::max(h.ymax, ys[std::size_t(k)]);
      }
      for (int k = 0; k < n; ++k) {
        const auto a = std::size_t(k), b = std::size_t((k + 1) % n);
        m.vectors.push_back({xs[a], ys[a], xs[b], ys[b], pen, 0, PlotKind::Line});
      }
      m.headers.push_back(h);
    }
  }
  read(f + "9\n");

  // Every entry as the records give it, and the work file's records byte for byte.
  auto packed = [&](double dx, double dy) {
    std::string bytes;
    for (std::size_t k = editor::kPlotMemVectors; k < m.vectors.size(); ++k) {
      const PlotVector& v = m.vectors[k];
      for (const float c : {float(v.X1 + dx), float(v.X2 + dx), float(v.Y1 + dy), float(v.Y2 + dy)}) {
        char b[4];
        std::memcpy(b, &c, 4);  // the test host is little-endian, as the file is
        bytes.append(b, 4);
      }
      bytes += char(std::int8_t(v.pen));
      bytes += char(v.chr);
    }
    return bytes;
  };
  auto same = [&](double dx, double dy) {
    ASSERT_EQ(gPlotList.PointCount, int(m.vectors.size()));
    ASSERT_EQ(gPlotList.HeaderCount, int(m.headers.size()));
    for (int k = 1; k <= gPlotList.PointCount; ++k) {
      const PlotVector& w = m.vectors[std::size_t(k - 1)];
      const PlotVector v = vec(k);
      ASSERT_TRUE(v.X1 == float(w.X1 + dx) && v.X2 == float(w.X2 + dx) && v.Y1 == float(w.Y1 + dy) &&
                  v.Y2 == float(w.Y2 + dy) && v.pen == w.pen && v.chr == w.chr && v.kind == w.kind)
          << "vector " << k << ": " << v.X1 << " " << v.Y1 << " " << v.X2 << " " << v.Y2 << " pen " << v.pen;
    }
    for (int k = 1; k <= gPlotList.HeaderCount; ++k) {
      const editor::PlotPolyHeader& w = m.headers[std::size_t(k - 1)];
      editor::PlotPolyHeader h;
      ASSERT_TRUE(editor::PlotGetHeader(k, h));
      ASSERT_TRUE(h.first == w.first && h.count == w.count && h.xmin == float(w.xmin + dx) &&
                  h.xmax == float(w.xmax + dx) && h.ymin == float(w.ymin + dy) && h.ymax == float(w.ymax + dy))
          << "header " << k;
    }
    // A read of a record past the memory lists puts the gathered records on disk first.
    const std::string file = vt_test::readFile(common::WorkFolder() + "/PLOTVECT.TMP");
    ASSERT_TRUE(file == packed(dx, dy)) << "the vector work file differs, " << file.size() << " bytes";
  };
  same(0, 0);
  editor::PlotShift(0.1, -0.3);
  editor::PlotShiftHeaders(0.1, -0.3);
  same(0.1, -0.3);
}

TEST_F(BackgroundPlotTest, AWorkFileThatCannotBeOpenedSwitchesThePlotOff) {
  // The private folder is made, then taken away under the program.
  common::WorkFile probe(18);
  int status = 0;
  ASSERT_TRUE(common::OpenWorkFile(probe, "tilk", "PROBE", status));
  probe.close(true);
  fs::remove_all(common::WorkFolder());
  std::string f = plan() + "3\n0 0\n";
  f.reserve(std::size_t(editor::kPlotMemVectors) * 12);
  for (int k = 1; k <= editor::kPlotMemVectors + 5; ++k) f += "1\n" + std::to_string(k) + " 0\n";
  load(f + "9\n");
  EXPECT_TRUE(drawtest::logHas("background plot work file"));
  EXPECT_EQ(gAnswerSet.ShowPlot, 0);
  EXPECT_EQ(gAnswerSet.PlotEnabled, 0);
  EXPECT_EQ(gPlotList.PointCount, 0);
  EXPECT_FALSE(drawtest::logHas("Error in reading plot input data file."));
}

struct FitCase {
  const char* name;
  editor::PlotGeometryRec g;
  int mapType;
  std::function<void()> before;
  double dx, dy;         // expected shift of vector 1 (from (1, 1))
  bool kept;             // the plot stays on
  const char* message;   // a message part expected, or ""
};

TEST_F(BackgroundPlotTest, FitCases) {
  const std::vector<FitCase> cases = {
      {"plan, project rotation 0", {1000, 2000, 50, 1500, 2500, 50}, 1,
       [] {
         common::gProjectParams.ProjX0 = 900, common::gProjectParams.ProjY0 = 1800;
         common::gProjectParams.ProjZ0 = 0;
         common::gMapGeometry.MapEnd1 = {0, 0, 50};
       },
       100, 200, true, ""},
      {"plan, rotated project", {1000, 2000, 50, 1500, 2500, 50}, 1,
       [] {
         common::gProjectParams.ProjX0 = 900, common::gProjectParams.ProjY0 = 1800;
         common::gProjectParams.ProjRotation = 30;
         common::gMapGeometry.MapEnd1 = {0, 0, 50};
       },
       1000, 2000, true, ""},
      {"plan one unit off the map's elevation", {0, 0, 50, 10, 10, 50}, 1,
       [] { common::gMapGeometry.MapEnd1 = {0, 0, 51}; }, 0, 0, true, "Elevation of Display Plot does not"},
      {"plan off the elevation in pit design: no warning", {0, 0, 50, 10, 10, 50}, 1,
       [] {
         common::gMapGeometry.MapEnd1 = {0, 0, 51};
         editor::gCommandState.PitMode = true;
       },
       0, 0, true, ""},
      // The fixed coordinates compared as 8-byte reals; the warning shows the digits that differ.
      {"a section on the map's easting to the last bit", {451764.9, 3000, 100, 451764.9, 1000, 400}, 2,
       [] { common::gMapGeometry.MapEnd1 = {451764.9, 1000, 100}; }, -3000, 100, true, ""},
      {"a section 0.0004 off the map's easting", {451764.9004, 3000, 100, 451764.9004, 1000, 400}, 2,
       [] { common::gMapGeometry.MapEnd1 = {451764.9, 1000, 100}; }, -3000, 100, true,
       " Plot Easting  451764.9004\\n Map Easting  451764.9000 | "},
      {"a section 0.01 off the map's easting", {451764.91, 3000, 100, 451764.91, 1000, 400}, 2,
       [] { common::gMapGeometry.MapEnd1 = {451764.9, 1000, 100}; }, -3000, 100, true,
       " Plot Easting  451764.91\\n Map Easting  451764.90 | "},
      {"a section one step of the reals off the map's easting", {451764.9, 3000, 100, 451764.9, 1000, 400}, 2,
       [] { common::gMapGeometry.MapEnd1 = {std::nextafter(451764.9, 1e9), 1000, 100}; }, -3000, 100, true,
       " Plot Easting  451764.9000000000\\n Map Easting  451764.9000000001 | "},
      {"a section off the map's easting warns", {5000, 3000, 100, 5000, 1000, 400}, 2,
       [] { common::gMapGeometry.MapEnd1 = {5010, 1000, 100}; }, -3000, 100, true, " Map Easting    5010.0"},
      {"kind 2 is refused on a type 3 map", {5000, 3000, 100, 5000, 1000, 400}, 3, nullptr, 0, 0, false,
       "Your plot file is not compatible"},
      {"identical points are refused", {5, 5, 5, 5, 5, 5}, 1, nullptr, 0, 0, false, "Bad Plot Limit Coordinates"},
      {"angled 0.5 and 1.2 off the map's line", {0, 0.5, 100, 100, 1.2, 400}, 6,
       [] {
         common::gMapGeometry.MapEnd1 = {0, 0, 100};
         common::gMapGeometry.MapEnd2 = {200, 0, 400};
       },
       0, 0, false, " T1 =        0.5 T2 =        1.2"},
      {"angled along the line from a quarter of its length on", {50, 50, 100, 150, 150, 400}, 6,
       [] {
         common::gMapGeometry.MapEnd1 = {0, 0, 100};
         common::gMapGeometry.MapEnd2 = {200, 200, 400};
       },
       0.25 * std::sqrt(80000.0), 100, true, ""},
      {"angled, drawn the other way: flipped, still shown", {150, 150, 100, 50, 50, 400}, 6,
       [] {
         common::gMapGeometry.MapEnd1 = {0, 0, 100};
         common::gMapGeometry.MapEnd2 = {200, 200, 400};
       },
       0.75 * std::sqrt(80000.0), 100, true, "180 degrees (flipped)"},
      {"a zero shift leaves the lists", {0, 0, 0, 10, 10, 0}, 1, [] { common::gProjectParams.ProjZ0 = 0; }, 0, 0,
       true, ""},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    common::gMapGeometry.CurMapType = c.mapType;
    if (c.before) c.before();
    editor::PlotReset();
    editor::PlotPen(1, 1, 3);
    editor::PlotPen(2, 2, 2);
    common::PlotPoint p[3] = {{1, 1}, {3, 1}, {3, 3}};
    editor::PlotAddPolyfill({p, p + 3}, false);
    gPlotTable.NPlots = 1;
    gPlotTable.PlotChosen = 1;
    gPlotTable.PlotGeometry[1] = c.g;
    kit::record::reset();
    editor::PlotFit();
    EXPECT_EQ(gAnswerSet.PlotEnabled, c.kept ? 1 : 0);
    EXPECT_EQ(gAnswerSet.ShowPlot, c.kept ? 1 : 0);
    if (c.kept) {
      ASSERT_EQ(gPlotList.PointCount, 4);
      EXPECT_FLOAT_EQ(vec(1).X1, float(1 + c.dx));
      EXPECT_FLOAT_EQ(vec(1).Y1, float(1 + c.dy));
      editor::PlotPolyHeader h;
      ASSERT_TRUE(editor::PlotGetHeader(1, h));
      EXPECT_FLOAT_EQ(h.xmin, float(1 + c.dx));
      EXPECT_FLOAT_EQ(h.ymax, float(3 + c.dy));
    } else {
      EXPECT_EQ(gPlotList.PointCount, 0);
      EXPECT_EQ(gPlotList.HeaderCount, 0);
    }
    if (*c.message) EXPECT_TRUE(drawtest::logHas(c.message));
    else EXPECT_FALSE(drawtest::logHas("box")) << (kit::record::log().empty() ? "" : kit::record::log().back());
  }
}

// The pens of the vectors the redraw draws, one idle pass at a time, until the plot is done.
std::vector<std::string> drawPlot() {
  kit::record::clearDrawing();
  for (int i = 0; i < 100 && !(editor::PlotPointsDone() && editor::PlotHeadersDone()); ++i) editor::RedrawStep();
  return kit::record::drawing();
}

TEST_F(BackgroundPlotTest, RedrawRangeAndKinds) {
  // Pit design: the plots of bench 3 ([20, 30) above Z0 0), the later one of the two.
  common::gProjectParams.ProjZ0 = 0;
  common::gProjectParams.ProjDZ = 10;
  editor::gCommandState.PitMode = true;
  gAnswerSet.CurLevel = 3;
  load("39\n0 0 20 100 100 20\n6\n1\n3\n0 0\n1\n10 0\n7\n39\n0 0 25 100 100 25\n6\n2\n3\n0 0\n1\n20 0\n"
       "7\n39\n0 0 35 100 100 35\n6\n3\n3\n0 0\n1\n30 0\n9\n");
  ASSERT_EQ(gPlotTable.NPlots, 3);
  editor::RedrawStart();
  EXPECT_EQ(editor::gRedrawState.PlotPointNext, 2);
  EXPECT_EQ(editor::gRedrawState.PlotPointEnd, 2);
  // Outside pit design a plan map exactly on a bench boundary shows the bench above it.
  editor::gCommandState.PitMode = false;
  common::gMapGeometry.MapEnd1 = {0, 0, 30};
  editor::RedrawStart();
  EXPECT_EQ(editor::gRedrawState.PlotPointNext, 3);
  // A section map without a chosen plot shows plot 1.
  common::gMapGeometry.CurMapType = 2;
  gPlotTable.PlotChosen = 0;
  editor::RedrawStart();
  EXPECT_EQ(editor::gRedrawState.PlotPointNext, 1);
  EXPECT_EQ(editor::gRedrawState.PlotPointEnd, 1);

  // Kinds on a single plot: a line in pen 0 stays a line, a rectangle in pen 0 is filled, a
  // character just outside the view is still drawn.
  common::gMapGeometry.CurMapType = 1;
  common::gMapGeometry.MapEnd1 = {0, 0, 0};
  editor::gViewWindow = {0, 0, 100, 100};
  load(plan() + "6\n0\n3\n10 10\n1\n20 20\n15\n30 30\n40 40\n8\n3\n4\n101 50\n90\nA\n4\n110 50\n90\nB\n9\n");
  editor::RedrawStart();
  std::vector<std::string> d = drawPlot();
  auto count = [&](std::string_view kind) {
    int n = 0;
    for (const auto& l : d) n += l.rfind(std::string(kind) + " ", 0) == 0;
    return n;
  };
  EXPECT_EQ(count("line"), 1 + 1) << "the pen-0 line and the stroke of A";
  EXPECT_EQ(count("box"), 1);
  // Texts hidden: a single plot shows the character's base as a line.
  editor::gSession.PlotText = true;
  editor::RedrawStart();
  d = drawPlot();
  EXPECT_EQ(count("line"), 1);
  editor::gSession.PlotText = false;
}

TEST_F(BackgroundPlotTest, PolygonsOfUpTo4093PointsAreFilled) {
  for (int n : {4093, 4094}) {
    SCOPED_TRACE(n);
    std::string f = plan() + "16\n" + std::to_string(n) + "\n";
    for (int i = 0; i < n; ++i) {
      const double a = 6.283185307 * i / n;
      f += std::to_string(50 + 40 * std::cos(a)) + " " + std::to_string(50 + 40 * std::sin(a)) + "\n";
    }
    load(f + "9\n");
    editor::RedrawStart();
    kit::record::clearDrawing();
    editor::RedrawStep();
    EXPECT_EQ(drawtest::drawn("polygon").size(), n < 4094 ? 1u : 0u);
  }
}

// Lines (with their four numbers) and filled polygons of a recording, by the pen they were drawn
// in (pen k has red k); with print set only those between the hardcopy's begin and finish.
struct ByPen {
  std::map<int, std::vector<std::vector<double>>> lines;
  std::vector<int> polygons;
};
ByPen byPen(const std::vector<std::string>& drawing, bool print) {
  ByPen out;
  int pen = -1;
  bool on = !print;
  for (const auto& l : drawing) {
    if (l == "hardcopy begin") on = true;
    if (l == "hardcopy finish") on = false;
    if (l.rfind("pen ", 0) == 0) pen = int(drawtest::numbers(l)[0]);
    if (!on) continue;
    if (l.rfind("line ", 0) == 0) out.lines[pen].push_back(drawtest::numbers(l));
    if (l.rfind("polygon ", 0) == 0) out.polygons.push_back(pen);
  }
  return out;
}

TEST_F(BackgroundPlotTest, ThePrintDrawsTheMapsPlotWithinThePrintedArea) {
  // A plan map at 0 with benches of 10: plot 1 (at 50) belongs to another bench, plot 2 (at 0) is
  // printed. The view has the page's shape, so the printed area is the view, 0..129 by 0..100.
  common::gProjectParams.ProjZ0 = 0;
  common::gProjectParams.ProjDZ = 10;
  common::gMapGeometry.MapEnd1 = {0, 0, 0};
  editor::gViewWindow = {0, 0, 129, 100};
  load("39\n0 0 50 100 100 50\n6\n9\n3\n10 50\n1\n90 50\n7\n"
       "39\n0 0 0 100 100 0\n"
       "6\n3\n16\n4\n20 20\n40 20\n40 40\n20 40\n"     // a polygon inside the area
       "6\n4\n16\n4\n60 80\n80 80\n80 120\n60 120\n"   // one crossing its top edge
       "6\n5\n3\n-10 50\n1\n10 50\n"                    // a segment crossing its left edge
       "6\n6\n3\n50 110\n1\n60 110\n"                   // a segment above it
       "6\n7\n8\n5\n4\n50 30\n90\nAB\n9\n");          // two characters
  ASSERT_EQ(gPlotTable.NPlots, 2);
  auto print = [] {
    kit::record::clearDrawing();
    kit::record::playback("answer 1\n");
    editor::HCPLOT(0, 129, 0, 100);
    return byPen(kit::record::drawing(), true);
  };
  auto screen = [] {
    editor::RedrawStart();
    return byPen(drawPlot(), false);
  };
  const ByPen printed = print();
  EXPECT_EQ(printed.polygons, (std::vector<int>{3})) << "the crossing polygon is not filled";
  EXPECT_EQ(screen().polygons, (std::vector<int>{3, 4})) << "on the screen it is";
  auto count = [&](int pen) { return printed.lines.count(pen) ? printed.lines.at(pen).size() : 0u; };
  EXPECT_EQ(count(5), 1u);
  EXPECT_EQ(count(6), 0u);
  EXPECT_EQ(count(9), 0u) << "nor the other bench's plot";
  EXPECT_EQ(count(3), 4u) << "the inner polygon's edges";
  EXPECT_EQ(count(4), 3u) << "the crossing polygon's edges that meet the area";
  ASSERT_EQ(count(7), 2u) << "one stroke of each character";
  for (const auto& l : printed.lines.at(7)) EXPECT_NE(l[1], l[3]) << "a stroke up the cell";

  // Texts hidden: a file of several plots shows none on the screen; the print draws each
  // character's base line.
  editor::gSession.PlotText = true;
  const ByPen hidden = print();
  EXPECT_EQ(screen().lines.count(7), 0u);
  editor::gSession.PlotText = false;
  ASSERT_EQ(hidden.lines.count(7), 1u);
  ASSERT_EQ(hidden.lines.at(7).size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    const auto& l = hidden.lines.at(7)[k];
    EXPECT_EQ(l[1], l[3]) << "along the base";
    EXPECT_NEAR(l[1], (100 - 30) * 8.5, 0.01);
    EXPECT_EQ(l[0], printed.lines.at(7)[k][0]) << "from the character's start";
  }
}

}  // namespace
