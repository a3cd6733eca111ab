// The Qt kit's toolbar buttons follow the state of their commands: that of the menu item while
// the menu has one, else what the program set on the identifier (offscreen).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QToolBar>
#include <vector>

#include "kit/events.h"
#include "kit/resources.h"
#include "kit/window.h"

namespace {

// The buttons of a command on the shown toolbar.
std::vector<QAction*> buttons(const QString& label) {
  std::vector<QAction*> out;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* tb = qobject_cast<QToolBar*>(w))
      for (QAction* a : tb->actions())
        if (a->text() == label) out.push_back(a);
  return out;
}

TEST(QtToolbar, ButtonsFollowTheirCommands) {
  static char arg0[] = "test";
  static char* argv[] = {arg0, nullptr};
  kit::start(1, argv, "test");
  ASSERT_TRUE(kit::addResources("menu 7\n popup \"M\"\n  item 11 \"Eleven\" checked\n  item 12 \"Twelve\"\n end\nend\n"
                                "strings\n 11 \"Alpha tip\"\n 12 \"Beta tip\"\n 13 \"Gamma tip\"\nend\n"
                                "toolbar 9 16 16\n 11 12 13 0 13\nend\n",
                                "toolbar test"));
  kit::RootWindowSpec spec;
  spec.menu = 7;
  kit::openRootWindow(spec);
  kit::setMenuItemChecked(13, true);  // before the toolbar is shown: no menu item has 13
  kit::showToolbar(9);
  ASSERT_EQ(buttons("Eleven").size(), 1u);
  ASSERT_EQ(buttons("Gamma tip").size(), 2u);
  EXPECT_TRUE(buttons("Eleven")[0]->isChecked());
  for (QAction* a : buttons("Gamma tip")) EXPECT_TRUE(a->isCheckable() && a->isChecked());
  EXPECT_FALSE(buttons("Twelve")[0]->isCheckable());

  kit::setMenuItemEnabled(13, false);
  kit::setMenuItemChecked(11, false);
  kit::setMenuItemEnabled(12, false);
  for (QAction* a : buttons("Gamma tip")) EXPECT_FALSE(a->isEnabled());
  EXPECT_FALSE(buttons("Eleven")[0]->isChecked());
  EXPECT_FALSE(buttons("Twelve")[0]->isEnabled());

  // A deleted item leaves its buttons as it was; a reload gives them the item's first state.
  kit::deleteMenuItem(12);
  kit::Event e;
  kit::nextEvent(e);
  EXPECT_FALSE(buttons("Twelve")[0]->isEnabled());
  EXPECT_FALSE(kit::toolButtonEnabled(12));
  kit::loadMenu(7);
  EXPECT_TRUE(buttons("Twelve")[0]->isEnabled());
  EXPECT_TRUE(buttons("Eleven")[0]->isChecked());
  EXPECT_FALSE(buttons("Gamma tip")[0]->isEnabled());
  kit::finish(0);
}

}  // namespace
