// The project information file, its older binary form, the data-base check and the settings
// folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "common/projectinfo.h"
#include "common/settings.h"
#include "datatest.h"
#include "kit/record.h"
#include "runtime/codec.h"
#include "testfiles.h"

using namespace common;
using vt_test::readFile;
using vt_test::writeFile;

namespace {

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// The lines of "PROJINFO.DAT" without their line ends; a final line end gives an empty last line
// only when the file ends in an empty line.
std::vector<std::string> datLines() {
  std::vector<std::string> out;
  std::string text = readFile("PROJINFO.DAT");
  std::size_t pos = 0;
  // Splits on '\n' and keeps any '\r'. For example, "a\n" gives {"a"} but "a\n\n" gives {"a", ""},
  // because the loop pushes a line for as long as pos is inside the text.
  while (pos < text.size()) {
    std::size_t e = text.find('\n', pos);
    if (e == std::string::npos) e = text.size();
    out.push_back(text.substr(pos, e - pos));
    pos = e + 1;
  }
  return out;
}

// A fresh folder per test, with its per-user settings inside it.
class ProjectInfoTest : public datatest::DataTest {
 protected:
  // Pointing APPDATA into the test folder (overwriting any existing value) keeps the per-user
  // settings written by the code under test inside that folder.
  void SetUp() override {
    DataTest::SetUp();
    setenv("APPDATA", (dir_ / "appdata").c_str(), 1);
    gProjectInfo = ProjectInfo{};
  }
};
using ProjInfo = ProjectInfoTest;
using SettingsFolders = ProjectInfoTest;

// Writes the ProjInfoLines output directly rather than through WriteProjInfo, so values reach the
// file exactly as given, out-of-range ones included.
void writeDat(const ProjectInfo& p) {
  std::string text;
  for (const auto& l : ProjInfoLines(p)) text += l + "\n";
  writeFile("PROJINFO.DAT", text);
}

ProjectInfo sample() {
  ProjectInfo p;
  DefaultProjInfo(p);
  p.PROJTITLE = "North Pit";
  p.XORIG = 12345.5;
  p.YORIG = -250.25;
  p.ZORIG = 1000;
  p.ROTATION = 30;
  p.NX = 120;
  p.IPAR3 = 4;
  p.IPAR4 = 5;
  p.UNITS = "METERS";
  p.N1 = 3;
  p.LIST1[0] = "AU";
  p.LIST1[2] = "CU";
  p.IDX1 = 2;
  p.N2 = 2;
  p.IDX2 = 2;
  p.ITEMATTR[7] = 42;
  p.TEXT2[99] = "last text";
  return p;
}

// Creates one-byte files under the five data-base names, so the check after reading finds each one
// present and not empty.
void makeDataBases() {
  for (const char* f : {"SAMP", "SHED", "COMP", "CHED", "DBINFO"}) writeFile(f, "x");
}

}  // namespace

// With no file present, ReadProjInfo writes the default layout. 712 entries with an empty last one
// means the text ends in an empty line. The loop checks 100 rows of six -1 fields and reports k +
// 1, the 1-based line number.
TEST_F(ProjInfo, NewFileHasTheDefaultLayout) {
  kit::record::reset();
  ReadProjInfo();
  std::vector<std::string> l = datLines();
  ASSERT_EQ(l.size(), 712u);
  EXPECT_EQ(l[711], "");
  EXPECT_EQ(l[0], " " + std::string(64, ' '));
  EXPECT_EQ(l[1], "          0.0000         0.0000         0.0000         0.0000");
  EXPECT_EQ(l[3], "         20.0000        20.0000        10.0000");
  EXPECT_EQ(l[4], " FEET  ");
  EXPECT_EQ(l[2], "        1       1       1       0       0       0       0");
  for (int k = 311; k < 411; ++k) ASSERT_EQ(l[std::size_t(k)], "    -1   -1   -1   -1   -1   -1") << k + 1;
  EXPECT_EQ(gProjectInfo.UNITS, "FEET");
  EXPECT_EQ(gProjectInfo.DZ, 10.0f);
}

