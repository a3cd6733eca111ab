// RESERVE on a small map over a reserve setup of 6 x 6 blocks of 10 m with 2 x 2 sub-cells: the
// tonnage and grades per bench and category in the report against areas worked out by hand,
// islands and names that are no elevation left out, the report window and its font, the
// failures that write no report, the refused tokens, and many calculations in one session.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "editing/edit_fixture.h"
#include "editor/designsets.h"
#include "pitdesign/reserve.h"
#include "pitdesign/reservefiles.h"
#include "pitdesign/topogrid.h"
#include "tests/pitdesign/pitfixture.h"
#include "tests/pitdesign/commandfixture.h"
#include "tests/pitdesign/reservefixture.h"

namespace {

namespace fs = std::filesystem;

class ReserveCommand : public pittest::ReportCommandTest {
 protected:
  void SetUp() override {
    ReportCommandTest::SetUp();
    editor::gDesignSets.ReserveSetupName[1] = "Test reserve setup";
    pitdesign::gReserveDesign = pitdesign::ReserveDesign{};
    common::gProjectParams.ProjNZ = 4;
    editor::gAnswerSet.CurrentReserveSetup = 1;
  }
  void TearDown() override {
    pitdesign::CloseReserveModels();
    ReportCommandTest::TearDown();
  }
  // 6 x 6 blocks of 10 m, surface 30 m above the base (benches 1 and 2 full), rock 1 of
  // density 2 everywhere, grade 1 = 0.2 x the block column (columns 1 and 2 below the first
  // cutoff 0.5: waste; 3 and 4 "Low grade"; 5 and 6 "High grade"), grade 2 0.7.
  static pittest::ReserveFiles setup() {
    pittest::ReserveFiles f;
    f.ncol = f.nrow = 6;
    f.corners = "0 0 0 60 60 0";
    f.categories = {{"Low grade", 1}, {"High grade", 1}};
    f.rocks = {{1, 2.0f, {1, 2}}, {12, 2.0f, {1, 2}}};
    return f;
  }
  static void writeSetup(const pittest::ReserveFiles& f) {
    f.writeAll(30, 1);
    f.writeModel("G1.DAT", [](int col, int, int) { return 0.2f * float(col); });
  }
  static std::vector<std::string> reportLines(const char* file = "VKGRADE.PRN") { return pittest::fileLines(file); }
  // The tonnage and first grade of the report line of bench toe `toe` ("      ALL" for all
  // benches) and category name; -1 when there is no such line.
  static std::pair<double, double> field(const std::vector<std::string>& lines, const std::string& toe,
                                         const std::string& category) {
    for (const std::string& l : lines) {
      if (l.size() < 63 || l.substr(0, 9) != toe || rt::trimRight(l.substr(14, 16)) != category) continue;
      std::string t = l.substr(31, 15);
      std::erase(t, ',');
      const std::string g = l.substr(47, 7);
      return {std::stod(t), g.find('-') == std::string::npos ? std::stod(g) : -1.0};
    }
    return {-1, -1};
  }
  static bool unitsOpen() {
    for (int u : {51, 52, 53, 60, 61, 62, 63})
      if (rt::unitOpen(u)) return true;
    return false;
  }
};

drawtest::Points square(float x0, float y0, float x1, float y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

TEST_F(ReserveCommand, TonnageAndGradesByBenchAndCategory) {
  writeSetup(setup());
  // Bench 1: an outer square over columns 2..5, rows 2..5, with an island of block (3, 3) and a
  // second square overlapping the outer one in column 5; "TOPOLINE" and a contour above the
  // project are picked too. Bench 2: a square on sub-cell edges, 0..15 by 0..15 (9 sub-cells),
  // picked by a left click on its edge.
  const int outer = addTrace("1100", square(10, 10, 50, 50));
  const int island = addTrace("1100.00", square(20, 20, 30, 30));
  const int overlap = addTrace("1105", square(40, 40, 60, 50));
  const int topo = addTrace("TOPOLINE", {{0, 25}, {60, 25}});
  const int above = addTrace("1200", square(0, 0, 60, 60));
  addTrace("1115", square(0, 0, 15, 15));
  token("RESERVE");
  EXPECT_EQ(editor::gCommandState.CurCommand, "RESERVE");
  pick({outer, island, overlap, topo, above});
  token("XYPOINT", 15, 7);
  kit::record::playback("closechild\n");
  kit::record::takeLog();
  token("FINISH");
  ASSERT_TRUE(fs::exists("VKGRADE.PRN"));

  // Bench 1, per block of 100 m2: 15 m x 2 t/m3 = 3,000 t. Column 2 (waste): 4 blocks; column 3
  // (low, 0.6): 3 (the island left out); column 4 (low, 0.8): 4; column 5 (high, 1.0): 4, and
  // column 6 (high, 1.2) rows 5 of the overlapping square: 1. Bench 2: 225 m2, all waste.
  const auto lines = reportLines();
  struct Row {
    const char* toe;
    const char* category;
    double tons, grade;
  } rows[] = {
      {"   1100.0", "Waste", 12000, -1},        {"   1100.0", "Low grade", 21000, 0.71},
      {"   1100.0", "High grade", 15000, 1.04}, {"   1100.0", "Total", 48000, -1},
      {"   1115.0", "Waste", 6750, -1},         {"   1115.0", "Low grade", 0, 0},
      {"   1115.0", "Total", 6750, -1},         {"      ALL", "Waste", 18750, -1},
      {"      ALL", "Low grade", 21000, 0.71},  {"      ALL", "High grade", 15000, 1.04},
      {"      ALL", "Total", 54750, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.toe) + " " + r.category);
    const auto [tons, grade] = field(lines, r.toe, r.category);
    EXPECT_NEAR(tons, r.tons, 0.051);
    EXPECT_NEAR(grade, r.grade, 0.0051);
  }
  // The top bench comes first; benches 3 and 4 hold nothing and are left out.
  const auto at = [&](const std::string& toe) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(toe, 0) == 0) return i;
    return lines.size();
  };
  EXPECT_LT(at("   1115.0"), at("   1100.0"));
  EXPECT_EQ(at("   1130.0"), lines.size());
  EXPECT_EQ(lines[0], "Reserve Setup: Test reserve setup" + std::string(64 - 18, ' '));

  const auto log = kit::record::log();
  const auto pos = [&](const std::string& l) { return std::find(log.begin(), log.end(), l) - log.begin(); };
  EXPECT_LT(pos("cursor busy"), pos("viewer open 1 | Reserve Calculation Summary (Velkrin) | 12 pt"));
  EXPECT_LT(pos("viewer open 1 | Reserve Calculation Summary (Velkrin) | 12 pt"), pos("viewer close 1"));
  EXPECT_LT(pos("viewer close 1"), pos("cursor arrow"));
  EXPECT_LT(pos("cursor arrow"), std::ptrdiff_t(log.size()));
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(editor::gCommandState.CurCommand, "NONE");
  EXPECT_EQ(editor::gHighlightList.NHilite, 0);
  EXPECT_EQ(editor::gPickList.CurPick, 0);
  EXPECT_FALSE(unitsOpen());
  EXPECT_TRUE(fs::exists("MINEDOUT.DEL"));
}

