// The work file against a plain byte model: records written in and out of sequence, rewritten
// in place, beyond the end, in runs; every read must give the model's record, and whenever the
// program reads, the file on disk must already hold everything written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <unistd.h>
#include <string>
#include <vector>

#include "common/workfile.h"
#include "filecalls.h"
#include "runtime/units.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr int kRecl = 24;

Bytes onDisk(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes diskRecord(const std::string& path, long long k) {
  std::ifstream in(path, std::ios::binary);
  in.seekg((k - 1) * kRecl);
  Bytes r(kRecl, 0);
  in.read(reinterpret_cast<char*>(r.data()), kRecl);
  return r;
}

Bytes record(long long k, int stamp) {
  Bytes r(kRecl);
  for (int i = 0; i < kRecl; ++i) r[std::size_t(i)] = std::uint8_t(k * 7 + stamp * 13 + i);
  return r;
}

class WorkFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = (fs::temp_directory_path() / ("vt-workfile-" + std::to_string(::getpid()))).string();
    fs::remove(path);
  }
  void TearDown() override { fs::remove(path); }

  // The model's record k (zeros in gaps).
  Bytes expected(long long k) const {
    Bytes r(kRecl, 0);
    const std::size_t at = std::size_t((k - 1) * kRecl);
    for (std::size_t i = 0; i < std::size_t(kRecl) && at + i < model.size(); ++i) r[i] = model[at + i];
    return r;
  }
  void put(long long k, const Bytes& r) {
    const std::size_t at = std::size_t((k - 1) * kRecl);
    if (model.size() < at + r.size()) model.resize(at + r.size(), 0);
    std::copy(r.begin(), r.end(), model.begin() + std::ptrdiff_t(at));
  }
  long long records() const { return (long long)model.size() / kRecl; }

  std::string path;
  Bytes model;
};

