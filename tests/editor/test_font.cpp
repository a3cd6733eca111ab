// The editor's stroke characters and plot symbols.
#include "editor/font.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/help.h"
#include "common/strokefont.h"
#include "runtime/paths.h"
#include "drawtest.h"

namespace {

using drawtest::DrawTest;

using editor::SymbolRuns;

// Each case counts the points of every run SymbolRuns returns for one code at (10, 20), size 2:
// code 1 gives three runs of two points, code 9 one run of 25 points, code 11 a run of six and a
// run of two.
TEST_F(DrawTest, SymbolTableRuns) {
  struct Case {
    int code;
    std::vector<int> runLengths;
  };
  const Case cases[] = {{0, {5}},    {1, {2, 2, 2}}, {2, {5}},  {3, {4}},     {4, {2, 2}},
                        {5, {2, 2}}, {6, {7}},       {7, {4, 4}}, {8, {5}},   {9, {25}},
                        {10, {5}},   {11, {6, 2}},   {12, {6}}, {13, {6}}};
  // gSymbolAngle is global state that turns every symbol, so it is set to zero before the runs are
  // compared.
  editor::gSymbolAngle = 0;
  for (const auto& c : cases) {
    auto runs = SymbolRuns(10, 20, c.code, 2);
    std::vector<int> lengths;
    for (const auto& r : runs) lengths.push_back(int(r.size()));
    EXPECT_EQ(lengths, c.runLengths) << c.code;
  }
  // The circle closes on itself; the last square's last point is (-0.5, 0.5) of the size.
  auto circle = SymbolRuns(0, 0, 9, 2)[0];
  EXPECT_FLOAT_EQ(circle.front().x, circle.back().x);
  // Of the circle's 25 points, the first and last coincide, which leaves 24 steps of 15 degrees;
  // point 6 lies at 90 degrees, one unit up for size 2.
  EXPECT_FLOAT_EQ(circle[6].y, 1.0f);  // 90 degrees
  auto last = SymbolRuns(10, 20, 13, 2)[0].back();
  // For size 2, the offsets (-0.5, 0.5) are (-1, +1) from (10, 20), which gives (9, 21).
  EXPECT_FLOAT_EQ(last.x, 9);
  EXPECT_FLOAT_EQ(last.y, 21);
}

TEST_F(DrawTest, TurnedArrowPointsLeft) {
  editor::gSymbolAngle = 0;
  auto up = SymbolRuns(10, 20, 8, 2)[0];
  // At angle zero, the arrow's second point, its tip, lies one unit (half the size) straight above
  // the centre.
  EXPECT_NEAR(up[1].x, 10, 1e-5);  // the tip
  EXPECT_NEAR(up[1].y, 21, 1e-5);
  // Turned 90 degrees counter-clockwise, the tip moves from above the centre to its left, at (9,
  // 20).
  editor::gSymbolAngle = 90;
  auto left = SymbolRuns(10, 20, 8, 2)[0];
  EXPECT_NEAR(left[1].x, 9, 1e-4);
  EXPECT_NEAR(left[1].y, 20, 1e-4);
  EXPECT_NEAR(left[0].x, 11, 1e-4);  // the tail on the right
  // The global angle is put back so that later tests draw unturned.
  editor::gSymbolAngle = 0;
}

TEST_F(DrawTest, PcntrDrawsOnePolylinePerRunAndRefusesUnknownCodes) {
  // Code 7 has two runs of four points, so pcntr draws two polylines of four points.
  editor::pcntr(10, 20, 7, 2);
  EXPECT_EQ(drawtest::drawn("polyline"), (std::vector<std::string>{"polyline 4", "polyline 4"}));
  kit::record::clearDrawing();
  // Code 14 lies past the last code of the table (13): it draws nothing, shows one error box and
  // beeps.
  editor::pcntr(10, 20, 14, 2);
  EXPECT_TRUE(drawtest::drawn("polyline").empty());
  EXPECT_TRUE(drawtest::logHas("box System Error | ERROR: Illegal symbol code in S/R pcntr"));
  EXPECT_TRUE(drawtest::logHas("beep"));
}

TEST_F(DrawTest, StrokeCharacterFillsItsCell) {
  // The stroke of 'A' checked here is a single line.
  editor::DrawStrokeChar(0, 0, 6, 0, 'A');
  auto lines = drawtest::drawn("line");
  ASSERT_EQ(lines.size(), 1u);
  // From the base line's start to the far top corner: 6 along, 7 up (7/6 of the advance).
  auto v = drawtest::numbers(lines[0]);
  EXPECT_NEAR(v[0], 0, 1e-4);
  EXPECT_NEAR(v[1], 0, 1e-4);
  EXPECT_NEAR(v[2], 6, 1e-4);
  EXPECT_NEAR(v[3], 7, 1e-4);
  kit::record::clearDrawing();
  editor::DrawStrokeChar(0, 0, 6, 0, ' ');
  // A space and DEL both draw no strokes.
  editor::DrawStrokeChar(0, 0, 6, 0, '\x7f');
  EXPECT_TRUE(drawtest::drawn("line").empty());
}

TEST_F(DrawTest, CharsetComesFromTheGeneralFolder) {
  common::gCharSet = common::CharSet{};
  editor::LoadCharset();
  ASSERT_TRUE(common::gCharSet.loaded());
  // The two CHARSTART entries differ only when the table was read from the file, not left at its
  // reset value.
  EXPECT_GT(common::gCharSet.CHARSTART['A' - 30], common::gCharSet.CHARSTART['A' - 31]);

  // Also from a settings folder whose path is longer than 128 characters.
  const std::string charset = rt::resolveExisting(common::PProgData("CHARSET.ASC", "GEN"));
  // Two 70-character folder names alone take the root, and every path under it, past 128
  // characters.
  const auto root = dir_ / (std::string(70, 'd') + "/" + std::string(70, 'e'));
  // The charset's folder relative to the program data folder is rebuilt under the long root, so
  // only the root differs.
  const std::string rel =
      std::filesystem::path(charset).parent_path().lexically_relative(rt::programDataFolder()).string();
  std::filesystem::create_directories(root / rel);
  std::filesystem::copy_file(charset, root / rel / "CHARSET.ASC");
  const char* saved = std::getenv("PROGRAMDATA");
  const std::string before = saved ? saved : "";
  // PROGRAMDATA points at the long root; the saved text is set back afterwards.
  setenv("PROGRAMDATA", root.c_str(), 1);
  common::gCharSet = common::CharSet{};
  EXPECT_NO_THROW(editor::LoadCharset());
  setenv("PROGRAMDATA", before.c_str(), 1);
  EXPECT_TRUE(common::gCharSet.loaded());
  EXPECT_FALSE(drawtest::logHas("box CHARSET Error"));
}

TEST_F(DrawTest, MissingCharsetStopsWithItsPath) {
  const auto empty = dir_ / "nodata";
  std::filesystem::create_directories(empty);
  const char* saved = std::getenv("PROGRAMDATA");
  const std::string before = saved ? saved : "";
  // The empty folder as program data leaves no charset to load.
  setenv("PROGRAMDATA", empty.c_str(), 1);
  // A missing charset stops the program by throwing ProgramStop; LoadCharset does not return
  // normally.
  EXPECT_THROW(editor::LoadCharset(), editor::ProgramStop);
  setenv("PROGRAMDATA", before.c_str(), 1);
  EXPECT_TRUE(drawtest::logHas("box CHARSET Error | Bad Character Set File Specified: \\n"));
  // The message ends with the searched path, which holds the folder name.
  EXPECT_TRUE(drawtest::logHas("nodata"));
}

}  // namespace
