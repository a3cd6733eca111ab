// The programs open their root windows and end cleanly, headless and under a real X server; they
// say so and end when no window of theirs could reach anyone, or their window system module is
// missing or damaged.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string folder(const std::string& name) {
  const char* w = std::getenv("VT_TEST_WORK");
  std::filesystem::path d = std::filesystem::path(w ? w : ".") / name;
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d.string();
}

int status(int st) { return WIFEXITED(st) ? WEXITSTATUS(st) : -1; }

// Width and height of a PNG file from its header, 0 when it is no PNG.
std::pair<unsigned, unsigned> pngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char h[24] = {};
  if (!in.read(reinterpret_cast<char*>(h), 24)) return {0, 0};
  const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (!std::equal(sig, sig + 8, h) || std::string(reinterpret_cast<char*>(h + 12), 4) != "IHDR") return {0, 0};
  auto be = [&](int o) { return unsigned(h[o]) << 24 | unsigned(h[o + 1]) << 16 | unsigned(h[o + 2]) << 8 | h[o + 3]; };
  return {be(16), be(20)};
}

std::string bin(const std::string& prog) {
  const char* b = std::getenv("VT_BIN_DIR");
  return std::string(b ? b : ".") + "/" + prog;
}

// TILK needs a project with its answer file: the demo project.
void layOutDemo(const std::string& d) {
  std::string cmd = "'" + bin("vt-demo") + "' '" + d + "' > /dev/null";
  ASSERT_EQ(status(std::system(cmd.c_str())), 0);
}

std::string text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The three programs, each as a window run: TILK and MIRRANE in a folder, DELVOR with a plot file.
struct Program {
  const char* name;
  const char* args;
};
constexpr Program kPrograms[] = {{"tilk", ""}, {"mirrane", ""}, {"delvor", " FN=T"}};

// Runs the line in the folder with a generous time limit that only guards against a hang (124);
// standard output and error go to out.txt.
int run(const std::string& d, const std::string& line) {
  return status(std::system(("cd '" + d + "' && timeout 60 " + line + " > out.txt 2>&1").c_str()));
}

// Without a playback script, on a platform that shows windows to no one, a window would wait for
// ever: the programs say so and end with status 2.
TEST(Window, OnAPlatformThatShowsNothingTheProgramsEndWithoutPlayback) {
  for (const char* platform : {"offscreen", "minimal"})
    for (const Program& p : kPrograms) {
      SCOPED_TRACE(std::string(p.name) + " on " + platform);
      const std::string d = folder(std::string("nowhere-") + p.name + "-" + platform);
      layOutDemo(d);
      EXPECT_EQ(run(d, std::string("env -u KIT_PLAYBACK -u KIT_UNSEEN_WINDOWS QT_QPA_PLATFORM=") + platform + " '" +
                           bin(p.name) + "'" + p.args),
                2);
      EXPECT_NE(text(d + "/out.txt").find(std::string("its windows would reach no one on the platform QT_QPA_PLATFORM=") +
                                          platform),
                std::string::npos)
          << text(d + "/out.txt");
    }
}

// A copy of the programs with a lib/ folder of its own: the module is taken from there only,
// --help names it, and a module cut short or missing gives a message and status 2, never a
// crash in the loader nor the module of the build tree.
TEST(Window, TheModuleBesideTheProgramIsCheckedBeforeItIsLoaded) {
  namespace fs = std::filesystem;
  const fs::path module = fs::path(bin("tilk")).parent_path().parent_path() / "lib" / "libvt_kit_qt.so";
  ASSERT_TRUE(fs::exists(module));
  const fs::path copy = folder("copy");
  fs::create_directories(copy / "bin");
  fs::create_directories(copy / "lib");
  for (const Program& p : kPrograms) {
    std::error_code ec;
    fs::create_hard_link(bin(p.name), copy / "bin" / p.name, ec);
    if (ec) fs::copy_file(bin(p.name), copy / "bin" / p.name);
  }
  const std::string mine = (copy / "bin" / ".." / "lib" / "libvt_kit_qt.so").string();
  fs::copy_file(module, copy / "lib" / "libvt_kit_qt.so");
  const std::string d = folder("copy-run");
  layOutDemo(d);
  ASSERT_EQ(run(d, "'" + (copy / "bin" / "tilk").string() + "' --help"), 0);
  EXPECT_NE(text(d + "/out.txt").find("Window system module: " + mine + "\n"), std::string::npos) << text(d + "/out.txt");

  const std::string whole = text(module.string());
  struct Case {
    const char* what;
    std::size_t size;  // of the module; 0: none
    const char* says;
  } cases[] = {{"cut to 4 KiB", 4096, "cut short or damaged"},
               {"cut to 64 KiB", 65536, "cut short or damaged"},
               {"removed", 0, "No such file or directory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(copy / "lib" / "libvt_kit_qt.so");
    if (c.size) std::ofstream(copy / "lib" / "libvt_kit_qt.so", std::ios::binary) << whole.substr(0, c.size);
    for (const Program& p : kPrograms) {
      SCOPED_TRACE(p.name);
      std::ofstream(d + "/t.play") << "idle\nclose\n";
      EXPECT_EQ(run(d, "env KIT_PLAYBACK=t.play '" + (copy / "bin" / p.name).string() + "'" + p.args), 2);
      const std::string out = text(d + "/out.txt");
      EXPECT_NE(out.find("cannot load the window system part of the kit"), std::string::npos) << out;
      EXPECT_NE(out.find(mine + ": " + c.says), std::string::npos) << out;
    }
  }
  ASSERT_EQ(run(d, "'" + (copy / "bin" / "mirrane").string() + "' --help"), 0);
  EXPECT_NE(text(d + "/out.txt").find("Window system module: none (" + mine + ": No such file"), std::string::npos)
      << text(d + "/out.txt");
}

TEST(Window, TilkEndsOnCloseHeadless) {
  std::string d = folder("headless");
  layOutDemo(d);
  std::ofstream(d + "/t.play") << "idle\nshot " << d << "/tilk.png\nanswer 1\nclose\n";
  std::string cmd = "cd '" + d + "' && env -u DISPLAY KIT_PLAYBACK=t.play '" + bin("tilk") + "' 2> err.txt";
  EXPECT_EQ(status(std::system(cmd.c_str())), 0);
  auto [w, h] = pngSize(d + "/tilk.png");
  EXPECT_GT(w, 100u);
  EXPECT_GT(h, 100u);
}

TEST(Window, TilkScreenshotUnderXvfbIsNotEmpty) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  std::string d = folder("xvfb");
  layOutDemo(d);
  std::ofstream(d + "/t.play") << "wait 200\nidle\nshot " << d << "/tilk.png\nanswer 1\nclose\n";
  std::string cmd = "cd '" + d + "' && env -u QT_QPA_PLATFORM xvfb-run -a -s '-screen 0 1024x768x24' env KIT_PLAYBACK=t.play '" +
                    bin("tilk") + "' > out.txt 2>&1";
  EXPECT_EQ(status(std::system(cmd.c_str())), 0);
  auto [w, h] = pngSize(d + "/tilk.png");
  EXPECT_GT(w, 100u);
  EXPECT_GT(h, 100u);
  EXPECT_GT(std::filesystem::file_size(d + "/tilk.png"), 500u);
}

}  // namespace