TEST_F(WorkFileTest, MixedTransfersMatchAByteModel) {
  common::WorkFile f(kRecl);
  int status = 0;
  ASSERT_TRUE(f.open(path, status));
  std::mt19937 rng(5);
  long long focus = 1;
  // Long sequential appends fill and pass the gathering window (256 KiB is about 11,000 records
  // here); the other steps rewrite, leave gaps and work in runs, mostly near a place that wanders,
  // so that they keep meeting the records the window holds.
  int stamp = 0;
  // Records k .. end - 1 of stamp mark, written one by one or, with inPlace, filled in the window's
  // free places a few at a time wherever it offers them (past the window's end it offers none).
  auto stretch = [&](long long k, long long end, int mark, bool inPlace) {
    while (k < end) {
      long long room = 0;
      std::uint8_t* at = inPlace ? f.appendRoom(k, room) : nullptr;
      if (!at) {
        const Bytes r = record(k, mark);
        if (!f.write(k, r.data())) return false;
        put(k, r);
        ++k;
        continue;
      }
      const long long n = std::min<long long>({room, end - k, 1 + (long long)(rng() % 700)});
      for (long long j = 0; j < n; ++j) {
        const Bytes r = record(k + j, mark);
        std::copy(r.begin(), r.end(), at + j * kRecl);
        put(k + j, r);
      }
      // Now and then a fill is told as none: it is not written, and the next turn fills it again.
      const long long told = rng() % 10 == 0 ? 0 : n;
      f.appended(told);
      k += told;
    }
    return true;
  };
  ASSERT_TRUE(stretch(1, 6001, 0, false));
  ASSERT_TRUE(stretch(6001, 12001, 0, true));
  for (int step = 0; step < 3000; ++step) {
    const int op = int(rng() % 6);
    const long long n = records();
    if (rng() % 50 == 0) focus = 1 + (long long)(rng() % std::uint32_t(n));
    // A record near the focus, within 1 .. n + over.
    auto near = [&](long long over) {
      const long long k = focus - 1500 + (long long)(rng() % 3000);
      return std::clamp<long long>(k, 1, n + over);
    };
    ++stamp;
    SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
    if (op == 0) {  // rewrite one record anywhere
      const long long k = near(0);
      const Bytes r = record(k, stamp);
      ASSERT_TRUE(f.write(k, r.data()));
      put(k, r);
    } else if (op == 1) {  // a short sequential stretch, sometimes past the end
      const long long k = near(20);
      ASSERT_TRUE(stretch(k, k + 30, stamp, rng() % 2 == 0));
    } else if (op == 2) {  // read one record, in range or just beyond
      const long long k = rng() % 20 == 0 ? n + 1 + (long long)(rng() % 3) : near(0);
      Bytes r(kRecl, 0xEE);
      const bool ok = f.read(k, r.data());
      ASSERT_EQ(ok, k <= n) << k;
      if (ok) {
        ASSERT_EQ(r, expected(k)) << k;
        ASSERT_EQ(diskRecord(path, k), r) << k;
        ASSERT_EQ(fs::file_size(path), model.size());
      }
    } else if (op == 3) {  // read a run
      const long long k = near(0);
      const long long m = std::min<long long>(1 + rng() % 5000, n - k + 1);
      Bytes run(std::size_t(m * kRecl));
      ASSERT_TRUE(f.readRun(k, m, run.data()));
      for (long long j = 0; j < m; ++j)
        ASSERT_TRUE(std::equal(run.begin() + j * kRecl, run.begin() + (j + 1) * kRecl, expected(k + j).begin())) << k + j;
    } else if (op == 4) {  // write a run, now and then past the end
      const long long k = near(10);
      const long long m = 1 + rng() % 3000;
      Bytes run;
      for (long long j = k; j < k + m; ++j) {
        const Bytes r = record(j, stamp);
        run.insert(run.end(), r.begin(), r.end());
        put(j, r);
      }
      ASSERT_TRUE(f.writeRun(k, m, run.data()));
    } else {  // a gap: a record well beyond the end; those between read as zeros
      const long long k = n + 1 + (long long)(rng() % 50);
      const Bytes r = record(k, stamp);
      ASSERT_TRUE(f.write(k, r.data()));
      put(k, r);
    }
  }
  f.close(false);
  EXPECT_EQ(onDisk(path), model);

  // Opened again, the file keeps its records and its end.
  ASSERT_TRUE(f.open(path, status));
  Bytes r(kRecl);
  ASSERT_TRUE(f.read(records(), r.data()));
  EXPECT_EQ(r, expected(records()));
  EXPECT_FALSE(f.read(records() + 1, r.data()));
  f.close(true);
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(WorkFileTest, AGatheredWriteThatFailsFailsWhatFollowsUntilClosed) {
  // A device that takes no data: the gathered records fail when they go to it.
  common::WorkFile f(kRecl);
  int status = 0;
  ASSERT_TRUE(f.open("/dev/full", status));
  const Bytes r = record(1, 0);
  ASSERT_TRUE(f.write(1, r.data()));
  Bytes back(kRecl);
  EXPECT_FALSE(f.read(1, back.data()));
  EXPECT_FALSE(f.write(2, r.data()));
  EXPECT_FALSE(f.flush());
  f.close(false);
  ASSERT_TRUE(f.open(path, status));
  EXPECT_TRUE(f.write(1, r.data()));
  EXPECT_TRUE(f.read(1, back.data()));
  EXPECT_EQ(back, r);
}

// Deleting a work file as it closes, and a unit's file closed for deletion, go through the file
// call seam like every other removal: the call is seen, and when it fails the file stays whole.
TEST_F(WorkFileTest, RemovalsOnClosePassThroughTheFileCallSeam) {
  struct Case {
    const char* name;
    bool unit;  // a unit-numbered file, else a work file
    int fault;  // the error the removal fails with, 0 for none
  } cases[] = {{"work file", false, 0}, {"work file, removal fails", false, EACCES},
               {"unit", true, 0}, {"unit, removal fails", true, EACCES}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path);
    vt_test::FileCalls calls;
    calls.fault([&](const vt_test::FileCallRecord& r) { return r.call == rt::FileCall::Remove ? c.fault : 0; });
    const Bytes r = record(1, 3);
    if (c.unit) {
      ASSERT_EQ(rt::openUnit(20, path, rt::FileStatus::New, rt::Access::Direct, kRecl), rt::kOk);
      ASSERT_EQ(rt::writeRecord(20, 1, r.data()), rt::kOk);
      rt::closeUnit(20, true);
    } else {
      common::WorkFile f(kRecl);
      int status = 0;
      ASSERT_TRUE(f.open(path, status));
      ASSERT_TRUE(f.write(1, r.data()));
      f.close(true);
    }
    const std::string base = path.substr(path.rfind('/') + 1);
    EXPECT_EQ(calls.texts(), std::vector<std::string>{"Remove " + base});
    EXPECT_EQ(fs::exists(path), c.fault != 0);
    if (c.fault != 0) {
      EXPECT_EQ(onDisk(path), r);
    }
  }
}

}  // namespace
