// MIRRANE's output commands in the built program under playback: the scale dialog and its answer
// file, a PDF print of the demo plot, F9's screen picture, the image save by extension, and F10
// starting the converter on a plot path that holds a blank.
#include <gtest/gtest.h>

#include "otheruser.h"
#include "runprogram.h"

#include <locale.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>


namespace {

namespace fs = std::filesystem;

using vt_test::readFile;
using vt_test::runIn;
using vt_test::writeFile;

// A binary PPM picture (P6, 8 bits) as a grid of inked (not near white) pixels; false when it is
// not one.
bool inkGrid(const std::string& ppm, int& w, int& h, std::vector<bool>& ink) {
  std::istringstream in(ppm);
  std::string magic;
  int max = 0;
  w = h = 0;
  in >> magic >> w >> h >> max;
  in.get();
  if (magic != "P6" || w <= 0 || h <= 0 || max != 255) return false;
  ink.assign(std::size_t(w) * std::size_t(h), false);
  for (std::size_t i = 0; i < ink.size(); ++i) {
    unsigned char rgb[3];
    if (!in.read(reinterpret_cast<char*>(rgb), 3)) return false;
    ink[i] = rgb[0] < 200 || rgb[1] < 200 || rgb[2] < 200;
  }
  return true;
}

// The pixels of a PPM picture that are not near white.
long long inkedPixels(const std::string& ppm) {
  int w = 0, h = 0;
  std::vector<bool> ink;
  if (!inkGrid(ppm, w, h, ink)) return -1;
  return std::count(ink.begin(), ink.end(), true);
}

// How much of its width the fullest row near the top and near the bottom of the inked area of a
// PPM picture holds ink (the lesser of the two): near 1 when a frame encloses the drawing (marks
// just outside the frame may stand a few rows further out).
double frameRowsInked(const std::string& ppm) {
  int w = 0, h = 0;
  std::vector<bool> ink;
  if (!inkGrid(ppm, w, h, ink)) return -1;
  int x0 = w, x1 = -1, y0 = h, y1 = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (ink[std::size_t(y) * std::size_t(w) + std::size_t(x)]) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    }
  }
  if (x1 < x0) return 0;
  auto rowShare = [&](int y) {
    int n = 0;
    for (int x = x0; x <= x1; ++x) n += ink[std::size_t(y) * std::size_t(w) + std::size_t(x)] ? 1 : 0;
    return double(n) / double(x1 - x0 + 1);
  };
  double top = 0, bottom = 0;
  for (int k = 0; k < 5 && y0 + k <= y1; ++k) {
    top = std::max(top, rowShare(y0 + k));
    bottom = std::max(bottom, rowShare(y1 - k));
  }
  return std::min(top, bottom);
}

class OutputRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("VT_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    bin_ = bin;
    const char* work = std::getenv("VT_TEST_WORK");
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    layOut(fs::absolute(fs::path(work ? work : ".") / name));
  }
  // The demo project in the folder, which is made anew.
  void layOut(const fs::path& dir) {
    dir_ = dir;
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "appdata");
    // A program-data folder of the test's own: the print options file is written there.
    fs::create_directories(share() / "VANTEROS");
    fs::copy(fs::path(bin_) / ".." / "share" / "VANTEROS" / "General", share() / "VANTEROS" / "General",
             fs::copy_options::recursive);
    ASSERT_EQ(runIn(dir_, bin_ + "/vt-demo", {dir_.string()}, {}), 0);
    ASSERT_TRUE(fs::exists(dir_ / "DEMOPLOT.PLT"));
  }
  fs::path share() const { return dir_ / "share"; }
  int mirrane(const std::vector<std::string>& args, const std::string& play,
              const std::vector<std::string>& extraEnv = {}) {
    writeFile(dir_ / "play.txt", play);
    std::vector<std::string> env{"KIT_PLAYBACK=" + (dir_ / "play.txt").string(),
                                 "KIT_LOG=" + (dir_ / "log.txt").string(), "PROGRAMDATA=" + share().string(),
                                 "APPDATA=" + (dir_ / "appdata").string()};
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    return runIn(dir_, bin_ + "/mirrane", args, env);
  }
  std::string log() { return readFile(dir_ / "log.txt"); }
  bool logHas(const std::string& s) { return log().find(s) != std::string::npos; }
  // Hardcopy options of the kit: a PDF file.
  void printToPdf(const fs::path& pdf) {
    writeFile(share() / "VANTEROS" / "General" / "HARDCOPY.ANS",
              "device=1\nfile=" + pdf.string() + "\nlandscape=1\npaper=Letter\n");
  }
  // Renders page 1 of a PDF with pdftoppm: its PPM picture ("" when it cannot be rendered).
  std::string firstPage(const fs::path& pdf) {
    fs::path stem = dir_ / "page";
    int rc = runIn(dir_, "/usr/bin/pdftoppm", {"-r", "40", "-f", "1", "-l", "1", "-singlefile", pdf.string(),
                                               stem.string()},
                   {});
    return rc != 0 ? std::string() : readFile(stem.string() + ".ppm");
  }
  // The inked pixels of page 1.
  long long inkOnFirstPage(const fs::path& pdf) {
    std::string ppm = firstPage(pdf);
    return ppm.empty() ? -2 : inkedPixels(ppm);
  }

  std::string bin_;
  fs::path dir_;
};

