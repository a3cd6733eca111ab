// The block-grade display: the grid read from the control file and checked against the project,
// the blocks of a row drawn at their centres in their pens, the refusals, and dialog 20025.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "drawtest.h"
#include "editor/font.h"
#include "editor/grades.h"
#include "editor/menuseams.h"
#include "kit/dialog.h"
#include "kit/window.h"
#include "tests/testfiles.h"

namespace {

using editor::gAnswerSet;
using editor::gBlockGrades;

// This converts degrees to radians.
constexpr double kDeg = 3.14159265358979323846 / 180;

// Grid holds the control file's values. Its defaults agree with the project set in SetUp: base
// 1100 is ProjZ0, and four benches of 15 reach the top of 1160.
struct Grid {
  int ncols = 4, nrows = 3, nbench = 4;
  float base = 1100, top = 1160, size = 2;
  double p1x = 20, p1y = 20, p2x = 0, p2y = 0, p3x = 0, p3y = 0;
  // Pens 44 gives one pen for each grade code 0..43. Writing 30 gives the short list that
  // BlockGradeOpen refuses as the older format.
  int pens = 44;  // pens written
  std::string sizeField, firstPen;  // when set, the texts written for SymbolSize and pen 0
  // P1 is the grid's corner. P3 lies 60 units from it at 30 degrees along the rows, and P2 lies 45
  // units across them at right angles.
  Grid() {
    // Turned 30 degrees: rows 60 units long, 45 units of rows.
    p3x = p1x + 60 * std::cos(30 * kDeg);
    p3y = p1y + 60 * std::sin(30 * kDeg);
    p2x = p1x - 45 * std::sin(30 * kDeg);
    p2y = p1y + 45 * std::cos(30 * kDeg);
  }
  std::string text() const {
    char buf[256];
    std::string s = "Demo grade blocks\n";
    // The file is fixed-width: three 5-wide counts on one line, then base, top and symbol size 12
    // wide on the next.
    std::snprintf(buf, sizeof buf, "%5d%5d%5d\n%12.2f%12.2f", ncols, nrows, nbench, base, top);
    s += buf;
    std::snprintf(buf, sizeof buf, "%12.2f\n", size);
    s += sizeField.empty() ? std::string(buf) : sizeField + "\n";
    std::snprintf(buf, sizeof buf, "%12.4f%12.4f%12.4f%12.4f%12.4f%12.4f\n", p1x, p1y, p2x, p2y, p3x, p3y);
    s += buf;
    // Pens are written ten to a line, separated by commas. Code k gets pen k + 1 except code 43,
    // which gets pen 0. firstPen replaces the text for code 0.
    for (int k = 0; k < pens; ++k)
      s += (k == 0 && !firstPen.empty() ? firstPen : std::to_string(k == 43 ? 0 : k + 1)) + (k % 10 == 9 ? "\n" : ", ");
    return s + "\n";
  }
};

// Records of every bench and row: code and symbol of each block from the functions given.
std::string gradeData(int ncols, int nrows, int nbench, int (*code)(int b, int r, int c), int (*symbol)(int b, int r, int c)) {
  // Records run bench by bench, row by row. Each holds ncols code bytes and then ncols symbol
  // bytes, so a 4-column row takes 8 bytes.
  std::string s;
  for (int b = 1; b <= nbench; ++b)
    for (int r = 1; r <= nrows; ++r) {
      for (int c = 1; c <= ncols; ++c) s += char(code(b, r, c));
      for (int c = 1; c <= ncols; ++c) s += char(symbol(b, r, c));
    }
  return s;
}

class Grades : public drawtest::DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    // argv lives in static storage, so its pointers stay valid after SetUp returns.
    static char name[] = "tilk";
    static char* argv[] = {name, nullptr};
    kit::start(1, argv, "tilk");
    kit::setUserUnits(0, 800, 600, 0);
    auto& p = common::gProjectParams;
    p.ProjX0 = p.ProjY0 = 0;
    p.ProjRotation = 0;
    // The project has 4 benches of 15 from 1100. The grid's base, top and bench count are checked
    // against these values.
    p.ProjZ0 = 1100;
    p.ProjNZ = 4;
    p.ProjDZ = 15;
    common::gMapRecordBuffer.MapType = 1;
    gBlockGrades = editor::BlockGradeState{};
    // Closing the grade unit lets SetUp, which the loops below call again, start without an open
    // data file.
    rt::closeUnit(editor::kGradeUnit);
    auto& a = gAnswerSet;
    a.GradeFile = "GRADE.DAT";
    a.GradePcf = "GRADE.PCF";
    a.GradeBlocksSet = a.ShowGradeBlocks = a.SingleLevelView = 1;
    a.CurLevel = 2;
    editor::gViewWindow = {0, 0, 100, 100};
    writeGrid(Grid{});
    // Block codes are b*10 + r*4 + c - 5; for example bench 1, row 1, column 1 gives 10 + 4 + 1 -
    // 5 = 10. Every symbol is 0.
    vt_test::writeFile("GRADE.DAT", gradeData(4, 3, 4, [](int b, int r, int c) { return b * 10 + r * 4 + c - 5; },
                                              [](int, int, int) { return 0; }));
  }
  static void writeGrid(const Grid& g, const char* name = "GRADE.PCF") { vt_test::writeFile(name, g.text()); }
  // Each polyline is paired with the last pen set before it, or -1 when none was set.
  static std::vector<int> polylinePens() {
    std::vector<int> out;
    int pen = -1;
    for (const auto& l : kit::record::drawing()) {
      if (l.rfind("pen ", 0) == 0) pen = int(drawtest::numbers(l)[0]);
      if (l.rfind("polyline ", 0) == 0) out.push_back(pen);
    }
    return out;
  }
};

