// Power lost at every file call of a save, and again at every file call of the recovery that
// follows: the disk a cut can leave is built from the save's recorded calls under two models,
// and the next start must find the map's pair wholly old or wholly new, byte for byte.
//   ordered: the calls before the cut happened in order; a file's data written after its last
//     sync may be missing, short or zero-filled.
//   POSIX worst case: in addition, each change of names since the last sync of the folder (a
//     file made, renamed, linked or removed) may be lost independently of the others.
// A name is modelled by the contents of its file. That is exact for a save: once a file has a
// synced name its contents are never written again (files change by rename, link and removal).
#include <iostream>
#include <map>
#include <set>

#include "filecalls.h"
#include "runtime/fileops.h"
#include "tests/common/datatest.h"

using namespace datatest;
using common::gTraceBuffer;

namespace {

const rt::Text<16> kMap{"VK6X0003"};
const rt::Text<16> kWork{"TILK"};

using Folder = std::map<std::string, Bytes>;

Folder folderNow() {
  Folder out;
  for (const auto& e : fs::directory_iterator(".")) out[e.path().filename().string()] = fileBytes(e.path().string());
  return out;
}

void layFolder(const Folder& f) {
  rt::closeAllUnits();
  for (const auto& e : fs::directory_iterator(".")) fs::remove(e.path());
  for (const auto& [name, bytes] : f) writeBytes(name, bytes);
}

// A file call as the recorder saw it, with the folder as it was just before.
struct Call {
  rt::FileCall call;
  std::string path, to;  // the last parts of the names; "." for the folder
  Folder before;
};
std::vector<Call>* gRecording = nullptr;

std::string lastPart(const std::string& p) { return p.substr(p.rfind('/') + 1); }

// The calls are made, but syncs only recorded: the models say what a sync kept.
int recordCall(rt::FileCall c, int fd, const std::string& path, const std::string& to) {
  if (gRecording) gRecording->push_back({c, lastPart(path), lastPart(to), folderNow()});
  return c == rt::FileCall::Sync ? 0 : rt::SystemFileCall(c, fd, path, to);
}

struct Recorded {
  Folder start, end;
  std::vector<Call> calls;
};

template <class F>
Recorded record(F&& run) {
  Recorded r;
  r.start = folderNow();
  gRecording = &r.calls;
  run();
  gRecording = nullptr;
  rt::closeAllUnits();
  r.end = folderNow();
  return r;
}

// What the disk may hold of contents never synced.
std::vector<Bytes> dataVariants(const Bytes& b) {
  if (b.empty()) return {b};
  return {b, Bytes{}, Bytes(b.begin(), b.begin() + std::ptrdiff_t(b.size() / 2)), Bytes(b.size(), 0)};
}

// A change of the folder's names: a rename, link or removal, or a file made (or written anew)
// with the contents it has at the cut.
struct NameOp {
  rt::FileCall call;
  std::string path, to;
  bool made = false;
};

void apply(Folder& f, const NameOp& op, const Folder& now) {
  if (op.made) {
    if (const auto n = now.find(op.path); n != now.end()) f[op.path] = n->second;
    return;
  }
  const auto from = f.find(op.path);
  if (op.call == rt::FileCall::Remove) {
    if (from != f.end()) f.erase(from);
  } else if (from != f.end() && (op.call == rt::FileCall::Rename || !f.count(op.to))) {
    Bytes bytes = from->second;
    if (op.call == rt::FileCall::Rename) f.erase(from);
    f[op.to] = std::move(bytes);
  }
}

// Every disk a cut before each call (and after the last) can leave, under one model.
std::set<Folder> cutStates(const Recorded& r, bool posix) {
  std::set<Folder> out;
  std::set<Bytes> durable;
  for (const auto& [name, bytes] : r.start) durable.insert(bytes);
  Folder named = r.start;         // the names as the last folder sync kept them
  std::vector<NameOp> ops;        // the changes of names since
  Folder applied = r.start;       // the folder with every call made
  for (std::size_t i = 0; i <= r.calls.size(); ++i) {
    const Folder& now = i < r.calls.size() ? r.calls[i].before : r.end;
    if (i > 0 && r.calls[i - 1].call != rt::FileCall::Sync) {
      const Call& c = r.calls[i - 1];
      ops.push_back({c.call, c.path, c.to});
      apply(applied, ops.back(), now);
    }
    for (const auto& [name, bytes] : now)
      if (!applied.count(name) || applied.at(name) != bytes) ops.push_back({rt::FileCall::Sync, name, {}, true});
    applied = now;
    const std::size_t subsets = posix ? std::size_t(1) << ops.size() : 1;
    for (std::size_t mask = 0; mask < subsets; ++mask) {
      Folder names = named;
      for (std::size_t k = 0; k < ops.size(); ++k)
        if (!posix || (mask >> k & 1)) apply(names, ops[k], now);
      // Each file whose contents were never synced takes each of its variants.
      std::vector<Folder> states{names};
      for (const auto& [name, bytes] : names) {
        if (durable.count(bytes)) continue;
        std::vector<Folder> more;
        for (const Folder& s : states)
          for (const Bytes& v : dataVariants(bytes)) {
            Folder t = s;
            t[name] = v;
            more.push_back(std::move(t));
          }
        states = std::move(more);
      }
      out.insert(states.begin(), states.end());
    }
    if (i == r.calls.size() || r.calls[i].call != rt::FileCall::Sync) continue;
    if (r.calls[i].path == ".") {
      named = now;
      ops.clear();
    } else if (const auto f = now.find(r.calls[i].path); f != now.end()) {
      durable.insert(f->second);
    }
  }
  return out;
}

// The files of a folder, for a failure's message: name, size, and "=old"/"=new" where known.
std::string describe(const Folder& f) {
  std::string out;
  for (const auto& [name, bytes] : f)
    if (name.starts_with("VK6X0003")) out += name + ":" + std::to_string(bytes.size()) + " ";
  return out;
}

class SaveCrashFiles : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    previous_ = rt::gFileCall;
    rt::gFileCall = recordCall;
  }
  void TearDown() override {
    rt::gFileCall = previous_;
    DataTest::TearDown();
  }

  static void resetBlocks() {
    clearDataBlocks();
    common::gProjectParams.ProjX0 = 1000;
    common::gProjectParams.ProjY0 = 2000;
  }

  // Session start: the map's pair into the working pair.
  static int load() {
    resetBlocks();
    gTraceBuffer.ReadSlot = 1;
    gTraceBuffer.WriteSlot = 2;
    gTraceBuffer.KeepAttrs = 1;
    const int st = common::copyit(kMap, kWork, true);
    rt::closeAllUnits();
    return st;
  }

  static int saveBack() {
    gTraceBuffer.ReadSlot = 2;
    gTraceBuffer.WriteSlot = 1;
    gTraceBuffer.KeepAttrs = 1;
    const int st = common::copyit(kWork, kMap, true, true);
    rt::closeAllUnits();
    return st;
  }

  rt::FileCallFn previous_ = nullptr;
};

