// Mined-out bits of a sub-block in a record of the mined-out work file (or indicator file), and
// the bench of an elevation.
//
// A record holds, per block column, W = MinedWordCount(subcols, subrows) 32-bit words. Sub-block
// (c, r) of block column col (c across 1..subcols, r along the rows 1..subrows) owns bit number
// d = (c - 1) * subrows + (r - 1): bit d mod 32 (0 the least significant) of word
// (col - 1) * W + d div 32 of the record, counting words from 0.
#pragma once
#include <cstdint>

namespace pitdesign {

// The bench number of an elevation: with e := elevation + 0.01, 1 when count <= 0 or e < base,
// else the largest k in 1..count with base + (k - 1) * height <= e. Never 0, never above count.
int BenchIndex(float elevation, float height, float base, int count);

// Words per block: (subcols * subrows - 1) div 32 + 1.
int MinedWordCount(int subcols, int subrows);

// Sets (value not 0) or clears the bit of sub-block (c, r) of column col in the record.
void SetMinedBit(int col, int c, int r, int value, std::uint32_t* record, int subcols, int subrows);
// The bit (0 or 1) of sub-block (c, r) of column col.
void GetMinedBit(int col, int c, int r, int& bit, const std::uint32_t* record, int subcols, int subrows);

}  // namespace pitdesign
