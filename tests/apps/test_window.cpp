// The programs open their root windows and end cleanly, headless and under a real X server.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