TEST_F(OutputRun, ScaleDialogValueIsUsedAndRemembered) {
  EXPECT_EQ(mirrane({"FN=DEMOPLOT"}, "field 102 1004 50\npush 102 1\nidle\nclose\n"), 0) << log();
  EXPECT_TRUE(logHas("dialog show 102")) << log();
  EXPECT_FALSE(logHas("playback ended")) << log();
  std::string stored = readFile(dir_ / "MIRRANE.ANS");
  EXPECT_EQ(std::stod(stored), 50.0) << stored;
  // The next run offers 50: OK without typing keeps it.
  EXPECT_EQ(mirrane({"FN=DEMOPLOT"}, "push 102 1\nidle\nclose\n"), 0) << log();
  EXPECT_EQ(std::stod(readFile(dir_ / "MIRRANE.ANS")), 50.0);
}

// Closing the scale dialog skips the file: a run started with a file name then ends.
TEST_F(OutputRun, ClosingScaleDialogSkipsTheFile) {
  writeFile(dir_ / "MIRRANE.ANS", " 75.0\n");
  EXPECT_EQ(mirrane({"FN=DEMOPLOT"}, "field 102 1004 500\npush 102 9\n"), 0) << log();
  EXPECT_FALSE(logHas("playback ended")) << log();
  EXPECT_EQ(std::stod(readFile(dir_ / "MIRRANE.ANS")), 75.0);
}

// PREVIEW needs no scale dialog.
TEST_F(OutputRun, PreviewAsksNoScale) {
  EXPECT_EQ(mirrane({"FN=DEMOPLOT", "PREVIEW"}, "idle\nclose\n"), 0) << log();
  EXPECT_FALSE(logHas("dialog show 102")) << log();
  EXPECT_FALSE(fs::exists(dir_ / "MIRRANE.ANS"));
}

TEST_F(OutputRun, PrintToFitWritesPdfWithTheDrawing) {
  fs::path pdf = dir_ / "PRINT.PDF";
  printToPdf(pdf);
  EXPECT_EQ(mirrane({"FN=DEMOPLOT", "PREVIEW"}, "idle\nmenu 40003\nanswer 1\nidle\nclose\n"), 0) << log();
  ASSERT_TRUE(fs::exists(pdf)) << log();
  EXPECT_EQ(readFile(pdf).substr(0, 5), "%PDF-");
  long long ink = inkOnFirstPage(pdf);
  EXPECT_GT(ink, 500) << "page 1 of the print holds too little drawing";
}

