/*
 * Checks the plot file writer and the record reader that shares its format. PLTOPEN writes a .PLT
 * file with six header lines and a one-line .SCL file with the window. Each writer routine then
 * appends a code line and its data lines, clipping against the window in gPlotWriterState and
 * adding its offset. Number texts come from PLTRFMT, PLTDFMT and PLTITXT. A round trip through
 * readPlotRecord checks that every code written comes back with its values. The fixture resets the
 * global writer state before each PLTOPEN, so no pen, height or justification carries over from
 * another test.
 */
#include "common/plotfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/mapcatalog.h"
#include "common/plotrecord.h"
#include "runtime/freefmt.h"
#include "runtime/units.h"

namespace {

namespace fs = std::filesystem;
using common::gPlotWriterState;

constexpr int kUnit = 40;

// Each test writes under its own subfolder of VT_TEST_WORK, or of the current folder when that is
// unset, so files from different tests do not mix.
fs::path workDir(const std::string& sub) {
  const char* w = std::getenv("VT_TEST_WORK");
  fs::path p = fs::path(w ? w : ".") / sub;
  fs::create_directories(p);
  return p;
}

std::vector<std::string> linesOf(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// Opens a plot file with a 0..100 x 0..100 window and no offset; returns its path.
class PlotWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gPlotWriterState = common::PlotWriterState{};
    gPlotWriterState.WinXMin = 0;
    gPlotWriterState.WinXMax = 100;
    gPlotWriterState.WinYMin = 0;
    gPlotWriterState.WinYMax = 100;
    dir_ = workDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    root_ = (dir_ / "TEST").string();
    const float geom[6] = {0, 0, 1200, 100, 100, 1200};
    ASSERT_EQ(common::PLTOPEN(kUnit, root_, geom), 0);
  }
  void TearDown() override { rt::closeUnit(kUnit); }
  // Lines written after the six header lines.
  std::vector<std::string> body() {
    rt::flushUnit(kUnit);
    std::vector<std::string> all = linesOf(root_ + ".PLT");
    return std::vector<std::string>(all.begin() + (all.size() < 6 ? all.size() : 6), all.end());
  }
  fs::path dir_;
  std::string root_;
};

struct FormCase {
  double value;
  const char* real;    // PLTRFMT of the value as a float
  const char* dbl;     // PLTDFMT of the value
};

// Fixed-point text is kept while it fits 13 characters. 123456789012 as a float prints as
// 123456790528. (13 characters), but -1e12 as a float would need 14 and takes the exponent form.
// Tiny values print as 0. and keep their sign.
TEST(PlotNumberForms, FixedPointFormsAndExponentFallback) {
  const FormCase cases[] = {
      {0, "0.", "0."},
      {10, "10.", "10."},
      {100, "100.", "100."},
      {9.999999, "9.999999", "9.999999"},
      {12345.6789, "12345.679", "12345.679"},
      {1.0e7, "10000000.", "10000000."},
      {-2.5, "-2.5", "-2.5"},
      {0.5, "0.5", "0.5"},
      {12.25, "12.25", "12.25"},
      {1234567.5, "1234567.5", "1234567.5"},
      {4.0e-7, "0.", "0."},
      {-4.0e-7, "-0.", "-0."},
      {123456789012.0, "123456790528.", "123456789012."},  // 12 digits still fit
      {-12345678901.0, "-12345678848.", "-12345678901."},
      // Too wide for the fixed-point field: the exponent form, never asterisks.
      {1.0e12, "999999995904.", "1.E+12"},  // the float lies just below 1e12
      {-1.0e12, "-9.99999996E+11", "-1.E+12"},
      {-1.5e11, "-1.49999993E+11", "-1.5E+11"},
      {2.0e12, "1.99999999E+12", "2.E+12"},
      {3.0e30, "2.99999989E+30", "3.E+30"},
  };
  for (const FormCase& c : cases) {
    rt::Text<15> r = common::PLTRFMT(float(c.value));
    EXPECT_EQ(r.str(), c.real) << c.value;
    EXPECT_EQ(common::PLTDFMT(c.value).str(), c.dbl) << c.value;
    double back = 0;
    ASSERT_TRUE(common::parsePlotReal(r.trimmed(), back)) << c.value;
    // Reads back within 1e-7 relative plus 5e-7 absolute, which covers 4e-7 printed as 0.
    EXPECT_NEAR(back, double(float(c.value)), std::fabs(c.value) * 1e-7 + 5e-7) << c.value;
  }
  EXPECT_EQ(common::PLTRFMT(0).view(), "0.             ");
  // Three-digit exponents of doubles still fit 15 characters and read back.
  rt::Text<15> big = common::PLTDFMT(-1.234567890123e150);
  EXPECT_EQ(big.str(), "-1.2345679E+150");
  double back = 0;
  ASSERT_TRUE(common::parsePlotReal(big.trimmed(), back));
  EXPECT_NEAR(back, -1.2345679e150, 1e143);
}

