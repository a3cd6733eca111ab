// The demo project generator's output read back through the project-data routines.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/projectinfo.h"
#include "tests/common/datatest.h"
#include "tests/otheruser.h"
#include "tests/runprogram.h"
#include "tests/smalldisk.h"

using namespace datatest;
using common::gTraceBuffer;

namespace {

class DemoProject : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    const char* bin = std::getenv("VT_BIN_DIR");
    if (!bin || !fs::exists(fs::path(bin) / "vt-demo")) GTEST_SKIP() << "vt-demo not built";
    ASSERT_EQ(vt_test::runIn(dir_, (fs::path(bin) / "vt-demo").string(), {dir_.string()}, {}), 0);
  }
};

TEST_F(DemoProject, ReadsBackCleanly) {
  ASSERT_EQ(common::VKRPROJN(), 0);
  EXPECT_EQ(common::gProjectParams.ProjRotation, 25);
  EXPECT_TRUE(common::ProjectIsMetric());

  common::LoadMapList();
  // The eleven of the open pit, the pit and dump design test maps and the DXF survey.
  ASSERT_EQ(common::gMapList.MapCount, 14);
  for (int i = 1; i < 14; ++i)
    EXPECT_LT(common::gMapList.MapTitles[i].view(), common::gMapList.MapTitles[i + 1].view());
  EXPECT_EQ(common::gMapList.MapTitles[14], "TOPOGRAPHY");

  int types[7] = {};
  int deleted = 0, locations = 0, rewritten = 0, crests = 0;
  for (int map = 1; map <= 10; ++map) {
    auto& m = common::gMapRecordBuffer;
    ASSERT_EQ(common::MapNamesFile(3), 0);
    m.MapRecNo = map;
    ASSERT_EQ(common::MapNamesFile(1), 0);
    common::MapNamesFile(6);
    ++types[m.MapType];
    float xmin, ymin, xmax, ymax;
    common::MapExtents(xmin, ymin, xmax, ymax);
    EXPECT_LT(xmin, xmax) << map;
    EXPECT_LT(ymin, ymax + (m.MapType == 1 ? 1 : 0)) << map;

    gTraceBuffer.OpenSlot = 1;
    gTraceBuffer.SlotMapType[1] = m.MapType;
    ASSERT_EQ(common::OPNFIL(common::MapFileStem(map), 0, "TR"), 0);
    ASSERT_GT(gTraceBuffer.SlotCount[1], 0) << map;
    for (int n = 1; n <= gTraceBuffer.SlotCount[1]; ++n) {
      gTraceBuffer.SlotRec[1] = n;
      float a, b, c, d;
      ASSERT_EQ(common::ReadTraceHead(a, b, c, d), 0);
      if (gTraceBuffer.TraceName == common::kDeletedName) {
        ++deleted;
        continue;
      }
      if (gTraceBuffer.EntPrevFirst != gTraceBuffer.EntFirst) ++rewritten;
      if (gTraceBuffer.TraceName == common::kLocationMark) ++locations;
      rt::Text<16> block;
      ASSERT_EQ(common::ReadTracePoints(block), 0) << map << " " << n;
      if (gTraceBuffer.TraceType == "CREST") ++crests;
      if (gTraceBuffer.TraceName == common::kLocationMark) {
        // Label point 2 on the location itself, point 3 (name length, 1.0), points 4 and 5 zero.
        const auto& t = gTraceBuffer;
        EXPECT_EQ(t.TraceX[2], t.TraceX[1]) << block.view();
        EXPECT_EQ(t.TraceY[2], t.TraceY[1]) << block.view();
        EXPECT_EQ(t.TraceX[3], float(block.len())) << block.view();
        EXPECT_EQ(t.TraceY[3], 1.0f) << block.view();
        EXPECT_EQ(t.TraceX[4], 0.0f);
        EXPECT_EQ(t.TraceY[4], 0.0f);
        EXPECT_EQ(t.TraceX[5], 0.0f);
        EXPECT_EQ(t.TraceY[5], 0.0f);
      }
      // Closed pit loops on the benches.
      if (m.MapType == 1 && gTraceBuffer.TraceType == "CREST") {
        const int k = gTraceBuffer.TraceNpt;
        EXPECT_EQ(gTraceBuffer.TraceX[1], gTraceBuffer.TraceX[k]);
        EXPECT_EQ(gTraceBuffer.TraceY[1], gTraceBuffer.TraceY[k]);
      }
    }
    common::CloseSlot(1);
  }
  EXPECT_EQ(types[1], 5);
  EXPECT_EQ(types[2], 3);
  EXPECT_EQ(types[4], 1);
  EXPECT_EQ(types[6], 1);
  EXPECT_EQ(deleted, 4);
  EXPECT_EQ(rewritten, 4);
  EXPECT_EQ(crests, 4);
  EXPECT_GE(locations, 17);
  EXPECT_TRUE(kit::record::log().empty());

  // The project information agrees with the control file; the new bench has a record only.
  common::gProjectInfo = common::ProjectInfo{};
  ASSERT_EQ(common::ReadProjInfo(), 0);
  EXPECT_DOUBLE_EQ(common::gProjectInfo.XORIG, 451200);
  EXPECT_DOUBLE_EQ(common::gProjectInfo.YORIG, 6723400);
  EXPECT_EQ(common::gProjectInfo.ROTATION, 25.0f);
  EXPECT_EQ(common::gProjectInfo.UNITS, "METERS");
  EXPECT_FALSE(fs::exists("VK6X0011.TR1"));
}

