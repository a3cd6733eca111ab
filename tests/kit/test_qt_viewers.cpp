// The Qt kit's child windows offscreen: a close request names the window it came from. A text
// viewer's close box and Esc come to the program as events of that viewer, which stays open until
// the program closes it, the root window staying open all along; the root window's close box
// comes as the root's; a help page closes by itself and gives the program no event.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBrowser>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/events.h"
#include "kit/window.h"
#include "qtevents.h"
#include "testfiles.h"

namespace {

namespace fs = std::filesystem;

// The top-level window of that title (the root window has its own).
QWidget* window(const QString& title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowTitle() == title && w->isVisible()) return w;
  return nullptr;
}

class QtViewers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    kit_test::startKit();
    kit::RootWindowSpec spec;
    spec.style = kit::StyleCaption | kit::StyleStatusBar;
    spec.title = "ROOT";
    kit::openRootWindow(spec);
  }
  void SetUp() override {
    const char* w = std::getenv("VT_TEST_WORK");
    dir_ = fs::absolute(fs::path(w ? w : ".") / ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    kit_test::pendingEvents();
  }
  fs::path dir_;
};

TEST_F(QtViewers, ViewerCloseBoxAndEscAreTheViewersAndOnlyTheProgramClosesIt) {
  const std::string report = (dir_ / "JQGRADE.TXT").string();
  vt_test::writeFile(report, "Cutoff 1  0.5\nCutoff 2  1.0\n");
  const int h = kit::openTextViewer(report, "Grade Block Parameters");
  ASSERT_GT(h, 0);
  QPointer<QWidget> viewer = window("Grade Block Parameters");
  QWidget* root = window("ROOT");
  ASSERT_TRUE(viewer && root);

  struct Case {
    const char* what;
    bool esc;  // Esc in the viewer's text, else its close box
  } cases[] = {{"close box", false}, {"Esc", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.esc) {
      auto* text = viewer->findChild<QPlainTextEdit*>();
      ASSERT_NE(text, nullptr);
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(text, &press);
    } else {
      EXPECT_FALSE(viewer->close());
    }
    const std::vector<kit::Event> got = kit_test::pendingEvents();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, c.esc ? int(kit::KeyPress) : int(kit::CloseRequest));
    EXPECT_EQ(got[0].window, h);
    if (c.esc) EXPECT_EQ(got[0].value1, kit::key::Esc);
    EXPECT_TRUE(viewer && viewer->isVisible());
    EXPECT_TRUE(root->isVisible());
  }

  // The root window's close box is the root's, and closes nothing.
  EXPECT_FALSE(root->close());
  std::vector<kit::Event> got = kit_test::pendingEvents();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, kit::CloseRequest);
  EXPECT_EQ(got[0].window, 0);
  EXPECT_TRUE(viewer && viewer->isVisible());
  EXPECT_TRUE(root->isVisible());

  // The program closes the viewer: it goes, the root window stays, and nothing comes of it.
  kit::closeChildWindow(h);
  EXPECT_TRUE(kit_test::pendingEvents().empty());
  EXPECT_TRUE(!viewer || !viewer->isVisible());
  EXPECT_TRUE(root->isVisible());
}

TEST_F(QtViewers, HelpPageClosesByItselfAndGivesNoEvent) {
  const std::string page = (dir_ / "SETGRADE.HTM").string();
  vt_test::writeFile(page, "<html><body><h1>Grade blocks</h1></body></html>\n");
  ASSERT_TRUE(kit::showHelpPage(page, "Help: SETGRADE"));
  QPointer<QWidget> help = window("Help: SETGRADE");
  QWidget* root = window("ROOT");
  ASSERT_TRUE(help && root);
  EXPECT_NE(qobject_cast<QTextBrowser*>(help.data()), nullptr);
  EXPECT_TRUE(help->close());
  EXPECT_TRUE(kit_test::pendingEvents().empty());
  EXPECT_TRUE(!help || !help->isVisible());
  EXPECT_TRUE(root->isVisible());
}

}  // namespace
