// The real mirrane program, headless (offscreen), driven by playback: pictures of the drawing
// area saved as Windows bitmaps and read back pixel by pixel, and the visible effects in the log.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/palette.h"
#include "common/plotfile.h"
#include "runtime/units.h"
#include "testfiles.h"
#include "tests/viewer/viewerfixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using vt_test::readFile;

// An uncompressed Windows bitmap, 24 or 32 bits per pixel.
struct Bitmap {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;  // row by row from the top, 0xRRGGBB
  // The first row (as a fraction from the top, at its middle) where the column at fx has the
  // colour; -1 when none.
  double rowOf(std::uint32_t colour, double fx) const {
    int x = std::min(width - 1, int(fx * width));
    for (int y = 0; y < height; ++y)
      if (rgb[std::size_t(y) * std::size_t(width) + std::size_t(x)] == colour) return (y + 0.5) / height;
    return -1;
  }
  std::uint32_t at(double fx, double fy) const {  // fractions of the width and height, from the top left
    int x = std::min(width - 1, int(fx * width)), y = std::min(height - 1, int(fy * height));
    return rgb[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  }
};

bool readBitmap(const fs::path& p, Bitmap& b) {
  std::string d = readFile(p);
  auto u32 = [&](std::size_t o) {
    return std::uint32_t(std::uint8_t(d[o])) | std::uint32_t(std::uint8_t(d[o + 1])) << 8 |
           std::uint32_t(std::uint8_t(d[o + 2])) << 16 | std::uint32_t(std::uint8_t(d[o + 3])) << 24;
  };
  if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return false;
  std::uint32_t off = u32(10);
  int w = int(u32(18));
  int h = int(std::int32_t(u32(22)));
  int bpp = std::uint8_t(d[28]) | std::uint8_t(d[29]) << 8;
  if (bpp != 24 && bpp != 32) return false;
  bool bottomUp = h > 0;
  h = std::abs(h);
  std::size_t stride = (std::size_t(w) * std::size_t(bpp / 8) + 3) / 4 * 4;
  if (d.size() < off + stride * std::size_t(h)) return false;
  b.width = w;
  b.height = h;
  b.rgb.assign(std::size_t(w) * std::size_t(h), 0);
  for (int y = 0; y < h; ++y) {
    std::size_t row = off + stride * std::size_t(bottomUp ? h - 1 - y : y);
    for (int x = 0; x < w; ++x) {
      std::size_t o = row + std::size_t(x) * std::size_t(bpp / 8);
      b.rgb[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
          std::uint32_t(std::uint8_t(d[o + 2])) << 16 | std::uint32_t(std::uint8_t(d[o + 1])) << 8 | std::uint8_t(d[o]);
    }
  }
  return true;
}

std::uint32_t penColour(int pen) {
  const auto& t = common::gPenTable;
  return std::uint32_t(t.red[pen]) << 16 | std::uint32_t(t.green[pen]) << 8 | std::uint32_t(t.blue[pen]);
}

class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    viewertest::enterTestFolder(dir_, old_);
    common::ReadScreenPal();
  }
  void TearDown() override { fs::current_path(old_); }

  // Two plan plots at 1250 and 1270: a bar 10..90 by 20..30, in pen 2 on the first plot and in
  // pen 4 on the second; on the first a small bar tagged as merged plot 2 in pen 3.
  void WriteFixture() {
    auto& w = common::gPlotWriterState;
    w = {};
    w.WinXMin = 0, w.WinXMax = 100, w.WinYMin = 0, w.WinYMax = 50;
    const int unit = 20;
    const float g1[6] = {0, 0, 1250, 1000, 1000, 1250};
    ASSERT_EQ(common::PLTOPEN(unit, "FIX", g1), 0);
    const float x[2] = {10, 90}, y[2] = {25, 25};
    common::PLTWPEN(2);
    common::QVRECTA(x, y, 10);
    common::PLTWINT(unit, common::PLTITEM);
    common::PLTWINT(unit, 2);
    common::PLTWPEN(3);
    const float sx[2] = {45, 55}, sy[2] = {45, 45};
    common::QVRECTA(sx, sy, 4);
    common::PLTWINT(unit, common::PLTITEM);
    common::PLTWINT(unit, 0);
    common::PLTWINT(unit, common::PLTENDPLOT);
    const float g2[6] = {0, 0, 1270, 1000, 1000, 1270};
    common::PLTWSECT(unit, g2);
    common::PLTWPEN(4);
    common::QVRECTA(x, y, 10);
    common::PLTWINT(unit, common::PLTENDFILE);
    rt::closeUnit(unit);
  }