TEST_F(ReserveCommand, FailuresWriteNoReportAndTheWindowFollowsTheGrades) {
  struct Case {
    const char* what;
    int grades;          // grade items of the setup, 0: no setup written
    float rock;          // rock code of every block
    const char* finish;  // the keyword that ends the picking
    std::vector<std::string> boxes;
    const char* window;  // the viewer line, "" none
    const char* after;   // the command afterwards
    const char* report = nullptr;  // in place of the report: "fifo", or the device linked to
  } cases[] = {
      {"no design file", 0, 1, "FINISH", {"TILK: OPENTOPO Error"}, "", "NONE"},
      {"a bad rock code", 2, 7, "FINISH",
       {"TILK: RESERVE Error |  Bad Rock Code in Rock File:           7.", "TILK: RESERVE Error | Grades could not be calculated."},
       "", "NONE"},
      {"a failure, then another command", 2, 7, "VOLUME",
       {"TILK: RESERVE Error |  Bad Rock Code in Rock File:           7.", "TILK: RESERVE Error | Grades could not be calculated."},
       "", "VOLUME"},
      {"three grades", 3, 1, "FINISH", {}, "Reserve Calculation Summary (Velkrin) | 12 pt", "NONE"},
      {"four grades", 4, 1, "FINISH", {}, "Reserve Calculation Summary (Velkrin) | 8 pt", "NONE"},
      {"four grades, then another command", 4, 12, "VOLUME", {},
       "Reserve Calculation Summary (Velkrin) | 8 pt", "VOLUME"},
      // The report cannot be written: a FIFO is not waited on, a device not written into.
      {"a FIFO in place of the report", 2, 1, "FINISH",
       {"TILK: RESERVE Error | ERROR: Could not write VKGRADE.PRN (a FIFO, not a file, in the folder "}, "", "NONE",
       "fifo"},
      {"/dev/full in place of the report", 2, 1, "FINISH",
       {"TILK: RESERVE Error | ERROR: Could not write VKGRADE.PRN (the device /dev/full, not a file, in the folder "},
       "", "NONE", "/dev/full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.grades > 0) {
      pittest::ReserveFiles f = setup();
      f.grades.clear();
      for (int g = 1; g <= c.grades; ++g) f.grades.push_back({"G" + std::to_string(g) + ".DAT", "G" + std::to_string(g), 2});
      f.writeAll(30, c.rock);
    }
    if (c.report) ASSERT_TRUE(vt_test::placeNoFile("VKGRADE.PRN", c.report));
    const int r = addTrace("1100", square(10, 10, 50, 50));
    token("RESERVE");
    pick({r});
    kit::record::playback("closechild\n");
    kit::record::takeLog();
    alarm(10);  // a write that waits fails the test here
    token(c.finish);
    alarm(0);
    EXPECT_EQ(fs::is_regular_file("VKGRADE.PRN"), *c.window != 0);
    if (c.report) EXPECT_TRUE(vt_test::noFileLeft("VKGRADE.PRN", c.report));
    const auto b = boxes();
    ASSERT_EQ(b.size(), c.boxes.size());
    for (std::size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i].substr(0, c.boxes[i].size()), c.boxes[i]);
    EXPECT_TRUE(datatest::logHas(*c.window ? c.window : "viewer open") == (*c.window != 0));
    EXPECT_EQ(editor::gCommandState.CurCommand, c.after);
    EXPECT_EQ(editor::gHighlightList.NHilite, 0);
    EXPECT_EQ(editor::gPickList.CurPick, 0);
    EXPECT_TRUE(datatest::logHas("cursor arrow"));
    EXPECT_FALSE(unitsOpen());
  }
}

