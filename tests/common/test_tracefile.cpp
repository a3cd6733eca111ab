/*
 * Tests of a trace pair: a directory file (TR1) of 64-byte entries, each naming a trace, its
 * extents and its block's first and last records, and a block file (TR2) of 16-byte records
 * holding six records of name and attributes, then one record per point. OPNFIL opens a pair into
 * a slot; SlotRec then picks an entry, ReadTraceHead must come before ReadTracePoints, and
 * appendTrace, WriteTrace and WriteLocation add blocks at the end of TR2. Files are compared byte
 * for byte with what the entry and block builders make, with world coordinates being map
 * coordinates plus the origin that SetUp sets.
 */
#include <filesystem>
#include <limits>

#include "tests/common/datatest.h"
#include "testfiles.h"

using namespace datatest;
using common::gTraceBuffer;

namespace {

const rt::Text<16> kStem{"VK6X0001"};

class TraceFile : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    // The origin (1000, 2000) is added to every stored world point and extent, so a map point (10,
    // 20) is written as (1010, 2020) and read back as (10, 20).
    common::gProjectParams.ProjX0 = 1000;
    common::gProjectParams.ProjY0 = 2000;
  }
  // A pair holding one 4-point trace in block records 1..10.
  void writeTenRecordPair() {
    writeBytes("VK6X0001.TR1", entry("OLD", 1000, 1003, 2000, 2003, 1, 10, 1, 10));
    writeBytes("VK6X0001.TR2",
               block("OLD", 4, {{1000, 2000}, {1001, 2001}, {1002, 2002}, {1003, 2003}}));
  }
};

TEST_F(TraceFile, MissingPairIsCreatedEmptyInModeZero) {
  // A stale count, so that the test shows the open of a missing pair resets it to zero rather than
  // leaving it.
  gTraceBuffer.SlotCount[1] = 7;
  ASSERT_EQ(common::OPNFIL(kStem, 0, "  "), 0);
  EXPECT_TRUE(fs::exists("VK6X0001.TR1"));
  EXPECT_TRUE(fs::exists("VK6X0001.TR2"));
  EXPECT_EQ(fs::file_size("VK6X0001.TR1"), 0u);
  EXPECT_EQ(gTraceBuffer.SlotCount[1], 0);
  EXPECT_EQ(gTraceBuffer.TR2Count[1], 0);
  EXPECT_EQ(gTraceBuffer.ReadSlot, 1);
  EXPECT_EQ(gTraceBuffer.WriteSlot, 1);
}

struct KindCase {
  const char* kind;
  const char* dir;
  const char* blocks;
};
class TraceFileKind : public TraceFile, public ::testing::WithParamInterface<KindCase> {};

TEST_P(TraceFileKind, KindChoosesTheExtensions) {
  const KindCase& c = GetParam();
  // Slot 4 rather than 1, so that the units checked below belong to that slot; a blank kind opens
  // the same TR pair as "TR".
  gTraceBuffer.OpenSlot = 4;
  ASSERT_EQ(common::OPNFIL(kStem, 1, c.kind), 0);
  EXPECT_TRUE(fs::exists(c.dir));
  EXPECT_TRUE(fs::exists(c.blocks));
  EXPECT_TRUE(rt::unitOpen(32));
  EXPECT_TRUE(rt::unitOpen(36));
}
INSTANTIATE_TEST_SUITE_P(Kinds, TraceFileKind,
                         ::testing::Values(KindCase{"  ", "VK6X0001.TR1", "VK6X0001.TR2"},
                                           KindCase{"TR", "VK6X0001.TR1", "VK6X0001.TR2"},
                                           KindCase{"TU", "VK6X0001.TU1", "VK6X0001.TU2"}));

