// Writes the stroke font "CHARSET.ASC" from a Hershey font file (.jhf) at build time.
//
// Hershey glyphs: columns 1-5 the glyph number, 6-8 the number of coordinate pairs, then the
// pairs as letters offset from 'R' (the first pair is the left and right margin, " R" lifts the
// pen); long glyphs may continue on following lines. The glyphs of the file stand for the codes
// 32, 33, ... in order.
//
// Output: per character a header line (code, N), one line with the cell margins (not read), and
// N - 1 stroke points, each line two integers in columns 1-4 and 5-8. The grid runs from -15 to
// 15, Y downward, the base line at 15: capitals fill the cell from -15 to 15; a glyph wider than
// the cell is narrowed to fit it; descenders and tall brackets reach beyond the cell as the
// readers allow. A pen lift is the point (-64, 0).
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kFirstCode = 32, kLastCode = 126;
constexpr int kPenUp = -64;
// Hershey rows of the simplex Roman capitals: top -12, base line 9.
constexpr double kCapTop = -12, kBase = 9;

struct Glyph {
  int left = 0, right = 0;
  std::vector<std::pair<int, int>> pts;  // (kPenUp, 0) lifts the pen
};

bool readGlyphs(const std::string& path, std::vector<Glyph>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line, data;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 8) continue;
    int count = std::atoi(line.substr(5, 3).c_str());
    data = line.substr(8);
    while (int(data.size()) < 2 * count && std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      data += line;
    }
    if (count < 1 || int(data.size()) < 2 * count) return false;
    Glyph g;
    g.left = data[0] - 'R';
    g.right = data[1] - 'R';
    for (int k = 1; k < count; ++k) {
      char a = data[std::size_t(2 * k)], b = data[std::size_t(2 * k + 1)];
      if (a == ' ' && b == 'R') g.pts.emplace_back(kPenUp, 0);
      else g.pts.emplace_back(a - 'R', b - 'R');
    }
    out.push_back(std::move(g));
  }
  return !out.empty();
}

int scaled(double v) { return int(std::lround(v)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fontgen FONT.jhf CHARSET.ASC\n";
    return 2;
  }
  std::vector<Glyph> glyphs;
  if (!readGlyphs(argv[1], glyphs)) {
    std::cerr << "fontgen: cannot read the Hershey font " << argv[1] << "\n";
    return 1;
  }
  if (int(glyphs.size()) < kLastCode - kFirstCode + 1) {
    std::cerr << "fontgen: " << argv[1] << " holds only " << glyphs.size() << " glyphs\n";
    return 1;
  }
  const double ky = 30.0 / (kBase - kCapTop);
  std::ostringstream outText;
  char buf[32];
  auto line = [&](int a, int b) {
    std::snprintf(buf, sizeof buf, "%4d%4d\n", a, b);
    outText << buf;
  };
  int total = 0;
  for (int code = kFirstCode; code <= kLastCode; ++code) {
    const Glyph& g = glyphs[std::size_t(code - kFirstCode)];
    double width = g.right - g.left;
    double kx = width * ky > 30.0 ? 30.0 / width : ky;
    double centre = (g.left + g.right) / 2.0;
    std::vector<std::pair<int, int>> pts;
    for (auto [x, y] : g.pts) {
      if (x == kPenUp) {
        if (!pts.empty() && pts.back().first != kPenUp) pts.emplace_back(kPenUp, 0);
        continue;
      }
      int gx = scaled((x - centre) * kx);
      int gy = scaled(15.0 + (y - kBase) * ky);
      if (!pts.empty() && pts.back() == std::make_pair(gx, gy)) continue;  // rounded together
      pts.emplace_back(gx, gy);
    }
    while (!pts.empty() && pts.back().first == kPenUp) pts.pop_back();
    line(code, int(pts.size()) + 1);
    line(scaled((g.left - centre) * kx), scaled((g.right - centre) * kx));
    for (auto [x, y] : pts) line(x, y);
    total += int(pts.size());
  }
  if (total > 5000) {
    std::cerr << "fontgen: " << total << " points exceed the readers' 5000\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << outText.str();
  if (!out.flush()) {
    std::cerr << "fontgen: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
