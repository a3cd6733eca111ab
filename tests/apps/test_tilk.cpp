// TILK run on the demo project under playback: the three modes, the ways out of a session, the
// answer set written back, the step to the neighbouring section and the refusals. The files
// TILK wrote are decoded here, by the test's own readers.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tilkrun.h"

namespace fs = std::filesystem;
using namespace tilkrun;

namespace {

// The box logged when the window is closed, with the played answer as its last field: "answer 1"
// before "close" confirms leaving without a save.
const std::string kClose = "box Confirm EXIT Without Save | Please Confirm Exit Without Save! | 1";

}  // namespace

// Each case starts TILK with its own arguments and playback, then checks the exit status and that
// the log holds the mode's toolbar and title lines.
TEST(Tilk, ModesShowTheirTitleAndToolbar) {
  const fs::path d = demoFolder();
  struct Case {
    std::vector<std::string> args;
    std::string play, toolbar, title;
  } cases[] = {
      {{}, "menu 40032\n", "toolbar 30102", "title Digitize Section N-S 600"},
      {{"fl=dopits"}, "menu 40032\n", "toolbar 30101", "title Digitize Bench 1235"},
      // Tie mode on "PITDIG.ANS": the bench has no tie pair yet; it is made empty and gets its
      // border (the question answered).
      {{"FL=DOTIES", "FL=DOPITS"}, "push 20035 1\nmenu 40032\n", "toolbar 30103", "title Digitize Bench 1235"},
  };
  for (const auto& c : cases) {
    TilkRun r = tilk(d, c.play, c.args);
    // The toolbar id differs in every case, so it labels which case failed.
    EXPECT_EQ(r.status, 0) << c.toolbar;
    EXPECT_TRUE(r.has(c.toolbar)) << c.toolbar;
    EXPECT_TRUE(r.has(c.title)) << c.toolbar;
  }
}

TEST(Tilk, ExitAndSaveWritesTheLiveTracesBackAndStampsTheMap) {
  const fs::path d = demoFolder();
  const std::vector<Trace> before = liveTraces(d, "VK6X0006");
  // The real at offset 140 of map 6's catalogue record is the stamp that the save must move
  // forward.
  const double t1 = r8(mapRecord(d, 6), 140);
  TilkRun r = tilk(d, "idle\nmenu 40032\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(liveTraces(d, "VK6X0006"), before);
  // A save leaves one 64-byte directory entry for each live trace and no dead entries, so the size
  // is the trace count times 64.
  EXPECT_EQ(readFile(d / "VK6X0006.TR1").size(), before.size() * 64);  // compacted
  const std::string rec = mapRecord(d, 6);
  EXPECT_GT(r8(rec, 140), t1);
  // The save also sets offset 156 to exactly one less than the new stamp at offset 140.
  EXPECT_DOUBLE_EQ(r8(rec, 156), r8(rec, 140) - 1);
}

TEST(Tilk, TieModeLeavesTheMapAsItWas) {
  const fs::path d = demoFolder();
  // Without its tie pair the section starts one, empty, and gives it a border.
  fs::remove(d / "VK6X0006.TU1");
  fs::remove(d / "VK6X0006.TU2");
  const std::string tr1 = readFile(d / "VK6X0006.TR1"), tr2 = readFile(d / "VK6X0006.TR2"), rec = mapRecord(d, 6);
  // "push 20035 1" answers the border question that the start asks for the new empty pair.
  TilkRun r = tilk(d, "push 20035 1\nmenu 40032\n", {"FL=DOTIES"});
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.has("dialog show 20035"));
  EXPECT_TRUE(fs::exists(d / "VK6X0006.TU1"));
  EXPECT_EQ(fs::file_size(d / "VK6X0006.TU1"), 0u);
  // Tie mode edits only the tie pair, so the trace pair and map 6's catalogue record stay byte for
  // byte.
  EXPECT_EQ(readFile(d / "VK6X0006.TR1"), tr1);
  EXPECT_EQ(readFile(d / "VK6X0006.TR2"), tr2);
  EXPECT_EQ(mapRecord(d, 6), rec);
  // "TILK" is the working copy, and its first live trace is the border the start added.
  EXPECT_EQ(liveTraces(d, "TILK").front().name.substr(0, 6), "BORDER");
}