TEST_F(ReserveCommand, TokensAndManyCalculations) {
  writeSetup(setup());
  const int r = addTrace("1100", square(10, 10, 50, 50));

  // FINISH with nothing picked opens nothing.
  token("RESERVE");
  token("FINISH");
  EXPECT_FALSE(fs::exists("MINEDOUT.DEL"));
  EXPECT_FALSE(fs::exists("VKGRADE.PRN"));
  EXPECT_EQ(editor::gCommandState.CurCommand, "NONE");

  // A tablet point and a word that is no command are refused; the picks stay.
  token("RESERVE");
  pick({r});
  for (const char* t : {"XYPOINTDIG", "HELLO"}) {
    SCOPED_TRACE(t);
    kit::record::takeLog();
    token(t, 10, 10);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "TILK: RESERVE Error | Illegal Command in RESERVE.  Please select CANCEL or FINISH");
    EXPECT_TRUE(datatest::logHas("beep"));
    EXPECT_EQ(editor::gCommandState.CurCommand, "RESERVE");
    EXPECT_EQ(editor::gHighlightList.NHilite, 1);
  }
  // CANCEL drops the picks and keeps the command; the keyword starts afresh.
  token("CANCEL");
  EXPECT_EQ(editor::gHighlightList.NHilite, 0);
  EXPECT_EQ(editor::gCommandState.CurCommand, "RESERVE");

  // Forty calculations in one session, each with its report.
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    fs::remove("VKGRADE.PRN");
    token("RESERVE");
    pick({r});
    kit::record::playback("closechild\n");
    kit::record::takeLog();
    token("FINISH");
    ASSERT_TRUE(boxes().empty());
    ASSERT_TRUE(fs::exists("VKGRADE.PRN"));
    ASSERT_FALSE(unitsOpen());
  }
  EXPECT_NEAR(field(reportLines(), "      ALL", "Total").first, 16 * 3000, 0.051);
}

