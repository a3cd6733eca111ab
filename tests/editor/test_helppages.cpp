// The help item shows the page of the current command: every keyword that can be the current
// command has a page of its own among the installed help pages, not the page for a topic
// without help. The menus and items that the pages send the user to are in the programs' menus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/help.h"
#include "editor/registry.h"
#include "runtime/paths.h"

namespace {

std::string text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(HelpPages, EveryCommandHasItsOwnPage) {
  const std::string none = text(common::HelpPagePath("NONE", "VK"));
  ASSERT_FALSE(none.empty());
  for (std::string_view k : editor::DispatchKeywords()) {
    const std::string keyword(k);
    SCOPED_TRACE(keyword);
    const std::string path = common::HelpPagePath(keyword, "VK");
    EXPECT_NE(path.find("/DOCS/" + keyword + ".HTM"), std::string::npos) << path;
    const std::string page = text(path);
    EXPECT_NE(page, none);
    // A page says what the command does and what ends it.
    EXPECT_NE(page.find("<h1>"), std::string::npos);
    EXPECT_TRUE(page.find("FINISH") != std::string::npos || page.find("ends") != std::string::npos) << page;
  }
}

// A program's main menu as its resource text holds it: each menu of the bar with the texts of
// the items anywhere below it (as shown: without "&" and the key after a tab), and each item's
// whole text by its command number.
struct Menus {
  std::map<std::string, std::set<std::string>> items;
  std::map<int, std::string> text;
};

std::string shown(std::string t) {
  t = t.substr(0, t.find("\\t"));
  std::erase(t, '&');
  return t;
}

Menus readMenus(const std::string& resource) {
  const std::regex popup(R"re(^\s*popup\s+(?:\d+\s+)?"([^"]*)")re"), item(R"re(^\s*item\s+(\d+)\s+"([^"]*)")re"),
      end(R"(^\s*end\s*$)");
  Menus m;
  std::istringstream in(resource);
  std::vector<std::string> open;  // the popups the line is in, outermost first
  bool inMain = false;
  std::smatch g;
  for (std::string l; std::getline(in, l);) {
    if (!inMain) {
      inMain = l == "menu 30001";  // the floating name menus are not in the bar
    } else if (std::regex_search(l, g, popup)) {
      open.push_back(shown(g[1]));
      m.items[open.front()];
    } else if (std::regex_search(l, g, item)) {
      m.text[std::stoi(g[1])] = g[2];
      if (!open.empty()) m.items[open.front()].insert(shown(g[2]));
    } else if (std::regex_match(l, end)) {
      if (open.empty()) break;
      open.pop_back();
    }
  }
  return m;
}

std::string sourceDir() {
  const char* s = std::getenv("VT_SOURCE_DIR");
  if (s && *s) return s;
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().string();
}

// What a page says of the menus: "Menu: NAME, "ITEM"", "the NAME menu", and "NAME menu item
// <b>ITEM</b>" (or items, listed with commas and "and"). Each menu named is a menu of the
// program's bar, each item named is an item of that menu.
TEST(HelpPages, NameOnlyMenusAndItemsTheProgramsHave) {
  namespace fs = std::filesystem;
  const fs::path res = fs::path(sourceDir()) / "resources";
  const std::map<std::string, Menus> menus = {
      {"Velkrin10", readMenus(text((res / "tilk/mainmenu.txt").string()))},
      {"Braxenhold10", readMenus(text((res / "mirrane/mainmenu.txt").string()))},
  };
  for (const auto& [product, m] : menus) {
    ASSERT_TRUE(m.items.count("File") && m.items.count("Help")) << product;
    ASSERT_GT(m.items.at("File").size(), 2u) << product;
  }
  const std::regex menuItem(R"re(Menu: ([A-Z][\w-]*), "([^"]+)")re");
  const std::regex namedMenu(R"(\b([A-Z][\w-]*) menu\b)");
  const std::regex listedItems(R"(\b([A-Z][\w-]*) menu items? ((?:(?:, | and |, and )?<b>[^<]+</b>)+))");
  const std::regex bold(R"(<b>([^<]+)</b>)");
  const std::sregex_iterator none;
  int pages = 0, named = 0;
  for (const auto& e : fs::recursive_directory_iterator(res / "share")) {
    if (e.path().extension() != ".HTM") continue;
    const std::string product = e.path().parent_path().parent_path().filename().string();
    SCOPED_TRACE(e.path().string());
    ASSERT_TRUE(menus.count(product)) << "pages of a product whose program this test does not know";
    const Menus& m = menus.at(product);
    const std::string page = text(e.path().string());
    ++pages;
    auto menuOf = [&](const std::string& name) -> const std::set<std::string>* {
      ++named;
      const auto it = m.items.find(name);
      EXPECT_NE(it, m.items.end()) << "no menu \"" << name << "\"";
      return it == m.items.end() ? nullptr : &it->second;
    };
    for (std::sregex_iterator i(page.begin(), page.end(), namedMenu); i != none; ++i)
      if ((*i)[1] != "The" && (*i)[1] != "A" && (*i)[1] != "Each") menuOf((*i)[1]);
    for (std::sregex_iterator i(page.begin(), page.end(), menuItem); i != none; ++i) {
      const auto* items = menuOf((*i)[1]);
      EXPECT_TRUE(!items || items->count((*i)[2])) << "no item \"" << (*i)[2] << "\" in " << (*i)[1];
    }
    for (std::sregex_iterator i(page.begin(), page.end(), listedItems); i != none; ++i) {
      const auto* items = menuOf((*i)[1]);
      const std::string list = (*i)[2];
      for (std::sregex_iterator b(list.begin(), list.end(), bold); items && b != none; ++b)
        EXPECT_TRUE(items->count((*b)[1])) << "no item \"" << (*b)[1] << "\" in " << (*i)[1];
    }
  }
  EXPECT_GT(pages, 40);
  EXPECT_GT(named, 20);
}

// The menu items that act as a key name it in their text, as the menus name every other one.
TEST(Menus, ItemsThatActAsAKeyShowIt) {
  const Menus m = readMenus(text(sourceDir() + "/resources/tilk/mainmenu.txt"));
  const struct {
    int id;
    const char* key;
  } cases[] = {{40098, "F9"}, {40140, "F5"}, {40143, "F8"}, {40113, "Home"}, {40115, "F3"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(m.text.count(c.id)) << c.id;
    EXPECT_NE(m.text.at(c.id).find(c.key), std::string::npos) << m.text.at(c.id);
  }
}

}  // namespace
