// The file questions of the shared services, asked of files that are there, missing or folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/plotrecord.h"
#include "common/ui.h"
#include "kit/hardcopy.h"
#include "kit/record.h"
#include "kit/window.h"
#include "testfiles.h"

namespace fs = std::filesystem;

namespace {

// A folder reads as nothing: it never has the same contents as a file, not even an empty one.
TEST(Ui, SameContentsOnlyForTwoFilesOfTheSameBytes) {
  const char* w = std::getenv("VT_TEST_WORK");
  const fs::path d = fs::path(w ? w : ".") / "ui_same";
  fs::remove_all(d);
  fs::create_directories(d / "folder");
  vt_test::writeFile(d / "empty", "");
  vt_test::writeFile(d / "a", "VK6X");
  vt_test::writeFile(d / "b", "VK6X");
  vt_test::writeFile(d / "c", "VK6Y");
  struct Case {
    const char *x, *y;
    bool same;
  } cases[] = {{"a", "b", true},          {"a", "c", false},          {"empty", "empty", true},
               {"folder", "empty", false}, {"empty", "folder", false}, {"folder", "folder", false},
               {"a", "missing", false}};
  for (const Case& c : cases)
    EXPECT_EQ(common::ui::SameContents((d / c.x).string(), (d / c.y).string()), c.same) << c.x << " " << c.y;
}

// The readers that do not read through a unit refuse a FIFO in place of their file at once, as
// they refuse a file that is not there: the plot file, the head of an answer or project file,
// the hardcopy options (whose writer would wait as well) and a report shown in a window. A link
// to a memory device is refused as well: /dev/zero and /dev/full read as zeros without end,
// /dev/null as nothing.
TEST(Ui, ReadersOutsideTheUnitsDoNotWaitOnAFifoOrADevice) {
  const char* w = std::getenv("VT_TEST_WORK");
  const fs::path d = fs::path(w ? w : ".") / "ui_fifo";
  fs::remove_all(d);
  fs::create_directories(d);
  const std::string file = (d / "FILE").string();
  ASSERT_EQ(mkfifo((d / "PIPE").c_str(), 0644), 0);
  for (const char* device : {"null", "zero", "full"}) fs::create_symlink(std::string("/dev/") + device, d / device);
  vt_test::writeFile(file, "device=1\n");
  struct Case {
    const char* what;
    std::function<bool(const std::string&)> read;  // true when the file was taken
  } cases[] = {
      {"plot file", [](const std::string& p) { common::PlotStream in; return in.open(p) == common::PlotStatus::Ok; }},
      {"file head", [](const std::string& p) { std::uint8_t b[4]; return common::ui::ReadFileHead(p, b, 4); }},
      {"same contents", [&](const std::string& p) { return common::ui::SameContents(p, p); }},
      {"hardcopy options", [](const std::string& p) { return kit::loadHardcopyOptions(p); }},
      {"hardcopy options written", [](const std::string& p) { return kit::saveHardcopyOptions(p); }},
      {"report window", [](const std::string& p) { return kit::openTextViewer(p, "REPORT") != 0; }},
  };
  alarm(10);  // a read that waits ends the test program here, instead of hanging it
  for (const Case& c : cases) {
    for (const char* refused : {"PIPE", "null", "zero", "full"}) EXPECT_FALSE(c.read((d / refused).string())) << c.what << " " << refused;
    EXPECT_TRUE(c.read(file)) << c.what;
  }
  alarm(0);
}

// A report shown in its viewer takes the events until the viewer's own close request or Esc:
// a menu command, a key and the main window's close request meanwhile are passed over (none of
// them closes the viewer or reaches the program), and the viewer is closed then, once. A file that
// cannot be shown opens nothing and takes no event.
TEST(Ui, ReportViewerTakesTheEventsUntilItsOwnCloseRequest) {
  const char* w = std::getenv("VT_TEST_WORK");
  const fs::path d = fs::path(w ? w : ".") / "ui_viewer";
  fs::remove_all(d);
  fs::create_directories(d);
  const std::string report = (d / "VKGRADE.PRN").string();
  vt_test::writeFile(report, " Reserve Calculation Summary\n");
  struct Case {
    const char* what;
    std::string file, script;
    bool shown;
    int left;  // playback lines left over for the program
  } cases[] = {
      {"closed by its close box", report, "menu 40032\nkey Esc\nclose\nclosechild\nmenu 40032\n", true, 1},
      {"closed at once", report, "closechild\n", true, 0},
      {"missing file", (d / "NONE.PRN").string(), "closechild\n", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::record::reset();
    kit::record::playback(c.script);
    EXPECT_EQ(common::ui::ShowTextFile(c.file, "Reserve Calculation Summary (Velkrin)", 12), c.shown);
    const std::vector<std::string>& log = kit::record::log();
    ASSERT_EQ(log.size(), c.shown ? 2u : 0u);
    if (!c.shown) continue;
    const std::string handle = log[0].substr(12, log[0].find(' ', 12) - 12);
    EXPECT_EQ(log[0], "viewer open " + handle + " | Reserve Calculation Summary (Velkrin) | 12 pt");
    EXPECT_EQ(log[1], "viewer close " + handle);
    EXPECT_EQ(kit::record::pendingPlayback(), c.left);
  }
}

}  // namespace
