// The demo project generator's output read back through the project-data routines.
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/projectinfo.h"
#include "tests/common/datatest.h"
#include "tests/runprogram.h"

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

// Runs vt-demo FOLDER in root from a child process that first calls prepare (false: the
// child cannot be set up, status 77); its wait status and what it printed.
// A generator that waits for an answer is killed after 30 seconds.
template <typename Prepare>
std::pair<int, std::string> runDemoChild(const fs::path& root, const char* folder, Prepare prepare) {
  const std::string program = (fs::path(std::getenv("VT_BIN_DIR")) / "vt-demo").string();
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
// the generator then runs as the unprivileged user "nobody". On a full disk (files limited to
// 20 bytes) the routine that fails says why on standard error.
TEST(DemoGenerator, RefusesAFolderItCannotWrite) {
  const char* bin = std::getenv("VT_BIN_DIR");
  if (!bin || !fs::exists(fs::path(bin) / "vt-demo")) GTEST_SKIP() << "vt-demo not built";
  const fs::path root = enterTestFolder("vt-demo-generator");
  fs::permissions(root, fs::perms(0777));
  const fs::path ro = root / "read-only", full = root / "full";
  fs::create_directories(ro);
  fs::create_directories(full);
  fs::permissions(ro, fs::perms(0555));
  struct Restore {
    fs::path dir;
    ~Restore() { fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add); }
  } restore{ro};
  {
    const auto [ws, said] = runDemoChild(root, "read-only", [] {
      return geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0);
    });
    if (WIFEXITED(ws) && WEXITSTATUS(ws) == 77) GTEST_SKIP() << "cannot run as another user here";
    ASSERT_TRUE(WIFEXITED(ws)) << "ended by signal " << WTERMSIG(ws) << ": " << said;
    EXPECT_EQ(WEXITSTATUS(ws), 1) << said;
    EXPECT_EQ(said, "vt-demo: cannot write in the folder read-only: Permission denied; nothing was written.\n");
    EXPECT_TRUE(fs::is_empty(ro));
  }
  {
    const auto [ws, said] = runDemoChild(root, "full", [] {
      const rlimit lim{20, 20};
      return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR && setrlimit(RLIMIT_FSIZE, &lim) == 0;
    });
    ASSERT_TRUE(WIFEXITED(ws)) << "ended by signal " << WTERMSIG(ws) << ": " << said;
    EXPECT_EQ(WEXITSTATUS(ws), 1) << said;
    EXPECT_NE(said.find("Cannot write project information file PROJINFO.DAT"), std::string::npos) << said;
    EXPECT_NE(said.find("vt-demo: the demo could not be written in full (see the message above); nothing was "
                        "written.\n"),
              std::string::npos)
        << said;
    EXPECT_TRUE(fs::is_empty(full));
  }
}

}  // namespace
