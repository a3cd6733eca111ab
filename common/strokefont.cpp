#include "common/strokefont.h"

#include <algorithm>
#include <vector>

#include "runtime/fmt.h"
#include "runtime/iostat.h"

namespace common {

namespace {

bool readPair(rt::LineSource& src, int& a, int& b) {
  a = b = 0;
  return rt::formatRead(src, "(2I4)", {a, b}) == rt::kOk;
}

// Reads and drops the lines of a character that is not kept.
bool skipLines(rt::LineSource& src, int n) {
  std::string_view line;
  for (int i = 0; i < n; ++i)
    if (src.nextLine(line) != rt::kOk) return false;
  return true;
}
}  // namespace

void LoadCharSetFrom(rt::LineSource& src, CharSet& font) {
  font.CHARSTART.fill(0);
  int s = 1, k = 1;
  std::vector<std::array<int, 2>> pts;
  for (;;) {
    int c = 0, n = 0;
    if (!readPair(src, c, n)) break;
    int lines = std::max(n, 0);
    int slot = c - 31;
    // Codes must rise strictly from 32 and leave room for the end index of the last slot.
    if (slot < s || slot > kCharSlots - 1) {
      if (!skipLines(src, lines)) break;
      continue;
    }
    while (s < slot) font.CHARSTART[s++] = k;
    font.CHARSTART[s] = k;
    if (lines == 0) {
      ++s;
      continue;
    }
    int x = 0, y = 0;
    if (!readPair(src, x, y)) break;  // the first line is not a stroke point
    pts.clear();
    bool ok = true;
    for (int i = 1; i < lines && ok; ++i) {
      ok = readPair(src, x, y);
      if (ok) pts.push_back({x, y});
    }
    // A character whose points cannot all be read, or do not fit, is left out and ends the font.
    if (!ok || k - 1 + int(pts.size()) > kCharPoints) break;
    for (const auto& p : pts) font.CHARPTS[k++] = p;
    ++s;
  }
  font.CHARSTART[s] = k;
}

void CharStrokes(const CharSet& font, float X1, float Y1, float X2, float Y2,
                 unsigned char character, const StrokeSink& sink) {
  ForEachStroke(font, X1, Y1, X2, Y2, character, sink);
}

}  // namespace common