TEST_F(ProjInfo, WrittenAndReadAgainGivesTheSameBlock) {
  kit::record::reset();
  makeDataBases();
  gProjectInfo = sample();
  WriteProjInfo();
  ProjectInfo before = gProjectInfo;
  gProjectInfo = ProjectInfo{};
  ReadProjInfo();
  const ProjectInfo& p = gProjectInfo;
  EXPECT_EQ(p.PROJTITLE, "North Pit");
  EXPECT_DOUBLE_EQ(p.XORIG, 12345.5);
  EXPECT_DOUBLE_EQ(p.YORIG, -250.25);
  EXPECT_EQ(p.ROTATION, 30.0f);
  EXPECT_EQ(p.NX, 120);
  EXPECT_EQ(p.UNITS, "METERS");
  EXPECT_EQ(p.LIST1[2], "CU");
  EXPECT_EQ(p.IDX1, 2);
  EXPECT_EQ(p.ITEMATTR, before.ITEMATTR);
  EXPECT_EQ(p.TEXT2[99], "last text");
}

// Each bad value is mended only in gProjectInfo. IDX2 0 and IDX3 9 (past N3 = 1) become 1, IPAR3
// -2 becomes 1 and IPAR4 25 becomes 10, while the stored bytes stay the same.
TEST_F(ProjInfo, OutOfRangeValuesAreCorrectedInMemoryOnly) {
  kit::record::reset();
  makeDataBases();
  ProjectInfo p = sample();
  p.IDX2 = 0;
  p.IDX3 = 9;  // beyond N3 = 1
  p.IPAR3 = -2;
  p.IPAR4 = 25;
  writeDat(p);
  std::string stored = readFile("PROJINFO.DAT");
  ReadProjInfo();
  EXPECT_EQ(gProjectInfo.IDX2, 1);
  EXPECT_EQ(gProjectInfo.IDX3, 1);
  EXPECT_EQ(gProjectInfo.IPAR3, 1);
  EXPECT_EQ(gProjectInfo.IPAR4, 10);
  EXPECT_EQ(readFile("PROJINFO.DAT"), stored);
}

// An empty SAMP clears only SAMPFLAG, and COMPFLAG stays 1 because its files are present. The
// rewritten file shows 0 at the start of l[106], and nothing is logged.
TEST_F(ProjInfo, IncompleteDataBaseClearsItsFlagAndRewrites) {
  kit::record::reset();
  makeDataBases();
  writeFile("SAMP", "");  // present but empty
  ProjectInfo p = sample();
  p.SAMPFLAG = 1;
  p.COMPFLAG = 1;
  writeDat(p);
  ReadProjInfo();
  EXPECT_EQ(gProjectInfo.SAMPFLAG, 0);
  EXPECT_EQ(gProjectInfo.COMPFLAG, 1);
  EXPECT_EQ(datLines()[106].substr(0, 9), "        0");
  EXPECT_TRUE(kit::record::log().empty());  // the check is quiet
}

// Only six lines, ending in CRLF, are written. The fields of those lines, the units among them,
// are kept, and an error entry is logged.
TEST_F(ProjInfo, ShortFileIsReportedAndKeepsWhatWasRead) {
  kit::record::reset();
  kit::record::setRootHidden(true);
  std::vector<std::string> l = ProjInfoLines(sample());
  std::string text;
  for (int k = 0; k < 6; ++k) text += l[std::size_t(k)] + "\r\n";
  writeFile("PROJINFO.DAT", text);
  ReadProjInfo();
  EXPECT_EQ(gProjectInfo.UNITS, "METERS");
  ASSERT_FALSE(kit::record::log().empty());
  EXPECT_NE(kit::record::log().back().find("Unexpected error reading project information file"), std::string::npos);
}