// Damaged values of the kinds real exports carry, one per case in one block (column 3, row 2,
// bench 5) of a six-bench setup with density, void and ore-fraction models, or in one sub-cell
// of its surface or of a dump pair on the same grid. A value that is no finite number, or one
// whose tonnage overflows, is refused with a box naming the file and the block, and no report
// is written; a huge value that still sums is reported with every bench, its field in asterisks.
// No report ever holds a NaN or an infinity.
TEST_F(ReserveCommand, DamagedModelValuesAreRefusedOrReportedWithEveryBench) {
  const float nan = std::nanf(""), inf = HUGE_VALF;
  enum Where { Model, Topo, Dump };
  struct Case {
    const char* what;
    Where where;
    const char* file;  // the damaged model ("" none)
    float value;
    double bench5;                   // with a report, the tonnage (volume) of bench 5; -1 asterisks
    std::vector<std::string> boxes;  // none: the report is written
  } cases[] = {
      {"sound models", Model, "", 0, 48000, {}},
      {"NaN ore fraction", Model, "FRAC.DAT", nan,
       0, {"TILK: OPENTOPO Error | ERROR: FRAC.DAT holds a value that is not a finite number\\nat block column 3, row 2, bench 5."}},
      {"NaN void", Model, "VOID.DAT", nan,
       0, {"TILK: OPENTOPO Error | ERROR: VOID.DAT holds a value that is not a finite number\\nat block column 3, row 2, bench 5."}},
      {"NaN density", Model, "DENS.DAT", nan,
       0, {"TILK: OPENTOPO Error | ERROR: DENS.DAT holds a value that is not a finite number\\nat block column 3, row 2, bench 5."}},
      {"NaN grade", Model, "G1.DAT", nan,
       0, {"TILK: OPENTOPO Error | ERROR: G1.DAT holds a value that is not a finite number\\nat block column 3, row 2, bench 5."}},
      {"infinite rock code", Model, "ROCK.DAT", -inf,
       0, {"TILK: OPENTOPO Error | ERROR: ROCK.DAT holds a value that is not a finite number\\nat block column 3, row 2, bench 5."}},
      {"NaN topography", Topo, "TOPO.DAT", nan,
       0, {"TILK: OPENTOPO Error | ERROR: TOPO.DAT holds a value that is not a finite number\\nat block column 3, row 2 (sub-column 1, sub-row 2)."}},
      {"density 3E38", Model, "DENS.DAT", 3e38f,
       0, {"TILK: RESERVE Error | ERROR: DENS.DAT: the tonnage of block column 3, row 2, bench 5\\nis too large to be summed.",
        "TILK: RESERVE Error | Grades could not be calculated."}},
      {"grade 3E38", Model, "G2.DAT", 3e38f,
       0, {"TILK: RESERVE Error | ERROR: G2.DAT: the grade sum of block column 3, row 2, bench 5\\nis too large to be summed.",
        "TILK: RESERVE Error | Grades could not be calculated."}},
      {"density 1E30", Model, "DENS.DAT", 1e30f, -1, {}},
      {"NaN dump surface", Dump, "JQTOPO1.DAT", nan,
       0, {"TILK: OPENTOPO Error | ERROR: JQTOPO1.DAT holds a value that is not a finite number\\nat block column 3, row 2 (sub-column 1, sub-row 2)."}},
      {"dump surface -3E38", Dump, "JQTOPO1.DAT", -3e38f, 375, {}},
  };
  // The value of block (col, row, bench) of model `name`: the sound one but at the damaged block.
  auto value = [](const Case& c, const char* name, int col, int row, int bench, float sound) {
    return std::string(c.file) == name && col == 3 && row == 2 && bench == 5 ? c.value : sound;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    common::gProjectParams.ProjNZ = 6;
    editor::gDesignSets.DumpPairName[1] = "Test dump";
    editor::gAnswerSet.CurrentDumpPair = 1;
    pittest::ReserveFiles f = setup();
    f.nbench = 6;
    f.zline = "1100.0 1190.0 15.0";
    f.density = "DENS.DAT";
    f.percent = "VOID.DAT";
    f.fraction = "FRAC.DAT";
    f.writeAll(200, 1);  // the surface above the top bench: every bench full
    // Grade 1 0.2 x the column (waste, low and high grade), density 2, no void (-999.99 whole),
    // all ore.
    f.writeModel("G1.DAT", [&](int col, int row, int b) { return value(c, "G1.DAT", col, row, b, 0.2f * float(col)); });
    const std::pair<const char*, float> uniform[] = {
        {"G2.DAT", 0.7f}, {"DENS.DAT", 2.0f}, {"VOID.DAT", -999.99f}, {"FRAC.DAT", 1.0f}, {"ROCK.DAT", 1.0f}};
    for (const auto& [name, sound] : uniform)
      f.writeModel(name, [&, name = name, sound = sound](int col, int row, int b) { return value(c, name, col, row, b, sound); });
    if (c.where == Topo)
      f.writeTopo("TOPO.DAT", [&](int col, int row, int j, int k) { return col == 3 && row == 2 && j == 1 && k == 2 ? c.value : 200.0f; });
    pittest::DumpPair d;
    d.ncol = d.nrow = 6;
    d.corners[3] = d.corners[4] = 60;
    d.surface = [&](int col, int row, int j, int k) {
      return c.where == Dump && col == 3 && row == 2 && j == 1 && k == 2 ? c.value : 1300.0f;
    };
    d.write();
    // One contour over columns and rows 2..5 on each bench.
    std::vector<int> recs;
    for (int b = 0; b < 6; ++b) recs.push_back(addTrace(std::to_string(1100 + 15 * b), square(10, 10, 50, 50)));
    const char* command = c.where == Dump ? "VOLUME" : "RESERVE";
    const char* report = c.where == Dump ? "VKVOLUME.PRN" : "VKGRADE.PRN";
    token(command);
    pittest::pickRecords({recs[0], recs[1], recs[2], recs[3], recs[4], recs[5]});
    kit::record::playback("closechild\n");
    kit::record::takeLog();
    token("FINISH");
    EXPECT_EQ(boxes(), c.boxes);
    EXPECT_EQ(fs::exists(report), c.boxes.empty());
    EXPECT_EQ(editor::gCommandState.CurCommand, "NONE");
    EXPECT_FALSE(unitsOpen());
    if (!fs::exists(report)) continue;
    const std::string text = datatest::fileText(report);
    for (const char* bad : {"NaN", "nan", "Inf", "inf", "inity"}) EXPECT_EQ(text.find(bad), std::string::npos) << bad;
    if (!c.boxes.empty()) continue;
    const auto lines = reportLines(report);
    for (int b = 1; b <= 6; ++b) {
      SCOPED_TRACE(b);
      char toe[16];
      std::snprintf(toe, sizeof toe, "%9.1f", 1100.0 + 15 * (b - 1));
      std::string value;
      for (const std::string& l : lines) {
        if (c.where == Dump && l.size() == 25 && l.substr(1, 9) == toe) value = l.substr(10, 15);
        if (c.where != Dump && l.substr(0, 9) == toe && rt::trimRight(l.substr(14, 16)) == "Total") value = l.substr(31, 15);
      }
      ASSERT_FALSE(value.empty()) << "every bench is reported";
      std::erase(value, ',');
      // Dump: the one sub-cell of 25 m2 far below the surface gives 375 m3 a bench, the rest none.
      const double want = c.where == Dump ? 375 : b == 5 ? c.bench5 : 48000;
      if (want < 0) EXPECT_EQ(value, std::string(15, '*'));
      else EXPECT_NEAR(std::stod(value), c.where == Dump ? want / 1000 : want, 0.051);
    }
  }
}

