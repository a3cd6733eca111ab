// TILK with the tablet on the demo project, the puck given by playback `tablet` lines: the map
// set-up from the counts of a known transform, the session going on with the puck's mark, the
// saved set-up reused by the next session, a set-up on a line refused, and a tablet switched off
// in the settings. The files TILK wrote are decoded here.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "pngread.h"
#include "tilkrun.h"

namespace fs = std::filesystem;
using vt_test::readFile;
using vt_test::writeFile;

namespace {

using tilkrun::i4;
using tilkrun::kAnsRecl;
using tilkrun::r4;

// The set-up: northing = x/64 - y/256 + 6723200, elevation = x/256 + 17 y/1024 + 1000 (a turn,
// a scale, a shear and an offset, all exact in single precision at counts that are multiples
// of 1024).
struct Counts {
  int x, y;
};
const double kWant[6] = {1.0 / 64, -1.0 / 256, 6723200, 1.0 / 256, 17.0 / 1024, 1000};
double northing(Counts c) { return kWant[0] * c.x + kWant[1] * c.y + kWant[2]; }
double elevation(Counts c) { return kWant[3] * c.x + kWant[4] * c.y + kWant[5]; }
const Counts kSetup[4] = {{5120, 5120}, {35840, 6144}, {34816, 14336}, {6144, 13312}};

std::string tablet(Counts c, int status) {
  return "tablet " + std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(status) + "\n";
}

// The map points typed into the grid of the set-up dialog.
std::string mapCells(int n, const Counts* pts) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "cell 20020 8001 %d 2 %.1f\ncell 20020 8001 %d 3 %.1f\n", i + 1, northing(pts[i]),
                  i + 1, elevation(pts[i]));
    s += line;
  }
  return s;
}

// The coefficients of the audit file's fit lines, one set per fit.
std::vector<std::vector<double>> fits(const fs::path& d) {
  std::istringstream in(readFile(d / "TKAUDIT.TMP"));
  const std::string head = " DIGSETUP fit A B C D E F";
  std::vector<std::vector<double>> out;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind(head, 0) != 0) continue;
    std::istringstream v(l.substr(head.size()));
    out.emplace_back();
    for (double x; v >> x;) out.back().push_back(x);
  }
  return out;
}

