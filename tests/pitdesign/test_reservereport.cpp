// The reserve report: its head, the fixed columns of its table lines for one and eight grade
// items, the unit words, the waste-to-ore ratio, benches from the top down with empty benches left
// out, and the lines of all benches; sums that are no finite number shown as asterisks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/projectctl.h"
#include "editor/answerset.h"
#include "editor/designsets.h"
#include "pitdesign/reservebench.h"
#include "pitdesign/reservefiles.h"
#include "pitdesign/reservereport.h"
#include "tests/common/datatest.h"

namespace {

using pitdesign::gReserveDesign;
using pitdesign::gReserveSums;

// Resets every global the report reads (project, answer set, design sets, reserve design) so each
// test and each re-run of SetUp starts from the same setup. That setup has four benches of 15 from
// 1100, two grade items and two categories, of which only category 1 counts as ore.
class ReserveReportTest : public datatest::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    auto& p = common::gProjectParams;
    p.ProjZ0 = 1100;
    p.ProjDZ = 15;
    p.ProjNZ = 4;
    p.ProjUnits = "METERS";
    editor::gAnswerSet = editor::AnswerSet{};
    editor::gAnswerSet.CurrentReserveSetup = 2;
    editor::gDesignSets = editor::DesignSets{};
    // The leading spaces are dropped in the head: "Pit at 0.5" is 10 characters, padded to 64
    // after "Reserve Setup: ".
    editor::gDesignSets.ReserveSetupName[2] = "  Pit at 0.5";
    gReserveDesign = pitdesign::ReserveDesign{};
    auto& r = gReserveDesign;
    r.TonDivisor = 1000;
    r.NGrade = 2;
    r.GradeLabel[1] = "  CU  ";
    r.GradeDecimals[1] = 2;
    r.GradeLabel[2] = "  AU  ";
    r.GradeDecimals[2] = 3;
    r.NCategory = 2;
    r.CategoryName[1] = "Ore";
    r.OreCategory[1] = 1;
    r.CategoryName[2] = "Low grade";
    r.OreCategory[2] = 0;
    r.OpdIncluded = 0;
    r.StartSurface = "Survey of May";
    // Runs after ProjNZ is set, since the sums are cleared for that many benches.
    pitdesign::ZeroReserveSums(common::gProjectParams.ProjNZ);
  }
  // Both helpers return references into gReserveSums, so tests write sums directly; category 0 is
  // waste, as the Waste lines show.
  static float& tons(int c, int b) { return gReserveSums.ReserveTons(c, b); }
  static float& grade(int k, int c, int b) { return gReserveSums.ReserveGradeSum(k, c, b); }
};

