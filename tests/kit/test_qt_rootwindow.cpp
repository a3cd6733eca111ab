// The Qt kit's root window offscreen: a maximised window with its menu and status bar has its
// drawing area at its final size when it opens (setting the status parts and trimming the menu
// move nothing), shows there what its drawing buffer holds before anything is drawn, and menu
// items deleted from the bar leave exactly the rest of the menu working.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <string>
#include <vector>

#include "kit/events.h"
#include "kit/graphics.h"
#include "kit/resources.h"
#include "kit/window.h"
#include "qtevents.h"

namespace {

QMainWindow* rootWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<QMainWindow*>(w)) return m;
  return nullptr;
}

// The menu bar as text: popups as "Title[items]", items by their text, separators as "-".
std::string shape(const QList<QAction*>& actions) {
  std::string s;
  for (QAction* a : actions) {
    if (!s.empty()) s += " ";
    if (a->isSeparator()) s += "-";
    else if (a->menu()) s += a->text().toStdString() + "[" + shape(a->menu()->actions()) + "]";
    else s += a->text().toStdString();
  }
  return s;
}

QAction* item(const QList<QAction*>& actions, const QString& text) {
  for (QAction* a : actions) {
    if (a->text() == text && !a->menu()) return a;
    if (a->menu())
      if (QAction* f = item(a->menu()->actions(), text)) return f;
  }
  return nullptr;
}

class QtRootWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static char arg0[] = "test";
    static char* argv[] = {arg0, nullptr};
    kit::start(1, argv, "test");
    std::string menu = "menu 5\n popup \"&File\"\n  item 101 \"Open\"\n  separator\n  item 102 \"Quit\"\n end\n"
                       " popup 200 \"Plots\"\n";
    for (int i = 1; i <= 60; ++i) menu += "  item " + std::to_string(1000 + i) + " \"Plot " + std::to_string(i) + "\"\n";
    menu += " end\n popup \"Twice\"\n  item 301 \"First of two\"\n  item 301 \"Second of two\"\n end\n"
            " item 401 \"Next\"\nend\n";
    ASSERT_TRUE(kit::addResources(menu, "root window test"));
    kit::RootWindowSpec spec;
    spec.style = kit::StyleCaption | kit::StyleMaximise | kit::StyleMaximised | kit::StyleStatusBar;
    spec.menu = 5;
    kit::openRootWindow(spec);
  }
};

TEST_F(QtRootWindow, OpensMaximisedAtTheSizeItKeeps) {
  QMainWindow* root = rootWindow();
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(root->isMaximized());
  // The window fills the screen's room; the area is what the bars leave of it.
  const QRect room = root->screen()->availableGeometry();
  EXPECT_EQ(root->frameGeometry().size(), room.size());
  const int w = kit::windowInfo(kit::InfoAreaWidth), h = kit::windowInfo(kit::InfoAreaHeight);
  EXPECT_EQ(w, root->centralWidget()->width());
  EXPECT_EQ(h, root->centralWidget()->height());
  EXPECT_LT(h, root->height() - root->menuBar()->height());

  // Before anything is drawn, the area shows what its drawing buffer then holds: white.
  const QImage shown = root->centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const std::vector<unsigned> buffer = kit::grabPixels();
  ASSERT_EQ(shown.size(), QSize(w, h));
  ASSERT_EQ(buffer.size(), std::size_t(w) * std::size_t(h));
  int unlike = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned b = buffer[std::size_t(y) * std::size_t(w) + std::size_t(x)];
      unlike += b != 0xFFFFFFu || (shown.pixel(x, y) & 0xFFFFFFu) != b;
    }
  EXPECT_EQ(unlike, 0);

  // The status parts a program sets after the window opened and a menu trimmed to what the file
  // needs leave the area as it was: no resize reaches the program.
  kit::setStatusParts({700, 700, 700, 600, 600, 600, 2700, 2000});
  kit::setStatusText(7, "X = 1234.5  Y = 678.9");
  for (int i = 3; i <= 60; ++i) kit::deleteMenuItem(1000 + i);
  for (const kit::Event& e : kit_test::pendingEvents()) EXPECT_NE(e.kind, kit::Resize) << e.value1 << " x " << e.value2;
  EXPECT_EQ(kit::windowInfo(kit::InfoAreaWidth), w);
  EXPECT_EQ(kit::windowInfo(kit::InfoAreaHeight), h);
  kit::loadMenu(5);
  kit_test::pendingEvents();
}

TEST_F(QtRootWindow, DeletedItemsLeaveTheRestOfTheMenuWorking) {
  QMenuBar* bar = rootWindow()->menuBar();
  std::string plots;
  for (int i = 1; i <= 60; ++i) plots += (i > 1 ? " " : "") + ("Plot " + std::to_string(i));
  const std::string whole = "&File[Open - Quit] Plots[" + plots + "] Twice[First of two Second of two] Next";

  // Trimmed before the program first takes events (as the viewer trims its plot items), and
  // again afterwards, item by item: the bar shows what is left.
  for (int i = 3; i <= 30; ++i) kit::deleteMenuItem(1000 + i);
  kit_test::pendingEvents();
  plots = "Plot 1 Plot 2";
  for (int i = 31; i <= 60; ++i) plots += " Plot " + std::to_string(i);
  EXPECT_EQ(shape(bar->actions()), "&File[Open - Quit] Plots[" + plots + "] Twice[First of two Second of two] Next");
  for (int i = 31; i <= 60; ++i) kit::deleteMenuItem(1000 + i);
  kit::deleteMenuItem(102);
  kit::deleteMenuItem(301);  // the first of the two items of the command
  kit::windowInfo(kit::InfoAreaHeight);
  EXPECT_EQ(shape(bar->actions()), "&File[Open -] Plots[Plot 1 Plot 2] Twice[Second of two] Next");
  kit::deleteMenuItem(200);  // a whole popup
  kit::deleteMenuItem(401);  // an entry of the bar itself
  kit::windowInfo(kit::InfoAreaHeight);
  EXPECT_EQ(shape(bar->actions()), "&File[Open -] Twice[Second of two]");

  // The items left give their commands; one of two items of a command answers for it.
  kit_test::pendingEvents();
  for (const auto& [text, id] : {std::pair{"Open", 101}, {"Second of two", 301}}) {
    QAction* a = item(bar->actions(), text);
    ASSERT_NE(a, nullptr) << text;
    a->trigger();
    const std::vector<kit::Event> got = kit_test::pendingEvents();
    ASSERT_EQ(got.size(), 1u) << text;
    EXPECT_EQ(got[0].kind, kit::Command);
    EXPECT_EQ(got[0].value1, id);
  }
  kit::setMenuItemText(301, "Renamed");
  EXPECT_NE(item(bar->actions(), "Renamed"), nullptr);

  // A reload gives the whole menu back; an entry of the bar deleted before the program takes
  // events goes as well.
  kit::loadMenu(5);
  EXPECT_EQ(shape(bar->actions()), whole);
  kit::openRootWindow(kit::RootWindowSpec{kit::StyleCaption | kit::StyleStatusBar, "again", 5});
  kit::deleteMenuItem(401);
  kit::deleteMenuItem(1001);
  kit_test::pendingEvents();
  std::string rest = "Plot 2";
  for (int i = 3; i <= 60; ++i) rest += " Plot " + std::to_string(i);
  EXPECT_EQ(shape(bar->actions()), "&File[Open - Quit] Plots[" + rest + "] Twice[First of two Second of two]");
}

}  // namespace
