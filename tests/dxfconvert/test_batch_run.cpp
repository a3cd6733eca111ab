// The built program in batch runs: the demo plot converts to the same bytes whatever the locale
// of the user, and with or without a working display; the batch scale sizes the scaled records;
// the demo's plots and a large plot of every record kind convert to the bytes recorded for them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <random>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dxfconvert/answers.h"
#include "runprogram.h"

namespace {

namespace fs = std::filesystem;

using vt_test::readFile;
using vt_test::runIn;

class BatchRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("VT_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    bin_ = bin;
    const char* work = std::getenv("VT_TEST_WORK");
    dir_ = fs::absolute(fs::path(work ? work : ".") / ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ASSERT_EQ(runIn(dir_, bin_ + "/vt-demo", {dir_.string()}, {}), 0);
    ASSERT_TRUE(fs::exists(dir_ / "DEMOPLOT.PLT"));
  }
  int delvor(const std::string& out, const std::vector<std::string>& env) {
    return runIn(dir_, bin_ + "/delvor", {"BATCH", "DEMOPLOT.PLT", out}, env);
  }
  static bool localeInstalled(const char* name) {
    const std::string was = std::setlocale(LC_ALL, nullptr);
    const bool ok = std::setlocale(LC_ALL, name) != nullptr;
    std::setlocale(LC_ALL, was.c_str());
    return ok;
  }

  std::string bin_;
  fs::path dir_;
};

TEST_F(BatchRun, ACommaDecimalLocaleWritesTheSameBytes) {
  const char* comma = "de_DE.UTF-8";
  if (!localeInstalled(comma)) GTEST_SKIP() << comma << " is not installed (scripts/install-deps makes it)";
  ASSERT_EQ(delvor("POINT.DXF", {"LC_ALL=C"}), 0);
  ASSERT_EQ(delvor("COMMA.DXF", {std::string("LC_ALL=") + comma}), 0);
  // The demo file holds two plots: one DXF file each.
  for (const char* plot : {"_0001.DXF", "_0002.DXF"}) {
    SCOPED_TRACE(plot);
    const std::string point = readFile(dir_ / ("POINT" + std::string(plot)));
    ASSERT_GT(point.size(), 1000u);
    EXPECT_NE(point.find(".0"), std::string::npos);
    EXPECT_TRUE(point == readFile(dir_ / ("COMMA" + std::string(plot)))) << "the DXF files differ";
  }
}

// A display named but not answering (a closed X server) is never opened by a batch run.
TEST_F(BatchRun, ADisplayThatDoesNotAnswerIsNotNeeded) {
  int n = 90;
  while (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) ++n;
  ASSERT_EQ(delvor("OFF.DXF", {"QT_QPA_PLATFORM=offscreen"}), 0);
  ASSERT_EQ(delvor("DEAD.DXF", {"QT_QPA_PLATFORM=", "WAYLAND_DISPLAY=", "DISPLAY=:" + std::to_string(n)}), 0);
  const std::string off = readFile(dir_ / "OFF_0001.DXF");
  ASSERT_GT(off.size(), 1000u);
  EXPECT_TRUE(off == readFile(dir_ / "DEAD_0001.DXF")) << "the DXF files differ";
}

// A batch run on a server has no display: with no display and no platform named it converts as
// with the offscreen platform, and it loads no window system at all (no Qt library, not the
// kit's Qt part). A start that shows a window loads them, as the loader's trace shows.
TEST_F(BatchRun, WithoutADisplayNoWindowSystemIsLoaded) {
  ASSERT_EQ(delvor("OFF.DXF", {"QT_QPA_PLATFORM=offscreen"}), 0);
  const std::string trace = (dir_ / "ld").string();
  ASSERT_EQ(delvor("BARE.DXF", {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + trace}), 0);
  EXPECT_TRUE(readFile(dir_ / "OFF_0001.DXF") == readFile(dir_ / "BARE_0001.DXF")) << "the DXF files differ";
  auto loaded = [&] {
    std::string all;
    for (const auto& e : fs::directory_iterator(dir_)) {
      if (e.path().filename().string().rfind("ld.", 0) == 0) {
        all += readFile(e.path());
        fs::remove(e.path());
      }
    }
    return all;
  };
  const std::string batch = loaded();
  ASSERT_NE(batch.find("file="), std::string::npos) << "no loader trace";
  EXPECT_EQ(batch.find("libQt6"), std::string::npos);
  EXPECT_EQ(batch.find("vt_kit_qt"), std::string::npos);
  // The answer-set selector is left with Quit.
  vt_test::writeFile(dir_ / "play.txt", "push 20001 2\n");
  ASSERT_EQ(runIn(dir_, bin_ + "/delvor", {"FN=DEMOPLOT"},
                  {"QT_QPA_PLATFORM=offscreen", "KIT_PLAYBACK=" + (dir_ / "play.txt").string(), "LD_DEBUG=files",
                   "LD_DEBUG_OUTPUT=" + trace}),
            0);
  const std::string shown = loaded();
  EXPECT_NE(shown.find("vt_kit_qt"), std::string::npos);
  EXPECT_NE(shown.find("libQt6Widgets"), std::string::npos);
}

// A folder on a small disk of its own (a tmpfs, which only root may mount), unmounted at the end.
class SmallDisk {
 public:
  SmallDisk(const fs::path& dir, std::size_t bytes) : dir_(dir) {
    fs::create_directories(dir);
    const std::string size = "size=" + std::to_string(bytes);
    if (mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, size.c_str()) == 0) mounted_ = true;
    else why_ = std::string("a tmpfs cannot be mounted here (") + std::strerror(errno) + "): needs root";
  }
  ~SmallDisk() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  const std::string& why() const { return why_; }  // "" once mounted
  std::size_t free() const {
    struct statvfs v {};
    return statvfs(dir_.c_str(), &v) == 0 ? std::size_t(v.f_bavail) * v.f_frsize : 0;
  }
  // Fills the disk with a file of its own until at most `room` bytes are free.
  bool leave(std::size_t room) {
    const std::size_t now = free();
    if (now <= room) return true;
    const int fd = open((dir_ / "FILLER").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = posix_fallocate(fd, 0, off_t(now - room)) == 0;
    close(fd);
    return ok && free() <= room;
  }

 private:
  fs::path dir_;
  bool mounted_ = false;
  std::string why_;
};

std::map<std::string, std::string> filesOf(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = readFile(e.path());
  return out;
}

// The demo's two plans converted in batch (the answer set's DXF name, so DEMOPLOT_0001.DXF and
// DEMOPLOT_0002.DXF) on a disk that fills: the message names the file really written, the
// system's reason and what to do, the older files stay byte for byte as they were, the plan
// written before the disk filled is kept, and nothing else is left. (The run rewrites the
// project information file, whose data base files the demo lacks: with no room at all that is
// told first, in its own box.)
TEST_F(BatchRun, AFullDiskIsToldWithTheFileAndItsCause) {
  // The outputs of the run on the disk of the scratch folder.
  ASSERT_EQ(runIn(dir_, bin_ + "/delvor", {"BATCH"}, {}), 0);
  const std::string plan1 = readFile(dir_ / "DEMOPLOT_0001.DXF"), plan2 = readFile(dir_ / "DEMOPLOT_0002.DXF");
  ASSERT_GT(plan1.size(), 10000u);
  ASSERT_GT(plan2.size(), 10000u);
  constexpr std::size_t kPage = 4096;
  const std::string advice = "  Make room on that disk, or name an output file on another disk, and convert again.";
  struct Case {
    const char* what;
    std::size_t room;     // bytes left free on the disk
    const char* older;    // an older output there ("" none)
    std::string message;  // @DIR@: the folder
    bool plan1Written;
  } cases[] = {
      {"no room", 0, "DEMOPLOT_0001.DXF",
       "Braxenhold Error: ERROR: Cannot write project information file PROJINFO.DAT: No space left on device, in the "
       "folder @DIR@.  The file was left as it was.\n"
       "Braxenhold Error: ERROR: Could not write DEMOPLOT_0001.DXF (the DXF file of plot 1): No space left on device, "
       "in the folder @DIR@.  The older DEMOPLOT_0001.DXF was left as it was." + advice + "\n",
       false},
      {"no room, no older output", 0, "",
       "Braxenhold Error: ERROR: Cannot write project information file PROJINFO.DAT: No space left on device, in the "
       "folder @DIR@.  The file was left as it was.\n"
       "Braxenhold Error: ERROR: Could not write DEMOPLOT_0001.DXF (the DXF file of plot 1): No space left on device, "
       "in the folder @DIR@.  No DXF file was written." + advice + "\n",
       false},
      {"room for the first plan", (plan1.size() / kPage + 2) * kPage, "DEMOPLOT_0002.DXF",
       "Braxenhold Error: ERROR: Could not write DEMOPLOT_0002.DXF (the DXF file of plot 2): No space left on device, "
       "in the folder @DIR@.  The older DEMOPLOT_0002.DXF was left as it was.  That of plot 1 is DEMOPLOT_0001.DXF." +
           advice + "\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_LT(c.room + kPage, plan1.size() + plan2.size());
    const fs::path disk = dir_ / ("disk" + std::to_string(&c - cases));
    SmallDisk small(disk, 64 << 20);
    if (!small.why().empty()) GTEST_SKIP() << small.why();
    for (const char* f : {"DEMOPLOT.PLT", "DEMOPLOT.SCL", "DELVOR.ANS", "PROJINFO.DAT"}) fs::copy_file(dir_ / f, disk / f);
    if (*c.older) vt_test::writeFile(disk / c.older, "an older plan");
    ASSERT_TRUE(small.leave(c.room));
    const std::map<std::string, std::string> before = filesOf(disk);
    EXPECT_EQ(runIn(disk, bin_ + "/delvor", {"BATCH"}, {}, dir_ / "out.txt"), 1);
    std::string message = c.message;
    for (std::size_t at; (at = message.find("@DIR@")) != std::string::npos;) message.replace(at, 5, disk.string());
    EXPECT_EQ(readFile(dir_ / "out.txt"), message);
    std::map<std::string, std::string> want = before;
    if (c.plan1Written) want["DEMOPLOT_0001.DXF"] = plan1;
    EXPECT_TRUE(filesOf(disk) == want) << "an older file changed, or a file was left";
  }
}

// A read of the plot file that fails (the disk's error, made by strace) ends the run with the
// file, the line after which it failed and the system's reason, and writes no DXF file: in the
// scan before the conversion or in the conversion, at the first read or inside a file larger
// than one read takes. A read that fails past the file's last byte loses nothing: the run
// converts.
TEST_F(BatchRun, AFailingReadOfThePlotFileNamesTheFileAndTheLine) {
  const std::string strace = "/usr/bin/strace";
  if (access(strace.c_str(), X_OK) != 0) GTEST_SKIP() << "needs strace (scripts/install-deps) to make a read fail";
  // A plot of 200,000 draws, 400,007 lines.
  std::string big = "39\n0,0,0,0,0,0\n6\n1\n3\n0,0\n";
  for (int k = 1; k <= 200000; ++k) big += "1\n" + std::to_string(k % 1000) + "," + std::to_string(k / 1000) + "\n";
  big += "9\n";
  vt_test::writeFile(dir_ / "BIG.PLT", big);
  vt_test::writeFile(dir_ / "BIG.SCL", "0 1000 0 200\n");
  const std::string failed = "failed (Input/output error).  No DXF file was written.\n";
  struct Case {
    const char* plot;
    int when;                 // the read of the plot file that fails
    long long from, to;       // the line after which it failed lies in this range; -1: the run converts
  } cases[] = {
      {"DEMOPLOT.PLT", 1, 0, 0},            // the scan's first read
      {"DEMOPLOT.PLT", 2, -1, -1},          // past the end of the file, which one read took whole
      {"DEMOPLOT.PLT", 3, 0, 0},            // the conversion's first read
      {"BIG.PLT", 2, 1000, 400000},         // inside the file, in the scan
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.plot) + " " + std::to_string(c.when));
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().extension() == ".DXF") fs::remove(e.path());
    const std::string out = c.plot == std::string("BIG.PLT") ? "BIG.DXF" : "DEMOPLOT.DXF";
    const int status = runIn(dir_, strace,
                             {"-f", "-qq", "-o", "/dev/null", "-P", (dir_ / c.plot).string(), "-e", "trace=read", "-e",
                              "inject=read:error=EIO:when=" + std::to_string(c.when), bin_ + "/delvor", "BATCH",
                              c.plot, out},
                             {"ASAN_OPTIONS=detect_leaks=0"}, dir_ / "out.txt", 300);
    const std::string said = readFile(dir_ / "out.txt");
    bool dxf = false;
    for (const auto& e : fs::directory_iterator(dir_)) dxf = dxf || e.path().extension() == ".DXF";
    if (c.from < 0) {
      EXPECT_EQ(status, 0) << said;
      EXPECT_EQ(said, "");
      EXPECT_TRUE(dxf);
      continue;
    }
    EXPECT_EQ(status, 1);
    const std::string head = "DELVOR: ERROR reading plot file " + std::string(c.plot) + ": the read after line ";
    ASSERT_EQ(said.rfind(head, 0), 0u) << said;
    const std::size_t at = said.find(' ', head.size());
    ASSERT_NE(at, std::string::npos) << said;
    const long long line = std::stoll(said.substr(head.size(), at - head.size()));
    EXPECT_GE(line, c.from);
    EXPECT_LE(line, c.to);
    EXPECT_EQ(said.substr(at + 1), failed);
    EXPECT_FALSE(dxf) << "no DXF file is written";
  }
}

