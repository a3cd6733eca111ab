// TILK driven through playback on the demo project as a user would: the tokens of keys and
// clicks in the audit file, the saved views and the view steps, the cursor read-out, the
// pit-design stubs and bench moves, the beeps of the commands a mode closes, and an idle TILK
// that leaves the processor alone. The checks read the log, the files TILK wrote and the pens
// that show in the shots.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "pngread.h"
#include "tilkrun.h"

namespace fs = std::filesystem;
using namespace tilkrun;
using vt_test::readFile;
using vt_test::writeFile;

namespace {

// Pens of the demo palette and answer sets, as they show in the shots.
constexpr std::uint32_t kYellow = 0xFFFF00, kGrey = 0x808080, kOrange = 0xFF9600, kCyan = 0x00E6E6,
                        kGreen = 0x00D200, kMagenta = 0xE600E6, kLightBlue = 0x78AAFF;

// Answer-set fields used here (offsets in the record).
constexpr std::size_t kCurMap = 80, kCurLevel = 84, kCurTraceName = 88, kLevelLimitsOn = 676, kSingleLevelView = 680,
                      kExpandCount = 1732, kPhaseMap1 = 1876, kOrderSections = 1984;

// The demo project: origin, rotation (clockwise, degrees), block sizes, plan home limits.
constexpr double kX0 = 451200, kY0 = 6723400, kRot = 25, kDX = 15, kDZ = 15, kZ0 = 1100;
constexpr double kHome[4] = {0, 1200, 0, 900};  // xmin, xmax, ymin, ymax of a plan map: NX x DX, NY x DY

struct View {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// A saved-view file: one line of xmin, xmax, ymin, ymax.
View readView(const fs::path& file) {
  std::istringstream in(readFile(file));
  View v;
  in >> v.xmin >> v.xmax >> v.ymin >> v.ymax;
  EXPECT_FALSE(in.fail()) << file;
  return v;
}

void expectView(const View& got, const View& want, double tol, const std::string& what) {
  EXPECT_NEAR(got.xmin, want.xmin, tol) << what;
  EXPECT_NEAR(got.xmax, want.xmax, tol) << what;
  EXPECT_NEAR(got.ymin, want.ymin, tol) << what;
  EXPECT_NEAR(got.ymax, want.ymax, tol) << what;
}

// The number after the prefix of the last log line that starts with it (NAN when none).
double lastValue(const TilkRun& r, const std::string& prefix) {
  double v = NAN;
  for (const auto& l : r.log)
    if (l.rfind(prefix, 0) == 0) v = std::stod(l.substr(prefix.size()));
  return v;
}

// Beeps before the exit question of the close box.
int beepsBeforeClose(const TilkRun& r) {
  const std::size_t end = r.find("box Confirm EXIT Without Save");
  int n = 0;
  for (std::size_t i = 0; i < end; ++i) n += r.log[i] == "beep";
  // The close question beeps itself, right before it.
  if (end < r.log.size() && end > 0 && r.log[end - 1] == "beep") --n;
  return n;
}

const std::string kClose = "answer 1\nclose\n";

// The tokens of the echo lines of the audit file, in order.
std::vector<std::string> auditTokens(const fs::path& d) {
  std::istringstream in(readFile(d / "TKAUDIT.TMP"));
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);)
    if (l.rfind(" XYECHO", 0) == 0 && l.size() >= 27) {
      std::string t = l.substr(11, 16);
      out.push_back(t.substr(0, t.find_last_not_of(' ') + 1));
    }
  return out;
}

// Plain digitizing on the plan map "Bench 1250" (map 2) instead of the section of the demo.
void planInPlainMode(const fs::path& d) { patchAnswers(d / "PLYDIG.ANS", {{kCurMap, 2}, {kOrderSections, 0}}); }

