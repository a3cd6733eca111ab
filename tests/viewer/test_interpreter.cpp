/*
 * Feeds plot-file text through viewer::InterpretPlotFile and checks what it leaves in the display
 * list, the plot table and the reader state. Each text is a code line followed by that code's data
 * lines, and it ends at a stop code or at 9. The interpret helper resets the kit, the pen and the
 * reader state (unless freshRun is false), clears the display list and the per-file state, and
 * queues one "close" answer for the window. It also turns a ProgramStop into the outcome's status.
 * Parameterised tables cover the drawing codes, the geometry flags set by code 39 and damaged
 * files, while single tests cover text angles, stop codes and the limits of the plot table.
 */
#include "viewer/interpreter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/plotrecord.h"
#include "kit/record.h"
#include "viewer/displaylist.h"
#include "viewer/stop.h"
#include "viewer/strokefont.h"

namespace {

using viewer::gDisplayList;
using viewer::gPlotReaderState;

// One file through the interpreter, as the main routine runs it. Files ending at code 9 get a
// queued close request for the window.
struct Outcome {
  // Meaningful only when stopped is false, because the catch leaves the default in place.
  viewer::ReadEnd end = viewer::ReadEnd::StopCode;
  bool stopped = false;
  int status = 0;
};

// With freshRun false the kit log and the pen and reader states carry over from the previous call,
// so a test can see what the interpreter itself clears between files.
Outcome interpret(const std::string& text, float scale = 1.0f, bool freshRun = true) {
  if (freshRun) {
    kit::record::reset();
    viewer::gPenState = {};
    gPlotReaderState = {};
    viewer::gCharSet.CHARSTART[1] = 1;  // the stroke font is not needed to store cells
  }
  // Set on every call, fresh or not; the data of scaled codes and text heights are multiplied by
  // it.
  gPlotReaderState.SCOLD = scale;
  for (int i = 1; i <= viewer::kMergedPlots; ++i) gDisplayList.SHOWMERGE[std::size_t(i)] = true;
  gDisplayList.ITEMTAG = 0;
  viewer::INITDISPLAY();
  viewer::ResetFileState();
  viewer::ResetPlotRanges();
  gPlotReaderState.X = gPlotReaderState.Y = 0;
  // The one answer the window consumes: pendingPlayback() still being 1 afterwards shows the
  // window never ran.
  kit::record::playback("close\n");
  common::PlotStream in;
  in.openText(text);
  Outcome r;
  try {
    r.end = viewer::InterpretPlotFile(in);
  } catch (const viewer::ProgramStop& s) {
    r.stopped = true;
    r.status = s.status;
  }
  return r;
}

// %g drops trailing zeros, so 10.0f prints as "10" and 2.5f as "2.5", and the wanted strings are
// written that way.
std::string fmt(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", double(v));
  return b;
}

// The vectors stored, one text each: kind, ends, pen, and the character of a cell.
std::vector<std::string> vectors() {
  std::vector<std::string> out;
  // Every vector from 1 to NVECT must be readable, whether it is in memory or in the work file.
  for (int j = 1; j <= gDisplayList.NVECT; ++j) {
    viewer::Vector v;
    EXPECT_EQ(viewer::GETVECT(v, j), 0);
    std::string k = v.kind == viewer::VectorKind::Line ? "L" : v.kind == viewer::VectorKind::Rect ? "R" : "C";
    std::string s = k + " " + fmt(v.X1) + " " + fmt(v.Y1) + " " + fmt(v.X2) + " " + fmt(v.Y2) +
                    " p" + std::to_string(v.pen);
    // Only cells carry a nonzero character, so lines and rectangles print without one.
    if (v.chr) s += std::string(" ") + char(v.chr);
    out.push_back(s);
  }
  return out;
}

struct CodeCase {
  const char* name;
  std::string text;
  float scale;
  std::vector<std::string> want;
};

// Each case leaves a work folder behind, so it is removed after every instance.
class Codes : public ::testing::TestWithParam<CodeCase> {
 protected:
  void TearDown() override { viewer::RemoveWorkFolder(); }
};

TEST_P(Codes, StoreTheirElements) {
  const CodeCase& c = GetParam();
  Outcome r = interpret(c.text, c.scale);
  // On a stop the failure message shows the last log line, which is the error box.
  ASSERT_FALSE(r.stopped) << (kit::record::log().empty() ? "" : kit::record::log().back());
  EXPECT_EQ(r.end, viewer::ReadEnd::StopCode);
  EXPECT_EQ(vectors(), c.want);
}

// Trace of DrawSameAndMove: 6 sets pen 2, 3 moves to 0,0, 1 draws to 10,0, 2 repeats the draw to
// 10,5, 3 moves to 0,5, and 2 then repeats the move, so only two lines are stored. In
// ScaledAndScaledRelative at scale 2, 23 moves to 2,2 and 21 draws to 4,2, then 31 adds 2·(1,1) to
// reach 6,4. PensAreClamped stores 150 as 99 and -5 as 0. Polygon closes its three points back to
// the first.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, Codes,
    ::testing::Values(
        CodeCase{"DrawSameAndMove", "6\n2\n3\n0,0\n1\n10,0\n2\n10,5\n3\n0,5\n2\n0,0\n17\n", 1,
                 {"L 0 0 10 0 p2", "L 10 0 10 5 p2"}},
        CodeCase{"DrawToThePenPositionStoresNothing", "3\n1,1\n1\n1,1\n1\n2,2\n17\n", 1,
                 {"L 1 1 2 2 p0"}},
        CodeCase{"PairOverTwoLines", "3\n1\n1\n1\n4\n5\n17\n", 1, {"L 1 1 4 5 p0"}},
        CodeCase{"Relative", "3\n1,1\n11\n2,0\n13\n0,3\n11\n-3,0\n17\n", 1,
                 {"L 1 1 3 1 p0", "L 3 4 0 4 p0"}},
        CodeCase{"ScaledAndScaledRelative", "23\n1,1\n21\n2,1\n31\n1,1\n33\n1,0\n32\n0,1\n17\n", 2,
                 {"L 2 2 4 2 p0", "L 4 2 6 4 p0"}},
        // Code 2 takes the state of the last draw or move code, whatever its family.
        CodeCase{"SameAfterRelativeMoveMoves", "3\n0,0\n1\n1,0\n13\n1,1\n2\n5,5\n1\n6,5\n17\n", 1,
                 {"L 0 0 1 0 p0", "L 5 5 6 5 p0"}},
        CodeCase{"SameBeforeAnyDrawOrMoveMoves", "2\n3,3\n1\n4,4\n17\n", 1, {"L 3 3 4 4 p0"}},
        CodeCase{"PensAreClamped", "6\n150\n3\n0,0\n1\n1,0\n6\n-5\n1\n2,0\n17\n", 1,
                 {"L 0 0 1 0 p99", "L 1 0 2 0 p0"}},
        // The rectangle keeps the pen position; the current point is its second corner.
        CodeCase{"Rectangle", "6\n7\n3\n0,0\n15\n1,2\n3,4\n11\n1,0\n17\n", 1,
                 {"R 1 2 3 4 p-7", "L 0 0 4 4 p7"}},
        CodeCase{"RectangleInPenZero", "15\n0,0\n1,1\n17\n", 1, {"R 0 0 1 1 p0"}},
        CodeCase{"Polygon", "6\n3\n16\n3\n0,0\n4,0\n4,3\n17\n", 1,
                 {"L 0 0 4 0 p3", "L 4 0 4 3 p3", "L 4 3 0 0 p3"}},
        CodeCase{"PolygonOfOnePoint", "16\n1\n2,2\n17\n", 1, {"L 2 2 2 2 p0"}},
        CodeCase{"PolygonWithoutPointsReadsItsFirstPoint", "16\n0\n5,5\n3\n1,1\n1\n2,1\n17\n", 1,
                 {"L 1 1 2 1 p0"}},
        CodeCase{"TextAtNinety", "6\n4\n8\n7\n4\n1,2\n90\nAB\n17\n", 1,
                 {"C 1 2 7 2 p4 A", "C 7 2 13 2 p4 B"}},
        CodeCase{"ScaledHeight", "28\n3.5\n4\n0,0\n90\nA\n17\n", 2, {"C 0 0 6 0 p0 A"}},
        CodeCase{"BlankTextDrawsACross", "8\n8\n4\n10,10\n0\n\n17\n", 1,
                 {"L 8 10 12 10 p0", "L 10 8 10 12 p0"}},
        CodeCase{"Marker", "5\n10,10\n4\n1\n17\n", 1, {"L 9 10 11 10 p0", "L 10 9 10 11 p0"}},
        CodeCase{"Circle", "43\n10,10\n4\n1\n17\n", 1, {"L 9 10 11 10 p0", "L 10 9 10 11 p0"}},
        // The current point stays at the text origin; the pen position is at the text's end.
        CodeCase{"RelativeText", "8\n7\n3\n1,1\n14\n1,0\n90\nA\n11\n0,1\n17\n", 1,
                 {"C 2 1 8 1 p0 A", "L 8 1 2 2 p0"}},
        CodeCase{"IndirectCode", "10\n3\n0,0\n10\n1\n1,1\n17\n", 1, {"L 0 0 1 1 p0"}},
        CodeCase{"ExtraDataMovesOnlyTheCurrentPoint", "3\n0,0\n44\n5,5\n90\nxdata\n11\n1,0\n17\n", 1,
                 {"L 0 0 6 5 p0"}},
        CodeCase{"CodesWithoutEffect", "35\n36\n40\n41\n12.5\n37\n38\n3\n0,0\n1\n1,0\n35\n17\n", 1,
                 {"L 0 0 1 0 p0"}},
        CodeCase{"TextWithCommasAndQuotes", "8\n7\n4\n0,0\n90\na,\"b\n17\n", 1,
                 {"C 0 0 6 0 p0 a", "C 6 0 12 0 p0 ,", "C 12 0 18 0 p0 \"", "C 18 0 24 0 p0 b"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The angle is 90 minus the azimuth, brought into 0..360: 180 gives -90 and so 270, 450 gives -360
// and so 0, and -300 gives 390 and so 30.
TEST(TextAngles, AzimuthBecomesCounterClockwiseAngle) {
  const struct { const char* azimuth; float ang; } cases[] = {
      {"90", 0}, {"0", 90}, {"180", 270}, {"-90", 180}, {"450", 0}, {"-300", 30}};
  for (const auto& c : cases) {
    Outcome r = interpret(std::string("8\n1\n4\n0,0\n") + c.azimuth + "\nA\n17\n");
    ASSERT_FALSE(r.stopped);
    EXPECT_FLOAT_EQ(gPlotReaderState.ANG, c.ang) << c.azimuth;
  }
  viewer::RemoveWorkFolder();
}

TEST(StopCodes, EndTheFileWithoutTheWindow) {
  for (const char* code : {"17", "20", "24", "27", "29", "30"}) {
    // A stop code ends reading before the following draw, so only the first line is stored, and
    // the queued close answer stays unused because no window ran.
    Outcome r = interpret(std::string("3\n0,0\n1\n1,1\n") + code + "\n1\n5,5\n");
    ASSERT_FALSE(r.stopped) << code;
    EXPECT_EQ(r.end, viewer::ReadEnd::StopCode);
    EXPECT_EQ(gDisplayList.NVECT, 1);
    EXPECT_EQ(kit::record::pendingPlayback(), 1) << "the window ran for code " << code;
  }
  viewer::RemoveWorkFolder();
}

class PlotTable : public ::testing::Test {
 protected:
  void TearDown() override { viewer::RemoveWorkFolder(); }
};

// Plot 1 holds vector 1, named First. Plot 2 holds vector 2, two polygon edges (vectors 3 and 4)
// and polygon 1, which makes items 2 to 5, and its later name Second replaces x. Plot 3 opens
// after the last 7 and is empty, with each first index one past its last (5..4, 2..1, 6..5) and a
// blank name. Code 9 ends the file, and the window takes the close answer.
TEST_F(PlotTable, EndOfPlotSplitsTheLists) {
  Outcome r = interpret("3\n0,0\n1\n1,0\n45\nFirst\n7\n1\n2,0\n16\n2\n0,0\n1,1\n45\nx\n45\nSecond\n7\n9\n");
  ASSERT_FALSE(r.stopped);
  EXPECT_EQ(r.end, viewer::ReadEnd::EndOfFile);
  EXPECT_EQ(kit::record::pendingPlayback(), 0);  // the window ran
  const auto& d = gDisplayList;
  ASSERT_EQ(d.NSECT, 3);
  struct { int ivf, ivl, pgf, pgl, itf, itl; } want[] = {
      {1, 1, 1, 0, 1, 1}, {2, 4, 1, 1, 2, 5}, {5, 4, 2, 1, 6, 5}};
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    const auto& w = want[i - 1];
    EXPECT_EQ(d.IVFIRST[i], w.ivf);
    EXPECT_EQ(d.IVLAST[i], w.ivl);
    EXPECT_EQ(d.IPGFIRST[i], w.pgf);
    EXPECT_EQ(d.IPGLAST[i], w.pgl);
    EXPECT_EQ(d.ITEMFIRST[i], w.itf);
    EXPECT_EQ(d.ITEMLAST[i], w.itl);
  }
  EXPECT_EQ(d.SECTNAME[1], "First");
  EXPECT_EQ(d.SECTNAME[2], "Second");
  EXPECT_TRUE(d.SECTNAME[3].blank());
}

TEST_F(PlotTable, ItemTagAppliesToLaterItemsOnly) {
  // Tag 3 reaches only the second line, and tag -2 reaches the one-point polygon, whose edge is
  // item 3 (kind 1) and which is itself item 4 (kind 2).
  Outcome r = interpret("3\n0,0\n1\n1,0\n46\n3\n1\n2,0\n46\n-2\n16\n1\n0,0\n17\n");
  ASSERT_FALSE(r.stopped);
  const std::int8_t want[][2] = {{1, 0}, {1, 3}, {1, -2}, {2, -2}};
  for (int n = 1; n <= 4; ++n) {
    std::int8_t kind, tag;
    ASSERT_EQ(viewer::GETITEM(kind, tag, n), 0);
    EXPECT_EQ(kind, want[n - 1][0]) << n;
    EXPECT_EQ(tag, want[n - 1][1]) << n;
  }
}

struct GeometryCase {
  const char* name;
  // Each code-39 record carries six numbers, the third and sixth being the levels; code 7
  // separates plots.
  std::string records;  // code-39 records (and code 7) before the end of the file
  bool plan, east, north, angled, noElev;
  std::vector<double> zsave;
};

class Geometry : public ::testing::TestWithParam<GeometryCase> {
 protected:
  void TearDown() override { viewer::RemoveWorkFolder(); }
};

TEST_P(Geometry, SetsFlagsAndLevels) {
  const GeometryCase& c = GetParam();
  // The closing 9 makes the end of the file also end the last plot, so NSECT counts each plot
  // given.
  Outcome r = interpret(c.records + "9\n");
  ASSERT_FALSE(r.stopped);
  const auto& s = gPlotReaderState;
  EXPECT_EQ(s.PLANPLOT, c.plan);
  EXPECT_EQ(s.EASTSECT, c.east);
  EXPECT_EQ(s.NORTHSECT, c.north);
  EXPECT_EQ(s.ANGLEDSECT, c.angled);
  EXPECT_EQ(s.NOELEV, c.noElev);
  ASSERT_EQ(gDisplayList.NSECT, int(c.zsave.size()));
  // ZSAVE is indexed from 1, one entry per plot.
  for (std::size_t i = 0; i < c.zsave.size(); ++i) EXPECT_EQ(gDisplayList.ZSAVE[i + 1], c.zsave[i]) << i;
}

// -999.99 as a float, then widened, so it matches exactly a level that was stored in single
// precision.
const double kUnknown = double(-999.99f);

// From the rows: equal levels give a plan at that level, and -9999 levels give NOELEV with the
// level unknown. Equal eastings (500 and 500) give an east section saved at its easting, and equal
// northings give a north section at its northing. Anything else, including files with no code 39
// or east sections of different northing ranges (90 against 80), is angled with level 0.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, Geometry,
    ::testing::Values(
        GeometryCase{"Plan", "39\n0,0,100,10,10,100\n", true, false, false, false, false, {100}},
        GeometryCase{"PlanWithoutElevation", "39\n0,0,-9999,5,6,-9999\n", true, false, false, false,
                     true, {kUnknown}},
        GeometryCase{"EastSections", "39\n500,0,0,500,90,50\n7\n39\n600,0,0,600,90,50\n", false, true,
                     false, false, false, {500, 600}},
        // Sections at constant easting over different northing ranges make an angled file.
        GeometryCase{"EastSectionsOfDifferentRanges",
                     "39\n500,0,0,500,90,50\n7\n39\n600,0,0,600,80,50\n", false, false, false, true,
                     false, {0, 0}},
        GeometryCase{"NorthSection", "39\n0,700,0,100,700,50\n", false, false, true, false, false,
                     {700}},
        GeometryCase{"Angled", "39\n0,0,0,3,4,10\n", false, false, false, true, false, {0}},
        GeometryCase{"NoGeometry", "3\n0,0\n", false, false, false, true, false, {0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlotTable, SectionDirectionAndCorners) {
  // From 0,0 to 3,4 the length is 5, so the unit direction is (3/5, 4/5) = (0.6, 0.8), and ANGUR
  // takes 10 from the sixth number; code 42 sets the exaggeration 2.5 and its base 100.
  Outcome r = interpret("39\n0,0,0,3,4,10\n42\n2.5,100\n9\n");
  ASSERT_FALSE(r.stopped);
  EXPECT_FLOAT_EQ(gDisplayList.ANGVECTX[1], 0.6f);
  EXPECT_FLOAT_EQ(gDisplayList.ANGVECTY[1], 0.8f);
  EXPECT_EQ(gDisplayList.ANGUR[1][2], 10);
  EXPECT_FLOAT_EQ(gPlotReaderState.VERTEXAG, 2.5f);
  EXPECT_FLOAT_EQ(gPlotReaderState.VERTEXAGBASE, 100);
}

// Plot names, levels, the code-39 flags and the vertical exaggeration belong to one file.
TEST_F(PlotTable, NothingOfOneFileLeaksIntoTheNext) {
  Outcome a = interpret("45\nFirst file\n39\n0,0,100,10,10,100\n42\n3,50\n9\n");
  ASSERT_FALSE(a.stopped);
  ASSERT_TRUE(gPlotReaderState.PLANPLOT);
  // The second file starts without the helper's reset of the kit and reader state, so only the
  // interpreter and the per-file resets can have cleared the name, the flags, the level and the
  // exaggeration.
  Outcome b = interpret("3\n0,0\n1\n1,1\n9\n", 1.0f, false);
  ASSERT_FALSE(b.stopped);
  EXPECT_TRUE(gDisplayList.SECTNAME[1].blank());
  EXPECT_FALSE(gPlotReaderState.PLANPLOT);
  EXPECT_TRUE(gPlotReaderState.ANGLEDSECT);
  EXPECT_EQ(gDisplayList.ZSAVE[1], 0);
  EXPECT_FLOAT_EQ(gPlotReaderState.VERTEXAG, 1.0f);
  EXPECT_EQ(gDisplayList.NVECT, 1);
}

TEST_F(PlotTable, MoreThan2048PlotsAreReportedAndTheFirstShown) {
  std::string text;
  // kMaxPlots plots, each closed by 7, fill the table, and the extra plot after them is not
  // stored: NVECT stays at one vector per plot while reading still reaches EndOfFile.
  for (int i = 0; i < viewer::kMaxPlots; ++i) text += "3\n0,0\n1\n1,1\n7\n";
  text += "3\n0,0\n1\n2,2\n9\n";
  Outcome r = interpret(text);
  ASSERT_FALSE(r.stopped);
  EXPECT_EQ(r.end, viewer::ReadEnd::EndOfFile);
  EXPECT_EQ(gDisplayList.NSECT, viewer::kMaxPlots);
  EXPECT_EQ(gDisplayList.NVECT, viewer::kMaxPlots);
  EXPECT_EQ(gDisplayList.ITEMLAST[viewer::kMaxPlots], viewer::kMaxPlots);
  bool reported = false;
  for (const auto& l : kit::record::log())
    if (l.rfind("box PLOT FILE Error | The plot file holds more than 2048 plots.", 0) == 0) reported = true;
  EXPECT_TRUE(reported);
}

TEST_F(PlotTable, ExactlyFullTableWithTrailingEndOfPlotIsQuiet) {
  std::string text;
  for (int i = 0; i < viewer::kMaxPlots; ++i) text += "3\n0,0\n1\n1,1\n7\n";
  // The 7 after the last full plot opens no extra plot, so no box at all may appear in the log.
  text += "9\n";
  Outcome r = interpret(text);
  ASSERT_FALSE(r.stopped);
  EXPECT_EQ(gDisplayList.NSECT, viewer::kMaxPlots);
  for (const auto& l : kit::record::log()) EXPECT_EQ(l.rfind("box", 0), std::string::npos) << l;
}

struct DamageCase {
  const char* name;
  std::string text;
  const char* title;
};

class Damaged : public ::testing::TestWithParam<DamageCase> {
 protected:
  void TearDown() override { viewer::RemoveWorkFolder(); }
};

// The messages contain the two characters backslash and n, as the log line records them.
const char* kReadError =
    "Error in reading plot input data file.\\nBe sure your plot is compatible with this\\nversion of Braxenhold";
const char* kIllegal = "Error in plot file.  Illegal Plot Code.  Please\\nsave this file and contact Braxenhold support";

TEST_P(Damaged, EndsWithTheMessage) {
  const DamageCase& c = GetParam();
  Outcome r = interpret(c.text);
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.status, 1);
  ASSERT_FALSE(kit::record::log().empty());
  // The title FILE Error selects the illegal-code message and any other title the read-error
  // message; only the prefix is compared, since more follows the final separator.
  std::string want = std::string("box ") + c.title + " | " +
                     (std::string(c.title) == "FILE Error" ? kIllegal : kReadError) + " | ";
  EXPECT_EQ(kit::record::log().back().rfind(want, 0), 0u) << kit::record::log().back();
  EXPECT_EQ(kit::record::pendingPlayback(), 1);  // no window
}

// Codes 0 and 47, and 99 reached through the indirect code 10, are illegal codes, while empty,
// truncated or unreadable data give a read error. Tag 200 lies beyond what a signed byte holds,
// and 1e39 lies beyond the largest float.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, Damaged,
    ::testing::Values(DamageCase{"EmptyFile", "", "PLOT FILE Error"},
                      DamageCase{"NoEndOfFileCode", "3\n0,0\n1\n1,1\n", "PLOT FILE Error"},
                      DamageCase{"EndInsideAPair", "1\n1.5\n", "PLOT FILE Error"},
                      DamageCase{"BadNumber", "1\nabc,2\n", "PLOT FILE Error"},
                      DamageCase{"BadCodeLine", "x\n", "PLOT FILE Error"},
                      DamageCase{"TruncatedPolygon", "16\n3\n0,0\n1,1\n", "PLOT FILE Error"},
                      DamageCase{"TruncatedText", "4\n0,0\n90\n", "PLOT FILE Error"},
                      DamageCase{"TagOutOfRange", "46\n200\n", "PLOT FILE Error"},
                      DamageCase{"BeyondSinglePrecision", "1\n1e39,0\n", "PLOT FILE Error"},
                      DamageCase{"CodeZero", "0\n", "FILE Error"},
                      DamageCase{"Code47", "3\n0,0\n47\n", "FILE Error"},
                      DamageCase{"IndirectBadCode", "10\n99\n", "FILE Error"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