// The demo's plan file as a user meets it: the plot menu names both plots by their elevations,
// and the frame of the plan shows on paper (it is drawn in a pen that is not white).
TEST_F(OutputRun, DemoPlanFileNamesItsPlotsAndPrintsItsFrame) {
  fs::path pdf = dir_ / "PLAN.PDF";
  printToPdf(pdf);
  EXPECT_EQ(mirrane({"FN=DEMOPLOT", "PREVIEW"}, "idle\nmenu 40003\nanswer 1\nidle\nclose\n"), 0) << log();
  const std::string l = log();
  std::smatch m;
  EXPECT_TRUE(std::regex_search(l, m, std::regex(R"(menu text \d+ \| Elev +1200\.0* \(Level +7\))"))) << l;
  EXPECT_TRUE(std::regex_search(l, m, std::regex(R"(menu text \d+ \| Elev +1180\.0* \(Level +6\))"))) << l;
  EXPECT_EQ(l.find("Angled"), std::string::npos) << l;
  // The read-out of the plan: world coordinates inside the project, the plan's elevation.
  EXPECT_TRUE(std::regex_search(l, m, std::regex(R"(status 1 \| X: +45\d{4}\.\d+\n)"))) << l;
  EXPECT_TRUE(std::regex_search(l, m, std::regex(R"(status 3 \| Z: +1200\.0*\n)"))) << l;
  ASSERT_TRUE(fs::exists(pdf)) << l;
  EXPECT_GT(frameRowsInked(firstPage(pdf)), 0.8);
}

TEST_F(OutputRun, PrintToScaleWritesPdf) {
  fs::path pdf = dir_ / "SCALE.PDF";
  printToPdf(pdf);
  // A project in feet (MIRRANE's default project information): at its scale the demo plot
  // starts on the first page; in the demo's metres it begins on a later one.
  fs::remove(dir_ / "PROJINFO.DAT");
  EXPECT_EQ(mirrane({"FN=DEMOPLOT"}, "push 102 1\nidle\nmenu 40013\nanswer 1\nidle\nclose\n"), 0) << log();
  ASSERT_TRUE(fs::exists(pdf)) << log();
  EXPECT_GT(inkOnFirstPage(pdf), 0);
}

// Without a title-block scale (PREVIEW) the scale stays at one to one (the demo's metres: 0.0254
// plot units to the inch of paper): the page, a window of the paper's size in plot units, starts
// at the plot's bottom left corner, where nothing of the plot but the two lines of its frame
// along the page's left and bottom edges would be printed. The box says what the page would
// have shown, and nothing is written: an earlier print of the name stays.
TEST_F(OutputRun, PrintToScaleAtOneSaysNothingFallsOnThePage) {
  fs::path pdf = dir_ / "SCALE.PDF";
  printToPdf(pdf);
  const std::string earlier = "%PDF-1.4\n% an earlier print\n";
  writeFile(pdf, earlier);
  EXPECT_EQ(mirrane({"FN=DEMOPLOT", "PREVIEW"}, "idle\nmenu 40013\nanswer 1\nidle\nclose\n"), 0) << log();
  const std::regex box(R"(box MIRRANE: Print Error \| Nothing of the plots falls on the page: it would show X [0-9.]+ to )"
                       R"([0-9.]+ and Y [0-9.]+ to [0-9.]+ of the plots, at [0-9.]+ plot units to the inch of paper\.  )"
                       R"(Nothing was printed\. \| 1\n)");
  EXPECT_TRUE(std::regex_search(log(), box)) << log();
  EXPECT_EQ(readFile(pdf), earlier);
}

// F9 keeps the screen in "DEL.BMP" and prints to fit.
TEST_F(OutputRun, F9SavesScreenAndPrints) {
  fs::path pdf = dir_ / "F9.PDF";
  printToPdf(pdf);
  EXPECT_EQ(mirrane({"FN=DEMOPLOT", "PREVIEW"}, "idle\nkey F9\nanswer 1\nidle\nclose\n"), 0) << log();
  ASSERT_TRUE(fs::exists(dir_ / "DEL.BMP")) << log();
  EXPECT_EQ(readFile(dir_ / "DEL.BMP").substr(0, 2), "BM");
  EXPECT_TRUE(fs::exists(pdf)) << log();
}

// Cancelling the options dialog prints nothing but keeps the options file.
TEST_F(OutputRun, CancelledPrintWritesNothing) {
  fs::path pdf = dir_ / "NONE.PDF";
  printToPdf(pdf);
  EXPECT_EQ(mirrane({"FN=DEMOPLOT", "PREVIEW"}, "idle\nmenu 40003\nanswer 2\nidle\nclose\n"), 0) << log();
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_TRUE(fs::exists(share() / "VANTEROS" / "General" / "HARDCOPY.ANS"));
}

