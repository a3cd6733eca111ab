/*
 * Tests the answer-set chooser ANSLST and its helpers. The tests build answer files of
 * fixed-length records whose header holds the set number, a title and a record length, drive the
 * choosing dialog 20001 and the problem boxes by playback scripts, then read the file back to see
 * which set was chosen, what was written and whether unit 41 stayed open. A negative unit asks for
 * keep mode: a missing file is not made, and the chosen set is written into record 1. Each test
 * runs in its own folder from SvcTest, and TearDown closes the unit so that no test leaves it open
 * for the next.
 */
#include "common/answerset.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "filecalls.h"
#include "kit/dialog.h"
#include "runtime/codec.h"
#include "runtime/units.h"
#include "svc_fixture.h"

namespace {

// The one record length for writing and reading; record() slices with it, so a file made with
// another recl reads shifted.
constexpr int kRecl = 100;
constexpr int kUnit = 41;

// An answer file of `sets` records; record 1 names `current`; each record carries a marker byte.
void makeAnswerFile(const char* name, int sets, int current, int headerRecl = kRecl, int recl = kRecl) {
  // Record 1's set field names `current` and the others name themselves; the marker at byte 80 is
  // k*11, so record 1 carries 11 and record 3 carries 33. A headerRecl unlike recl makes a header
  // that disagrees with the real record length.
  std::string bytes;
  for (int k = 1; k <= sets; ++k) {
    rt::Bytes r(static_cast<std::size_t>(recl), 0);
    common::AnswerSetHeader h;
    h.Set = k == 1 ? current : k;
    h.Title = "Set number " + std::to_string(k);
    h.RecordLength = headerRecl;
    h.write(r.data());
    r[80] = std::uint8_t(k * 11);
    bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
  }
  svctest::writeFile(name, bytes);
}

rt::Bytes record(const char* name, int k) {
  std::string all = svctest::readFile(name);
  // Empty when the file holds fewer than k records: record 4 of a three-record, 300-byte file
  // needs 400 bytes, so an empty result means no fourth record was written.
  std::size_t off = static_cast<std::size_t>((k - 1) * kRecl);
  if (all.size() < off + kRecl) return {};
  return rt::Bytes(all.begin() + std::ptrdiff_t(off), all.begin() + std::ptrdiff_t(off + kRecl));
}

class AnslstTest : public svctest::SvcTest {
 protected:
  void TearDown() override {
    rt::closeUnit(kUnit);
    svctest::SvcTest::TearDown();
  }
  // Started at -5 so a check can tell whether ANSLST set them at all.
  int set = -5, holds = -5;
};

TEST_F(AnslstTest, MissingFileIsCreated) {
  common::ANSLST(kUnit, "TEST.ANS", kRecl, set, holds, "Title");
  EXPECT_EQ(set, 1);
  EXPECT_EQ(holds, 0);
  EXPECT_TRUE(rt::unitOpen(kUnit));
  EXPECT_TRUE(std::filesystem::exists("TEST.ANS"));
  EXPECT_FALSE(kit::dialogLoaded(20001));
}

TEST_F(AnslstTest, MissingFileInKeepMode) {
  common::ANSLST(-kUnit, "TEST.ANS", kRecl, set, holds, "Title");
  EXPECT_EQ(set, 0);
  EXPECT_FALSE(rt::unitOpen(kUnit));
  EXPECT_FALSE(std::filesystem::exists("TEST.ANS"));
}

TEST_F(AnslstTest, DefaultSelectionIsCurrentSet) {
  makeAnswerFile("TEST.ANS", 3, 2);
  kit::record::playback("push 20001 1\n");
  common::ANSLST(kUnit, "TEST.ANS", kRecl, set, holds, "Title");
  EXPECT_EQ(set, 2);
  EXPECT_EQ(holds, -1);
  EXPECT_TRUE(rt::unitOpen(kUnit));
  EXPECT_TRUE(logged("dialog show 20001"));
  EXPECT_FALSE(kit::dialogLoaded(20001));
}

TEST_F(AnslstTest, NewSetLine) {
  makeAnswerFile("TEST.ANS", 3, 2);
  // Typing 4 in field 7001, one past the three sets, picks the new-set line; holds 0 says the new
  // set has no data yet.
  kit::record::playback("field 20001 7001 4\npush 20001 1\n");
  common::ANSLST(kUnit, "test.ans", kRecl, set, holds, "Title");
  EXPECT_EQ(set, 4);
  EXPECT_EQ(holds, 0);
  // The new-set line with preserve chosen is still a new set, not a copy.
  rt::closeUnit(kUnit);
  kit::record::playback("field 20001 7001 4\nradio 20001 7003\npush 20001 1\n");
  common::ANSLST(kUnit, "TEST.ANS", kRecl, set, holds, "Title");
  EXPECT_EQ(set, 4);
  EXPECT_EQ(holds, 0);
  rt::closeUnit(kUnit);
  // Choosing a new set writes no record for it.
  EXPECT_TRUE(record("TEST.ANS", 4).empty());
}

TEST_F(AnslstTest, CopyAsNewSet) {
  makeAnswerFile("TEST.ANS", 3, 2);
  // Set 1 with radio 7003 is copied as new set 4. The copy matches record 1 past its first four
  // bytes only, because record 1's set field holds the current set 2, not 4.
  kit::record::playback("field 20001 7001 1\nradio 20001 7003\npush 20001 1\n");
  common::ANSLST(kUnit, "TEST.ANS", kRecl, set, holds, "Title");
  EXPECT_EQ(set, 4);
  EXPECT_EQ(holds, -1);
  rt::closeUnit(kUnit);
  rt::Bytes r4 = record("TEST.ANS", 4), r1 = record("TEST.ANS", 1);
  ASSERT_EQ(r4.size(), std::size_t(kRecl));
  EXPECT_EQ(rt::getI4(r4, 0), 4);
  EXPECT_EQ(rt::getI4(r1, 0), 2);  // record 1 untouched in normal mode
  EXPECT_TRUE(std::equal(r4.begin() + 4, r4.end(), r1.begin() + 4));
}

TEST_F(AnslstTest, KeepModeMarksChosenSet) {
  makeAnswerFile("TEST.ANS", 3, 1);
  kit::record::playback("field 20001 7001 3\npush 20001 1\n");
  // Keep mode writes the chosen 3 into record 1's set field.
  common::ANSLST(-kUnit, "TEST.ANS", kRecl, set, holds, "Title");
  EXPECT_EQ(set, 3);
  EXPECT_EQ(holds, -1);
  rt::closeUnit(kUnit);
  rt::Bytes r1 = record("TEST.ANS", 1);
  EXPECT_EQ(rt::getI4(r1, 0), 3);
  EXPECT_EQ(r1[80], 11);  // the rest of record 1 is kept
  EXPECT_TRUE(record("TEST.ANS", 4).empty());
}

TEST_F(AnslstTest, QuitClosesTheUnit) {
  // Button 2 of the chooser quits: no set, unit closed, dialog unloaded.
  for (const char* button : {"2"}) {
    makeAnswerFile("TEST.ANS", 2, 1);
    kit::record::playback(std::string("push 20001 ") + button + "\n");
    common::ANSLST(kUnit, "TEST.ANS", kRecl, set, holds, "Title");
    EXPECT_EQ(set, 0) << button;
    EXPECT_FALSE(rt::unitOpen(kUnit)) << button;
    EXPECT_FALSE(kit::dialogLoaded(20001));
  }
}

TEST_F(AnslstTest, HelpThenContinue) {
  makeAnswerFile("TEST.ANS", 2, 1);
  // Button 7005 opens help dialog 10521; no playback left over shows that the chooser came back
  // after help and took the third line.
  kit::record::playback("push 20001 7005\npush 10521 1\npush 20001 1\n");
  common::ANSLST(kUnit, "TEST.ANS", kRecl, set, holds, "Title");
  EXPECT_EQ(set, 1);
  EXPECT_TRUE(logged("dialog show 10521"));
  EXPECT_EQ(kit::record::pendingPlayback(), 0);
}

TEST_F(AnslstTest, WrongRecordLengthCancelKeepsFile) {
  // A header claiming 96 against the real 100 brings up box 10522; its button 2 leaves the file as
  // it was and makes no .BAD copy.
  makeAnswerFile("TEST.ANS", 2, 1, 96);
  const std::string before = svctest::readFile("TEST.ANS");
  kit::record::playback("push 10522 2\n");
  common::ANSLST(kUnit, "TEST.ANS", kRecl, set, holds, "Title");
  EXPECT_EQ(set, 0);
  EXPECT_FALSE(rt::unitOpen(kUnit));
  EXPECT_TRUE(logged("dialog show 10522"));
  EXPECT_EQ(svctest::readFile("TEST.ANS"), before);
  EXPECT_FALSE(std::filesystem::exists("TEST.ANS.BAD"));
}

TEST_F(AnslstTest, WrongRecordLengthOkDeletesAfterCopy) {
  makeAnswerFile("TEST.ANS", 2, 1, 96);
  const std::string before = svctest::readFile("TEST.ANS");
  // Button 1 of 10522 moves the file to TEST.ANS.BAD with the same bytes and removes the original.
  kit::record::playback("push 10522 1\n");
  common::ANSLST(kUnit, "TEST.ANS", kRecl, set, holds, "Title");
  EXPECT_EQ(set, 0);
  EXPECT_FALSE(std::filesystem::exists("TEST.ANS"));
  ASSERT_TRUE(std::filesystem::exists("TEST.ANS.BAD"));
  EXPECT_EQ(svctest::readFile("TEST.ANS.BAD"), before);
}

TEST_F(AnslstTest, ShortFileReportsSizeThenAsks) {
  // Thirty bytes are less than one record: box 10520 reports the size first, then 10522 asks as
  // for a wrong length.
  svctest::writeFile("TEST.ANS", std::string(30, 'x'));
  kit::record::playback("push 10520 1\npush 10522 2\n");
  common::ANSLST(kUnit, "TEST.ANS", kRecl, set, holds, "Title");
  EXPECT_EQ(set, 0);
  auto shows = logLines("dialog show");
  ASSERT_EQ(shows.size(), 2u);
  EXPECT_EQ(shows[0], "dialog show 10520");
  EXPECT_EQ(shows[1], "dialog show 10522");
  EXPECT_TRUE(std::filesystem::exists("TEST.ANS"));
}

TEST_F(AnslstTest, EmptyFileIsMadeAnew) {
  // An empty file is made anew without any box.
  svctest::writeFile("TEST.ANS", "");
  common::ANSLST(kUnit, "TEST.ANS", kRecl, set, holds, "Title");
  EXPECT_EQ(set, 1);
  EXPECT_EQ(holds, 0);
  EXPECT_TRUE(rt::unitOpen(kUnit));
  EXPECT_TRUE(kit::record::log().empty() || !logged("dialog show 10520"));
}

// What reads no record and cannot be made anew - a folder in the file's place, an empty file in a
// folder where it cannot be removed - is refused with the box of a file that cannot be opened,
// naming the file and the reason, instead of being tried again for ever; it is left as it is.
TEST_F(AnslstTest, AFileThatCannotBeUsedOrMadeAnewIsRefusedNamingIt) {
  struct Case {
    const char* what;
    void (*make)();
    const char* why;
  } cases[] = {
      {"a folder", [] { std::filesystem::create_directory("TEST.ANS"); }, "TEST.ANS: Is a directory."},
      {"empty, not removable", [] { svctest::writeFile("TEST.ANS", ""); },
       "TEST.ANS is empty and could not be removed: Read-only file system."},
  };
  kit::record::setRootHidden(true);  // boxes go to the log with their texts
  alarm(10);                         // a selector that loops ends the test program here
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The log starts empty for each case, so the box check at the end sees only this case's lines.
    kit::record::reset();
    kit::record::setRootHidden(true);
    std::filesystem::remove_all("TEST.ANS");
    c.make();
    vt_test::FileCalls calls;
    // Every Remove call fails with EROFS, so the empty file cannot be removed. Both normal and
    // keep mode must refuse and leave the file in place.
    calls.fault([](const vt_test::FileCallRecord& r) { return r.call == rt::FileCall::Remove ? EROFS : 0; });
    for (int unit : {kUnit, -kUnit}) {
      set = holds = -5;
      common::ANSLST(unit, "TEST.ANS", kRecl, set, holds, "Title");
      EXPECT_EQ(set, 0);
      EXPECT_FALSE(rt::unitOpen(kUnit));
      EXPECT_FALSE(kit::dialogLoaded(20001));
      EXPECT_TRUE(std::filesystem::exists("TEST.ANS"));
    }
    // The box text holds the two characters backslash and n, not line breaks; the reason of each
    // case is inserted before the closing button field.
    EXPECT_TRUE(logged(std::string("box Braxenhold Information | There is a problem with answer file TEST.ANS\\n "
                                   "Please delete this file and rerun this program\\n This could be a system error - "
                                   "be sure ANSLST.RC\\n is included in the resource script.\\n ") +
                       c.why + " | 1"));
  }
  // Cancels the alarm so that it cannot end later tests.
  alarm(0);
  std::filesystem::remove_all("TEST.ANS");
}

