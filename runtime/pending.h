// A file written under a temporary name beside its final name and put in place only once
// every write, its sync to the disk and the close have succeeded: an older file of that name
// stays as it was until then, and a failed or abandoned write leaves nothing behind.
#pragma once
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace rt {

// What a commit left on disk.
enum class Committed {
  Nothing,     // nothing was replaced: an older file of the name is as it was
  NotDurable,  // the new file is in place, but its folder could not be synced: the name may
               // not outlast a power loss
  Durable,     // the new file is in place, its contents and its name synced
};

class PendingFile {
 public:
  // How the contents go to the disk. Direct suits a large file that is synced anyway: writes of
  // whole blocks (kDirectBlock) from memory aligned to a block go straight to the disk, with no
  // copy into the system's cache, nothing there for the sync to write back and nothing for the
  // replacement of the file to free later. A write that is not whole blocks, or a file system
  // that refuses such writes, goes through the cache from then on.
  enum class Writes { Cached, Direct };
  static constexpr std::size_t kDirectBlock = 4096;

  PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Creates the temporary file in the folder of `path` (an existing file of that name is found
  // case-blind, backslashes are read as slashes). False when it cannot be created, or when what
  // stands at `path` is no file (a FIFO, a device: error() EINVAL; a folder: EISDIR).
  bool open(std::string_view path, Writes writes = Writes::Cached);
  bool isOpen() const { return fp_ != nullptr; }
  // Writes are collected in the stream's buffer; a failure is remembered for commit().
  bool write(const void* data, std::size_t n);
  bool write(std::string_view s) { return write(s.data(), s.size()); }
  // A write that goes on behind the caller where it goes straight to the disk: it returns at
  // once (false when an earlier write failed), and the memory stays the file's until the next
  // call of any kind, which waits for it; a failure is remembered for commit(). Otherwise the
  // same as write().
  bool writeBehind(const void* data, std::size_t n);
  // Flushes, syncs and closes the temporary file, renames it over the final name and syncs the
  // folder. When a write, the sync, the close or the rename failed, the temporary file is
  // removed and an older file kept (Nothing).
  Committed commit();
  // The two halves of commit() before the folder sync, for files that go in place together:
  // finishWrite() flushes, syncs and closes the temporary file, putInPlace() then renames it
  // over the final name. Each is false when it failed; the temporary file is removed then.
  bool finishWrite();
  bool putInPlace();
  // Removes the temporary file (nothing when there is none).
  void discard();
  ~PendingFile();

  const std::string& path() const { return path_; }  // the final name, as resolved
  // The system's error number of the step that failed last (the creation, a write, the sync,
  // the close or the rename); 0 when none did. A write behind is told once a call waited for it.
  int error() const { return error_; }

 private:
  bool fail(int error);  // records the error; false
  bool writeNow(const void* data, std::size_t n);  // write() once no write is behind
  bool writeDirect(const char*& p, std::size_t& n);  // what it could write straight to the disk
  void writeCached();    // the rest goes through the cache
  struct Behind;         // the thread of writeBehind and the write in its hands
  void waitBehind();     // that write finished
  std::unique_ptr<Behind> behind_;
  std::FILE* fp_ = nullptr;
  bool direct_ = false;
  std::string path_, temp_;
  bool failed_ = false;
  int error_ = 0;
};

// Writes a whole file through a PendingFile and tells what is on disk; error, when given,
// receives the system's error number of a step that failed (0 when none did).
Committed commitFile(std::string_view path, std::string_view contents, int* error = nullptr);
// The same; true only when the new file is in place and lasts (Durable).
bool replaceFile(std::string_view path, std::string_view contents);

}  // namespace rt
