// TILK's display dialogs, trace naming and print under playback on the demo project: the
// pictures after each dialog, the log's menu and status texts, the audit line of the print and
// the printed picture (a PNG hardcopy set in the options file), decoded pixel by pixel.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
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

vt_test::Picture picture(const fs::path& file) {
  vt_test::Picture p = vt_test::readPng(file);
  EXPECT_TRUE(p.ok()) << file;
  return p;
}

// A program-data folder of the run's own (a short path: the font file's name has a length
// limit), with the print going to a PNG file.
std::vector<std::string> printToPng(const fs::path& d) {
  const fs::path share = fs::temp_directory_path() / ("vtpd" + std::to_string(getpid()));
  fs::remove_all(share);
  fs::create_directories(share / "VANTEROS");
  fs::copy(fs::path(binDir()) / ".." / "share" / "VANTEROS" / "General", share / "VANTEROS" / "General",
           fs::copy_options::recursive);
  writeFile(share / "VANTEROS" / "General" / "HARDCOPY.ANS",
            "device=3\nfile=" + (d / "print.png").string() + "\nlandscape=1\npaper=Letter\ndpi=30\n");
  return {"PROGRAMDATA=" + share.string()};
}

int auditLines(const fs::path& d, const std::string& prefix) {
  std::istringstream in(readFile(d / "TKAUDIT.TMP"));
  int n = 0;
  for (std::string l; std::getline(in, l);) n += l.rfind(prefix, 0) == 0;
  return n;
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
  const vt_test::Picture levels = picture(d / "shot-levels.png"), print = picture(d / "print.png");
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
  EXPECT_GT(picture(d / "shot-start.png").count(kOlive), 50);
  EXPECT_EQ(picture(d / "shot-phase.png").count(kOlive), 0);
  EXPECT_GT(picture(d / "shot-crest.png").count(kDeepRed), 50);
}

}  // namespace
