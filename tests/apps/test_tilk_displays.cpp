// TILK's display dialogs, trace naming and print under playback on the demo project: the
// pictures after each dialog, the log's menu and status texts, the audit line of the print and
// the printed picture (a PNG hardcopy set in the options file), decoded pixel by pixel and
// compared with the screen's.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "pngread.h"
#include "tilkrun.h"

namespace fs = std::filesystem;
using namespace tilkrun;

namespace {

// Pens of the demo palette.
constexpr std::uint32_t kOrange = 0xFF9600, kLightBlue = 0x78AAFF, kMagenta = 0xE600E6, kOlive = 0xA0A028,
                        kDeepRed = 0x730000;

// A program-data folder of the run's own (a short path: the font file's name has a length
// limit), with the print going to a PNG file.
std::vector<std::string> printToPng(const fs::path& d, int dpi = 30) {
  const fs::path share = fs::temp_directory_path() / ("vtpd" + std::to_string(getpid()));
  fs::remove_all(share);
  fs::create_directories(share / "VANTEROS");
  fs::copy(fs::path(binDir()) / ".." / "share" / "VANTEROS" / "General", share / "VANTEROS" / "General",
           fs::copy_options::recursive);
  writeFile(share / "VANTEROS" / "General" / "HARDCOPY.ANS",
            "device=3\nfile=" + (d / "print.png").string() + "\nlandscape=1\npaper=Letter\ndpi=" + std::to_string(dpi) + "\n");
  return {"PROGRAMDATA=" + share.string()};
}

int auditLines(const fs::path& d, const std::string& prefix) {
  std::istringstream in(readFile(d / "TKAUDIT.TMP"));
  int n = 0;
  for (std::string l; std::getline(in, l);) n += l.rfind(prefix, 0) == 0;
  return n;
}

// Where a colour lies in a picture: its rows and its leftmost and rightmost column.
struct Extent {
  std::set<unsigned> rows;
  unsigned left = ~0u, right = 0;
  int pixels = 0;
};
Extent extent(const vt_test::Picture& p, std::uint32_t colour) {
  Extent e;
  for (unsigned y = 0; y < p.height; ++y)
    for (unsigned x = 0; x < p.width; ++x)
      if (p.at(x, y) == colour) {
        e.rows.insert(y);
        e.left = std::min(e.left, x);
        e.right = std::max(e.right, x);
        ++e.pixels;
      }
  return e;
}

// Outside pit design on the demo's section, with the sections behind and in front shown: the
// colour picked in the level dialog before Cancel redraws them; the print (F9) ends although
// the print does not draw them, and holds the section's own traces only; the name steps do
// nothing.
TEST(TilkDisplays, LevelColourAndThePrintOfASectionWithItsNeighbours) {
  const fs::path d = demoFolder();
  const std::string s = (d / "shot").string();
  TilkRun r = tilk(d,
                   "idle\nmenu 40094\npush 20022 1008\nradio 20010 9005\npush 20010 7004\npush 20022 2\nidle\n"
                   "shot " + s + "-levels.png\nkey F12\nkey F9\nanswer 2\nidle\nkey F9\nanswer 1\nidle\n"
                   "answer 1\nclose\n",
                   {}, printToPng(d));
  fs::remove_all(fs::temp_directory_path() / ("vtpd" + std::to_string(getpid())));
  ASSERT_EQ(r.status, 0);
  const vt_test::Picture levels = readShot(d / "shot-levels.png"), print = readShot(d / "print.png");
  EXPECT_GT(levels.count(kMagenta), 50);
  EXPECT_EQ(levels.count(kLightBlue), 0);
  EXPECT_GT(print.count(kOrange), 50);
  EXPECT_EQ(print.count(kMagenta), 0);
  // Cancelled, the first print wrote nothing: one audit line.
  EXPECT_EQ(auditLines(d, " HCPLOT X1,X2,Y1,Y2 "), 1);
  EXPECT_FALSE(r.hasStart("status 1 | NONE: New Polyline Name"));
  EXPECT_TRUE(r.has("menu delete 40072"));
  EXPECT_TRUE(r.has("menu delete 40073"));
}

// Pit design on "Bench 1235" with "Bench 1250" as phase 1: the level limits in the item text,
// the interval dialog and the name steps, the phase switched off in its dialog, and the crest
// colour picked before Cancel in the crest/mid/ramp dialog.
TEST(TilkDisplays, PitLevelsNamesPhasesAndCrestLines) {
  const fs::path d = demoFolder();
  std::string ans = readFile(d / "PITDIG.ANS");
  ans.replace(88, 16, "1250.0          ");
  writeFile(d / "PITDIG.ANS", ans);
  const std::string s = (d / "shot").string();
  TilkRun r = tilk(d,
                   "idle\nshot " + s + "-start.png\n"
                   "menu 40094\nfield 20022 8003 1\nfield 20022 8004 2\npush 20022 1\n"
                   "menu 40050\nfield 20028 8002 10\npush 20028 1\nkey F12\n"
                   "key Ctrl+P\nkey F12\nkey F1\n"
                   "menu 40046\nfield 20024 8001 0\npush 20024 1\nidle\nshot " + s + "-phase.png\n"
                   "menu 40013\npush 21001 1019\nradio 20010 9017\npush 20010 7004\npush 21001 2\nidle\n"
                   "shot " + s + "-crest.png\n" "answer 1\nclose\n",
                   {"FL=DOPITS"});
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.has("menu text 40094 | Set Level Limits (Currently +1  -2)"));
  EXPECT_TRUE(r.has("menu text 40072 | Change Name Up  (10.0) F12"));
  EXPECT_TRUE(r.has("menu text 40073 | Change Name Down  (10.0) F11"));
  EXPECT_TRUE(r.has("status 1 | NONE: New Polyline Name = 1260."));
  EXPECT_TRUE(r.has("status 1 | POLYLINE: New Polyline Name = 1270."));
  EXPECT_GT(readShot(d / "shot-start.png").count(kOlive), 50);
  EXPECT_EQ(readShot(d / "shot-phase.png").count(kOlive), 0);
  EXPECT_GT(readShot(d / "shot-crest.png").count(kDeepRed), 50);
}