void expectKnownTransform(const std::vector<double>& c) {
  ASSERT_EQ(c.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(c[std::size_t(i)], kWant[i], std::fabs(kWant[i]) * 1e-7) << i;
}

class TilkTablet : public ::testing::Test {
 protected:
  void SetUp() override {
    d_ = tilkrun::demoFolder();
    // The program-data folder is a copy of the share tree, with its tablet settings, on a
    // short path (the stroke font's path is cut at 128 characters).
    const char* share = std::getenv("PROGRAMDATA");
    ASSERT_TRUE(share);
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    share_ = d_.parent_path() / ("pd-" + name.substr(0, 8));
    fs::remove_all(share_);
    fs::copy(share, share_, fs::copy_options::recursive);
    ASSERT_TRUE(fs::exists(share_ / "VANTEROS/Velkrin10/SETCOMM.ANS"));
    // The answer set marks the tablet as in use: every session starts with the set-up.
    std::string ans = readFile(d_ / "PLYDIG.ANS");
    plainAnswers_ = ans;
    const std::size_t current = std::size_t(i4(ans, 0) - 1) * kAnsRecl;
    const std::int32_t one = 1;
    ans.replace(current + 72, 4, reinterpret_cast<const char*>(&one), 4);
    writeFile(d_ / "PLYDIG.ANS", ans);
  }
  tilkrun::TilkRun tilk(const std::string& play) {
    return tilkrun::tilk(d_, play, {}, {"PROGRAMDATA=" + share_.string()});
  }
  fs::path d_, share_;
  std::string plainAnswers_;  // the demo's answer file as it was
};

TEST_F(TilkTablet, SetUpFromKnownCountsThenTheSessionGoesOnAndTheNextReusesIt) {
  // The demo's script: Settings > Redo Digitizer Setup, four setup points (a point without a
  // button in between), a check point, OK; then points on the map and a key. The answer set
  // does not mark the tablet as in use yet.
  writeFile(d_ / "PLYDIG.ANS", plainAnswers_);
  std::string play = readFile(std::string(std::getenv("VT_SOURCE_DIR")) + "/demo/tilk-tablet.play");
  for (std::size_t at; (at = play.find("@WORK@")) != std::string::npos;) play.replace(at, 6, d_.string());
  const std::string shot = (d_ / "tilk-tablet-setup.png").string(), mark = (d_ / "tilk-tablet-mark.png").string();
  tilkrun::TilkRun r = tilk(play);
  ASSERT_EQ(r.status, 0);
  EXPECT_FALSE(r.hasStart("tablet unread"));
  EXPECT_FALSE(r.hasStart("box "));
  // The set-up ran inside the session, from its menu item, which marks the tablet as in use.
  EXPECT_LT(r.find("title Digitize Section N-S 600"), r.find("dialog show 20020"));
  EXPECT_LT(r.find("dialog hide 20020"), r.log.size());
  const std::string ans = readFile(d_ / "PLYDIG.ANS");
  EXPECT_EQ(i4(ans, std::size_t(i4(ans, 0) - 1) * kAnsRecl + 72), 1);
  EXPECT_TRUE(fs::exists(d_ / "QVZOOM01.TMP"));
  // The dialog is in the first picture; in the second the map is drawn again after the set-up.
  const vt_test::Picture setup = vt_test::readPng(shot), map = vt_test::readPng(mark);
  ASSERT_TRUE(setup.ok());
  ASSERT_TRUE(map.ok());
  const std::uint32_t background = map.at(map.width / 2, map.height / 5);
  EXPECT_NE(background, 0xFFFFFFu);
  int drawn = 0, differ = 0;
  for (unsigned y = 60; y + 30 < map.height; ++y)
    for (unsigned x = 0; x < map.width; ++x) {
      drawn += map.at(x, y) != background;
      differ += setup.at(x, y) != map.at(x, y);
    }
  EXPECT_GT(drawn, 1000);
  EXPECT_GT(differ, 100000) << "the dialog covers much of the window";
  const auto f = fits(d_);
  ASSERT_EQ(f.size(), 1u);
  expectKnownTransform(f[0]);
  // The set and the digitized counts.
  const std::string set = readFile(d_ / "DIGSETUP.ANS");
  ASSERT_EQ(set.size(), 240u);
  EXPECT_EQ(i4(set, 0), 1);
  EXPECT_EQ(set.substr(4, 17), "Section 600 sheet");
  EXPECT_EQ(i4(set, 68), 240);
  EXPECT_EQ(i4(set, 72), 4);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r4(set, 76 + 4 * i), float(northing(kSetup[i])));
    EXPECT_EQ(r4(set, 156 + 4 * i), float(elevation(kSetup[i])));
  }
  const std::string dat = readFile(d_ / "DIGSETUP.DAT");
  std::istringstream in(dat);
  for (const Counts& c : kSetup) {
    double x = 0, y = 0;
    ASSERT_TRUE(in >> x >> y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }

  // The next session offers the saved set (the selector) and reuses the digitized points.
  tilkrun::TilkRun again = tilk("push 20001 1\npush 20020 8021\nidle\npush 20020 1\nidle\nmenu 40032\n");
  ASSERT_EQ(again.status, 0);
  EXPECT_TRUE(again.has("dialog show 20001"));
  EXPECT_TRUE(again.has("dialog show 20020"));
  const auto g = fits(d_);
  ASSERT_EQ(g.size(), 1u);
  expectKnownTransform(g[0]);
  EXPECT_EQ(readFile(d_ / "DIGSETUP.DAT"), dat);
}