TEST_F(TraceFile, AppendAndRewriteGoldenBytes) {
  writeTenRecordPair();
  ASSERT_EQ(common::OPNFIL(kStem, 0, "TR"), 0);
  EXPECT_EQ(gTraceBuffer.SlotCount[1], 1);
  EXPECT_EQ(gTraceBuffer.TR2Count[1], 10);

  // Append a 3-point trace: block records 11..19, a new entry pointing at them.
  setTrace("1250", {{10, 20}, {30, 40}, {50, 5}});
  // KeepAttrs is 0 here, so the append drops these attributes and leaves the deleted-name value in
  // the buffer.
  gTraceBuffer.TraceType = "CREST";  // cleared: KeepAttrs is 0
  ASSERT_EQ(appendTrace(), 0);
  Bytes dir = fileBytes("VK6X0001.TR1");
  Bytes blk = fileBytes("VK6X0001.TR2");
  ASSERT_EQ(dir.size(), 128u);
  // Ten old records plus nine new: six header records and three points give 11..19, and the file
  // holds 19 records of 16 bytes.
  ASSERT_EQ(blk.size(), 19u * 16);
  // Extents are the box of the points plus the origin: X 10..50 gives 1010..1050, Y 5..40 gives
  // 2005..2040.
  EXPECT_EQ(slice(dir, 64, 64), entry("1250", 1010, 1050, 2005, 2040, 11, 19, 11, 19));
  EXPECT_EQ(slice(blk, 160, 9 * 16), block("1250", 3, {{1010, 2020}, {1030, 2040}, {1050, 2005}}));
  EXPECT_EQ(gTraceBuffer.TraceType, common::kDeletedName);

  // Rewrite entry 2 after reading it: records 20..28, PREVFIRST/PREVLAST the old block.
  gTraceBuffer.SlotRec[1] = 2;
  float a, b, c, d;
  // ReadTraceHead returns the extents in map coordinates, in the order X min, X max, Y min, Y max,
  // so 10, 50, 5, 40.
  ASSERT_EQ(common::ReadTraceHead(a, b, c, d), 0);
  EXPECT_EQ(a, 10);
  EXPECT_EQ(b, 50);
  EXPECT_EQ(c, 5);
  EXPECT_EQ(d, 40);
  gTraceBuffer.TraceX[2] = 60;
  gTraceBuffer.SlotRec[1] = 2;
  // A rewrite does not reuse records 11..19: it appends records 20..28 and keeps the old range in
  // the entry's previous fields, so TR1 stays two entries long.
  ASSERT_EQ(common::WriteTrace(), 0);
  dir = fileBytes("VK6X0001.TR1");
  blk = fileBytes("VK6X0001.TR2");
  EXPECT_EQ(dir.size(), 128u);
  EXPECT_EQ(blk.size(), 28u * 16);
  EXPECT_EQ(slice(dir, 64, 64), entry("1250", 1010, 1060, 2005, 2040, 20, 28, 11, 19));
  EXPECT_EQ(slice(blk, 19 * 16, 9 * 16), block("1250", 3, {{1010, 2020}, {1060, 2040}, {1050, 2005}}));
  // Two entries: the rewrite replaced entry 2 rather than adding a third.
  EXPECT_EQ(gTraceBuffer.SlotCount[1], 2);

  // Reading the rewritten entry gives the new points.
  ASSERT_EQ(common::ReadTraceHead(a, b, c, d), 0);
  rt::Text<16> name;
  ASSERT_EQ(common::ReadTracePoints(name), 0);
  EXPECT_EQ(name, "1250");
  EXPECT_EQ(gTraceBuffer.TraceNpt, 3);
  EXPECT_EQ(gTraceBuffer.TraceX[2], 60);
  EXPECT_EQ(gTraceBuffer.TraceY[3], 5);
}

struct KeepCase {
  int keep;
  bool kept;
};
class TraceFileKeep : public TraceFile, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(TraceFileKeep, NewEntryAttributes) {
  ASSERT_EQ(common::OPNFIL(kStem, 1, "TR"), 0);
  setTrace("1240", {{1, 1}, {2, 2}});
  gTraceBuffer.TraceType = "CREST";
  gTraceBuffer.TraceName2 = "1230";
  gTraceBuffer.TraceAttr3 = "LAYER-A";
  gTraceBuffer.TraceAttr4 = "TIE1";
  // Only the value 1 keeps the attributes in the written block; 0 and 2 both write it without
  // them, as the cases below require.
  gTraceBuffer.KeepAttrs = GetParam().keep;
  ASSERT_EQ(appendTrace(), 0);
  Bytes blk = fileBytes("VK6X0001.TR2");
  std::vector<std::pair<double, double>> pts{{1001, 2001}, {1002, 2002}};
  if (GetParam().kept)
    EXPECT_EQ(blk, block("1240", 2, pts, {"CREST", "1230", "LAYER-A", "TIE1"}));
  else
    EXPECT_EQ(blk, block("1240", 2, pts));
}
INSTANTIATE_TEST_SUITE_P(Keep, TraceFileKeep,
                         ::testing::Values(KeepCase{0, false}, KeepCase{1, true}, KeepCase{2, false}));

