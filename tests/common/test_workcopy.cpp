#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <utility>

#include <zlib.h>

#include "filecalls.h"
#include "tests/common/datatest.h"
#include "tests/testfiles.h"

using namespace datatest;
using common::gTraceBuffer;

namespace {

const rt::Text<16> kMap{"VK6X0003"};
const rt::Text<16> kWork{"TILK"};

class WorkCopy : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    common::gProjectParams.ProjX0 = 1000;
    common::gProjectParams.ProjY0 = 2000;
  }

  // A map pair with: 1 a trace rewritten three times, 2 a deleted trace, 3 a location.
  void writeMapPair() {
    gTraceBuffer.OpenSlot = 1;
    ASSERT_EQ(common::OPNFIL(kMap, 1, "TR"), 0);
    gTraceBuffer.KeepAttrs = 1;
    gTraceBuffer.TraceType = "CREST";
    setTrace("1250", {{1, 1}, {2, 2}});
    ASSERT_EQ(appendTrace(), 0);
    for (int k = 0; k < 3; ++k) {
      float a, b, c, d;
      gTraceBuffer.SlotRec[1] = 1;
      ASSERT_EQ(common::ReadTraceHead(a, b, c, d), 0);
      setTrace("1250", {{1, 1}, {2, 2}, {3, float(k)}});
      gTraceBuffer.SlotRec[1] = 1;
      ASSERT_EQ(common::WriteTrace(), 0);
    }
    setTrace("GONE", {{5, 5}, {6, 6}});
    ASSERT_EQ(appendTrace(), 0);
    float a, b, c, d;
    ASSERT_EQ(common::ReadTraceHead(a, b, c, d), 0);
    gTraceBuffer.TraceName = common::kDeletedName;
    gTraceBuffer.SlotRec[1] = 2;
    ASSERT_EQ(common::WriteTrace(), 0);
    setTrace(common::kLocationMark.view(), {{10, 20}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
    gTraceBuffer.LocationName = "DH-7";
    gTraceBuffer.SlotRec[1] = 3;
    ASSERT_EQ(common::WriteLocation(), 0);
    common::CloseSlot(1);
  }

  // Session start: the map's pair (slot 1) into the working pair (slot 2).
  int load() {
    gTraceBuffer.ReadSlot = 1;
    gTraceBuffer.WriteSlot = 2;
    gTraceBuffer.KeepAttrs = 1;
    return common::copyit(kMap, kWork, true);
  }

  // A session on the map of writeMapPair that appends the traces (names 1260, 1270, ...) to its
  // working copy; both pairs are closed after it.
  void editSession(const std::vector<std::vector<std::pair<float, float>>>& traces) {
    writeMapPair();
    ASSERT_EQ(load(), common::kCopyOk);
    common::CloseSlot(1);
    gTraceBuffer.WriteSlot = 2;
    for (std::size_t k = 0; k < traces.size(); ++k) {
      setTrace(std::to_string(1260 + 10 * k), traces[k]);
      ASSERT_EQ(appendTrace(), 0);
    }
    common::CloseSlot(2);
  }

  // A folder holding only the map's pair and the working pair, with these bytes; an empty log.
  static void layPairs(const Bytes& map1, const Bytes& map2, const Bytes& work1, const Bytes& work2) {
    rt::closeAllUnits();
    for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
    writeBytes("VK6X0003.TR1", map1);
    writeBytes("VK6X0003.TR2", map2);
    writeBytes("TILK.TR1", work1);
    writeBytes("TILK.TR2", work2);
    kit::record::reset();
  }

  // Exit and Save: the working copy back over the map's pair.
  static int saveBack() {
    gTraceBuffer.ReadSlot = 2;
    gTraceBuffer.WriteSlot = 1;
    gTraceBuffer.KeepAttrs = 1;
    return common::copyit(kWork, kMap, true, true);
  }
};

// The live entries of a pair as the files hold them: the entry's name and its whole block.
// `whole` is cleared when an entry's block lies outside the block file or its count does not
// match its record range.
using LiveTrace = std::pair<Bytes, Bytes>;
std::vector<LiveTrace> liveTraces(const std::string& stem, bool& whole) {
  const Bytes dir = fileBytes(stem + ".TR1"), blk = fileBytes(stem + ".TR2");
  std::vector<LiveTrace> out;
  whole = dir.size() % 64 == 0 && blk.size() % 16 == 0;
  for (std::size_t e = 0; e + 64 <= dir.size(); e += 64) {
    const Bytes name = slice(dir, e, 16);
    if (name == Bytes(kEmpty.begin(), kEmpty.end())) continue;
    const long long first = rt::getI4(dir, e + 48), last = rt::getI4(dir, e + 52);
    if (first < 1 || last < first + 5 || std::size_t(last) * 16 > blk.size() ||
        rt::getI4(blk, std::size_t(first) * 16) != last - first - 5) {
      whole = false;
      continue;
    }
    out.push_back({name, slice(blk, std::size_t(first - 1) * 16, std::size_t(last - first + 1) * 16)});
  }
  return out;
}

// The steps of a save: the build's own (after the temporary pair is made, after each trace,
// after the check) and every file call. A child counts them and is killed at one.
int gKillAtStep = 0, gStepsSeen = 0;
std::vector<std::string> gSteps;

void killAtStep() {
  if (++gStepsSeen == gKillAtStep) raise(SIGKILL);
}

// Runs fn through, its steps written to gSteps: what fn returns.
template <class F>
bool recordSteps(F&& fn) {
  gSteps.clear();
  vt_test::FileCalls calls;
  common::gCopyStepHook = [] { gSteps.push_back("step"); };
  calls.fault([](const vt_test::FileCallRecord& c) {
    gSteps.push_back(c.text());
    return 0;
  });
  const bool done = fn();
  common::gCopyStepHook = nullptr;
  return done;
}

// Runs fn in a child killed at step gKillAtStep, its file calls and (buildSteps) the build's own
// steps counted (past the last step: ending with 0 when fn returns true, else 1); its wait
// status, -1 when it could not be run.
template <class F>
int killedAtStep(F&& fn, bool buildSteps = true) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    gStepsSeen = 0;
    if (buildSteps) common::gCopyStepHook = killAtStep;
    vt_test::FileCalls calls;
    calls.fault([](const vt_test::FileCallRecord&) {
      killAtStep();
      return 0;
    });
    _exit(fn() ? 0 : 1);
  }
  int status = -1;
  return pid > 0 && waitpid(pid, &status, 0) == pid ? status : -1;
}

// The files of the folder by name, with their bytes.
std::map<std::string, Bytes> folderFiles() {
  std::map<std::string, Bytes> out;
  for (const auto& e : fs::directory_iterator(".")) out[e.path().filename().string()] = fileBytes(e.path().string());
  return out;
}

bool anyTemporary(const std::string& stem) {
  for (const char* ext : {".TN1", ".TN2", ".TO1"})
    if (fs::exists(stem + ext)) return true;
  return false;
}

