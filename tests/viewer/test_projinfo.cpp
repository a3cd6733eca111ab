// The viewer's project information: its own reader hands the stored values on uncorrected and
// silently, converts an older binary file with its own flag, and creates a missing file.
#include "viewer/projinfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/projectinfo.h"
#include "kit/os.h"
#include "kit/record.h"
#include "runtime/codec.h"
#include "testfiles.h"
#include "tests/viewer/viewerfixture.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

using vt_test::writeFile;

class ViewerProjInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::record::reset();
    viewertest::enterTestFolder(dir_, old_);
    common::gProjectInfo = {};
  }
  void TearDown() override { fs::current_path(old_); }

  // Writes a PROJINFO.DAT of the default block with changes.
  template <class F>
  void writeProject(F change) {
    common::ProjectInfo p;
    common::DefaultProjInfo(p);
    change(p);
    std::string text;
    for (const auto& l : common::ProjInfoLines(p)) text += l + "\n";
    writeFile("PROJINFO.DAT", text);
  }
  common::ProjectInfo get(rt::Text<64>& title) {
    common::ProjectInfo v;
    title = "NP";
    viewer::GETPROJINFO(title, v);
    return v;
  }

  fs::path dir_, old_;
};

TEST_F(ViewerProjInfo, StoredValuesPassUncorrected) {
  writeProject([](common::ProjectInfo& p) {
    p.PROJTITLE = "Demo pit";
    p.XORIG = 1000.5;
    p.ROTATION = 30;
    p.NX = 40;
    p.DZ = 12.5f;
    p.UNITS = "METERS";
    p.IDX1 = 0;      // the converter would take 1
    p.IPAR4 = 25;    // the converter would take 10
    p.SAMPFLAG = 1;  // no sample data base here: the converter would clear it
  });
  rt::Text<64> title;
  common::ProjectInfo v = get(title);
  EXPECT_EQ(title, "Demo pit");
  EXPECT_EQ(v.XORIG, 1000.5);
  EXPECT_EQ(v.ROTATION, 30);
  EXPECT_EQ(v.NX, 40);
  EXPECT_EQ(v.DZ, 12.5f);
  EXPECT_EQ(v.UNITS, "METERS");
  EXPECT_EQ(v.IDX1, 0);
  EXPECT_EQ(v.IPAR4, 25);
  EXPECT_EQ(v.SAMPFLAG, 1);
  EXPECT_EQ(lines("PROJINFO.DAT")[106].substr(0, 9), "        1");  // not rewritten
  // A second call reads the file again and gives the same values.
  common::ProjectInfo again = get(title);
  EXPECT_EQ(again.IPAR4, 25);
  EXPECT_EQ(title, "Demo pit");
}

TEST_F(ViewerProjInfo, ShortFileIsReadSilently) {
  writeFile("PROJINFO.DAT", " Short project\n       1.0000       2.0000\n");
  rt::Text<64> title;
  common::ProjectInfo v = get(title);
  EXPECT_EQ(title, "Short project");
  EXPECT_EQ(v.XORIG, 1.0);
  EXPECT_EQ(v.YORIG, 2.0);
  for (const auto& l : kit::record::log()) EXPECT_EQ(l.rfind("box", 0), std::string::npos) << l;
}

TEST_F(ViewerProjInfo, MissingFileIsCreatedWithDefaults) {
  rt::Text<64> title;
  common::ProjectInfo v = get(title);
  EXPECT_EQ(v.UNITS, "FEET");
  EXPECT_EQ(v.DX, 20.0f);
  ASSERT_GT(kit::fileSize("PROJINFO.DAT"), 0);
  auto l = lines("PROJINFO.DAT");
  ASSERT_GE(l.size(), 711u);
  EXPECT_EQ(l[4], " FEET  ");
}

TEST_F(ViewerProjInfo, OldFileIsConvertedWithTheViewersFlag) {
  std::vector<std::uint8_t> rec(4 + common::kOldProjInfoBytes + 4, 0);
  rt::putI4(rec.data(), 0, int(common::kOldProjInfoBytes));
  std::uint8_t* r = rec.data() + 4;
  rt::putText(r, 0, 64, "Old project");
  rt::putR4(r, 64, 250.0f);
  rt::putI4(r, 80, 7);
  rt::putText(r, 104, 6, "FEET");
  rt::putI4(rec.data(), 4 + common::kOldProjInfoBytes, int(common::kOldProjInfoBytes));
  writeFile("PROJINFO", std::string(rec.begin(), rec.end()));
  rt::Text<64> title;
  common::ProjectInfo v = get(title);
  EXPECT_EQ(title, "Old project");
  EXPECT_EQ(v.XORIG, 250.0);
  EXPECT_EQ(v.NX, 7);
  EXPECT_EQ(v.IPAR2, 1);
  EXPECT_TRUE(fs::exists("PROJINFO.V40"));
  EXPECT_FALSE(fs::exists("PROJINFO"));
  // Line 3: NX NY NZ IPAR1 IPAR2 ... in eight columns each after the leading blank.
  auto l = lines("PROJINFO.DAT");
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(l[2].substr(1 + 4 * 8, 8), "       1");
}

}  // namespace