// The two edits of a session whose saves are cut: the second trace given other points of the
// same count (every file of the new pair differs from the old, with the old one's sizes), and
// the location renamed (only the block file differs: the new TR1 is the old one byte for byte).
enum class Edit { Points, RenameLocation };

// What a box of a save or of a recovery says the pair holds: 1 the save's traces, -1 those
// before it, 0 neither.
int claimOf(const std::string& box) {
  if (box.find("holds the traces of that save") != std::string::npos || box.find(" are saved") != std::string::npos)
    return 1;
  if (box.find("as they were before that save") != std::string::npos ||
      box.find("the map's files are left unchanged") != std::string::npos)
    return -1;
  return 0;
}

class SaveCrash : public SaveCrashFiles {
 protected:
  // Three entries, compacted by a first session, and a session with the edit in its working
  // copy; files of other maps, and a stray file of no map, that nothing may touch.
  void laySession(Edit edit) {
    resetBlocks();
    gTraceBuffer.OpenSlot = 1;
    ASSERT_EQ(common::OPNFIL(kMap, 1, "TR"), 0);
    gTraceBuffer.KeepAttrs = 1;
    gTraceBuffer.WriteSlot = 1;
    setTrace("1250", {{1, 1}, {2, 2}, {3, 1}});
    ASSERT_EQ(appendTrace(), 0);
    setTrace("1260", {{4, 4}, {5, 5}});
    ASSERT_EQ(appendTrace(), 0);
    setTrace(common::kLocationMark.view(), {{10, 20}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
    gTraceBuffer.LocationName = "DH-7";
    gTraceBuffer.SlotRec[1] = 3;
    ASSERT_EQ(common::WriteLocation(), 0);
    rt::closeAllUnits();
    ASSERT_EQ(load(), common::kCopyOk);
    ASSERT_EQ(saveBack(), common::kCopyOk);
    ASSERT_EQ(load(), common::kCopyOk);
    gTraceBuffer.OpenSlot = 2;
    ASSERT_EQ(common::OPNFIL(kWork, 0, "TR"), 0);
    gTraceBuffer.WriteSlot = 2;
    gTraceBuffer.ReadSlot = 2;
    const int edited = edit == Edit::Points ? 2 : 3;
    gTraceBuffer.SlotRec[2] = edited;
    float a, b, c, d;
    ASSERT_EQ(common::ReadTraceHead(a, b, c, d), 0);
    rt::Text<16> name;
    ASSERT_EQ(common::ReadTracePoints(name), 0);
    gTraceBuffer.SlotRec[2] = edited;
    if (edit == Edit::Points) {
      setTrace("1260", {{4, 4}, {6, 7}});
      ASSERT_EQ(common::WriteTrace(), 0);
    } else {
      gTraceBuffer.LocationName = "DH-8";
      ASSERT_EQ(common::WriteLocation(), 0);
    }
    rt::closeAllUnits();
    writeBytes("VK6X0002.TR1", entry("1250", 0, 0, 0, 0, 1, 7, 1, 7));
    writeBytes("VK6X0002.TR2", block("1250", 1, {{1, 1}}));
    writeBytes("VK6X0009.TN2", block("1270", 1, {{3, 3}}));  // map 9 is not in the catalogue
    writeBytes("VK6X0004.TR1", Bytes{});
    writeBytes("VK6X0004.TR2", Bytes{});
    before_ = folderNow();
    old1_ = before_.at("VK6X0003.TR1");
    old2_ = before_.at("VK6X0003.TR2");
    for (const auto& [name, bytes] : before_)
      if (name.starts_with("VK6X0002") || name.starts_with("VK6X0004") || name.starts_with("VK6X0009")) others_[name] = bytes;
  }

  // The save of a session so edited, its file calls recorded; its new pair in new1_, new2_.
  Recorded recordSave(Edit edit) {
    laySession(edit);
    resetBlocks();
    Recorded save = record([] { ASSERT_EQ(saveBack(), common::kCopyOk); });
    new1_ = save.end.at("VK6X0003.TR1");
    new2_ = save.end.at("VK6X0003.TR2");
    return save;
  }

  // The start after a cut (or a failed last step): the pair wholly old or wholly new, each box
  // true of it, every file of other maps as it was, nothing pending, and the map opens. True
  // when the pair is old or new.
  bool startFinds(const Folder& state, const std::string& what) {
    layFolder(state);
    return startFindsFolder(what);
  }
  bool startFindsFolder(const std::string& what) {
    resetBlocks();
    kit::record::reset();
    common::RecoverPairs(4);
    const Folder after = folderNow();
    const auto at = [&](const char* name) { return after.count(name) ? after.at(name) : Bytes{1}; };
    const bool isOld = at("VK6X0003.TR1") == old1_ && at("VK6X0003.TR2") == old2_;
    const bool isNew = at("VK6X0003.TR1") == new1_ && at("VK6X0003.TR2") == new2_;
    for (const std::string& box : kit::record::log()) {
      const int claim = claimOf(box);
      EXPECT_TRUE(claim == 0 || (claim > 0 ? isNew : isOld)) << what << ": " << box;
    }
    bool othersKept = true;
    for (const auto& [name, bytes] : others_) othersKept = othersKept && after.count(name) && after.at(name) == bytes;
    const bool opens = !common::PairPending(kMap) && common::RecoverPairs(4) == 0 && load() == common::kCopyOk;
    EXPECT_TRUE(isOld || isNew) << what << ": " << describe(folderNow()) << " -> " << describe(after);
    EXPECT_TRUE(othersKept) << what;
    EXPECT_TRUE(opens) << what;
    return isOld || isNew;
  }

  Folder before_;
  Bytes old1_, old2_, new1_, new2_;
  Folder others_;
};

TEST_F(SaveCrash, EveryCutOfASaveAndOfItsRecoveryLeavesTheOldOrTheNewPair) {
  for (const Edit edit : {Edit::Points, Edit::RenameLocation}) {
    SCOPED_TRACE(edit == Edit::Points ? "points changed" : "location renamed");
    const Recorded save = recordSave(edit);
    ASSERT_EQ(new1_.size(), old1_.size());
    ASSERT_EQ(new2_.size(), old2_.size());
    ASSERT_NE(new2_, old2_);
    ASSERT_EQ(new1_ == old1_, edit == Edit::RenameLocation);

    int neither = 0;
    std::set<Folder> seen;
    for (const bool posix : {false, true}) {
      const std::set<Folder> states = cutStates(save, posix);
      int again = 0;
      for (const Folder& state : states) {
        if (!startFinds(state, posix ? "POSIX cut" : "ordered cut")) {
          ++neither;
          continue;
        }
        // A second cut, during the recovery of that state.
        layFolder(state);
        resetBlocks();
        const Recorded recovery = record([] { common::RecoverPairs(4); });
        for (const bool posix2 : {false, true})
          for (const Folder& cut : cutStates(recovery, posix2)) {
            if (!seen.insert(cut).second || states.count(cut)) continue;
            ++again;
            if (!startFinds(cut, posix2 ? "POSIX cut of a recovery" : "ordered cut of a recovery")) ++neither;
          }
      }
      std::cout << (posix ? "POSIX worst case" : "ordered metadata") << ": " << save.calls.size() << " file calls, "
                << states.size() << " states after a cut of the save, " << again
                << " further states after a cut of their recovery\n";
    }
    std::cout << "states neither old nor new: " << neither << "\n";
    EXPECT_EQ(neither, 0);
  }
}

// The recovery of every state a cut of a save leaves, with one of its file calls failing (EIO),
// once or from then on (a disk that went away): a rename of TN2 over TR2, a folder sync after
// it, a removal. The pair ends wholly old or wholly new byte for byte and the box says which,
// or, where nothing could be put in order, every file is left as it was and the map is not
// opened. A whole pair opens at once, whatever was left beside it, and the next start (without
// the fault) keeps that same pair and says so truly.
TEST_F(SaveCrash, ARecoveryWhoseFileCallFailsEndsOldOrNewAndSaysWhich) {
  static int failAt, callsSeen;
  static bool fromThenOn;
  const rt::FileCallFn withFault = [](rt::FileCall c, int fd, const std::string& path, const std::string& to) {
    ++callsSeen;
    if (callsSeen == failAt || (fromThenOn && callsSeen > failAt)) return EIO;
    return rt::SystemFileCall(c, fd, path, to);
  };
  auto pairFiles = [](const Folder& f) {
    Folder out;
    for (const auto& [name, bytes] : f)
      if (name.starts_with("VK6X0003.T") && name.size() == 12) out[name] = bytes;  // not the .BAD copies
    return out;
  };
  for (const Edit edit : {Edit::Points, Edit::RenameLocation}) {
    SCOPED_TRACE(edit == Edit::Points ? "points changed" : "location renamed");
    const Recorded save = recordSave(edit);
    std::set<Folder> states = cutStates(save, false);
    for (const Folder& f : cutStates(save, true)) states.insert(f);
    int runs = 0, stuck = 0, whole = 0;
    for (const Folder& state : states) {
      // The recovery's own calls, as it makes them without a fault.
      layFolder(state);
      resetBlocks();
      const Recorded recovery = record([] { common::RecoverPairs(4); });
      for (std::size_t k = 1; k <= recovery.calls.size(); ++k)
        for (const bool persistent : {false, true}) {
          const std::string what = "call " + std::to_string(k) + " (" +
                                   vt_test::FileCallRecord{recovery.calls[k - 1].call, recovery.calls[k - 1].path,
                                                           recovery.calls[k - 1].to, {}}
                                       .text() +
                                   (persistent ? ") failing from then on" : ") failing once") + " in " +
                                   describe(state);
          SCOPED_TRACE(what);
          ++runs;
          layFolder(state);
          resetBlocks();
          kit::record::reset();
          failAt = int(k);
          callsSeen = 0;
          fromThenOn = persistent;
          rt::gFileCall = withFault;
          common::RecoverPairs(4);
          rt::closeAllUnits();
          const Folder after = folderNow();
          const auto at = [&](const char* name) { return after.count(name) ? after.at(name) : Bytes{1}; };
          const bool isOld = at("VK6X0003.TR1") == old1_ && at("VK6X0003.TR2") == old2_;
          const bool isNew = at("VK6X0003.TR1") == new1_ && at("VK6X0003.TR2") == new2_;
          bool saidStuck = false;
          for (const std::string& box : kit::record::log()) {
            const int claim = claimOf(box);
            EXPECT_TRUE(claim == 0 || (claim > 0 ? isNew : isOld)) << box;
            saidStuck = saidStuck || box.find("left files that could not be put in order") != std::string::npos;
          }
          // The map opens at once, unless nothing could be put in order (its files are as they were).
          rt::gFileCall = recordCall;
          const bool opens = load() == common::kCopyOk;
          if (saidStuck) {
            ++stuck;
            EXPECT_TRUE(pairFiles(after) == pairFiles(state));
            EXPECT_FALSE(opens);
            continue;
          }
          ++whole;
          EXPECT_TRUE(isOld || isNew) << describe(after);
          EXPECT_TRUE(opens);
          // The next start keeps a new pair, whatever it finds beside it; an old one it may only
          // complete, where the files left prove the save (a rename of TN2 that failed).
          layFolder(after);
          EXPECT_TRUE(startFindsFolder("the next start"));
          const Folder next = folderNow();
          if (isNew || !persistent) {
            EXPECT_EQ(next.at("VK6X0003.TR1"), after.at("VK6X0003.TR1"));
            EXPECT_EQ(next.at("VK6X0003.TR2"), after.at("VK6X0003.TR2"));
          }
        }
    }
    std::cout << states.size() << " states, " << runs << " recoveries with a failing call: " << whole
              << " left a whole pair, " << stuck << " left every file as it was\n";
    EXPECT_GT(whole, 0);
  }
}

// The last steps of a save failing after both renames: the removal of TO1, the folder sync after
// it (made when the new TR1 is the old one byte for byte), the removal of the journal. The save's
// box says what is on disk, and the next start (without the fault) says truly what it found.
TEST_F(SaveCrash, ASaveWhoseLastStepsFailSaysWhatIsOnDisk) {
  struct Case {
    Edit edit;
    const char* what;
    rt::FileCall call;
    const char* path;  // the last part of the call's path: the fault
    const char* saveBox;
    bool to1, tj1;  // left beside the new pair
  } cases[] = {
      {Edit::Points, "the removal of TO1", rt::FileCall::Remove, "VK6X0003.TO1",
       "VK6X0003.TO1, their directory file as it was before this save, could not be removed: it is kept with the "
       "save's journal VK6X0003.TJ1",
       true, true},
      {Edit::Points, "the removal of TJ1", rt::FileCall::Remove, "VK6X0003.TJ1",
       "the save's journal VK6X0003.TJ1 could not be removed", false, true},
      {Edit::RenameLocation, "the removal of TO1", rt::FileCall::Remove, "VK6X0003.TO1",
       "VK6X0003.TO1, their directory file as it was before this save, could not be removed: it is kept with the "
       "save's journal VK6X0003.TJ1",
       true, true},
      {Edit::RenameLocation, "the sync after the removal of TO1", rt::FileCall::Sync, ".",
       "their folder could not be synced to the disk after VK6X0003.TO1 was removed: the save's journal "
       "VK6X0003.TJ1 is kept",
       false, true},
      {Edit::RenameLocation, "the removal of TJ1", rt::FileCall::Remove, "VK6X0003.TJ1",
       "the save's journal VK6X0003.TJ1 could not be removed", false, true},
  };
  static const Case* fault;
  static bool to1Gone;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edit == Edit::Points ? "points changed: " : "location renamed: ") + c.what);
    laySession(c.edit);
    {
      // A folder sync fails only once TO1 is gone, as the fault of that case.
      vt_test::FileCalls calls;
      fault = &c;
      to1Gone = false;
      calls.fault([](const vt_test::FileCallRecord& r) {
        const std::string last = r.path.substr(r.path.rfind('/') + 1);
        if (r.call == rt::FileCall::Remove && last == "VK6X0003.TO1") to1Gone = true;
        if (r.call != fault->call || last != fault->path) return 0;
        return fault->call == rt::FileCall::Sync && !to1Gone ? 0 : EIO;
      });
      resetBlocks();
      kit::record::reset();
      EXPECT_EQ(saveBack(), common::kCopyOk);
    }
    const Folder after = folderNow();
    new1_ = after.at("VK6X0003.TR1");
    new2_ = after.at("VK6X0003.TR2");
    EXPECT_NE(new2_, old2_);
    ASSERT_EQ(kit::record::log().size(), 1u);
    const std::string box = kit::record::log()[0];
    EXPECT_NE(box.find(std::string(" VK6X0003.TR1 and VK6X0003.TR2 are saved, but ") + c.saveBox), std::string::npos)
        << box;
    EXPECT_EQ(after.count("VK6X0003.TO1") == 1, c.to1);
    EXPECT_EQ(after.count("VK6X0003.TJ1") == 1, c.tj1);
    EXPECT_TRUE(startFindsFolder("the next start"));
    EXPECT_TRUE(kit::record::log().empty() ||
                kit::record::log()[0].find("had put its files in place") != std::string::npos);
  }
}

}  // namespace