// A FIFO, or a link to a memory device, in place of the file is refused unread (a FIFO would
// keep the read waiting, /dev/zero reads without end): the box names the file and what stands
// there, and nothing is written over it.
TEST_F(ProjInfo, AFifoOrADeviceInItsPlaceIsNamedAndLeftAlone) {
  kit::record::setRootHidden(true);
  const char* kinds[] = {"", "/dev/null", "/dev/zero", "/dev/full"};  // "": a FIFO
  for (const std::string kind : kinds) {
    SCOPED_TRACE(kind.empty() ? "FIFO" : kind);
    kit::record::reset();
    ASSERT_TRUE(vt_test::placeNoFile("PROJINFO.DAT", kind));
    // By default SIGALRM ends the process after 10 s. alarm(0) cancels it once ReadProjInfo has
    // returned 2.
    alarm(10);  // a read that waits or never ends fails the test here
    EXPECT_EQ(ReadProjInfo(), 2);
    alarm(0);
    ASSERT_FALSE(kit::record::log().empty());
    EXPECT_NE(kit::record::log().back().find("Unexpected error reading project information file PROJINFO.DAT (" +
                                             vt_test::noFileText(kind) + ")"),
              std::string::npos)
        << kit::record::log().back();
    EXPECT_TRUE(vt_test::noFileLeft("PROJINFO.DAT", kind));
  }
}

TEST_F(ProjInfo, OldBinaryFileIsConvertedOnce) {
  kit::record::reset();
  // The old file is one record with its length stored as a 4-byte integer both before and after
  // it. Fields are set at fixed offsets in between, and the rest stay zero. Reading it renames the
  // file to PROJINFO.V40, writes PROJINFO.DAT and carries the values over, such as ITEMATTR[599] =
  // 599 from the 600 integers at offset 1954.
  std::vector<std::uint8_t> rec(4 + kOldProjInfoBytes + 4, 0);
  rt::putI4(rec.data(), 0, int(kOldProjInfoBytes));
  std::uint8_t* r = rec.data() + 4;
  rt::putText(r, 0, 64, "Old Project");
  rt::putR4(r, 64, 5000.5f);
  rt::putR4(r, 68, 6000.0f);
  rt::putR4(r, 72, 100.0f);
  rt::putR4(r, 76, 15.0f);
  rt::putI4(r, 80, 10);
  rt::putR4(r, 92, 25.0f);
  rt::putText(r, 104, 6, "METERS");
  rt::putI4(r, 110, 2);
  for (int k = 0; k < 100; ++k) {
    rt::putText(r, 114 + 6 * k, 6, "A" + std::to_string(k));
    rt::putText(r, 746 + 6 * k, 6, "B" + std::to_string(k));
    rt::putText(r, 1354 + 6 * k, 6, "C" + std::to_string(k));
  }
  rt::putI4(r, 730, 2);
  rt::putI4(r, 1350, 4);
  for (int k = 0; k < 600; ++k) rt::putI4(r, 1954 + 4 * std::size_t(k), k);
  rt::putI4(rec.data(), 4 + kOldProjInfoBytes, int(kOldProjInfoBytes));
  writeFile("PROJINFO", std::string(reinterpret_cast<const char*>(rec.data()), rec.size()));
  EXPECT_EQ(ReadProjInfo(), 0);
  EXPECT_FALSE(exists("PROJINFO"));
  EXPECT_TRUE(exists("PROJINFO.V40"));
  ASSERT_TRUE(exists("PROJINFO.DAT"));
  const ProjectInfo& p = gProjectInfo;
  EXPECT_EQ(p.PROJTITLE, "Old Project");
  EXPECT_DOUBLE_EQ(p.XORIG, 5000.5);
  EXPECT_EQ(p.ROTATION, 15.0f);
  EXPECT_EQ(p.DX, 25.0f);
  EXPECT_EQ(p.UNITS, "METERS");
  EXPECT_EQ(p.LIST2[99], "B99");
  EXPECT_EQ(p.LIST3[5], "C5");
  EXPECT_EQ(p.N3, 4);
  EXPECT_EQ(p.IDX1, 2);
  EXPECT_EQ(p.ITEMATTR[599], 599);
  EXPECT_TRUE(p.TEXT1[0].blank());
  std::vector<std::string> l = datLines();
  EXPECT_EQ(l[0].substr(0, 12), " Old Project");
  EXPECT_EQ(l[1].substr(0, 16), "       5000.5000");
  // A later start reads the new file and leaves the renamed one alone.
  gProjectInfo = ProjectInfo{};
  // This read takes PROJINFO.DAT, since PROJINFO no longer exists.
  ReadProjInfo();
  EXPECT_EQ(gProjectInfo.PROJTITLE, "Old Project");
}

