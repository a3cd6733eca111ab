// Putting back what a failed editing command wrote to a record: when it cannot be done, a box
// names the trace and the command, and the working pair is left as it was.
#include <filesystem>

#include "editing/passes.h"
#include "editor/commands.h"
#include "pass_fixture.h"
#include "runtime/codec.h"
#include "runtime/units.h"

namespace {

namespace fs = std::filesystem;
using passtest::boxCount;

class Restore : public passtest::PassTest {};

TEST_F(Restore, AFailedRestoreIsToldWithTheTraceAndTheCommand) {
  const drawtest::Points line{{0, 0}, {10, 0}};
  // Each kind of damage makes the put-back fail in its own way: a directory cut short, record 2
  // with the four bytes at offset 56 zeroed, or the directory unit reopened read-only.
  enum Damage { kNone, kEntryCut, kNoPreviousBlock, kDirectoryReadOnly };
  struct Case {
    const char* what;
    const char* command;
    bool appended;  // the command appended record 2 (dropped) instead of deleting it (put back)
    Damage damage;
    bool restored;
    const char* box;
  } cases[] = {
      {"deleted record put back", "SPLIT", false, kNone, true, nullptr},
      {"appended record dropped", "JOINPOLY", true, kNone, true, nullptr},
      {"the entry cannot be read", "SPLIT", false, kEntryCut, false,
       "box TILK: SPLIT Error | The trace 1250 (record 2) could not be put back as it was before SPLIT: it is left deleted."},
      {"no block to go back to", "CLOSEMOV", false, kNoPreviousBlock, false,
       "box TILK: CLOSEMOV Error | The trace 1250 (record 2) could not be put back"},
      {"the directory file refuses the write", "EXTEND", false, kDirectoryReadOnly, false,
       "box TILK: EXTEND Error | The trace 1250 (record 2) could not be put back"},
      {"an appended record that cannot be dropped", "JOINPOLY", true, kDirectoryReadOnly, false,
       "box TILK: JOINPOLY Error | The record 2 written by JOINPOLY could not be marked deleted: it is left in the map."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshMap();
    addTrace("1240", line);
    addTrace("1250", line);
    auto& t = common::gTraceBuffer;
    // For commands that delete, record 2 is first given the deleted name, as the failed command
    // would leave it. RestoreRecord is then handed "1250" to write back.
    if (!c.appended) passtest::rewriteTrace(2, [&](common::TraceBuffer& b) { b.TraceName = b.DeletedName; });
    if (c.damage == kNoPreviousBlock) {
      std::uint8_t rec[64];
      ASSERT_EQ(rt::readRecord(t.SlotUnit1[2], 2, rec), rt::kOk);
      rt::putI4(rec, 56, 0);
      ASSERT_EQ(rt::writeRecord(t.SlotUnit1[2], 2, rec), rt::kOk);
      ASSERT_EQ(rt::flushUnit(t.SlotUnit1[2]), rt::kOk);
    }
    if (c.damage == kEntryCut) {
      // Flushed first, so no buffered write grows the file again after the cut. 96 bytes stops the
      // file half-way through its second 64-byte record.
      rt::flushUnit(t.SlotUnit1[2]);
      fs::resize_file("TILK.TR1", 64 + 32);
    }
    if (c.damage == kDirectoryReadOnly) {
      ASSERT_EQ(rt::openUnit(t.SlotUnit1[2], "TILK.TR1", rt::FileStatus::Old, rt::Access::Direct, 64, rt::Action::Read),
                rt::kOk);
    }
    // On failure the directory file must stay byte for byte as it was here.
    const std::string before = passtest::slurp("TILK.TR1");
    kit::record::reset();
    editor::gCommandState.CurCommand = c.command;

    // An appended record is restored to the deleted name, which drops it; a deleted one gets its
    // old name back.
    EXPECT_EQ(editing::RestoreRecord(2, c.appended ? t.DeletedName : rt::Text<16>("1250")), c.restored);
    const std::vector<passtest::Entry> pair = passtest::readPair();
    if (c.restored) {
      EXPECT_EQ(boxCount(""), 0);
      EXPECT_EQ(pair[1].deleted(), c.appended);
      EXPECT_EQ(pair[1].pts.size(), 2u);  // back on its own block
      // Done already: nothing more to do, and nothing said.
      EXPECT_TRUE(editing::RestoreRecord(2, c.appended ? t.DeletedName : rt::Text<16>("1250")));
      EXPECT_TRUE(editing::RestoreRecord(3, t.DeletedName));  // never written
      EXPECT_EQ(boxCount(""), 0);
    } else {
      // `c.box + 4` skips the "box " prefix that the expected text carries.
      EXPECT_EQ(boxCount(c.box + 4), 1) << c.box;
      EXPECT_EQ(passtest::slurp("TILK.TR1"), before);
    }
  }
}

}  // namespace