TEST_F(TilkTablet, ASetUpOnALineIsRefusedAndTheFilesKept) {
  const Counts line[3] = {{4096, 4096}, {8192, 8192}, {16384, 16384}};
  tilkrun::TilkRun r = tilk(mapCells(3, kSetup) + "push 20020 8011\n" + tablet(line[0], 1) + tablet(line[1], 1) +
                            tablet(line[2], 1) + "push 20020 1\npush 20020 2\nidle\nmenu 40032\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.hasStart("box Velkrin Error | The digitized setup points lie on one line or on one spot:"));
  EXPECT_TRUE(fits(d_).empty());
  EXPECT_NE(readFile(d_ / "TKAUDIT.TMP").find(" DIGSETUP fit refused: tablet points on a line"), std::string::npos);
  EXPECT_FALSE(fs::exists(d_ / "DIGSETUP.DAT"));
  // The set file exists (made by the selector) but holds no set.
  EXPECT_EQ(fs::file_size(d_ / "DIGSETUP.ANS"), 0u);
}

TEST_F(TilkTablet, ATabletSwitchedOffInTheSettingsIsNeverRead) {
  const fs::path comm = share_ / "VANTEROS/Velkrin10/SETCOMM.ANS";
  std::string bytes = readFile(comm);
  bytes.replace(72, 4, std::string(4, '\0'));
  writeFile(comm, bytes);
  tilkrun::TilkRun r = tilk("tablet 100 100 1\npush 20020 2\nidle\ntablet 200 200 1\nidle\nmenu 40032\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.has("tablet unread 100 100"));
  EXPECT_TRUE(r.has("tablet unread 200 200"));
  EXPECT_EQ(readFile(comm), bytes);
}

// The puck on a plan map of the rotated project and on the angled section: the set-up from the
// counts of a known transform, then a polyline from puck points; then the three tablet menus
// placed in Settings > Change Digitizer Menu Settings and commands, names and the end of a line
// taken from their cells. The pair and the files written are decoded here.
struct Transform {
  double a, b, c, d, e, f;
  std::pair<double, double> at(Counts k) const { return {a * k.x + b * k.y + c, d * k.x + e * k.y + f}; }
};

// The map points of the set-up points typed into the dialog grid.
std::string setupCells(const Transform& t) {
  std::string s = "field 20020 8007 4\n";
  for (int i = 0; i < 4; ++i) {
    const auto m = t.at(kSetup[i]);
    char line[128];
    std::snprintf(line, sizeof line, "cell 20020 8001 %d 2 %.3f\ncell 20020 8001 %d 3 %.3f\n", i + 1, m.first, i + 1,
                  m.second);
    s += line;
  }
  s += "push 20020 8011\n";
  for (const Counts& c : kSetup) s += tablet(c, 1);
  return s + "push 20020 1\nidle\n";
}

// A puck point is stored within a centimetre of where the set-up puts it, at map coordinates of
// millions of metres too.
constexpr double kCm = 0.01;

void expectPoints(const tilkrun::Trace& t, const Transform& tf, const std::vector<Counts>& counts) {
  ASSERT_EQ(t.pts.size(), counts.size()) << t.name;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const auto want = tf.at(counts[i]);
    EXPECT_NEAR(t.pts[i].first, want.first, kCm) << t.name << " point " << i + 1;
    EXPECT_NEAR(t.pts[i].second, want.second, kCm) << t.name << " point " << i + 1;
  }
}

// The answer set marks the tablet and its menus as in use and names the map and layer.
void useMap(const fs::path& d, int map) {
  const std::string ans = readFile(d / "PLYDIG.ANS");
  const std::size_t at = std::size_t(i4(ans, 0) - 1) * kAnsRecl;
  // No section order, which would move the map into the tie set.
  tilkrun::patchAnswers(d / "PLYDIG.ANS", {{at + 72, 1}, {at + 76, 1}, {at + 80, map}, {at + 84, 2}, {at + 1984, 0}});
}

// The centre of cell (column, row from the top) of a menu whose cells are 2000 counts square.
Counts cell(Counts lowerLeft, int rows, int column, int row) {
  return {lowerLeft.x + 2000 * (column - 1) + 1000, lowerLeft.y + 2000 * (rows - row) + 1000};
}

TEST_F(TilkTablet, PuckPointsLandWhereTheSetUpPutsThemAndTheMenusGiveCommandsAndNames) {
  // The plan map "Bench 1250" of the project turned by 25 degrees.
  const Transform plan{1.0 / 64, -1.0 / 256, 451000, 1.0 / 256, 17.0 / 1024, 6723000};
  useMap(d_, 2);
  const std::size_t before = tilkrun::liveTraces(d_, "VK6X0002").size();
  const std::vector<Counts> line = {{8192, 8192}, {16384, 9216}, {24576, 12288}};
  const std::vector<Counts> named = {{10240, 20480}, {20480, 21504}};
  const Counts spot{30720, 15360};
  // MAIN (4 by 6) at 40000, 40000; POLYLINE NAME and LOCATION NAME (4 by 5) at 50000, 40000
  // and 50000, 52000.
  const Counts mainLL{40000, 40000}, polyLL{50000, 40000}, locLL{50000, 52000};
  auto main = [&](int col, int row) { return tablet(cell(mainLL, 6, col, row), 1); };
  const std::string shotDialog = (d_ / "menus.png").string(), shotMap = (d_ / "map.png").string();
  std::string play = setupCells(plan) + "key Ctrl+P\n";
  for (const Counts& c : line) play += tablet(c, 1);
  play += tablet({30000, 30000}, 4);  // puck button 2: END
  play += "key F1\nidle\nmenu 40100\nfield 20034 8001 1\nfield 20034 8002 1\nfield 20034 8003 1\n";
  for (auto [button, ll, up] : {std::tuple{8007, mainLL, 6}, {8008, polyLL, 5}, {8009, locLL, 5}})
    play += "push 20034 " + std::to_string(button) + "\n" + tablet(ll, 1) + tablet({ll.x + 8000, ll.y + 2000 * up}, 1);
  play += "idle\nshot " + shotDialog + "\npush 20034 1\nidle\n";
  // POLYLINE, the trace name TOE (cell 2 of the name menu), two points, END.
  play += main(2, 2) + tablet(cell(polyLL, 5, 1, 2), 1);
  for (const Counts& c : named) play += tablet(c, 1);
  play += main(1, 2);
  // LOCATION, a point, the location name SURVEY, END; FINISH.
  play += main(2, 1) + tablet(spot, 1) + tablet(cell(locLL, 5, 1, 2), 1) + main(1, 2) + main(1, 4);
  play += "idle\nshot " + shotMap + "\nmenu 40032\n";
  tilkrun::TilkRun r = tilk(play);
  ASSERT_EQ(r.status, 0);
  EXPECT_FALSE(r.hasStart("tablet unread"));
  EXPECT_FALSE(r.hasStart("box "));
  EXPECT_TRUE(r.has("dialog show 20034"));
  EXPECT_TRUE(r.has("status 1 | POLYLINE: TOE Digitize points.  END/CLOSE/ADJUST/ARC180"));
  const std::vector<tilkrun::Trace> traces = tilkrun::liveTraces(d_, "VK6X0002");
  ASSERT_EQ(traces.size(), before + 3);
  expectPoints(traces[before], plan, line);
  EXPECT_EQ(traces[before + 1].name, "TOE             ");
  expectPoints(traces[before + 1], plan, named);
  EXPECT_EQ(traces[before + 2].name, std::string(16, '\\'));
  const auto s = plan.at(spot);
  ASSERT_FALSE(traces[before + 2].pts.empty());
  EXPECT_NEAR(traces[before + 2].pts[0].first, s.first, kCm);
  EXPECT_NEAR(traces[before + 2].pts[0].second, s.second, kCm);
  const std::string ans = readFile(d_ / "PLYDIG.ANS");
  EXPECT_EQ(ans.substr(std::size_t(i4(ans, 0) - 1) * kAnsRecl + 104, 16), "SURVEY          ");
  // The menus as placed, in the set-up file.
  const std::string menus = readFile(d_ / "MNUSETUP.ANS");
  ASSERT_EQ(menus.size(), 132u);
  const std::int32_t want[15] = {1, 1, 1, 40000, 48000, 40000, 52000, 50000, 58000, 40000, 50000, 50000, 58000, 52000, 62000};
  for (std::size_t k = 0; k < 15; ++k) EXPECT_EQ(i4(menus, 72 + 4 * k), want[k]) << k;
  // The dialog over the map, then the map with the new traces.
  const vt_test::Picture dialog = vt_test::readPng(shotDialog), map = vt_test::readPng(shotMap);
  ASSERT_TRUE(dialog.ok());
  ASSERT_TRUE(map.ok());
  int differ = 0;
  for (unsigned y = 0; y < map.height; ++y)
    for (unsigned x = 0; x < map.width; ++x) differ += dialog.at(x, y) != map.at(x, y);
  EXPECT_GT(differ, 20000);

  // Pit design: the name menus are switched off at the session start; without the tablet in
  // use the menu set-up is refused.
  const std::string pitAns = readFile(d_ / "PITDIG.ANS");
  tilkrun::patchAnswers(d_ / "PITDIG.ANS", {{std::size_t(i4(pitAns, 0) - 1) * kAnsRecl + 76, 1}});
  tilkrun::TilkRun pit = tilkrun::tilk(d_, "menu 40100\nidle\nmenu 40032\n", {"FL=DOPITS"}, {"PROGRAMDATA=" + share_.string()});
  ASSERT_EQ(pit.status, 0);
  EXPECT_TRUE(pit.has("box TILK Warning | INITMENU: Cannot Initialize Menus.  Please setup Digitizer First | 1"));
  const std::string pitMenus = readFile(d_ / "MNUSETUP.ANS");
  EXPECT_EQ(i4(pitMenus, 72), 1);
  EXPECT_EQ(i4(pitMenus, 76), 0);
  EXPECT_EQ(i4(pitMenus, 80), 0);
}

TEST_F(TilkTablet, OnTheAngledSectionPuckPointsLandWhereTheSetUpPutsThem) {
  const Transform angled{1.0 / 64, -1.0 / 256, 100, 1.0 / 256, 17.0 / 1024, 1000};
  useMap(d_, 8);
  const std::size_t before = tilkrun::liveTraces(d_, "VK6X0008").size();
  const std::vector<Counts> line = {{8192, 8192}, {16384, 9216}, {24576, 12288}, {32768, 6144}};
  std::string play = setupCells(angled) + "key Ctrl+P\n";
  for (const Counts& c : line) play += tablet(c, 1);
  play += tablet({30000, 30000}, 4) + "key F1\nidle\nmenu 40032\n";
  tilkrun::TilkRun r = tilk(play);
  ASSERT_EQ(r.status, 0);
  EXPECT_FALSE(r.hasStart("box "));
  const std::vector<tilkrun::Trace> traces = tilkrun::liveTraces(d_, "VK6X0008");
  ASSERT_EQ(traces.size(), before + 1);
  expectPoints(traces[before], angled, line);
}

// The sections N-S 600 and N-S 600 East with the tablet in use: the set-up at the session start
// cancelled, so the puck gives nothing until Redo Digitizer Setup makes a fit; then puck points
// land where that fit puts them. The next section's set-up cancelled does not bring the first
// section's transform back.
// The affine transform through three setup points (map values as the set holds them, single
// precision), solved by Cramer's rule in long double.
Transform throughThree(const Counts (&c)[3], const double (&X)[3], const double (&Y)[3]) {
  using R = long double;
  auto det = [](R a, R b, R c, R d, R e, R f, R g, R h, R i) { return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g); };
  const R x0 = c[0].x, x1 = c[1].x, x2 = c[2].x, y0 = c[0].y, y1 = c[1].y, y2 = c[2].y;
  const R d = det(x0, y0, 1, x1, y1, 1, x2, y2, 1);
  auto solve = [&](const double (&v)[3]) {
    const R v0 = float(v[0]), v1 = float(v[1]), v2 = float(v[2]);
    return std::array<double, 3>{double(det(v0, y0, 1, v1, y1, 1, v2, y2, 1) / d), double(det(x0, v0, 1, x1, v1, 1, x2, v2, 1) / d),
                                 double(det(x0, y0, v0, x1, y1, v1, x2, y2, v2) / d)};
  };
  const auto p = solve(X), q = solve(Y);
  return {p[0], p[1], p[2], q[0], q[1], q[2]};
}