TEST_F(TraceFile, LocationBlockCarriesItsOwnName) {
  ASSERT_EQ(common::OPNFIL(kStem, 1, "TR"), 0);
  // For a location, point 3's X is replaced by the length of LocationName (5 for "DH-01"), and
  // only point 1 is shifted by the origin.
  setTrace(common::kLocationMark.view(), {{100, 200}, {7, 8}, {0, 45}, {1, 0}, {0.5f, 0.25f}});
  gTraceBuffer.LocationName = "DH-01";
  gTraceBuffer.SlotRec[1] = 1;
  ASSERT_EQ(common::WriteLocation(), 0);
  EXPECT_EQ(gTraceBuffer.TraceName, "DH-01");
  EXPECT_EQ(gTraceBuffer.TraceX[3], 5);  // the name's length

  // Extents: X1, X2, Y1, Y2 each converted like an extent.
  EXPECT_EQ(fileBytes("VK6X0001.TR1"),
            entry(common::kLocationMark.view(), 1100, 1007, 2200, 2008, 1, 11, 1, 11));
  // Only point 1 is a world point.
  EXPECT_EQ(fileBytes("VK6X0001.TR2"),
            block("DH-01", 5, {{1100, 2200}, {7, 8}, {5, 45}, {1, 0}, {0.5, 0.25}}));

  float a, b, c, d;
  gTraceBuffer.TraceX.fill(-1);
  ASSERT_EQ(common::ReadTraceHead(a, b, c, d), 0);
  // The directory entry keeps the location mark as its name, while the block carries "DH-01",
  // which ReadTracePoints returns and puts in LocationName.
  EXPECT_EQ(gTraceBuffer.TraceName, common::kLocationMark);
  rt::Text<16> name;
  ASSERT_EQ(common::ReadTracePoints(name), 0);
  EXPECT_EQ(name, "DH-01");
  EXPECT_EQ(gTraceBuffer.LocationName, "DH-01");
  EXPECT_EQ(gTraceBuffer.TraceX[1], 100);
  EXPECT_EQ(gTraceBuffer.TraceY[1], 200);
  EXPECT_EQ(gTraceBuffer.TraceX[2], 7);
  EXPECT_EQ(gTraceBuffer.TraceY[5], 0.25f);
}

TEST_F(TraceFile, BarExtentsAreTheBoxOfItsTwoPoints) {
  ASSERT_EQ(common::OPNFIL(kStem, 1, "TR"), 0);
  // A bar's extents are the box of its two points: X 10..30 and Y 50..60, shifted to 1010..1030
  // and 2050..2060; two points take records 1..8.
  setTrace(common::kBarName.view(), {{30, 50}, {10, 60}});
  gTraceBuffer.LocationName = "BAR";
  gTraceBuffer.SlotRec[1] = 1;
  ASSERT_EQ(common::WriteLocation(), 0);
  EXPECT_EQ(slice(fileBytes("VK6X0001.TR1"), 0, 64),
            entry(common::kBarName.view(), 1010, 1030, 2050, 2060, 1, 8, 1, 8));
}

TEST_F(TraceFile, TraceWithoutCountedPointsKeepsTheEmptyExtents) {
  ASSERT_EQ(common::OPNFIL(kStem, 1, "TR"), 0);
  // Points whose X is the no-point value do not count toward the extents, so a trace of only such
  // points keeps the empty box of +1.0E36 low and -1.0E36 high, each plus the origin.
  const float np = gTraceBuffer.NoPoint;
  setTrace("GAP", {{np, 5}, {np, 6}});
  ASSERT_EQ(appendTrace(), 0);
  setTrace("NONE", {});
  // A trace of no points still takes six header records, here 9..14 after GAP's 1..8.
  ASSERT_EQ(appendTrace(), 0);
  Bytes dir = fileBytes("VK6X0001.TR1");
  const double big = double(1.0E36f), small = double(-1.0E36f);
  EXPECT_EQ(slice(dir, 0, 64), entry("GAP", big + 1000, small + 1000, big + 2000, small + 2000, 1, 8, 1, 8));
  EXPECT_EQ(slice(dir, 64, 64), entry("NONE", big + 1000, small + 1000, big + 2000, small + 2000, 9, 14, 9, 14));
}

