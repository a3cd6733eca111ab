// A direct-access work file of fixed-length binary records (record k from 1 at byte
// (k - 1) * recl), buffered for the sequential writes and reads that the display list makes.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace viewer {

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

}  // namespace viewer
