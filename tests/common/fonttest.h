// Font texts for tests of the stroke font: lines in the file's fixed columns and the points read.
#pragma once
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/strokefont.h"
#include "runtime/lines.h"

namespace fonttest {

// A font line in the file's fixed columns (2I4); room for any two ints, as snprintf sees them.
inline std::string L(int a, int b) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%4d%4d\n", a, b);
  return buf;
}

// A character: header, the ignored line, then the points.
inline std::string Ch(int code, const std::vector<std::pair<int, int>>& pts) {
  std::string s = L(code, int(pts.size()) + 1) + L(0, 0);
  for (auto [x, y] : pts) s += L(x, y);
  return s;
}

inline common::CharSet load(const std::string& text) {
  common::CharSet f;
  rt::StringLines src(text);
  common::LoadCharSetFrom(src, f);
  return f;
}

// Points of the character with this code as (x, y) pairs.
inline std::vector<std::pair<int, int>> pointsOf(const common::CharSet& f, int code) {
  std::vector<std::pair<int, int>> out;
  int s = code - 31;
  for (int k = f.CHARSTART[s]; k < f.CHARSTART[s + 1]; ++k)
    out.push_back({f.CHARPTS[k][0], f.CHARPTS[k][1]});
  return out;
}

}  // namespace fonttest
