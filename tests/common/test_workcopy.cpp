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
