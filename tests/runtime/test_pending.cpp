// A file replaced whole: its contents are synced before the rename puts it in place and the
// folder after it; a failure at any of these leaves the older file (nothing replaced) or tells
// that the new one is in place but may not last.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "filecalls.h"
#include "runtime/pending.h"
#include "testfiles.h"

namespace fs = std::filesystem;

namespace {

TEST(PendingFile, SyncsTheFileBeforeItsRenameAndTheFolderAfter) {
  const fs::path dir = fs::path(std::getenv("VT_TEST_WORK") ? std::getenv("VT_TEST_WORK") : "/tmp") / "PendingFile";
  struct Case {
    const char* what;
    rt::FileCall failing;  // with the nth call of that kind made to fail (Remove: none fails)
    int nth;
    rt::Committed result;
    bool replaced;
  } cases[] = {
      {"no failure", rt::FileCall::Remove, 1, rt::Committed::Durable, true},
      {"the contents cannot be synced", rt::FileCall::Sync, 1, rt::Committed::Nothing, false},
      {"the rename fails", rt::FileCall::Rename, 1, rt::Committed::Nothing, false},
      {"the folder cannot be synced", rt::FileCall::Sync, 2, rt::Committed::NotDurable, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string file = (dir / "SETUP.DAT").string();
    vt_test::writeFile(file, "old contents\n");
    vt_test::FileCalls calls;
    static rt::FileCall failing;
    static int left;
    failing = c.failing;
    left = c.nth;
    calls.fault([](const vt_test::FileCallRecord& r) {
      if (failing == rt::FileCall::Remove || r.call != failing) return 0;
      return --left == 0 ? EIO : 0;
    });
    EXPECT_EQ(rt::commitFile(file, "new contents\n"), c.result);
    EXPECT_EQ(vt_test::readFile(file), c.replaced ? "new contents\n" : "old contents\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temporary left
    const auto& k = calls.calls();
    ASSERT_GE(k.size(), 2u);
    EXPECT_EQ(k[0].call, rt::FileCall::Sync);
    EXPECT_NE(k[0].path, file);  // the temporary file, before it has the name
    if (c.replaced) {
      ASSERT_EQ(k.size(), 3u);
      EXPECT_EQ(k[1].text(), "Rename " + fs::path(k[0].path).filename().string() + " > SETUP.DAT");
      EXPECT_EQ(k[2].call, rt::FileCall::Sync);
      EXPECT_EQ(fs::path(k[2].path), dir);
    }
  }
}

// A folder that cannot be synced after the rename: the new file is there, but the commit does
// not pass for a lasting one.
TEST(PendingFile, AFolderThatCannotBeSyncedIsReported) {
  const fs::path dir = fs::path(std::getenv("VT_TEST_WORK") ? std::getenv("VT_TEST_WORK") : "/tmp") / "PendingFolder";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string file = (dir / "SETUP.DAT").string();
  vt_test::FileCalls calls;
  calls.fault([](const vt_test::FileCallRecord& r) {
    std::error_code ec;
    return r.call == rt::FileCall::Sync && fs::is_directory(r.path, ec) ? EIO : 0;
  });
  EXPECT_FALSE(rt::replaceFile(file, "new\n"));
  EXPECT_EQ(vt_test::readFile(file), "new\n");
}

}  // namespace
