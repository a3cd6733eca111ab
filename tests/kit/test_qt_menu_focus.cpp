// The keys after a menu of the menu bar is closed with Esc, on the Qt kit offscreen: they go back
// to the drawing area, so the next arrow key reaches the program instead of opening the
// neighbouring menu; Esc in a sub-menu leaves its parent menu open with the keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <vector>

#include "kit/events.h"
#include "kit/resources.h"
#include "kit/window.h"

namespace {

QMenuBar* menuBar() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<QMainWindow*>(w))
      if (m->isVisible()) return m->menuBar();
  return nullptr;
}

// Events for a while, so that a popup opens or closes and deferred calls run.
void settle() {
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    QTest::qWait(10);
  }
}

std::vector<int> keysTaken() {
  std::vector<int> keys;
  kit::Event e;
  while (kit::nextEvent(e))
    if (e.kind == kit::KeyPress) keys.push_back(e.value1);
  return keys;
}

TEST(QtMenuFocus, EscGivesTheKeysBackToTheDrawingArea) {
  static char arg0[] = "test";
  static char* argv[] = {arg0, nullptr};
  kit::start(1, argv, "test");
  ASSERT_TRUE(kit::addResources("menu 30001\n popup \"&File\"\n  item 41 \"Open\"\n  popup \"More\"\n"
                                "   item 42 \"Deep\"\n  end\n end\n popup \"&View\"\n  item 43 \"Pan\"\n end\nend\n"));
  kit::RootWindowSpec spec;
  spec.width = 400;
  spec.height = 300;
  spec.menu = 30001;
  kit::openRootWindow(spec);
  QMenuBar* bar = menuBar();
  ASSERT_NE(bar, nullptr);
  settle();
  keysTaken();

  // The File menu opened with a click on its title, its sub-menu with the arrow key.
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(bar->actions()[0]).center());
  settle();
  auto* file = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(file, nullptr);
  QTest::keyClick(file, Qt::Key_Down);
  QTest::keyClick(file, Qt::Key_Down);
  QTest::keyClick(file, Qt::Key_Right);
  settle();
  QWidget* more = QApplication::activePopupWidget();
  ASSERT_NE(more, nullptr);
  ASSERT_NE(more, file);
  // Esc in the sub-menu: the File menu stays open and keeps the keys.
  QTest::keyClick(more, Qt::Key_Escape);
  settle();
  EXPECT_EQ(QApplication::activePopupWidget(), file);
  // Esc in the File menu: the keys go to the drawing area; Right is the program's key.
  QTest::keyClick(file, Qt::Key_Escape);
  settle();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_NE(focus, bar);
  QTest::keyClick(focus, Qt::Key_Right);
  settle();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "Right opened the View menu";
  EXPECT_EQ(keysTaken(), std::vector<int>{kit::key::Right});
  kit::finish(0);
}

}  // namespace
