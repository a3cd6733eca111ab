// TILK's three toolbars on the Qt kit (offscreen): every button shows a short text of its own
// made from its command, never a number, with its whole tip as the tooltip.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QToolBar>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>
#include <map>
#include <string>

#include "kit/window.h"

namespace {

TEST(QtToolbarLabels, EveryButtonOfEachToolbarHasAShortTextOfItsOwn) {
  static char arg0[] = "tilk";
  static char* argv[] = {arg0, nullptr};
  kit::start(1, argv, "tilk");
  kit::RootWindowSpec spec;
  spec.menu = 30001;
  spec.width = 1024;
  spec.height = 768;
  kit::openRootWindow(spec);
  // A few labels as a reader meets them: the tie line button had no tip, the phase buttons
  // share all words but their number.
  const std::map<int, std::string> spot = {{40011, "Add Tieline"}, {40139, "Phase 1"}, {40137, "Phase 3"},
                                           {40014, "Crest Lines"}, {40006, "Expand UP"}};
  int spotted = 0;
  for (int toolbar : {30101, 30102, 30103}) {
    SCOPED_TRACE(toolbar);
    kit::showToolbar(toolbar);
    QToolBar* bar = nullptr;
    for (QWidget* w : QApplication::allWidgets())
      if (auto* tb = qobject_cast<QToolBar*>(w); tb && tb->isVisibleTo(tb->window())) bar = tb;
    ASSERT_NE(bar, nullptr);
    // The commands of the buttons, in order, from the toolbar's resource.
    std::vector<int> commands;
    {
      const char* src = std::getenv("VT_SOURCE_DIR");
      ASSERT_NE(src, nullptr);
      std::ifstream in(std::string(src) + "/resources/tilk/mainmenu.txt");
      bool inBar = false;
      for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string word;
        w >> word;
        if (word == "toolbar") inBar = line.find(std::to_string(toolbar)) != std::string::npos;
        else if (word == "end") inBar = false;
        else if (inBar)
          for (std::istringstream ids(line); ids >> word;)
            if (word != "0") commands.push_back(std::stoi(word));
      }
    }
    std::map<std::string, int> owner;  // label -> command
    std::size_t buttons = 0;
    for (QAction* a : bar->actions()) {
      if (a->isSeparator()) continue;
      ASSERT_LT(buttons, commands.size());
      const int command = commands[buttons++];
      const std::string label = a->text().toStdString(), tip = a->toolTip().toStdString();
      SCOPED_TRACE(std::to_string(command) + " " + label + " | " + tip);
      EXPECT_EQ(kit::toolButtonText(command), label);
      EXPECT_FALSE(label.empty());
      EXPECT_LE(label.size(), 12u);
      EXPECT_FALSE(std::all_of(label.begin(), label.end(), [](unsigned char c) { return std::isdigit(c) || c == ' '; }));
      const std::string given = kit::resourceString(command);
      EXPECT_EQ(tip, given.empty() ? label : given);
      auto [at, fresh] = owner.emplace(label, command);
      EXPECT_TRUE(fresh || at->second == command) << "also the text of " << at->second;
      if (auto s = spot.find(command); s != spot.end()) {
        EXPECT_EQ(label, s->second);
        ++spotted;
      }
    }
    EXPECT_EQ(buttons, commands.size());
  }
  EXPECT_GT(spotted, 0);
  kit::finish(0);
}

}  // namespace