TEST_F(TraceFile, AttributeFieldsReadAndRewritten) {
  writeTenRecordPair();
  ASSERT_EQ(common::OPNFIL(kStem, 0, "TR"), 0);
  ASSERT_EQ(common::WriteTraceAttr(1, "RAMP", 1), 0);
  ASSERT_EQ(common::WriteTraceAttr(1, "LAYER", 5), 0);  // k above 4 does nothing
  rt::Text<16> v;
  ASSERT_EQ(common::ReadTraceAttr(1, v, 1), 0);
  EXPECT_EQ(v, "RAMP");
  ASSERT_EQ(common::ReadTraceAttr(1, v, 2), 0);
  EXPECT_EQ(v, common::kDeletedName);
  // Ten records of 16 bytes: neither write grew the block file.
  EXPECT_EQ(fileBytes("VK6X0001.TR2").size(), 160u);
  // Beyond the file, also where the record number would overflow: the empty value, and a write
  // there is refused without the file growing.
  for (int first : {200, 2147483647 - 5, 2147483647}) {
    v = "RAMP";
    // Record numbers near the int limit check that adding the attribute's offset to the first
    // record does not wrap to a valid record.
    EXPECT_NE(common::ReadTraceAttr(first, v, 4), 0) << first;
    EXPECT_EQ(v, common::kDeletedName) << first;
    EXPECT_NE(common::WriteTraceAttr(first, "CREST", 4), 0) << first;
  }
  EXPECT_EQ(fileBytes("VK6X0001.TR2").size(), 160u);
}

// Blocks whose stored count or record range cannot be right are reported and skipped.
struct BadBlock {
  const char* what;
  int first, last, storedNpt, fileRecords;
};
class TraceFileBadBlock : public TraceFile, public ::testing::WithParamInterface<BadBlock> {};

TEST_P(TraceFileBadBlock, ReportedAndSkipped) {
  const BadBlock& c = GetParam();
  Bytes dir = entry("GOOD", 1000, 1002, 2000, 2002, 1, 9, 1, 9);
  append(dir, entry("BAD", 0, 0, 0, 0, c.first, c.last, c.first, c.last));
  writeBytes("VK6X0001.TR1", dir);
  Bytes blk = block("GOOD", 3, {{1000, 2000}, {1001, 2001}, {1002, 2002}});
  Bytes bad = block("BAD", c.storedNpt, {});
  // GOOD takes nine records (six plus three points), so the bad block is padded until TR2 holds
  // fileRecords records; "range beyond the file" then names records 10..30 in a 16-record file.
  bad.resize(std::size_t(c.fileRecords - 9) * 16, 0);
  append(blk, bad);
  writeBytes("VK6X0001.TR2", blk);
  ASSERT_EQ(common::OPNFIL(kStem, 0, "TR"), 0);

  float a, b, cc, d;
  rt::Text<16> name;
  gTraceBuffer.SlotRec[1] = 1;
  ASSERT_EQ(common::ReadTraceHead(a, b, cc, d), 0);
  ASSERT_EQ(common::ReadTracePoints(name), 0);
  ASSERT_EQ(gTraceBuffer.TraceNpt, 3);

  gTraceBuffer.SlotRec[1] = 2;
  ASSERT_EQ(common::ReadTraceHead(a, b, cc, d), 0);
  EXPECT_NE(common::ReadTracePoints(name), 0) << c.what;
  // The read clears the point count on failure, so a caller cannot take the three points still in
  // the buffer from the good trace for the bad block's.
  EXPECT_EQ(gTraceBuffer.TraceNpt, 0) << c.what;  // not the previous trace's points
  EXPECT_TRUE(logHas("box SYSTEM Error | ")) << c.what;

  // The good trace is still read after the bad one.
  gTraceBuffer.SlotRec[1] = 1;
  ASSERT_EQ(common::ReadTraceHead(a, b, cc, d), 0);
  EXPECT_EQ(common::ReadTracePoints(name), 0);
  EXPECT_EQ(gTraceBuffer.TraceNpt, 3);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceFileBadBlock,
    ::testing::Values(BadBlock{"negative count", 10, 15, -1, 15},
                      BadBlock{"count above 20000", 10, 10 + 20001 + 5, 20001, 10 + 20001 + 5},
                      BadBlock{"count not matching the range", 10, 17, 5, 17},
                      BadBlock{"range beyond the file", 10, 30, 15, 16},
                      BadBlock{"first record below 1", 0, 5, 0, 15},
                      BadBlock{"last record before first", 10, 8, 0, 15}));