// The height of every TEXT entity whose text is `value` (group 1), from the DXF's code-value pairs.
std::vector<double> textHeights(const std::string& dxf, const std::string& value) {
  std::istringstream in(dxf);
  std::vector<std::pair<int, std::string>> pairs;
  for (std::string code, v; std::getline(in, code) && std::getline(in, v);) {
    if (!v.empty() && v.back() == '\r') v.pop_back();
    pairs.emplace_back(std::stoi(code), v.substr(0, v.find_last_not_of(' ') + 1));
  }
  std::vector<double> out;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].first != 0 || pairs[i].second != "TEXT") continue;
    double height = -1;
    bool match = false;
    for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j) {
      if (pairs[j].first == 40) height = std::stod(pairs[j].second);
      if (pairs[j].first == 1) match = pairs[j].second == value;
    }
    if (match) out.push_back(height);
  }
  return out;
}

// The batch Scale sizes the plot's scaled records (the north arrow of the second demo plan, its
// "N" 0.25 in high): in a metric project a scale S makes them S / 39.37 metres per inch. A Scale
// that does not read, or is not above zero, is reported and the run ends with status 1 after
// converting with the set's scale (1000).
TEST_F(BatchRun, TheScaleSizesTheScaledRecordsAndABadOneIsReported) {
  struct Case {
    const char* scale;
    int status;
    double used;  // the scale the DXF shows
  } cases[] = {
      {"2000", 0, 2000}, {"500.", 0, 500}, {"UNSCALED", 0, 1000}, {"unscaled", 0, 1000},
      {"abc", 1, 1000},  {"0", 1, 1000},  {"-5", 1, 1000},        {"1:500", 1, 1000},
  };
  ASSERT_EQ(runIn(dir_, bin_ + "/delvor", {"BATCH", "DEMOPLOT.PLT", "SET.DXF"}, {}), 0);
  const std::string plan1 = readFile(dir_ / "SET_0001.DXF");
  ASSERT_GT(plan1.size(), 1000u);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    const std::string out = "S" + std::to_string(++n) + ".DXF";
    const int status = runIn(dir_, "/bin/sh",
                             {"-c", "exec '" + bin_ + "/delvor' BATCH DEMOPLOT.PLT " + out + " '" + c.scale + "' 2> err.txt"}, {});
    EXPECT_EQ(status, c.status);
    const std::string err = readFile(dir_ / "err.txt");
    if (c.status == 0) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_NE(err.find(std::string("The scale ") + c.scale + " is not a number above zero"), std::string::npos) << err;
    }
    const std::string stem = "S" + std::to_string(n);
    const std::vector<double> heights = textHeights(readFile(dir_ / (stem + "_0002.DXF")), "N");
    ASSERT_EQ(heights.size(), 1u);
    EXPECT_NEAR(heights[0], 0.25 * c.used / 39.37, 1e-4);
    // The first plan has no scaled records: its DXF is the same at every scale.
    EXPECT_TRUE(readFile(dir_ / (stem + "_0001.DXF")) == plan1);
  }
}

