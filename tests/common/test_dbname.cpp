/*
 * Tests naming database files from a type and three numbers. It also covers deriving their
 * expected byte size from the grid in gDbGrid, and checking, replacing, opening, measuring and
 * deleting such files. File tests run in a fresh folder of their own, with the box dialogs loaded
 * from the source tree. Four error-box answers are queued in advance, and the error boxes shown
 * are counted from the record log.
 */
#include "common/dbname.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kit/record.h"
#include "kit/resources.h"
#include "runtime/paths.h"
#include "runtime/units.h"

namespace {

namespace fs = std::filesystem;

// Each test runs in its own empty folder, with the box dialogs registered and every error box of
// the routines answered by the playback.
class DbFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Resources stay registered across tests, so the box dialogs are added only on the first
    // SetUp.
    static bool loaded = false;
    if (!loaded) {
      loaded = true;
      const char* src = std::getenv("VT_SOURCE_DIR");
      std::ifstream in(std::string(src ? src : ".") + "/resources/common/boxes.txt");
      std::stringstream text;
      text << in.rdbuf();
      ASSERT_TRUE(kit::addResources(text.str(), "boxes.txt"));
    }
    kit::record::reset();
    const char* w = std::getenv("VT_TEST_WORK");
    // The folder is named after the test, under VT_TEST_WORK or else the current folder. It is
    // emptied first so files from an earlier run cannot change the sizes checked.
    dir_ = fs::path(w ? w : fs::current_path().string()) /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
    // With this 10 by 20 by 5 grid a type 3 file must hold 4000 bytes.
    common::gDbGrid = {10, 20, 5, 0, 0};
    // Each push answers one error box with button 1, enough for the most boxes any test here
    // shows.
    kit::record::playback("push 10520 1\npush 10520 1\npush 10520 1\npush 10520 1\n");
  }
  void TearDown() override { fs::current_path(old_); }
  static void makeFile(const std::string& name, std::size_t bytes) {
    std::ofstream(name, std::ios::binary) << std::string(bytes, 'x');
  }
  static std::size_t boxes() {
    std::size_t n = 0;
    for (const std::string& l : kit::record::log()) n += l == "dialog show 10520";
    return n;
  }
  fs::path dir_, old_;
};

struct NameCase {
  int type, a, b, c;
  const char* before;
  const char* name;
};

TEST(DbName, NamesByType) {
  // Type 4 with 3 keeps the name it was given, while type 9 replaces X9999999 wholly with X203. An
  // out-of-range field, such as 11 for type 5 (10 gives G000), returns false and leaves the name
  // unchanged.
  const NameCase cases[] = {
      {1, 1, 0, 0, "", "SHED"},      {1, 2, 5, 0, "", "SAMP"},      {1, 3, 7, 0, "", "S307"},
      {2, 1, 12, 0, "", "T112"},     {3, 1, 12, 0, "", "R112"},     {4, 1, 0, 0, "", "CHED"},
      {4, 2, 0, 0, "", "COMP"},      {4, 3, 0, 0, "KEEP1234", "KEEP1234"},
      {5, 2, 7, 0, "", "G207"},      {5, 10, 0, 0, "", "G000"},     {6, 4, 90, 0, "", "P490"},
      {7, 9, 99, 0, "", "W999"},     {8, 1, 1, 1, "", "GT20"},      {12, 0, 0, 25, "", "S0025"},
      {13, 0, 0, 9999, "", "A9999"}, {15, 3, 4, 25, "", "Q3040025"}, {16, 1, 1, 0, "", "Z101"},
      {9, 2, 3, 0, "X9999999", "X203"},
  };
  for (const NameCase& c : cases) {
    rt::Text<8> name(c.before);
    ASSERT_TRUE(common::DBNAME(c.type, c.a, c.b, c.c, name)) << c.type;
    EXPECT_EQ(name.view(), rt::Text<8>(c.name).view()) << c.type << " " << c.a << " " << c.b;
  }
  rt::Text<8> keep("OLD");
  EXPECT_FALSE(common::DBNAME(5, 11, 0, 0, keep));
  EXPECT_FALSE(common::DBNAME(5, 1, 100, 0, keep));
  EXPECT_FALSE(common::DBNAME(12, 1, 1, 10000, keep));
  EXPECT_EQ(keep, "OLD");
}

TEST(DbName, ExpectedSizesAre64Bit) {
  common::gDbGrid = {10, 20, 5, 3, 2};
  // The sizes match 4 bytes per value: 10·20·5 values give 4000 for type 3, and 10·20 give 800 for
  // type 2 with true. Types without a size give -1.
  EXPECT_EQ(common::DbExpectedSize(3, false), 4000);
  EXPECT_EQ(common::DbExpectedSize(2, true), 800);
  EXPECT_EQ(common::DbExpectedSize(6, false), 4800);
  EXPECT_EQ(common::DbExpectedSize(6, true), -1);
  EXPECT_EQ(common::DbExpectedSize(12, true), -1);
  EXPECT_EQ(common::DbExpectedSize(1, false), -1);
  common::gDbGrid = {2000, 2000, 1000, 0, 0};
  // 2000·2000·1000 values of 4 bytes make 16,000,000,000 bytes, beyond 32-bit range.
  EXPECT_EQ(common::DbExpectedSize(5, false), 16000000000LL);
}