// Blocks of every size are read whole, across the reader's runs of records; a block file cut
// short after the pair was opened (its count taken before the cut) gives the points before the
// cut, then the read error of the first missing point.
struct BlockRead {
  const char* what;
  int npt;
  // Bytes kept after FIRST's seven records, so (6 + n) * 16 keeps BIG's header and its first n
  // points whole.
  long long keptBytes;  // of the block file; -1 all of it
  int status, readNpt;
};
class TraceFileBlockRead : public TraceFile, public ::testing::WithParamInterface<BlockRead> {};

TEST_P(TraceFileBlockRead, PointsAsStoredUpToTheFirstMissingRecord) {
  const BlockRead& c = GetParam();
  std::vector<std::pair<double, double>> pts;
  for (int k = 1; k <= c.npt; ++k) pts.push_back({1000 + k * 0.5, 2000 - k * 0.25});
  // A short trace first, so that the block under test does not start at record 1.
  Bytes dir = entry("FIRST", 1000, 1001, 2000, 2001, 1, 7, 1, 7);
  append(dir, entry("BIG", 1000, 1000 + c.npt, 2000 - c.npt, 2000, 8, 8 + c.npt + 5, 8, 8 + c.npt + 5));
  writeBytes("VK6X0001.TR1", dir);
  Bytes blk = block("FIRST", 1, {{1000, 2000}});
  append(blk, block("BIG", c.npt, pts, {"CREST", "B", "C", "D"}));
  writeBytes("VK6X0001.TR2", blk);
  ASSERT_EQ(common::OPNFIL(kStem, 0, "TR"), 0);
  // The cut comes after OPNFIL, so the pair's record count was taken from the full file and the
  // read only meets the short file when it reaches it.
  if (c.keptBytes >= 0) std::filesystem::resize_file("VK6X0001.TR2", std::uintmax_t(7 * 16 + c.keptBytes));

  float a, b, cc, d;
  rt::Text<16> name;
  gTraceBuffer.SlotRec[1] = 2;
  ASSERT_EQ(common::ReadTraceHead(a, b, cc, d), 0);
  EXPECT_EQ(common::ReadTracePoints(name), c.status) << c.what;
  EXPECT_EQ(name, rt::Text<16>("BIG")) << c.what;
  EXPECT_EQ(gTraceBuffer.TraceType, rt::Text<16>("CREST")) << c.what;
  EXPECT_EQ(gTraceBuffer.TraceAttr4, rt::Text<16>("D")) << c.what;
  ASSERT_EQ(gTraceBuffer.TraceNpt, c.readNpt) << c.what;
  for (int i = 1; i <= c.readNpt; ++i) {
    // Points were stored as 1000 + k/2 and 2000 - k/4 in world terms; less the origin they read
    // back as k/2 and -k/4.
    ASSERT_EQ(gTraceBuffer.TraceX[std::size_t(i)], float(i * 0.5)) << c.what << " point " << i;
    ASSERT_EQ(gTraceBuffer.TraceY[std::size_t(i)], float(-i * 0.25)) << c.what << " point " << i;
  }
  EXPECT_EQ(logHas("READ ERROR 602: Read X/Y Trace"), c.status != 0) << c.what;
}
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceFileBlockRead,
    ::testing::Values(BlockRead{"three points", 3, -1, 0, 3},
                      BlockRead{"a block longer than one run", 9000, -1, 0, 9000},
                      BlockRead{"the largest block", common::kMaxTracePoints, -1, 0, common::kMaxTracePoints},
                      BlockRead{"cut after point 4500", 9000, (6 + 4500) * 16, common::kTraceReadError, 4500},
                      BlockRead{"cut inside point 4091", 9000, (6 + 4090) * 16 + 9, common::kTraceReadError, 4090},
                      BlockRead{"cut after the attributes", 50, 6 * 16, common::kTraceReadError, 0}));