// A plot file of every record kind the conversion reads, in the forms a plot file may give them
// (plain decimals of every length, exponents, signs, commas and blanks, pairs split over two
// lines, CRLF line ends, code-10 indirections), over four plots: a plan, a section, a plan that
// is not placed in the world and a section with a second code-39 record. The same seed gives
// the same text on every machine (the generator's own integers only).
std::string mixedPlot(int items) {
  std::mt19937 rng(700);
  auto pick = [&](std::uint32_t n) { return std::uint32_t(rng() % n); };
  std::string out;
  auto eol = [&] { out += pick(40) == 0 ? "\r\n" : "\n"; };
  auto codeLine = [&](int c) {
    out += std::to_string(c);
    eol();
  };
  // A value about v (in thousandths), in one of the forms of a free-format value.
  auto value = [&](long long milli) {
    const bool neg = milli < 0;
    const unsigned long long a = static_cast<unsigned long long>(neg ? -milli : milli);
    const std::string sign = neg ? "-" : pick(30) == 0 ? "+" : "";
    const std::string whole = std::to_string(a / 1000), frac3 = std::to_string(1000 + a % 1000).substr(1);
    switch (pick(12)) {
      case 0: return sign + whole + ".";
      case 1: return sign + whole + "." + frac3 + "4159265358979";  // more digits than a plain read takes
      case 2: return sign + whole + frac3 + "E-3";
      case 3: return sign + whole + "." + frac3 + "D0";
      case 4: return sign + whole;
      case 5: return a < 1000 ? sign + "." + frac3 : sign + whole + "." + frac3 + "0";
      default: return sign + whole + "." + frac3;
    }
  };
  auto pair = [&](long long x, long long y) {
    static const char* const seps[] = {",", ",", ",", " ", ", ", "  ,  ", "\t"};
    out += value(x);
    if (pick(50) == 0) {
      eol();  // the second value on the next line
    } else {
      out += seps[pick(7)];
    }
    out += value(y);
    eol();
  };
  auto text = [&] {
    static const char kChars[] = "ABCXYZ 0123456789,.'\"-+/*()";
    const int n = int(pick(30));
    for (int i = 0; i < n; ++i) out += kChars[pick(sizeof kChars - 1)];
    if (pick(25) == 0) out += '\t';
    eol();
  };
  auto coord = [&] { return static_cast<long long>(pick(9000000)) - 500000; };
  const char* const kSections[] = {"0.,0.,100.,1000.,800.,100.", "450000.,6720000.,1000.,451500.,6721000.,1200.",
                                   "0.,0.,-9999.,100.,100.,-9999.", "450000.,6720000.,0.,450000.,6725000.,900."};
  for (int plot = 0; plot < 4; ++plot) {
    codeLine(39);
    out += kSections[plot];
    eol();
    codeLine(6);
    out += "1";
    eol();
    codeLine(8);
    out += "2.5";
    eol();
    for (int item = 0; item < items / 4; ++item) {
      if (plot == 3 && item == items / 8) {
        codeLine(39);  // the second geometry of the plot is the one the whole plot takes
        out += "450000.,6720000.,0.,452000.,6722000.,1000.";
        eol();
      }
      const std::uint32_t kind = pick(100);
      if (kind < 60) {
        codeLine(pick(4) == 0 ? 13 : 3);
        pair(coord(), coord());
        const int n = int(pick(150));
        for (int v = 0; v < n; ++v) {
          const std::uint32_t how = pick(40);
          if (how == 0) {
            codeLine(6);
            out += std::to_string(pick(14));
            eol();
          } else if (how < 4) {
            codeLine(11 + int(pick(2)));
            pair(static_cast<long long>(pick(100000)) - 50000, static_cast<long long>(pick(100000)) - 50000);
          } else if (how == 4) {
            codeLine(31 + int(pick(2)));
            pair(static_cast<long long>(pick(1000)) - 500, static_cast<long long>(pick(1000)) - 500);
          } else {
            codeLine(1 + int(pick(2)));
            pair(coord(), coord());
          }
        }
      } else if (kind < 65) {
        static const int kTexts[] = {4, 14, 34};
        codeLine(kTexts[pick(3)]);
        pair(coord() / 100, coord() / 100);
        out += value(static_cast<long long>(pick(360000)));
        eol();
        text();
      } else if (kind < 71) {
        codeLine(kind < 68 ? 5 : 43);
        pair(coord(), coord());
        out += value(static_cast<long long>(pick(20000)));
        eol();
        out += std::to_string(pick(10));
        eol();
      } else if (kind < 74) {
        codeLine(15);
        pair(coord(), coord());
        pair(coord(), coord());
      } else if (kind < 77) {
        const long long x0 = coord(), y0 = coord(), x1 = x0 + 5000, y1 = y0 + 3000;
        const int n = pick(4) == 0 ? 3 + int(pick(4)) : 4;
        codeLine(16);
        out += std::to_string(n);
        eol();
        const long long xs[] = {x0, x1, x1, x0, x0, x1}, ys[] = {y0, y0, y1, y1, y0, y1};
        for (int k = 0; k < n; ++k) pair(xs[k], ys[k]);
      } else if (kind < 80) {
        codeLine(6);
        static const int kPens[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 99, 150};
        out += std::to_string(kPens[pick(13)]);
        eol();
      } else if (kind < 82) {
        codeLine(kind == 80 ? 8 : 28);
        out += value(static_cast<long long>(pick(5000)) + 100);
        eol();
      } else if (kind == 82) {
        codeLine(41);
        out += value(static_cast<long long>(pick(2000000)));
        eol();
      } else if (kind < 85) {
        codeLine(44);
        pair(coord(), coord());
        out += "0.";
        eol();
        text();
      } else if (kind < 88) {
        codeLine(10);
        codeLine(1 + int(pick(3)));
        pair(coord(), coord());
      } else if (kind < 92) {
        static const int kMarks[] = {35, 36, 37, 38, 40};
        codeLine(kMarks[pick(5)]);
      } else if (kind < 94) {
        codeLine(42);
        pair(coord(), coord());
      } else if (kind < 96) {
        codeLine(45);
        text();
      } else if (kind < 98) {
        codeLine(46);
        out += std::to_string(pick(100000));
        eol();
      } else {
        codeLine(3);
        pair(coord(), coord());
        codeLine(3);  // the first start point is dropped
        pair(coord(), coord());
      }
    }
    codeLine(plot < 3 ? 7 : 9);
  }
  return out;
}