TEST_F(DbFileTest, CheckAcceptsOnlyTheExpectedSize) {
  int error = -1;
  makeFile("R112", 4000);
  // R112 is the name for type 3 with 1 and 12. Each call sets the flag: 0 for the exact size, and
  // 1 plus one error box for a short or missing file.
  common::DBCHECK(0, 3, 1, 12, 0, error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(boxes(), 0u);
  makeFile("R113", 3996);
  common::DBCHECK(0, 3, 1, 13, 0, error);
  EXPECT_EQ(error, 1);
  EXPECT_EQ(boxes(), 1u);
  common::DBCHECK(0, 3, 1, 14, 0, error);  // missing
  EXPECT_EQ(error, 1);
  EXPECT_EQ(boxes(), 2u);
}

TEST_F(DbFileTest, CheckRefusesUnknownTypeAndOpenFile) {
  int error = 0;
  common::DBCHECK(0, 1, 1, 0, 0, error);
  EXPECT_EQ(error, 1);  // a type without a size fails the check
  EXPECT_EQ(boxes(), 1u);
  makeFile("G207", 800 * 5);
  // Unit 30 holds G207 open with 4-byte records, so the check fails even though the size is right.
  ASSERT_EQ(rt::openUnit(30, "G207", rt::FileStatus::Old, rt::Access::Direct, 4), rt::kOk);
  common::DBCHECK(0, 5, 2, 7, 0, error);
  rt::closeUnit(30);
  EXPECT_EQ(error, 1);
  EXPECT_EQ(boxes(), 2u);
}

TEST_F(DbFileTest, NewFileSetsAsideAWrongSize) {
  int flag = -1;
  makeFile("R112", 3996);
  // A wrong-sized file is set aside as .BAD with its bytes, and the flag is 1. A right-sized or
  // missing file gives 0 with no box.
  common::NewDbFile(0, 3, 1, 12, 0, flag);
  EXPECT_EQ(flag, 1);
  EXPECT_FALSE(fs::exists("R112"));
  EXPECT_EQ(common::FileSize("R112.BAD"), 3996);
  EXPECT_EQ(boxes(), 1u);

  makeFile("R113", 4000);
  common::NewDbFile(0, 3, 1, 13, 0, flag);
  EXPECT_EQ(flag, 0);
  EXPECT_TRUE(fs::exists("R113"));
  EXPECT_FALSE(fs::exists("R113.BAD"));
  EXPECT_EQ(boxes(), 1u);
  common::NewDbFile(0, 3, 1, 14, 0, flag);  // missing: nothing to do
  EXPECT_EQ(flag, 0);
}

TEST_F(DbFileTest, NewFileKeepsTheOldFileWhenTheBackupFails) {
  makeFile("R112", 3996);
  fs::create_directory("R112.BAD");  // the backup copy cannot be written over a folder
  std::ofstream("R112.BAD/inside") << "x";
  int flag = 0;
  // With the backup blocked the original stays as it was, yet the flag is 1 and one box is shown.
  common::NewDbFile(0, 3, 1, 12, 0, flag);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(common::FileSize("R112"), 3996);
  EXPECT_EQ(boxes(), 1u);
}

TEST_F(DbFileTest, OpenCreatesOrKeeps) {
  // A missing file is created, while an existing 800-byte T106 is kept and gives 200 records of 4
  // bytes.
  common::OpenDbFile(31, 2, 1, 5, 0, 4);
  EXPECT_TRUE(rt::unitOpen(31));
  rt::closeUnit(31);
  EXPECT_TRUE(fs::exists("T105"));
  makeFile("T106", 800);
  common::OpenDbFile(31, 2, 1, 6, 0, 4);
  EXPECT_EQ(rt::recordCount(31), 200);
  rt::closeUnit(31);
}

TEST_F(DbFileTest, SizeAndDelete) {
  EXPECT_EQ(common::FileSize("MISSING.DAT"), -1);
  long long size = 0;
  makeFile("some.dat", 17);
  common::FileSize("SOME.DAT", size);  // case-blind
  EXPECT_EQ(size, 17);
  EXPECT_TRUE(common::DeleteOldFile("SOME.DAT"));
  EXPECT_FALSE(fs::exists("some.dat"));
  // Deleting reports success for a missing file too.
  EXPECT_TRUE(common::DeleteOldFile("MISSING.DAT"));
}

}  // namespace
