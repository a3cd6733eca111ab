/*
 * Gives the bench of an elevation and sets or reads single mined-out bits; locate turns (col, c,
 * r) into a word and a bit, or rejects it.
 */
#include "pitdesign/minedbits.h"

#include <cstdio>

namespace pitdesign {

int BenchIndex(float elevation, float height, float base, int count) {
  // The 0.01 lets an elevation a hair below a bench's base count as that bench: base 100, height
  // 10, elevation 109.995 gives e 110.005, so bench 2.
  const float e = elevation + 0.01f;
  if (count <= 0 || e < base) return 1;
  int k = 1;
  for (int i = 2; i <= count; ++i)
    if (base + float(i - 1) * height <= e) k = i;
  return k;
}

// Example: 5 by 5 sub-blocks give 25 bits, (25 - 1) / 32 + 1 = 1 word; 8 by 8 give 64 bits, 63 /
// 32 + 1 = 2 words.
int MinedWordCount(int subcols, int subrows) { return (subcols * subrows - 1) / 32 + 1; }

namespace {

// The word index (from 0) and the bit of a sub-block; false for a bit number outside 0..100.
bool locate(int col, int c, int r, int subcols, int subrows, long long& word, int& bit, int& d) {
  d = (c - 1) * subrows + (r - 1);
  if (d < 0 || d > 100) return false;
  word = static_cast<long long>(col - 1) * MinedWordCount(subcols, subrows) + d / 32;
  bit = d % 32;
  return word >= 0;
}

}  // namespace

void SetMinedBit(int col, int c, int r, int value, std::uint32_t* record, int subcols, int subrows) {
  long long w = 0;
  int bit = 0, d = 0;
  if (!locate(col, c, r, subcols, subrows, w, bit, d)) {
    std::printf(" illegal mybit %d\n", d);
    return;
  }
  const std::uint32_t mask = std::uint32_t(1) << bit;
  if (value != 0) record[w] |= mask;
  else record[w] &= ~mask;
}

void GetMinedBit(int col, int c, int r, int& bit, const std::uint32_t* record, int subcols, int subrows) {
  long long w = 0;
  int b = 0, d = 0;
  if (!locate(col, c, r, subcols, subrows, w, b, d)) {
    std::printf(" illegal mybit\n");
    bit = 0;
    return;
  }
  bit = int((record[w] >> b) & 1u);
}

}  // namespace pitdesign