TEST(TilkPlayback, KeysAndClicksReachTheAuditFileAndSavedViewsComeBack) {
  const fs::path d = demoFolder();
  planInPlainMode(d);
  writeFile(d / "QVZOOM02.TMP", " 100.0 700.0 200.0 650.0\n");  // written by hand
  TilkRun r = tilk(d,
                   "key F5\nkey F8\nidle\nkey F2\nkey F7\nidle\n"
                   "move 600 450\n"
                   "key Ctrl+P\nclick 600 450\nkey End\nkey Delete\nkey KP*\nkey F1\nkey Esc\nclick 500 400 2\nkey Esc\n"
                   "idle\n" + kClose);
  ASSERT_EQ(r.status, 0);

  // F5 right after the start: the home limits fitted to the window, widened by 0.00125 of the
  // span on the axis that is not stretched, about their centre.
  const View home = readView(d / "QVZOOM01.TMP");
  const double hx[2] = {home.xmin, home.xmax}, hy[2] = {home.ymin, home.ymax};
  const bool xKept = std::fabs((hx[1] - hx[0]) - 1200 * 1.0025) < 1e-2;
  const bool yKept = std::fabs((hy[1] - hy[0]) - 900 * 1.0025) < 1e-2;
  EXPECT_NE(xKept, yKept) << home.xmin << " " << home.xmax << " " << home.ymin << " " << home.ymax;
  EXPECT_NEAR(0.5 * (hx[0] + hx[1]), 600, 1e-2);
  EXPECT_NEAR(0.5 * (hy[0] + hy[1]), 450, 1e-2);
  EXPECT_GE(hx[1] - hx[0], 1200 * 1.0025 - 1e-2);
  EXPECT_GE(hy[1] - hy[0], 900 * 1.0025 - 1e-2);
  // F8 took the hand-written view (no beep before the read-out of the move), F2 went back to
  // the saved home view, F7 saved that.
  EXPECT_GT(r.find("beep"), r.find("status 2 | x:"));
  expectView(readView(d / "QVZOOM02.TMP"), home, 1e-3, "F8, F2, F7");

  // The cursor read-out of the move against the rotated grid.
  const double a = kRot * std::acos(-1.0) / 180, u = 600, v = 450;
  const double east = kX0 + u * std::cos(a) + v * std::sin(a), north = kY0 - u * std::sin(a) + v * std::cos(a);
  EXPECT_NEAR(lastValue(r, "status 2 | x:"), east, 0.006);
  EXPECT_NEAR(lastValue(r, "status 3 | y:"), north, 0.006);
  EXPECT_TRUE(r.has("status 4 | z:1250.0"));
  EXPECT_TRUE(r.has("status 6 | C: " + std::to_string(int(u / kDX) + 1)));
  EXPECT_TRUE(r.has("status 7 | R: " + std::to_string(int(v / kDX) + 1)));
  EXPECT_TRUE(r.has("status 5 | L:  " + std::to_string(int((1250 - kZ0) / kDZ) + 1)));

  // Every token in order, each with the world point of the last read-out (Esc with no command
  // running gives none, only a beep).
  auto echo = [&](const char* token) {
    char line[80];
    std::snprintf(line, sizeof line, " %-10s%-16s%11.0f.%11.0f.", "XYECHO", token, std::round(east), std::round(north));
    return std::string(line);
  };
  std::string want = "  Tilk Audit File\n";
  for (const char* t : {"POLYLINE", "XYPOINT", "END", "DELETE", "CLOSE", "FINISH", "ZOOMDISPRC", "CANCEL"})
    want += echo(t) + "\n";
  EXPECT_EQ(readFile(d / "TKAUDIT.TMP"), want);
}

