// What the README tells a new user to type: its command lines that need no display run as
// written on the built tree; the usage texts come without a display; the scripts refuse a name
// they do not know before they change anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runprogram.h"

namespace {

namespace fs = std::filesystem;

using vt_test::readFile;
using vt_test::runIn;
using vt_test::writeFile;

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

fs::path scratch() {
  fs::path d = fs::absolute(fs::path(env("VT_TEST_WORK").empty() ? "." : env("VT_TEST_WORK")) /
                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// No display, no platform and no playback: what a terminal without a desktop gives.
const std::vector<std::string> kNoDisplay = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "KIT_PLAYBACK="};

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// Runs a shell line in the folder without a display; standard output and error go to files.
int shell(const fs::path& dir, const std::string& line) {
  return runIn(dir, "/bin/sh", {"-c", "( " + line + " ) > out.txt 2> err.txt"}, kNoDisplay);
}

// The README's command lines: the indented lines of its code blocks that start a program of
// the built tree (build-release/bin/...), directly or inside "(cd FOLDER && ...)".
std::vector<std::string> readmeCommands() {
  std::istringstream in(readFile(fs::path(env("VT_SOURCE_DIR")) / "README.md"));
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("    ", 0) != 0) continue;
    l = l.substr(4);
    if (l.rfind("build-release/bin/", 0) == 0 || (l.rfind("(cd ", 0) == 0 && l.find("build-release/bin/") != std::string::npos))
      out.push_back(l);
  }
  return out;
}

// The line with the built tree's programs in place of build-release/bin/, or "" when the line
// starts a window (a program other than vt-demo, without BATCH or --help).
std::string runnable(std::string line, const std::string& bin) {
  const bool free = line.find("vt-demo") != std::string::npos || line.find("delvor BATCH") != std::string::npos ||
                    line.find("--help") != std::string::npos;
  if (!free) return "";
  for (const std::string tree : {"../build-release/bin/", "build-release/bin/"})
    for (std::size_t p; (p = line.find(tree)) != std::string::npos;) line.replace(p, tree.size(), bin + "/");
  return line;
}

TEST(Readme, ItsCommandLinesWithoutADisplayRunAsWritten) {
  const fs::path dir = scratch();
  const std::string bin = env("VT_BIN_DIR");
  bool demo = false, batch = false, help[3] = {false, false, false};
  for (const std::string& line : readmeCommands()) {
    const std::string run = runnable(line, bin);
    if (run.empty()) continue;
    SCOPED_TRACE(line);
    EXPECT_EQ(shell(dir, run), 0) << readFile(dir / "err.txt");
    demo = demo || line.find("vt-demo") != std::string::npos;
    batch = batch || line.find("delvor BATCH") != std::string::npos;
    const char* progs[] = {"delvor --help", "mirrane --help", "tilk --help"};
    const char* names[] = {"DELVOR BATCH", "MIRRANE", "TILK"};
    for (int k = 0; k < 3; ++k)
      if (line.find(progs[k]) != std::string::npos) {
        help[k] = true;
        EXPECT_NE(readFile(dir / "out.txt").find(names[k]), std::string::npos) << readFile(dir / "out.txt");
      }
  }
  // The README names the files its batch line writes (one DXF file per plot of the demo's file).
  const std::string readme = readFile(fs::path(env("VT_SOURCE_DIR")) / "README.md");
  int written = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().extension() == ".DXF") {
      ++written;
      EXPECT_NE(readme.find("`" + e.path().filename().string() + "`"), std::string::npos) << e.path();
    }
  EXPECT_GT(written, 0);
  // The README keeps each of these commands.
  EXPECT_TRUE(demo) << "no vt-demo line";
  EXPECT_TRUE(batch) << "no delvor BATCH line";
  for (bool h : help) EXPECT_TRUE(h) << "a --help line is missing";
}

// The benchmark build of the README configures a tree that makes the benchmarks.
TEST(Readme, TheBenchmarkConfigureLineMakesTheBenchmarks) {
  const fs::path dir = scratch();
  std::string configure;
  std::istringstream in(readFile(fs::path(env("VT_SOURCE_DIR")) / "README.md"));
  for (std::string l; std::getline(in, l);)
    if (l.find("cmake -S . -B build-bench") != std::string::npos) configure = l.substr(l.find("cmake"));
  ASSERT_FALSE(configure.empty()) << "the README gives no benchmark build";
  const std::string folder = (dir / "build-bench").string();
  configure.replace(configure.find("build-bench"), 11, quoted(folder));
  ASSERT_EQ(runIn(env("VT_SOURCE_DIR"), "/bin/sh", {"-c", configure + " > " + quoted((dir / "out.txt").string()) + " 2>&1"},
                  {}),
            0)
      << readFile(dir / "out.txt");
  EXPECT_NE(readFile(dir / "build-bench" / "build.ninja").find("bench-bin/bench_"), std::string::npos);
}

