// The help item shows the page of the current command: every keyword that can be the current
// command has a page of its own among the installed help pages, not the page for a topic
// without help.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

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

}  // namespace