TEST_F(WorkCopy, ASaveKilledAtAnyStepLeavesTheMapOldOrNew) {
  editSession({{{7, 7}, {8, 8}}, {{9, 9}, {10, 10}, {11, 12}}});
  const Bytes map1 = fileBytes("VK6X0003.TR1"), map2 = fileBytes("VK6X0003.TR2");
  const Bytes work1 = fileBytes("TILK.TR1"), work2 = fileBytes("TILK.TR2");
  bool whole = false;
  const auto oldTraces = liveTraces("VK6X0003", whole);
  ASSERT_TRUE(whole);
  const auto newTraces = liveTraces("TILK", whole);
  ASSERT_EQ(oldTraces.size(), 2u);
  ASSERT_EQ(newTraces.size(), 4u);
  auto save = saveBack;
  auto restoreFiles = [&] {
    rt::closeAllUnits();
    writeBytes("VK6X0003.TR1", map1);
    writeBytes("VK6X0003.TR2", map2);
    writeBytes("TILK.TR1", work1);
    writeBytes("TILK.TR2", work2);
  };

  // The steps, as a save that runs through makes them.
  ASSERT_TRUE(recordSteps([&] { return save() == common::kCopyOk; }));
  for (const char* call : {"Sync VK6X0003.TN2", "Sync VK6X0003.TN1", "Link VK6X0003.TR1 > VK6X0003.TO1",
                           "Rename VK6X0003.TN1 > VK6X0003.TR1", "Rename VK6X0003.TN2 > VK6X0003.TR2",
                           "Remove VK6X0003.TO1"})
    EXPECT_NE(std::find(gSteps.begin(), gSteps.end(), call), gSteps.end()) << call;

  bool sawOld = false, sawNew = false;
  for (gKillAtStep = 1; gKillAtStep <= int(gSteps.size()) + 1; ++gKillAtStep) {
    const bool last = gKillAtStep > int(gSteps.size());
    SCOPED_TRACE("killed before " + (last ? std::string("the end") : gSteps[std::size_t(gKillAtStep - 1)]) + " (" +
                 std::to_string(gKillAtStep) + ")");
    restoreFiles();
    ASSERT_FALSE(anyTemporary("VK6X0003"));
    const int status = killedAtStep([&] { return save() == common::kCopyOk; });
    ASSERT_NE(status, -1);
    if (last) {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(liveTraces("VK6X0003", whole), newTraces);
      EXPECT_FALSE(anyTemporary("VK6X0003"));
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    // The next start: the map is wholly old or wholly new, with no temporary file left.
    common::RecoverPairs(3);
    EXPECT_FALSE(anyTemporary("VK6X0003"));
    const auto got = liveTraces("VK6X0003", whole);
    EXPECT_TRUE(whole);
    const bool isOld = got == oldTraces, isNew = got == newTraces;
    EXPECT_TRUE(isOld || isNew);
    // Once the new pair has been seen, a later kill cannot give the old one back.
    EXPECT_FALSE(sawNew && isOld);
    sawOld = sawOld || isOld;
    sawNew = sawNew || isNew;

    // Its session: the working copy made and saved back unchanged keeps those traces.
    clearDataBlocks();
    ASSERT_EQ(load(), common::kCopyOk);
    common::CloseSlot(1);
    ASSERT_EQ(save(), common::kCopyOk);
    common::CloseSlot(1);
    common::CloseSlot(2);
    EXPECT_EQ(liveTraces("VK6X0003", whole), got);
    EXPECT_TRUE(whole);
  }
  EXPECT_TRUE(sawOld);
  EXPECT_TRUE(sawNew);
}

// A save's journal as the save writes it: "TILKSAVE", the length (two I4 words) and crc32 of
// the new TR1 and TR2 and of the old ones, the crc32 of the 56 bytes before.
Bytes saveJournal(const Bytes& new1, const Bytes& new2, const Bytes& old1, const Bytes& old2) {
  Bytes j(60, 0);
  rt::putText(j, 0, 8, "TILKSAVE");
  std::size_t at = 8;
  for (const Bytes* f : {&new1, &new2, &old1, &old2}) {
    rt::putI4(j, at, std::int32_t(f->size()));
    rt::putI4(j, at + 8, std::int32_t(crc32(0L, f->data(), uInt(f->size()))));
    at += 12;
  }
  rt::putI4(j, 56, std::int32_t(crc32(0L, j.data(), 56)));
  return j;
}

// What a start finds of a save cut short (by a kill, a power loss, a disk that failed it, or a
// save of an earlier version that kept no journal or no second name of the old TR1), made by
// hand: each state ends wholly old, wholly new, or with the files that nothing proves kept as
// copies beside the pair, which opens; a box says what was done. Only a journal that names
// neither pair leaves every file as it is and the map unopened.
TEST_F(WorkCopy, RecoveryEndsWithAWholePairOrKeepsEveryByte) {
  // Old pair: one trace; new pair: two.
  const Bytes oldDir = entry("1250", 0, 0, 0, 0, 1, 7, 1, 7), oldBlk = block("1250", 1, {{1, 1}});
  Bytes newDir = entry("1250", 0, 0, 0, 0, 1, 7, 1, 7), newBlk = block("1250", 1, {{1, 1}});
  append(newDir, entry("1260", 0, 0, 0, 0, 8, 15, 8, 15));
  append(newBlk, block("1260", 2, {{2, 2}, {3, 3}}));
  const Bytes shortBlk = slice(newBlk, 0, newBlk.size() - 16), none, zeros(newBlk.size(), 0);
  // A lone TN2 whose blocks end where the old directory file's do, and the same zero-filled.
  const Bytes sameSize = block("1250", 1, {{9, 9}}), sameZeros(oldBlk.size(), 0);
  const Bytes journal = saveJournal(newDir, newBlk, oldDir, oldBlk), cutJournal = slice(journal, 0, 30);
  const Bytes spoilt = block("1250", 1, {{4, 4}});
  enum To1 { kNoTo1, kTo1Link, kTo1Copy };
  // kKept: old pair, TR1.BAD and TR2.BAD the laid TR1 and TN2; kSetAside: the pair as laid, with
  // the same copies; kAsFound: nothing touched.
  enum Want { kOld, kNew, kKept, kSetAside, kAsFound };
  struct Case {
    const char* what;
    Bytes tr1, tr2;
    std::optional<Bytes> tn1, tn2, tj1;
    To1 to1;
    bool renameFails;  // every rename onto TR2 fails, as on an immutable TR2
    Want want;
    int result;
    const char* box;
    std::optional<Bytes> bad1 = {}, bad2 = {};  // TR1.BAD and TR2.BAD beforehand (an undo cut short)
  } cases[] = {
      {"killed while the directory was made", oldDir, oldBlk, oldDir, {}, {}, kNoTo1, false, kOld,
       common::kPairDiscarded, "is undone"},
      {"killed before the journal", oldDir, oldBlk, newDir, newBlk, {}, kTo1Link, false, kOld, common::kPairDiscarded,
       "is undone"},
      {"killed while the journal was written", oldDir, oldBlk, newDir, newBlk, cutJournal, kTo1Link, false, kOld,
       common::kPairDiscarded, "is undone"},
      {"killed before the first rename", oldDir, oldBlk, newDir, newBlk, journal, kTo1Link, false, kOld,
       common::kPairDiscarded, "is undone"},
      {"killed between the renames", newDir, oldBlk, {}, newBlk, journal, kTo1Copy, false, kNew, common::kPairFinished,
       "is completed"},
      {"killed after the renames", newDir, newBlk, {}, {}, journal, kTo1Copy, false, kNew, common::kPairTidied,
       "had put its files in place"},
      {"a save whose TO1 could not be removed", newDir, newBlk, {}, {}, {}, kTo1Copy, false, kNew,
       common::kPairTidied, "had put its files in place"},
      {"TN2 short by one record", newDir, oldBlk, {}, shortBlk, journal, kTo1Copy, false, kKept, common::kPairKept,
       "could not be completed"},
      {"TN2 zero-filled", newDir, oldBlk, {}, zeros, journal, kTo1Copy, false, kKept, common::kPairKept,
       "could not be completed"},
      {"TN2 empty", newDir, oldBlk, {}, none, journal, kTo1Copy, false, kKept, common::kPairKept,
       "could not be completed"},
      {"TN2 whole, its rename failing twice", newDir, oldBlk, {}, newBlk, journal, kTo1Copy, true, kKept,
       common::kPairKept, "could not be completed"},
      {"an undo cut short after the old directory came back", oldDir, oldBlk, {}, shortBlk, {}, kNoTo1, false, kKept,
       common::kPairKept, "could not be completed", newDir, shortBlk},
      {"a save without journal between its renames", newDir, oldBlk, {}, newBlk, {}, kTo1Copy, false, kKept,
       common::kPairKept, "could not be completed"},
      {"a lone TN2 the size of the old blocks", oldDir, oldBlk, {}, sameSize, {}, kNoTo1, false, kSetAside,
       common::kPairSetAside, "cannot be proven to belong to the pair"},
      {"a lone TN2 of that size, zero-filled", oldDir, oldBlk, {}, sameZeros, {}, kNoTo1, false, kSetAside,
       common::kPairSetAside, "cannot be proven to belong to the pair"},
      {"a lone TN2 of another length", oldDir, oldBlk, {}, newBlk, {}, kNoTo1, false, kSetAside,
       common::kPairSetAside, "cannot be proven to belong to the pair"},
      {"a lone empty TN2", oldDir, oldBlk, {}, none, {}, kNoTo1, false, kSetAside, common::kPairSetAside,
       "cannot be proven to belong to the pair"},
      {"an older save's TN2 beside its TR1", newDir, oldBlk, {}, newBlk, {}, kNoTo1, false, kSetAside,
       common::kPairSetAside, "cannot be proven to belong to the pair"},
      {"an older save's TN2 short by one record", newDir, oldBlk, {}, shortBlk, {}, kNoTo1, false, kSetAside,
       common::kPairSetAside, "cannot be proven to belong to the pair"},
      {"a journal that names neither pair", newDir, spoilt, {}, shortBlk, journal, kTo1Copy, false, kAsFound,
       common::kPairStuck, "left files that could not be put in order"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
    kit::record::reset();
    writeBytes("VK6X0003.TR1", c.tr1);
    writeBytes("VK6X0003.TR2", c.tr2);
    if (c.to1 == kTo1Link) fs::create_hard_link("VK6X0003.TR1", "VK6X0003.TO1");
    if (c.to1 == kTo1Copy) writeBytes("VK6X0003.TO1", oldDir);
    if (c.tn1) writeBytes("VK6X0003.TN1", *c.tn1);
    if (c.tn2) writeBytes("vk6x0003.tn2", *c.tn2);  // found case-blind
    if (c.tj1) writeBytes("VK6X0003.TJ1", *c.tj1);
    if (c.bad1) writeBytes("VK6X0003.TR1.BAD", *c.bad1);
    if (c.bad2) fs::create_hard_link("vk6x0003.tn2", "VK6X0003.TR2.BAD");
    const auto before = folderFiles();
    vt_test::FileCalls calls;
    if (c.renameFails)
      calls.fault([](const vt_test::FileCallRecord& r) {
        return r.call == rt::FileCall::Rename && r.to.ends_with("VK6X0003.TR2") ? EPERM : 0;
      });

    for (int start = 1; start <= 2; ++start) {
      SCOPED_TRACE("start " + std::to_string(start));
      kit::record::reset();
      const bool again = start == 2 && c.want != kAsFound;
      EXPECT_EQ(common::RecoverPairs(3), again ? 0 : 1);
      EXPECT_EQ(logHas(c.box), !again);
      if (c.want == kAsFound) {
        EXPECT_TRUE(folderFiles() == before);
        EXPECT_TRUE(logHas("VK6X0003.TR1, VK6X0003.TR2, vk6x0003.tn2, VK6X0003.TO1, VK6X0003.TJ1 are kept as they are"));
        EXPECT_TRUE(common::PairPending(kMap));
        continue;
      }
      EXPECT_FALSE(common::PairPending(kMap));
      const bool asLaid = c.want == kSetAside;
      EXPECT_EQ(fileBytes("VK6X0003.TR1"), asLaid ? c.tr1 : c.want == kNew ? newDir : oldDir);
      EXPECT_EQ(fileBytes("VK6X0003.TR2"), asLaid ? c.tr2 : c.want == kNew ? newBlk : oldBlk);
      const bool copies = c.want == kKept || c.want == kSetAside;
      EXPECT_EQ(fs::exists("VK6X0003.TR1.BAD"), copies);
      if (copies) {
        // The files that nothing proves, byte for byte, named in the box; no further copy.
        EXPECT_EQ(fileBytes("VK6X0003.TR1.BAD"), c.bad1 ? *c.bad1 : c.tr1);
        EXPECT_EQ(fileBytes("VK6X0003.TR2.BAD"), *c.tn2);
        EXPECT_TRUE(logHas("VK6X0003.TR1.BAD") || again);
        EXPECT_TRUE(logHas("VK6X0003.TR2.BAD") || again);
        EXPECT_FALSE(fs::exists("VK6X0003.TR1.BAD2") || fs::exists("VK6X0003.TR2.BAD2"));
      }
    }
    // A pair that could not be put in order is not opened; every other one is.
    kit::record::reset();
    const int opened = load();
    EXPECT_EQ(opened == common::kCopyOk, c.want != kAsFound);
    rt::closeAllUnits();
    if (c.want == kAsFound) {
      EXPECT_TRUE(logHas("box Velkrin Error |  VK6X0003.TR1 and VK6X0003.TR2 are not opened"));
      EXPECT_TRUE(folderFiles() == before);
    }
  }
}

// A recovery whose file call fails once: a folder sync after the rename of TN2, the rename
// itself, or a removal. Once TN2 is TR2 the new pair stands, whatever the sync did; a pair made
// whole opens at once, the box says which pair it is and what is still beside it, and the next
// start (the call working again) removes that and finds the same pair.
TEST_F(WorkCopy, ARecoveryWhoseFileCallFailsSaysWhatIsOnDisk) {
  const Bytes oldDir = entry("1250", 0, 0, 0, 0, 1, 7, 1, 7), oldBlk = block("1250", 1, {{1, 1}});
  Bytes newDir = oldDir, newBlk = oldBlk;
  append(newDir, entry("1260", 0, 0, 0, 0, 8, 15, 8, 15));
  append(newBlk, block("1260", 2, {{2, 2}, {3, 3}}));
  const Bytes journal = saveJournal(newDir, newBlk, oldDir, oldBlk);
  enum Laid { kBetweenRenames, kBeforeFirstRename, kAfterRenames };
  struct Case {
    const char* what;
    Laid laid;
    rt::FileCall call;
    const char* path;  // the last part of the failing call's path
    bool wantNew;
    const char* box;
    const char* nextBox;
  } cases[] = {
      {"the sync after the rename of TN2", kBetweenRenames, rt::FileCall::Sync, ".", true,
       "is completed: the pair holds the traces of that save. But its folder could not be synced to the disk "
       "afterwards (Input/output error): VK6X0003.TO1 and VK6X0003.TJ1 are left beside the pair until it can be. "
       "Until VK6X0003.TO1 and VK6X0003.TJ1 are gone the map opens as it is but is not saved",
       "had put its files in place"},
      {"the rename of TN2", kBetweenRenames, rt::FileCall::Rename, "VK6X0003.TN2", false,
       "could not be completed: the pair holds its traces as they were before that save, and the files of that save "
       "are kept as VK6X0003.TR1.BAD and VK6X0003.TR2.BAD.",
       nullptr},
      {"the removal of TO1 after the rename", kBetweenRenames, rt::FileCall::Remove, "VK6X0003.TO1", true,
       "is completed: the pair holds the traces of that save. VK6X0003.TO1 (Input/output error) could not be removed. "
       "Until VK6X0003.TO1 and VK6X0003.TJ1 are gone the map opens as it is but is not saved",
       "had put its files in place"},
      {"the removal of TN2 of a save undone", kBeforeFirstRename, rt::FileCall::Remove, "VK6X0003.TN2", false,
       "is undone: the pair holds its traces as they were before that save. VK6X0003.TN2 (Input/output error) could "
       "not be removed. Until VK6X0003.TN1, VK6X0003.TN2, VK6X0003.TO1 and VK6X0003.TJ1 are gone",
       "is undone"},
      {"the removal of the journal of a save done", kAfterRenames, rt::FileCall::Remove, "VK6X0003.TJ1", true,
       "had put its files in place: the pair holds the traces of that save. VK6X0003.TJ1 (Input/output error) could "
       "not be removed. Until VK6X0003.TJ1 is gone",
       "had put its files in place"},
  };
  static const Case* fault;
  static bool failed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::closeAllUnits();
    for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
    const bool renamed1 = c.laid != kBeforeFirstRename;
    writeBytes("VK6X0003.TR1", renamed1 ? newDir : oldDir);
    writeBytes("VK6X0003.TR2", c.laid == kAfterRenames ? newBlk : oldBlk);
    if (renamed1) writeBytes("VK6X0003.TO1", oldDir);
    else fs::create_hard_link("VK6X0003.TR1", "VK6X0003.TO1");
    if (!renamed1) writeBytes("VK6X0003.TN1", newDir);
    if (c.laid != kAfterRenames) writeBytes("VK6X0003.TN2", newBlk);
    writeBytes("VK6X0003.TJ1", journal);
    kit::record::reset();
    {
      vt_test::FileCalls calls;
      fault = &c;
      failed = false;
      calls.fault([](const vt_test::FileCallRecord& r) {
        if (failed || r.call != fault->call || r.path.substr(r.path.rfind('/') + 1) != fault->path) return 0;
        failed = true;
        return EIO;
      });
      EXPECT_EQ(common::RecoverPairs(3), 1);
      EXPECT_TRUE(failed);
    }
    EXPECT_TRUE(logHas(c.box));
    EXPECT_EQ(fileBytes("VK6X0003.TR1"), c.wantNew ? newDir : oldDir);
    EXPECT_EQ(fileBytes("VK6X0003.TR2"), c.wantNew ? newBlk : oldBlk);
    // The whole pair opens at once, whatever is still beside it.
    kit::record::reset();
    EXPECT_EQ(load(), common::kCopyOk);
    EXPECT_FALSE(logHas("are not opened"));
    rt::closeAllUnits();
    EXPECT_EQ(fileBytes("TILK.TR2"), c.wantNew ? newBlk : oldBlk);
    // The next start finds the same pair and leaves nothing beside it.
    kit::record::reset();
    EXPECT_EQ(common::RecoverPairs(3), c.nextBox ? 1 : 0);
    EXPECT_TRUE(!c.nextBox || logHas(c.nextBox));
    EXPECT_FALSE(common::PairPending(kMap));
    EXPECT_EQ(fileBytes("VK6X0003.TR1"), c.wantNew ? newDir : oldDir);
    EXPECT_EQ(fileBytes("VK6X0003.TR2"), c.wantNew ? newBlk : oldBlk);
  }
}

// Files a recovery could not remove stay while the removal keeps failing: the map opens, but a
// save is not made while they are there, and the box of the save's own recovery says so; once
// the removal works the save goes through.
TEST_F(WorkCopy, ASaveWaitsForTheFilesARecoveryCouldNotRemove) {
  editSession({{{7, 7}, {8, 8}}});
  const Bytes map1 = fileBytes("VK6X0003.TR1"), map2 = fileBytes("VK6X0003.TR2");
  const Bytes work1 = fileBytes("TILK.TR1"), work2 = fileBytes("TILK.TR2");
  writeBytes("VK6X0003.TO1", map1);
  writeBytes("VK6X0003.TJ1", saveJournal(map1, map2, map1, map2));
  {
    vt_test::FileCalls calls;
    calls.fault([](const vt_test::FileCallRecord& r) {
      return r.call == rt::FileCall::Remove && r.path.ends_with("VK6X0003.TO1") ? EPERM : 0;
    });
    EXPECT_EQ(common::RecoverPairs(3), 1);
    EXPECT_TRUE(logHas("VK6X0003.TO1 (Operation not permitted) could not be removed"));
    kit::record::reset();
    EXPECT_EQ(saveBack(), common::kCopyWriteFailed);
    rt::closeAllUnits();
    EXPECT_TRUE(logHas("VK6X0003.TO1 (Operation not permitted) could not be removed. Until VK6X0003.TO1 and "
                       "VK6X0003.TJ1 are gone the map opens as it is but is not saved"));
    EXPECT_EQ(fileBytes("VK6X0003.TR1"), map1);
    EXPECT_EQ(fileBytes("VK6X0003.TR2"), map2);
  }
  kit::record::reset();
  EXPECT_EQ(saveBack(), common::kCopyOk);
  rt::closeAllUnits();
  EXPECT_EQ(fileBytes("VK6X0003.TR1"), work1);
  EXPECT_EQ(fileBytes("VK6X0003.TR2"), work2);
  EXPECT_FALSE(common::PairPending(kMap));
}

// Recovery cut short itself, at each of its file calls: the next start goes on from there, and
// the save's files are kept once, whole.
TEST_F(WorkCopy, AnUndoCutShortAtAnyStepIsFinishedByTheNextStart) {
  const Bytes oldDir = entry("1250", 0, 0, 0, 0, 1, 7, 1, 7), oldBlk = block("1250", 1, {{1, 1}});
  Bytes newDir = entry("1250", 0, 0, 0, 0, 1, 7, 1, 7);
  append(newDir, entry("1260", 0, 0, 0, 0, 8, 15, 8, 15));
  const Bytes shortBlk = slice(block("1260", 2, {{2, 2}, {3, 3}}), 0, 6 * 16);
  auto lay = [&] {
    for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
    writeBytes("VK6X0003.TR1", newDir);
    writeBytes("VK6X0003.TR2", oldBlk);
    writeBytes("VK6X0003.TO1", oldDir);
    writeBytes("VK6X0003.TN2", shortBlk);
  };
  lay();
  int calls = 0;
  {
    vt_test::FileCalls record;
    ASSERT_EQ(common::RecoverPairs(3), 1);
    calls = int(record.calls().size());
  }
  ASSERT_GT(calls, 3);
  for (gKillAtStep = 1; gKillAtStep <= calls; ++gKillAtStep) {
    SCOPED_TRACE("killed at file call " + std::to_string(gKillAtStep));
    lay();
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      gStepsSeen = 0;
      vt_test::FileCalls record;
      record.fault([](const vt_test::FileCallRecord&) {
        killAtStep();
        return 0;
      });
      common::RecoverPairs(3);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    common::RecoverPairs(3);
    EXPECT_FALSE(common::PairPending(kMap));
    EXPECT_EQ(fileBytes("VK6X0003.TR1"), oldDir);
    EXPECT_EQ(fileBytes("VK6X0003.TR2"), oldBlk);
    EXPECT_EQ(fileBytes("VK6X0003.TR1.BAD"), newDir);
    EXPECT_EQ(fileBytes("VK6X0003.TR2.BAD"), shortBlk);
    EXPECT_FALSE(fs::exists("VK6X0003.TR1.BAD2") || fs::exists("VK6X0003.TR2.BAD2"));
  }
}

// Only the temporaries of a map of the catalogue are recovery's to touch.
TEST_F(WorkCopy, RecoveryLeavesFilesOfNoMapOfTheCatalogueAlone) {
  const Bytes blk = block("1250", 1, {{1, 1}});
  for (const char* name : {"VK6X0009.TN2", "VK6X0000.TN1", "TILK.TN2", "OTHER.TN1", "VK6X03.TN2"})
    writeBytes(name, blk);
  writeBytes("VK6X0009.TR1", entry("1250", 0, 0, 0, 0, 1, 7, 1, 7));
  const auto before = folderFiles();
  EXPECT_EQ(common::RecoverPairs(5), 0);
  EXPECT_TRUE(folderFiles() == before);
  EXPECT_TRUE(kit::record::log().empty());
  EXPECT_EQ(common::RecoverPairs(9), 1);  // map 9 is in this catalogue: its lone TN2 is kept
  EXPECT_FALSE(fs::exists("VK6X0009.TN2"));
  EXPECT_EQ(fileBytes("VK6X0009.TR2.BAD"), blk);
}

// A save killed while it keeps the damaged pair's .BAD copies, at each file call: the hidden file
// of the copy cut short is removed by the next start, and nothing else of the map; hidden files
// of other names, or of maps not in the catalogue, are left alone.
TEST_F(WorkCopy, TheStartRemovesWhatACopyCutShortLeftHidden) {
  writeMapPair();
  const Bytes dir = fileBytes("VK6X0003.TR1"), blk = fileBytes("VK6X0003.TR2");
  const std::vector<std::string> others = {".VK6X0009.TR1.BAD.a1B2c3", ".VK6X0003.TR1.BAD.abc", ".VK6X0003.TR3.BAD.abcdef",
                                           ".OTHER.TR1.BAD.abcdef", "VK6X0003.TR1.BAD.abcdef"};
  auto hidden = [] {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator("."))
      if (e.path().filename().string()[0] == '.') out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  };
  int calls = 0;
  {
    vt_test::FileCalls record;
    std::string kept1, kept2;
    ASSERT_TRUE(common::KeepDamagedPair(kMap, kept1, kept2));
    calls = int(record.calls().size());
  }
  ASSERT_GT(calls, 4);
  for (gKillAtStep = 1; gKillAtStep <= calls; ++gKillAtStep) {
    SCOPED_TRACE("killed at file call " + std::to_string(gKillAtStep));
    rt::closeAllUnits();
    for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
    writeBytes("VK6X0003.TR1", dir);
    writeBytes("VK6X0003.TR2", blk);
    for (const std::string& f : others) writeBytes(f, blk);
    const int status = killedAtStep(
        [] {
          std::string kept1, kept2;
          return common::KeepDamagedPair(kMap, kept1, kept2);
        },
        false);
    ASSERT_TRUE(status != -1 && WIFSIGNALED(status));
    kit::record::reset();
    EXPECT_EQ(common::RecoverPairs(3), 0);
    EXPECT_TRUE(kit::record::log().empty());
    std::vector<std::string> want = {others.begin(), others.end() - 1};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(hidden(), want);
    EXPECT_EQ(fileBytes("VK6X0003.TR1"), dir);
    EXPECT_EQ(fileBytes("VK6X0003.TR2"), blk);
    for (const char* bad : {"VK6X0003.TR1.BAD", "VK6X0003.TR2.BAD"})
      if (fs::exists(bad)) {
        EXPECT_EQ(fileBytes(bad), std::string(bad).find("TR1") != std::string::npos ? dir : blk);
      }
  }
}