// Contours beyond the model grid and a pick without contours: the report as it is, and one box
// after the calculation naming what was left out. A contour on the grid's edge is inside.
TEST_F(ReserveCommand, ContoursOutsideTheGridArePointedOut) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, drawtest::Points>> contours;
    std::vector<std::string> boxes;
    double waste, total;  // of all benches
  } cases[] = {
      // Bench 1: columns 1 and 2 (waste) of rows 2..5 inside, 8 blocks of 3,000 t; bench 2: none.
      {"half and wholly outside",
       {{"1100", square(-20, 10, 20, 50)}, {"1115.00", square(70, 10, 90, 30)}},
       {"TILK: RESERVE Warning | These contours lie partly or wholly outside the model grid;\\n"
        "the report holds only their parts inside it:\\n  1100  partly outside\\n  1115.00  wholly outside"},
       24000, 24000},
      {"no contour", {{"TOPOLINE", square(10, 10, 50, 50)}},
       {"TILK: RESERVE Warning | None of the picked traces is a contour within the project's benches:\\n"
        "the report holds nothing."},
       0, 0},
      // The whole grid on bench 1: 36 blocks, 12 of them waste.
      {"on the grid's edge", {{"1100", square(0, 0, 60, 60)}}, {}, 36000, 108000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    writeSetup(setup());
    std::vector<int> recs;
    for (const auto& [name, pts] : c.contours) recs.push_back(addTrace(name, pts));
    token("RESERVE");
    pittest::pickRecords({});
    for (int r : recs) editor::gHighlightList.HiliteRec[std::size_t(++editor::gHighlightList.NHilite)] = r;
    kit::record::playback("closechild\n");
    kit::record::takeLog();
    token("FINISH");
    EXPECT_EQ(boxes(), c.boxes);
    ASSERT_TRUE(fs::exists("VKGRADE.PRN"));
    const auto lines = reportLines();
    EXPECT_NEAR(field(lines, "      ALL", "Waste").first, c.waste, 0.051);
    EXPECT_NEAR(field(lines, "      ALL", "Total").first, c.total, 0.051);
    const auto log = kit::record::log();
    const auto first = [&](const std::string& start) {
      return std::find_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }) - log.begin();
    };
    if (!c.boxes.empty()) {
      EXPECT_LT(first("box "), first("viewer open")) << "the box comes before the report";
    }
  }
}

TEST(ReserveContourFile, LinesOfOneContour) {
  const float x[] = {-1234.5f, 100000.25f}, y[] = {0.125f, -7};  // points (x[i], y[i])
  const auto lines = pitdesign::ReserveContourLines(1150.005f, 2, x, y);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "   1150.01 0 0     2");
  EXPECT_EQ(lines[1], "    -1234.50000        0.12500");
  EXPECT_EQ(lines[2], "   100000.25000       -7.00000");
}

}  // namespace
