/*
 * Tests path helpers that read the PROGRAMDATA environment variable at call time. PProgData builds
 * a data path from that root, a fixed folder and a subfolder picked by a program code.
 * HelpPagePath and HELPEDIT find or show an HTML page in that tree, falling back to NONE.HTM.
 * StripCurDir and ExeDirFile shape plain file paths. Each test sets or unsets PROGRAMDATA itself,
 * and where an unknown code raises a dialog, the reply is queued first with kit::record::playback.
 */
#include "common/help.h"

#include <gtest/gtest.h>

#include "runtime/paths.h"
#include "svc_fixture.h"

namespace {

using HelpTest = svctest::SvcTest;

TEST_F(HelpTest, ProgDataWithProgramData) {
  // A Windows-style root comes back with its backslashes turned into forward slashes.
  setenv("PROGRAMDATA", "C:\\ProgramData", 1);
  EXPECT_EQ(common::PProgData("SCREEN.PAL", "GEN"), "C:/ProgramData/VANTEROS/General/SCREEN.PAL");
  // A trailing slash on the root is not doubled when the parts are joined.
  setenv("PROGRAMDATA", "/srv/data/", 1);
  struct {
    const char* code;
    const char* path;
  } cases[] = {{"QV", "/srv/data/VANTEROS/Braxenhold10/F.X"}, {"VK", "/srv/data/VANTEROS/Velkrin10/F.X"},
               {"QB", "/srv/data/VANTEROS/Quomblet/F.X"},     {"QJ", "/srv/data/VANTEROS/Dravik8X/F.X"},
               {"GEN ", "/srv/data/VANTEROS/General/F.X"}};
  // Trailing blanks on both the file name and the code are trimmed before joining, as the padded
  // "F.X   " and "GEN " cases show.
  for (auto& c : cases) EXPECT_EQ(common::PProgData("F.X   ", c.code), c.path) << c.code;
  // A recognised code logs nothing, unlike the unknown-code case further down.
  EXPECT_TRUE(kit::record::log().empty());
}

TEST_F(HelpTest, ProgDataWithoutProgramData) {
  unsetenv("PROGRAMDATA");
  std::string path;
  // The out-parameter form must give the same path as the returning form, so this result is kept
  // and compared again below.
  common::PProgData("CHARSET.ASC", path, "GEN");
  // With PROGRAMDATA unset, the root falls back to rt::programDataFolder().
  EXPECT_EQ(path, rt::programDataFolder() + "/VANTEROS/General/CHARSET.ASC");
  setenv("PROGRAMDATA", "   ", 1);  // blank counts as unset
  EXPECT_EQ(common::PProgData("CHARSET.ASC", "GEN"), path);
}

TEST_F(HelpTest, ProgDataBadCodeUsesGeneral) {
  setenv("PROGRAMDATA", "/p", 1);
  // The queued reply is used up by the dialog that the lower-case code raises; pendingPlayback
  // reaching 0 shows it was consumed.
  kit::record::playback("push 10520 1\n");
  // Lower-case vk is not taken as VK, so the General subfolder is used.
  EXPECT_EQ(common::PProgData("X.DAT", "vk"), "/p/VANTEROS/General/X.DAT");
  EXPECT_TRUE(logged("dialog show 10520"));
  EXPECT_EQ(kit::record::pendingPlayback(), 0);
}

TEST_F(HelpTest, HelpPageFallsBackToNone) {
  // The page tree is built under the fixture's scratch folder, so the lookup sees only the two
  // pages written here.
  setenv("PROGRAMDATA", dir_.c_str(), 1);
  std::filesystem::create_directories(dir_ / "VANTEROS/Velkrin10/DOCS");
  svctest::writeFile(dir_ / "VANTEROS/Velkrin10/DOCS/SETBKG.HTM", "<p>bkg</p>");
  svctest::writeFile(dir_ / "VANTEROS/Velkrin10/DOCS/NONE.HTM", "<p>none</p>");
  const std::string docs = dir_.string() + "/VANTEROS/Velkrin10/DOCS/";
  EXPECT_EQ(common::HelpPagePath("SETBKG", "VK"), docs + "SETBKG.HTM");
  // Trailing blanks on the topic are trimmed, as a fixed-width text field would carry them.
  EXPECT_EQ(common::HelpPagePath("SETBKG          ", "VK"), docs + "SETBKG.HTM");
  // A topic with no page of its own resolves to NONE.HTM in the same folder, not to an empty path.
  EXPECT_EQ(common::HelpPagePath("POLYLINE", "VK"), docs + "NONE.HTM");
  EXPECT_EQ(common::HelpPagePath("setbkg", "VK"), docs + "SETBKG.HTM");  // case-blind match on disk
}

TEST_F(HelpTest, HelpWithIllegalCodeShowsNothing) {
  kit::record::playback("push 10520 1\n");
  // GEN is accepted by PProgData but not by the help lookup, which gives an empty path and raises
  // the dialog.
  EXPECT_EQ(common::HelpPagePath("SETBKG", "GEN"), "");
  EXPECT_TRUE(logged("dialog show 10520"));
}

TEST_F(HelpTest, InstalledPagesExist) {
  // The build lays out a page for every topic the programs ask for.
  unsetenv("PROGRAMDATA");
  for (const char* topic : {"Initmap", "SETGRADE", "DRUMEL", "SETBKG", "SETPHASE", "SETMIDCREST", "DXFFILE", "SETDXF",
                            "GeneralSettings", "SETBULLS", "NONE"}) {
    std::string p = common::HelpPagePath(topic, "VK");
    EXPECT_NE(p.find(std::string("/") + topic + ".HTM"), std::string::npos) << topic << " -> " << p;
    EXPECT_TRUE(rt::pathExists(p)) << p;
  }
  EXPECT_TRUE(rt::pathExists(common::HelpPagePath("MIRRANE", "QV")));
  // A topic missing from the QV folder still resolves to that folder's NONE.HTM.
  EXPECT_NE(common::HelpPagePath("NOSUCHTOPIC", "QV").find("/NONE.HTM"), std::string::npos);
}

TEST_F(HelpTest, HelpEditShowsPageOrReportsMissingOne) {
  unsetenv("PROGRAMDATA");  // the installed pages
  // Both calls find a page, the second through NONE.HTM, so no dialog is logged.
  common::HELPEDIT("SETBKG", "VK");
  common::HELPEDIT("NOSUCH", "VK");
  EXPECT_TRUE(logLines("dialog show").empty());
  // The scratch tree holds no pages, not even NONE.HTM, so HELPEDIT reports the missing page
  // through the dialog.
  setenv("PROGRAMDATA", dir_.c_str(), 1);  // no pages at all
  kit::record::playback("push 10520 1\n");
  common::HELPEDIT("SETBKG", "VK");
  EXPECT_TRUE(logged("dialog show 10520"));
}

// One StripCurDir case: the current folder, the input path and the path expected after stripping.
struct StripCase {
  const char* folder;
  const char* path;
  const char* result;
};
class StripCurDirTest : public ::testing::TestWithParam<StripCase> {};
TEST_P(StripCurDirTest, Strips) {
  const StripCase& c = GetParam();
  std::string p = c.path;
  common::StripCurDir(p, c.folder);
  EXPECT_EQ(p, c.result);
}
// The folder is matched case-blind on drive paths. A file directly in the folder keeps only its
// name. A path that merely starts with the folder's text loses only its drive. Any other path is
// kept whole. For slash paths only a direct child is stripped; a bare folder path with no file
// name stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, StripCurDirTest,
    ::testing::Values(StripCase{"C:\\PROJ", "c:\\proj\\map.plt", "map.plt"},
                      StripCase{"C:\\PROJ", "C:\\PROJ\\SUB\\MAP.PLT", "\\PROJ\\SUB\\MAP.PLT"},
                      StripCase{"C:\\PROJ", "D:\\X.PLT", "D:\\X.PLT"},
                      StripCase{"C:\\PROJ", "c:\\other\\x.plt", "c:\\other\\x.plt"},
                      StripCase{"C:\\PROJ", "C:\\PROJECT\\X.PLT", "\\PROJECT\\X.PLT"},
                      StripCase{"/home/u/proj", "/home/u/proj/Map.plt", "Map.plt"},
                      StripCase{"/home/u/proj", "/home/u/proj/sub/map.plt", "/home/u/proj/sub/map.plt"},
                      StripCase{"/home/u/proj", "/home/u/project/map.plt", "/home/u/project/map.plt"},
                      StripCase{"/home/u/proj", "map.plt", "map.plt"},
                      StripCase{"/home/u/proj", "/home/u/proj/", "/home/u/proj/"}));

TEST(ExeDirFile, ProgramFolder) {
  std::string p;
  // Trailing blanks are dropped from the name, which is appended straight onto
  // rt::programFolder().
  common::ExeDirFile("SETCOMM.ANS   ", p);
  EXPECT_EQ(p, rt::programFolder() + "SETCOMM.ANS");
  EXPECT_EQ(p.back(), 'S');
}

}  // namespace
