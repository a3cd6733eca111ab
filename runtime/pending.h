// A file written under a temporary name beside its final name and put in place only once
// every write, its sync to the disk and the close have succeeded: an older file of that name
// stays as it was until then, and a failed or abandoned write leaves nothing behind.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace rt {

class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile() { discard(); }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Creates the temporary file in the folder of `path` (an existing file of that name is found
  // case-blind, backslashes are read as slashes). False when it cannot be created.
  bool open(std::string_view path);
  bool isOpen() const { return fp_ != nullptr; }
  // Writes are collected in the stream's buffer; a failure is remembered for commit().
  bool write(const void* data, std::size_t n);
  bool write(std::string_view s) { return write(s.data(), s.size()); }
  // Flushes, syncs and closes the temporary file, renames it over the final name and syncs the
  // folder. False when any write, the sync, the close or the rename failed (the temporary file
  // is removed, an older file is kept), or when the folder could not be synced after the rename
  // (the new file is in place then, but may not outlast a power loss).
  bool commit();
  // Removes the temporary file (nothing when none is open).
  void discard();

  const std::string& path() const { return path_; }       // the final name, as resolved
  const std::string& tempPath() const { return temp_; }

 private:
  std::FILE* fp_ = nullptr;
  std::string path_, temp_;
  bool failed_ = false;
};

// Writes a whole file through a PendingFile; false when it could not be written completely.
bool replaceFile(std::string_view path, std::string_view contents);

}  // namespace rt