// Programs installed where their share folder cannot be written: the print options are kept in
// the user's settings folder and read back from there; the shared file stays as installed. (Run
// as an unprivileged user, for whom permissions hold, when the test runs as root: the build is
// installed, and the project laid out, where that user can reach them.)
TEST_F(OutputRun, PrintOptionsGoToTheUsersFolderWhenTheShareIsReadOnly) {
  const vt_test::OtherUserFolder root("print-options");
  if (!root.unusable().empty()) GTEST_SKIP() << root.unusable();
  ASSERT_EQ(root.install(root.path() / "prefix"), "");
  const std::string mirrane = (root.path() / "prefix" / "bin" / "mirrane").string();
  layOut(root.path() / "project");
  printToPdf(dir_ / "FIRST.PDF");
  const fs::path shared = share() / "VANTEROS" / "General" / "HARDCOPY.ANS";
  const std::string installed = readFile(shared);
  const fs::path own = dir_ / "appdata" / "VANTEROS" / "General" / "HARDCOPY.ANS";
  // Everything but the share folder is open to the user who runs the program.
  for (const auto& e : fs::recursive_directory_iterator(dir_)) {
    const bool inShare = e.path().string().rfind(share().string(), 0) == 0;
    const fs::perms p = e.is_directory() ? (inShare ? fs::perms(0555) : fs::perms::all)
                                         : (inShare ? fs::perms(0444) : fs::perms(0666));
    fs::permissions(e.path(), p);
  }
  fs::permissions(dir_, fs::perms::all);
  auto run = [&] {
    writeFile(dir_ / "play.txt", "idle\nmenu 40003\nanswer 1\nidle\nclose\n");
    fs::permissions(dir_ / "play.txt", fs::perms(0666));
    return vt_test::runAsOtherUser(dir_, mirrane, {"FN=DEMOPLOT", "PREVIEW"},
                                   {"KIT_PLAYBACK=" + (dir_ / "play.txt").string(),
                                    "KIT_LOG=" + (dir_ / "log.txt").string(), "PROGRAMDATA=" + share().string(),
                                    "APPDATA=" + (dir_ / "appdata").string(), "HOME=" + dir_.string()});
  };
  ASSERT_EQ(run(), 0) << log();
  EXPECT_TRUE(fs::exists(dir_ / "FIRST.PDF")) << log();
  ASSERT_TRUE(fs::exists(own)) << log();
  EXPECT_NE(readFile(own).find("file=" + (dir_ / "FIRST.PDF").string() + "\n"), std::string::npos) << readFile(own);
  EXPECT_EQ(readFile(shared), installed);
  // The next print offers what the user's copy holds.
  fs::remove(dir_ / "FIRST.PDF");
  writeFile(own, "device=1\nfile=" + (dir_ / "SECOND.PDF").string() + "\nlandscape=1\npaper=Letter\n");
  fs::remove(dir_ / "log.txt");
  ASSERT_EQ(run(), 0) << log();
  EXPECT_TRUE(fs::exists(dir_ / "SECOND.PDF")) << log();
  EXPECT_FALSE(fs::exists(dir_ / "FIRST.PDF"));
  EXPECT_EQ(readFile(shared), installed);
}

// A print whose file cannot be written says so instead of passing for done.
TEST_F(OutputRun, PrintThatCannotBeWrittenIsReported) {
  printToPdf(dir_ / "no such folder" / "P.PDF");
  EXPECT_EQ(mirrane({"FN=DEMOPLOT", "PREVIEW"}, "idle\nmenu 40003\nanswer 1\nidle\nclose\n"), 0) << log();
  EXPECT_TRUE(logHas("box MIRRANE: Print Error | ")) << log();
}