// FNV-1a, 64 bits: the bytes of a file in one number.
std::uint64_t fnv1a(const std::string& bytes) {
  std::uint64_t h = 14695981039346656037ULL;
  for (const char c : bytes) h = (h ^ std::uint8_t(c)) * 1099511628211ULL;
  return h;
}

// The demo's plots (as the demo wrote them when their DXF bytes were recorded: plots/, so that a
// later change of the demo changes no recorded output) in the demo's project, and a large plot of
// every record kind, under answer sets of each colour mode, 2-D and 3-D output, one file per plot
// and one for all, give the files recorded for them: name, size and FNV-1a hash of every output.
TEST_F(BatchRun, EveryOutputKeepsItsRecordedBytes) {
  for (const char* plot : {"DEMOPLOT.PLT", "DEMOSECT.PLT", "DEMOBKG.PLT"})
    fs::copy_file(fs::path(std::getenv("VT_SOURCE_DIR")) / "tests/dxfconvert/plots" / plot, dir_ / plot,
                  fs::copy_options::overwrite_existing);
  vt_test::writeFile(dir_ / "MIXED.PLT", mixedPlot(2000));
  vt_test::writeFile(dir_ / "MIXED.SCL", " 0. 10000. 0. 10000.\n");
  const std::string demoSet = readFile(dir_ / "DELVOR.ANS");
  using Edit = std::function<void(dxfconvert::ConverterAnswerSet&)>;
  struct Case {
    const char* plot;
    const char* stem;  // of the outputs
    Edit edit;         // none: the demo's answer set
    std::vector<std::string> files;  // "NAME size hash", in name order
  } cases[] = {
      {"DEMOPLOT", "DP", nullptr, {"DP_0001.DXF 23528 81d0f0661477a3ab", "DP_0002.DXF 12973 c3ea7b700b9cc394"}},
      {"DEMOSECT", "DS", nullptr, {"DS_0001.DXF 4260 a062b123e4192855", "DS_0002.DXF 4260 9e8e423452d7c160"}},
      {"DEMOBKG",
       "DB",
       nullptr,
       {"DB_0001.DXF 7573 b14018b9a335ef3d", "DB_0002.DXF 7569 3ee56b348a29d96d", "DB_0003.DXF 20021 be108c5b9b8465aa",
        "DB_0004.DXF 20021 cb931f9b7666bf48", "DB_0005.DXF 20021 40120dd35e7fdd29", "DB_0006.DXF 20021 77f3532965f5ff25"}},
      {"MIXED",
       "M0",
       [](auto& a) { a.PenMode = 0; },
       {"M0_0001.DXF 2530964 1bd03cbb86c7d732", "M0_0002.DXF 2439799 13e25f2726211997",
        "M0_0003.DXF 2605418 0cbbd82f954e822e", "M0_0004.DXF 2489771 5d6d10390e78d78b"}},
      {"MIXED",
       "M1",
       [](auto& a) { a.PenMode = 1; a.HasXdata = 1; },
       {"M1_0001.DXF 2264331 af32496c62debf07", "M1_0002.DXF 2182886 d3cb88d7671d2f24",
        "M1_0003.DXF 2330613 bf1d9b79a3272669", "M1_0004.DXF 2227770 116fe24418a2d15c"}},
      {"MIXED",
       "M2",
       [](auto& a) { a.PenMode = 2; a.Force2D = 1; },
       {"M2.SCR 362 96b6523761a7336d", "M2_0001.DXF 2144104 cb7bdb35d2b0bd4a", "M2_0002.DXF 2156051 67b70f5edb55c93c",
        "M2_0002.SCR 362 96b6523761a7336d", "M2_0003.DXF 2304755 ef69ab35a952d439", "M2_0003.SCR 362 96b6523761a7336d",
        "M2_0004.DXF 2200631 d865e9fe120dad22", "M2_0004.SCR 362 96b6523761a7336d"}},
      {"MIXED", "MS", [](auto& a) { a.PenMode = 0; a.SingleDxf = 1; a.NoPlanRotation = 1; }, {"MS.DXF 9178198 3acc636f9d31d640"}},
      {"MIXED",
       "MF",
       [](auto& a) { a.PenMode = 1; a.SingleDxf = 1; a.Force2D = 1; a.HasXdata = 1; },
       {"MF.DXF 8982362 ee3e33f3663a3f59"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stem);
    if (!fs::exists(dir_ / (std::string(c.plot) + ".SCL"))) fs::copy_file(dir_ / "DEMOPLOT.SCL", dir_ / (std::string(c.plot) + ".SCL"));
    if (c.edit) {
      dxfconvert::ConverterAnswerSet a;
      dxfconvert::DefaultAnswerSet(a);
      a.SetNumber = 1;
      c.edit(a);
      std::vector<std::uint8_t> rec(dxfconvert::kAnsRecl);
      dxfconvert::PackAnswerSet(a, rec.data());
      vt_test::writeFile(dir_ / "DELVOR.ANS", std::string(rec.begin(), rec.end()));
    } else {
      vt_test::writeFile(dir_ / "DELVOR.ANS", demoSet);
    }
    const std::string out = std::string(c.stem) + ".DXF";
    ASSERT_EQ(runIn(dir_, bin_ + "/delvor", {"BATCH", std::string(c.plot) + ".PLT", out}, {}), 0);
    std::vector<std::string> got;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (name.rfind(c.stem, 0) != 0) continue;
      const std::string bytes = readFile(e.path());
      char hash[32];
      std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(bytes)));
      got.push_back(name + " " + std::to_string(bytes.size()) + " " + hash);
    }
    std::sort(got.begin(), got.end());
    std::string shown;
    for (const std::string& g : got) shown += "\"" + g + "\", ";
    EXPECT_EQ(got, c.files) << "as written now: " << shown;
  }
}

}  // namespace
