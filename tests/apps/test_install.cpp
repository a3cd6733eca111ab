// The install rules: `cmake --install` into a prefix, then the programs run from there as a user
// who cannot write in it. They find their Qt module in lib/ and their share folder beside bin/,
// keep the print options in the user's own folder, and write only in the project folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "otheruser.h"
#include "runprogram.h"
#include "testfiles.h"

namespace {

namespace fs = std::filesystem;
using vt_test::readFile;
using vt_test::runIn;
using vt_test::writeFile;

// Every file below the folder with its bytes.
std::map<std::string, std::string> tree(const fs::path& d) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(d))
    files[fs::relative(e.path(), d).string()] = e.is_regular_file() ? readFile(e.path()) : std::string("<dir>");
  return files;
}

TEST(Install, ProgramsRunFromAReadOnlyPrefix) {
  const vt_test::OtherUserFolder root("install");
  if (!root.unusable().empty()) GTEST_SKIP() << root.unusable();
  const fs::path prefix = root.path() / "prefix", project = root.path() / "my project", home = root.path() / "home";
  fs::create_directories(project);
  fs::create_directories(home);
  ASSERT_EQ(root.install(prefix), "");
  for (const char* f : {"bin/tilk", "bin/mirrane", "bin/delvor", "bin/vt-demo", "lib/libvt_kit_qt.so", "lib/libvt_kit_qtprint.so",
                        "share/VANTEROS/General/CHARSET.ASC", "share/VANTEROS/General/SCREEN.PAL",
                        "share/VANTEROS/Velkrin10/SETBUTTN.ANS"})
    EXPECT_TRUE(fs::exists(prefix / f)) << f;

  // The prefix read-only for everyone; the project and the home folder the user's.
  for (const auto& e : fs::recursive_directory_iterator(prefix))
    fs::permissions(e.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  fs::permissions(prefix, fs::perms(0555));
  for (const fs::path& d : {project, home}) fs::permissions(d, fs::perms::all);
  const auto installed = tree(prefix);

  // Root passes every permission: the programs run as an unprivileged user then.
  const std::vector<std::string> env = {"PROGRAMDATA", "APPDATA", "XDG_CONFIG_HOME=" + (home / "config").string(),
                                        "HOME=" + home.string(), "QT_QPA_PLATFORM=offscreen"};
  auto run = [&](const std::string& prog, std::vector<std::string> args, std::vector<std::string> more = {}) {
    more.insert(more.end(), env.begin(), env.end());
    const fs::path out = project / "out.txt";
    const int status = vt_test::runAsOtherUser(project, (prefix / "bin" / prog).string(), args, more, out);
    return std::make_pair(status, readFile(out));
  };
  {
    const auto [status, said] = run("vt-demo", {"."});
    ASSERT_EQ(status, 0) << said;
  }
  {
    const auto [status, said] = run("delvor", {"BATCH", "DEMOPLOT.PLT", "PLAN.DXF", "1000"});
    EXPECT_EQ(status, 0) << said;
    EXPECT_TRUE(fs::exists(project / "PLAN_0001.DXF")) << said;
  }
  {
    // A print from MIRRANE (its window through the Qt module of lib/), the options kept in the
    // user's folder.
    writeFile(project / "play.txt", "idle\nmenu 40003\nanswer 1\nidle\nclose\n");
    fs::permissions(project / "play.txt", fs::perms(0666));
    const auto [status, said] =
        run("mirrane", {"FN=DEMOPLOT", "PREVIEW"},
            {"KIT_PLAYBACK=" + (project / "play.txt").string(), "KIT_LOG=" + (project / "log.txt").string(),
             "LD_DEBUG=files"});
    EXPECT_EQ(status, 0) << readFile(project / "log.txt");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(said, m, std::regex(R"(file=(\S*libvt_kit_qt\.so) \[0\];  dynamically loaded)")));
    EXPECT_EQ(fs::weakly_canonical(m[1].str()), fs::weakly_canonical(prefix / "lib" / "libvt_kit_qt.so")) << "the Qt module is the installed one";
    EXPECT_EQ(readFile(project / "HARDCOPY.PDF").substr(0, 5), "%PDF-") << readFile(project / "log.txt");
    EXPECT_TRUE(fs::exists(home / "config" / "VANTEROS" / "General" / "HARDCOPY.ANS"));
  }
  EXPECT_TRUE(tree(prefix) == installed) << "nothing in the prefix was written";
}

}  // namespace
