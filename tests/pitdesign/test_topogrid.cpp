// The block grid: bench index, mined-out bits, the grid routines, opening the dump pair with its
// checks, and the volume of dump contours against shoelace areas worked out by hand.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/tracefile.h"
#include "editor/answerset.h"
#include "editor/pick.h"
#include "pitdesign/gridcalc.h"
#include "pitdesign/minedbits.h"
#include "pitdesign/topogrid.h"
#include "runtime/units.h"
#include "testfiles.h"
#include "tests/pitdesign/pitfixture.h"

using namespace pitdesign;

namespace {

using pittest::Points;

class TopoGridTest : public pittest::PitTest {
 protected:
  void SetUp() override {
    PitTest::SetUp();
    pittest::benchProject(0, 0, 20);
    editor::gAnswerSet.CurrentDumpPair = 1;
    editor::gHighlightList.NHilite = 0;
    editor::gPickList = editor::PickList{};
  }
  static void open(bool pcf, bool mined, bool average, bool& failed) {
    bool grade = false;
    OPNTOPO(pcf, mined, grade, failed, average);
  }
  static GridPolygon polygon(const Points& pts, std::size_t n) {
    GridPolygon p;
    for (std::size_t i = 0; i < n; ++i) {
      p.u.push_back(pts[i].first);
      p.v.push_back(pts[i].second);
    }
    return p;
  }
  static GridPolygon polygon(const Points& pts) { return polygon(pts, pts.size()); }
};

TEST(BenchIndexTest, AllowanceAndLimits) {
  struct Case {
    float elevation;
    int count, bench;
  } cases[] = {{-5, 10, 1}, {2.985f, 10, 3}, {2.995f, 10, 4}, {50, 10, 10}, {5, 0, 1}, {0, 10, 1}};
  for (const auto& c : cases) EXPECT_EQ(BenchIndex(c.elevation, 1, 0, c.count), c.bench) << c.elevation;
}

TEST(MinedBitsTest, WordsAndBitsOfSubBlocks) {
  struct Case {
    int subcols, subrows, words, col, c, r;
    std::size_t word;
    std::uint32_t mask;
  } cases[] = {
      {10, 10, 4, 1, 10, 10, 3, 1u << 3},  // bit 99: bit 3 of the fourth word
      {10, 10, 4, 2, 1, 1, 4, 1u},         // the second block starts at word 4
      {10, 10, 4, 1, 4, 3, 1, 1u},         // bit (4 - 1) * 10 + 2 = 32: bit 0 of the second word
      {1, 1, 1, 3, 1, 1, 2, 1u},           // one sub-block: bit 0 of the block's own word
      {5, 5, 1, 2, 5, 5, 1, 1u << 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.subcols) + "x" + std::to_string(c.subrows) + " col " + std::to_string(c.col));
    EXPECT_EQ(MinedWordCount(c.subcols, c.subrows), c.words);
    std::vector<std::uint32_t> rec(16, 0);
    SetMinedBit(c.col, c.c, c.r, 1, rec.data(), c.subcols, c.subrows);
    for (std::size_t w = 0; w < rec.size(); ++w) EXPECT_EQ(rec[w], w == c.word ? c.mask : 0u) << w;
    int bit = 0;
    GetMinedBit(c.col, c.c, c.r, bit, rec.data(), c.subcols, c.subrows);
    EXPECT_EQ(bit, 1);
    SetMinedBit(c.col, c.c, c.r, 0, rec.data(), c.subcols, c.subrows);
    GetMinedBit(c.col, c.c, c.r, bit, rec.data(), c.subcols, c.subrows);
    EXPECT_EQ(bit, 0);
    EXPECT_EQ(rec[c.word], 0u);
  }
}