TEST(TilkPlayback, ViewStepsZoomBoxAndHistoryOnABench) {
  const fs::path d = demoFolder();
  planInPlainMode(d);
  writeFile(d / "QVZOOM02.TMP", "0 0 0 0\n");  // no view: F8 only beeps
  const std::string shots = (d / "shot").string();
  TilkRun r = tilk(d,
                   "key F5\nkey F8\nidle\nshot " + shots + "-home.png\n"
                   "key PageDown\nidle\nshot " + shots + "-in.png\n"
                   "key PageUp\nkey Right\nkey Up\nwheel 1 600 450\nidle\nshot " + shots + "-moved.png\n"
                   "click 450 560 2\nmove 700 720\nidle\nshot " + shots + "-box.png\n"
                   "click 700 720\nidle\nshot " + shots + "-zoomed.png\n"
                   "key F2\nkey F7\nidle\nshot " + shots + "-back.png\nkey Home\nkey F5\n" + kClose);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(beepsBeforeClose(r), 1);  // F8
  EXPECT_EQ(r.find("box Zoom Warning"), r.log.size());
  // Crest, mid and toe lines in their pens, the locations' marks and labels; the zoom box in
  // its own pen over the map, gone once the box is taken.
  const vt_test::Picture home0 = readShot(d / "shot-home.png"), box = readShot(d / "shot-box.png"),
                         zoomed = readShot(d / "shot-zoomed.png");
  for (std::uint32_t pen : {kYellow, kGrey, kOrange, kCyan, kGreen}) EXPECT_GT(home0.count(pen), 50) << std::hex << pen;
  EXPECT_EQ(home0.count(kMagenta), 0);
  EXPECT_GT(box.count(kMagenta), 400);
  EXPECT_EQ(zoomed.count(kMagenta), 0);
  // Zoomed in, the traces lie outside the view: the locations inside it are drawn all the same.
  EXPECT_GT(readShot(d / "shot-in.png").count(kGreen), 200);
  // From the home view: in by 0.33 and out by 1.0 of the span on every side, a quarter of the
  // span to the right, and up twice (key and wheel). F2 after the zoom box comes back to it.
  // Home at the end gave the home view of the start again (saved over it with F5).
  const View home = readView(d / "QVZOOM01.TMP");
  float x0 = float(home.xmin), x1 = float(home.xmax), y0 = float(home.ymin), y1 = float(home.ymax);
  auto zoom = [&](float f) {
    const float dx = x1 - x0, dy = y1 - y0;
    x0 += f * dx, x1 -= f * dx, y0 += f * dy, y1 -= f * dy;
  };
  zoom(0.33f);
  zoom(-1.0f);
  const float dx = 0.25f * (x1 - x0);
  x0 += dx, x1 += dx;
  for (int k = 0; k < 2; ++k) {
    const float dy = 0.25f * (y1 - y0);
    y0 += dy, y1 += dy;
  }
  expectView(readView(d / "QVZOOM02.TMP"), {x0, x1, y0, y1}, 1e-2, "steps, zoom box, F2");
}

TEST(TilkPlayback, PitDesignStubsKeypadAndBenchMoves) {
  const fs::path d = demoFolder();
  // "Bench 1250" edited with "Bench 1235" as the phase, one bench shown: bench 10 runs from 1235
  // to 1250, bench 11 from 1250 to 1265.
  patchAnswers(d / "PITDIG.ANS",
               {{kCurMap, 2}, {kCurLevel, 10}, {kSingleLevelView, 1}, {kLevelLimitsOn, 0}, {kPhaseMap1, 3}});
  const std::string shots = (d / "pit").string();
  TilkRun r = tilk(d,
                   "idle\nshot " + shots + "-bench10.png\n"
                   "menu 40052\nmenu 40056\nmenu 40032\nkey F1\n"
                   "key KP5\nkey KP+\nidle\nshot " + shots + "-bench11.png\nmenu 40032\n",
                   {"FL=DOPITS"});
  ASSERT_EQ(r.status, 0);
  const std::size_t reserve = r.find("status 1 | RESERVE: Click one or more Contours to Evaluate.");
  const std::size_t volume = r.find("status 1 | VOLUME: Click one or more Dump Contours to Evaluate.", reserve);
  const std::size_t finish = r.find("box FINISH Needed | Please FINISH (F1) from VOLUME to EXIT and SAVE | 2", volume);
  const std::size_t none = r.find("status 1 | (No Current Command)", finish);
  const std::size_t level = r.find("status 5 | L:  11", none);
  EXPECT_LT(level, r.log.size()) << "prompt, switch, refused exit, F1, the bench up";
  EXPECT_LT(r.find("status 4 | z:1250.0", none), r.log.size());
  EXPECT_EQ(auditTokens(d), (std::vector<std::string>{"RESERVE", "VOLUME", "FINISH"}));
  // Bench 10 shows the crest at its top, the mid line and the toe at its base; bench 11 the
  // ramp that leaves the crest, but not the crest itself, now at its base.
  const vt_test::Picture b10 = readShot(shots + "-bench10.png"), b11 = readShot(shots + "-bench11.png");
  for (std::uint32_t pen : {kYellow, kGrey, kOrange}) EXPECT_GT(b10.count(pen), 100) << std::hex << pen;
  EXPECT_EQ(b10.count(kCyan), 0);
  EXPECT_GT(b11.count(kCyan), 50);
  EXPECT_EQ(b11.count(kYellow), 0);
  // Exit and Save wrote the set back: the expansion count of KP5, the bench and the trace name
  // moved to it (1235 sits at the base of bench 10, so 1250 at the base of bench 11), written
  // with the format that drops the zero decimals.
  const std::string ans = readFile(d / "PITDIG.ANS");
  EXPECT_EQ(le32(ans, kExpandCount), 5u);
  EXPECT_EQ(le32(ans, kCurLevel), 11u);
  EXPECT_EQ(ans.substr(kCurTraceName, 16), "1250.           ");
}

