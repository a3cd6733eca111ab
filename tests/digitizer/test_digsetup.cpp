// The map set-up dialog on the recording kit, with the puck's points given by `tablet` lines:
// the fit and its texts, check points, the prior points, restarts, refusals and the files
// written at OK. The set-up file is written and decoded here by the test's own code.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "common/svc_fixture.h"
#include "filecalls.h"
#include "records.h"
#include "tabletfixture.h"
#include "digitizer/digsetup.h"
#include "digitizer/driver.h"
#include "digitizer/tablefit.h"
#include "digitizer/tabletfiles.h"
#include "editor/audit.h"
#include "editor/seams.h"
#include "kit/dialog.h"
#include "runtime/units.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDialog = 20020;

// The set-up of the tests: map = (0.04 x - 0.01 y + 5000, 0.01 x + 0.04 y + 8000), a turn by
// 14 degrees, a scale and an offset.
struct Pt {
  double x, y;
};
Pt toMap(Pt t) { return {0.04 * t.x - 0.01 * t.y + 5000, 0.01 * t.x + 0.04 * t.y + 8000}; }
const std::vector<Pt> kTablet = {{2000, 3000}, {40000, 2500}, {42000, 30000}, {3000, 31000}, {21000, 16000}};

using dgtest::i4;
using dgtest::r4;

// One 240-byte set record: the map points of the first n tablet points of `tablet`.
std::string setRecord(int current, const std::string& title, int n, const std::vector<Pt>& tablet = kTablet) {
  std::string r = i4(current) + title + std::string(64 - title.size(), ' ') + i4(240) + i4(n);
  std::string xs, ys;
  for (std::size_t i = 0; i < 20; ++i) {
    const Pt m = i < tablet.size() && int(i) < n ? toMap(tablet[i]) : Pt{0, 0};
    xs += r4(float(m.x));
    ys += r4(float(m.y));
  }
  return r + xs + ys + i4(0);
}

std::string tabletLines(const std::vector<Pt>& pts, int status = 1) {
  std::string s;
  for (const Pt& p : pts) s += "tablet " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y)) + " " + std::to_string(status) + "\n";
  return s;
}

class DigSetup : public dgtest::TabletTest {
 protected:
  void SetUp() override {
    TabletTest::SetUp();
    digitizer::gTableTransform = {};
    digitizer::gTableSetupSet = {};
    digitizer::gTableSetupPoints = {};
    editor::AuditOpen();
  }
  // A fresh kit for the next case of a table.
  void restart() {
    kit::record::reset();
    kit::record::setRootHidden(true);
  }
  // Runs the set-up with the script; false when the script ran out with the dialog still up
  // (its fields can then be read).
  bool run(const std::string& script) {
    kit::record::playback(script);
    try {
      digitizer::DIGSETUP();
    } catch (const kit::record::PlaybackEnded&) {
      rt::closeUnit(1);
      kit::selectDialog(kDialog);
      return false;
    }
    return true;
  }
  std::vector<std::string> column(int col) {
    std::vector<std::string> out;
    for (int r = 1; r <= kit::gridRows(8001); ++r) out.push_back(kit::getCell(8001, col, r));
    return out;
  }
  std::string audit() { return svctest::readFile(dir_ / "TKAUDIT.TMP"); }
  void writeSets(const std::string& bytes) { svctest::writeFile(dir_ / "DIGSETUP.ANS", bytes); }
};

// Tablet counts as the fit's coefficients should map them.
void expectTransform(const digitizer::TableTransform& t) {
  EXPECT_NEAR(t.A, 0.04, 1e-6);
  EXPECT_NEAR(t.B, -0.01, 1e-6);
  EXPECT_NEAR(t.C(), 5000, 0.05);
  EXPECT_NEAR(t.D, 0.01, 1e-6);
  EXPECT_NEAR(t.E, 0.04, 1e-6);
  EXPECT_NEAR(t.F(), 8000, 0.05);
}