TEST(PlotNumberForms, IntegerText) {
  // Integer texts are padded to 12 characters, and the smallest int still fits in full.
  EXPECT_EQ(common::PLTITXT(0).view(), "0           ");
  EXPECT_EQ(common::PLTITXT(-5).str(), "-5");
  EXPECT_EQ(common::PLTITXT(-2147483647 - 1).str(), "-2147483648");
}

// The header holds code 39 with the six geometry values, code 6 with pen 1 and code 8 with height
// 1. The .SCL line holds xmin, xmax, ymin and ymax. Extents start at 1e30 and -1e30 so the first
// text or point replaces them.
TEST_F(PlotWriterTest, OpenWritesHeaderAndScaleFile) {
  rt::flushUnit(kUnit);
  std::vector<std::string> lines = linesOf(root_ + ".PLT");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "39");
  EXPECT_EQ(lines[1], "0.,0.,1200.,100.,100.,1200.");
  EXPECT_EQ(lines[2], "6");
  EXPECT_EQ(lines[3], "1");
  EXPECT_EQ(lines[4], "8");
  EXPECT_EQ(lines[5], "1.");
  std::vector<std::string> scl = linesOf(root_ + ".SCL");
  ASSERT_EQ(scl.size(), 1u);
  float v[4] = {-1, -1, -1, -1};
  ASSERT_EQ(rt::readFreeText(scl[0], {v[0], v[1], v[2], v[3]}), rt::kOk);
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(v[1], 100);
  EXPECT_EQ(v[2], 0);
  EXPECT_EQ(v[3], 100);
  EXPECT_EQ(gPlotWriterState.ExtXMin, 1e30f);
  EXPECT_EQ(gPlotWriterState.ExtYMax, -1e30f);
}

// The fixture's unit is closed before the old files are written. Reopening with trailing blanks on
// the root reaches the same files and leaves exactly the new header and one scale line.
TEST_F(PlotWriterTest, OpenReplacesOlderFiles) {
  rt::closeUnit(kUnit);
  {
    std::ofstream(root_ + ".PLT") << "old\nold\nold\nold\nold\nold\nold\nold\n";
    std::ofstream(root_ + ".SCL") << "1 2 3 4\n5 6 7 8\n";
  }
  const float geom[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(common::PLTOPEN(kUnit, root_ + "   ", geom), 0);  // trailing blanks of the root
  rt::closeUnit(kUnit);
  std::vector<std::string> lines = linesOf(root_ + ".PLT");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], "1.,2.,3.,4.,5.,6.");
  EXPECT_EQ(linesOf(root_ + ".SCL").size(), 1u);
}

// A height, or a PLTWPENC pen, equal to the last one written gives no line: the second 2.5 and pen
// 1 (the header's) vanish, and only the first PLTWPENC(3) writes. PLTWPEN writes pen 3 again
// anyway. Code 41 carries an elevation, and PLTW40 writes a bare 40.
TEST_F(PlotWriterTest, PenAndHeightWriters) {
  common::PLTWHGT(2.5f);
  common::PLTWHGT(2.5f);
  common::PLTWPENC(1);  // the pen of the header
  common::PLTWPENC(3);
  common::PLTWPENC(3);
  common::PLTWPEN(3);
  common::PLTWELEV(1195.5f);
  common::PLTW40(kUnit);
  EXPECT_EQ(body(), (std::vector<std::string>{"8", "2.5", "6", "3", "6", "3", "41", "1195.5", "40"}));
}

