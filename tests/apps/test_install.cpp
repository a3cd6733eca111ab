// The install rules: `cmake --install` into a prefix, then the programs run from there as a user
// who cannot write in it. They find their Qt module in lib/ and their share folder beside bin/,
// keep the print options in the user's own folder, and write only in the project folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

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
  const char* work = std::getenv("VT_TEST_WORK");
  const fs::path root = fs::absolute(fs::path(work ? work : ".") / "install");
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(root, ec))
    fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root);
  const fs::path prefix = root / "prefix", project = root / "my project", home = root / "home";
  fs::create_directories(project);
  fs::create_directories(home);
  ASSERT_EQ(runIn(root, VT_CMAKE, {"--install", VT_BUILD_DIR, "--prefix", prefix.string()}, {}, root / "install.txt"), 0)
      << readFile(root / "install.txt");
  for (const char* f : {"bin/tilk", "bin/mirrane", "bin/delvor", "bin/vt-demo", "lib/libvt_kit_qt.so",
                        "share/VANTEROS/General/CHARSET.ASC", "share/VANTEROS/General/SCREEN.PAL",
                        "share/VANTEROS/Velkrin10/SETBUTTN.ANS"})
    EXPECT_TRUE(fs::exists(prefix / f)) << f;

  // The prefix read-only for everyone; the project and the home folder the user's.
  for (const auto& e : fs::recursive_directory_iterator(prefix))
    fs::permissions(e.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  fs::permissions(prefix, fs::perms(0555));
  for (const fs::path& d : {project, home}) fs::permissions(d, fs::perms::all);
  struct Restore {
    fs::path dir;
    ~Restore() {
      std::error_code e;
      for (const auto& f : fs::recursive_directory_iterator(dir, e))
        fs::permissions(f.path(), fs::perms::owner_all, fs::perm_options::add, e);
      fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, e);
    }
  } restore{root};
  const auto installed = tree(prefix);

  // Root passes every permission: the programs run as an unprivileged user then.
  const bool asRoot = geteuid() == 0;
  const std::vector<std::string> env = {"PROGRAMDATA", "APPDATA", "XDG_CONFIG_HOME=" + (home / "config").string(),
                                        "HOME=" + home.string(), "QT_QPA_PLATFORM=offscreen"};
  auto run = [&](const std::string& prog, std::vector<std::string> args, std::vector<std::string> more = {}) {
    more.insert(more.end(), env.begin(), env.end());
    const fs::path out = project / "out.txt";
    int status;
    if (asRoot) {
      std::vector<std::string> all = {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                      (prefix / "bin" / prog).string()};
      all.insert(all.end(), args.begin(), args.end());
      status = runIn(project, "/usr/bin/setpriv", all, more, out);
    } else {
      status = runIn(project, (prefix / "bin" / prog).string(), args, more, out);
    }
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
