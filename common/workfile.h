// A direct-access work file of fixed-length binary records (record k from 1 at byte
// (k - 1) * recl), buffered for the sequential writes and reads that the display lists make,
// and the private folder that holds a program's work files.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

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
  bool isOpen() const { return f_ != nullptr; }
  // Writes record k (gaps before it read back as zeros); false on failure.
  bool write(long long k, const std::uint8_t* rec);
  // Reads record k; false past the end or on failure.
  bool read(long long k, std::uint8_t* rec);
  // Closes, and with remove deletes the file.
  void close(bool remove);
  const std::string& path() const { return path_; }

 private:
  bool seekTo(long long off);

  int recl_;
  std::FILE* f_ = nullptr;
  std::string path_;
  long long pos_ = -1;   // the stream's position when known, -1 after an error
  bool writing_ = false; // the last transfer was a write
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