TEST_F(ProjInfo, UnreadableOldFileIsReportedAndEndsTheRun) {
  kit::record::setRootHidden(true);
  writeFile("PROJINFO", std::string(40, '\0'));  // far shorter than its record
  // Forty zero bytes cannot hold the record, so the read returns 1 and logs the error. PROJINFO is
  // left in place and PROJINFO.DAT is not made.
  EXPECT_EQ(ReadProjInfo(), 1);
  ASSERT_FALSE(kit::record::log().empty());
  EXPECT_NE(kit::record::log().back().find("Unexpected error reading project information file"), std::string::npos);
  EXPECT_TRUE(exists("PROJINFO"));  // left as it was, nothing written
  EXPECT_FALSE(exists("PROJINFO.DAT"));
}

// Only COMP, CHED and DBINFO exist. For kind 1, a flag of -1 or 0 ends at 1, with a box only when
// it started at 0. Kind 4 with 0 and kind 2 with 5 both end at 0 without a box.
TEST_F(ProjInfo, DataBaseCheckReportsUnlessQuiet) {
  kit::record::reset();
  kit::record::setRootHidden(true);
  writeFile("COMP", "x");
  writeFile("CHED", "x");
  writeFile("DBINFO", "x");
  struct Case {
    int kind, flagIn, flagOut;
    bool shown;
  } cases[] = {{1, -1, 1, false}, {1, 0, 1, true}, {4, 0, 0, false}, {2, 5, 0, false}};
  for (const auto& c : cases) {
    kit::record::takeLog();
    int flag = c.flagIn;
    CheckDbFiles(c.kind, flag);
    EXPECT_EQ(flag, c.flagOut) << c.kind << " " << c.flagIn;
    EXPECT_EQ(!kit::record::log().empty(), c.shown) << c.kind << " " << c.flagIn;
  }
}

// PAppData joins APPDATA, two folder levels chosen by the program code, and the file name,
// creating the folders. "GEN   " still matches with its trailing blanks. An unknown code gives
// APPDATA alone and logs an error, and a fourth argument of 20 makes the result 20 characters
// long.
TEST_F(SettingsFolders, AppDataPathAndFolderCreation) {
  std::string dir = dir_.string();
  kit::record::reset();
  kit::record::setRootHidden(true);
  setenv("APPDATA", (dir + "/fresh/user").c_str(), 1);  // nothing of it exists yet
  std::string path;
  PAppData("WININFO.DAT", path, "QV");
  EXPECT_EQ(path, dir + "/fresh/user/VANTEROS/Braxenhold10/WININFO.DAT");
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/fresh/user/VANTEROS/Braxenhold10"));
  PAppData("MIRRALIGN.ANS", path, "GEN   ");
  EXPECT_EQ(path, dir + "/fresh/user/VANTEROS/General/MIRRALIGN.ANS");
  EXPECT_TRUE(kit::record::log().empty());
  PAppData("X.DAT", path, "XX");
  EXPECT_EQ(path, dir + "/fresh/user");
  ASSERT_FALSE(kit::record::log().empty());
  EXPECT_NE(kit::record::log().back().find("ERROR: bad pgm name passed to PAppData: XX"), std::string::npos);
  PAppData("WININFO.DAT", path, "VK", 20);
  EXPECT_EQ(path.size(), 20u);
}

TEST_F(SettingsFolders, ProgramFolderAndMinCurveFlag) {
  std::string f;
  ProgramFolder(f);
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f.back(), '/');
  CheckMinCurveFlag();
  EXPECT_FALSE(gProjectInfo.MinCurveFlag);
  writeFile("qv_useMinCurveFlagFile.flg", "");
  CheckMinCurveFlag();
  EXPECT_TRUE(gProjectInfo.MinCurveFlag);
}