TEST_F(ReserveReportTest, BenchesFromTheTopDownAndAllBenches) {
  // Bench 3 (toe 1130): ore 1,000 at 1.5 and 0.25, low grade 500, waste 2,000; bench 1 (toe 1100)
  // holds only waste; bench 2 and 4 nothing.
  tons(1, 3) = 1000;
  // Grade sums are tons times grade: 1500 / 1000 shows 1.50 and 250 / 1000 shows 0.250. The low
  // grade line follows the same rule: 150 / 500 shows 0.30.
  grade(1, 1, 3) = 1500;
  grade(2, 1, 3) = 250;
  tons(2, 3) = 500;
  grade(1, 2, 3) = 150;
  tons(0, 3) = 2000;
  // With no ore the ratio is capped at 99.99. Bench 3 gives (2000 waste + 500 low grade) / 1000
  // ore = 2.50, so the non-ore category counts with waste. Benches 2 and 4 stay empty and get no
  // lines; 71 is the width 55 + 8 per grade item.
  tons(0, 1) = 1234567.8f;
  const auto lines = pitdesign::ReserveReportLines();
  const std::vector<std::string> want = {
      "Reserve Setup: Pit at 0.5" + std::string(64 - 10, ' '),
      "Note: OPD blocks marked as mined ARE NOT included",
      "Starting Surface: Survey of May" + std::string(128 - 13, ' '),
      "",
      "Bench Toe         Category         K-Tonnes       CU      AU    Wst:Ore",
      "   1130.0     Ore                      1,000.0    1.50   0.250    -    ",
      "   1130.0     Low grade                  500.0    0.30   0.000    -    ",
      "   1130.0     Waste                    2,000.0     -       -      -    ",
      "   1130.0     Total                    3,500.0     -       -     2.50  ",
      std::string(71, ' '),
      "   1100.0     Ore                          0.0    0.00   0.000    -    ",
      "   1100.0     Low grade                    0.0    0.00   0.000    -    ",
      "   1100.0     Waste                1,234,567.8     -       -      -    ",
      "   1100.0     Total                1,234,567.8     -       -    99.99  ",
      std::string(71, ' '),
      "      ALL     Ore                      1,000.0    1.50   0.250    -    ",
      "      ALL     Low grade                  500.0    0.30   0.000    -    ",
      "      ALL     Waste                1,236,567.8     -       -      -    ",
      "      ALL     Total                1,238,067.8     -       -    99.99  ",
  };
  ASSERT_EQ(lines.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i], want[i]);
  }

  // Written to the file as shown; a second report replaces the first.
  std::string why;
  // Called twice: the file must hold one report, so the second run replaces the first instead of
  // appending.
  ASSERT_TRUE(pitdesign::ReserveReport(why));
  ASSERT_TRUE(pitdesign::ReserveReport(why));
  std::string text;
  for (const auto& l : want) text += l + "\n";
  std::string file = datatest::fileText("VKGRADE.PRN");
  // Carriage returns are removed so the comparison does not depend on line endings.
  std::erase(file, '\r');
  EXPECT_EQ(file, text);
}