// What is in a folder, name by name with its bytes (a folder as "<folder>").
std::map<std::string, std::string> folderFiles(const fs::path& d) {
  std::map<std::string, std::string> files;
  if (!fs::exists(d)) return files;
  for (const auto& e : fs::recursive_directory_iterator(d))
    files[fs::relative(e.path(), d).string()] = e.is_regular_file() ? fileText(e.path().string()) : "<folder>";
  return files;
}

// The generator lays out a new or empty folder and refuses one that holds a project file or
// any file it would write (whatever its kind, in any case), touching nothing; its help prints
// the usage and makes no folder. Its work folder is never left behind. What a TILK started
// without a project leaves (the default control file, the lock, the audit file, an empty tie
// line database) is no project: the demo's control file replaces the default one.
TEST(DemoGenerator, LaysOutOnlyWhereNoProjectIs) {
  const char* bin = std::getenv("VT_BIN_DIR");
  if (!bin || !fs::exists(fs::path(bin) / "vt-demo")) GTEST_SKIP() << "vt-demo not built";
  const fs::path root = enterTestFolder("vt-demo-generator");
  ASSERT_EQ(common::WriteProjectFile((root / "default.pcf").string(), common::DefaultProjectParams()), 0);
  const std::string defaultPcf = fileText((root / "default.pcf").string());
  fs::remove(root / "default.pcf");
  std::string editedPcf = defaultPcf;
  editedPcf.replace(1, 7, "My pit ");
  struct Case {
    std::string arg;                                  // the argument given
    std::map<std::string, std::string> before;        // files in the folder beforehand
    int status;                                       // 0: laid out, else refused
    std::string said;                                 // a text of the message
    std::string replaced = "";                        // a file of before that the demo's replaces
  };
  const std::vector<Case> cases = {
      {"after tilk",
       {{"VK6X0000.PCF", defaultPcf}, {"TILK.LCK", ""}, {"TKAUDIT.TMP", "  Tilk Audit File\n"}, {"JQTIELINE.DAT", ""}},
       0, "", "VK6X0000.PCF"},
      {"edited control file", {{"VK6X0000.PCF", editedPcf}, {"TILK.LCK", ""}}, 1, "already holds a project (VK6X0000.PCF)"},
      {"tie lines", {{"VK6X0000.PCF", defaultPcf}, {"JQTIELINE.DAT", std::string(8, '\1')}}, 1, "(JQTIELINE.DAT)"},
      {"missing/below", {}, 0, ""},
      {"empty", {}, 0, ""},
      {"my project \xc3\xa9", {{"notes.txt", "my notes\n"}}, 0, ""},
      {"catalogue", {{"VK6X0000.NMS", std::string("my maps\0\1", 9)}, {"notes.txt", "x"}}, 1, "VK6X0000.NMS"},
      {"lower case", {{"vk6x0000.pcf", "my control file"}}, 1, "vk6x0000.pcf"},
      {"traces", {{"VK6X0003.TR1", "dir"}, {"VK6X0003.TR2", "blocks"}}, 1, "already holds a project"},
      {"answers", {{"Plydig.ans", "answers"}}, 1, "Plydig.ans"},
      {"cutoffs", {{"JQGRADE.TXT", "my cutoff scheme\n"}}, 1, "JQGRADE.TXT, a file the demo writes"},
      {"mined", {{"notes.txt", "x"}, {"demorockopdmined", std::string("\0\1", 2)}}, 1, "demorockopdmined"},
      {"--help", {}, 0, "usage: vt-demo FOLDER"},
      {"-h", {}, 0, "usage: vt-demo FOLDER"},
      {"-x", {}, 2, "usage: vt-demo FOLDER"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    const fs::path d = root / c.arg;
    if (c.arg != "missing/below" && c.arg[0] != '-') fs::create_directories(d);
    for (const auto& [name, bytes] : c.before) writeText((d / name).string(), bytes);
    // The folder's own files, and the names beside it (a laid-out project's bytes are not read).
    const auto listing = folderFiles(d);
    const auto names = [&] {
      std::vector<std::string> v;
      for (const auto& e : fs::directory_iterator(root)) v.push_back(e.path().filename().string());
      std::sort(v.begin(), v.end());
      return v;
    };
    const auto besides = names();
    const fs::path out = root / "out.txt";
    const int status = vt_test::runIn(root, (fs::path(bin) / "vt-demo").string(), {c.arg}, {}, out);
    const std::string said = fileText(out.string());
    fs::remove(out);
    EXPECT_EQ(status, c.status) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    if (c.status == 0 && c.arg[0] != '-') {
      EXPECT_TRUE(fs::exists(d / "VK6X0000.NMS"));
      EXPECT_TRUE(fs::exists(d / "DEMOPLOT.PLT"));
      for (const auto& [name, bytes] : c.before) {
        if (name == c.replaced) {
          EXPECT_NE(fileText((d / name).string()), bytes) << name;
        } else {
          EXPECT_EQ(fileText((d / name).string()), bytes) << name;
        }
      }
      for (const auto& e : fs::directory_iterator(d)) EXPECT_TRUE(e.is_regular_file()) << e.path();
    } else {
      // Refused or help: every file as it was, byte for byte, and nothing new (no "--help" folder).
      EXPECT_TRUE(folderFiles(d) == listing) << "a file was made, changed or removed";
      EXPECT_EQ(names(), besides) << "a folder was made";
    }
  }
}

// Runs the generator `program` FOLDER in root from a child process that first calls prepare
// (false: the child cannot be set up, status 77); its wait status and what it printed (a
// program that cannot be started, status 79, is named with the reason).
// A generator that waits for an answer is killed after 30 seconds.
template <typename Prepare>
std::pair<int, std::string> runDemoChild(const std::string& program, const fs::path& root, const char* folder,
                                         Prepare prepare) {
  int fd[2];
  if (pipe(fd) != 0) return {-1, ""};
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    if (dup2(fd[1], 1) < 0 || dup2(fd[1], 2) < 0 || chdir(root.c_str()) != 0) _exit(78);
    if (!prepare()) _exit(77);
    alarm(30);
    execl(program.c_str(), program.c_str(), folder, static_cast<char*>(nullptr));
    std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    _exit(79);
  }
  close(fd[1]);
  std::string said;
  char buf[4096];
  for (ssize_t n; pid > 0 && (n = read(fd[0], buf, sizeof buf)) > 0;) said.append(buf, std::size_t(n));
  close(fd[0]);
  int ws = 0;
  if (pid < 0 || waitpid(pid, &ws, 0) != pid) return {-1, said};
  return {ws, said};
}