// The print options as a user leaves them in the options file: the print goes to a file of the
// device's format whose name says so (a kept PNG device with the PDF's name writes HARDCOPY.PNG
// and leaves an earlier PDF as it was), on a page of the paper's size; a file in a missing
// folder, or one whose name is a folder's, is named in the box with the system's reason and the
// folder, and nothing is written. Every file holds what its extension says.
TEST_F(OutputRun, PrintGoesToAFileOfItsDeviceOnItsPaper) {
  const struct Case {
    std::string options;  // HARDCOPY.ANS (@D@: the project folder)
    const char* written;  // the file the print writes, or nullptr
    std::string magic;
    double width, height;  // of an SVG page, mm
    const char* box;       // the box, or nullptr
  } cases[] = {
      {"device=3\nfile=HARDCOPY.PDF\nlandscape=1\npaper=Letter\ndpi=30\n", "HARDCOPY.PNG", "\x89PNG", 0, 0, nullptr},
      {"device=2\nfile=PLAN.SVG\nlandscape=1\npaper=Letter\n", "PLAN.SVG", "<?xml", 279.4, 215.9, nullptr},
      {"device=2\nfile=A4.svg\nlandscape=0\npaper=A4\n", "A4.svg", "<?xml", 210, 297, nullptr},
      {"device=4\nfile=HARDCOPY.SVG\nlandscape=1\npaper=Letter\ndpi=30\n", "HARDCOPY.BMP", "BM", 0, 0, nullptr},
      {"device=3\nfile=@D@/no such folder/P.PNG\ndpi=30\n", nullptr, "", 0, 0,
       "box MIRRANE: Print Error | The print could not be made: the output file @D@/no such folder/P.PNG could not "
       "be opened or written.\\nReason: @ENOENT@\\nFolder: @D@/no such folder | 1"},
      {"device=1\nfile=SUB.PDF\n", nullptr, "", 0, 0,
       "box MIRRANE: Print Error | The print could not be made: the output file SUB.PDF could not be opened or "
       "written.\\nReason: @EISDIR@\\nFolder: @D@ | 1"},
  };
  fs::create_directory(dir_ / "SUB.PDF");
  // The reasons as the system gives them in the language of the program's environment.
  const locale_t messages = newlocale(LC_MESSAGES_MASK, "", locale_t(nullptr));
  const std::map<std::string, std::string> says = {
      {"@D@", dir_.string()},
      {"@ENOENT@", messages ? strerror_l(ENOENT, messages) : std::strerror(ENOENT)},
      {"@EISDIR@", messages ? strerror_l(EISDIR, messages) : std::strerror(EISDIR)}};
  if (messages) freelocale(messages);
  auto withDir = [&](std::string s) {
    for (const auto& [mark, text] : says)
      for (std::size_t p; (p = s.find(mark)) != std::string::npos;) s.replace(p, mark.size(), text);
    return s;
  };
  const std::string earlier = "%PDF-1.4\n% an earlier print\n";
  const std::map<std::string, std::string> magics = {
      {".PDF", "%PDF-"}, {".SVG", "<?xml"}, {".PNG", "\x89PNG"}, {".BMP", "BM"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    writeFile(dir_ / "HARDCOPY.PDF", earlier);
    for (const char* f : {"HARDCOPY.PNG", "HARDCOPY.BMP", "HARDCOPY.SVG", "PLAN.SVG", "A4.svg"}) fs::remove(dir_ / f);
    const fs::path options = share() / "VANTEROS" / "General" / "HARDCOPY.ANS";
    writeFile(options, withDir(c.options));
    EXPECT_EQ(mirrane({"FN=DEMOPLOT", "PREVIEW"}, "idle\nmenu 40003\nanswer 1\nidle\nclose\n"), 0) << log();
    EXPECT_TRUE(readFile(dir_ / "HARDCOPY.PDF") == earlier) << "an earlier print is not replaced unasked";
    if (c.written) {
      const std::string bytes = readFile(dir_ / c.written);
      ASSERT_EQ(bytes.substr(0, c.magic.size()), c.magic) << c.written;
      EXPECT_NE(readFile(options).find(std::string("file=") + c.written + "\n"), std::string::npos) << readFile(options);
      std::smatch m;
      if (c.width > 0) {
        ASSERT_TRUE(std::regex_search(bytes, m, std::regex(R"(width="([0-9.]+)mm" height="([0-9.]+)mm")")));
        EXPECT_NEAR(std::stod(m[1]), c.width, 0.1);
        EXPECT_NEAR(std::stod(m[2]), c.height, 0.1);
      }
    }
    if (c.box) {
      EXPECT_TRUE(logHas(withDir(c.box))) << log();
      EXPECT_FALSE(fs::exists(dir_ / "no such folder"));
    }
    // Every file of the folder holds what its extension says.
    for (const auto& e : fs::directory_iterator(dir_)) {
      if (!e.is_regular_file()) continue;
      std::string ext = e.path().extension().string();
      for (char& ch : ext) ch = char(std::toupper(static_cast<unsigned char>(ch)));
      if (!magics.count(ext)) continue;
      EXPECT_EQ(readFile(e.path()).substr(0, magics.at(ext).size()), magics.at(ext)) << e.path();
    }
  }
}

// Printing and SVG output come from a module of their own beside the window system's, loaded at
// the first print that needs it: a copy of the program whose print module is missing or cut
// short says so once a print (to an SVG file or a printer) needs it, in a box naming the file
// and why, and the print fails as one that cannot be written, with nothing written; a PDF, which
// needs no print module, is made as always.
TEST_F(OutputRun, PrintWithoutItsModuleSaysSo) {
  const fs::path built = fs::path(bin_) / ".." / "lib";
  const fs::path copy = dir_ / "copy";
  fs::create_directories(copy / "bin");
  fs::create_directories(copy / "lib");
  std::error_code ec;
  fs::create_hard_link(fs::path(bin_) / "mirrane", copy / "bin" / "mirrane", ec);
  if (ec) fs::copy_file(fs::path(bin_) / "mirrane", copy / "bin" / "mirrane");
  fs::copy_file(built / "libvt_kit_qt.so", copy / "lib" / "libvt_kit_qt.so");
  const std::string whole = readFile(built / "libvt_kit_qtprint.so");
  ASSERT_FALSE(whole.empty());
  bin_ = (copy / "bin").string();
  const std::string mine = (copy / "bin" / ".." / "lib" / "libvt_kit_qtprint.so").string();
  // The system's reason for a missing file, in the language the program runs in.
  const locale_t users = ::newlocale(LC_ALL_MASK, "", locale_t(nullptr));
  const std::string missing = users ? ::strerror_l(ENOENT, users) : std::strerror(ENOENT);
  if (users) ::freelocale(users);
  const struct Case {
    const char* what;
    std::size_t size;  // of the print module: npos whole, 0 none
    std::string options;
    const char* written;  // the file the print writes, or nullptr
    std::string says;     // what the box says is wrong with the module, empty for no box
  } cases[] = {
      {"whole", std::string::npos, "device=2\nfile=PLAN.SVG\n", "PLAN.SVG", ""},
      {"removed", 0, "device=2\nfile=PLAN.SVG\n", nullptr, missing},
      {"cut to 4 KiB", 4096, "device=2\nfile=PLAN.SVG\n", nullptr, "cut short or damaged"},
      {"removed, a PDF", 0, "device=1\nfile=PLAN.PDF\n", "PLAN.PDF", ""},
      {"removed, the printer", 0, "device=0\nfile=PLAN.SVG\n", nullptr, missing},
  };
  auto count = [](const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(copy / "lib" / "libvt_kit_qtprint.so");
    if (c.size) writeFile(copy / "lib" / "libvt_kit_qtprint.so", whole.substr(0, c.size));
    for (const char* f : {"PLAN.SVG", "PLAN.PDF", "log.txt"}) fs::remove(dir_ / f);
    writeFile(share() / "VANTEROS" / "General" / "HARDCOPY.ANS", c.options + "landscape=1\npaper=Letter\n");
    EXPECT_EQ(mirrane({"FN=DEMOPLOT", "PREVIEW"}, "idle\nmenu 40003\nanswer 1\nidle\nclose\n"), 0) << log();
    if (c.written) {
      EXPECT_TRUE(fs::exists(dir_ / c.written)) << log();
    } else {
      EXPECT_FALSE(fs::exists(dir_ / "PLAN.SVG")) << "a print that failed wrote its file";
    }
    // One box for the module and one for the print, however often the print asked for it.
    EXPECT_EQ(count(log(), "box Hardcopy | Nothing can be printed or written as SVG: the print part of the kit "
                           "(libvt_kit_qtprint.so) could not be loaded.\\n" +
                               mine + ": " + c.says),
              c.says.empty() ? 0 : 1)
        << log();
    EXPECT_EQ(count(log(), "box MIRRANE: Print Error | "), c.says.empty() ? 0 : 1) << log();
  }
}

// A PNG or BMP print declares the resolution it was made at, so that it prints at the paper's
// size: the pixels per metre of its pHYs chunk (PNG) or of its bitmap header (BMP), read from
// the file's bytes, with the pixels of an A4 page (595 by 842 points) at that resolution.
TEST_F(OutputRun, ImagePrintsDeclareTheirResolution) {
  auto be32 = [](const std::string& b, std::size_t o) {
    return std::uint32_t(std::uint8_t(b[o])) << 24 | std::uint32_t(std::uint8_t(b[o + 1])) << 16 |
           std::uint32_t(std::uint8_t(b[o + 2])) << 8 | std::uint8_t(b[o + 3]);
  };
  auto le32 = [](const std::string& b, std::size_t o) {
    return std::uint32_t(std::uint8_t(b[o])) | std::uint32_t(std::uint8_t(b[o + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[o + 2])) << 16 | std::uint32_t(std::uint8_t(b[o + 3])) << 24;
  };
  struct Declared {
    std::uint32_t width = 0, height = 0, xPerMetre = 0, yPerMetre = 0;
  };
  // The PNG's size from IHDR and its pHYs in pixels per metre (unit 1).
  auto png = [&](const std::string& b) {
    Declared d;
    for (std::size_t o = 8; o + 12 <= b.size();) {
      const std::uint32_t len = be32(b, o);
      const std::string type = b.substr(o + 4, 4);
      if (type == "IHDR") d.width = be32(b, o + 8), d.height = be32(b, o + 12);
      if (type == "pHYs" && len == 9 && b[o + 16] == 1) d.xPerMetre = be32(b, o + 8), d.yPerMetre = be32(b, o + 12);
      o += 12 + len;
    }
    return d;
  };
  // The bitmap's size and its biXPelsPerMeter and biYPelsPerMeter.
  auto bmp = [&](const std::string& b) {
    Declared d;
    if (b.size() < 54) return d;
    d.width = le32(b, 18);
    d.height = le32(b, 22);
    d.xPerMetre = le32(b, 38);
    d.yPerMetre = le32(b, 42);
    return d;
  };
  const struct Case {
    int device, dpi;
    const char* file;
    std::uint32_t width, height, perMetre;
  } cases[] = {
      {3, 100, "HARDCOPY.PNG", 826, 1169, 3937},
      {4, 100, "HARDCOPY.BMP", 826, 1169, 3937},
      {3, 300, "HARDCOPY.PNG", 2479, 3508, 11811},
      {4, 300, "HARDCOPY.BMP", 2479, 3508, 11811},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.dpi) + " dpi");
    fs::remove(dir_ / c.file);
    writeFile(share() / "VANTEROS" / "General" / "HARDCOPY.ANS",
              "device=" + std::to_string(c.device) + "\nfile=" + c.file + "\nlandscape=0\npaper=A4\ndpi=" +
                  std::to_string(c.dpi) + "\n");
    EXPECT_EQ(mirrane({"FN=DEMOPLOT", "PREVIEW"}, "idle\nmenu 40003\nanswer 1\nidle\nclose\n"), 0) << log();
    const std::string bytes = readFile(dir_ / c.file);
    const Declared d = c.device == 3 ? png(bytes) : bmp(bytes);
    EXPECT_EQ(d.width, c.width);
    EXPECT_EQ(d.height, c.height);
    EXPECT_EQ(d.xPerMetre, c.perMetre);
    EXPECT_EQ(d.yPerMetre, c.perMetre);
    // So it prints on A4, 210 by 297 mm.
    ASSERT_GT(d.xPerMetre * d.yPerMetre, 0u);
    EXPECT_NEAR(1000.0 * d.width / d.xPerMetre, 210, 0.5);
    EXPECT_NEAR(1000.0 * d.height / d.yPerMetre, 297, 0.5);
  }
}

