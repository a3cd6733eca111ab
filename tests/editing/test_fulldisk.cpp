// The commands that rewrite a trace, run while the disk fills: the block file may grow by no
// more than a few records (RLIMIT_FSIZE), so a write fails at once or part-way through a block.
// Afterwards the trace reads back, by the test's own reader, under its old name with its old
// points, and every live entry points at a whole block.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "editing/extend.h"
#include "editor/commands.h"
#include "pass_fixture.h"

namespace {

using passtest::pad;
using passtest::Pts;
using passtest::Step;

class FullDisk : public passtest::PassTest {
 protected:
  void SetUp() override {
    PassTest::SetUp();
    editing::gExtendState = editing::ExtendState{};
    editor::gAnswerSet.CurTraceName = "1300";
  }
  // Runs the steps with the block file allowed to grow by `room` records only.
  void runFull(const std::vector<Step>& steps, int room) {
    const auto size = std::filesystem::file_size("TILK.TR2");
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto handler = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    rlimit lim = old;
    lim.rlim_cur = rlim_t(size) + rlim_t(room) * 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    for (const Step& s : steps) tok(s.token, s.x, s.y);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
  }
};

// Every live entry of the working pair points at a whole block: its count matches its record
// range and the range lies inside the block file.
void expectWholeBlocks() {
  const auto blk = std::filesystem::file_size("TILK.TR2");
  for (const passtest::Entry& e : passtest::readPair()) {
    if (e.deleted()) continue;
    EXPECT_GE(e.first, 1);
    EXPECT_LE(std::uintmax_t(e.last) * 16, blk) << e.name;
    EXPECT_EQ(std::size_t(e.last - e.first - 5), e.pts.size()) << e.name;
    EXPECT_EQ(e.blockBytes.size(), std::size_t(e.last - e.first + 1) * 16) << e.name;
  }
}

TEST_F(FullDisk, ARewriteThatFailsLeavesTheTraceAsItWas) {
  const drawtest::Points five{{0, 50}, {20, 50}, {40, 50}, {60, 50}, {80, 50}};
  struct Case {
    const char* what;
    const char* type;  // type of the trace before
    std::vector<Step> steps;
    int room;  // records the block file may still grow by
  } cases[] = {
      {"FLIPPOLY, no room", "", {{"FLIPPOLY"}, {"XYPOINT", 30, 51}, {"FINISH"}}, 0},
      {"FLIPPOLY, block cut short", "", {{"FLIPPOLY"}, {"XYPOINT", 30, 51}, {"FINISH"}}, 4},
      {"MARKCREST, block cut short", "", {{"MARKCREST"}, {"XYPOINT", 30, 51}, {"FINISH"}}, 4},
      {"UNMARK, block cut short", "CREST", {{"UNMARK"}, {"XYPOINT", 30, 51}, {"FINISH"}}, 4},
      {"RENAMEPOLY, block cut short", "", {{"RENAMEPOLY"}, {"XYPOINT", 30, 51}, {"FINISH"}}, 4},
      {"SPLIT, no room", "", {{"SPLIT"}, {"XYPOINT", 30, 50.5f}, {"FINISH"}}, 0},
      // The rewrite as deleted (five points, eleven records) fits; the first piece does not.
      {"SPLIT, a piece cut short", "", {{"SPLIT"}, {"XYPOINT", 30, 50.5f}, {"FINISH"}}, 11 + 3},
      {"SPLIT, the second piece cut short", "", {{"SPLIT"}, {"XYPOINT", 30, 50.5f}, {"FINISH"}}, 11 + 9 + 3},
      {"EXTEND, no room", "", {{"EXTEND"}, {"XYPOINT", 70, 51}, {"XYPOINT", 90, 60}, {"END"}}, 0},
      // The picked trace stored as deleted fits; the extended trace does not.
      {"EXTEND, new trace cut short", "", {{"EXTEND"}, {"XYPOINT", 70, 51}, {"XYPOINT", 90, 60}, {"END"}}, 11 + 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshMap();
    editing::gExtendState = editing::ExtendState{};
    addTrace("1240", five, c.type);
    addTrace("1250", {{0, 90}, {80, 90}});
    const std::vector<passtest::Entry> before = passtest::readPair();
    runFull(c.steps, c.room);
    tok("FINISH");
    const auto live = passtest::liveNames();
    EXPECT_EQ(live, (std::vector<std::string>{"1240", "1250"}));
    for (const passtest::Entry& e : passtest::readPair()) {
      if (e.deleted() || e.name != pad("1240")) continue;
      EXPECT_EQ(e.pts, before[0].pts);
      EXPECT_EQ(e.attrs, before[0].attrs);
    }
    expectWholeBlocks();
    // The counts of the slot are those of the files: the next append lands after the last
    // whole record, and reads back.
    editor::gCommandState.CurCommand = "NONE";
    addTrace("1260", {{0, 0}, {10, 0}});
    EXPECT_EQ(passtest::liveNames().back(), "1260");
    expectWholeBlocks();
  }
}

}  // namespace