TEST(Tilk, ExitWithoutSaveWritesTheBackupOnceConfirmed) {
  const fs::path d = demoFolder();
  const std::string tr1 = readFile(d / "VK6X0006.TR1");
  // The first Exit without Save is answered 2, so the session goes on; the second is answered 1
  // and ends it.
  TilkRun r = tilk(d, "answer 2\nmenu 40030\nidle\nanswer 1\nmenu 40030\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.has("box Confirm EXIT | Please Confirm Exit Without Save! | 2"));  // the session went on
  EXPECT_TRUE(r.has("box Confirm EXIT | Please Confirm Exit Without Save! | 1"));
  EXPECT_EQ(readFile(d / "VK6X0006.TR1"), tr1);
  std::vector<fs::path> backups;
  // The backup name carries 14 digits, and exactly one such file must appear for the single
  // confirmed exit.
  for (const auto& e : fs::directory_iterator(d))
    if (std::regex_match(e.path().filename().string(), std::regex("EXITNOSAVE_[0-9]{14}\\.CNT"))) backups.push_back(e.path());
  ASSERT_EQ(backups.size(), 1u);
  // The polylines named by an elevation, in world values: here the pit floor "1160".
  std::vector<Trace> want;
  for (const auto& t : liveTraces(d, "VK6X0006"))
    if (t.name.find_first_not_of("0123456789. ") == std::string::npos) want.push_back(t);
  std::istringstream in(readFile(backups[0]));
  std::vector<Trace> got;
  // Each polyline in the backup is a header line holding an elevation, two further values and a
  // point count n, followed by n lines of x and y.
  for (std::string head; std::getline(in, head);) {
    std::istringstream h(head);
    double elev, a, b;
    int n;
    h >> elev >> a >> b >> n;
    // The backup stores no names, so names are borrowed from want in turn; an empty want gives ""
    // and avoids a modulo by zero.
    Trace t{want.empty() ? "" : want[got.size() % want.size()].name, {}};
    for (int i = 0; i < n; ++i) {
      std::string line;
      std::getline(in, line);
      std::istringstream p(line);
      double x, y;
      p >> x >> y;
      t.pts.push_back({x, y});
    }
    got.push_back(t);
  }
  ASSERT_EQ(got.size(), want.size());
  ASSERT_EQ(want.size(), 1u);
  ASSERT_EQ(got[0].pts.size(), want[0].pts.size());
  for (std::size_t i = 0; i < want[0].pts.size(); ++i) {
    // Points are compared within 0.0006, because the backup writes text while the pair holds
    // binary values.
    EXPECT_NEAR(got[0].pts[i].first, want[0].pts[i].first, 0.0006);
    EXPECT_NEAR(got[0].pts[i].second, want[0].pts[i].second, 0.0006);
  }
}

TEST(Tilk, KeypadStepsToTheNextSectionAndTheMapIsKept) {
  const fs::path d = demoFolder();
  const double t6 = r8(mapRecord(d, 6), 140);
  // Two presses of KP+ go east and then find nothing further east, KP- comes back, and "answer 1"
  // confirms the close without a save.
  TilkRun r = tilk(d, "idle\nkey KP+\nidle\nkey KP+\nidle\nkey KP-\nidle\nanswer 1\nclose\n");
  ASSERT_EQ(r.status, 0);
  // Middle, east (nothing further east), back to the middle: maps 6, 10, 6.
  std::vector<std::string> titles;
  for (const auto& l : r.log)
    if (l.rfind("title ", 0) == 0) titles.push_back(l);
  EXPECT_EQ(titles, (std::vector<std::string>{"title Digitize Section N-S 600", "title Digitize Section N-S 600 East",
                                              "title Digitize Section N-S 600"}));
  EXPECT_GT(r8(mapRecord(d, 6), 140), t6);  // stamped when it was left
  EXPECT_TRUE(r.has(kClose));
  // Offset 80 of the answer record holds the current map, which is back to 6 when the session
  // ends.
  EXPECT_EQ(le32(ansRecord(d, "PLYDIG.ANS", 1), 80), 6u);
  // The last session ended on the east section: its number is saved.
  TilkRun e = tilk(d, "key KP+\nidle\nmenu 40032\n");
  ASSERT_EQ(e.status, 0);
  EXPECT_EQ(le32(ansRecord(d, "PLYDIG.ANS", 1), 80), 10u);
}

TEST(Tilk, CurrentSetIsWrittenBackToItsOwnRecord) {
  const fs::path d = demoFolder();
  std::string one = ansRecord(d, "PLYDIG.ANS", 1), two = one, three = one;
  // The file's first word selects set 3 as current, so only the third record may be written back;
  // the first two must come back unchanged.
  one.replace(0, 4, std::string("\3\0\0\0", 4));
  two.replace(0, 4, std::string("\2\0\0\0", 4));
  three.replace(0, 4, std::string("\3\0\0\0", 4));
  // The plot file name field holds 10 characters from offset 124.
  three.replace(124, 10, "NOPLOT.PLT");  // a plot file that is not there: blanked at start
  writeFile(d / "PLYDIG.ANS", one + two + three);
  TilkRun r = tilk(d, "menu 40032\n");
  ASSERT_EQ(r.status, 0);
  const std::string after = readFile(d / "PLYDIG.ANS");
  ASSERT_EQ(after.size(), 3 * kAnsRecl);
  EXPECT_EQ(after.substr(0, 2 * kAnsRecl), one + two);
  std::string want = three;
  // A plot file that does not exist is blanked to spaces in the record that is written back.
  want.replace(124, 10, std::string(10, ' '));
  EXPECT_EQ(after.substr(2 * kAnsRecl), want);
}

TEST(Tilk, RefusedStartsTouchNothing) {
  struct Case {
    const char* what;
    int currentSet;  // 0: no answer file
    int curMap;
    bool locked;
    std::string box;
  } cases[] = {
      {"set 7 of 3", 7, 6, false,
       "box FILE Error | Error in opening answer file - PLYDIG.ANS/PITDIG.ANS\\nPLYDIG.ANS in the folder\\n"},
      {"no answer file", 0, 6, false,
       "box FILE Error | Error in opening answer file - PLYDIG.ANS/PITDIG.ANS\\nPLYDIG.ANS is not in the folder\\n"},
      {"map not in the catalogue", 1, 99, false, "box FILE Error | ERROR: Map 99 cannot be read"},
      {"second TILK", 1, 6, true, "box TILK | Another TILK is working in this folder."},
  };
  for (const auto& c : cases) {
    const fs::path d = demoFolder();
    std::string rec = ansRecord(d, "PLYDIG.ANS", 1);
    // CurMap is written in host byte order at offset 80, which matches le32 on a little-endian
    // host.
    rec.replace(80, 4, std::string(reinterpret_cast<const char*>(&c.curMap), 4));
    rec.replace(1984, 4, std::string(4, '\0'));  // no section order, which would move CurMap into the tie set
    std::string file = rec;
    if (c.currentSet == 7) {
      // A file with three records whose first word asks for set 7, a set that does not exist.
      file.replace(0, 4, std::string("\7\0\0\0", 4));
      file += rec + rec;
    }
    if (c.currentSet == 0)
      fs::remove(d / "PLYDIG.ANS");
    else
      writeFile(d / "PLYDIG.ANS", file);
    int lock = -1;
    if (c.locked) {
      // Holding an exclusive non-blocking flock on TILK.LCK makes the run find another TILK at
      // work; the lock is released after the run.
      lock = ::open((d / "TILK.LCK").c_str(), O_RDWR | O_CREAT, 0644);
      ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    }
    const std::string nms = readFile(d / "VK6X0000.NMS");
    TilkRun r = tilk(d, "menu 40032\n");
    if (lock >= 0) ::close(lock);
    EXPECT_EQ(r.status, 1) << c.what;
    // hasStart is used because each box goes on past the text given.
    EXPECT_TRUE(r.hasStart(c.box)) << c.what;
    // A refused start makes no working copy and no pair for map 99, and it leaves the catalogue
    // unchanged.
    EXPECT_FALSE(fs::exists(d / "TILK.TR1")) << c.what;
    EXPECT_FALSE(fs::exists(d / "VK6X0099.TR1")) << c.what;
    EXPECT_TRUE(readFile(d / "VK6X0000.NMS") == nms) << c.what;
    if (c.currentSet != 0) {
      EXPECT_TRUE(readFile(d / "PLYDIG.ANS") == file) << c.what;
    }
    if (c.locked) {
      // Under the lock, even the audit file is not created.
      EXPECT_FALSE(fs::exists(d / "TKAUDIT.TMP")) << c.what;
    }
  }
}