TEST_F(TilkTablet, NoPuckPointIsStoredWithoutAFitMadeForTheMap) {
  // Surveyed points of the sheet (northing, elevation), typed to the centimetre.
  const Counts setup[3] = {{5120, 5120}, {35840, 6144}, {20480, 30000}};
  const double northings[3] = {6723260.37, 6723736.81, 6723491.13}, elevations[3] = {1105.21, 1242.66, 1480.94};
  const Transform section = throughThree(setup, northings, elevations);
  const std::size_t before6 = tilkrun::liveTraces(d_, "VK6X0006").size();
  const std::size_t before10 = tilkrun::liveTraces(d_, "VK6X0010").size();
  const std::vector<Counts> line = {{8193, 8190}, {16391, 9222}, {24580, 12291}};
  const std::string notSetUp = "status 1 | Tablet not set up for this map: Settings > Redo Digitizer Setup";
  std::string play = "push 20020 2\nidle\nkey Ctrl+P\n" + tablet(line[0], 1) + tablet(line[1], 1) +
                     tablet({30000, 30000}, 4) + "idle\nkey F1\nidle\n";
  play += "menu 40083\n";
  for (int i = 0; i < 3; ++i) {
    char cells[128];
    std::snprintf(cells, sizeof cells, "cell 20020 8001 %d 2 %.2f\ncell 20020 8001 %d 3 %.2f\n", i + 1, northings[i], i + 1,
                  elevations[i]);
    play += cells;
  }
  play += "push 20020 8011\n";
  for (const Counts& c : setup) play += tablet(c, 1);
  play += "push 20020 1\nidle\nkey Ctrl+P\n";
  for (const Counts& c : line) play += tablet(c, 1);
  play += tablet({30000, 30000}, 4) + "key F1\nidle\n";
  // The next section: its set-up cancelled, a puck point refused again.
  play += "key KP+\npush 20001 1\npush 20020 2\nidle\nkey Ctrl+P\n" + tablet(line[0], 1) + tablet(line[1], 1) +
          tablet({30000, 30000}, 4) + "idle\nkey F1\nidle\nmenu 40032\n";
  tilkrun::TilkRun r = tilk(play);
  ASSERT_EQ(r.status, 0);
  EXPECT_FALSE(r.hasStart("tablet unread"));
  EXPECT_FALSE(r.hasStart("box "));
  EXPECT_TRUE(r.has("title Digitize Section N-S 600 East"));
  // Refused in the first session before the fit and in the second: a beep for each press, and
  // the status text.
  const std::size_t eastAt = r.find("title Digitize Section N-S 600 East");
  const std::size_t refusedAt = r.find(notSetUp);
  const std::size_t redoAt = r.find("dialog show 20020", refusedAt);
  ASSERT_LT(redoAt, eastAt);
  auto count = [&](const std::string& line, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from; i < to; ++i) n += r.log[i] == line;
    return n;
  };
  EXPECT_EQ(count("beep", 0, redoAt), 3);
  EXPECT_EQ(count("beep", redoAt, eastAt), 0);
  EXPECT_EQ(count(notSetUp, redoAt, eastAt), 0);
  EXPECT_EQ(count(notSetUp, eastAt, r.log.size()), 1);
  EXPECT_EQ(count("beep", eastAt, r.log.size()), 3);
  // One polyline, from the points after the fit, where the fit puts them; none on the east
  // section.
  const std::vector<tilkrun::Trace> traces = tilkrun::liveTraces(d_, "VK6X0006");
  ASSERT_EQ(traces.size(), before6 + 1);
  expectPoints(traces[before6], section, line);
  EXPECT_EQ(tilkrun::liveTraces(d_, "VK6X0010").size(), before10);
  EXPECT_EQ(fits(d_).size(), 1u);
}

