// MIRRANE's resource texts: the main menu's popups, item ids, texts and check marks, the F10
// accelerator and the dialog captions, parsed from the resource files as the program loads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/core/res.h"

namespace {

using kit::core::MenuItemRes;

// Parses mainmenu.txt and then output.txt into one shared resource set, only on the first call,
// through a function-local static. Later calls reuse it. The folder is taken from VT_SOURCE_DIR,
// or "." when that is unset. A failed parse is reported with the parser's error text, but the
// resource set is still returned.
kit::core::Resources& Res() {
  static kit::core::Resources res = [] {
    kit::core::Resources r;
    const char* src = std::getenv("VT_SOURCE_DIR");
    for (const char* name : {"mainmenu.txt", "output.txt"}) {
      std::string path = std::string(src ? src : ".") + "/resources/mirrane/" + name;
      // The file is read in binary mode so the parser gets the bytes unchanged, line endings
      // included. A file that cannot be opened reaches the parser as empty text.
      std::ifstream in(path, std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      std::string error;
      EXPECT_TRUE(kit::core::parseResources(ss.str(), name, r, error)) << error;
    }
    return r;
  }();
  return res;
}

// Menu 30001 is the main menu. Its top-level entries are the popups and plain items checked below.
const std::vector<MenuItemRes>& TopLevel() { return Res().menus.at(30001).items; }

// Only popups match, and the title must match exactly, ampersand included: "Display" would not
// find "Di&splay". The first match wins; nullptr means none was found.
const MenuItemRes* FindPopup(const std::string& title) {
  for (const auto& m : TopLevel())
    if (m.type == MenuItemRes::Popup && m.text == title) return &m;
  return nullptr;
}

// Ids of a popup's entries in order, 0 for a separator.
std::vector<int> Ids(const MenuItemRes& popup) {
  std::vector<int> ids;
  for (const auto& c : popup.children) ids.push_back(c.type == MenuItemRes::Separator ? 0 : c.id);
  return ids;
}

// A depth-first search that tests each item before descending into its children, so the first
// plain item in menu order wins. Popups are passed over even if their id matches.
const MenuItemRes* FindItem(const std::vector<MenuItemRes>& items, int id) {
  for (const auto& m : items) {
    if (m.type == MenuItemRes::Item && m.id == id) return &m;
    if (const MenuItemRes* c = FindItem(m.children, id)) return c;
  }
  return nullptr;
}

// Titles keep their ampersand markers, and the plain items such as "Previous" sit between the
// popups.
TEST(MainMenu, TopLevelEntriesInOrder) {
  std::vector<std::string> titles;
  for (const auto& m : TopLevel()) titles.push_back(m.text);
  EXPECT_EQ(titles, (std::vector<std::string>{"File", "Di&splay", "Multiple_Plots", "Previous", "Next", "&Home",
                                              "&In", "&Out", "&Left", "&Right", "&Up", "&Down", "Help"}));
}

// A zero in each list marks a separator. File, for example, is one item, a separator, five items,
// a separator, then Exit.
TEST(MainMenu, PopupItemsInOrder) {
  const MenuItemRes* file = FindPopup("File");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(Ids(*file), (std::vector<int>{40652, 0, 40003, 40024, 40013, 40023, 40027, 0, 40004}));
  const MenuItemRes* display = FindPopup("Di&splay");
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(Ids(*display), (std::vector<int>{40014, 0, 40005, 40006, 40007, 40015, 0, 40009, 40010, 40011,
                                             40012, 0, 40019, 40020, 40021, 40022, 0, 40025, 40026}));
  const MenuItemRes* help = FindPopup("Help");
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(Ids(*help), (std::vector<int>{40016, 40017}));
}

struct ItemText {
  int id;
  const char* text;
};

TEST(MainMenu, ItemTexts) {
  const ItemText kItems[] = {
      {40652, "Select New Plot"},
      {40003, "Print Screen To Fit"},
      {40024, "Set Print To Scale Alignment Settings"},
      {40013, "Print Screen To Scale"},
      {40023, "Save Image as Bitmap"},
      {40027, "Convert Current Plot to DXF\tF10"},
      {40004, "Exit"},
      {40014, "Display Text (Toggle=F3)"},
      {40005, "Zoom Original Size (Home Key)"},
      {40006, "Zoom IN (Page-Down)"},
      {40007, "Zoom OUT (Page-Up)"},
      {40015, "Zoom Previous (F2)"},
      {40009, "Pan Left (Left Arrow)"},
      {40010, "Pan Right (Right Arrow)"},
      {40011, "Pan Up (Up Arrow)"},
      {40012, "Pan Down (Down Arrow)"},
      {40019, "Save View 1 (F5)"},
      {40020, "Retrieve View 1 (F6)"},
      {40021, "Save View 2 (F7)"},
      {40022, "Retrieve View 2 (F8)"},
      {40025, "View Next Plot (Plus Key)"},
      {40026, "View Prior Plot (Minus Key)"},
      {40633, "Previous"},
      {40636, "Next"},
      {40638, "&In"},
      {40639, "&Out"},
      {40640, "&Left"},
      {40641, "&Right"},
      {40642, "&Up"},
      {40643, "&Down"},
      {40016, "Popup Help Screen"},
      {40017, "Full HTML Help"},
      {41001, "Display Plot 1"},
      {41500, "Display Plot 500"},
  };
  // Searching from the top level reaches plain top-level items such as 40633 as well as 41001 and
  // 41500, which are nested two levels down under Multiple_Plots.
  for (const auto& c : kItems) {
    const MenuItemRes* item = FindItem(TopLevel(), c.id);
    ASSERT_NE(item, nullptr) << c.id;
    EXPECT_EQ(item->text, c.text) << c.id;
    // Only 40014, the text toggle, is checked; every other listed item must be unchecked.
    EXPECT_EQ(item->checked, c.id == 40014) << c.id;
  }
}

// Twenty popups of 25 items give ids 41001 to 41500. For p = 19: "Plots 476-500", first id 41476,
// last 41500.
TEST(MainMenu, PlotPopupsHoldTwentyFiveItemsEach) {
  const MenuItemRes* plots = FindPopup("Multiple_Plots");
  ASSERT_NE(plots, nullptr);
  ASSERT_EQ(plots->children.size(), 20u);
  for (int p = 0; p < 20; ++p) {
    const MenuItemRes& sub = plots->children[std::size_t(p)];
    EXPECT_EQ(sub.text, "Plots " + std::to_string(25 * p + 1) + "-" + std::to_string(25 * p + 25));
    ASSERT_EQ(sub.children.size(), 25u);
    EXPECT_EQ(sub.children.front().id, 41001 + 25 * p);
    EXPECT_EQ(sub.children.back().id, 41025 + 25 * p);
  }
}

// The table holds exactly one binding, code 310 with no modifiers, and it maps to 40027, the item
// whose text ends in "\tF10".
TEST(MainMenu, F10IsTheConversionCommand) {
  const auto& bindings = Res().accelerators.at(30001).bindings;
  ASSERT_EQ(bindings.size(), 1u);
  EXPECT_EQ(bindings[0].first.code, 310);
  EXPECT_EQ(bindings[0].first.modifiers, 0);
  EXPECT_EQ(bindings[0].second, 40027);
}

TEST(Dialogs, Captions) {
  const ItemText kDialogs[] = {
      {101, "Braxenhold Viewer - Help Screen"},
      {102, "Select Scale"},
      {103, "Scale Help"},
      {104, "Print To Scale Alignment Settings"},
  };
  for (const auto& c : kDialogs) {
    // The count is checked first so that a missing dialog fails with its id before at() is
    // reached.
    ASSERT_TRUE(Res().dialogs.count(c.id)) << c.id;
    EXPECT_EQ(Res().dialogs.at(c.id).caption, c.text) << c.id;
  }
}

}  // namespace