TEST_F(Grades, BlockCentresPensAndSymbolsOnATurnedGrid) {
  editor::BlockGradeOpen();
  ASSERT_EQ(gAnswerSet.GradeBlocksSet, 1);
  // Opening the turned grid also sets the global symbol angle to the grid's 30 degrees.
  EXPECT_NEAR(editor::gSymbolAngle, 30, 0.01);
  const Grid g;
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 4; ++c) {
      // The centre of block (c, r) independently: P1 + (c - 1/2)/NCols (P3 - P1) + (r - 1/2)/NRows (P2 - P1).
      const double x = g.p1x + (c - 0.5) / 4 * (g.p3x - g.p1x) + (r - 0.5) / 3 * (g.p2x - g.p1x);
      const double y = g.p1y + (c - 0.5) / 4 * (g.p3y - g.p1y) + (r - 0.5) / 3 * (g.p2y - g.p1y);
      float bx, by;
      // GradeBlockCentre takes the row first, then the column.
      editor::GradeBlockCentre(r, c, bx, by);
      EXPECT_NEAR(bx, x, 1e-3) << r << " " << c;
      EXPECT_NEAR(by, y, 1e-3) << r << " " << c;
    }
  // Bench 2: codes 19..30, pen = code + 1, one square each.
  kit::record::clearDrawing();
  // The rows of the current level, 2, are drawn, so bench 2's records are read.
  for (int r = 1; r <= 3; ++r) editor::BlockGradeRow(r);
  std::vector<int> want;
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 4; ++c) want.push_back(20 + r * 4 + c - 5 + 1);
  EXPECT_EQ(polylinePens(), want);

  // Nothing is drawn off the single-level view, off the benches, or with the display off.
  struct Off {
    const char* name;
    int single, level, show;
  } offs[] = {{"all levels", 0, 2, 1}, {"level 5", 1, 5, 1}, {"level 0", 1, 0, 1}, {"not shown", 1, 2, 0}};
  for (const Off& o : offs) {
    SCOPED_TRACE(o.name);
    gAnswerSet.SingleLevelView = o.single;
    gAnswerSet.CurLevel = o.level;
    gAnswerSet.ShowGradeBlocks = o.show;
    kit::record::clearDrawing();
    editor::BlockGradeRow(1);
    EXPECT_TRUE(polylinePens().empty());
  }
}