// A save whose second rename fails (an immutable TR2) puts the old directory file back at once;
// when that fails too, the box says that the pair is put in order later, and it is.
TEST_F(WorkCopy, ASaveWhoseSecondRenameFailsLeavesTheMapOld) {
  editSession({{{7, 7}, {8, 8}}});
  const Bytes map1 = fileBytes("VK6X0003.TR1"), map2 = fileBytes("VK6X0003.TR2");
  const Bytes work1 = fileBytes("TILK.TR1"), work2 = fileBytes("TILK.TR2");
  bool whole = false;
  const auto newTraces = liveTraces("TILK", whole);
  auto save = [] {
    const int st = saveBack();
    rt::closeAllUnits();
    return st;
  };
  struct Case {
    const char* what;
    bool failTr1;     // the old directory file cannot be put back either
    bool laterFault;  // the next start still cannot rename onto TR2
    const char* saveBox;
    const char* startBox;
    bool wantNew;
  } cases[] = {
      {"the old directory file goes back", false, false, "could not be renamed to VK6X0003.TR2: the map's files are left unchanged",
       nullptr, false},
      {"nothing goes back, the next start still cannot rename", true, true,
       "nor could the map's old VK6X0003.TR1 be put back: TILK puts the pair in order before its next save and at its "
       "next start",
       "could not be completed", false},
      {"nothing goes back, the next start can rename", true, false, "nor could the map's old VK6X0003.TR1 be put back",
       "is completed", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    layPairs(map1, map2, work1, work2);
    {
      vt_test::FileCalls calls;
      static bool failTr1;
      failTr1 = c.failTr1;
      calls.fault([](const vt_test::FileCallRecord& r) {
        const bool onTr2 = r.to.ends_with("VK6X0003.TR2"), onTr1 = r.to.ends_with("VK6X0003.TR1");
        return r.call == rt::FileCall::Rename && (onTr2 || (failTr1 && onTr1 && r.path.ends_with(".TO1"))) ? EPERM : 0;
      });
      EXPECT_EQ(save(), common::kCopyWriteFailed);
    }
    EXPECT_TRUE(logHas(c.saveBox));
    EXPECT_EQ(fileBytes("TILK.TR1"), work1);  // the session goes on with its working copy
    EXPECT_EQ(fileBytes("TILK.TR2"), work2);
    EXPECT_EQ(common::PairPending(kMap), c.startBox != nullptr);
    if (c.startBox) {
      kit::record::reset();
      vt_test::FileCalls calls;
      if (c.laterFault)
        calls.fault([](const vt_test::FileCallRecord& r) {
          return r.call == rt::FileCall::Rename && r.to.ends_with("VK6X0003.TR2") ? EPERM : 0;
        });
      EXPECT_EQ(common::RecoverPairs(3), 1);
      EXPECT_TRUE(logHas(c.startBox));
      EXPECT_FALSE(common::PairPending(kMap));
    }
    if (c.wantNew) {
      EXPECT_EQ(liveTraces("VK6X0003", whole), newTraces);
    } else {
      EXPECT_EQ(fileBytes("VK6X0003.TR1"), map1);
      EXPECT_EQ(fileBytes("VK6X0003.TR2"), map2);
    }
    // The next save, without a fault, writes the session's traces.
    ASSERT_EQ(save(), common::kCopyOk);
    EXPECT_EQ(liveTraces("VK6X0003", whole), newTraces);
    EXPECT_FALSE(common::PairPending(kMap));
  }
}

// The last steps of a save failing: the folder syncs from the n-th on, or the removal of TO1.
// The save's box says what is on disk then, and the next start (without the fault) ends with
// the pair the box promised, and says truly what it found.
TEST_F(WorkCopy, ASaveWhoseLastStepsFailSaysWhatIsOnDisk) {
  editSession({{{7, 7}, {8, 8}}});
  const Bytes map1 = fileBytes("VK6X0003.TR1"), map2 = fileBytes("VK6X0003.TR2");
  const Bytes work1 = fileBytes("TILK.TR1"), work2 = fileBytes("TILK.TR2");
  struct Case {
    const char* what;
    int failSyncsFrom;  // the first folder sync of the save that fails; 0: none
    bool failRemoveTo1;
    int status;
    const char* saveBox;   // nullptr: no box
    bool newAfterSave;     // the pair on disk right after the save
    const char* startBox;  // the next start's; nullptr: it finds nothing
  } cases[] = {
      {"the sync after the journal", 1, false, common::kCopyWriteFailed,
       "The traces could not be written to VK6X0003.TR1: the map's files are left unchanged", false, nullptr},
      {"the sync after the first rename", 2, false, common::kCopyWriteFailed,
       "The folder of VK6X0003.TR1 and VK6X0003.TR2 could not be synced to the disk after VK6X0003.TN1 was renamed to "
       "VK6X0003.TR1. The map's old VK6X0003.TR1 is put back",
       false, "is undone"},
      {"the sync after the second rename", 3, false, common::kCopyWriteFailed,
       "VK6X0003.TR1 and VK6X0003.TR2 are written, but their folder could not be synced", true,
       "had put its files in place"},
      {"the removal of TO1", 0, true, common::kCopyOk,
       "VK6X0003.TR1 and VK6X0003.TR2 are saved, but VK6X0003.TO1, their directory file as it was before this save, "
       "could not be removed",
       true, "had put its files in place"},
  };
  static int syncs, failFrom;
  static bool failRemove;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    layPairs(map1, map2, work1, work2);
    {
      vt_test::FileCalls calls;
      syncs = 0;
      failFrom = c.failSyncsFrom;
      failRemove = c.failRemoveTo1;
      calls.fault([](const vt_test::FileCallRecord& r) {
        if (r.call == rt::FileCall::Sync && r.path == "." && ++syncs >= failFrom && failFrom > 0) return EIO;
        return failRemove && r.call == rt::FileCall::Remove && r.path.ends_with("VK6X0003.TO1") ? EIO : 0;
      });
      EXPECT_EQ(saveBack(), c.status);
      rt::closeAllUnits();
    }
    EXPECT_TRUE(c.saveBox ? logHas(c.saveBox) : !logHas("box "));
    EXPECT_EQ(fileBytes("VK6X0003.TR1"), c.newAfterSave ? work1 : map1);
    EXPECT_EQ(fileBytes("VK6X0003.TR2"), c.newAfterSave ? work2 : map2);

    kit::record::reset();
    EXPECT_EQ(common::RecoverPairs(3), c.startBox ? 1 : 0);
    EXPECT_TRUE(!c.startBox || logHas(c.startBox));
    EXPECT_FALSE(logHas("is completed"));
    EXPECT_FALSE(common::PairPending(kMap));
    EXPECT_EQ(fileBytes("VK6X0003.TR1"), c.newAfterSave ? work1 : map1);
    EXPECT_EQ(fileBytes("VK6X0003.TR2"), c.newAfterSave ? work2 : map2);
  }
}

