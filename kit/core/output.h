// The files the kit writes for a program: the pages of a hardcopy to a file device and saved
// images (internal to kit/).
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace kit::core {

// Where a backend writes the bytes of such a file.
class ByteSink {
 public:
  // False once a write has failed; the failure is kept for the end of the file.
  virtual bool write(const char* data, std::size_t n) = 0;

 protected:
  ~ByteSink() = default;
};

// One output file, under the name exactly as given. It is written under a temporary name beside
// its own and put in place whole, so that a write that fails (a full disk) leaves an older file
// of the name as it was. A device
// of the kernel's memory driver in its place (/dev/null, /dev/full) is written as it stands; a
// FIFO, a socket, a terminal, a disk or a folder is refused without being opened (the open of a
// FIFO would wait for a reader for ever), and so is a file that may not be written.
class OutputFile final : public ByteSink {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { discard(); }

  // False, with error(), when the file cannot be made.
  bool open(std::string_view path);
  bool write(const char* data, std::size_t n) override;
  // Every byte written reaches the disk under the temporary name; false (and nothing left behind)
  // when a write, the sync or the close failed.
  bool finishWrite();
  // The file goes in place of the name, unless something other than a file stands there now.
  bool putInPlace();
  void discard();

  const std::string& name() const { return name_; }      // as the program gave it
  const std::string& target() const { return target_; }  // a link followed to the file it names
  // A file is there under the name now, one that this file would replace.
  bool replaces() const;
  // Why the file could not be opened or written, in the system's words ("Permission denied",
  // "No space left on device", "a FIFO, not a file"); "" while nothing failed.
  const std::string& error() const { return error_; }

 private:
  bool fail(std::string why);
  bool failErrno(int error);
  std::string name_, target_, temp_;
  std::FILE* fp_ = nullptr;  // the temporary file, until finishWrite
  bool direct_ = false;      // a memory device, written as it stands
  int device_ = -1;          // its descriptor, until finishWrite
  bool failed_ = false;
  std::string error_;
};

}  // namespace kit::core