TEST(TilkPlayback, EditingInTieModeOnlyBeeps) {
  const fs::path d = demoFolder();
  TilkRun r = tilk(d, "push 20035 1\nidle\nkey Ctrl+P\nmenu 40058\nidle\n" + kClose, {"FL=DOTIES", "FL=DOPITS"});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(beepsBeforeClose(r), 2);
  EXPECT_EQ(readFile(d / "TKAUDIT.TMP"), "  Tilk Audit File\n");
}

// Processor time of the child processes that ended while f ran.
template <class F>
double childSeconds(F&& f) {
  auto cpu = [] {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
  };
  const double before = cpu();
  f();
  return cpu() - before;
}

// The demo's own section "Section N-S 600" (type 2, shown mirrored) with the sections behind and
// in front. Two runs that differ only in a wait of two seconds once everything is drawn: the
// processor time the wait adds is what an idle TILK takes. The start-up cost is the same in both
// and drops out, so a loaded machine makes the check no harder.
TEST(TilkPlayback, MirroredSectionAndAnIdleProgramLeavesTheProcessorAlone) {
  const fs::path d = demoFolder();
  const std::string script =
      "key F5\nidle\nshot @SHOT@\nmove -300 1300\nmove -100 1300\nkey Ctrl+T\nidle\n@WAIT@" + kClose;
  auto run = [&](const std::string& wait, TilkRun& r) {
    std::string s = script;
    s.replace(s.find("@SHOT@"), 6, (d / ("section" + std::to_string(wait.size()) + ".png")).string());
    s.replace(s.find("@WAIT@"), 6, wait);
    double wall = 0;
    const double cpu = childSeconds([&] {
      const auto t0 = std::chrono::steady_clock::now();
      r = tilk(d, s);
      wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    });
    return std::pair{cpu, wall};
  };
  TilkRun base, waited;
  const auto [cpu0, wall0] = run("", base);
  const auto [cpu1, wall1] = run("wait 2000\n", waited);
  ASSERT_EQ(base.status, 0);
  ASSERT_EQ(waited.status, 0);
  // At least the two seconds of the wait passed in between, whatever the load did to the rest.
  EXPECT_LT(cpu1 - cpu0, 0.25 * std::max(wall1 - wall0, 2.0)) << cpu0 << " s, then " << cpu1 << " s";

  // The sections behind and in front in the neighbour pen.
  EXPECT_GT(readShot(d / "section10.png").count(kLightBlue), 300);
  // Ctrl+T outside tie mode: a beep, no token and no tie database.
  EXPECT_EQ(beepsBeforeClose(waited), 1);
  EXPECT_EQ(readFile(d / "TKAUDIT.TMP"), "  Tilk Audit File\n");
  EXPECT_FALSE(fs::exists(d / "JQTIELINE.DAT"));
  // Mirrored: the home view is centred on minus the middle northing of the section line (grid
  // column 600 from row 50 to 850, turned into the world), and the northing falls to the right.
  const View home = readView(d / "QVZOOM01.TMP");
  const double a = kRot * std::acos(-1.0) / 180;
  const double south = -600 * std::sin(a) + 50 * std::cos(a), north = -600 * std::sin(a) + 850 * std::cos(a);
  EXPECT_NEAR(0.5 * (home.xmin + home.xmax), -0.5 * (south + north), 0.01);
  EXPECT_GE(home.xmax - home.xmin, north - south);
  std::vector<double> norths;
  for (const auto& l : waited.log)
    if (l.rfind("status 3 | y:", 0) == 0) norths.push_back(std::stod(l.substr(13)));
  ASSERT_EQ(norths.size(), 2u);
  EXPECT_NEAR(norths[0], kY0 + 300, 0.01);
  EXPECT_NEAR(norths[1], kY0 + 100, 0.01);
}

}  // namespace