struct ImageCase {
  const char* file;
  std::string magic;
};

class ImageSave : public OutputRun, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(ImageSave, FormatFollowsExtension) {
  const ImageCase& c = GetParam();
  fs::path out = dir_ / c.file;
  EXPECT_EQ(mirrane({"FN=DEMOPLOT", "PREVIEW"}, "idle\nmenu 40023\nfile " + out.string() + "\nidle\nclose\n"), 0)
      << log();
  ASSERT_TRUE(fs::exists(out)) << log();
  EXPECT_EQ(readFile(out).substr(0, c.magic.size()), c.magic);
}

INSTANTIATE_TEST_SUITE_P(Formats, ImageSave,
                         ::testing::Values(ImageCase{"PLOT.PNG", "\x89PNG"}, ImageCase{"plot.jpg", "\xFF\xD8\xFF"},
                                           ImageCase{"PLOT.JPEG", "\xFF\xD8\xFF"}, ImageCase{"plot.bmp", "BM"}),
                         [](const auto& info) {
                           std::string n = info.param.file;
                           for (char& ch : n)
                             if (ch == '.') ch = '_';
                           return n;
                         });

// A name the image save cannot write is reported, not passed over in silence.
TEST_F(OutputRun, UnwritableImageIsReported) {
  fs::path out = dir_ / "no such folder" / "PLOT.PNG";
  EXPECT_EQ(mirrane({"FN=DEMOPLOT", "PREVIEW"}, "idle\nmenu 40023\nfile " + out.string() + "\nidle\nclose\n"), 0)
      << log();
  EXPECT_TRUE(logHas("box MIRRANE: Save Image Error | Could not write the image file " + out.string())) << log();
}