// Pit design on "Bench 1235", one bench shown, with the demo's grade blocks, a background plot of
// the test's own with its texts hidden (F3), and a road picked by EXPANDUP: the print holds the
// grade blocks, the plot (the polygon crossing the printed area's edges left out, the segment
// across it printed, the hidden texts as base lines) and the road pick in its pen.
TEST(TilkDisplays, PrintOfABenchWithGradeBlocksBackgroundPlotAndRoadPick) {
  const fs::path d = demoFolder();
  // CurLevel 9 (the bench from 1220 up to the crest 1235), SingleLevelView.
  patchAnswers(d / "PITDIG.ANS", {{84, 9}, {680, 1}});
  // Two plan plots about the pit centre (600, 450): the bench above first, then this one, both
  // at their mid-bench elevation above the base 1100.
  writeFile(d / "EDGE.PLT",
            "39\n600 450 142.5 1200 900 142.5\n6\n30\n3\n-100 0\n1\n100 0\n7\n"
            "39\n600 450 127.5 1200 900 127.5\n"
            "6\n22\n16\n4\n-450 250\n-380 250\n-380 320\n-450 320\n"          // inside the print
            "6\n24\n16\n4\n-5000 -330\n5000 -330\n5000 -290\n-5000 -290\n"    // across its sides
            "6\n26\n3\n-5000 370\n1\n5000 370\n"                               // a segment across
            "6\n28\n8\n30\n4\n100 330\n90\nHIDDEN\n9\n");                      // texts
  const std::string s = (d / "shot").string();
  TilkRun r = tilk(d,
                   "idle\nmenu 40005\nfield 20025 8001 DEMOGRAD.DAT\nfield 20025 8006 DEMOGRAD.PCF\n"
                   "field 20025 8008 1\npush 20025 1\nidle\nmenu 40004\nidle\n"
                   "menu 40085\nfile " + (fs::absolute(d) / "EDGE.PLT").string() + "\npush 20021 8004\n"
                   "field 20021 8014 1\npush 20021 1\nidle\nkey F3\nidle\nshot " + s + "-hidden.png\n"
                   "menu 40054\nmenu 40006\nclick 923.1 460.4\nidle\nkey F9\nanswer 1\nidle\n"
                   "answer 1\nclose\n",
                   {"FL=DOPITS"}, printToPng(d, 100));
  fs::remove_all(fs::temp_directory_path() / ("vtpd" + std::to_string(getpid())));
  ASSERT_EQ(r.status, 0);
  EXPECT_FALSE(r.hasStart("box PLOT"));
  EXPECT_FALSE(r.hasStart("box Velkrin Error"));
  // The click on the crest picks it and its first road segment, 21.3 long.
  EXPECT_TRUE(r.has("status 1 | EXPAND-UP: Slope= 45.0  [Number expansions=1]   Road 1 10.0%  Width=  21.3[Add Ramp Lines]"));
  const vt_test::Picture print = readShot(d / "print.png"), hidden = readShot(d / "shot-hidden.png");
  ASSERT_TRUE(print.ok());
  // Grade blocks: deep red diamonds, pink and teal squares.
  for (std::uint32_t colour : {0x730000u, 0xFF96BEu, 0x00A0A0u}) {
    SCOPED_TRACE(colour);
    EXPECT_GT(print.count(colour), 50);
  }
  // The road pick in the light blue of ColorHiliteRoad, the contour under it highlighted.
  EXPECT_GT(print.count(kLightBlue), 10);
  // The polygon inside: filled over many rows.
  const Extent inside = extent(print, 0x007339);
  EXPECT_GT(inside.rows.size(), 30u);
  EXPECT_GT(inside.pixels, 1000);
  // The band across the printed area's sides: not filled, its two long edges printed as lines.
  const Extent band = extent(print, 0x003973);
  EXPECT_GT(band.pixels, 1000);
  EXPECT_LE(band.rows.size(), 4u);
  EXPECT_EQ(band.left, 0u);
  EXPECT_EQ(band.right, print.width - 1);
  // The segment across the area: printed from edge to edge.
  const Extent across = extent(print, 0x390073);
  EXPECT_EQ(across.left, 0u);
  EXPECT_EQ(across.right, print.width - 1);
  // Hidden texts: on the screen none (the file holds two plots), in the print the characters'
  // base lines, one row deep and the text's length wide.
  EXPECT_EQ(hidden.count(0x730039), 0);
  const Extent text = extent(print, 0x730039);
  EXPECT_GT(text.pixels, 50);
  EXPECT_LE(text.rows.size(), 2u);
  // The bench above's plot is not printed.
  EXPECT_EQ(print.count(0xA65300), 0);
}