// Redo Digitizer Setup cancelled without a fit leaves the tablet switch of the answer set as it
// was (off): the next start opens no set-up.
TEST_F(TilkTablet, ACancelledRedoDigitizerSetupLeavesTheTabletOff) {
  writeFile(d_ / "PLYDIG.ANS", plainAnswers_);
  tilkrun::TilkRun r = tilk("idle\nmenu 40083\npush 20020 2\nidle\n" + tablet({5000, 5000}, 1) + "idle\nmenu 40032\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.has("dialog hide 20020"));
  EXPECT_TRUE(r.has("tablet unread 5000 5000")) << "the tablet is not polled";
  const std::string ans = readFile(d_ / "PLYDIG.ANS");
  EXPECT_EQ(i4(ans, std::size_t(i4(ans, 0) - 1) * kAnsRecl + 72), 0);
}

// A tablet named by VT_TABLET_DEVICE that is not there: one box names the device and the cause;
// the set-up dialog says that nothing can be digitized, and the session goes on with the mouse.
TEST_F(TilkTablet, ATabletDeviceThatIsNotThereIsNamedAndTheSessionGoesOn) {
  const std::size_t before = tilkrun::liveTraces(d_, "VK6X0006").size();
  tilkrun::TilkRun r = tilkrun::tilk(
      d_, "push 20020 8011\npush 20020 2\nidle\nkey Ctrl+P\nclick 100 1100\nclick 200 1150\nkey End\nkey F1\nidle\nmenu 40032\n",
      {}, {"PROGRAMDATA=" + share_.string(), "VT_TABLET_DEVICE=/dev/input/by-id/no-such-tablet-event-mouse"});
  ASSERT_EQ(r.status, 0);
  std::vector<std::string> boxes;
  for (const std::string& l : r.log)
    if (l.rfind("box ", 0) == 0) boxes.push_back(l);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0],
            "box Braxenhold Error | The tablet could not be opened:\\n cannot open tablet device "
            "/dev/input/by-id/no-such-tablet-event-mouse: No such file or directory (the tablet's device is listed in "
            "/dev/input/by-id; name it in VT_TABLET_DEVICE)\\nTILK goes on without the tablet. | 1");
  EXPECT_LT(r.find("box Braxenhold Error"), r.find("dialog show 20020"));
  // Digitize Setup Points says why it cannot start.
  EXPECT_EQ(boxes[1], "box Velkrin Error | No tablet is open, so the setup points cannot be digitized:\\ntype their map "
                      "coordinates and press \"Use Prior Digitized Points\",\\nor press CANCEL. | 1");
  EXPECT_EQ(tilkrun::liveTraces(d_, "VK6X0006").size(), before + 1) << "the mouse's polyline is saved";
}

}  // namespace
