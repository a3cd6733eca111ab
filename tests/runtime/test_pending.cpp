// A file replaced whole: its contents are synced before the rename puts it in place and the
// folder after it; a failure at any of these leaves the older file (nothing replaced) or tells
// that the new one is in place but may not last.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "filecalls.h"
#include "runtime/paths.h"
#include "runtime/pending.h"
#include "testfiles.h"

namespace fs = std::filesystem;

namespace {

// A folder of the test's own below the test work folder (or /tmp).
fs::path workFolder(const char* name) {
  const char* work = std::getenv("VT_TEST_WORK");
  return fs::path(work ? work : "/tmp") / name;
}

TEST(PendingFile, SyncsTheFileBeforeItsRenameAndTheFolderAfter) {
  const fs::path dir = workFolder("PendingFile");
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
  const fs::path dir = workFolder("PendingFolder");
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

// What stands in place of the file and is no file is left as it is and nothing is written: a
// FIFO (a rename would drop it, a write wait on it), a link to a memory device, a folder. The
// error tells it, and the cause a box gives names what stands there.
TEST(PendingFile, NoFileInPlaceOfTheFileIsRefusedUntouched) {
  const fs::path dir = workFolder("PendingNoFile");
  struct Case {
    const char* by;  // "fifo", "folder", or the device linked to
    int error;
    const char* cause;
  } cases[] = {
      {"fifo", EINVAL, "a FIFO, not a file"},
      {"folder", EISDIR, "Is a directory"},
      {"/dev/null", EINVAL, "the device /dev/null, not a file"},
      {"/dev/zero", EINVAL, "the device /dev/zero, not a file"},
      {"/dev/full", EINVAL, "the device /dev/full, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.by);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string file = (dir / "SETUP.ANS").string();
    ASSERT_TRUE(vt_test::placeNoFile(file, c.by));
    int error = 0;
    EXPECT_EQ(rt::commitFile(file, "new contents\n", &error), rt::Committed::Nothing);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(rt::causeIn(error, file), std::string(c.cause) + ", in the folder " + dir.string());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temporary left
    EXPECT_TRUE(vt_test::noFileLeft(file, c.by));
  }
}

// Which of a file's blocks are in the system's cache (one flag a block); empty when that cannot be
// told.
std::vector<bool> cachedBlocks(const std::string& file) {
  const std::size_t size = std::size_t(fs::file_size(file));
  const long page = ::sysconf(_SC_PAGESIZE);
  std::vector<bool> cached;
  const int fd = ::open(file.c_str(), O_RDONLY);
  void* map = fd >= 0 && size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
  if (map != MAP_FAILED) {
    std::vector<unsigned char> in((size + std::size_t(page) - 1) / std::size_t(page));
    if (::mincore(map, size, in.data()) == 0)
      for (unsigned char c : in) cached.push_back((c & 1) != 0);
    ::munmap(map, size);
  }
  if (fd >= 0) ::close(fd);
  return cached;
}

// A file written for the disk directly: whole blocks from aligned memory go past the cache, any
// other write through it, those behind the caller too, and the file holds every byte in order. A full disk (a limit on the
// file's size inside a block, on a block's edge, or none) fails the commit and keeps the older
// file, as a cached write does.
TEST(PendingFile, DirectWritesKeepEveryByteAndEveryFailure) {
  const fs::path dir = workFolder("PendingDirect");
  constexpr std::size_t B = rt::PendingFile::kDirectBlock;
  struct Write {
    std::size_t size;
    std::size_t misalign;  // bytes past a block's start in memory
    bool behind = false;   // written behind the caller
  };
  struct Case {
    const char* what;
    std::vector<Write> writes;
    long long limit;  // bytes the file may grow to; -1 for none
    std::size_t uncached;  // leading blocks that must have gone past the cache (when it can be told)
  } cases[] = {
      {"whole blocks, then a tail", {{3 * B, 0}, {B, 0}, {100, 0}}, -1, 4},
      {"a tail in the middle: the rest goes through the cache", {{2 * B, 0}, {B + 7, 0}, {2 * B, 0}}, -1, 2},
      {"memory off its block", {{2 * B, 5}, {2 * B, 0}}, -1, 0},
      {"nothing but a tail", {{17, 0}}, -1, 0},
      {"blocks behind, then a tail", {{2 * B, 0, true}, {3 * B, 0, true}, {B, 0}, {99, 0}}, -1, 6},
      {"a tail behind, then blocks", {{B + 1, 0, true}, {2 * B, 0, true}}, -1, 0},
      {"a full disk behind", {{2 * B, 0, true}, {2 * B, 0, true}, {2 * B, 0, true}, {10, 0}},
       static_cast<long long>(3 * B + 5), 0},
      {"a full disk inside a block", {{4 * B, 0}, {100, 0}}, static_cast<long long>(2 * B + 123), 0},
      {"a full disk on a block's edge", {{2 * B, 0}, {2 * B, 0}}, static_cast<long long>(2 * B), 0},
      {"a full disk inside the tail", {{B, 0}, {B / 2, 0}}, static_cast<long long>(B + 9), 0},
  };
  std::mt19937 rng(7);
  struct Free {
    void operator()(char* p) const { ::operator delete[](p, std::align_val_t(B)); }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string file = (dir / "BIG.DXF").string();
    vt_test::writeFile(file, "older file\n");
    std::string want;
    rt::PendingFile f;
    ASSERT_TRUE(f.open(file, rt::PendingFile::Writes::Direct));
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    if (c.limit >= 0) {
      struct rlimit lim = old;
      lim.rlim_cur = rlim_t(c.limit);
      setrlimit(RLIMIT_FSIZE, &lim);
    }
    bool written = true;
    std::vector<std::unique_ptr<char[], Free>> held;  // a write behind keeps its memory until the next call
    for (const Write& w : c.writes) {
      held.emplace_back(static_cast<char*>(::operator new[](w.size + B, std::align_val_t(B))));
      char* p = held.back().get() + w.misalign;
      for (std::size_t i = 0; i < w.size; ++i) p[i] = char('a' + rng() % 26);
      want.append(p, w.size);
      written = (w.behind ? f.writeBehind(p, w.size) : f.write(p, w.size)) && written;
    }
    const rt::Committed result = f.commit();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    const bool fits = c.limit < 0 || (long long)want.size() <= c.limit;
    if (fits) {
      EXPECT_TRUE(written);  // a cached write or one behind may fail only at the commit
    }
    EXPECT_EQ(result, fits ? rt::Committed::Durable : rt::Committed::Nothing);
    EXPECT_EQ(f.error(), fits ? 0 : EFBIG);
    // Before the file is read back. On a file system that keeps files in memory every block is
    // cached.
    struct statfs st {};
    if (fits && ::statfs(dir.c_str(), &st) == 0 && st.f_type != 0x01021994 /* tmpfs */) {
      const std::vector<bool> cached = cachedBlocks(file);
      for (std::size_t b = 0; b < c.uncached && b < cached.size(); ++b) EXPECT_FALSE(cached[b]) << "block " << b;
    }
    EXPECT_EQ(vt_test::readFile(file), fits ? want : "older file\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temporary left
  }
}

}  // namespace