// The demo's project base elevation and bench height, from the third value of the control file's
// second line and of its fourth.
void projectLevels(const fs::path& d, double& z0, double& dz) {
  std::istringstream in(readFile(d / "VK6X0000.PCF"));
  std::string l;
  double skip = 0;
  std::getline(in, l);
  std::getline(in, l);
  std::istringstream(l) >> skip >> skip >> z0;
  std::getline(in, l);
  std::getline(in, l);
  std::istringstream(l) >> skip >> skip >> dz;
}

// The catalogue's map of that title; 0 when there is none.
int mapTitled(const fs::path& d, const std::string& title) {
  const std::size_t n = readFile(d / "VK6X0000.NMS").size() / kMapRecl;
  for (std::size_t i = 1; i <= n; ++i)
    if (mapRecord(d, int(i)).substr(0, title.size() + 1) == title + " ") return int(i);
  return 0;
}

// Shows the demo's background plot "DEMOBKG.PLT" with its grid, takes a shot of the view, prints
// it (F9) and ends without saving.
std::string showPlotShotAndPrint(const fs::path& d, const std::string& shot) {
  return "idle\nmenu 40085\nfile " + (fs::absolute(d) / "DEMOBKG.PLT").string() +
         "\npush 20021 8004\nfield 20021 8014 1\nfield 20021 8005 1\npush 20021 1\nidle\nshot " +
         (d / shot).string() + "\nkey F9\nanswer 1\nidle\nanswer 1\nclose\n";
}

