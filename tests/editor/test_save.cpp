// A whole session of TILK on the demo project ended by Exit and Save, run through the editor's
// main program on the recording kit: the order of its syncs, renames and links, seen through the
// file layer's seam instead of a system call trace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/mainprogram.h"
#include "filecalls.h"
#include "kit/record.h"
#include "kit/window.h"
#include "tests/runprogram.h"
#include "testfiles.h"

namespace {

namespace fs = std::filesystem;

std::string base(const std::string& p) { return p.substr(p.rfind('/') + 1); }
bool isFolder(const vt_test::FileCallRecord& c) {
  std::error_code ec;
  return c.call == rt::FileCall::Sync && fs::is_directory(c.path, ec);
}

// Runs a session with a save in a fresh copy of the demo project and checks what a power loss at
// any moment could find: every file a rename puts in place was synced before it, the folder is
// synced after each rename, and the map's save time reaches the catalogue only once the new pair
// is in place on disk.
void checkSave(const std::vector<std::string>& args) {
  const char* work = std::getenv("VT_TEST_WORK");
  const fs::path dir = fs::path(work ? work : ".") /
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::remove_all(dir);
  fs::create_directories(dir);
  const char* bin = std::getenv("VT_BIN_DIR");
  ASSERT_EQ(vt_test::runIn(dir, std::string(bin ? bin : ".") + "/vt-demo", {"."}, {}), 0);
  fs::current_path(dir);
  const std::string catalogue = vt_test::readFile("VK6X0000.NMS");

  kit::record::reset();
  kit::record::playback("idle\nmenu 40032\n");
  std::vector<std::string> argv{"tilk"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> ptrs;
  for (auto& a : argv) ptrs.push_back(a.data());
  ptrs.push_back(nullptr);
  kit::start(int(argv.size()), ptrs.data(), "tilk");
  vt_test::FileCalls calls;
  calls.look([] { return vt_test::readFile("VK6X0000.NMS"); });
  ASSERT_EQ(editor::MainProgram(), 0);
  const std::vector<vt_test::FileCallRecord> c = calls.calls();

  // The map saved: the one whose catalogue record changed.
  const std::string after = vt_test::readFile("VK6X0000.NMS");
  ASSERT_EQ(after.size(), catalogue.size());
  std::string stem;
  for (std::size_t r = 0; r * 180 < after.size(); ++r)
    if (after.compare(r * 180, 180, catalogue, r * 180, 180) != 0) {
      char s[16];
      std::snprintf(s, sizeof s, "VK6X%04zu", r + 1);
      stem = s;
    }
  ASSERT_FALSE(stem.empty()) << "no save time written";
  SCOPED_TRACE("map " + stem);

  std::string seq;
  for (const auto& x : c) seq += x.text() + "\n";
  SCOPED_TRACE(seq);
  std::size_t mapRename = c.size(), mapLink = c.size();
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (c[i].call == rt::FileCall::Link && base(c[i].path) == stem + ".TR1") mapLink = i;
    if (c[i].call != rt::FileCall::Rename) continue;
    SCOPED_TRACE(c[i].text());
    // Its file was synced before it...
    bool synced = false;
    for (std::size_t j = 0; j < i; ++j)
      synced = synced || (c[j].call == rt::FileCall::Sync && base(c[j].path) == base(c[i].path));
    EXPECT_TRUE(synced);
    // ... and the folder after it, before any further rename.
    std::size_t k = i + 1;
    while (k < c.size() && !isFolder(c[k]) && c[k].call != rt::FileCall::Rename) ++k;
    EXPECT_TRUE(k < c.size() && isFolder(c[k]));
    if (base(c[i].path) == stem + ".TN2") {
      mapRename = i;
      // Nothing has said yet that the save happened.
      if (k < c.size()) {
        EXPECT_EQ(c[k].seen, catalogue);
      }
    }
  }
  ASSERT_LT(mapRename, c.size());
  // The old directory file kept a second name until then.
  EXPECT_LT(mapLink, mapRename);
  // The save time is written after the new pair is in place, and synced.
  bool stamped = false;
  for (std::size_t i = mapRename; i < c.size(); ++i)
    stamped = stamped || (c[i].call == rt::FileCall::Sync && base(c[i].path) == "VK6X0000.NMS");
  EXPECT_TRUE(stamped);
  // The answer file, rewritten in place at the end, is synced too.
  bool answers = false;
  for (const auto& x : c) answers = answers || (x.call == rt::FileCall::Sync && base(x.path).ends_with("DIG.ANS"));
  EXPECT_TRUE(answers);
}

TEST(Save, PlainDigitizingSyncsEachFileBeforeItsRename) { checkSave({}); }

TEST(Save, PitDesignSyncsEachFileBeforeItsRename) { checkSave({"FL=DOPITS"}); }

}  // namespace
