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
  int s = int(character) - 31;
  if (s < 1 || s > kCharSlots - 1) return;
  int first = font.CHARSTART[s], end = font.CHARSTART[s + 1];
  if (first < 1 || end <= first) return;
  end = std::min(end, kCharPoints + 1);
  float XDX = X2 - X1, XDY = Y2 - Y1;
  // The up vector: only its y part is divided by the advance ratio, which gives horizontal
  // text its full height and slants text at other angles (the plots are drawn this way).
  float YDX = -XDY, YDY = XDX / kCellAdvance;
  auto place = [&](const std::array<int, 2>& p, float& x, float& y) {
    float u = (p[0] + 15) / 30.0f, v = (15 - p[1]) / 30.0f;
    x = X1 + XDX * u + YDX * v;
    y = Y1 + XDY * u + YDY * v;
  };
  for (int k = first; k <= end - 2; ++k) {
    const auto& P = font.CHARPTS[k];
    const auto& Q = font.CHARPTS[k + 1];
    if (P[0] == kPenLift || Q[0] == kPenLift) continue;
    float xa, ya, xb, yb;
    place(P, xa, ya);
    place(Q, xb, yb);
    sink(xa, ya, xb, yb);
  }
}

}  // namespace common