// The print against the screen's shot: the background plot's grid (thin lines, as long as the
// page's scale makes them) and its ore polygon (filled, as large as the square of the scale)
// agree with the view, and the page is white paper holding nothing but what the view shows.
// The scale is the width of the grid on the page over its width on the screen.
void expectPrintOfTheView(const vt_test::Picture& shot, const vt_test::Picture& print) {
  constexpr std::uint32_t kGrid = 0xC89650, kOre = 0x466EFF, kWhite = 0xFFFFFF;
  ASSERT_TRUE(print.ok());
  const Extent onScreen = extent(shot, kGrid), onPage = extent(print, kGrid);
  ASSERT_GT(onScreen.pixels, 1000);
  ASSERT_GT(onPage.pixels, 0) << "the background plot is printed";
  const double scale = double(onPage.right - onPage.left) / double(onScreen.right - onScreen.left);
  EXPECT_NEAR(print.count(kGrid), scale * shot.count(kGrid), 0.06 * scale * shot.count(kGrid));
  ASSERT_GT(shot.count(kOre), 500);
  EXPECT_NEAR(print.count(kOre), scale * scale * shot.count(kOre), 0.06 * scale * scale * shot.count(kOre));
  // White paper: none of the screen's black, nothing but white and the view's own colours.
  std::set<std::uint32_t> viewColours;
  for (unsigned y = 0; y < shot.height; ++y)
    for (unsigned x = 0; x < shot.width; ++x) viewColours.insert(shot.at(x, y));
  EXPECT_EQ(print.count(0x000000), 0);
  int foreign = 0;
  for (unsigned y = 0; y < print.height; ++y)
    for (unsigned x = 0; x < print.width; ++x)
      foreign += print.at(x, y) != kWhite && !viewColours.count(print.at(x, y));
  EXPECT_EQ(foreign, 0);
  EXPECT_GT(print.count(kWhite), int(0.8 * print.width * print.height));
}

// The print shows what the view shows, on white paper: in pit design on bench 1250, one bench
// shown, with the demo's background plot, whose plans lie on the benches' base elevations; and
// outside pit design on the angled section with its section plot. The trace start and end marks
// get a pen of their own, so that the plot's blue is the ore polygon's alone.
TEST(TilkDisplays, PrintShowsTheBackgroundPlotOfTheViewOnWhitePaper) {
  const fs::path d = demoFolder();
  double z0 = 0, dz = 0;
  projectLevels(d, z0, dz);
  ASSERT_GT(dz, 0);
  ASSERT_GT(mapTitled(d, "Bench 1250"), 0);
  const int bench = int(std::lround((1250 - z0) / dz)) + 1, angled = mapTitled(d, "Section A-A angled");
  ASSERT_GT(angled, 0);
  constexpr std::size_t kCurMap = 80, kCurLevel = 84, kSingleLevelView = 680, kOrderSections = 1984,
                        kColorStartEnd = 2024;
  patchAnswers(d / "PITDIG.ANS", {{kCurLevel, bench}, {kSingleLevelView, 1}, {kColorStartEnd, 5}});
  patchAnswers(d / "PLYDIG.ANS", {{kCurMap, angled}, {kOrderSections, 0}, {kColorStartEnd, 5}});
  TilkRun pit = tilk(d, showPlotShotAndPrint(d, "shot-bench.png"), {"FL=DOPITS"}, printToPng(d, 96));
  ASSERT_EQ(pit.status, 0);
  fs::rename(d / "print.png", d / "print-bench.png");
  TilkRun section = tilk(d, showPlotShotAndPrint(d, "shot-section.png"), {}, printToPng(d, 96));
  fs::remove_all(fs::temp_directory_path() / ("vtpd" + std::to_string(getpid())));
  ASSERT_EQ(section.status, 0);
  for (const TilkRun* r : {&pit, &section}) {
    EXPECT_FALSE(r->hasStart("box PLOT"));
    EXPECT_FALSE(r->hasStart("box Velkrin Error"));
  }
  {
    SCOPED_TRACE("bench 1250");
    expectPrintOfTheView(readShot(d / "shot-bench.png"), readShot(d / "print-bench.png"));
  }
  {
    SCOPED_TRACE("angled section");
    expectPrintOfTheView(readShot(d / "shot-section.png"), readShot(d / "print.png"));
  }
}

}  // namespace