// A folder sync that fails after a rename of the working copy's pair: the box says which sync
// failed, after which rename, and what is on disk, and that the map's own pair is not changed;
// the copy fails (TILK ends).
TEST_F(WorkCopy, AFailedFolderSyncOfTheWorkingCopyIsToldAsItIs) {
  writeMapPair();
  const Bytes map1 = fileBytes("VK6X0003.TR1"), map2 = fileBytes("VK6X0003.TR2");
  const std::string untouched = " The working copy of VK6X0003.TR1 and VK6X0003.TR2 could not be made, so TILK ends; "
                                "the map's own files VK6X0003.TR1 and VK6X0003.TR2 are not changed by it.";
  struct Case {
    int failSync;  // the folder sync that fails
    std::string box;
    bool secondRenamed;
  } cases[] = {
      {1, " The folder could not be synced to the disk after TILK.TN1 was renamed to TILK.TR1 (Input/output error): "
          "TILK.TN2 is removed, not renamed to TILK.TR2.", false},
      {2, " TILK.TR1 and TILK.TR2 are in place, but the folder could not be synced to the disk after TILK.TN2 was "
          "renamed to TILK.TR2 (Input/output error).", true},
  };
  static int syncs, failAt;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failSync);
    rt::closeAllUnits();
    kit::record::reset();
    for (const char* f : {"TILK.TR1", "TILK.TR2"}) fs::remove(f);
    {
      vt_test::FileCalls calls;
      syncs = 0;
      failAt = c.failSync;
      calls.fault([](const vt_test::FileCallRecord& r) {
        return r.call == rt::FileCall::Sync && r.path == "." && ++syncs == failAt ? EIO : 0;
      });
      EXPECT_EQ(load(), common::kCopyWriteFailed);
    }
    rt::closeAllUnits();
    EXPECT_TRUE(logHas("box Velkrin Error | " + c.box + untouched + " | 1"));
    EXPECT_TRUE(fs::exists("TILK.TR1"));
    EXPECT_EQ(fs::exists("TILK.TR2"), c.secondRenamed);
    EXPECT_FALSE(fs::exists("TILK.TN1") || fs::exists("TILK.TN2"));
    EXPECT_EQ(fileBytes("VK6X0003.TR1"), map1);
    EXPECT_EQ(fileBytes("VK6X0003.TR2"), map2);
  }
}

// A file system without hard links: the old directory file is kept as a copy while the new
// pair is put in place, and the save goes through.
TEST_F(WorkCopy, ASaveWithoutHardLinksKeepsACopyOfTheOldDirectoryFile) {
  writeMapPair();
  ASSERT_EQ(load(), common::kCopyOk);
  common::CloseSlot(1);
  const Bytes map1 = fileBytes("VK6X0003.TR1");
  vt_test::FileCalls calls;
  static Bytes kept;
  kept.clear();
  calls.fault([](const vt_test::FileCallRecord& r) {
    if (r.call == rt::FileCall::Rename && r.path.ends_with("VK6X0003.TN1")) kept = fileBytes("VK6X0003.TO1");
    return r.call == rt::FileCall::Link ? EPERM : 0;
  });
  ASSERT_EQ(saveBack(), common::kCopyOk);
  EXPECT_EQ(kept, map1);  // there when TR1 was replaced
  EXPECT_FALSE(common::PairPending(kMap));
  EXPECT_EQ(fileBytes("VK6X0003.TR1"), fileBytes("TILK.TR1"));
}

