#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <sstream>

#include "tests/common/datatest.h"

using namespace datatest;
using common::gTraceBuffer;

namespace {

const rt::Text<16> kMap{"VK6X0003"};
const rt::Text<16> kWork{"TILK"};

class WorkCopy : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    common::gProjectParams.ProjX0 = 1000;
    common::gProjectParams.ProjY0 = 2000;
  }

  // A map pair with: 1 a trace rewritten three times, 2 a deleted trace, 3 a location.
  void writeMapPair() {
    gTraceBuffer.OpenSlot = 1;
    ASSERT_EQ(common::OPNFIL(kMap, 1, "TR"), 0);
    gTraceBuffer.KeepAttrs = 1;
    gTraceBuffer.TraceType = "CREST";
    setTrace("1250", {{1, 1}, {2, 2}});
    ASSERT_EQ(appendTrace(), 0);
    for (int k = 0; k < 3; ++k) {
      float a, b, c, d;
      gTraceBuffer.SlotRec[1] = 1;
      ASSERT_EQ(common::ReadTraceHead(a, b, c, d), 0);
      setTrace("1250", {{1, 1}, {2, 2}, {3, float(k)}});
      gTraceBuffer.SlotRec[1] = 1;
      ASSERT_EQ(common::WriteTrace(), 0);
    }
    setTrace("GONE", {{5, 5}, {6, 6}});
    ASSERT_EQ(appendTrace(), 0);
    float a, b, c, d;
    ASSERT_EQ(common::ReadTraceHead(a, b, c, d), 0);
    gTraceBuffer.TraceName = common::kDeletedName;
    gTraceBuffer.SlotRec[1] = 2;
    ASSERT_EQ(common::WriteTrace(), 0);
    setTrace(common::kLocationMark.view(), {{10, 20}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
    gTraceBuffer.LocationName = "DH-7";
    gTraceBuffer.SlotRec[1] = 3;
    ASSERT_EQ(common::WriteLocation(), 0);
    common::CloseSlot(1);
  }

  // Session start: the map's pair (slot 1) into the working pair (slot 2).
  int load() {
    gTraceBuffer.ReadSlot = 1;
    gTraceBuffer.WriteSlot = 2;
    gTraceBuffer.KeepAttrs = 1;
    return common::copyit(kMap, kWork, true);
  }
};

// The live entries of a pair as the files hold them: the entry's name and its whole block.
// `whole` is cleared when an entry's block lies outside the block file or its count does not
// match its record range.
using LiveTrace = std::pair<Bytes, Bytes>;
std::vector<LiveTrace> liveTraces(const std::string& stem, bool& whole) {
  const Bytes dir = fileBytes(stem + ".TR1"), blk = fileBytes(stem + ".TR2");
  std::vector<LiveTrace> out;
  whole = dir.size() % 64 == 0 && blk.size() % 16 == 0;
  for (std::size_t e = 0; e + 64 <= dir.size(); e += 64) {
    const Bytes name = slice(dir, e, 16);
    if (name == Bytes(kEmpty.begin(), kEmpty.end())) continue;
    const long long first = rt::getI4(dir, e + 48), last = rt::getI4(dir, e + 52);
    if (first < 1 || last < first + 5 || std::size_t(last) * 16 > blk.size() ||
        rt::getI4(blk, std::size_t(first) * 16) != last - first - 5) {
      whole = false;
      continue;
    }
    out.push_back({name, slice(blk, std::size_t(first - 1) * 16, std::size_t(last - first + 1) * 16)});
  }
  return out;
}

int gKillAtStep = 0, gStepsSeen = 0;

TEST_F(WorkCopy, ASaveKilledAtAnyStepLeavesTheMapOldOrNew) {
  writeMapPair();
  ASSERT_EQ(load(), common::kCopyOk);
  common::CloseSlot(1);
  // The session's edits: two more traces in the working copy.
  gTraceBuffer.WriteSlot = 2;
  setTrace("1260", {{7, 7}, {8, 8}});
  ASSERT_EQ(appendTrace(), 0);
  setTrace("1270", {{9, 9}, {10, 10}, {11, 12}});
  ASSERT_EQ(appendTrace(), 0);
  common::CloseSlot(2);
  const Bytes map1 = fileBytes("VK6X0003.TR1"), map2 = fileBytes("VK6X0003.TR2");
  const Bytes work1 = fileBytes("TILK.TR1"), work2 = fileBytes("TILK.TR2");
  bool whole = false;
  const auto oldTraces = liveTraces("VK6X0003", whole);
  ASSERT_TRUE(whole);
  const auto newTraces = liveTraces("TILK", whole);
  ASSERT_EQ(oldTraces.size(), 2u);
  ASSERT_EQ(newTraces.size(), 4u);

  bool sawOld = false, sawNew = false;
  for (gKillAtStep = 1;; ++gKillAtStep) {
    SCOPED_TRACE("killed at step " + std::to_string(gKillAtStep));
    ASSERT_LT(gKillAtStep, 50);
    writeBytes("VK6X0003.TR1", map1);
    writeBytes("VK6X0003.TR2", map2);
    writeBytes("TILK.TR1", work1);
    writeBytes("TILK.TR2", work2);
    ASSERT_FALSE(fs::exists("VK6X0003.TN1") || fs::exists("VK6X0003.TN2"));
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      gStepsSeen = 0;
      common::gCopyStepHook = [] {
        if (++gStepsSeen == gKillAtStep) raise(SIGKILL);
      };
      gTraceBuffer.ReadSlot = 2;
      gTraceBuffer.WriteSlot = 1;
      gTraceBuffer.KeepAttrs = 1;
      _exit(common::copyit(kWork, kMap, true, true) == common::kCopyOk ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFEXITED(status)) {
      // Past the last step: the save ran through.
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(liveTraces("VK6X0003", whole), newTraces);
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    // The next start: the map is wholly old or wholly new, with no temporary file left.
    common::RecoverPairs();
    EXPECT_FALSE(fs::exists("VK6X0003.TN1"));
    EXPECT_FALSE(fs::exists("VK6X0003.TN2"));
    const auto got = liveTraces("VK6X0003", whole);
    EXPECT_TRUE(whole);
    const bool isOld = got == oldTraces, isNew = got == newTraces;
    EXPECT_TRUE(isOld || isNew);
    // Once the new pair has been seen, a later kill cannot give the old one back.
    EXPECT_FALSE(sawNew && isOld);
    sawOld = sawOld || isOld;
    sawNew = sawNew || isNew;

    // Its session: the working copy made and saved back unchanged keeps those traces.
    clearDataBlocks();
    ASSERT_EQ(load(), common::kCopyOk);
    common::CloseSlot(1);
    gTraceBuffer.ReadSlot = 2;
    gTraceBuffer.WriteSlot = 1;
    ASSERT_EQ(common::copyit(kWork, kMap, true, true), common::kCopyOk);
    common::CloseSlot(1);
    common::CloseSlot(2);
    EXPECT_EQ(liveTraces("VK6X0003", whole), got);
    EXPECT_TRUE(whole);
  }
  // Steps: the temporary pair made, four traces, the check, two renames.
  EXPECT_EQ(gKillAtStep, 9);
  EXPECT_TRUE(sawOld);
  EXPECT_TRUE(sawNew);
}

// What a start finds of a save cut short, made by hand: each state gives a whole pair.
TEST_F(WorkCopy, RecoveryFinishesACommittedPairAndDeletesAHalfWrittenOne) {
  // Old pair: one trace; new pair: two.
  const Bytes oldDir = entry("1250", 0, 0, 0, 0, 1, 7, 1, 7), oldBlk = block("1250", 1, {{1, 1}});
  Bytes newDir = entry("1250", 0, 0, 0, 0, 1, 7, 1, 7), newBlk = block("1250", 1, {{1, 1}});
  append(newDir, entry("1260", 0, 0, 0, 0, 8, 15, 8, 15));
  append(newBlk, block("1260", 2, {{2, 2}, {3, 3}}));
  struct Case {
    const char* what;
    bool tr1New, tn1, tn2;
    bool wantNew;
    int result;
  } cases[] = {
      {"killed between the renames", true, false, true, true, common::kPairFinished},
      {"killed before the first rename", false, true, true, false, common::kPairDiscarded},
      {"killed while the directory was made", false, true, false, false, common::kPairDiscarded},
      {"nothing cut short", false, false, false, false, common::kPairUntouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("VK6X0003.TN1");
    fs::remove("VK6X0003.TN2");
    writeBytes("VK6X0003.TR1", c.tr1New ? newDir : oldDir);
    writeBytes("VK6X0003.TR2", oldBlk);
    if (c.tn1) writeBytes("VK6X0003.TN1", newDir);
    if (c.tn2) writeBytes("vk6x0003.tn2", newBlk);  // found case-blind
    EXPECT_EQ(common::RecoverPairs(), c.result == common::kPairUntouched ? 0 : 1);
    EXPECT_EQ(fileBytes("VK6X0003.TR1"), c.wantNew ? newDir : oldDir);
    EXPECT_EQ(fileBytes("VK6X0003.TR2"), c.wantNew ? newBlk : oldBlk);
    EXPECT_FALSE(fs::exists("VK6X0003.TN1") || fs::exists("vk6x0003.tn2"));
    EXPECT_EQ(common::RecoverPair(kMap), common::kPairUntouched);
  }
}

TEST_F(WorkCopy, CopyLeavesOutDeletedTracesAndOldBlocks) {
  writeMapPair();
  ASSERT_EQ(load(), common::kCopyOk);
  EXPECT_EQ(gTraceBuffer.SlotCount[2], 2);
  EXPECT_EQ(gTraceBuffer.TR2Count[2], (3 + 6) + (5 + 6));
  Bytes dir = fileBytes("TILK.TR1");
  Bytes blk = fileBytes("TILK.TR2");
  ASSERT_EQ(dir.size(), 128u);
  ASSERT_EQ(blk.size(), 20u * 16);
  EXPECT_EQ(slice(dir, 0, 64), entry("1250", 1001, 1003, 2001, 2002, 1, 9, 1, 9));
  EXPECT_EQ(slice(dir, 64, 64), entry(common::kLocationMark.view(), 1010, 1000, 2020, 2000, 10, 20, 10, 20));
  EXPECT_EQ(slice(blk, 0, 9 * 16), block("1250", 3, {{1001, 2001}, {1002, 2002}, {1003, 2002}},
                                         {"CREST", kEmpty, kEmpty, kEmpty}));
  EXPECT_EQ(rt::getText(blk, 9 * 16, 16), "DH-7            ");
  EXPECT_FALSE(fs::exists("TILK.TN1"));
  // The working pair stays open in slot 2 for the session.
  EXPECT_TRUE(rt::unitOpen(7));
  EXPECT_TRUE(rt::unitOpen(8));
}

TEST_F(WorkCopy, SaveBackReplacesTheMapPair) {
  writeMapPair();
  ASSERT_EQ(load(), common::kCopyOk);
  common::CloseSlot(1);
  setTrace("1260", {{7, 7}, {8, 8}});
  gTraceBuffer.WriteSlot = 2;
  ASSERT_EQ(appendTrace(), 0);

  gTraceBuffer.ReadSlot = 2;
  gTraceBuffer.WriteSlot = 1;
  ASSERT_EQ(common::copyit(kWork, kMap, true, true), common::kCopyOk);
  EXPECT_EQ(fileBytes("VK6X0003.TR1").size(), 3u * 64);
  EXPECT_EQ(fileBytes("VK6X0003.TR2").size(), (9u + 11 + 8) * 16);
  EXPECT_EQ(gTraceBuffer.SlotCount[1], 3);
}

TEST_F(WorkCopy, MissingWorkingCopyAtSaveLeavesTheMapAlone) {
  writeMapPair();
  const Bytes dir = fileBytes("VK6X0003.TR1"), blk = fileBytes("VK6X0003.TR2");
  gTraceBuffer.ReadSlot = 2;
  gTraceBuffer.WriteSlot = 1;
  gTraceBuffer.KeepAttrs = 1;
  EXPECT_EQ(common::copyit(kWork, kMap, true, true), common::kCopySourceMissing);
  EXPECT_EQ(fileBytes("VK6X0003.TR1"), dir);
  EXPECT_EQ(fileBytes("VK6X0003.TR2"), blk);
  EXPECT_FALSE(fs::exists("TILK.TR1"));
  EXPECT_TRUE(logHas("box Velkrin Error | "));
}

TEST_F(WorkCopy, FailedBuildLeavesTheMapAlone) {
  writeMapPair();
  ASSERT_EQ(load(), common::kCopyOk);
  const Bytes dir = fileBytes("VK6X0003.TR1"), blk = fileBytes("VK6X0003.TR2");
  // The temporary pair cannot be made: a folder with something in it stands in its place.
  fs::create_directories("VK6X0003.TN1/x");
  gTraceBuffer.ReadSlot = 2;
  gTraceBuffer.WriteSlot = 1;
  EXPECT_NE(common::copyit(kWork, kMap, true, true), common::kCopyOk);
  EXPECT_EQ(fileBytes("VK6X0003.TR1"), dir);
  EXPECT_EQ(fileBytes("VK6X0003.TR2"), blk);
}

TEST_F(WorkCopy, UnreadableBlockOfTheWorkingCopyIsReportedAndLeftOut) {
  writeMapPair();
  ASSERT_EQ(load(), common::kCopyOk);
  common::CloseSlot(1);
  common::CloseSlot(2);
  // The working copy's block file lost its last record: the location's block is incomplete.
  Bytes cut = fileBytes("TILK.TR2");
  cut.resize(cut.size() - 16);
  writeBytes("TILK.TR2", cut);
  gTraceBuffer.ReadSlot = 2;
  gTraceBuffer.WriteSlot = 1;
  EXPECT_EQ(common::copyit(kWork, kMap, true, true), common::kCopyOk);
  EXPECT_TRUE(logHas("box SYSTEM Error | "));
  EXPECT_EQ(gTraceBuffer.SlotCount[1], 1);
  EXPECT_EQ(fileBytes("VK6X0003.TR2").size(), 9u * 16);
}

// A map whose trace has a spoiled point count: the working copy leaves it out and says so, and
// the map's pair is kept byte for byte under names that replace no earlier copy.
TEST_F(WorkCopy, AnUnreadableEntryIsCountedAndTheDamagedPairKept) {
  writeMapPair();
  Bytes blk = fileBytes("VK6X0003.TR2");
  rt::putI4(blk, 16 * (std::size_t(fileBytes("VK6X0003.TR1")[48]) - 1) + 16, 99);
  writeBytes("VK6X0003.TR2", blk);
  const Bytes dir = fileBytes("VK6X0003.TR1");
  int unreadable = -1;
  gTraceBuffer.ReadSlot = 1;
  gTraceBuffer.WriteSlot = 2;
  gTraceBuffer.KeepAttrs = 1;
  ASSERT_EQ(common::copyit(kMap, kWork, true, false, &unreadable), common::kCopyOk);
  EXPECT_EQ(unreadable, 1);
  EXPECT_EQ(gTraceBuffer.SlotCount[2], 1);  // the location only
  common::CloseSlot(1);
  for (const char* suffix : {".BAD", ".BAD2"}) {
    SCOPED_TRACE(suffix);
    std::string kept1, kept2;
    ASSERT_TRUE(common::KeepDamagedPair(kMap, kept1, kept2));
    EXPECT_EQ(kept1, std::string("VK6X0003.TR1") + suffix);
    EXPECT_EQ(kept2, std::string("VK6X0003.TR2") + suffix);
    EXPECT_EQ(fileBytes(kept1), dir);
    EXPECT_EQ(fileBytes(kept2), blk);
  }
}

TEST_F(WorkCopy, EmptyMapOutsidePitDesignRunsInitmap) {
  static int calls = 0;
  calls = 0;
  common::gDataHooks.Initmap = [] {
    ++calls;
    setTrace("BORDER", {{0, 0}, {10, 0}, {10, 10}, {0, 0}});
    appendTrace();
  };
  ASSERT_EQ(load(), common::kCopyOk);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(gTraceBuffer.SlotCount[2], 1);
  EXPECT_EQ(fileBytes("TILK.TR2").size(), 10u * 16);
  EXPECT_TRUE(fs::exists("VK6X0003.TR1"));  // the missing map pair is created empty

  // The copy back of a working copy that the session emptied copies it as it is.
  common::CloseSlot(1);
  common::CloseSlot(2);
  gTraceBuffer.OpenSlot = 2;
  ASSERT_EQ(common::OPNFIL(kWork, 1, "TR"), 0);
  gTraceBuffer.ReadSlot = 2;
  gTraceBuffer.WriteSlot = 1;
  ASSERT_EQ(common::copyit(kWork, kMap, true, true), common::kCopyOk);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(gTraceBuffer.SlotCount[1], 0);
  EXPECT_EQ(fs::file_size("VK6X0003.TR1"), 0u);
  EXPECT_EQ(fs::file_size("VK6X0003.TR2"), 0u);

  common::gDataHooks.PitMode = [] { return true; };
  common::CloseSlot(1);
  common::CloseSlot(2);
  ASSERT_EQ(load(), common::kCopyOk);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(gTraceBuffer.SlotCount[2], 0);
  EXPECT_EQ(fileBytes("TILK.TR1").size(), 0u);
}

TEST_F(WorkCopy, TieModeCopiesTheSecondPair) {
  gTraceBuffer.OpenSlot = 1;
  ASSERT_EQ(common::OPNFIL(kMap, 1, "TU"), 0);
  setTrace("TIE", {{1, 1}, {2, 2}});
  ASSERT_EQ(appendTrace(), 0);
  common::CloseSlot(1);
  common::gDataHooks.TieMode = [] { return true; };
  ASSERT_EQ(load(), common::kCopyOk);
  EXPECT_EQ(gTraceBuffer.SlotCount[2], 1);
  EXPECT_FALSE(fs::exists("VK6X0003.TR1"));
}

TEST(WorkCopyDeathTest, UnreadableEntryStopsWithTheMapIntact) {
  const char* work = std::getenv("VT_TEST_WORK");
  fs::path dir = fs::path(work && *work ? work : "/tmp") / "WorkCopyDeath";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::current_path(dir);
  common::gOpenRetryPause = 0;
  writeBytes("VK6X0003.TR1", entry("1250", 0, 0, 0, 0, 1, 6, 1, 6));
  writeBytes("VK6X0003.TR2", block("1250", 0, {}));
  // The working copy claims two entries but the second cannot be read.
  writeBytes("TILK.TR1", entry("1250", 0, 0, 0, 0, 1, 6, 1, 6));
  writeBytes("TILK.TR2", block("1250", 0, {}));
  EXPECT_EXIT(
      {
        kit::record::reset();
        common::gTraceBuffer.ReadSlot = 2;
        common::gTraceBuffer.WriteSlot = 1;
        common::gTraceBuffer.OpenSlot = 2;
        common::OPNFIL(kWork, 0, "TR");
        common::gTraceBuffer.SlotCount[2] = 2;
        common::copyit(kWork, kMap, false, true);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(fileBytes("VK6X0003.TR1"), entry("1250", 0, 0, 0, 0, 1, 6, 1, 6));
  EXPECT_FALSE(fs::exists("VK6X0003.TN1"));
}

TEST_F(WorkCopy, SaveAsciiWritesNumericPolylines) {
  gTraceBuffer.OpenSlot = 2;
  ASSERT_EQ(common::OPNFIL(kWork, 1, "TR"), 0);
  gTraceBuffer.WriteSlot = 2;
  gTraceBuffer.ReadSlot = 2;
  setTrace("1250", {{1.5f, 2.25f}, {10, 20}, {-5, 0.125f}});
  ASSERT_EQ(appendTrace(), 0);
  setTrace("BORDER", {{0, 0}, {1, 1}});
  ASSERT_EQ(appendTrace(), 0);
  setTrace(common::kLocationMark.view(), {{1, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
  gTraceBuffer.LocationName = "L1";
  gTraceBuffer.SlotRec[2] = 3;
  ASSERT_EQ(common::WriteLocation(), 0);
  setTrace("1262.55", {{0, 0}, {1, 1}});  // a single-precision 1262.55 lies above the half
  ASSERT_EQ(appendTrace(), 0);
  common::gMapGeometry.CurMapType = 1;

  writeText("EXIT.CNT", "old contents that are longer than the new file ...\n");
  ASSERT_EQ(common::SaveAscii("EXIT.CNT"), 0);
  EXPECT_EQ(fileText("EXIT.CNT"),
            "  1250.0 0.0  0.0      3\n"
            "       1001.500       2002.250\n"
            "       1010.000       2020.000\n"
            "        995.000       2000.125\n"
            "  1262.6 0.0  0.0      2\n"
            "       1000.000       2000.000\n"
            "       1001.000       2001.000\n");
  EXPECT_TRUE(kit::record::log().empty());  // the exit backup shows nothing
}

TEST_F(WorkCopy, InteractiveSaveAsksAndWritesTheCurrentLevel) {
  gTraceBuffer.OpenSlot = 2;
  ASSERT_EQ(common::OPNFIL(kWork, 1, "TR"), 0);
  gTraceBuffer.WriteSlot = 2;
  gTraceBuffer.ReadSlot = 2;
  for (const char* name : {"1250", "1260", "BORDER"}) {
    setTrace(name, {{0, 0}, {1, 1}});
    ASSERT_EQ(appendTrace(), 0);
  }
  common::gDataHooks.NameOnLevel = [](const rt::Text<16>& n, bool&, bool&) { return n == "1260"; };
  kit::record::playback("file LEVEL.PIT\n");
  ASSERT_EQ(common::SaveAscii(" "), 0);
  EXPECT_EQ(fileText("LEVEL.PIT").substr(0, 24), "  1260.0 0.0  0.0      2");
  EXPECT_TRUE(logHas("box ASCII File Save Results |  Saved      1 Records out of      3"));

  kit::record::playback("file\n");
  EXPECT_EQ(common::SaveAscii(""), 2);
}

TEST_F(WorkCopy, SaveAsciiOpenErrorIsShown) {
  EXPECT_EQ(common::SaveAscii("NO_SUCH_FOLDER/EXIT.CNT"), 1);
  EXPECT_TRUE(logHas("box ASCII File Open Error | ERROR: Could not open specified file"));
}

}  // namespace