TEST_F(TopoGridTest, InPolygonEdgesAndVertices) {
  const Points wide = {{0, 0}, {12, 0}, {12, 10}, {0, 10}};
  const Points diamond = {{5, 1}, {9, 5}, {5, 9}, {1, 5}};
  struct Case {
    const char* what;
    const Points* poly;
    int n;
    float u, v;
    bool inside;
  } cases[] = {
      {"no points: inside", &wide, 0, 50, 50, true},
      {"centre on the far edge u = UMax is tested", &wide, 4, 10, 5, true},
      {"a centre beyond UMax is outside", &wide, 4, 10.5f, 5, false},
      {"below the grid", &wide, 4, 5, -0.5f, false},
      {"vertex level, inside", &diamond, 4, 7, 5, true},
      {"vertex level, left of it", &diamond, 4, 0.5f, 5, false},
      {"vertex level, right of it", &diamond, 4, 9.5f, 5, false},
      {"through the top vertex", &diamond, 4, 5, 9, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(InPolygon(c.u, c.v, polygon(*c.poly, std::size_t(c.n)), 10, 10), c.inside);
  }
}

TEST(SliceHeightTest, BothModes) {
  struct Case {
    float a, b, c;
    int mode;
    float height;
  } cases[] = {
      {5, 8, 2, 0, 3},  {10, 8, 2, 0, 6},  {2, 8, 3, 0, 0},  // below a surface
      {1105, 1115, 1100, 1, 10}, {1095, 1115, 1100, 1, 15}, {1120, 1115, 1100, 1, 0}, {1115, 1115, 1100, 1, 0},
  };
  for (auto c : cases) EXPECT_FLOAT_EQ(SliceHeight(c.a, c.b, c.c, c.mode), c.height) << c.a << " mode " << c.mode;
}

// Block windows of a polygon, also far off the grid (clamped, never an out-of-range conversion),
// and of picked contours by their extents.
TEST_F(TopoGridTest, WindowsOfPolygonsAndContours) {
  auto& g = gGridParams;
  g.GridNCol = 10;
  g.GridNRow = 8;
  g.GridXLen = 100;
  g.GridYLen = 80;
  struct Case {
    const char* what;
    Points pts;
    int colMin, colMax, rowMin, rowMax;
  } cases[] = {
      {"inside", {{25, 5}, {45, 5}, {45, 75}, {25, 75}}, 1, 5, 1, 8},
      {"middle", {{52, 33}, {68, 33}, {68, 47}}, 4, 7, 2, 5},
      {"far off the grid", {{1e12f, -1e12f}, {3e12f, 2e12f}}, 10, 10, 1, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PolygonToGrid(polygon(c.pts));
    EXPECT_EQ(g.BoxColMin, c.colMin);
    EXPECT_EQ(g.BoxColMax, c.colMax);
    EXPECT_EQ(g.BoxRowMin, c.rowMin);
    EXPECT_EQ(g.BoxRowMax, c.rowMax);
  }
  // Picked contours: benches of their names, rows of their extents.
  ASSERT_EQ(common::OPNFIL("TILK", 1, "TR"), 0);
  datatest::setTrace("1130", {{10, 32}, {30, 32}, {30, 45}, {10, 32}});
  ASSERT_EQ(datatest::appendTrace(), 0);
  datatest::setTrace("1115", {{10, 22}, {30, 22}, {30, 50}, {10, 22}});
  ASSERT_EQ(datatest::appendTrace(), 0);
  datatest::setTrace("TOPOLINE", {{0, 0}, {10, 10}});
  ASSERT_EQ(datatest::appendTrace(), 0);
  auto& h = editor::gHighlightList;
  h.HiliteRec[1] = 1;
  h.HiliteRec[2] = 2;
  h.NHilite = 2;
  EXPECT_TRUE(CheckContourLimits());
  EXPECT_EQ(g.BoxColMin, 2);  // 1115: bench 2
  EXPECT_EQ(g.BoxColMax, 3);
  EXPECT_EQ(g.BoxRowMin, 1);  // trunc(22 / 10 - 1)
  EXPECT_EQ(g.BoxRowMax, 6);  // trunc(50 / 10 + 1)
  h.NHilite = 0;  // nothing picked: the start values, clamped
  EXPECT_TRUE(CheckContourLimits());
  EXPECT_EQ(g.BoxRowMin, 8);
  EXPECT_EQ(g.BoxRowMax, 1);
  h.HiliteRec[1] = 3;  // a name that is no elevation
  h.NHilite = 1;
  EXPECT_FALSE(CheckContourLimits());
  EXPECT_TRUE(datatest::logHas("ERROR: Contour is Above/Below Project limits"));
}

float averageOf(int c, int r) {
  float s = 0;
  for (int j = 1; j <= 2; ++j)
    for (int k = 1; k <= 2; ++k) s += float(1000 + 100 * c + 10 * r + j + 3 * k);
  return s / 4;
}

TEST_F(TopoGridTest, AveragedSurfaceAndDirectOpening) {
  pittest::DumpPair d;
  d.corners[0] = 500;  // P1 (500, 700), P2 (500, 800), P3 (600, 700)
  d.corners[1] = 700;
  d.corners[2] = 500;
  d.corners[3] = 800;
  d.corners[4] = 600;
  d.corners[5] = 700;
  d.surface = [](int c, int r, int j, int k) { return float(1000 + 100 * c + 10 * r + j + 3 * k); };
  d.write();
  common::gProjectParams.ProjX0 = 400;
  common::gProjectParams.ProjY0 = 650;
  bool failed = false;
  open(true, false, true, failed);
  ASSERT_FALSE(failed);
  const auto& g = gGridParams;
  EXPECT_FALSE(g.TopoOpen);  // left as it was
  EXPECT_EQ(g.GridNCol, 2);
  EXPECT_EQ(g.MinedWords, 1);
  EXPECT_FLOAT_EQ(g.GridX1, 100);
  EXPECT_FLOAT_EQ(g.GridY1, 50);
  EXPECT_FLOAT_EQ(g.GridXLen, 100);
  EXPECT_FLOAT_EQ(g.GridYLen, 100);
  EXPECT_FLOAT_EQ(g.GridCos, 1);
  EXPECT_FLOAT_EQ(g.GridSin, 0);
  EXPECT_FLOAT_EQ(g.DumpCotLow, 1.0f);
  EXPECT_NEAR(g.DumpCotHigh, 1 / std::tan(75 * M_PI / 180), 1e-6);
  EXPECT_EQ(g.DesignTitle.str().substr(0, 14), "Test dump pair");
  ASSERT_TRUE(rt::unitOpen(kTopoUnit));
  EXPECT_EQ(rt::unitPath(kTopoUnit), "");  // nameless scratch file
  EXPECT_EQ(rt::unitRecl(kTopoUnit), 8);
  std::uint8_t rec[8];
  for (int r = 1; r <= 2; ++r) {
    ASSERT_EQ(rt::readRecord(kTopoUnit, r, rec), rt::kOk);
    for (int c = 1; c <= 2; ++c) EXPECT_FLOAT_EQ(rt::getR4(rec, 4 * std::size_t(c - 1)), averageOf(c, r));
  }
  for (int u = 70; u < 100; ++u) EXPECT_FALSE(rt::unitOpen(u)) << u;  // the ".DAT" was closed

  // One sub-cell per block: the ".DAT" itself, and the grid counts as open.
  d.sub = 1;
  d.write();
  failed = false;
  open(true, false, true, failed);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(g.TopoOpen);
  EXPECT_NE(rt::unitPath(kTopoUnit).find("JQTOPO1.DAT"), std::string::npos);
  int mode = 1;
  CloseTopo(mode);
  EXPECT_FALSE(g.TopoOpen);
  EXPECT_FALSE(rt::unitOpen(kTopoUnit));
}

// Bad control files and grids end in the failure end with a box naming what is wrong; nothing
// stays open on the grid handle.
TEST_F(TopoGridTest, BadDumpPairsAreRefused) {
  struct Case {
    const char* what;
    void (*change)(pittest::DumpPair&);
    const char* box;
  } cases[] = {
      {"no .DAT", [](pittest::DumpPair&) { std::filesystem::remove("JQTOPO1.DAT"); }, "Specified topo grid does not exist"},
      {"no columns", [](pittest::DumpPair& d) { d.ncol = 0; d.write(); }, "GridNCol = 0"},
      {"no rows", [](pittest::DumpPair& d) { d.nrow = 0; d.write(); }, "GridNRow = 0"},
      {"no benches", [](pittest::DumpPair& d) { d.nbench = 0; d.write(); }, "GridNBench = 0"},
      {"11 sub-cells", [](pittest::DumpPair& d) { d.sub = 11; d.write(); }, "SubCols = 11"},
      {"too many words", [](pittest::DumpPair& d) { d.ncol = 2049; d.sub = 10; d.nrow = 1; d.rows = 0; d.write(); },
       "GridNCol = 2049"},
      {"P3 on P1", [](pittest::DumpPair& d) { d.corners[4] = 0; d.write(); }, "P3 lies on the origin P1"},
      {"P2 on P1", [](pittest::DumpPair& d) { d.corners[3] = 0; d.write(); }, "P2 lies on the origin P1"},
      {"surface grid too short", [](pittest::DumpPair& d) { d.rows = 3; d.write(); }, "ERROR: Could not read topo elevation file"},
      {"no pair chosen", [](pittest::DumpPair&) { editor::gAnswerSet.CurrentDumpPair = 0; }, "Specified topo grid does not exist"},
      // A surface value that is no finite number, named by its block and sub-cell.
      {"NaN in the surface",
       [](pittest::DumpPair& d) {
         d.surface = [](int c, int r, int j, int k) { return c == 2 && r == 2 && j == 2 && k == 1 ? std::nanf("") : 1100.0f; };
         d.write();
       },
       "ERROR: JQTOPO1.DAT holds a value that is not a finite number\\nat block column 2, row 2 (sub-column 2, sub-row 1)."},
      {"infinity in the surface",
       [](pittest::DumpPair& d) {
         d.surface = [](int c, int r, int, int) { return c == 1 && r == 1 ? -HUGE_VALF : 1100.0f; };
         d.write();
       },
       "at block column 1, row 1 (sub-column 1, sub-row 1)."},
      // No file in place of the pair's: named with what stands there, neither waited on nor
      // read without end.
      {"control file a FIFO", [](pittest::DumpPair&) { vt_test::placeNoFile("JQTOPO1.PCF", ""); },
       "ERROR: Could not read topo elevation file JQTOPO1.PCF (a FIFO, not a file)"},
      {"control file /dev/zero", [](pittest::DumpPair&) { vt_test::placeNoFile("JQTOPO1.PCF", "/dev/zero"); },
       "ERROR: Could not read topo elevation file JQTOPO1.PCF (the device /dev/zero, not a file)"},
      {"surface a FIFO", [](pittest::DumpPair&) { vt_test::placeNoFile("JQTOPO1.DAT", ""); },
       "ERROR: Could not read topo elevation file JQTOPO1.DAT (a FIFO, not a file)"},
      {"surface /dev/full", [](pittest::DumpPair&) { vt_test::placeNoFile("JQTOPO1.DAT", "/dev/full"); },
       "ERROR: Could not read topo elevation file JQTOPO1.DAT (the device /dev/full, not a file)"},
  };
  for (const auto& c : cases) {
    for (bool average : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (average ? ", averaged" : ""));
      SetUp();
      pittest::DumpPair d;
      d.write();
      c.change(d);
      kit::record::takeLog();
      bool failed = false;
      open(true, false, average, failed);
      EXPECT_TRUE(failed);
      EXPECT_FALSE(gGridParams.TopoOpen);
      EXPECT_FALSE(rt::unitOpen(kTopoUnit));
      const auto b = boxes();
      ASSERT_EQ(b.size(), 1u);
      EXPECT_EQ(b[0].rfind("box TILK: OPENTOPO Error | ", 0), 0u) << b[0];
      EXPECT_NE(b[0].find(c.box), std::string::npos) << b[0];
    }
  }
}

TEST_F(TopoGridTest, GridTurnedBeyondNinetyDegreesKeepsItsSide) {
  pittest::DumpPair d;  // column axis pointing west, row axis south
  const double corners[6] = {100, 100, 100, 0, 0, 100};
  std::copy(std::begin(corners), std::end(corners), d.corners);
  d.write();
  bool failed = false;
  open(true, false, false, failed);
  ASSERT_FALSE(failed);
  EXPECT_FLOAT_EQ(gGridParams.GridCos, -1.0f);
  EXPECT_NEAR(gGridParams.GridSin, 0.0f, 1e-6);
  float u = 0, v = 0;
  ToGrid(gGridParams, 75, 10, u, v);  // a point inside the grid has grid coordinates inside it
  EXPECT_NEAR(u, 25, 1e-4);
  EXPECT_NEAR(v, 90, 1e-4);
}

TEST_F(TopoGridTest, WorkFileHoldsTheWindowOnly) {
  pittest::DumpPair d;
  d.write();
  bool failed = false;
  open(true, false, false, failed);
  ASSERT_FALSE(failed);
  auto& g = gGridParams;
  struct Case {
    int benchFirst, benchLast, rowFirst, rowLast;
    std::uintmax_t size;
  } cases[] = {{3, 2, 1, 2, 0}, {2, 3, 1, 2, 6 * 8}, {1, 1, 2, 2, 2 * 8}};
  for (const auto& c : cases) {
    datatest::writeText("MINEDOUT.DEL", "an older work file");
    pittest::openWorkFile(c.benchFirst, c.benchLast, c.rowFirst, c.rowLast, failed);
    ASSERT_FALSE(failed);
    ASSERT_TRUE(g.MinedUnit >= 50 && rt::unitOpen(g.MinedUnit));
    rt::flushUnit(g.MinedUnit);
    EXPECT_EQ(std::filesystem::file_size("MINEDOUT.DEL"), c.size);
    for (std::uint8_t byte : datatest::fileBytes("MINEDOUT.DEL")) EXPECT_EQ(byte, 0);
  }
  int mode = 1;
  CloseTopo(mode);  // deletes the work file
  EXPECT_FALSE(std::filesystem::exists("MINEDOUT.DEL"));
}

// The work file that cannot be made or written is named with the cause, not taken for a surface
// that could not be read: a folder or a FIFO of its name (left as they are), a full disk.
TEST_F(TopoGridTest, AWorkFileThatCannotBeWrittenIsNamedWithItsCause) {
  pittest::DumpPair d;
  d.write();
  bool failed = false;
  open(true, false, false, failed);
  ASSERT_FALSE(failed);
  enum Stands { Folder, Fifo, FullDisk };
  struct Case {
    const char* name;
    Stands stands;
    const char* why;
  } cases[] = {
      {"a folder", Folder, "Is a directory"},
      {"a FIFO", Fifo, "a FIFO, not a file"},
      {"a full disk", FullDisk, "File too large"},
  };
  const std::string folder = std::filesystem::current_path().string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("MINEDOUT.DEL");
    if (c.stands == Folder) {
      std::filesystem::create_directory("MINEDOUT.DEL");
      datatest::writeText("MINEDOUT.DEL/KEPT", "x");
    }
    if (c.stands == Fifo) ASSERT_EQ(mkfifo("MINEDOUT.DEL", 0644), 0);
    kit::record::takeLog();
    failed = false;
    {
      std::optional<vt_test::DiskFullAt> full;
      if (c.stands == FullDisk) full.emplace(0);
      alarm(10);  // an open that waits ends the test program here
      pittest::openWorkFile(1, 3, 1, 2, failed);
      alarm(0);
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(boxes(), std::vector<std::string>{"box TILK: OPENTOPO Error | ERROR: Could not write the work file "
                                                "MINEDOUT.DEL (" + std::string(c.why) + ", in the folder " + folder +
                                                ") | 1"});
    EXPECT_EQ(gGridParams.MinedUnit, 0);
    EXPECT_EQ(std::filesystem::is_directory("MINEDOUT.DEL"), c.stands == Folder);
    EXPECT_EQ(std::filesystem::is_fifo("MINEDOUT.DEL"), c.stands == Fifo);
    // The dump pair is opened again for the next calculation.
    failed = false;
    open(true, false, false, failed);
    ASSERT_FALSE(failed);
  }
  std::filesystem::remove_all("MINEDOUT.DEL");
}

// Volumes of squares on sub-cell edges: shoelace area x slice height, an inner square of the
// same bench counted once, a surface inside the slice counting ZTop - surface.
TEST_F(TopoGridTest, DumpVolumeOfSquares) {
  pittest::DumpPair d;
  d.ncol = 10;
  d.nrow = 10;
  d.corners[3] = 100;  // P2 (0, 100)
  d.corners[4] = 100;  // P3 (100, 0)
  d.surface = [](int c, int, int, int) { return c <= 4 ? 1110.0f : 1100.0f; };
  d.write();
  bool failed = false;
  open(true, false, false, failed);
  ASSERT_FALSE(failed);
  pittest::openWorkFile(1, 3, 1, 10, failed);
  ASSERT_FALSE(failed);
  struct Case {
    const char* what;
    Points square;
    int bench;
    float volume;
  } cases[] = {
      {"east half on the flat part", {{40, 20}, {60, 20}, {60, 60}, {40, 60}, {40, 20}}, 1, 800 * 15},
      {"inner square of the same bench", {{45, 30}, {55, 30}, {55, 50}, {45, 50}, {45, 30}}, 1, 0},
      {"over the step: 1110 counts 5", {{20, 20}, {40, 20}, {40, 60}, {20, 60}, {20, 20}}, 1, 800 * 5},
      {"next bench, full height", {{25, 25}, {55, 25}, {55, 55}, {25, 55}, {25, 25}}, 2, 900 * 15},
      {"bench above the surface, full height", {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0}}, 3, 900 * 15},
      {"bench below the surface counts 0", {{60, 60}, {90, 60}, {90, 90}, {60, 90}, {60, 60}}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Bench 0 stands for a slice below the surface, from 1085 to 1100, on bench 1's bits.
    const float bot = float(1100 + 15 * (c.bench - 1));
    const int bench = c.bench == 0 ? 1 : c.bench;
    const std::optional<float> volume = DumpVolume(polygon(c.square), bot + 15, bot, bench);
    ASSERT_TRUE(volume);
    EXPECT_NEAR(*volume, c.volume, 0.01);
  }
  // A surface that is not open cannot give a volume.
  int mode = 0;
  CloseTopo(mode);
  EXPECT_FALSE(DumpVolume(polygon(cases[0].square), 1115, 1100, 1));
}

}  // namespace