TEST(Readme, UsageTextsWithoutADisplay) {
  const fs::path dir = scratch();
  const std::string bin = env("VT_BIN_DIR");
  // DELVOR's printed usage gives its interactive start as well as the batch usage, and what BATCH
  // alone does (it converts the answer set's plot file: Filein is not required).
  const std::vector<std::string> delvorForms = {"\nDELVOR [FN=root] [NU=n] [VK=file] [IX=x] [IY=y]\n",
                                                "\n  FN=root ", "\n  NU=n ", "\n  VK=file ", "\n  IX=, IY= ",
                                                " UNSCALED ",
                                                "\n  BATCH is required.  Without Filein, the plot file\n  of the "
                                                "answer set used last is converted.  "};
  struct Case {
    std::string line;
    std::string first;               // the usage's first line
    std::vector<std::string> forms;  // texts it holds further on
  } cases[] = {
      {quoted(bin + "/delvor") + " --help", "AutoCAD DXF Plotter Driver\nBatch Useage is as follows: \nDELVOR BATCH",
       delvorForms},
      {quoted(bin + "/delvor"), "AutoCAD DXF Plotter Driver\nBatch Useage is as follows: \nDELVOR BATCH", delvorForms},
      // The offscreen platform shows the usage box to no one either.
      {"QT_QPA_PLATFORM=offscreen " + quoted(bin + "/delvor"),
       "AutoCAD DXF Plotter Driver\nBatch Useage is as follows: \nDELVOR BATCH", delvorForms},
      {quoted(bin + "/mirrane") + " --help", "MIRRANE, the plot-file viewer and printer\nUsage: mirrane", {}},
      {quoted(bin + "/mirrane") + " FN=DEMOPLOT --help", "MIRRANE, the plot-file viewer and printer\nUsage: mirrane", {}},
      {quoted(bin + "/tilk") + " --help", "TILK, the digitizer and pit-design editor\nUsage: tilk", {}},
      {quoted(bin + "/tilk") + " FL=DOPITS --help", "TILK, the digitizer and pit-design editor\nUsage: tilk", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    ASSERT_EQ(shell(dir, c.line), 0) << readFile(dir / "err.txt");
    EXPECT_EQ(readFile(dir / "out.txt").rfind(c.first, 0), 0u) << readFile(dir / "out.txt");
    for (const std::string& f : c.forms) EXPECT_NE(readFile(dir / "out.txt").find(f), std::string::npos) << f;
    EXPECT_EQ(readFile(dir / "err.txt"), "");
    // Nothing is written: no settings, no audit file, no lock.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"err.txt", "out.txt"}));
  }
}

// The README's line of scripts/run's names gives every name the script knows, as its usage
// lists them.
TEST(Readme, NamesEveryRunOfScriptsRun) {
  const fs::path dir = scratch();
  EXPECT_EQ(shell(dir, quoted(env("VT_SOURCE_DIR") + "/scripts/run") + " bogus"), 2);
  const std::string usage = readFile(dir / "err.txt");
  const std::size_t open = usage.find("usage: scripts/run ["), close = usage.find(']', open);
  ASSERT_TRUE(open != std::string::npos && close != std::string::npos) << usage;
  auto split = [](std::string list, const std::string& by) {
    std::vector<std::string> names;
    for (std::size_t p; (p = list.find(by)) != std::string::npos; list.erase(0, p + by.size()))
      names.push_back(list.substr(0, p));
    names.push_back(list);
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::string start = open + 20 <= close ? usage.substr(open + 20, close - open - 20) : "";
  const std::vector<std::string> known = split(start, "|");
  std::istringstream in(readFile(fs::path(env("VT_SOURCE_DIR")) / "README.md"));
  std::vector<std::string> given;
  for (std::string l; std::getline(in, l);)
    if (const std::size_t at = l.find("# or: scripts/run "); at != std::string::npos) given = split(l.substr(at + 18), " | ");
  EXPECT_EQ(given, known);
}

// The README gives DELVOR's batch command line as its usage text does, wherever it gives it.
TEST(Readme, BatchCommandLineAsTheUsageGivesIt) {
  const fs::path dir = scratch();
  ASSERT_EQ(shell(dir, quoted(env("VT_BIN_DIR") + "/delvor") + " --help"), 0);
  std::istringstream usage(readFile(dir / "out.txt"));
  std::string want;
  for (std::string l; want.empty() && std::getline(usage, l);)
    if (l.rfind("DELVOR BATCH ", 0) == 0) want = "delvor" + l.substr(6);
  while (!want.empty() && (want.back() == ' ' || want.back() == '\r')) want.pop_back();
  ASSERT_FALSE(want.empty()) << readFile(dir / "out.txt");
  std::istringstream in(readFile(fs::path(env("VT_SOURCE_DIR")) / "README.md"));
  int given = 0;
  for (std::string l; std::getline(in, l);) {
    const std::size_t at = l.find("delvor BATCH Filein");
    if (at == std::string::npos) continue;
    ++given;
    std::string line = l.substr(at, l.find('`', at) - at);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    EXPECT_EQ(line, want) << l;
  }
  EXPECT_GE(given, 2);
}

// What TILK says in a folder that lacks the project's files, as the README tells: the message
// names the file that is missing and the folder, on a line of its own, and TILK ends. In an
// empty folder it says how a project is laid out, in any mode; the demo generator then lays the
// demo out there, over what the start left.
TEST(Readme, TilkNamesTheProjectFileItLacks) {
  const fs::path root = scratch();
  const std::string bin = env("VT_BIN_DIR");
  struct Case {
    const char* what;
    bool demo;            // the demo project laid out first
    const char* removed;  // then this file removed
    std::vector<std::string> args;
    std::string box;      // @DIR@: the folder
  } cases[] = {
      {"an empty folder", false, "", {},
       "box FILE Error | Error in opening answer file - PLYDIG.ANS/PITDIG.ANS\\nPLYDIG.ANS is not in the folder\\n"
       "@DIR@\\n\\nA project is one folder, and TILK is started in it: the map catalogue VK6X0000.NMS, the control "
       "file VK6X0000.PCF, a trace file pair for each map and the answer files PLYDIG.ANS and PITDIG.ANS lie "
       "there. No command makes a project: vt-demo FOLDER lays out the demo project in a new folder, to start one "
       "of your own from. | "},
      {"an empty folder, tie mode", false, "", {"FL=DOTIES"}, "PLYDIG.ANS is not in the folder\\n@DIR@\\n"},
      {"an empty folder, pit design", false, "", {"FL=DOPITS"}, "PITDIG.ANS is not in the folder\\n@DIR@\\n"},
      {"no map catalogue", true, "VK6X0000.NMS", {},
       "box FILE Error | ERROR: The map names file VK6X0000.NMS is not in the folder\\n@DIR@ | "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = root / (c.demo ? "demo" : "empty" + std::to_string(&c - cases));
    fs::create_directories(dir);
    if (c.demo) {
      ASSERT_EQ(runIn(root, bin + "/vt-demo", {dir.string()}, {}), 0);
    }
    if (*c.removed) fs::remove(dir / c.removed);
    writeFile(root / "play.txt", "answer 1\nanswer 1\nclose\n");
    fs::remove(root / "log.txt");
    EXPECT_EQ(runIn(dir, bin + "/tilk", c.args,
                    {"QT_QPA_PLATFORM=offscreen", "KIT_PLAYBACK=" + (root / "play.txt").string(),
                     "KIT_LOG=" + (root / "log.txt").string()}),
              1);
    std::string box = c.box;
    box.replace(box.find("@DIR@"), 5, fs::canonical(dir).string());
    EXPECT_NE(readFile(root / "log.txt").find(box), std::string::npos) << readFile(root / "log.txt");
    if (!c.demo) {
      const std::string made = readFile(dir / "VK6X0000.PCF");
      ASSERT_EQ(runIn(root, bin + "/vt-demo", {dir.string()}, {}, root / "demo.txt"), 0) << readFile(root / "demo.txt");
      EXPECT_TRUE(fs::exists(dir / "VK6X0000.NMS"));
      EXPECT_NE(readFile(dir / "VK6X0000.PCF"), made) << "the demo's control file in place of the default one";
    }
  }
}

// The scripts, copied into a tree of their own: a wrong name is refused with the usage or the
// names before anything is installed, built, laid out or made.
TEST(Readme, ScriptsRefuseAWrongNameAndChangeNothing) {
  const fs::path tree = scratch();
  fs::create_directories(tree / "scripts");
  for (const char* s : {"run", "fuzz"})
  {
    fs::copy_file(fs::path(env("VT_SOURCE_DIR")) / "scripts" / s, tree / "scripts" / s);
    fs::permissions(tree / "scripts" / s, fs::perms::owner_all, fs::perm_options::add);
  }
  writeFile(tree / "scripts/install-deps", "#!/bin/sh\ntouch DEPS-INSTALLED\n");
  fs::permissions(tree / "scripts/install-deps", fs::perms::owner_all, fs::perm_options::add);
  fs::create_directories(tree / "work-demo");
  writeFile(tree / "work-demo/MY-EDITS.TXT", "a planner's notes\n");

  EXPECT_EQ(shell(tree, "scripts/run bogus"), 2);
  EXPECT_NE(readFile(tree / "err.txt").find("usage: scripts/run [tilk|"), std::string::npos) << readFile(tree / "err.txt");
  EXPECT_EQ(readFile(tree / "work-demo/MY-EDITS.TXT"), "a planner's notes\n");
  EXPECT_EQ(shell(tree, "scripts/run tilk bogus"), 2);  // one wrong name among good ones
  EXPECT_EQ(readFile(tree / "work-demo/MY-EDITS.TXT"), "a planner's notes\n");

  EXPECT_EQ(shell(tree, "scripts/fuzz nosuch 5"), 2);
  const std::string err = readFile(tree / "err.txt");
  EXPECT_NE(err.find("no fuzzer named nosuch"), std::string::npos) << err;
  EXPECT_NE(err.find("plotfile tracefile mapnames"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(tree / "tests/fuzz/regress/nosuch"));
  EXPECT_FALSE(fs::exists(tree / "build-fuzz"));

  // Its usage asked for is no error, and changes nothing either.
  for (const char* help : {"scripts/run --help", "scripts/run -h"}) {
    SCOPED_TRACE(help);
    EXPECT_EQ(shell(tree, help), 0);
    EXPECT_EQ(readFile(tree / "out.txt").rfind("usage: scripts/run [tilk|", 0), 0u) << readFile(tree / "out.txt");
    EXPECT_EQ(readFile(tree / "err.txt"), "");
  }
  EXPECT_EQ(readFile(tree / "work-demo/MY-EDITS.TXT"), "a planner's notes\n");

  EXPECT_FALSE(fs::exists(tree / "DEPS-INSTALLED"));
  EXPECT_FALSE(fs::exists(tree / "build-release"));
}

// scripts/run in a tree of its own, with stand-ins for the installation and the build and this
// build's programs in place of its build, running DELVOR's demo job over and over: a work-demo/
// changed since a run laid it out (a file changed, added or deleted, or a folder the script never
// laid out) is moved aside to the next free work-demo.N/, whole, and the run says where; an
// unchanged one is laid out anew in place. Each run then lays out the demo and converts it.
TEST(Readme, ScriptsRunMovesAChangedWorkDemoAside) {
  const fs::path tree = scratch();
  fs::create_directories(tree / "scripts");
  fs::create_directories(tree / "stubs");
  fs::create_directories(tree / "build-release");
  fs::copy_file(fs::path(env("VT_SOURCE_DIR")) / "scripts/run", tree / "scripts/run");
  writeFile(tree / "scripts/install-deps", "#!/bin/sh\n");
  writeFile(tree / "stubs/cmake", "#!/bin/sh\n");  // nothing to configure or build
  for (const char* s : {"scripts/run", "scripts/install-deps", "stubs/cmake"})
    fs::permissions(tree / s, fs::perms::owner_all, fs::perm_options::add);
  fs::create_directory_symlink(fs::path(env("VT_SOURCE_DIR")) / "demo", tree / "demo");
  fs::create_directory_symlink(env("VT_BIN_DIR"), tree / "build-release/bin");
  fs::create_directory_symlink(env("PROGRAMDATA"), tree / "build-release/share");
  const std::string run = "PATH=" + quoted((tree / "stubs").string()) + ":\"$PATH\" scripts/run delvor";
  const fs::path work = tree / "work-demo";
  ASSERT_EQ(shell(tree, run), 0) << readFile(tree / "err.txt");
  const std::string demoAnswers = readFile(work / "PITDIG.ANS");
  ASSERT_FALSE(demoAnswers.empty()) << readFile(tree / "out.txt") << readFile(tree / "err.txt");
  EXPECT_EQ(readFile(tree / "out.txt").find("work-demo/ "), std::string::npos) << "nothing there to replace";
  int movedAside = 0;

  struct Case {
    const char* what;
    std::function<void()> change;
    const char* kept;  // where the folder is moved to; "" when it is laid out anew in place
  } cases[] = {
      {"unchanged since the last run", [] {}, ""},
      {"a map saved and a file added",
       [&] {
         writeFile(work / "PITDIG.ANS", "answers of one's own");
         writeFile(work / "MY-EDITS.TXT", "a planner's notes\n");
       },
       "work-demo.1"},
      {"a file deleted", [&] { fs::remove(work / "DEMOSECT.PLT"); }, "work-demo.2"},
      {"TILK's working copy and audit file only", [&] {
         writeFile(work / "TILK.TR1", "working copy");
         writeFile(work / "TKAUDIT.TMP", "audit");
       }, ""},
      {"a folder laid out by hand", [&] {
         fs::remove_all(work);
         fs::create_directories(work);
         writeFile(work / "MY-EDITS.TXT", "a planner's notes\n");
       }, "work-demo.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    std::map<std::string, std::string> before;
    for (const auto& e : fs::recursive_directory_iterator(work))
      if (e.is_regular_file()) before[fs::relative(e.path(), work).string()] = readFile(e.path());
    ASSERT_EQ(shell(tree, run), 0) << readFile(tree / "err.txt");
    const std::string out = readFile(tree / "out.txt");
    if (*c.kept) {
      ++movedAside;
      EXPECT_NE(out.find("work-demo/ was changed since a run laid it out: it is kept as " + (tree / c.kept).string() + "/"),
                std::string::npos)
          << out;
      std::map<std::string, std::string> kept;
      for (const auto& e : fs::recursive_directory_iterator(tree / c.kept))
        if (e.is_regular_file()) kept[fs::relative(e.path(), tree / c.kept).string()] = readFile(e.path());
      EXPECT_TRUE(kept == before) << "the folder moved aside whole";
    } else {
      EXPECT_NE(out.find("work-demo/ is laid out anew: nothing in it was changed since a run laid it out"),
                std::string::npos)
          << out;
    }
    // The demo laid out anew, and converted.
    EXPECT_EQ(readFile(work / "PITDIG.ANS"), demoAnswers);
    EXPECT_FALSE(fs::exists(work / "MY-EDITS.TXT"));
    EXPECT_TRUE(fs::exists(work / "DEMOSECT.PLT"));
    EXPECT_TRUE(fs::exists(work / "DEMOPLOT_0001.DXF"));
    // No folder moved aside but the ones the rows name.
    int aside = 0;
    for (const auto& e : fs::directory_iterator(tree)) aside += e.path().filename().string().rfind("work-demo.", 0) == 0;
    EXPECT_EQ(aside, movedAside);
  }
  EXPECT_EQ(readFile(tree / "work-demo.1/MY-EDITS.TXT"), "a planner's notes\n");
  EXPECT_EQ(readFile(tree / "work-demo.1/PITDIG.ANS"), "answers of one's own");
  EXPECT_FALSE(fs::exists(tree / "work-demo.2/DEMOSECT.PLT"));
  EXPECT_FALSE(fs::exists(tree / "work-demo.4"));
}

// scripts/install-deps with every package missing, on stand-ins of the system's commands: apt-get
// installs without questions also through sudo, which (as Debian's does) passes on no setting of
// the environment.
TEST(Readme, InstallDepsAsksNoQuestionThroughSudo) {
  const fs::path tree = scratch();
  fs::create_directories(tree / "scripts");
  fs::create_directories(tree / "shims");
  fs::copy_file(fs::path(env("VT_SOURCE_DIR")) / "scripts" / "install-deps", tree / "scripts" / "install-deps");
  const std::string calls = (tree / "calls.txt").string();
  const std::pair<const char*, std::string> shims[] = {
      {"dpkg-query", "exit 1\n"},  // nothing installed
      {"locale", "echo de_DE.utf8\n"},
      {"sudo", "echo sudo >> '" + calls + "'\nexec env -i PATH=\"$PATH\" VT_UID=0 \"$@\"\n"},
      {"id", "echo \"$VT_UID\"\n"},
      {"apt-get", "echo \"apt-get $1 DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-}\" >> '" + calls + "'\n"},
  };
  for (const auto& [name, body] : shims) {
    writeFile(tree / "shims" / name, "#!/bin/sh\n" + body);
    fs::permissions(tree / "shims" / name, fs::perms::owner_all);
  }
  const std::string path = "PATH=" + (tree / "shims").string() + ":/usr/bin:/bin";
  for (const char* uid : {"1000", "0"}) {
    SCOPED_TRACE(std::string("uid ") + uid);
    fs::remove(calls);
    EXPECT_EQ(runIn(tree, "/bin/bash", {"scripts/install-deps"}, {path, std::string("VT_UID=") + uid, "DEBIAN_FRONTEND"},
                    tree / "out.txt"),
              0)
        << readFile(tree / "out.txt");
    const std::string said = readFile(calls);
    const std::string sudo = std::string(uid) == "0" ? "" : "sudo\n";
    EXPECT_NE(said.find(sudo + "apt-get install DEBIAN_FRONTEND=noninteractive\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("sudo") == std::string::npos, sudo.empty()) << said;
  }
}

}  // namespace

namespace {

// The include check, copied into a tree of its own: each row adds one file to a tree whose
// includes keep the rules, and the check names that file and line (status 1) or passes it.
TEST(Readme, IncludeCheckNamesEachBrokenRule) {
  struct Case {
    const char* file;
    const char* text;
    const char* fault;  // what the message says, nullptr when the file keeps the rules
  } cases[] = {
      // The Qt lines are split in two literals, so that a search of the sources for Qt includes
      // does not find these texts.
      {"editor/extra.cpp", "#include \"common/a.h\"\n#include <vector>\n", nullptr},
      {"pitdesign/extra.cpp", "#include \"editing/b.h\"\n", nullptr},
      {"tests/editor/extra.cpp", "#include \"pitdesign/c.h\"\n", nullptr},  // tests look at any folder
      {"tests/kit/extra.cpp", "#include" " <QWidget>\n", nullptr},  // the Qt kit's own tests
      {"kit/qt/extra.cpp", "#include" " <QtWidgets/QDialog>\n", nullptr},
      {"editor/extra.cpp", "#include \"editing/b.h\"\n", "editor/extra.cpp:1: editor/ includes editing/b.h"},
      {"common/extra.h", "\n#include \"editor/d.h\"\n", "common/extra.h:2: common/ includes editor/d.h"},
      {"dxfconvert/extra.cpp", "#include \"viewer/e.h\"\n", "dxfconvert/extra.cpp:1: dxfconvert/ includes viewer/e.h"},
      {"runtime/extra.cpp", "  #  include \"kit/f.h\"\n", "runtime/extra.cpp:1: runtime/ includes kit/f.h"},
      {"editor/extra.cpp", "#include \"../pitdesign/c.h\"\n", "editor/extra.cpp:1: editor/ includes ../pitdesign/c.h"},
      {"viewer/extra.cpp", "#include" " <QPainter>\n", "viewer/extra.cpp:1: includes Qt (QPainter) outside kit/"},
      {"bench/extra.cpp", "#include" " <QtCore/QString>\n", "bench/extra.cpp:1: includes Qt (QtCore/QString) outside kit/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.text);
    const fs::path tree = scratch();
    fs::create_directories(tree / "scripts");
    fs::copy_file(fs::path(env("VT_SOURCE_DIR")) / "scripts/check-includes", tree / "scripts/check-includes");
    for (const char* h : {"common/a.h", "editing/b.h", "pitdesign/c.h", "editor/d.h", "viewer/e.h", "kit/f.h"}) {
      fs::create_directories((tree / h).parent_path());
      writeFile(tree / h, "#pragma once\n");
    }
    fs::create_directories((tree / c.file).parent_path());
    writeFile(tree / c.file, c.text);
    const int status = shell(tree, "python3 scripts/check-includes");
    const std::string err = readFile(tree / "err.txt");
    EXPECT_EQ(status, c.fault ? 1 : 0) << err;
    if (c.fault) {
      EXPECT_EQ(err.rfind(c.fault, 0), 0u) << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
  }
}

}  // namespace
