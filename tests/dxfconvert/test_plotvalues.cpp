// Values of free-format plot groups as the converter reads them: each token read from a line
// gives the value, the status and the given bits that the token parsers give on their own.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "common/plotrecord.h"

namespace {

struct Read {
  common::PlotStatus st;
  double r[2];
  std::uint32_t given;
};

Read readPair(const std::string& text) {
  common::PlotStream in;
  in.openText(text);
  Read out{};
  out.st = in.readReals(2, out.r, &out.given, nullptr);
  return out;
}

}  // namespace

TEST(PlotValues, TokensReadAsTheirParsersGiveThem) {
  struct Case {
    const char* line;
    common::PlotStatus st;
    double x, y;
    std::uint32_t given;
  } cases[] = {
      {"1.5,2.25", common::PlotStatus::Ok, 1.5, 2.25, 3},
      {"  -0.000001234\t+7", common::PlotStatus::Ok, -0.000001234, 7, 3},
      {"5. .5", common::PlotStatus::Ok, 5, 0.5, 3},
      {"1234567890123456,0.1", common::PlotStatus::Ok, 1234567890123456.0, 0.1, 3},  // 16 digits
      {"1.5E3 2D-2", common::PlotStatus::Ok, 1500, 0.02, 3},
      {"2*3.5", common::PlotStatus::Ok, 3.5, 3.5, 3},
      {",4", common::PlotStatus::Ok, 0, 4, 2},
      {"6/ 9", common::PlotStatus::Ok, 6, 0, 1},
      {"1.2.3 4", common::PlotStatus::BadValue, 0, 0, 0},
      {"- 4", common::PlotStatus::BadValue, 0, 0, 0},
      {"7x 4", common::PlotStatus::BadValue, 0, 0, 0},
      {"8", common::PlotStatus::Truncated, 8, 0, 1},
  };
  for (const auto& c : cases) {
    Read got = readPair(std::string(c.line) + "\n");
    EXPECT_EQ(got.st, c.st) << c.line;
    if (c.st == common::PlotStatus::BadValue) continue;
    EXPECT_EQ(got.r[0], c.x) << c.line;
    EXPECT_EQ(got.r[1], c.y) << c.line;
    EXPECT_EQ(got.given, c.given) << c.line;
  }
  // A minus zero keeps its sign, as the general parse gives it.
  EXPECT_TRUE(std::signbit(readPair("-0.0 1\n").r[0]));

  // Integers: a plain integer reads; a decimal point where an integer belongs is refused.
  common::PlotStream in;
  in.openText("-42\n3.\n+007\n");
  long long v = 0;
  EXPECT_EQ(in.readInt(v), common::PlotStatus::Ok);
  EXPECT_EQ(v, -42);
  EXPECT_EQ(in.readInt(v), common::PlotStatus::BadValue);
  EXPECT_EQ(in.readInt(v), common::PlotStatus::Ok);
  EXPECT_EQ(v, 7);
}

TEST(PlotValues, RandomDecimalsMatchTheTokenParser) {
  std::mt19937_64 rng(7);
  for (int k = 0; k < 20000; ++k) {
    const int digits = 1 + int(rng() % 15);
    std::string t;
    if (rng() % 3 == 0) t += rng() % 2 ? '-' : '+';
    const int point = int(rng() % std::uint64_t(digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) t += '.';
      t += char('0' + rng() % 10);
    }
    double want = 0;
    ASSERT_TRUE(common::parsePlotReal(t, want)) << t;
    Read got = readPair(t + "," + t + "\n");
    ASSERT_EQ(got.st, common::PlotStatus::Ok) << t;
    EXPECT_EQ(got.r[0], want) << t;
    EXPECT_EQ(std::signbit(got.r[0]), std::signbit(want)) << t;
  }
}