// F10 starts the converter beside the program with the plot path whole, blank included.
TEST_F(OutputRun, F10StartsConverterOnPathWithBlank) {
  fs::create_directories(dir_ / "my plots");
  fs::copy_file(dir_ / "DEMOPLOT.PLT", dir_ / "my plots" / "DEMOPLOT.PLT");
  EXPECT_EQ(mirrane({"FN=my plots/DEMOPLOT", "PREVIEW", "VK=1"}, "idle\nkey F10\nidle\nclose\n"), 0) << log();
  std::string program = fs::canonical(fs::path(bin_) / "mirrane").parent_path().string() + "/delvor";
  std::regex line("start " + std::regex_replace(program, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                  R"( FN=my plots/DEMOPLOT NU=0001 VK=VKPCFINF\.DAT IX=(\d{6}|-1) IY=(\d{6}|-1)\n)");
  EXPECT_TRUE(std::regex_search(log(), line)) << log();
}

// The converter started by F10 really runs: it finds the plot file through the path with the
// blank and writes the DXF file of the plot shown into the viewer's folder.
TEST_F(OutputRun, F10ConverterConvertsThePlotShown) {
  fs::create_directories(dir_ / "my plots");
  for (const char* f : {"DEMOPLOT.PLT", "DEMOPLOT.SCL"}) fs::copy_file(dir_ / f, dir_ / "my plots" / f);
  writeFile(dir_ / "child.txt", "push 20001 1\npush 101 1\n");
  EXPECT_EQ(mirrane({"FN=my plots/DEMOPLOT", "PREVIEW"}, "idle\nkey F10\nidle\nclose\n",
                    {"KIT_CHILD_PLAYBACK=" + (dir_ / "child.txt").string(),
                     "KIT_CHILD_LOG=" + (dir_ / "child.log").string()}),
            0)
      << log();
  // The converter runs on its own: wait until its DXF file is complete (or it has given up).
  fs::path dxf = dir_ / "DEMOPLOT.DXF";
  std::string text;
  for (int i = 0; i < 600; ++i) {
    text = fs::exists(dxf) ? readFile(dxf) : "";
    if (text.find("\nEOF") != std::string::npos) break;
    if (readFile(dir_ / "child.log").find("playback ended") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_NE(text.find("\nEOF"), std::string::npos) << readFile(dir_ / "child.log");
  EXPECT_NE(text.find("ENTITIES"), std::string::npos);
  EXPECT_NE(readFile(dir_ / "child.log").find("dialog show 101"), std::string::npos);
}

}  // namespace