// Fewer than two points, or a line wholly outside the window, writes nothing. The square leaves
// the window at x 100 and comes back there. Code 3 starts each visible run and code 1 continues
// it. The offset (1000, 2000) is added after clipping, so (50, 20) is written as 1050.,2020.
TEST_F(PlotWriterTest, LinesAreClippedAndRestartAtEachReentry) {
  const float one[1] = {5};
  common::PLTWLINE(0, one, one);
  common::PLTWLINE(1, one, one);
  const float ox[2] = {150, 200}, oy[2] = {50, 50};
  common::PLTWLINE(2, ox, oy);  // wholly outside
  EXPECT_TRUE(body().empty());

  gPlotWriterState.OffsetX = 1000;
  gPlotWriterState.OffsetY = 2000;
  // A closed square whose right part lies outside the window.
  const float x[5] = {50, 150, 150, 50, 50}, y[5] = {20, 20, 80, 80, 20};
  common::PLTWLINE(5, x, y);
  EXPECT_EQ(body(), (std::vector<std::string>{"3", "1050.,2020.", "1", "1100.,2020.",   //
                                              "3", "1100.,2080.", "1", "1050.,2080.",   //
                                              "1", "1050.,2020."}));
}

// QVRECTA writes code 15 and two corners in increasing order: the run (30,5)-(10,5) of width 2
// becomes 10.,3.998 to 30.,6.002. The point of width 1 widens along x to 9.499..10.501. A
// rectangle left of the window writes nothing.
TEST_F(PlotWriterTest, RectanglesOfWidth) {
  const float hx[2] = {30, 10}, hy[2] = {5, 5};
  common::QVRECTA(hx, hy, 2);
  const float px[2] = {10, 10}, py[2] = {5, 5};
  common::QVRECTA(px, py, 1);  // a single point: 1.002 wide, no height
  const float outX[2] = {-10, -5}, outY[2] = {5, 5};
  common::QVRECTA(outX, outY, 1);
  EXPECT_EQ(body(), (std::vector<std::string>{"15", "10.,3.998", "30.,6.002",  //
                                              "15", "9.499,5.", "10.501,5."}));
}

// A run that is neither horizontal nor vertical is expected to end the process.
TEST_F(PlotWriterTest, DiagonalRectangleStopsTheProgram) {
  const float x[2] = {10, 20}, y[2] = {10, 20};
  EXPECT_DEATH(common::QVRECTA(x, y, 1), "");
}

struct TextCase {
  const char* name;
  int hor, vert;
  float angle;
  std::string text;
  std::vector<std::string> lines;
};

class PlotTextTest : public PlotWriterTest, public ::testing::WithParamInterface<TextCase> {};

