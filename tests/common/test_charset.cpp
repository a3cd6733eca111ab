// The stroke font CHARSET.ASC that the build generates into the share folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/paths.h"

namespace {

struct Font {
  std::vector<int> codes;                       // in file order
  std::vector<std::vector<std::pair<int, int>>> points;  // per character, pen lifts included
  int totalPoints = 0;
};

// Reads the file the way the programs do: header (code, N), one unused line, N - 1 points; every
// line two integers in columns 1-4 and 5-8.
bool readField(const std::string& line, int& a, int& b) {
  if (line.size() != 8) return false;
  try {
    std::size_t used = 0;
    a = std::stoi(line.substr(0, 4), &used);
    b = std::stoi(line.substr(4, 4), &used);
  } catch (...) {
    return false;
  }
  return true;
}

// In the program-data folder ($PROGRAMDATA, else the share folder beside the build's bin).
std::string fontPath() { return rt::programDataFolder() + "/VANTEROS/General/CHARSET.ASC"; }

TEST(Charset, ParsesWithinTheReadersLimits) {
  std::ifstream in(fontPath());
  ASSERT_TRUE(in) << fontPath();
  Font f;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    int code = 0, n = 0;
    ASSERT_TRUE(readField(line, code, n)) << "line " << lineNo << ": " << line;
    ASSERT_GE(n, 1) << code;
    if (!f.codes.empty()) {
      EXPECT_GT(code, f.codes.back()) << "codes ascend";
    }
    f.codes.push_back(code);
    f.points.emplace_back();
    for (int k = 0; k < n; ++k) {
      ASSERT_TRUE(std::getline(in, line)) << "character " << code << " cut off";
      ++lineNo;
      int x = 0, y = 0;
      ASSERT_TRUE(readField(line, x, y)) << "line " << lineNo << ": " << line;
      if (k == 0) continue;  // the unused line
      f.points.back().emplace_back(x, y);
      ++f.totalPoints;
    }
  }
  // Positions are code - 31, at most 500; points at most 5,000.
  ASSERT_FALSE(f.codes.empty());
  EXPECT_LE(f.codes.back() - 31, 500);
  EXPECT_LE(f.totalPoints, 5000);

  for (int code = 32; code <= 126; ++code) {
    auto it = std::find(f.codes.begin(), f.codes.end(), code);
    ASSERT_NE(it, f.codes.end()) << "missing character " << code;
    const auto& pts = f.points[std::size_t(it - f.codes.begin())];
    if (code == 32) {
      EXPECT_TRUE(pts.empty()) << "the blank has no strokes";
      continue;
    }
    // At least one stroke: two neighbouring points that are not pen lifts.
    bool stroke = false;
    for (std::size_t k = 0; k + 1 < pts.size(); ++k)
      if (pts[k].first != -64 && pts[k + 1].first != -64) stroke = true;
    EXPECT_TRUE(stroke) << "character " << code << " draws nothing";
    for (auto [x, y] : pts) {
      if (x == -64) continue;
      EXPECT_GE(x, -15) << code;
      EXPECT_LE(x, 15) << code;
      EXPECT_GE(y, -30) << code;
      EXPECT_LE(y, 30) << code;
    }
  }
}

// Capitals stand on the base line (15) and reach the top of the cell (-15).
TEST(Charset, CapitalsFillTheCell) {
  std::ifstream in(fontPath());
  ASSERT_TRUE(in);
  std::string line;
  while (std::getline(in, line)) {
    int code = 0, n = 0;
    ASSERT_TRUE(readField(line, code, n));
    int ymin = 99, ymax = -99;
    for (int k = 0; k < n && std::getline(in, line); ++k) {
      int x = 0, y = 0;
      ASSERT_TRUE(readField(line, x, y));
      if (k > 0 && x != -64) {
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
      }
    }
    if (code == 'H' || code == 'E' || code == 'T') {
      EXPECT_EQ(ymin, -15) << char(code);
      EXPECT_EQ(ymax, 15) << char(code);
    }
  }
}

}  // namespace
