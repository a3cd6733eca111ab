// The tie line database: opening and counting, the record layout byte for byte, appends,
// deletes and the duplicate scan, on sound and on damaged files.
#include "editing/tiedb.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

#include "runtime/units.h"
#include "testfiles.h"
#include "tie_fixture.h"

namespace {

using namespace tietest;
using editing::gTieRecord;

const char* const kFile = "JQTIELINE.DAT";

Tie tieNo(int i) {
  Tie t;
  t.first = 10 + i;
  t.second = 20 + i;
  t.xyz = {1000.0 + i, 2000.5, 300.25, 1050.0, 2000.5 + i, 310.0, 0, 0, 0};
  return t;
}
std::vector<Bytes> threeTies() { return {tieNo(1).bytes(), tieNo(2).bytes(), tieNo(3).bytes()}; }

using TieDb = TieTest;

// What a file holds before the open, the count it gives, and where the next append lands.
struct OpenCase {
  const char* what;
  const char* name;  // file name on disk ("" none)
  Bytes content;
  int count;
  std::vector<std::string> boxes;
};

TEST_F(TieDb, OpenCountsWholeRecordsAndTheNextAppendFollowsThem) {
  Bytes partial = concat(threeTies());
  partial.resize(partial.size() + 50, 0xAB);  // a write cut short
  const std::vector<OpenCase> cases = {
      {"no file", "", {}, 0, {}},
      {"empty file", kFile, {}, 0, {}},
      {"three records", kFile, concat(threeTies()), 3, {}},
      {"found case-blind", "jqTieLine.dat", concat(threeTies()), 3, {}},
      {"partial last record", kFile, partial, 3, {"ERROR: Cannot read current line record"}},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (*c.name) writeBytes(c.name, c.content);
    ASSERT_EQ(editing::OpenTieDB(kUnit), 0);
    EXPECT_EQ(gTieRecord.TieCount, c.count);
    EXPECT_EQ(errorBoxes(), c.boxes);
    const fs::path onDisk = *c.name ? c.name : kFile;
    ASSERT_TRUE(fs::exists(onDisk));
    Tie fresh = tieNo(9);
    gTieRecord.Line = editing::TieLineRecord::read(fresh.bytes().data());
    ASSERT_EQ(editing::AppendTie(kUnit), 0);
    EXPECT_EQ(gTieRecord.TieCount, c.count + 1);
    const Bytes after = fileBytes(onDisk);
    EXPECT_EQ(after.size(), std::size_t(c.count + 1) * 144);
    for (int k = 1; k <= c.count; ++k) EXPECT_EQ(recordOf(after, k), recordOf(c.content, k)) << "record " << k;
    EXPECT_EQ(recordOf(after, c.count + 1), fresh.bytes());
    TearDown();
  }
}

TEST_F(TieDb, AFolderInPlaceOfTheFileCannotBeOpened) {
  fs::create_directory(kFile);
  EXPECT_EQ(editing::OpenTieDB(kUnit), 1);
  EXPECT_EQ(errorBoxes(), std::vector<std::string>{"ERROR: Cannot open tie line database"});
  EXPECT_FALSE(rt::unitOpen(kUnit));
}

// Every byte of a record differs from its neighbours; a read and an append give it back unchanged,
// and each field is read from its own offset.
TEST_F(TieDb, RecordRoundTripsByteForByte) {
  Bytes pattern(144);
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = std::uint8_t(i * 7 + 3);
  Tie known = tieNo(5);
  known.set = -7;
  known.name = "NORTH TIE 12345X";
  known.kind = 0;
  known.xyz = {1.5, -2.25, 3e9, 4, 5, 6, 7, 8, -9.125};
  known.capSize = 80;
  known.capOffset = -12.5f;
  known.spare = "spare text kept as it was stored";
  writeBytes(kFile, concat({known.bytes(), pattern}));
  ASSERT_EQ(editing::OpenTieDB(kUnit), 0);

  gTieRecord.TieCurrent = 1;
  ASSERT_EQ(editing::ReadTie(kUnit), 0);
  const editing::TieLineRecord& r = gTieRecord.Line;
  EXPECT_EQ(r.TieSet, -7);
  EXPECT_EQ(r.TieName.view(), "NORTH TIE 12345X");
  EXPECT_EQ(r.Kind, 0);
  EXPECT_EQ(r.FirstMap, 15);
  EXPECT_EQ(r.SecondMap, 25);
  EXPECT_EQ(r.Point1, (std::array<double, 3>{1.5, -2.25, 3e9}));
  EXPECT_EQ(r.Point2, (std::array<double, 3>{4, 5, 6}));
  EXPECT_EQ(r.Point3, (std::array<double, 3>{7, 8, -9.125}));
  EXPECT_EQ(r.CapSize, 80);
  EXPECT_EQ(r.CapOffset, -12.5f);
  EXPECT_EQ(r.Spare.view(), "spare text kept as it was stored");

  gTieRecord.TieCurrent = 2;
  ASSERT_EQ(editing::ReadTie(kUnit), 0);
  ASSERT_EQ(editing::AppendTie(kUnit), 0);
  EXPECT_EQ(recordOf(fileBytes(kFile), 3), pattern);
  EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(TieDb, DefaultRecordAppended) {
  gTieRecord.Line = editing::TieLineRecord::read(tieNo(4).bytes().data());
  ASSERT_EQ(editing::OpenTieDB(kUnit), 0);
  editing::DefaultTie();
  ASSERT_EQ(editing::AppendTie(kUnit), 0);
  Tie want;
  want.set = 0;
  want.name = "";
  want.kind = 1;
  EXPECT_EQ(fileBytes(kFile), want.bytes());  // maps and points 0, size 100, offset 0, 32 blanks
}

TEST_F(TieDb, DeleteRewritesOnlyTheKind) {
  writeBytes(kFile, concat(threeTies()));
  ASSERT_EQ(editing::OpenTieDB(kUnit), 0);
  gTieRecord.TieCurrent = 2;
  ASSERT_EQ(editing::DeleteTie(kUnit), 0);
  Bytes want = concat(threeTies());
  for (std::size_t i = 144 + 20; i < 144 + 24; ++i) want[i] = 0xFF;
  EXPECT_EQ(fileBytes(kFile), want);
  EXPECT_EQ(gTieRecord.Line.Kind, editing::kTieDeleted);
  EXPECT_EQ(gTieRecord.Line.FirstMap, 12);
  EXPECT_EQ(gTieRecord.TieCount, 3);

  // Record numbers outside the file: "no such record", nothing written and nothing shown.
  for (int k : {0, -1, 4, 1000}) {
    gTieRecord.TieCurrent = k;
    EXPECT_EQ(editing::DeleteTie(kUnit), -1) << k;
    EXPECT_EQ(editing::ReadTie(kUnit), -1) << k;
  }
  EXPECT_EQ(fileBytes(kFile), want);
  EXPECT_TRUE(errorBoxes().empty());
}

TEST_F(TieDb, PartialRecordIsNeitherReadNorDeleted) {
  Bytes file = concat(threeTies());
  file.resize(file.size() + 100, 0x11);
  writeBytes(kFile, file);
  ASSERT_EQ(editing::OpenTieDB(kUnit), 0);
  kit::record::takeLog();
  gTieRecord.TieCurrent = 4;
  EXPECT_EQ(editing::ReadTie(kUnit), 1);
  EXPECT_EQ(editing::DeleteTie(kUnit), 1);
  EXPECT_EQ(errorBoxes(), std::vector<std::string>(2, "ERROR: Cannot read current line record"));
  EXPECT_EQ(fileBytes(kFile), file);
}

TEST_F(TieDb, FailedDeleteIsReported) {
  writeBytes(kFile, concat(threeTies()));
  ASSERT_EQ(editing::OpenTieDB(kUnit), 0);
  gTieRecord.TieCurrent = 1;
  {
    const vt_test::DiskFullAt full(0);  // reads go on, every write fails
    EXPECT_EQ(editing::DeleteTie(kUnit), 1);
  }
  EXPECT_EQ(errorBoxes(), std::vector<std::string>{"ERROR: Cannot update tieline record to delete"});
  rt::closeUnit(kUnit);
  EXPECT_EQ(fileBytes(kFile), concat(threeTies()));
}

// A failed append leaves the count as it was: the next append takes the same record number,
// so no zero-filled record (a cap of tie set 0 at the origin) is left behind.
TEST_F(TieDb, FailedAppendKeepsTheCount) {
  {
    SCOPED_TRACE("a disk that takes no byte");
    writeBytes(kFile, {});
    ASSERT_EQ(editing::OpenTieDB(kUnit), 0);
    {
      const vt_test::DiskFullAt full(0);
      EXPECT_EQ(editing::AppendTie(kUnit), 1);
    }
    EXPECT_EQ(gTieRecord.TieCount, 0);
    EXPECT_EQ(errorBoxes(), std::vector<std::string>{"ERROR: Cannot append tie line record"});
  }
  {
    SCOPED_TRACE("file size limit reached");
    TearDown();
    SetUp();
    writeBytes(kFile, concat(threeTies()));
    ASSERT_EQ(editing::OpenTieDB(kUnit), 0);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 3 * 144 + 100;  // the record is cut part-way
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    gTieRecord.Line = editing::TieLineRecord::read(tieNo(4).bytes().data());
    const int failed = editing::AppendTie(kUnit);
    const int countAfterFailure = gTieRecord.TieCount;
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(countAfterFailure, 3);
    // No partial record is left for the next start to report.
    EXPECT_EQ(fileBytes(kFile), concat(threeTies()));
    gTieRecord.Line = editing::TieLineRecord::read(tieNo(5).bytes().data());
    ASSERT_EQ(editing::AppendTie(kUnit), 0);
    EXPECT_EQ(gTieRecord.TieCount, 4);
    rt::closeUnit(kUnit);
    std::vector<Bytes> want = threeTies();
    want.push_back(tieNo(5).bytes());
    EXPECT_EQ(fileBytes(kFile), concat(want));
  }
}

TEST_F(TieDb, CapLabels) {
  struct Case {
    float offset;
    int percent;
    const char* label;
  } cases[] = {
      {0.0f, 80, "No Offset"},
      {-0.0f, 80, "No Offset"},
      {-12.5f, 80, "B/12.5/80%"},
      {250.0f, 100, "F/250.0/100%"},
      {0.04f, 1, "F/0.0/1%"},
      {-1000.0f, 5, "B/1000.0/5%"},
      {-123456.0f, 100, "B/123456.0/100%"},
      {7654321.0f, 100, "F/7654321.0/100%"},  // cut to 16 characters
      {7654321.0f, 1000, "F/7654321.0/***%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(editing::TieCapLabel(c.offset, c.percent).view(), rt::Text<16>(c.label).view())
        << c.offset << " " << c.percent;
  }
}

// The shutdown scan: of records equal in their first 104 bytes, all but the last are deleted.
struct ScanCase {
  const char* what;
  std::vector<Bytes> records;
  std::vector<int> kinds;  // after the scan
};

std::vector<ScanCase> scanCases() {
  const Bytes a = tieNo(1).bytes(), b = tieNo(2).bytes();
  Tie aDeleted = tieNo(1);
  aDeleted.kind = -1;
  Tie aOtherCap = tieNo(1);  // equal up to point 3: cap size, offset and the blank part differ
  aOtherCap.capSize = 50;
  aOtherCap.capOffset = 3;
  aOtherCap.spare = "x";
  Bytes aLastBitOfPoint3 = a;
  aLastBitOfPoint3[103] ^= 1;
  Tie cap = tieNo(1);
  cap.kind = 0;
  return {
      {"two equal", {a, b, a}, {-1, 1, 1}},
      {"three equal", {a, a, b, a}, {-1, -1, 1, 1}},
      {"deleted one left aside", {a, aDeleted.bytes(), b}, {1, -1, 1}},
      {"equal to a deleted one only", {aDeleted.bytes(), a}, {-1, 1}},
      {"beyond the key bytes", {a, aOtherCap.bytes()}, {-1, 1}},
      {"last key byte differs", {a, aLastBitOfPoint3}, {1, 1}},
      {"kind differs", {a, cap.bytes()}, {1, 0}},
      {"single record", {a}, {1}},
  };
}

TEST_F(TieDb, DuplicateScanKeepsTheLastOfEqualRecords) {
  for (const ScanCase& c : scanCases()) {
    SCOPED_TRACE(c.what);
    SetUp();
    writeBytes(kFile, concat(c.records));
    ASSERT_EQ(editing::OpenTieDB(kUnit), 0);
    int expectMarked = 0;
    for (std::size_t k = 0; k < c.kinds.size(); ++k) expectMarked += c.kinds[k] == -1 && kindOf(c.records[k]) != -1;
    EXPECT_EQ(editing::MarkDuplicateTies(kUnit), expectMarked);
    rt::closeUnit(kUnit);
    const Bytes after = fileBytes(kFile);
    ASSERT_EQ(after.size(), c.records.size() * 144);
    for (std::size_t k = 0; k < c.records.size(); ++k) {
      Bytes rec = recordOf(after, int(k + 1));
      EXPECT_EQ(kindOf(rec), c.kinds[k]) << "record " << k + 1;
      // Nothing but the kind changes.
      Bytes was = c.records[k];
      for (std::size_t i = 20; i < 24; ++i) rec[i] = was[i] = 0;
      EXPECT_EQ(rec, was) << "record " << k + 1;
    }
    EXPECT_TRUE(errorBoxes().empty());
    TearDown();
  }
}

// Records appended in the run take part in the scan.
TEST_F(TieDb, DuplicateScanSeesTheRunsAppends) {
  writeBytes(kFile, concat(threeTies()));
  ASSERT_EQ(editing::OpenTieDB(kUnit), 0);
  gTieRecord.Line = editing::TieLineRecord::read(tieNo(2).bytes().data());
  ASSERT_EQ(editing::AppendTie(kUnit), 0);
  ASSERT_EQ(editing::AppendTie(kUnit), 0);
  EXPECT_EQ(editing::MarkDuplicateTies(kUnit), 2);
  const Bytes after = fileBytes(kFile);
  std::vector<int> kinds;
  for (int k = 1; k <= 5; ++k) kinds.push_back(kindOf(recordOf(after, k)));
  EXPECT_EQ(kinds, (std::vector<int>{1, -1, 1, -1, 1}));
}

}  // namespace
