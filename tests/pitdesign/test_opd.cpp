// The hole check of picked bench contours: which contours are holes, and the blocks of the hole
// marked on its bench in the work file. The grid of 10 x 10 blocks of 10 m (2 x 2 sub-cells)
// lies around the project origin, so that half of it has negative map coordinates; block column
// c has its centre at x = 10c - 55, row r at y = 10r - 55.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/projectctl.h"
#include "editor/answerset.h"
#include "pitdesign/minedbits.h"
#include "pitdesign/opd.h"
#include "pitdesign/reservefiles.h"
#include "pitdesign/topogrid.h"
#include "runtime/codec.h"
#include "runtime/units.h"
#include "tests/pitdesign/pitfixture.h"
#include "tests/pitdesign/reservefixture.h"
#include "tests/testfiles.h"

using namespace pitdesign;

namespace {

struct Contour {
  const char* elevation;  // as the contour file holds it
  std::vector<std::pair<double, double>> points;
};

Contour square(const char* elevation, double x0, double y0, double x1, double y1) {
  return {elevation, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}};
}

struct Blocks {
  int bench, c0, c1, r0, r1;
};

using Marks = std::set<std::tuple<int, int, int>>;  // bench, column, row

class HoleCheckTest : public pittest::ReserveTest {
 protected:
  // Opens the setup with a work file for benches 1 and 2, writes the contour file and runs the
  // check; returns the blocks whose sub-blocks are all marked.
  static Marks check(const std::vector<Contour>& contours, bool& found) {
    pittest::ReserveFiles f;
    f.ncol = f.nrow = 10;
    f.corners = "-50 -50 -50 50 50 -50";
    f.writeAll();
    bool failed = !openReserveSetup();
    EXPECT_FALSE(failed);
    pittest::openWorkFile(1, 2, 1, 10, failed);
    EXPECT_FALSE(failed);

    const int unit = 70;
    EXPECT_EQ(rt::openUnit(unit, "", rt::FileStatus::Scratch), rt::kOk);
    for (const Contour& c : contours) {
      char line[64];
      std::snprintf(line, sizeof line, "%10s 0 0 %5d", c.elevation, int(c.points.size()));
      rt::writeLine(unit, line);
      for (const auto& [x, y] : c.points) {
        std::snprintf(line, sizeof line, "%15.5f%15.5f", x, y);
        rt::writeLine(unit, line);
      }
    }
    rt::rewindUnit(unit);
    CHECK4HOLES(found, false, unit);
    rt::closeUnit(unit);

    Marks marks;
    const GridParams& g = gGridParams;
    std::vector<std::uint8_t> rec(std::size_t(4 * g.GridNCol * g.MinedWords));
    std::vector<std::uint32_t> bits(rec.size() / 4);
    for (int bench = 1; bench <= 2; ++bench)
      for (int row = 1; row <= g.GridNRow; ++row) {
        EXPECT_EQ(rt::readRecord(g.MinedUnit, (bench - 1) * g.GridNRow + row, rec.data()), rt::kOk);
        for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = std::uint32_t(rt::getI4(rec.data(), 4 * i));
        for (int col = 1; col <= g.GridNCol; ++col) {
          int all = 1;
          for (int c = 1; c <= 2; ++c)
            for (int r = 1; r <= 2; ++r) {
              int bit = 0;
              GetMinedBit(col, c, r, bit, bits.data(), 2, 2);
              all &= bit;
            }
          if (all) marks.insert({bench, col, row});
        }
      }
    return marks;
  }
};

TEST_F(HoleCheckTest, HolesAndTheirBlocks) {
  struct Case {
    const char* what;
    std::vector<Contour> contours;
    std::vector<Blocks> marked;
  } cases[] = {
      {"island west and south of the origin",
       {square("1100.00", -40, -40, 40, 40), square("1100.00", -30, -30, -10, -10)},
       {{1, 3, 4, 3, 4}}},
      {"island north-east", {square("1100.00", 0, 0, 40, 40), square("1100.00", 10, 10, 30, 30)}, {{1, 7, 8, 7, 8}}},
      {"island listed first", {square("1100.00", 10, 10, 30, 30), square("1100.00", 0, 0, 40, 40)}, {{1, 7, 8, 7, 8}}},
      {"overlap is no hole", {square("1100.00", -40, -40, 0, 0), square("1100.00", -20, -20, 20, 20)}, {}},
      {"other bench", {square("1100.00", -40, -40, 40, 40), square("1115.00", -30, -30, -10, -10)}, {}},
      {"A contains B contains C",
       {square("1100.00", -40, -40, 40, 40), square("1100.00", -30, -30, 30, 30), square("1100.00", -10, -10, 10, 10)},
       {{1, 3, 8, 3, 8}}},
      {"two-point contour", {square("1100.00", -40, -40, 40, 40), {"1100.00", {{-10, -10}, {10, 10}, {10, 10}}}}, {}},
      {"island outside the benches", {square("1100.00", -40, -40, 40, 40), square("1000.00", -30, -30, -10, -10)}, {}},
      // 1114.992 is held as 1114.99 and evaluated on bench 2 (the 0.01 allowance): its hole too.
      {"just below a bench boundary",
       {square("1115.00", -40, -40, 40, 40), square("1114.99", -30, -30, -10, -10)},
       {{2, 3, 4, 3, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vt_test::CaseFolder folder(c.what);
    bool found = false;
    const Marks marks = check(c.contours, found);
    Marks expected;
    for (const Blocks& b : c.marked)
      for (int col = b.c0; col <= b.c1; ++col)
        for (int row = b.r0; row <= b.r1; ++row) expected.insert({b.bench, col, row});
    EXPECT_EQ(marks, expected);
    EXPECT_EQ(found, !c.marked.empty());
    EXPECT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
    closeReserveSetup();
  }
}

}  // namespace