// A point's coordinates are map coordinates (the world less the origin) that a float holds; any
// other value, in X or in Y, at any point of a block, makes the block damage, and none of its
// points are taken. A location's points after its first are not shifted.
TEST_F(TraceFile, APointNoMapCoordinateHoldsIsABadBlock) {
  // big is the largest float; 1000 + big, read back less the origin, is big and fits a float,
  // while 1000 + 2 * big leaves a value no float holds.
  const double big = std::numeric_limits<float>::max(), inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    int at;  // the point (1-based) of eight that takes the value
    double x, y;
    bool location, bad;
  } cases[] = {
      {"the largest map X", 3, 1000 + big, 2000, false, false},
      {"the largest negative map Y", 8, 1000, 2000 - big, false, false},
      {"an X past it", 1, 1000 + 2 * big, 2000, false, true},
      {"a Y past it, at the last point", 8, 1000, 2000 - 2 * big, false, true},
      {"an infinite X", 5, inf, 2000, false, true},
      {"a NaN Y", 2, 1000, nan, false, true},
      {"a NaN X of a location's first point", 1, nan, 2000, true, true},
      {"a location's unshifted point at the largest float", 4, big, big, true, false},
      {"past it", 4, 2 * big, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::closeAllUnits();
    kit::record::reset();
    std::vector<std::pair<double, double>> pts;
    // Every point but the one under test is an ordinary point, so any failure comes from that
    // point alone.
    for (int k = 1; k <= 8; ++k) pts.push_back(k == c.at ? std::pair{c.x, c.y} : std::pair{1000.0 + k, 2000.0 - k});
    const std::string_view name = c.location ? common::kLocationMark.view() : std::string_view("1250");
    // Eight points take records 1..14 with the six header records.
    writeBytes("VK6X0001.TR1", entry(name, 1000, 1008, 1992, 2000, 1, 14, 1, 14));
    writeBytes("VK6X0001.TR2", block("1250", 8, pts));
    ASSERT_EQ(common::OPNFIL(kStem, 0, "TR"), 0);
    float a, b, cc, d;
    rt::Text<16> block;
    gTraceBuffer.SlotRec[1] = 1;
    ASSERT_EQ(common::ReadTraceHead(a, b, cc, d), 0);
    EXPECT_EQ(common::ReadTracePoints(block), c.bad ? common::kTraceBadBlock : 0);
    EXPECT_EQ(logHas("TR1/TR2 FILE READ ERROR 604: Bad Block"), c.bad);
    if (c.bad) {
      EXPECT_EQ(gTraceBuffer.TraceNpt, 0);
      continue;
    }
    ASSERT_EQ(gTraceBuffer.TraceNpt, 8);
    for (int k = 1; k <= 8; ++k) {
      // A location's points after the first are read as stored, so big itself fits there, while 2
      // * big does not.
      const bool shifted = !c.location || k == 1;
      const auto [x, y] = pts[std::size_t(k - 1)];
      EXPECT_EQ(gTraceBuffer.TraceX[std::size_t(k)], float(shifted ? x - 1000 : x)) << k;
      EXPECT_EQ(gTraceBuffer.TraceY[std::size_t(k)], float(shifted ? y - 2000 : y)) << k;
    }
  }
}

TEST_F(TraceFile, FailedOpenLeavesTheSlotUnusable) {
  writeBytes("VK6X0001.TR1", entry("ONE", 0, 0, 0, 0, 1, 6, 1, 6));  // no block file
  gTraceBuffer.SlotCount[1] = 5;
  gTraceBuffer.TR2Count[1] = 50;
  // The TR1 file exists but TR2 does not, so the open fails after the slot's counts were set; they
  // are zeroed so that no later read uses them.
  EXPECT_EQ(common::OPNFIL(kStem, 0, "TR"), common::kTraceOpenFailed);
  EXPECT_EQ(gTraceBuffer.SlotCount[1], 0);
  EXPECT_EQ(gTraceBuffer.TR2Count[1], 0);
  EXPECT_TRUE(logHas("box OPNFIL ERROR AT 8100.2 | ERROR: VK6X0001.TR2 could not be opened (No such file or directory) | 1"));
  EXPECT_FALSE(rt::unitOpen(2));
}

TEST_F(TraceFile, WaitingOpenOfAMissingPairGivesUp) {
  // Mode 2 does not create a missing pair; it reports the TR1 file and leaves no file behind.
  EXPECT_EQ(common::OPNFIL(kStem, 2, "TR"), common::kTraceOpenFailed);
  EXPECT_TRUE(logHas("box OPNFIL ERROR AT 7000.1 | ERROR: VK6X0001.TR1 could not be opened (No such file or directory) | 1"));
  EXPECT_FALSE(fs::exists("VK6X0001.TR1"));
}

