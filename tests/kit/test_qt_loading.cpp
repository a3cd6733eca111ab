// The Qt kit's window system is opened by the first call that needs it: a hidden root window
// (a batch run) needs none, and when a later call does need it the window is made as the
// program set it up, title, size and status bar included.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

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

}  // namespace