// The print draws the bench's rows as the redraw does, before the edited map.
TEST_F(Grades, ThePrintDrawsTheRowsOfTheBenchBeforeTheMap) {
  // Pit design on bench 2 (1115 to 1130), its mid-bench line in pen 7.
  editor::gCommandState.PitMode = true;
  openSlot();
  // The trace's name is its elevation; 1122.5 falls inside bench 2.
  addTrace("1122.5", {{10, 90}, {90, 90}});
  gAnswerSet.ColorTrace = 7;
  editor::BlockGradeOpen();
  std::vector<int> want;
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 4; ++c) want.push_back(20 + r * 4 + c - 5 + 1);
  want.push_back(7);
  for (int show : {1, 0}) {
    SCOPED_TRACE(show);
    gAnswerSet.ShowGradeBlocks = show;
    kit::record::clearDrawing();
    // The playback answers the print's prompt with 1.
    kit::record::playback("answer 1\n");
    editor::HCPLOT(0, 100, 0, 100);
    const auto& d = kit::record::drawing();
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d.front(), "hardcopy begin");
    // With the display off, only the design trace in pen 7 is drawn; with it on, the blocks come
    // first.
    EXPECT_EQ(polylinePens(), show ? want : std::vector<int>{7});
  }
}

TEST_F(Grades, OddCodesAndSymbolsDrawNothingWithOneBoxAPass) {
  // Bench 1, row 1: codes 43 (pen 0), 60 and -3 (no pen), then 5; row 2 symbol 20 on every block.
  vt_test::writeFile("GRADE.DAT",
                     gradeData(4, 3, 4,
                               [](int, int r, int c) { return r == 1 ? (c == 1 ? 43 : c == 2 ? 60 : c == 3 ? -3 : 5) : 7; },
                               [](int, int r, int) { return r == 2 ? 20 : 3; }));
  gAnswerSet.CurLevel = 1;
  editor::BlockGradeOpen();
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    kit::record::clearDrawing();
    kit::record::takeLog();
    for (int r = 1; r <= 3; ++r) editor::BlockGradeRow(r);
    // Row 1 draws only the code-5 block, in pen 6. Codes 43 (pen 0), 60 and -3 draw nothing, and
    // row 2's symbol 20 draws nothing either. Row 3, code 7, draws four blocks in pen 8.
    EXPECT_EQ(polylinePens(), (std::vector<int>{6, 8, 8, 8, 8}));
    // All four blocks with symbol 20 show only one box between them in each pass.
    EXPECT_EQ(drawtest::logCount("Illegal symbol code"), 1);
  }
  // A row beyond the data file: the read error box, and only the showing is switched off.
  vt_test::writeFile("GRADE.DAT", std::string(8, '\1'));
  rt::closeUnit(editor::kGradeUnit);
  // Clearing OpenData makes BlockGradeOpen read the files again; when the names are unchanged, it
  // keeps the grid it has open.
  gBlockGrades.OpenData.clear();
  editor::BlockGradeOpen();
  editor::BlockGradeRow(2);
  EXPECT_TRUE(drawtest::logHas("Read Error on Block Grade File"));
  EXPECT_EQ(gAnswerSet.ShowGradeBlocks, 0);
  EXPECT_EQ(gAnswerSet.GradeBlocksSet, 1);
}