TEST_F(TraceFile, WriteErrorsAreReported) {
  ASSERT_EQ(common::OPNFIL(kStem, 0, "TR"), 0);
  setTrace("1250", {{1, 2}, {3, 4}});
  {
    const vt_test::DiskFullAt full(0);
    EXPECT_EQ(appendTrace(), common::kTraceWriteError);
  }
  EXPECT_TRUE(logHas("box SYSTEM Error |  TR1/TR2 FILE WRITE ERROR"));
}

TEST_F(TraceFile, OverfullTraceIsRefused) {
  ASSERT_EQ(common::OPNFIL(kStem, 1, "TR"), 0);
  gTraceBuffer.TraceName = "BIG";
  gTraceBuffer.TraceNpt = common::kMaxTracePoints + 1;
  gTraceBuffer.SlotRec[1] = 1;
  EXPECT_NE(common::WriteTrace(), 0);
  EXPECT_EQ(fs::file_size("VK6X0001.TR2"), 0u);
}

TEST(TraceNames, StemsAndExtensions) {
  EXPECT_EQ(common::MapFileStem(7), "VK6X0007");
  EXPECT_EQ(common::MapFileStem(1234), "VK6X1234");
  // StemExt keeps the stem up to its first dot or blank: "TILK.OLD" gives "TILK" and "AB CD" gives
  // "AB", then adds a dot and the three given characters.
  EXPECT_EQ(common::StemExt("TILK", 'T', 'R', '1'), "TILK.TR1");
  EXPECT_EQ(common::StemExt("TILK.OLD", 'T', 'U', '2'), "TILK.TU2");
  EXPECT_EQ(common::StemExt("AB CD", 'T', 'R', '1'), "AB.TR1");
  EXPECT_EQ(common::StemExt("ABCDEFGHIJK", 'T', 'R', '1'), "ABCDEFGHIJK.TR1");
  // An eleven-character stem plus a dot and three characters is 15, so the name still fits.
  EXPECT_EQ(common::StemExt("ABCDEFGHIJK", 'T', 'R', '1').len(), 15u);
  EXPECT_EQ(common::TmpFileName("VK6X0003"), "VK6X0003.TMP");
  rt::Text<12> code{"UNCHANGED"};
  // With 1 the code name is left as it was; with 2 it is built from "VKCOD", the stem and the
  // extension.
  common::CodeFileName("ABC", "DAT", 1, code);
  EXPECT_EQ(code, "UNCHANGED");
  common::CodeFileName("ABC", "DAT", 2, code);
  EXPECT_EQ(code, "VKCODABC.DAT");
}

TEST(TraceNamesDeathTest, StemOfTwelveCharactersStops) {
  // A twelve-character stem makes the name too long, and StemExt ends the process with code 1
  // rather than cut it.
  EXPECT_EXIT(common::StemExt("ABCDEFGHIJKL", 'T', 'R', '1'), ::testing::ExitedWithCode(1), "");
}

TEST_F(TraceFile, FreeUnitSkipsOpenUnits) {
  ASSERT_EQ(rt::openUnit(40, "A.TXT", rt::FileStatus::Unknown), rt::kOk);
  ASSERT_EQ(rt::openUnit(41, "B.TXT", rt::FileStatus::Unknown), rt::kOk);
  // Units 40 and 41 are open, so the search from 40 gives 42; from 10, a free unit, it gives 10.
  EXPECT_EQ(common::FreeUnit(40), 42);
  EXPECT_EQ(common::FreeUnit(10), 10);
  EXPECT_EQ(common::FileExists("A.TXT"), 1);
  // FileExists returns 1 for a file that exists and 2 for one that does not.
  EXPECT_EQ(common::FileExists("C.TXT"), 2);
  rt::closeUnit(40);
  common::DelFile("A.TXT");
  EXPECT_EQ(common::FileExists("A.TXT"), 2);
}

TEST_F(TraceFile, ExistingPairFoundCaseBlind) {
  writeTenRecordPair();
  fs::rename("VK6X0001.TR1", "vk6x0001.tr1");
  fs::rename("VK6X0001.TR2", "Vk6x0001.Tr2");
  ASSERT_EQ(common::OPNFIL(kStem, 0, "TR"), 0);
  EXPECT_EQ(gTraceBuffer.SlotCount[1], 1);
  EXPECT_EQ(gTraceBuffer.TR2Count[1], 10);
  // The pair is opened under the names it has; no upper-case copy or rename is made.
  EXPECT_FALSE(fs::exists("VK6X0001.TR1"));
}

}  // namespace
