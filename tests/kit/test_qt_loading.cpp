// The Qt kit's window system is opened by the first call that needs it: a hidden root window
// (a batch run) needs none, and when a later call does need it the window is made as the
// program set it up, title, size and status bar included. Qt's print support comes with the
// first print that needs it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include <filesystem>
#include <fstream>
#include <string>

#include "kit/graphics.h"
#include "kit/hardcopy.h"
#include "kit/window.h"

namespace {

TEST(QtLoading, AHiddenRootWindowIsMadeOnlyWhenACallNeedsIt) {
  static char arg0[] = "test";
  static char* argv[] = {arg0, nullptr};
  kit::start(1, argv, "test");
  kit::RootWindowSpec spec;
  spec.width = 640;
  spec.height = 480;
  spec.style = kit::StyleCaption | kit::StyleHidden;
  spec.title = "first";
  kit::openRootWindow(spec);
  kit::setWindowTitle("batch");
  kit::setStatusParts({50, 50});
  kit::setStatusText(1, "kept");
  EXPECT_EQ(QCoreApplication::instance(), nullptr) << "a hidden root window opened the window system";

  // The drawing area's size needs the window.
  EXPECT_EQ(kit::windowInfo(kit::InfoAreaWidth), 640);
  ASSERT_NE(QCoreApplication::instance(), nullptr);
  QMainWindow* root = nullptr;
  int roots = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* m = qobject_cast<QMainWindow*>(w)) {
      root = m;
      ++roots;
    }
  }
  ASSERT_EQ(roots, 1);
  EXPECT_EQ(root->windowTitle().toStdString(), "batch");
  EXPECT_TRUE(root->testAttribute(Qt::WA_DontShowOnScreen));
  bool kept = false;
  for (QLabel* l : root->statusBar()->findChildren<QLabel*>()) kept = kept || l->text() == "kept";
  EXPECT_TRUE(kept) << "the status bar lost its text";
  kit::finish(0);
}

// Whether a file of that name is mapped into the process.
bool mapped(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("/" + name) != std::string::npos) return true;
  return false;
}

// A window drawn into and a PDF print need none of Qt's print support; an SVG page loads the
// print module (with it that support), and is written as always.
TEST(QtLoading, PrintSupportIsLoadedByTheFirstPrintThatNeedsIt) {
  static char arg0[] = "test";
  static char* argv[] = {arg0, nullptr};
  kit::start(1, argv, "test");
  kit::RootWindowSpec spec;
  spec.width = 320;
  spec.height = 240;
  kit::openRootWindow(spec);
  kit::setUserUnits(0, 100, 0, 100);
  kit::line(10, 10, 90, 90);
  kit::grabPixels();
  const std::string support = "libQt6PrintSupport.so", module = "libvt_kit_qtprint.so";
  EXPECT_FALSE(mapped(support)) << "a window loaded the print support";
  EXPECT_FALSE(mapped(module));

  const std::filesystem::path dir = std::filesystem::absolute("print-loading");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  struct Case {
    int device;
    const char* file;
    const char* magic;
    bool loads;
  } cases[] = {{kit::DevicePdf, "page.pdf", "%PDF-", false}, {kit::DeviceSvg, "page.svg", "<?xml", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    kit::HardcopyOptions& o = kit::hardcopyOptions();
    o.device = c.device;
    o.file = (dir / c.file).string();
    ASSERT_TRUE(kit::beginHardcopy());
    kit::line(10, 10, 90, 90);
    ASSERT_TRUE(kit::finishHardcopy());
    std::ifstream in(o.file, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, c.magic);
    EXPECT_EQ(mapped(support), c.loads);
    EXPECT_EQ(mapped(module), c.loads);
  }
  kit::finish(0);
}

}  // namespace