// A map whose directory file is missing: its block file is kept, byte for byte, before the map
// starts as an empty pair, and the box names the copy; an empty block file needs no copy.
TEST_F(WorkCopy, AMissingDirectoryFileCostsNoBlocks) {
  writeMapPair();
  const Bytes blk = fileBytes("VK6X0003.TR2");
  const Bytes earlier = slice(blk, 0, blk.size() - 16);
  struct Case {
    const char* what;
    bool emptyBlocks;
    const char* kept;  // the copy's name, none when there is none
    const Bytes* badBefore = nullptr;  // VK6X0003.TR2.BAD beforehand
  } cases[] = {{"first time", false, "VK6X0003.TR2.BAD"},
               {"the same copy there already (a start cut short after it)", false, "VK6X0003.TR2.BAD", &blk},
               {"a copy of other blocks there already", false, "VK6X0003.TR2.BAD2", &earlier},
               {"empty block file", true, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::closeAllUnits();
    kit::record::reset();
    fs::remove("VK6X0003.TR1");
    if (c.badBefore) writeBytes("VK6X0003.TR2.BAD", *c.badBefore);
    writeBytes("VK6X0003.TR2", c.emptyBlocks ? Bytes{} : blk);
    common::gDataHooks.PitMode = [] { return true; };
    ASSERT_EQ(load(), common::kCopyOk);
    if (c.kept) {
      EXPECT_EQ(fileBytes(c.kept), blk);
      EXPECT_TRUE(logHas(std::string("box Velkrin Warning |  VK6X0003.TR1 is missing: VK6X0003.TR2 is kept as ") + c.kept +
                         ", and the map starts as an empty pair."));
    } else {
      EXPECT_TRUE(kit::record::log().empty());
    }
    EXPECT_EQ(fs::file_size("VK6X0003.TR1"), 0u);
    EXPECT_EQ(fs::file_size("VK6X0003.TR2"), 0u);
    if (c.badBefore) {
      EXPECT_EQ(fileBytes("VK6X0003.TR2.BAD"), *c.badBefore);
    }
  }
  EXPECT_FALSE(fs::exists("VK6X0003.TR2.BAD3"));
}

// A first session of a map without its directory file (a new map, or one whose TR1 is gone
// beside its TR2) killed at each step of making its working copy, and the state a start killed
// between the making of the map's two files leaves (an empty TR1 without TR2): every later start
// opens the map as an empty pair, tells nothing as cut short, and the block file that was there
// is never lost (it is TR2, or a .BAD copy, kept once).
TEST_F(WorkCopy, AFirstSessionOfAMapWithoutItsDirectoryFileLocksNoStartOut) {
  writeMapPair();
  const Bytes blk = fileBytes("VK6X0003.TR2");
  struct Case {
    const char* what;
    std::optional<Bytes> tr1, tr2, bad;  // the files beforehand; TR2.BAD a copy kept already
  } cases[] = {
      {"a new map", {}, {}, {}},
      {"TR1 missing beside its TR2", {}, blk, {}},
      {"TR1 missing beside an empty TR2", {}, Bytes{}, {}},
      {"TR1 missing beside its TR2, kept already", {}, blk, blk},
      {"an empty TR1 without TR2", Bytes{}, {}, {}},
      {"an empty TR1 without TR2, its blocks kept", Bytes{}, {}, blk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto lay = [&] {
      rt::closeAllUnits();
      for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
      if (c.tr1) writeBytes("VK6X0003.TR1", *c.tr1);
      if (c.tr2) writeBytes("VK6X0003.TR2", *c.tr2);
      if (c.bad) writeBytes("VK6X0003.TR2.BAD", *c.bad);
    };
    const bool blocks = (c.tr2 && !c.tr2->empty()) || c.bad;
    // The next start: the map opens as an empty pair, and the blocks are kept once.
    auto nextStartOpens = [&](const std::string& after) {
      SCOPED_TRACE(after);
      kit::record::reset();
      EXPECT_EQ(load(), common::kCopyOk);
      rt::closeAllUnits();
      EXPECT_FALSE(logHas("cut short"));
      EXPECT_FALSE(logHas("could not be opened"));
      EXPECT_EQ(fs::file_size("VK6X0003.TR1"), 0u);
      EXPECT_EQ(fs::file_size("VK6X0003.TR2"), 0u);
      EXPECT_EQ(fs::exists("VK6X0003.TR2.BAD"), blocks);
      if (blocks) {
        EXPECT_EQ(fileBytes("VK6X0003.TR2.BAD"), blk);
      }
      EXPECT_FALSE(fs::exists("VK6X0003.TR2.BAD2"));
    };
    lay();
    ASSERT_TRUE(recordSteps([&] { return load() == common::kCopyOk; }));
    for (gKillAtStep = 1; gKillAtStep <= int(gSteps.size()); ++gKillAtStep) {
      SCOPED_TRACE("killed before " + gSteps[std::size_t(gKillAtStep - 1)] + " (" + std::to_string(gKillAtStep) + ")");
      lay();
      const int status = killedAtStep([&] { return load() == common::kCopyOk; });
      ASSERT_TRUE(status != -1 && WIFSIGNALED(status));
      nextStartOpens("the start after");
      nextStartOpens("the start after that");
    }
  }
}

// The old block file of a map without its directory file that cannot be removed: the box says
// so with the system's reason and that the map is not opened, the block file and its copy are
// there; the next start (the removal working again) opens the map, keeping that one copy.
TEST_F(WorkCopy, AMissingDirectoryFileWhoseOldBlocksCannotGoIsToldSo) {
  writeMapPair();
  const Bytes blk = fileBytes("VK6X0003.TR2");
  fs::remove("VK6X0003.TR1");
  {
    vt_test::FileCalls calls;
    calls.fault([](const vt_test::FileCallRecord& r) {
      return r.call == rt::FileCall::Remove && r.path.ends_with("VK6X0003.TR2") ? EPERM : 0;
    });
    EXPECT_EQ(load(), common::kCopyOpenFailed);
  }
  rt::closeAllUnits();
  EXPECT_EQ(kit::record::log(),
            (std::vector<std::string>{"box Velkrin Error |  VK6X0003.TR1 is missing, and VK6X0003.TR2, kept as "
                                      "VK6X0003.TR2.BAD, could not be removed to start the map as an empty pair "
                                      "(Operation not permitted): the map is not opened, and its files are left as "
                                      "they are. | 1"}));
  EXPECT_FALSE(fs::exists("VK6X0003.TR1"));
  EXPECT_EQ(fileBytes("VK6X0003.TR2"), blk);
  EXPECT_EQ(fileBytes("VK6X0003.TR2.BAD"), blk);
  kit::record::reset();
  EXPECT_EQ(load(), common::kCopyOk);
  rt::closeAllUnits();
  EXPECT_TRUE(logHas("box Velkrin Warning |  VK6X0003.TR1 is missing: VK6X0003.TR2 is kept as VK6X0003.TR2.BAD, and "
                     "the map starts as an empty pair."));
  EXPECT_FALSE(logHas("cut short"));
  EXPECT_FALSE(fs::exists("VK6X0003.TR2.BAD2"));
  EXPECT_EQ(fs::file_size("VK6X0003.TR2"), 0u);
}

// The map's own pair is only read at the start of a session: its files are open for reading.
TEST_F(WorkCopy, TheMapsPairIsOpenedForReadingOnly) {
  writeMapPair();
  ASSERT_EQ(load(), common::kCopyOk);
  int seen = 0;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = fs::read_symlink(e.path(), ec).filename().string();
    if (ec || (target != "VK6X0003.TR1" && target != "VK6X0003.TR2")) continue;
    const int flags = fcntl(std::stoi(e.path().filename().string()), F_GETFL);
    EXPECT_EQ(flags & O_ACCMODE, O_RDONLY) << target;
    ++seen;
  }
  EXPECT_EQ(seen, 2);
}

TEST_F(WorkCopy, CopyLeavesOutDeletedTracesAndOldBlocks) {
  writeMapPair();
  ASSERT_EQ(load(), common::kCopyOk);
  EXPECT_EQ(gTraceBuffer.SlotCount[2], 2);
  EXPECT_EQ(gTraceBuffer.TR2Count[2], (3 + 6) + (5 + 6));
  Bytes dir = fileBytes("TILK.TR1");
  Bytes blk = fileBytes("TILK.TR2");
  ASSERT_EQ(dir.size(), 128u);
  ASSERT_EQ(blk.size(), 20u * 16);
  EXPECT_EQ(slice(dir, 0, 64), entry("1250", 1001, 1003, 2001, 2002, 1, 9, 1, 9));
  EXPECT_EQ(slice(dir, 64, 64), entry(common::kLocationMark.view(), 1010, 1000, 2020, 2000, 10, 20, 10, 20));
  EXPECT_EQ(slice(blk, 0, 9 * 16), block("1250", 3, {{1001, 2001}, {1002, 2002}, {1003, 2002}},
                                         {"CREST", kEmpty, kEmpty, kEmpty}));
  EXPECT_EQ(rt::getText(blk, 9 * 16, 16), "DH-7            ");
  EXPECT_FALSE(fs::exists("TILK.TN1"));
  // The working pair stays open in slot 2 for the session.
  EXPECT_TRUE(rt::unitOpen(7));
  EXPECT_TRUE(rt::unitOpen(8));
}

// A map's pair as the copy writes it is taken whole; every other form comes to the same bytes:
// what the copy leaves out or sets anew (deleted entries, old and unreached blocks, the count
// record's blanks, an entry's old block, a damaged entry's name) never passes into the working
// copy as it stood.
TEST_F(WorkCopy, TheWorkingCopyIsThePairAsTheCopyWritesIt) {
  const Bytes t1 = block("1250", 3, {{1001, 2001}, {1002, 2002}, {1003, 2002}}, {"CREST", "A2", "A3", "A4"});
  const Bytes loc = block("DH-7", 5, {{1010, 2020}, {0, 0}, {4, 0}, {0, 0}, {0, 0}});
  const Bytes bar = block("B-1", 5, {{1011, 2021}, {1012, 2022}, {3, 0}, {0, 0}, {0, 0}});
  const Bytes t2 = block("1260", 0, {});
  const Bytes e1 = entry("1250", 1001, 1003, 2001, 2002, 1, 9, 1, 9);
  const Bytes eLoc = entry(common::kLocationMark.view(), 1010, 1000, 2020, 2000, 10, 20, 10, 20);
  const Bytes eBar = entry(common::kBarName.view(), 1011, 1012, 2021, 2022, 21, 31, 21, 31);
  const Bytes e2 = entry("1260", 1e36, -1e36, 1e36, -1e36, 32, 37, 32, 37);
  Bytes whole1, whole2;
  for (const Bytes* b : {&e1, &eLoc, &eBar, &e2}) append(whole1, *b);
  for (const Bytes* b : {&t1, &loc, &bar, &t2}) append(whole2, *b);
  // The same pair with every block `shift` records further on (an older block before them).
  auto shifted = [&](int shift, const Bytes& first) {
    Bytes dir = first;
    for (Bytes e : {eLoc, eBar, e2}) {
      for (std::size_t at : {48, 52, 56, 60}) rt::putI4(e, at, rt::getI4(e, at) + shift);
      append(dir, e);
    }
    return dir;
  };
  const Bytes old = block("1250", 1, {{1001, 2001}}, {"CREST"});

  struct Case {
    const char* what;
    Bytes map1, map2;
    const char* box;  // a piece of the start's box; nullptr: none
  } cases[] = {
      {"as the copy writes it", whole1, whole2, nullptr},
      {"a count record with more than blanks after the count",
       whole1,
       [&] {
         Bytes b = whole2;
         std::fill(b.begin() + 20, b.begin() + 32, std::uint8_t('x'));
         return b;
       }(),
       nullptr},
      {"an entry that names no old block of its own",
       [&] {
         Bytes d = whole1;
         rt::putI4(d, 56, 0);
         rt::putI4(d, 60, 0);
         return d;
       }(),
       whole2, nullptr},
      {"a trace rewritten: its old block first", shifted(7, entry("1250", 1001, 1003, 2001, 2002, 8, 16, 1, 7)),
       [&] {
         Bytes b = old;
         append(b, whole2);
         return b;
       }(),
       nullptr},
      {"a deleted entry among them",
       [&] {
         Bytes d = e1;
         append(d, entry(kEmpty, 5, 5, 5, 5, 38, 43, 38, 43));
         append(d, slice(whole1, 64, 3 * 64));
         return d;
       }(),
       [&] {
         Bytes b = whole2;
         append(b, block("GONE", 0, {}));
         return b;
       }(),
       nullptr},
      {"an entry whose name differs from its block's",
       [&] {
         Bytes d = whole1;
         rt::putText(d, 0, 16, "1350");
         return d;
       }(),
       whole2, "differs from the name its block in VK6X0003.TR2 holds"},
      {"a block that no entry reaches after the last", whole1,
       [&] {
         Bytes b = whole2;
         append(b, block("1270", 0, {}));
         return b;
       }(),
       "1 block of VK6X0003.TR2 is reached by no entry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    layPairs(c.map1, c.map2, {}, {});
    fs::remove("TILK.TR1");
    fs::remove("TILK.TR2");
    ASSERT_EQ(load(), common::kCopyOk);
    EXPECT_EQ(gTraceBuffer.SlotCount[2], 4);
    EXPECT_EQ(gTraceBuffer.TR2Count[2], 37);
    rt::closeAllUnits();
    EXPECT_EQ(fileBytes("TILK.TR1"), whole1);
    EXPECT_EQ(fileBytes("TILK.TR2"), whole2);
    EXPECT_EQ(logHas("Velkrin Warning"), c.box != nullptr);
    if (c.box) {
      EXPECT_TRUE(logHas(c.box));
    }
    EXPECT_FALSE(anyTemporary("TILK"));
  }

  // A point that no map coordinate holds (a NaN Y of the first trace's second point): that
  // trace is told and left out, the others follow it.
  Bytes bad2 = whole2;
  rt::putR8(bad2, 7 * 16 + 8, std::numeric_limits<double>::quiet_NaN());
  layPairs(whole1, bad2, {}, {});
  fs::remove("TILK.TR1");
  fs::remove("TILK.TR2");
  common::PairDamage damage;
  gTraceBuffer.ReadSlot = 1;
  gTraceBuffer.WriteSlot = 2;
  gTraceBuffer.KeepAttrs = 1;
  ASSERT_EQ(common::copyit(kMap, kWork, true, false, &damage), common::kCopyOk);
  EXPECT_EQ(damage.unread, 1);
  EXPECT_TRUE(logHas("TR1/TR2 FILE READ ERROR 604: Bad Block"));
  rt::closeAllUnits();
  Bytes rest1;
  for (Bytes e : {eLoc, eBar, e2}) {
    for (std::size_t at : {48, 52, 56, 60}) rt::putI4(e, at, rt::getI4(e, at) - 9);
    append(rest1, e);
  }
  EXPECT_EQ(fileBytes("TILK.TR1"), rest1);
  EXPECT_EQ(fileBytes("TILK.TR2"), slice(whole2, 9 * 16, 28 * 16));
}

// A pair of several megabytes, its blocks of every length up to the largest lying across the
// pieces the check reads, is the working copy byte for byte; with one damaged record in its
// last block, the same pair less what the copy sets anew.
TEST_F(WorkCopy, ALargePairIsCopiedWholeOrTraceByTrace) {
  gTraceBuffer.OpenSlot = 1;
  ASSERT_EQ(common::OPNFIL(kMap, 1, "TR"), 0);
  gTraceBuffer.KeepAttrs = 1;
  gTraceBuffer.TraceType = "CREST";
  common::DeferTraceFlushes(true);
  for (int k = 0; k < 400; ++k) {
    const int n = k == 150 ? common::kMaxTracePoints : 1 + (k * 37) % 900;
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i < n; ++i) pts.push_back({float(k) + 0.25f * float(i), float(i % 97) - 3.5f * float(k)});
    setTrace(std::to_string(1000 + k), pts);
    ASSERT_EQ(appendTrace(), 0);
  }
  common::DeferTraceFlushes(false);
  common::CloseSlot(1);
  const Bytes map1 = fileBytes("VK6X0003.TR1"), map2 = fileBytes("VK6X0003.TR2");
  ASSERT_GT(map2.size(), 2u << 20);
  Bytes dirty2 = map2;
  const std::size_t lastCount = std::size_t(rt::getI4(map1, map1.size() - 64 + 48)) * 16;  // its count record
  dirty2[lastCount + 15] = '!';
  const std::pair<const char*, const Bytes*> cases[] = {{"as written", &map2}, {"a count record damaged", &dirty2}};
  for (const auto& [what, blocks] : cases) {
    SCOPED_TRACE(what);
    layPairs(map1, *blocks, {}, {});
    fs::remove("TILK.TR1");
    fs::remove("TILK.TR2");
    ASSERT_EQ(load(), common::kCopyOk);
    rt::closeAllUnits();
    EXPECT_TRUE(fileBytes("TILK.TR1") == map1);
    EXPECT_TRUE(fileBytes("TILK.TR2") == map2);
  }
}

// Traces that a session does not change come back with their stored world coordinates bit for
// bit, whatever the origin, in the working copy and in the saved pair; a trace digitized in the
// session, and one it changed, are stored through their map coordinates. An origin that puts
// the stored points where the map coordinates hold them only coarser than 0.01 is told at the
// start, naming the project control file.
TEST_F(WorkCopy, UntouchedTracesComeBackBitForBitWhateverTheOrigin) {
  // Survey coordinates that no single-precision offset from a round origin gives exactly.
  const double e = 451234.123456789, n = 6723456.987654321;
  const Bytes trace = block("1250", 3, {{e, n}, {e + 10.000000001, n + 0.3}, {e + 3.25, n + 20.7}}, {"CREST"});
  const Bytes location = block("DH-7", 5, {{e + 1.1, n + 2.2}, {0, 0}, {4, 0}, {0, 0}, {0, 0}});
  const Bytes empty = block("1260", 0, {});
  Bytes map1, map2 = trace;
  append(map1, entry("1250", e, e + 10.000000001, n, n + 20.7, 1, 9, 1, 9));
  append(map1, entry(common::kLocationMark.view(), e + 1.1, 1000, n + 2.2, 2000, 10, 20, 10, 20));
  append(map1, entry("1260", 1e36, -1e36, 1e36, -1e36, 21, 26, 21, 26));
  append(map2, location);
  append(map2, empty);
  // What each untouched entry holds apart from where its block lies, and its block's records.
  auto stored = [](const Bytes& dir, const Bytes& blk, int k) {
    const Bytes ent = slice(dir, std::size_t(k) * 64, 64);
    const long long first = rt::getI4(ent, 48), last = rt::getI4(ent, 52);
    Bytes out = slice(ent, 0, 48);
    append(out, slice(blk, std::size_t(first - 1) * 16, std::size_t(last - first + 1) * 16));
    return out;
  };

  struct Case {
    const char* what;
    double x0, y0;
    const char* box;  // the start's box from its numbers on; nullptr: none
  } cases[] = {
      {"the true origin", 451000, 6723000, nullptr},
      {"origin 0", 0, 0, "(X 0.0000, Y 0.0000) puts points of VK6X0003.TR1 and VK6X0003.TR2 as far as 6723478 from it, "
                         "where the session's map coordinates hold a point only to 0.25."},
      {"origin 99,999,999", 99999999, 99999999, "as far as 99548768 from it, where the session's map coordinates hold a "
                                                "point only to 4."},
      {"origin -99,999,999", -99999999, -99999999, "as far as 106723480 from it, where the session's map coordinates "
                                                   "hold a point only to 4."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    layPairs(map1, map2, {}, {});
    fs::remove("TILK.TR1");
    fs::remove("TILK.TR2");
    common::gProjectParams.ProjX0 = c.x0;
    common::gProjectParams.ProjY0 = c.y0;
    ASSERT_EQ(load(), common::kCopyOk);
    common::CloseSlot(1);
    const std::string box = " The origin in VK6X0000.PCF ";
    EXPECT_EQ(logHas(box), c.box != nullptr);
    if (c.box) {
      EXPECT_TRUE(logHas(c.box));
    }
    const Bytes work1 = fileBytes("TILK.TR1"), work2 = fileBytes("TILK.TR2");
    for (int k = 0; k < 3; ++k) EXPECT_EQ(stored(work1, work2, k), stored(map1, map2, k)) << "working copy, entry " << k + 1;

    // The session changes the empty trace (a rename) and digitizes a new one.
    gTraceBuffer.ReadSlot = gTraceBuffer.WriteSlot = 2;
    gTraceBuffer.SlotRec[2] = 3;
    float a, b, cc, d;
    ASSERT_EQ(common::ReadTraceHead(a, b, cc, d), 0);
    setTrace("1265", {{500, 350}});
    gTraceBuffer.SlotRec[2] = 3;
    ASSERT_EQ(common::WriteTrace(), 0);
    setTrace("1270", {{500.25f, 350.5f}, {-20, 7}});
    ASSERT_EQ(appendTrace(), 0);
    common::CloseSlot(2);
    ASSERT_EQ(saveBack(), common::kCopyOk);
    rt::closeAllUnits();
    const Bytes saved1 = fileBytes("VK6X0003.TR1"), saved2 = fileBytes("VK6X0003.TR2");
    ASSERT_EQ(saved1.size(), 4u * 64);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(stored(saved1, saved2, k), stored(map1, map2, k)) << "saved, entry " << k + 1;
    // The changed and the new trace: the origin plus the single-precision map point, exactly.
    const auto point = [&](int k, int i) {
      const std::size_t at = std::size_t(rt::getI4(saved1, std::size_t(k) * 64 + 48) - 1 + 5 + i) * 16;
      return std::pair{rt::getR8(saved2, at), rt::getR8(saved2, at + 8)};
    };
    EXPECT_EQ(point(2, 1), std::pair(c.x0 + 500.0, c.y0 + 350.0));
    EXPECT_EQ(point(3, 1), std::pair(c.x0 + 500.25, c.y0 + 350.5));
    EXPECT_EQ(point(3, 2), std::pair(c.x0 - 20.0, c.y0 + 7.0));
  }
}

TEST_F(WorkCopy, SaveBackReplacesTheMapPair) {
  writeMapPair();
  ASSERT_EQ(load(), common::kCopyOk);
  common::CloseSlot(1);
  setTrace("1260", {{7, 7}, {8, 8}});
  gTraceBuffer.WriteSlot = 2;
  ASSERT_EQ(appendTrace(), 0);

  gTraceBuffer.ReadSlot = 2;
  gTraceBuffer.WriteSlot = 1;
  ASSERT_EQ(common::copyit(kWork, kMap, true, true), common::kCopyOk);
  EXPECT_EQ(fileBytes("VK6X0003.TR1").size(), 3u * 64);
  EXPECT_EQ(fileBytes("VK6X0003.TR2").size(), (9u + 11 + 8) * 16);
  EXPECT_EQ(gTraceBuffer.SlotCount[1], 3);
}

TEST_F(WorkCopy, MissingWorkingCopyAtSaveLeavesTheMapAlone) {
  writeMapPair();
  const Bytes dir = fileBytes("VK6X0003.TR1"), blk = fileBytes("VK6X0003.TR2");
  gTraceBuffer.ReadSlot = 2;
  gTraceBuffer.WriteSlot = 1;
  gTraceBuffer.KeepAttrs = 1;
  EXPECT_EQ(common::copyit(kWork, kMap, true, true), common::kCopySourceMissing);
  EXPECT_EQ(fileBytes("VK6X0003.TR1"), dir);
  EXPECT_EQ(fileBytes("VK6X0003.TR2"), blk);
  EXPECT_FALSE(fs::exists("TILK.TR1"));
  EXPECT_TRUE(logHas("box Velkrin Error | "));
}

TEST_F(WorkCopy, FailedBuildLeavesTheMapAlone) {
  writeMapPair();
  ASSERT_EQ(load(), common::kCopyOk);
  const Bytes dir = fileBytes("VK6X0003.TR1"), blk = fileBytes("VK6X0003.TR2");
  // The temporary pair cannot be made: a folder with something in it stands in its place.
  fs::create_directories("VK6X0003.TN1/x");
  gTraceBuffer.ReadSlot = 2;
  gTraceBuffer.WriteSlot = 1;
  EXPECT_NE(common::copyit(kWork, kMap, true, true), common::kCopyOk);
  EXPECT_EQ(fileBytes("VK6X0003.TR1"), dir);
  EXPECT_EQ(fileBytes("VK6X0003.TR2"), blk);
}

// A save that meets a full disk (RLIMIT_FSIZE) leaves the map's pair byte for byte and no
// temporary file, and says so: whether the limit is met by the first record, halfway through
// the new block file or by its last records.
TEST_F(WorkCopy, ASaveOnAFullDiskLeavesTheMapAsItWas) {
  std::vector<std::vector<std::pair<float, float>>> traces(300);
  for (std::size_t k = 0; k < traces.size(); ++k) {
    for (int i = 0; i < 100; ++i) traces[k].push_back({float(k), float(i)});
  }
  const std::uintmax_t block = 300u * 106 * 16;  // the new block file's size, about
  ASSERT_GT(block, 4u * 65536);
  for (const std::uintmax_t room : {std::uintmax_t(100), block / 2, block - 64}) {
    SCOPED_TRACE(room);
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    clearDataBlocks();
    common::gProjectParams.ProjX0 = 1000;
    common::gProjectParams.ProjY0 = 2000;
    editSession(traces);
    const Bytes dir = fileBytes("VK6X0003.TR1"), blk = fileBytes("VK6X0003.TR2");
    kit::record::reset();
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto handler = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    rlimit lim = old;
    lim.rlim_cur = rlim_t(room);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    const int st = saveBack();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
    EXPECT_NE(st, common::kCopyOk);
    common::CloseSlot(1);
    common::CloseSlot(2);
    EXPECT_EQ(fileBytes("VK6X0003.TR1"), dir);
    EXPECT_EQ(fileBytes("VK6X0003.TR2"), blk);
    for (const char* t : {"VK6X0003.TN1", "VK6X0003.TN2", "VK6X0003.TO1"}) EXPECT_FALSE(fs::exists(t)) << t;
    EXPECT_TRUE(logHas("box ")) << "the failed save was not told";
    // The file that was being written, and the system's reason.
    EXPECT_TRUE(logHas("box Velkrin Error |  The traces could not be written to VK6X0003.TN2, the new block file of "
                       "VK6X0003.TR1 and VK6X0003.TR2 (File too large): the map's files are left unchanged. Raise the "
                       "file size limit (ulimit -f), then save again: the session goes on. | 1"));
  }
}

// A save that cannot read every live trace of the working copy is not made: the map's pair is
// left byte for byte, the box names the traces, and a save after the working copy is whole again
// goes through.
TEST_F(WorkCopy, ASaveThatCannotReadATraceLeavesTheMapAsItWas) {
  writeMapPair();
  ASSERT_EQ(load(), common::kCopyOk);
  common::CloseSlot(1);
  common::CloseSlot(2);
  const Bytes map1 = fileBytes("VK6X0003.TR1"), map2 = fileBytes("VK6X0003.TR2");
  const Bytes work1 = fileBytes("TILK.TR1"), work2 = fileBytes("TILK.TR2");
  Bytes cut = work2, spoilt = work2;
  cut.resize(cut.size() - 16);  // the location's block lost its last record
  rt::putI4(spoilt, 16, 99);    // the first trace's point count
  struct Case {
    const char* what;
    Bytes blocks;
    const char* named;
  } cases[] = {{"block file cut short", cut, "could not be read: a location (entry 2)."},
               {"a spoiled point count", spoilt, "could not be read: 1250 (entry 1)."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::record::reset();
    writeBytes("TILK.TR2", c.blocks);
    EXPECT_EQ(saveBack(), common::kCopyWriteFailed);
    rt::closeAllUnits();
    EXPECT_TRUE(logHas(std::string("box Velkrin Error |  The map is not saved: traces of the working copy ") + c.named));
    EXPECT_TRUE(logHas("VK6X0003.TR1 and VK6X0003.TR2 are left unchanged."));
    EXPECT_EQ(fileBytes("VK6X0003.TR1"), map1);
    EXPECT_EQ(fileBytes("VK6X0003.TR2"), map2);
    EXPECT_FALSE(common::PairPending(kMap));
    EXPECT_EQ(fileBytes("TILK.TR1"), work1);
  }
  writeBytes("TILK.TR2", work2);
  EXPECT_EQ(saveBack(), common::kCopyOk);
  rt::closeAllUnits();
  EXPECT_EQ(fileBytes("VK6X0003.TR2").size(), 20u * 16);
}

// A map whose trace has a spoiled point count: the working copy leaves it out and says so, and
// the map's pair is kept byte for byte under names that replace no earlier copy.
TEST_F(WorkCopy, AnUnreadableEntryIsCountedAndTheDamagedPairKept) {
  writeMapPair();
  Bytes blk = fileBytes("VK6X0003.TR2");
  rt::putI4(blk, 16 * (std::size_t(fileBytes("VK6X0003.TR1")[48]) - 1) + 16, 99);
  writeBytes("VK6X0003.TR2", blk);
  const Bytes dir = fileBytes("VK6X0003.TR1");
  common::PairDamage damage;
  gTraceBuffer.ReadSlot = 1;
  gTraceBuffer.WriteSlot = 2;
  gTraceBuffer.KeepAttrs = 1;
  ASSERT_EQ(common::copyit(kMap, kWork, true, false, &damage), common::kCopyOk);
  EXPECT_EQ(damage.unread, 1);
  EXPECT_EQ(gTraceBuffer.SlotCount[2], 1);  // the location only
  common::CloseSlot(1);
  for (const char* suffix : {".BAD", ".BAD2"}) {
    SCOPED_TRACE(suffix);
    std::string kept1, kept2;
    ASSERT_TRUE(common::KeepDamagedPair(kMap, kept1, kept2));
    EXPECT_EQ(kept1, std::string("VK6X0003.TR1") + suffix);
    EXPECT_EQ(kept2, std::string("VK6X0003.TR2") + suffix);
    EXPECT_EQ(fileBytes(kept1), dir);
    EXPECT_EQ(fileBytes(kept2), blk);
  }
}

// A directory file cut at a whole entry leaves blocks that no entry reaches: the start says how
// many, and counts them so that the save keeps the pair. The blocks that rewrites leave behind
// in a whole pair (the first trace of writeMapPair is rewritten three times) are no such sign,
// and neither is a pair whose entries reach their blocks in another order than the file's.
TEST_F(WorkCopy, BlocksThatNoEntryReachesAreTold) {
  writeMapPair();
  // The pair as a copy writes it: the first trace's block, then the location's.
  gTraceBuffer.ReadSlot = 1;
  gTraceBuffer.WriteSlot = 2;
  gTraceBuffer.KeepAttrs = 1;
  ASSERT_EQ(common::copyit(kMap, kWork, true, false), common::kCopyOk);
  rt::closeAllUnits();
  const Bytes compact = fileBytes("TILK.TR1"), compactBlk = fileBytes("TILK.TR2");
  ASSERT_EQ(compact.size(), 2u * 64);
  Bytes swapped = slice(compact, 64, 64);
  swapped.insert(swapped.end(), compact.begin(), compact.begin() + 64);
  // Blocks: 1-8, 9-17, 18-26, 27-35 the first trace (the entry at the last, the one before it
  // kept as its previous), 36-43 and 44-51 the deleted trace, 52-62 the location.
  const Bytes dir = fileBytes("VK6X0003.TR1"), blk = fileBytes("VK6X0003.TR2");
  ASSERT_EQ(dir.size(), 3u * 64);
  ASSERT_EQ(blk.size(), 62u * 16);
  Bytes astray = dir;  // the deleted entry's block numbers damaged
  for (std::size_t off : {48u, 52u, 56u, 60u}) rt::putI4(astray, 64 + off, off == 48 ? -5 : INT_MAX);
  Bytes badCount = blk;  // and the deleted trace's first count beyond its run
  rt::putI4(badCount, 36 * 16, 1000000);
  struct Case {
    const char* what;
    Bytes dir, blk;
    int lost;  // blocks no entry reaches past the rewrites
    const char* box;
    int live = 1;  // the live traces copied
    long long cutAt = -1;  // the length of a directory file cut inside an entry, or empty
  } cases[] = {
      {"whole", dir, blk, 0, nullptr, 2},
      {"two entries", slice(dir, 0, 128), blk, 1,
       "VK6X0003.TR1 and VK6X0003.TR2 are not a whole pair: 1 block of VK6X0003.TR2 is reached by no entry of "
       "VK6X0003.TR1, as when it is cut short at a whole entry. Its 2 entries are read"},
      {"one entry", slice(dir, 0, 64), blk, 3,
       "VK6X0003.TR1 and VK6X0003.TR2 are not a whole pair: 3 blocks of VK6X0003.TR2 are reached by no entry of "
       "VK6X0003.TR1, as when it is cut short at a whole entry. Its one entry is read"},
      {"an entry pointing outside the file", astray, blk, 2, "2 blocks of VK6X0003.TR2 are reached by no entry", 2},
      {"a count beyond its run", astray, badCount, 1, "1 block of VK6X0003.TR2 is reached by no entry", 2},
      {"a compact pair", compact, compactBlk, 0, nullptr, 2},
      {"a compact pair with its entries swapped", swapped, compactBlk, 0, nullptr, 2},
      {"a compact pair cut at its first entry", slice(compact, 0, 64), compactBlk, 1,
       "1 block of VK6X0003.TR2 is reached by no entry"},
      {"cut inside the second entry", slice(dir, 0, 100), blk, 3,
       "VK6X0003.TR1 is cut short at 100 bytes: only its one whole entry is read, and the traces of VK6X0003.TR2 "
       "that it no longer lists (3 blocks of VK6X0003.TR2 are reached by none of them) are left out of the map.",
       1, 100},
      {"cut to nothing", Bytes{}, blk, 7,
       "VK6X0003.TR1 is cut short at 0 bytes: no whole entry is left in it to read, and the traces of "
       "VK6X0003.TR2 that it no longer lists (7 blocks of VK6X0003.TR2 are reached by none of them)",
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::closeAllUnits();
    kit::record::reset();
    writeBytes("VK6X0003.TR1", c.dir);
    writeBytes("VK6X0003.TR2", c.blk);
    common::PairDamage damage;
    gTraceBuffer.ReadSlot = 1;
    gTraceBuffer.WriteSlot = 2;
    gTraceBuffer.KeepAttrs = 1;
    ASSERT_EQ(common::copyit(kMap, kWork, true, false, &damage), common::kCopyOk);
    EXPECT_EQ(damage.unreached, c.lost);
    EXPECT_EQ(damage.unread, 0);
    EXPECT_EQ(damage.cutAt, c.cutAt);
    EXPECT_EQ(gTraceBuffer.SlotCount[2], c.live);  // the deleted trace is left out
    if (c.box) {
      EXPECT_TRUE(logHas(c.box));
    } else {
      EXPECT_TRUE(kit::record::log().empty());
    }
  }
}

TEST_F(WorkCopy, EmptyMapOutsidePitDesignRunsInitmap) {
  static int calls = 0;
  calls = 0;
  common::gDataHooks.Initmap = [] {
    ++calls;
    setTrace("BORDER", {{0, 0}, {10, 0}, {10, 10}, {0, 0}});
    appendTrace();
  };
  ASSERT_EQ(load(), common::kCopyOk);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(gTraceBuffer.SlotCount[2], 1);
  EXPECT_EQ(fileBytes("TILK.TR2").size(), 10u * 16);
  EXPECT_TRUE(fs::exists("VK6X0003.TR1"));  // the missing map pair is created empty

  // The copy back of a working copy that the session emptied copies it as it is.
  common::CloseSlot(1);
  common::CloseSlot(2);
  gTraceBuffer.OpenSlot = 2;
  ASSERT_EQ(common::OPNFIL(kWork, 1, "TR"), 0);
  gTraceBuffer.ReadSlot = 2;
  gTraceBuffer.WriteSlot = 1;
  ASSERT_EQ(common::copyit(kWork, kMap, true, true), common::kCopyOk);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(gTraceBuffer.SlotCount[1], 0);
  EXPECT_EQ(fs::file_size("VK6X0003.TR1"), 0u);
  EXPECT_EQ(fs::file_size("VK6X0003.TR2"), 0u);

  common::gDataHooks.PitMode = [] { return true; };
  common::CloseSlot(1);
  common::CloseSlot(2);
  ASSERT_EQ(load(), common::kCopyOk);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(gTraceBuffer.SlotCount[2], 0);
  EXPECT_EQ(fileBytes("TILK.TR1").size(), 0u);
}

TEST_F(WorkCopy, TieModeCopiesTheSecondPair) {
  gTraceBuffer.OpenSlot = 1;
  ASSERT_EQ(common::OPNFIL(kMap, 1, "TU"), 0);
  setTrace("TIE", {{1, 1}, {2, 2}});
  ASSERT_EQ(appendTrace(), 0);
  common::CloseSlot(1);
  common::gDataHooks.TieMode = [] { return true; };
  ASSERT_EQ(load(), common::kCopyOk);
  EXPECT_EQ(gTraceBuffer.SlotCount[2], 1);
  EXPECT_FALSE(fs::exists("VK6X0003.TR1"));
}

TEST(WorkCopyDeathTest, UnreadableEntryStopsWithTheMapIntact) {
  const char* work = std::getenv("VT_TEST_WORK");
  fs::path dir = fs::path(work && *work ? work : "/tmp") / "WorkCopyDeath";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::current_path(dir);
  common::gOpenRetryPause = 0;
  writeBytes("VK6X0003.TR1", entry("1250", 0, 0, 0, 0, 1, 6, 1, 6));
  writeBytes("VK6X0003.TR2", block("1250", 0, {}));
  // The working copy claims two entries but the second cannot be read.
  writeBytes("TILK.TR1", entry("1250", 0, 0, 0, 0, 1, 6, 1, 6));
  writeBytes("TILK.TR2", block("1250", 0, {}));
  EXPECT_EXIT(
      {
        kit::record::reset();
        common::gTraceBuffer.ReadSlot = 2;
        common::gTraceBuffer.WriteSlot = 1;
        common::gTraceBuffer.OpenSlot = 2;
        common::OPNFIL(kWork, 0, "TR");
        common::gTraceBuffer.SlotCount[2] = 2;
        common::copyit(kWork, kMap, false, true);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(fileBytes("VK6X0003.TR1"), entry("1250", 0, 0, 0, 0, 1, 6, 1, 6));
  EXPECT_FALSE(fs::exists("VK6X0003.TN1"));
}

TEST_F(WorkCopy, SaveAsciiWritesNumericPolylines) {
  gTraceBuffer.OpenSlot = 2;
  ASSERT_EQ(common::OPNFIL(kWork, 1, "TR"), 0);
  gTraceBuffer.WriteSlot = 2;
  gTraceBuffer.ReadSlot = 2;
  setTrace("1250", {{1.5f, 2.25f}, {10, 20}, {-5, 0.125f}});
  ASSERT_EQ(appendTrace(), 0);
  setTrace("BORDER", {{0, 0}, {1, 1}});
  ASSERT_EQ(appendTrace(), 0);
  setTrace(common::kLocationMark.view(), {{1, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
  gTraceBuffer.LocationName = "L1";
  gTraceBuffer.SlotRec[2] = 3;
  ASSERT_EQ(common::WriteLocation(), 0);
  setTrace("1262.55", {{0, 0}, {1, 1}});  // a single-precision 1262.55 lies above the half
  ASSERT_EQ(appendTrace(), 0);
  common::gMapGeometry.CurMapType = 1;

  writeText("EXIT.CNT", "old contents that are longer than the new file ...\n");
  ASSERT_EQ(common::SaveAscii("EXIT.CNT"), 0);
  EXPECT_EQ(fileText("EXIT.CNT"),
            "  1250.0 0.0  0.0      3\n"
            "       1001.500       2002.250\n"
            "       1010.000       2020.000\n"
            "        995.000       2000.125\n"
            "  1262.6 0.0  0.0      2\n"
            "       1000.000       2000.000\n"
            "       1001.000       2001.000\n");
  EXPECT_TRUE(kit::record::log().empty());  // the exit backup shows nothing
}

// The exit backup (the last copy of work the user chose not to save) is synced, and its name
// with the folder, before it counts as written. A sync that fails is told as such, naming the
// file that is there whole; a write that fails (a file limit, as a full disk) names the file
// and the system's reason, and that the file holds only part of the polylines.
TEST_F(WorkCopy, AnExitBackupIsSyncedToTheDisk) {
  gTraceBuffer.OpenSlot = 2;
  ASSERT_EQ(common::OPNFIL(kWork, 1, "TR"), 0);
  gTraceBuffer.WriteSlot = 2;
  gTraceBuffer.ReadSlot = 2;
  setTrace("1250", {{1, 1}, {2, 2}});
  ASSERT_EQ(appendTrace(), 0);
  const char* name = "EXITNOSAVE_20261216120000.CNT";
  const std::string whole = "  1250.0 0.0  0.0      2\n       1001.000       2001.000\n       1002.000       2002.000\n";
  const std::string unsynced = std::string("box ASCII File Save Error | The file ") + name +
                               " is written whole, but it could not be synced to the disk (Input/output error): a "
                               "power loss may lose it. | 1";
  struct Case {
    const char* what;
    const char* failing;  // the last part of the path of the sync that fails; nullptr: none
    const char* box;      // nullptr: none
  } cases[] = {
      {"the syncs work", nullptr, nullptr},
      {"the sync of the file fails", name, unsynced.c_str()},
      {"the sync of its folder fails", ".", unsynced.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::record::reset();
    vt_test::FileCalls calls;
    static const char* failing;
    failing = c.failing;
    calls.fault([](const vt_test::FileCallRecord& r) {
      return failing && r.call == rt::FileCall::Sync && r.path.substr(r.path.rfind('/') + 1) == failing ? EIO : 0;
    });
    EXPECT_EQ(common::SaveAscii(name), c.box ? 1 : 0);
    // The folder is synced once the file is.
    std::vector<std::string> syncs{std::string("Sync ") + name, "Sync ."};
    if (c.failing == name) syncs.pop_back();
    EXPECT_EQ(calls.texts(), syncs);
    EXPECT_EQ(fileText(name), whole);
    if (c.box) {
      EXPECT_EQ(kit::record::log(), (std::vector<std::string>{"beep", c.box}));
    } else {
      EXPECT_TRUE(kit::record::log().empty());
    }
  }

  // A write that fails: the child's file limit stops the file at 40 bytes.
  fs::remove(name);
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit before = limit;
    limit.rlim_cur = 40;
    setrlimit(RLIMIT_FSIZE, &limit);
    kit::record::reset();
    const int st = common::SaveAscii(name);
    std::string log;
    for (const std::string& l : kit::record::log()) log += l + "\n";
    setrlimit(RLIMIT_FSIZE, &before);
    writeText("child.log", log);
    _exit(st);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(fileText("child.log"), std::string("beep\nbox ASCII File Save Error | ERROR: Could not write specified file ") +
                                       name + ": File too large. It holds only part of the polylines. | 1\n");
  EXPECT_EQ(fileText(name), whole.substr(0, 40));
}

TEST_F(WorkCopy, InteractiveSaveAsksAndWritesTheCurrentLevel) {
  gTraceBuffer.OpenSlot = 2;
  ASSERT_EQ(common::OPNFIL(kWork, 1, "TR"), 0);
  gTraceBuffer.WriteSlot = 2;
  gTraceBuffer.ReadSlot = 2;
  for (const char* name : {"1250", "1260", "BORDER"}) {
    setTrace(name, {{0, 0}, {1, 1}});
    ASSERT_EQ(appendTrace(), 0);
  }
  common::gDataHooks.NameOnLevel = [](const rt::Text<16>& n, bool&, bool&) { return n == "1260"; };
  kit::record::playback("file LEVEL.PIT\n");
  ASSERT_EQ(common::SaveAscii(" "), 0);
  EXPECT_EQ(fileText("LEVEL.PIT").substr(0, 24), "  1260.0 0.0  0.0      2");
  EXPECT_TRUE(logHas("box ASCII File Save Results |  Saved      1 Records out of      3"));

  kit::record::playback("file\n");
  EXPECT_EQ(common::SaveAscii(""), 2);
}

// A name that cannot be opened for writing (in a missing folder, or a folder itself) gets the
// open error with its cause, not the write error, and nothing is written; a FIFO or a device in
// its place is named as what it is, without waiting on it, and left as it is.
TEST_F(WorkCopy, SaveAsciiOpenErrorIsShown) {
  fs::create_directory("DIR.cnt");
  ASSERT_EQ(mkfifo("FIFO.CNT", 0644), 0);
  fs::create_symlink("/dev/null", "NULL.CNT");
  fs::create_symlink("/dev/full", "FULL.PIT");
  const struct {
    const char* name;
    const char* said;
  } cases[] = {
      {"NO_SUCH_FOLDER/EXIT.CNT",
       "box ASCII File Open Error | ERROR: Could not open specified file NO_SUCH_FOLDER/EXIT.CNT: No such file or "
       "directory | 1"},
      {"DIR.cnt", "box ASCII File Open Error | ERROR: Could not open specified file DIR.cnt: Is a directory | 1"},
      {"dir.CNT", "box ASCII File Open Error | ERROR: Could not open specified file dir.CNT: Is a directory | 1"},
      {"FIFO.CNT", "box ASCII File Open Error | ERROR: Could not open specified file FIFO.CNT: a FIFO, not a file | 1"},
      {"NULL.CNT",
       "box ASCII File Open Error | ERROR: Could not open specified file NULL.CNT: the device /dev/null, not a file | 1"},
      {"full.pit",
       "box ASCII File Open Error | ERROR: Could not open specified file full.pit: the device /dev/full, not a file | 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::record::reset();
    alarm(10);  // an open that waits ends the test program here
    EXPECT_EQ(common::SaveAscii(c.name), 1);
    alarm(0);
    EXPECT_EQ(kit::record::log(), (std::vector<std::string>{"beep", c.said}));
  }
  EXPECT_TRUE(fs::is_empty("DIR.cnt"));
  EXPECT_TRUE(fs::is_fifo("FIFO.CNT"));
  EXPECT_EQ(fs::read_symlink("NULL.CNT"), "/dev/null");
  EXPECT_FALSE(fs::exists("NO_SUCH_FOLDER"));
}

// A FIFO in place of a save's journal is no journal: the start reads it as one that was not
// written whole, without waiting on it for a writer, and the pair stays as it was.
TEST_F(WorkCopy, AFifoInPlaceOfAJournalIsNotWaitedOn) {
  const Bytes dir = entry("1250", 0, 0, 0, 0, 1, 7, 1, 7), blk = block("1250", 1, {{1, 1}});
  writeBytes("VK6X0003.TR1", dir);
  writeBytes("VK6X0003.TR2", blk);
  ASSERT_TRUE(vt_test::placeNoFile("VK6X0003.TJ1", "fifo"));
  kit::record::reset();
  alarm(10);  // a read that waits ends the test program here
  common::RecoverPairs(3);
  alarm(0);
  EXPECT_EQ(fileBytes("VK6X0003.TR1"), dir);
  EXPECT_EQ(fileBytes("VK6X0003.TR2"), blk);
  EXPECT_FALSE(common::PairPending(kMap));
}

}  // namespace