// From the cases: the written angle is 90 less the given one, and each character is 6/7 of the
// height long. Right justification moves AB left by 2*6/7 to 8.285714, and centring moves seven
// characters by 3. Top lowers y by the height 1; middle lowers it by half that.
TEST_P(PlotTextTest, JustifiedText) {
  const TextCase& c = GetParam();
  common::PLTJUST(c.hor, c.vert);
  common::PLTANGLE(c.angle);
  common::PLTWTEXT(10, 10, c.text);
  std::vector<std::string> got = body();
  ASSERT_EQ(got.size(), c.lines.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    if (k == 1) {  // the start point, compared as numbers
      float gx = 0, gy = 0, ex = 0, ey = 0;
      ASSERT_EQ(rt::readFreeText(got[k], {gx, gy}), rt::kOk);
      ASSERT_EQ(rt::readFreeText(c.lines[k], {ex, ey}), rt::kOk);
      EXPECT_NEAR(gx, ex, 1e-4) << got[k];
      EXPECT_NEAR(gy, ey, 1e-4) << got[k];
    } else {
      EXPECT_EQ(got[k], c.lines[k]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PlotTextTest,
    ::testing::Values(
        TextCase{"CentreBaseline", 2, 4, 0, "ABCDEFG", {"4", "7.,10.", "90.", "ABCDEFG"}},
        TextCase{"CentreMiddle", 2, 3, 0, "ABCDEFG", {"4", "7.,9.5", "90.", "ABCDEFG"}},
        TextCase{"LeftTop", 1, 1, 0, "AB", {"4", "10.,9.", "90.", "AB"}},
        TextCase{"ZeroIsRightBaseline", 0, 0, 0, "AB", {"4", "8.285714,10.", "90.", "AB"}},
        TextCase{"UpwardsLeftBaseline", 1, 5, 90, "AB", {"4", "10.,10.", "0.", "AB"}},
        TextCase{"BlankWritesNothing", 1, 1, 0, "    ", {}},
        TextCase{"TrailingBlanksDropped", 1, 4, 0, "A, 'b' \"c\"   ",
                 {"4", "10.,10.", "90.", "A, 'b' \"c\""}},
        TextCase{"CutAt80", 1, 4, 0, std::string(120, 'Z'),
                 {"4", "10.,10.", "90.", std::string(80, 'Z')}}),
    [](const ::testing::TestParamInfo<TextCase>& i) { return std::string(i.param.name); });

// At height 1 and angle 0, the box of ABCDEFG from (7, 10) spans 7..13 by 10..11. At angle 90, the
// box of AB rises from 50 to 50 + 2*6/7, and x min stays 7 because that box lies further right.
// PLTEXTEND widens the extents to take the given point.
TEST_F(PlotWriterTest, TextExtentsCoverTheTextBox) {
  common::PLTJUST(1, 4);
  common::PLTANGLE(0);
  common::PLTWHGT(1);
  common::PLTWTEXT(7, 10, "ABCDEFG");  // 6 units long, 1 high
  EXPECT_NEAR(gPlotWriterState.ExtXMin, 7, 1e-4);
  EXPECT_NEAR(gPlotWriterState.ExtXMax, 13, 1e-4);
  EXPECT_NEAR(gPlotWriterState.ExtYMin, 10, 1e-4);
  EXPECT_NEAR(gPlotWriterState.ExtYMax, 11, 1e-4);
  common::PLTANGLE(90);  // upwards: the box lies left of the start point
  common::PLTWTEXT(50, 50, "AB");
  EXPECT_NEAR(gPlotWriterState.ExtXMin, 7, 1e-4);
  EXPECT_NEAR(gPlotWriterState.ExtYMax, 50 + 2 * 0.85714287, 1e-4);
  EXPECT_NEAR(gPlotWriterState.ExtXMin, 7, 1e-4);
  common::PLTEXTEND(-3, 60);
  EXPECT_EQ(gPlotWriterState.ExtXMin, -3);
}

TEST_F(PlotWriterTest, StartStateIsRightAndTop) {
  common::PLTWTEXT(10, 10, "AB");  // justification never set: right and top
  EXPECT_EQ(body(), (std::vector<std::string>{"4", "8.285714,9.", "90.", "AB"}));
}

// The horizontal code is kept as given. The vertical one maps to 1 (top, from 1 and 2), 2 (middle,
// from 3) or 3 (baseline, from 0, 4 and -7).
TEST(PlotJust, VerticalCodesAreMapped) {
  const int in[] = {0, 1, 2, 3, 4, -7};
  const int out[] = {3, 1, 1, 2, 3, 3};
  for (int k = 0; k < 6; ++k) {
    common::PLTJUST(7, in[k]);
    EXPECT_EQ(gPlotWriterState.VertJust, out[k]) << in[k];
    EXPECT_EQ(gPlotWriterState.HorJust, 7);
  }
}

// Every code written with the writer's routines comes back through the shared record reader.
TEST_F(PlotWriterTest, EveryCodeRoundTripsThroughTheReader) {
  using namespace common;
  const int u = kUnit;
  auto code = [&](int c) { PLTWINT(u, c); };
  for (int c : {1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 32, 33}) {
    code(c);
    PLTWXY(u, float(c), -0.5f);
  }
  for (int c : {4, 14, 34, 44}) {
    code(c);
    PLTWXY(u, 1, 2);
    PLTWREAL(u, 45);
    rt::writeLine(u, "T, \"" + std::to_string(c) + "\"");
  }
  for (int c : {5, 43}) {
    code(c);
    PLTWXY(u, 3, 4);
    PLTWREAL(u, 2.5f);
    PLTWINT(u, 0);
  }
  code(6);
  PLTWINT(u, 12);
  for (int c : {8, 28, 41}) {
    code(c);
    PLTWREAL(u, 1e13f);  // exponent form
  }
  code(15);
  PLTWXY(u, 1, 2);
  PLTWXY(u, 3, 4);
  code(16);
  PLTWINT(u, 4);
  for (int k = 0; k < 4; ++k) PLTWXY(u, float(k), float(k * k));
  const double geom[6] = {1, 2, 3, 4.25, 5, 1e12};
  code(39);
  PLTWSIXD(u, geom);
  code(42);
  rt::writeLine(u, std::string(PLTRFMT(2).trimmed()) + "," + std::string(PLTRFMT(1000).trimmed()));
  code(45);
  rt::writeLine(u, "SECTION A-A");
  code(46);
  PLTWINT(u, 7);
  for (int c : {35, 36, 37, 38, 40, 7, 17, 18, 19, 20, 24, 25, 26, 27, 29, 30}) code(c);
  code(10);
  code(9);
  rt::closeUnit(u);

  PlotStream in;
  ASSERT_EQ(in.open(root_ + ".PLT"), PlotStatus::Ok);
  PlotRecord rec;
  std::vector<int> seen;
  PlotStatus st;
  while ((st = readPlotRecord(in, rec)) == PlotStatus::Ok) {
    seen.push_back(rec.code);
    const int c = rec.code;
    if (plotCodeLayout(c).n && plotCodeLayout(c).groups[0] == PlotGroup::Pair && c != 15) {
      if (c == 4 || c == 14 || c == 34 || c == 44) {
        EXPECT_EQ(rec.x(), 1);
        EXPECT_EQ(rec.reals[2], 45);
        EXPECT_EQ(rec.textTrimmed(), "T, \"" + std::to_string(c) + "\"");
      } else if (c == 5 || c == 43) {
        EXPECT_EQ(rec.reals[2], 2.5);
        EXPECT_EQ(rec.nInts, 1);
      } else if (rec.lineNo > 6) {
        EXPECT_EQ(rec.x(), c);
        EXPECT_EQ(rec.y(), -0.5);
      }
    }
    if (c == 6 && rec.lineNo > 6) { EXPECT_EQ(rec.ints[0], 12); }
    if (c == 28 || c == 41) { EXPECT_EQ(float(rec.reals[0]), 1e13f); }
    if (c == 15) { EXPECT_EQ(rec.reals[3], 4); }
    if (c == 16) {
      ASSERT_EQ(rec.points.size(), 4u);
      // The fourth point was written with y = 3*3.
      EXPECT_EQ(rec.points[3].y, 9);
    }
    if (c == 39 && rec.lineNo > 6) {
      EXPECT_EQ(rec.reals[3], 4.25);
      EXPECT_EQ(rec.reals[5], 1e12);
    }
    if (c == 42) { EXPECT_EQ(rec.reals[1], 1000); }
    if (c == 45) { EXPECT_EQ(rec.textTrimmed(), "SECTION A-A"); }
    if (c == 46) { EXPECT_EQ(rec.ints[0], 7); }
    if (c == 9) { EXPECT_EQ(rec.indirect, 1); }
  }
  EXPECT_EQ(st, PlotStatus::End);
  // The header (39, 6, 8), then every code of the format once.
  std::vector<int> want = {39, 6, 8, 1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 32, 33, 4, 14, 34, 44,
                           5, 43, 6, 8, 28, 41, 15, 16, 39, 42, 45, 46, 35, 36, 37, 38, 40, 7,
                           17, 18, 19, 20, 24, 25, 26, 27, 29, 30, 9};
  // Code 10, written just before code 9, is not among the records read; code 9 must come back with
  // indirect equal to 1.
  EXPECT_EQ(seen, want);
}

// MapSelected tests the current map record. Positive modes go by MapFlags: mode 2 selects this map
// and mode 7 does not. Mode -1 compares the first 12 characters of the name, and mode 0 selects
// nothing. Mode -2 reads names line by line from the open unit, ignoring words after the name, so
// 1200 matches and 1300 does not.
TEST(MapSelection, ByFlagNameAndList) {
  common::gMapRecordBuffer.MapTitle = "BENCH 1200";
  common::gMapRecordBuffer.MapFlags = "0+0000-0";
  common::gMapSelection.Mode = 2;
  EXPECT_TRUE(common::MapSelected(0));
  common::gMapSelection.Mode = 7;
  EXPECT_FALSE(common::MapSelected(0));
  common::gMapSelection.Mode = -1;
  common::gMapSelection.Name = "BENCH 1200  XYZW";  // only the first 12 characters count
  EXPECT_TRUE(common::MapSelected(0));
  common::gMapSelection.Name = "BENCH 1205";
  EXPECT_FALSE(common::MapSelected(0));
  common::gMapSelection.Mode = 0;
  EXPECT_FALSE(common::MapSelected(0));

  fs::path list = workDir("maplist") / "MAPS.TXT";
  std::ofstream(list) << "BENCH 1180\nBENCH 1200   trailing words\n";
  ASSERT_EQ(rt::openUnit(kUnit, list.string(), rt::FileStatus::Old), rt::kOk);
  common::gMapSelection.Mode = -2;
  EXPECT_TRUE(common::MapSelected(kUnit));
  common::gMapRecordBuffer.MapTitle = "BENCH 1300";
  EXPECT_FALSE(common::MapSelected(kUnit));
  rt::closeUnit(kUnit);
}

}  // namespace