TEST(RoundRecl, Cases) {
  struct {
    int in, out;
  } cases[] = {{0, 0}, {5, 8}, {1221, 1224}, {92, 92}, {4612, 4612}, {14276, 14276}, {3, 4}};
  for (auto& c : cases) {
    int r = c.in;
    common::RoundRecl(r);
    EXPECT_EQ(r, c.out) << c.in;
  }
}

TEST_F(AnslstTest, CloseUnitsSparesUnit95) {
  // Opens units on both sides of 95; CloseUnits closes all of them except 95, which the test
  // closes itself.
  for (int u : {3, 95, 150, 200}) ASSERT_EQ(rt::openUnit(u, "U" + std::to_string(u) + ".TXT", rt::FileStatus::Unknown), rt::kOk);
  common::CloseUnits();
  EXPECT_FALSE(rt::unitOpen(3));
  EXPECT_FALSE(rt::unitOpen(150));
  EXPECT_FALSE(rt::unitOpen(200));
  EXPECT_TRUE(rt::unitOpen(95));
  rt::closeUnit(95);
}

TEST(AnswerSetHeader, Layout) {
  // Filling with 0xEE makes any byte that write leaves alone stand out. The layout is the set as
  // i4 at 0, a 64-byte space-padded title at 4 and the record length at 68. read gives back "Demo"
  // without the padding.
  rt::Bytes r(72, 0xEE);
  common::AnswerSetHeader h;
  h.Set = 7;
  h.Title = "Demo";
  h.RecordLength = 4612;
  h.write(r.data());
  EXPECT_EQ(rt::getI4(r, 0), 7);
  EXPECT_EQ(rt::getText(r, 4, 64), std::string("Demo") + std::string(60, ' '));
  EXPECT_EQ(rt::getI4(r, 68), 4612);
  common::AnswerSetHeader back = common::AnswerSetHeader::read(r.data());
  EXPECT_EQ(back.Set, 7);
  EXPECT_EQ(back.Title, "Demo");
  EXPECT_EQ(back.RecordLength, 4612);
}

}  // namespace
