// Shared set-up of the tie line tests: a fresh folder per test, a clean tie buffer, and the
// test's own encoder and decoder of the 144-byte tie records (independent of the code under test).
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/datatest.h"
#include "editing/tiedb.h"
#include "kit/record.h"

namespace tietest {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr int kUnit = 103;

inline void putLE(Bytes& b, std::size_t off, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b[off + i] = std::uint8_t(v >> (8 * i));
}
inline std::uint64_t getLE(const Bytes& b, std::size_t off, int n) {
  std::uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= std::uint64_t(b[off + i]) << (8 * i);
  return v;
}

// One tie line as the file holds it.
struct Tie {
  int set = 2;
  std::string name = "SEAM";
  int kind = 1;
  int first = 0, second = 0;
  std::array<double, 9> xyz{};  // points 1, 2 and 3
  int capSize = 100;
  float capOffset = 0;
  std::string spare;  // blank-padded to 32

  Bytes bytes() const {
    Bytes b(144, 0);
    putLE(b, 0, std::uint32_t(set), 4);
    for (std::size_t i = 0; i < 16; ++i) b[4 + i] = i < name.size() ? std::uint8_t(name[i]) : ' ';
    putLE(b, 20, std::uint32_t(kind), 4);
    putLE(b, 24, std::uint32_t(first), 4);
    putLE(b, 28, std::uint32_t(second), 4);
    for (std::size_t k = 0; k < 9; ++k) putLE(b, 32 + 8 * k, std::bit_cast<std::uint64_t>(xyz[k]), 8);
    putLE(b, 104, std::uint32_t(capSize), 4);
    putLE(b, 108, std::bit_cast<std::uint32_t>(capOffset), 4);
    for (std::size_t i = 0; i < 32; ++i) b[112 + i] = i < spare.size() ? std::uint8_t(spare[i]) : ' ';
    return b;
  }
};

inline int kindOf(const Bytes& rec) { return int(std::int32_t(getLE(rec, 20, 4))); }

using datatest::fileBytes;
using datatest::writeBytes;
inline Bytes concat(const std::vector<Bytes>& recs) {
  Bytes out;
  for (const Bytes& r : recs) datatest::append(out, r);
  return out;
}
// Record k (from 1) of a file's bytes; empty when the file is shorter.
inline Bytes recordOf(const Bytes& file, int k) { return datatest::slice(file, std::size_t(k - 1) * 144, 144); }

// A fresh folder per test (the project-data fixture) and a clean tie buffer.
class TieTest : public datatest::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    editing::gTieRecord = editing::TieRecord{};
  }

  // The error boxes shown so far (the recording kit logs them as "box TITLE | TEXT | ANSWER").
  static std::vector<std::string> errorBoxes() {
    std::vector<std::string> out;
    const std::string head = "box Braxenhold Error | ";
    for (const std::string& l : kit::record::log())
      if (l.rfind(head, 0) == 0) out.push_back(l.substr(head.size(), l.rfind(" | ") - head.size()));
    return out;
  }
};

}  // namespace tietest