TEST_F(ReserveReportTest, LineWidthsUnitWordsRatiosAndHead) {
  struct Case {
    const char* what;
    const char* units;
    float divisor;
    int ngrade, decimals;
    float ore, low, waste;
    int opd;
    const char* surface;
    const char* unitWord;
    const char* ratio;
    const char* grade;  // the first grade field of the ore line
  } cases[] = {
      {"one grade item", "METERS", 1000, 1, 2, 1000, 0, 2500, 1, "", "    K-Tonnes   ", "   2.50  ", "   0.30"},
      {"eight grade items", "METERS", 1, 8, 0, 10, 0, 1990, 2, "", "      Tonnes   ", "  99.99  ", "     0."},
      {"feet, thousands", "FEET  ", 1000, 1, 6, 10, 1990, 0, 0, "", "      K-Tons   ", "  99.99  ", ".300000"},
      {"feet, tons", "FEET  ", 1, 3, 1, 0, 0, 5, 1, "S", "        Tons   ", "  99.99  ", "    0.0"},
      {"decimals beyond the field", "METERS", 1.05f, 1, 7, 1, 0, 0, 0, "", "      Tonnes   ", "   0.00  ", "*******"},
      {"negative decimals", "METERS", 1, 1, -1, 1, 0, 0, 0, "", "      Tonnes   ", "   0.00  ", "*******"},
      // Sums that are no finite number keep their bench; ratio and grade show asterisks.
      {"infinite ore", "METERS", 1, 1, 2, HUGE_VALF, 0, 0, 1, "", "      Tonnes   ", "  *****  ", "*******"},
      {"NaN waste", "METERS", 1, 1, 2, 1000, 0, std::nanf(""), 1, "", "      Tonnes   ", "  *****  ", "   0.30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp is run again per case because each case changes the shared globals.
    SetUp();
    common::gProjectParams.ProjUnits = c.units;
    auto& r = gReserveDesign;
    r.TonDivisor = c.divisor;
    r.NGrade = c.ngrade;
    for (int k = 1; k <= 8; ++k) {
      r.GradeLabel[std::size_t(k)] = "  G" + std::to_string(k) + "  ";
      r.GradeDecimals[std::size_t(k)] = c.decimals;
    }
    r.OpdIncluded = c.opd;
    r.StartSurface = c.surface;
    tons(1, 2) = c.ore;
    // Grade 0.3: shown as "   0.30" with 2 decimals, "     0." with 0, and ".300000" with 6, where
    // the leading zero is dropped to fit 7 characters.
    grade(1, 1, 2) = c.ore * 0.3f;
    tons(2, 2) = c.low;
    tons(0, 2) = c.waste;
    const auto lines = pitdesign::ReserveReportLines();
    // One grade item gives 63 characters and eight give 119.
    const std::size_t width = 55 + 8 * std::size_t(c.ngrade);
    std::size_t head = 1;
    // OpdIncluded 1 and 0 each give a note line; 2 gives none.
    if (c.opd == 1) {
      EXPECT_EQ(lines[head++], "Note: OPD blocks marked as mined ARE included");
    }
    if (c.opd == 0) {
      EXPECT_EQ(lines[head++], "Note: OPD blocks marked as mined ARE NOT included");
    }
    // The surface line, and the empty line after it, appear only when a surface is named.
    if (*c.surface) {
      EXPECT_EQ(lines[head++].substr(0, 19), "Starting Surface: S");
      EXPECT_EQ(lines[head++], "");
    }
    // Head, one bench (ore, low, waste, total, blanks), all benches (four lines).
    ASSERT_EQ(lines.size(), head + 1 + 5 + 4);
    for (std::size_t i = head; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].size(), width) << i;
      for (const char* bad : {"NaN", "nan", "Inf", "inf"}) EXPECT_EQ(lines[i].find(bad), std::string::npos) << i;
    }
    // The divisor picks the prefix: 1000 gives K-, and 1 or 1.05 give none. The units pick the
    // word: FEET gives Tons, METERS gives Tonnes.
    EXPECT_EQ(lines[head].substr(31, 15), c.unitWord);
    EXPECT_EQ(lines[head].substr(width - 9), "  Wst:Ore");
    for (int k = 1; k <= c.ngrade; ++k)
      EXPECT_EQ(lines[head].substr(46 + 8 * std::size_t(k - 1), 8), "    G" + std::to_string(k) + "  ");
    // The 7-character grade field sits at the right of its 8-character column.
    EXPECT_EQ(lines[head + 1].substr(47, 7), c.grade);
    // head + 4 is the bench's Total line and the last line is the ALL Total; both carry the same
    // ratio here.
    EXPECT_EQ(lines[head + 4].substr(width - 9), c.ratio);
    EXPECT_EQ(lines.back().substr(width - 9), c.ratio);
  }
}

TEST_F(ReserveReportTest, GradeFields) {
  struct Case {
    float sum, tons;
    int decimals;
    const char* want;
  } cases[] = {
      {0.5f, 1, 2, "   0.50"}, {0.3f, 1, 0, "     0."}, {12.345f, 1, 6, "*******"}, {0.25f, 1, 6, ".250000"},
      {5, 0, 3, "  0.000"},   {-0.5f, 1, 2, "  -0.50"}, {1e9f, 1, 1, "*******"},  {1, 1, 7, "*******"},
  };
  for (const Case& c : cases) {
    // Prefilled with x so the check shows that all seven characters are overwritten.
    rt::Text<7> t = "xxxxxxx";
    // A zero tonnage shows a zero grade. 12.345 with 6 decimals needs more than 7 characters, so
    // asterisks are shown.
    pitdesign::GradeField(t, c.sum, c.tons, c.decimals);
    EXPECT_EQ(t.view(), c.want) << c.sum << " / " << c.tons << " with " << c.decimals;
  }
}

}  // namespace
