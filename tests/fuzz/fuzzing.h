// Shared set-up of the reader fuzzers: each input is written as the file a reader takes from the
// project folder (a scratch folder of the process), the reader runs on the recording kit, and
// the state a run leaves (open units, the log) is cleared before the next input.
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "kit/record.h"
#include "runtime/units.h"

namespace fuzzing {

// Makes and enters a scratch folder once per process (settings folders inside it too).
inline void enterScratch() {
  static bool done = false;
  if (done) return;
  done = true;
  static char dir[] = "/tmp/vt-fuzz-XXXXXX";
  if (!::mkdtemp(dir) || ::chdir(dir) != 0) std::abort();
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  });
  ::setenv("APPDATA", (std::string(dir) + "/appdata").c_str(), 1);
  ::setenv("PROGRAMDATA", (std::string(dir) + "/programdata").c_str(), 1);
}

inline void writeFile(const char* name, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

inline void writeFile(const char* name, std::string_view s) {
  writeFile(name, reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

// Before each input: a fresh recording kit whose message boxes answer at once.
inline void begin() {
  enterScratch();
  kit::record::reset();
  kit::record::setRootHidden(true);
}

// After each input: every unit closed (the next begin() drops the log).
inline void end() { rt::closeAllUnits(); }

// The bytes of an input as two parts: a two-byte length of the first, then both.
inline void split(const std::uint8_t* data, std::size_t size, std::string_view& a, std::string_view& b) {
  const char* p = reinterpret_cast<const char*>(data);
  if (size < 2) {
    a = b = {};
    return;
  }
  std::size_t n = std::size_t(data[0]) | std::size_t(data[1]) << 8;
  if (n > size - 2) n = size - 2;
  a = std::string_view(p + 2, n);
  b = std::string_view(p + 2 + n, size - 2 - n);
}

}  // namespace fuzzing
