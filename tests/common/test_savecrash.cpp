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

class SaveCrash : public DataTest {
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

TEST_F(SaveCrash, EveryCutOfASaveAndOfItsRecoveryLeavesTheOldOrTheNewPair) {
  // Three entries, compacted by a first session; the edit gives the second trace other points
  // of the same count, so that the new pair has the old one's sizes.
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
  gTraceBuffer.SlotRec[2] = 2;
  float a, b, c, d;
  ASSERT_EQ(common::ReadTraceHead(a, b, c, d), 0);
  setTrace("1260", {{4, 4}, {6, 7}});
  gTraceBuffer.SlotRec[2] = 2;
  ASSERT_EQ(common::WriteTrace(), 0);
  rt::closeAllUnits();
  // Files of other maps, and a stray file of no map, that nothing may touch.
  writeBytes("VK6X0002.TR1", entry("1250", 0, 0, 0, 0, 1, 7, 1, 7));
  writeBytes("VK6X0002.TR2", block("1250", 1, {{1, 1}}));
  writeBytes("VK6X0009.TN2", block("1270", 1, {{3, 3}}));  // map 9 is not in the catalogue
  writeBytes("VK6X0004.TR1", Bytes{});
  writeBytes("VK6X0004.TR2", Bytes{});
  const Folder before = folderNow();
  const Bytes old1 = before.at("VK6X0003.TR1"), old2 = before.at("VK6X0003.TR2");
  Folder others;
  for (const auto& [name, bytes] : before)
    if (name.starts_with("VK6X0002") || name.starts_with("VK6X0004") || name.starts_with("VK6X0009")) others[name] = bytes;

  resetBlocks();
  const Recorded save = record([] { ASSERT_EQ(saveBack(), common::kCopyOk); });
  const Bytes new1 = save.end.at("VK6X0003.TR1"), new2 = save.end.at("VK6X0003.TR2");
  ASSERT_EQ(new1.size(), old1.size());
  ASSERT_EQ(new2.size(), old2.size());
  ASSERT_NE(new2, old2);

  // The start after a cut: the pair wholly old or wholly new, every file of other maps as it
  // was, nothing pending, and the map opens.
  int neither = 0;
  auto check = [&](const Folder& state, const std::string& what) {
    layFolder(state);
    resetBlocks();
    kit::record::reset();
    common::RecoverPairs(4);
    const Folder after = folderNow();
    const auto at = [&](const char* name) { return after.count(name) ? after.at(name) : Bytes{1}; };
    const bool isOld = at("VK6X0003.TR1") == old1 && at("VK6X0003.TR2") == old2;
    const bool isNew = at("VK6X0003.TR1") == new1 && at("VK6X0003.TR2") == new2;
    bool othersKept = true;
    for (const auto& [name, bytes] : others) othersKept = othersKept && after.count(name) && after.at(name) == bytes;
    const bool opens = !common::PairPending(kMap) && common::RecoverPairs(4) == 0 && load() == common::kCopyOk;
    if (!isOld && !isNew) ++neither;
    EXPECT_TRUE(isOld || isNew) << what << ": " << describe(state) << " -> " << describe(after);
    EXPECT_TRUE(othersKept) << what;
    EXPECT_TRUE(opens) << what;
    return isOld || isNew;
  };

  std::set<Folder> seen;
  for (const bool posix : {false, true}) {
    const std::set<Folder> states = cutStates(save, posix);
    int again = 0;
    for (const Folder& state : states) {
      if (!check(state, posix ? "POSIX cut" : "ordered cut")) continue;
      // A second cut, during the recovery of that state.
      layFolder(state);
      resetBlocks();
      const Recorded recovery = record([] { common::RecoverPairs(4); });
      for (const bool posix2 : {false, true})
        for (const Folder& cut : cutStates(recovery, posix2)) {
          if (!seen.insert(cut).second || states.count(cut)) continue;
          ++again;
          check(cut, posix2 ? "POSIX cut of a recovery" : "ordered cut of a recovery");
        }
    }
    std::cout << (posix ? "POSIX worst case" : "ordered metadata") << ": " << save.calls.size() << " file calls, "
              << states.size() << " states after a cut of the save, " << again
              << " further states after a cut of their recovery\n";
  }
  std::cout << "states neither old nor new: " << neither << "\n";
  EXPECT_EQ(neither, 0);
}

}  // namespace
