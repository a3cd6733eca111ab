// The process lock file: taken on whatever stands at its name without waiting on it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "otheruser.h"
#include "runtime/filelock.h"

namespace fs = std::filesystem;

namespace {

// A FIFO in place of the lock file that the user may only read (made by another user): its open
// for reading would wait for a writer for ever. The lock is taken on it at once instead, as on a
// lock file that may only be read. Run as a user other than the FIFO's owner (as "nobody" when
// the test runs as root, who may write any FIFO); a lock still waiting after 5 seconds ends the
// child by its alarm.
TEST(FileLock, AFifoThatMayOnlyBeReadIsLockedWithoutWaiting) {
  vt_test::OtherUserFolder folder("filelock");
  if (!folder.unusable().empty()) GTEST_SKIP() << folder.unusable();
  const fs::path fifo = folder.path() / "TILK.LCK";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0444), 0);
  ASSERT_EQ(chmod(fifo.c_str(), 0444), 0);  // whatever the umask
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (geteuid() == 0 && !vt_test::becomeNobody()) _exit(2);
    alarm(5);
    _exit(rt::lockForProcess(fifo.string()) == rt::LockResult::Taken ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::is_fifo(fifo));
}

}  // namespace