  // Runs mirrane with the playback lines; returns its exit status.
  int Run(const std::string& script, std::vector<std::string> args = {"FN=FIX", "PREVIEW"}) {
    std::ofstream("play.txt") << script;
    fs::remove("log.txt");
    const char* bin = std::getenv("VT_BIN_DIR");
    std::string program = std::string(bin ? bin : ".") + "/mirrane";
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env{"KIT_PLAYBACK=" + (dir_ / "play.txt").string(), "KIT_LOG=" + (dir_ / "log.txt").string(),
                                 "QT_QPA_PLATFORM=offscreen"};
    for (char** e = environ; *e; ++e) {
      std::string s = *e;
      if (s.rfind("KIT_", 0) != 0 && s.rfind("QT_QPA_PLATFORM=", 0) != 0) env.push_back(s);
    }
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      execve(program.c_str(), argv.data(), envp.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::vector<std::string> LogLines(const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(readFile("log.txt"));
    for (std::string l; std::getline(in, l);)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
  // Playback lines that save the drawing area, once drawn, as a bitmap.
  std::string Picture(const std::string& name) { return "idle\nmenu 40023\nfile " + (dir_ / name).string() + "\n"; }

  fs::path dir_, old_;
};

TEST_F(Program, HomeViewZoomAndNextPlotInPenColours) {
  WriteFixture();
  std::string script = Picture("home.bmp") + "menu 40007\n" + Picture("out.bmp") + "key Home\nkey KP+\n" +
                       Picture("next.bmp") + "close\n";
  ASSERT_EQ(Run(script), 0) << readFile("log.txt");
  Bitmap home, out, next;
  ASSERT_TRUE(readBitmap("home.bmp", home));
  ASSERT_TRUE(readBitmap("out.bmp", out));
  ASSERT_TRUE(readBitmap("next.bmp", next));
  ASSERT_GT(home.width, 100);
  const std::uint32_t red = penColour(2), blue = penColour(4);
  ASSERT_NE(red, blue);
  // The bar crosses the home view from side to side (with the small margin).
  double fy = home.rowOf(red, 0.5);
  ASSERT_GT(fy, 0) << "the bar is not drawn in its pen";
  EXPECT_EQ(home.at(0.02, fy + 0.01), red);
  EXPECT_EQ(home.at(0.98, fy + 0.01), red);
  EXPECT_NE(home.at(0.5, 0.02), red);
  // Zoomed out three times: the bar keeps to the middle third.
  fy = out.rowOf(red, 0.5);
  ASSERT_GT(fy, 0);
  EXPECT_EQ(out.at(0.4, fy), red);
  EXPECT_NE(out.at(0.2, fy), red);
  EXPECT_NE(out.at(0.8, fy), red);
  // The next plot, back at the home view, in its own pen.
  fy = next.rowOf(blue, 0.5);
  ASSERT_GT(fy, 0);
  EXPECT_EQ(next.at(0.02, fy + 0.01), blue);
  EXPECT_EQ(next.rowOf(red, 0.5), -1);
}

TEST_F(Program, MergedPlotHiddenAndShownAgain) {
  WriteFixture();
  std::string script = Picture("all.bmp") + "key Shift+F2\n" + Picture("hidden.bmp") + "key Ctrl+F1\n" +
                       Picture("again.bmp") + "close\n";
  ASSERT_EQ(Run(script), 0) << readFile("log.txt");
  Bitmap all, hidden, again;
  ASSERT_TRUE(readBitmap("all.bmp", all));
  ASSERT_TRUE(readBitmap("hidden.bmp", hidden));
  ASSERT_TRUE(readBitmap("again.bmp", again));
  // The tagged bar lies at y = 45 of 20..47 (its half-width is 2), near the top of the view.
  const std::uint32_t green = penColour(3);
  int y = -1;
  for (int row = 0; row < all.height && y < 0; ++row)
    if (all.rgb[std::size_t(row) * std::size_t(all.width) + std::size_t(all.width / 2)] == green) y = row;
  ASSERT_GE(y, 0) << "the tagged bar is not drawn";
  double fy = (y + 0.5) / all.height;
  EXPECT_NE(hidden.at(0.5, fy), green);
  EXPECT_EQ(again.at(0.5, fy), green);
}

TEST_F(Program, PlotMenuAndReadOutInTheLog) {
  WriteFixture();
  ASSERT_EQ(Run("idle\nmove 50 25\nkey KP+\nkey KP+\nclose\n"), 0) << readFile("log.txt");
  auto items = LogLines("menu text 4100");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].rfind("menu text 41001 | Elev ", 0), 0u) << items[0];
  EXPECT_NE(items[1].find("(Level"), std::string::npos) << items[1];
  auto xs = LogLines("status 1 | X:");
  ASSERT_FALSE(xs.empty());
  bool sawMouse = false;
  for (const auto& l : xs) sawMouse = sawMouse || l.find("50.") != std::string::npos;
  EXPECT_TRUE(sawMouse);
  EXPECT_EQ(LogLines("beep").size(), 1u);  // the second step past the last plot
}

TEST_F(Program, SavedViewCarriesOverToTheNextRun) {
  WriteFixture();
  ASSERT_EQ(Run("idle\nkey PageDown\nkey PageDown\nkey Left\nkey F5\n" + Picture("saved.bmp") + "close\n"), 0);
  ASSERT_TRUE(fs::exists("QVZOOM01.TMP"));
  ASSERT_EQ(Run("idle\nkey F6\n" + Picture("recalled.bmp") + "close\n"), 0);
  Bitmap a, b;
  ASSERT_TRUE(readBitmap("saved.bmp", a));
  ASSERT_TRUE(readBitmap("recalled.bmp", b));
  ASSERT_EQ(a.width, b.width);
  EXPECT_EQ(a.rgb, b.rgb);
}

// The window's layout settling as it opens gives resizes: the view just opened is the home view,
// not one widened again at each of them.
TEST_F(Program, FirstViewIsTheHomeView) {
  WriteFixture();
  ASSERT_EQ(Run(Picture("opened.bmp") + "key Home\n" + Picture("home.bmp") + "close\n"), 0) << readFile("log.txt");
  Bitmap opened, home;
  ASSERT_TRUE(readBitmap("opened.bmp", opened));
  ASSERT_TRUE(readBitmap("home.bmp", home));
  ASSERT_EQ(opened.width, home.width);
  EXPECT_EQ(opened.rgb, home.rgb);
}

}  // namespace
