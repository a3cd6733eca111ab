// A direct-access work file of fixed-length binary records (record k from 1 at byte
// (k - 1) * recl), and the private folder that holds a program's work files.
//
// Records pass through one window of consecutive records held in memory: writes in sequence
// gather there and go to the file as one block, and a read that misses the window reads a
// block ahead. A read that follows a write first puts the window's changes on disk, so the
// file is complete on disk whenever the program reads it back. A failed transfer (also one of
// gathered writes found only later) fails every later call until the file is closed.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace common {

class WorkFile {
 public:
  explicit WorkFile(int recl) : recl_(recl) {}
  ~WorkFile() { close(true); }
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  // Opens the file, creating it or reusing what is there (status unknown); false on failure,
  // with errno's value in status.
  bool open(const std::string& path, int& status);
  bool isOpen() const { return fd_ >= 0; }
  // Writes record k (gaps before it read back as zeros); false on failure.
  bool write(long long k, const std::uint8_t* rec);
  // The place of record k in the window, for the caller to fill in whole at once (a write without
  // the copy); nullptr on failure.
  std::uint8_t* place(long long k) {
    // The next record of a window that has room, a run of writes in sequence, at no call.
    if (k == first_ + count_ && count_ > 0 && count_ < capacity_ && fd_ >= 0 && !failed_) {
      ++count_;
      dirty_ = true;
      if (records_ < k) records_ = k;
      return window_.get() + (k - first_) * recl_;
    }
    return placeElsewhere(k);
  }
  // The window's free places from record k on, where k is the next record of a run of writes in
  // sequence and the window has room (else nullptr: place() moves the window). room tells how
  // many records fit; the caller fills in the first n of them whole and tells n to appended().
  std::uint8_t* appendRoom(long long k, long long& room) {
    room = 0;
    if (k != first_ + count_ || count_ <= 0 || count_ >= capacity_ || fd_ < 0 || failed_) return nullptr;
    room = capacity_ - count_;
    return window_.get() + count_ * recl_;
  }
  void appended(long long n) {
    if (n <= 0) return;
    count_ += n;
    dirty_ = true;
    if (records_ < first_ + count_ - 1) records_ = first_ + count_ - 1;
  }
  // Reads record k; false past the end or on failure.
  bool read(long long k, std::uint8_t* rec);
  // Records k .. k + n - 1 in one transfer, for passes over a long run; false as above.
  bool readRun(long long k, long long n, std::uint8_t* recs);
  bool writeRun(long long k, long long n, const std::uint8_t* recs);
  // Puts the window's changes on disk; false on failure.
  bool flush();
  // Closes, and with remove deletes the file.
  void close(bool remove);
  const std::string& path() const { return path_; }

 private:
  bool fail();
  std::uint8_t* placeElsewhere(long long k);
  bool putAll(const std::uint8_t* recs, long long n, long long k);
  bool getAll(std::uint8_t* recs, long long n, long long k);
  bool inWindow(long long k) const { return k >= first_ && k < first_ + count_; }

  int recl_;
  int fd_ = -1;
  std::string path_;
  bool failed_ = false;
  long long records_ = 0;  // records in the file, the window's unwritten ones included
  // Allocated zeroed at the first open and kept: calloc leaves the zeroing to the system, page by
  // page as the window is first used, so a file that holds a few records costs a few pages.
  struct Free {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<std::uint8_t[], Free> window_;
  long long capacity_ = 0;  // records the window holds
  long long first_ = 1;    // the window holds records first_ .. first_ + count_ - 1
  long long count_ = 0;
  bool dirty_ = false;     // the window holds changes not yet on disk
};

// The work files of a process live in a folder of their own (PREFIX-XXXXXX below $TMPDIR or
// /tmp, made at first use), so that two programs started in the same folder never write into
// each other's files. The folder and what it holds are removed at program end.
// Opens NAME in that folder (making the folder first); false on failure, with errno's value in
// status.
bool OpenWorkFile(WorkFile& f, std::string_view prefix, std::string_view name, int& status);
// The folder ("" before first use or after removal).
std::string WorkFolder();
// Removes the folder with every file in it.
void RemoveWorkFolder();

}  // namespace common