TEST_F(DigSetup, FourPointsAreFittedCheckedAndSavedAtOk) {
  writeSets(setRecord(1, "North pit sheet", 4));
  const std::vector<Pt> four(kTablet.begin(), kTablet.begin() + 4);
  // A point before digitizing starts and one without a button in the middle are shown only.
  const std::string digitize = "push 20001 1\ntablet 111 222 1\npush 20020 8011\n" + tabletLines({four[0], four[1]}) +
                               "tablet 5 6 0\n" + tabletLines({four[2], four[3]}) + "tablet 20000 20000 1\n";
  EXPECT_FALSE(run(digitize));
  expectTransform(digitizer::gTableTransform);
  const std::vector<std::string> diffs = column(4);
  ASSERT_EQ(diffs.size(), 4u);
  for (const std::string& d : diffs) EXPECT_LT(std::stod(d), 0.01) << d;
  EXPECT_EQ(column(1), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(kit::getText(8023), "North pit sheet");
  const std::string text = kit::getText(8010);
  EXPECT_EQ(text.substr(0, text.find('\r')), " Maximum setup difference =       0.00");
  EXPECT_NE(text.find("\r\nDigitize one or more check points.\r\nPress \"OK\" to continue, or \r\n"), std::string::npos);
  EXPECT_TRUE(kit::fieldEnabled(1));
  EXPECT_FALSE(kit::fieldEnabled(8001));
  // The check point: (20000, 20000) lies at (5600, 9000).
  EXPECT_NEAR(kit::getReal(8012), 5600, 0.01);
  EXPECT_NEAR(kit::getReal(8016), 9000, 0.01);
  EXPECT_EQ(kit::getText(8025), " X=     5600.0");
  EXPECT_EQ(kit::getText(8026), " Y=     9000.0");
  // The audit file holds the fit.
  const std::string a = audit();
  const std::string head = " DIGSETUP fit A B C D E F";
  const std::size_t at = a.find(head);
  ASSERT_NE(at, std::string::npos) << a;
  std::istringstream coefficients(a.substr(at + head.size(), a.find('\n', at) - at - head.size()));
  const digitizer::TableTransform& t = digitizer::gTableTransform;
  for (double want : {t.A, t.B, t.C(), t.D, t.E, t.F()}) {
    double got = 0;
    ASSERT_TRUE(coefficients >> got);
    EXPECT_NEAR(got, want, std::fabs(want) * 1e-7);
  }
  EXPECT_NE(a.find(" DIGSETUP setup point differences"), std::string::npos);
  EXPECT_NE(a.find(" DIGSETUP maximum setup difference"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "DIGSETUP.DAT"));

  // The same with OK: the set and the points are written, the title as typed.
  digitizer::gTableTransform = {};
  ASSERT_TRUE(run(digitize + "field 20020 8023 North pit, May\npush 20020 1\n"));
  expectTransform(digitizer::gTableTransform);
  EXPECT_FALSE(kit::dialogLoaded(kDialog));
  std::string want = setRecord(1, "North pit, May", 4);
  EXPECT_EQ(svctest::readFile(dir_ / "DIGSETUP.ANS"), want);
  std::istringstream dat(svctest::readFile(dir_ / "DIGSETUP.DAT"));
  std::vector<Pt> back;
  for (Pt p; dat >> p.x >> p.y;) back.push_back(p);
  ASSERT_EQ(back.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(back[i].x, four[i].x);
    EXPECT_EQ(back[i].y, four[i].y);
  }
}

TEST_F(DigSetup, TheSetupDifferenceDecidesTheVerdict) {
  struct Case {
    const char* name;
    int n;
    Pt moved;  // added to the third tablet point as digitized
    const char* verdict;
    const char* maximum;
  } cases[] = {
      {"exact, four points", 4, {0, 0}, "Setup Appears OK", " Maximum setup difference =       0.00"},
      {"one point 300 counts off", 4, {300, 0}, "Warning: Setup may be Bad", nullptr},
      {"three points fit exactly", 3, {300, 0}, "Setup Appears OK", " Maximum setup difference =       0.00"},
      {"five points", 5, {0, 0}, "Setup Appears OK", " Maximum setup difference =       0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    writeSets(setRecord(1, "Sheet", c.n));
    std::vector<Pt> pts(kTablet.begin(), kTablet.begin() + c.n);
    pts[2].x += c.moved.x;
    EXPECT_FALSE(run("push 20001 1\npush 20020 8011\n" + tabletLines(pts)));
    EXPECT_EQ(kit::getText(8025), c.verdict);
    EXPECT_EQ(kit::getText(8026), "Digitize Check points");
    const std::string text = kit::getText(8010);
    const std::string first = text.substr(0, text.find('\r'));
    float worst = 0;
    for (const std::string& d : column(4)) worst = std::max(worst, std::stof(d));
    if (c.n == 3) {
      EXPECT_EQ(column(4), (std::vector<std::string>{"0.", "0.", "0."}));
    }
    if (c.maximum) {
      EXPECT_EQ(first, c.maximum);
    } else {
      // The largest difference of the column is the one reported.
      EXPECT_GT(worst, 1.0f);
      EXPECT_NEAR(std::stof(first.substr(first.find('=') + 1)), worst, 0.006);
    }
  }
}

TEST_F(DigSetup, PriorPointsAreUsedOnlyWhenTheirNumberMatches) {
  const std::vector<Pt> four(kTablet.begin(), kTablet.begin() + 4);
  auto datLines = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::to_string(int(kTablet[std::size_t(i % 4)].x)) + ", " + std::to_string(int(kTablet[std::size_t(i % 4)].y)) + "\n";
    return s;
  };
  struct Case {
    const char* name;
    int lines;  // -1: no file, -2: a folder of that name
    const char* box;
  } cases[] = {
      {"missing", -1, "box Velkrin Error | (No prior setup file exists) | 1"},
      {"cannot be opened", -2, "box Velkrin Error | (Can not open previous setup file) | 1"},
      {"three of four", 3, "box Velkrin Error | Number of prior setup points does not match current number. | 1"},
      {"25 lines", 25, "box Velkrin Error | Number of prior setup points does not match current number. | 1"},
      {"exact", 4, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    fs::remove_all(dir_ / "DIGSETUP.DAT");
    if (c.lines == -2) fs::create_directory(dir_ / "DIGSETUP.DAT");
    if (c.lines >= 0) svctest::writeFile(dir_ / "DIGSETUP.DAT", datLines(c.lines));
    writeSets(setRecord(1, "Sheet", 4));
    digitizer::gTableTransform = {};
    digitizer::gTableSetupPoints = {};
    digitizer::gTableSetupPoints.X[0] = 77;  // a point digitized before
    // The grid is edited but not taken: the fit uses the map points of the set.
    EXPECT_FALSE(run("push 20001 1\ncell 20020 8001 1 2 99999\npush 20020 8021\n"));
    if (c.box) {
      EXPECT_TRUE(logged(c.box));
      EXPECT_FALSE(kit::fieldEnabled(1));
      EXPECT_EQ(digitizer::gTableTransform.A, 0.0f);
      EXPECT_EQ(digitizer::gTableSetupPoints.X[0], 77.0f) << "the points stay as they were";
      EXPECT_EQ(digitizer::gTableSetupPoints.X[3], 0.0f);
    } else {
      EXPECT_TRUE(kit::fieldEnabled(1));
      expectTransform(digitizer::gTableTransform);
      EXPECT_EQ(kit::getText(8025), "Setup Appears OK");
    }
  }
}

TEST_F(DigSetup, ANewNumberOfPointsStartsTheDialogOver) {
  // No set file: a new set of three points is started at once.
  EXPECT_EQ(digitizer::gTableSetupSet.Head.Title.str(), "");
  // The new number is taken when the user goes on to the next field.
  EXPECT_FALSE(run("cell 20020 8001 1 2 10\ncell 20020 8001 1 3 20\npush 20020 8011\n" + tabletLines({kTablet[0]}) +
                   "field 20020 8007 5\nfield 20020 8023 Sheet 5\n" + tabletLines({kTablet[1]})));
  EXPECT_EQ(kit::gridRows(8001), 5);
  EXPECT_EQ(digitizer::gTableSetupSet.Count, 5);
  EXPECT_EQ(digitizer::gTableSetupSet.Head.Title.str(), "Sheet 5");
  EXPECT_EQ(column(2)[0], "10.0") << "the map points typed stay";
  EXPECT_EQ(column(3)[0], "20.0");
  EXPECT_TRUE(kit::fieldEnabled(8001));
  EXPECT_FALSE(kit::fieldEnabled(1));
  EXPECT_FALSE(kit::fieldEnabled(8022));
  EXPECT_EQ(kit::getText(8005), "");
  // The point after the restart is shown, not stored.
  EXPECT_EQ(kit::getText(8012), "40000.");
  EXPECT_EQ(digitizer::gTableSetupPoints.X[1], 0.0f);

  // A stored set of 25 points opens with 20 and keeps 20.
  restart();
  std::string over = setRecord(1, "Too many", 4);
  over.replace(72, 4, i4(25));
  writeSets(over);
  EXPECT_FALSE(run("push 20001 1\n"));
  EXPECT_EQ(kit::gridRows(8001), 20);
  EXPECT_EQ(kit::getInt(8007), 20);
  EXPECT_EQ(digitizer::gTableSetupSet.Count, 20);
}

TEST_F(DigSetup, CancelKeepsTheFilesAndTheNewTransform) {
  const std::string sets = setRecord(1, "Sheet", 4);
  writeSets(sets);
  svctest::writeFile(dir_ / "DIGSETUP.DAT", "1 2\n3 4\n");
  const std::vector<Pt> four(kTablet.begin(), kTablet.begin() + 4);
  ASSERT_TRUE(run("push 20001 1\npush 20020 8011\n" + tabletLines(four) + "push 20020 2\n"));
  expectTransform(digitizer::gTableTransform);
  EXPECT_EQ(svctest::readFile(dir_ / "DIGSETUP.ANS"), sets);
  EXPECT_EQ(svctest::readFile(dir_ / "DIGSETUP.DAT"), "1 2\n3 4\n");
  EXPECT_FALSE(kit::dialogLoaded(kDialog));
  EXPECT_EQ(kit::record::log().back(), "dialog hide 20020");
}

TEST_F(DigSetup, SetupsThatCannotBeFittedAreRefused) {
  struct Case {
    const char* name;
    std::vector<Pt> map, tablet;
    const char* start;
  } cases[] = {
      {"tablet points on a line", {{0, 0}, {100, 0}, {0, 100}}, {{1000, 1000}, {2000, 2000}, {3000, 3000}},
       "The digitized setup points lie on one line"},
      {"tablet points on one spot", {{0, 0}, {100, 0}, {0, 100}}, {{1000, 1000}, {1000, 1000}, {1000, 1000}},
       "The digitized setup points lie on one line"},
      {"map points on a line", {{0, 0}, {100, 100}, {200, 200}}, {{1000, 1000}, {9000, 1000}, {1000, 9000}},
       "The map coordinates of the setup points lie on one line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    fs::remove(dir_ / "DIGSETUP.ANS");
    const digitizer::TableTransform before{1, 2, 3, 4, 5, 6, 7, 8, true};
    digitizer::gTableTransform = before;
    std::string script;
    for (int i = 0; i < 3; ++i)
      script += "cell 20020 8001 " + std::to_string(i + 1) + " 2 " + std::to_string(c.map[std::size_t(i)].x) +
                "\ncell 20020 8001 " + std::to_string(i + 1) + " 3 " + std::to_string(c.map[std::size_t(i)].y) + "\n";
    EXPECT_FALSE(run(script + "push 20020 8011\n" + tabletLines(c.tablet) + "push 20020 1\n"));
    const std::vector<std::string> boxes = logLines("box Velkrin Error | ");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind(std::string("box Velkrin Error | ") + c.start, 0), 0u) << boxes[0];
    EXPECT_FALSE(kit::fieldEnabled(1)) << "OK stays off, so the push does nothing";
    EXPECT_TRUE(kit::dialogShown(kDialog));
    EXPECT_EQ(kit::getText(8025), "Setup Refused");
    const digitizer::TableTransform& t = digitizer::gTableTransform;
    EXPECT_EQ(std::vector<double>({t.A, t.B, t.D, t.E, t.X0, t.Y0, t.MapX0, t.MapY0}),
              std::vector<double>({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(t.Fitted);
    EXPECT_EQ(column(4), (std::vector<std::string>{"", "", ""}));
    EXPECT_NE(audit().find(" DIGSETUP fit refused"), std::string::npos);
  }
}

TEST_F(DigSetup, AMapPointThatIsNoNumberIsNamedAndDigitizingWaits) {
  EXPECT_FALSE(run("cell 20020 8001 2 2 12a\npush 20020 8011\n" + tabletLines({kTablet[0]})));
  EXPECT_TRUE(logged(
            "box Velkrin Error | Setup point 2: the X value is not a number.\\nEnter the map coordinates of every "
            "setup point. | 1"));
  EXPECT_TRUE(kit::fieldEnabled(8001));
  EXPECT_FALSE(kit::fieldEnabled(8022));
  EXPECT_EQ(digitizer::gTableSetupPoints.X[0], 0.0f) << "no point is taken";
  EXPECT_EQ(kit::getText(8012), "2000.");
}

// The points cannot be written where a folder, a FIFO or a link to a device stands in place of
// their file: the box names what stands there, which is left as it is (a FIFO is not waited on),
// and the set is saved.
TEST_F(DigSetup, AFailedWriteOfThePointsIsReportedAndTheSetSaved) {
  struct Case {
    const char* by;  // "folder", "fifo", or the device linked to
    const char* why;
  } cases[] = {
      {"folder", "Is a directory"},
      {"fifo", "a FIFO, not a file"},
      {"/dev/full", "the device /dev/full, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.by);
    restart();
    ASSERT_TRUE(vt_test::placeNoFile(dir_ / "DIGSETUP.DAT", c.by));
    writeSets(setRecord(1, "Sheet", 3));
    const std::vector<Pt> three(kTablet.begin(), kTablet.begin() + 3);
    alarm(10);  // a write that waits fails the test here
    ASSERT_TRUE(run("push 20001 1\npush 20020 8011\n" + tabletLines(three) + "push 20020 1\n"));
    alarm(0);
    EXPECT_TRUE(logged("box Braxenhold Error | ERROR: Could not write the setup points to DIGSETUP.DAT (" +
                       std::string(c.why) + ", in the folder " + dir_.string() +
                       ")\\n The points in that file do not belong to this setup. | 1"));
    EXPECT_EQ(svctest::readFile(dir_ / "DIGSETUP.ANS"), setRecord(1, "Sheet", 3));
    expectTransform(digitizer::gTableTransform);
    EXPECT_TRUE(vt_test::noFileLeft(dir_ / "DIGSETUP.DAT", c.by));
  }
}

// No tablet open (none in the settings, or the device would not open): the dialog says that
// nothing can be digitized, and Digitize Setup Points does not start waiting for points.
TEST_F(DigSetup, WithoutATabletTheDialogSaysWhatCanBeDone) {
  digitizer::TabletDriverClose();
  EXPECT_FALSE(run("push 20020 8011\n"));
  const std::string text = kit::getText(8010);
  const std::string tail = "\r\n\r\nNo tablet is open, so the setup points cannot be digitized:\r\ntype their map coordinates "
                           "and press \"Use Prior Digitized Points\",\r\nor press CANCEL.";
  ASSERT_GT(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_EQ(text.rfind("1) Place your map on the Digitizing Table.", 0), 0u);
  EXPECT_TRUE(logged("box Velkrin Error | No tablet is open, so the setup points cannot be digitized:\\ntype their "
                     "map coordinates and press \"Use Prior Digitized Points\",\\nor press CANCEL. | 1"));
  EXPECT_TRUE(kit::fieldEnabled(8001)) << "the grid can still be typed into";
  EXPECT_FALSE(kit::fieldEnabled(8022));
  EXPECT_EQ(kit::getText(8005), "");
}

// A disk that fills while the points are written: the points of the earlier setup stay whole.
TEST_F(DigSetup, APointsFileCutShortLeavesTheOldOneAsItWas) {
  const std::string old = "1.5 2.5\n3.5 4.5\n5.5 6.5\n";
  svctest::writeFile(dir_ / "DIGSETUP.DAT", old);
  writeSets(setRecord(1, "Sheet", 3));
  const std::vector<Pt> three(kTablet.begin(), kTablet.begin() + 3);
  rlimit was{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
  auto handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = was;
  small.rlim_cur = 12;  // less than the new points need
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool done = run("push 20001 1\npush 20020 8011\n" + tabletLines(three) + "push 20020 1\n");
  setrlimit(RLIMIT_FSIZE, &was);
  std::signal(SIGXFSZ, handler);
  EXPECT_TRUE(done);
  EXPECT_TRUE(logged("box Braxenhold Error | ERROR: Could not write the setup points to DIGSETUP.DAT (File too large, "
                     "in the folder " + dir_.string() + ")\\n The points in that file do not belong to this setup. | 1"));
  EXPECT_EQ(svctest::readFile(dir_ / "DIGSETUP.DAT"), old);
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find("DIGSETUP.DAT."), std::string::npos) << e.path();
}

// The points put in place, but their folder cannot be synced: the box says the file holds them.
TEST_F(DigSetup, PointsInPlaceWhoseFolderCannotBeSyncedAreToldSo) {
  svctest::writeFile(dir_ / "DIGSETUP.DAT", "1.5 2.5\n");
  writeSets(setRecord(1, "Sheet", 3));
  const std::vector<Pt> three(kTablet.begin(), kTablet.begin() + 3);
  bool done = false;
  {
    vt_test::FileCalls calls;
    calls.fault([](const vt_test::FileCallRecord& r) {
      return r.call == rt::FileCall::Sync && fs::is_directory(r.path) ? EIO : 0;
    });
    done = run("push 20001 1\npush 20020 8011\n" + tabletLines(three) + "push 20020 1\n");
  }
  EXPECT_TRUE(done);
  EXPECT_TRUE(logged("box Braxenhold Error | ERROR: The setup points were written to DIGSETUP.DAT, but the folder "
                     "could not be synced:\\n the file may not outlast a power loss. | 1"));
  EXPECT_TRUE(logLines("box Braxenhold Error | ERROR: Could not write the setup points").empty());
  std::istringstream dat(svctest::readFile(dir_ / "DIGSETUP.DAT"));
  for (const Pt& p : three) {
    float x = 0, y = 0;
    ASSERT_TRUE(dat >> x >> y);
    EXPECT_EQ(x, float(p.x));
    EXPECT_EQ(y, float(p.y));
  }
}

TEST_F(DigSetup, HelpNamesTheFieldThatHadTheFocus) {
  EXPECT_FALSE(run("cell 20020 8001 1 2 5\npush 20020 8003\nfield 20020 8007 3\npush 20020 8003\n"));
  const std::vector<std::string> boxes = logLines("box Braxenhold Help | ");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].rfind("box Braxenhold Help | Select the number of setup points to use, and their values in\\nthis "
                           "\"spreadsheet.\"",
                           0),
            0u);
  EXPECT_NE(boxes[0].find("digitized:\\n\\n\\n      PLAN VIEW:"), std::string::npos);
  EXPECT_EQ(boxes[1], "box Braxenhold Help | Select the number of setup points you wish to use.  The minimum\\nnumber is "
                      "three, but you may use as many as 20 setup points. | 1");
}

}  // namespace