// Where the generator cannot write, it says so, naming the folder and the cause, lays nothing
// out and ends with status 1; it never waits for an answer nobody can give. In a folder its user
// cannot write this is told before anything is written; the superuser may write anywhere, so
// the generator then runs as the unprivileged user "nobody" (the build installed, and the
// folders made, where that user can reach them). With its files limited to 20 bytes it names the
// first file it could not write, and the cause.
TEST(DemoGenerator, RefusesAFolderItCannotWrite) {
  const char* bin = std::getenv("VT_BIN_DIR");
  if (!bin || !fs::exists(fs::path(bin) / "vt-demo")) GTEST_SKIP() << "vt-demo not built";
  const vt_test::OtherUserFolder folder("demo-generator");
  if (!folder.unusable().empty()) GTEST_SKIP() << folder.unusable();
  ASSERT_EQ(folder.install(folder.path() / "prefix"), "");
  const std::string program = (folder.path() / "prefix" / "bin" / "vt-demo").string();
  const fs::path root = folder.path() / "work";
  fs::create_directories(root);
  fs::permissions(root, fs::perms(0777));
  const fs::path ro = root / "read-only", full = root / "full";
  fs::create_directories(ro);
  fs::create_directories(full);
  fs::permissions(ro, fs::perms(0555));
  {
    const auto [ws, said] =
        runDemoChild(program, root, "read-only", [] { return geteuid() != 0 || vt_test::becomeNobody(); });
    if (WIFEXITED(ws) && WEXITSTATUS(ws) == 77) GTEST_SKIP() << "cannot run as another user here";
    ASSERT_TRUE(WIFEXITED(ws)) << "ended by signal " << WTERMSIG(ws) << ": " << said;
    EXPECT_EQ(WEXITSTATUS(ws), 1) << said;
    EXPECT_EQ(said, "vt-demo: cannot write in the folder read-only: Permission denied; nothing was written.\n");
    EXPECT_TRUE(fs::is_empty(ro));
  }
  {
    const auto [ws, said] = runDemoChild(program, root, "full", [] {
      const rlimit lim{20, 20};
      return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR && setrlimit(RLIMIT_FSIZE, &lim) == 0;
    });
    ASSERT_TRUE(WIFEXITED(ws)) << "ended by signal " << WTERMSIG(ws) << ": " << said;
    EXPECT_EQ(WEXITSTATUS(ws), 1) << said;
    EXPECT_EQ(said, "vt-demo: could not write VK6X0000.PCF in the folder full: File too large; nothing was written. "
                    "A file size limit (ulimit -f) stops its files: raise it and run vt-demo again.\n");
    EXPECT_TRUE(fs::is_empty(full));
  }
}