TEST_F(Grades, ControlFilesThatCannotBeShownSwitchTheDisplayOff) {
  struct Case {
    const char* name;
    void (*change)(Grid&);
    double projZ0;
    const char* message;  // nullptr: accepted
  } cases[] = {
      {"as written", [](Grid&) {}, 1100, nullptr},
      {"base 1100.3 written in single precision", [](Grid& g) { g.base = 1100.3f, g.top = 1160.3f; }, 1100.3, nullptr},
      {"top off by 0.01", [](Grid& g) { g.top = 1160.01f; }, 1100, "Bench Parameters do not"},
      {"base off", [](Grid& g) { g.base = 1101; g.top = 1161; }, 1100, "Bench Parameters do not"},
      {"benches differ", [](Grid& g) { g.nbench = 3; g.top = 1145; }, 1100, "Bench Parameters do not"},
      {"no columns", [](Grid& g) { g.ncols = 0; }, 1100, "Could not read/access block grade PCF"},
      {"no rows", [](Grid& g) { g.nrows = 0; }, 1100, "Could not read/access block grade PCF"},
      {"no benches", [](Grid& g) { g.nbench = 0; }, 1100, "Could not read/access block grade PCF"},
      {"rows beyond the buffer", [](Grid& g) { g.ncols = 2049; }, 1100, "Could not read/access block grade PCF"},
      {"P1 = P3", [](Grid& g) { g.p3x = g.p1x, g.p3y = g.p1y; }, 1100, "Could not read/access block grade PCF"},
      {"P1 = P2", [](Grid& g) { g.p2x = g.p1x, g.p2y = g.p1y; }, 1100, "Could not read/access block grade PCF"},
      {"old format: pens missing", [](Grid& g) { g.pens = 30; }, 1100, "older version"},
      // Values beyond single precision would place, size or colour the blocks nowhere.
      {"symbol size beyond single precision", [](Grid& g) { g.sizeField = "      1.0E39"; }, 1100,
       "GRADE.PCF holds a value that is not a finite number\\n(symbol size)"},
      {"pen beyond single precision", [](Grid& g) { g.firstPen = "-1E39"; }, 1100,
       "GRADE.PCF holds a value that is not a finite number\\n(pen of grade code 0)"},
      {"a huge pen that is still a number", [](Grid& g) { g.firstPen = "3E38"; }, 1100, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // The float 1100.3 differs slightly from the double ProjZ0 and is still accepted, while a top
    // off by 0.01 is refused.
    common::gProjectParams.ProjZ0 = c.projZ0;
    Grid g;
    c.change(g);
    writeGrid(g);
    kit::record::takeLog();
    editor::BlockGradeOpen();
    if (c.message) {
      EXPECT_TRUE(drawtest::logHas(c.message));
      EXPECT_EQ(gAnswerSet.GradeBlocksSet, 0);
      EXPECT_EQ(gAnswerSet.ShowGradeBlocks, 0);
      // After a refusal, the grade unit is left closed as well as the display switched off.
      EXPECT_FALSE(rt::unitOpen(editor::kGradeUnit));
    } else {
      EXPECT_EQ(drawtest::logCount("box "), 0);
      EXPECT_EQ(gAnswerSet.GradeBlocksSet, 1);
      EXPECT_TRUE(rt::unitOpen(editor::kGradeUnit));
    }
  }
  // Missing files.
  for (const char* missing : {"GRADE.PCF", "GRADE.DAT"}) {
    SCOPED_TRACE(missing);
    SetUp();
    std::filesystem::remove(missing);
    editor::BlockGradeOpen();
    // Either missing file gives the same message and switches the display off.
    EXPECT_TRUE(drawtest::logHas("Block Grade Data File or PCF file do not exist!"));
    EXPECT_EQ(gAnswerSet.GradeBlocksSet, 0);
  }
}

TEST_F(Grades, OneColumnAndReopeningAfterANameChanges) {
  Grid one;
  one.ncols = 1;
  writeGrid(one, "ONE.PCF");
  gAnswerSet.GradePcf = "ONE.PCF";
  editor::BlockGradeOpen();
  ASSERT_EQ(gBlockGrades.NCols, 1);
  float x, y;
  editor::GradeBlockCentre(1, 1, x, y);
  // The row centre of row 1.
  EXPECT_NEAR(x, one.p1x + 0.5 * (one.p3x - one.p1x) + (one.p2x - one.p1x) / 6, 1e-3);
  EXPECT_NEAR(y, one.p1y + 0.5 * (one.p3y - one.p1y) + (one.p2y - one.p1y) / 6, 1e-3);
  kit::record::clearDrawing();
  editor::BlockGradeRow(1);
  EXPECT_EQ(polylinePens().size(), 1u);

  // Another control file with the same data file: the grid is read again.
  gAnswerSet.GradePcf = "GRADE.PCF";
  // A changed control-file name alone is enough for the grid to be read again.
  editor::BlockGradeOpen();
  EXPECT_EQ(gBlockGrades.NCols, 4);
  // Both names unchanged: the open grid stays, even when the file changed meanwhile.
  writeGrid(one);
  editor::BlockGradeOpen();
  EXPECT_EQ(gBlockGrades.NCols, 4);
}

TEST_F(Grades, DialogSetsTheFilesAndTheSwitch) {
  struct Case {
    const char* name;
    std::string script;
    int changed, set;
    const char* data;
    const char* pcf;
    bool warned;
  } cases[] = {
      {"nothing changed", "push 20025 1\n", 0, 1, "GRADE.DAT", "GRADE.PCF", false},
      {"switched off", "field 20025 8008 0\npush 20025 1\n", 1, 0, "GRADE.DAT", "GRADE.PCF", false},
      {"typed name of a missing file", "field 20025 8006 NONE.PCF\npush 20025 1\n", 1, 1, "GRADE.DAT", "NONE.PCF", true},
      {"chosen data file", "push 20025 8004\nfile " + (drawtest::fs::current_path() / "OTHER.DAT").string() + "\npush 20025 1\n",
       1, 1, "OTHER.DAT", "GRADE.PCF", false},
      {"cancel restores", "field 20025 8006 NONE.PCF\nfield 20025 8008 0\npush 20025 2\n", 0, 1, "GRADE.DAT", "GRADE.PCF", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // OTHER.DAT is written so that the file chosen in the data-file case exists.
    vt_test::writeFile("OTHER.DAT", "x");
    kit::record::playback(c.script);
    int changed = -1;
    editor::SETGRADE(changed);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(gAnswerSet.GradeBlocksSet, c.set);
    EXPECT_EQ(gAnswerSet.GradeFile, c.data);
    EXPECT_EQ(gAnswerSet.GradePcf, c.pcf);
    // A typed name of a missing file warns when it is typed, even if Cancel later restores the old
    // name.
    EXPECT_EQ(drawtest::logHas("does not Exist!"), c.warned);
    EXPECT_FALSE(kit::dialogLoaded(20025));
    EXPECT_EQ(kit::record::pendingPlayback(), 0);
  }
}

TEST_F(Grades, CutoffSchemeShownOrMissing) {
  kit::record::takeLog();
  editor::ShowCutoffs();
  EXPECT_TRUE(drawtest::logHas("beep"));
  EXPECT_TRUE(drawtest::logHas("JQGRADE.TXT does not exist"));
  // The file is written under its lower-case name and is then found.
  vt_test::writeFile("jqgrade.txt", "Cutoffs\n");
  kit::record::takeLog();
  // The viewer takes the events until its own close request: the menu command and the main
  // window's close request meanwhile are not the session's.
  kit::record::playback("menu 40032\nclose\nclosechild\nmenu 40032\n");
  editor::ShowCutoffs();
  EXPECT_FALSE(drawtest::logHas("beep"));
  const std::vector<std::string> log = kit::record::takeLog();
  ASSERT_EQ(log.size(), 2u);
  // The handle is the text after "viewer open ", which is 12 characters, up to the next space.
  const std::string handle = log[0].substr(12, log[0].find(' ', 12) - 12);
  EXPECT_EQ(log[0], "viewer open " + handle + " | Grade Block Parameters");
  EXPECT_EQ(log[1], "viewer close " + handle);
  // The second "menu 40032", after the viewer's own close request, is left unplayed for the
  // session.
  EXPECT_EQ(kit::record::pendingPlayback(), 1);
}

}  // namespace
