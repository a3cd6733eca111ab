// The file questions of the shared services, asked of files that are there, missing or folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/ui.h"
#include "testfiles.h"

namespace fs = std::filesystem;

namespace {

// A folder reads as nothing: it never has the same contents as a file, not even an empty one.
TEST(Ui, SameContentsOnlyForTwoFilesOfTheSameBytes) {
  const char* w = std::getenv("VT_TEST_WORK");
  const fs::path d = fs::path(w ? w : ".") / "ui_same";
  fs::remove_all(d);
  fs::create_directories(d / "folder");
  vt_test::writeFile(d / "empty", "");
  vt_test::writeFile(d / "a", "VK6X");
  vt_test::writeFile(d / "b", "VK6X");
  vt_test::writeFile(d / "c", "VK6Y");
  struct Case {
    const char *x, *y;
    bool same;
  } cases[] = {{"a", "b", true},          {"a", "c", false},          {"empty", "empty", true},
               {"folder", "empty", false}, {"empty", "folder", false}, {"folder", "folder", false},
               {"a", "missing", false}};
  for (const Case& c : cases)
    EXPECT_EQ(common::ui::SameContents((d / c.x).string(), (d / c.y).string()), c.same) << c.x << " " << c.y;
}

}  // namespace