// A disk that fills up while the demo is written (a tmpfs of each size, smaller than the demo):
// one line says which file could not be written in the folder, the system's reason and what to
// do; nothing is left in the folder. The file named is one the demo writes.
TEST(DemoGenerator, ADiskThatFillsWhileItWritesIsToldOnce) {
  const char* bin = std::getenv("VT_BIN_DIR");
  if (!bin || !fs::exists(fs::path(bin) / "vt-demo")) GTEST_SKIP() << "vt-demo not built";
  const std::string program = (fs::path(bin) / "vt-demo").string();
  const fs::path work = fs::absolute("small-disk");
  fs::remove_all(work);
  fs::create_directories(work);
  ASSERT_EQ(vt_test::runIn(work, program, {"whole"}, {}), 0);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(work / "whole")) names.push_back(e.path().filename().string());
  for (const std::size_t kb : {64, 512, 1280}) {
    SCOPED_TRACE(std::to_string(kb) + " KB");
    const fs::path disk = work / ("disk" + std::to_string(kb)), out = work / ("out" + std::to_string(kb));
    fs::create_directories(out);
    const int status = vt_test::onSmallDisk(disk, kb * 1024, [&] {
      const int st = vt_test::runIn(disk, program, {"proj"}, {}, out / "said.txt", 60);
      std::string left;
      for (const auto& e : fs::recursive_directory_iterator(disk)) left += e.path().lexically_relative(disk).string() + "\n";
      writeText((out / "left.txt").string(), left);
      return st;
    });
    if (status < 0) GTEST_SKIP() << "needs root to mount a small disk";
    EXPECT_EQ(status, 1);
    const std::string said = fileText((out / "said.txt").string());
    const std::string head = "vt-demo: could not write ", tail =
        " in the folder proj: No space left on device; nothing was written. Free some space on its disk (the demo "
        "takes about 2 MB), or lay the demo out in a folder on another disk, and run vt-demo again.\n";
    ASSERT_TRUE(said.starts_with(head) && said.ends_with(tail)) << said;
    const std::string file = said.substr(head.size(), said.size() - head.size() - tail.size());
    EXPECT_NE(std::find(names.begin(), names.end(), file), names.end()) << file;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(fileText((out / "left.txt").string()), "proj\n");
  }
}

}  // namespace
