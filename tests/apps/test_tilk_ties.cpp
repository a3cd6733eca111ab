// TILK in tie mode on the demo tie set under playback: tie lines, end caps, the refusals, a
// delete by a pick and the step to the next section, checked in the tie line database that the
// run leaves, decoded here with the test's own reader. The points are computed from the tie
// pairs of the sections by the test's own formula.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tilkrun.h"

namespace {

using namespace tilkrun;

constexpr std::size_t kTieRecl = 144;
constexpr int kMiddle = 6, kEast = 10;  // the demo section edited, and the one in front of it

struct Vertex {
  double x, y;            // where the section shows it (map units of the middle section)
  double wx, wy, wz;      // world coordinates
};

// The project's origin from line 2 of the control file.
std::array<double, 2> origin(const fs::path& d) {
  std::istringstream in(readFile(d / "VK6X0000.PCF"));
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  std::istringstream l(line);
  std::array<double, 2> o{};
  l >> o[0] >> o[1];
  return o;
}

double corner(const fs::path& d, int map, int k, int c) { return r8(mapRecord(d, map), 68 + 24 * std::size_t(k) + 8 * std::size_t(c)); }

// Vertex i of polygon p of a north-south section's tie pair. The pair holds world northings
// and elevations less the second corner's; the section is shown with north to the left, from
// the first corner of the edited section (all three have the same), at its true elevation.
Vertex vertex(const fs::path& d, int map, int p, int i) {
  const auto pt = liveTraces(d, "VK6X" + std::string(4 - std::to_string(map).size(), '0') + std::to_string(map), "TU")
                       .at(std::size_t(p - 1))
                       .pts.at(std::size_t(i - 1));
  const double y0 = origin(d)[1], p1y = corner(d, kMiddle, 0, 1);
  const double north = p1y + y0 - pt.first, elev = pt.second + corner(d, map, 1, 2);
  return {y0 - north, elev, corner(d, map, 0, 0), north, elev};
}

std::string click(const Vertex& v, double dx = 0.7, double dy = -0.5) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "click %.3f %.3f\n", v.x + dx, v.y + dy);
  return buf;
}

struct TieRec {
  int set, kind, first, second, capSize;
  std::string name;
  std::array<double, 9> xyz;
  float capOffset;
};
std::vector<TieRec> ties(const fs::path& d) {
  const std::string f = readFile(d / "JQTIELINE.DAT");
  std::vector<TieRec> out;
  for (std::size_t at = 0; at + kTieRecl <= f.size(); at += kTieRecl) {
    TieRec t;
    t.set = int(le32(f, at));
    t.name = f.substr(at + 4, 16);
    t.kind = int(std::int32_t(le32(f, at + 20)));
    t.first = int(le32(f, at + 24));
    t.second = int(le32(f, at + 28));
    for (std::size_t k = 0; k < 9; ++k) t.xyz[k] = r8(f, at + 32 + 8 * k);
    t.capSize = int(le32(f, at + 104));
    const std::uint32_t bits = le32(f, at + 108);
    std::memcpy(&t.capOffset, &bits, 4);
    out.push_back(t);
  }
  return out;
}

void expectPoint(const TieRec& t, int k, const Vertex& v) {
  EXPECT_NEAR(t.xyz[std::size_t(3 * k)], v.wx, 1e-6) << "point " << k + 1;
  EXPECT_NEAR(t.xyz[std::size_t(3 * k + 1)], v.wy, 0.01) << "point " << k + 1;
  EXPECT_NEAR(t.xyz[std::size_t(3 * k + 2)], v.wz, 0.01) << "point " << k + 1;
}

// The record of a tie line as the test writes it: tie set 2, kind 1, from the middle section to
// the east one, point 1 at W.
std::string storedTie(const std::string& name, const Vertex& w) {
  std::string r(kTieRecl, '\0');
  auto i4 = [&](std::size_t off, std::uint32_t v) { std::memcpy(&r[off], &v, 4); };
  auto f8 = [&](std::size_t off, double v) { std::memcpy(&r[off], &v, 8); };
  i4(0, 2);
  r.replace(4, 16, (name + std::string(16, ' ')).substr(0, 16));
  i4(20, 1);
  i4(24, kMiddle);
  i4(28, kEast);
  f8(32, w.wx), f8(40, w.wy), f8(48, w.wz);
  f8(56, w.wx + 100), f8(64, w.wy), f8(72, w.wz);
  i4(104, 100);
  r.replace(112, 32, std::string(32, ' '));
  return r;
}

}  // namespace

TEST(TilkTies, TieLinesCapsAndDeletesOnTheDemoTieSet) {
  const fs::path d = demoFolder();
  // Middle section: polygon 1 vertex 2 (a line), polygon 2 vertex 1 (three polygons), polygon 3
  // vertex 1 (a cap); the east section in front: the vertices tied to; the east section's own
  // polygon 1 vertex 1 for a cap made there after the step.
  const Vertex a = vertex(d, kMiddle, 1, 2), m2 = vertex(d, kMiddle, 2, 1), cap = vertex(d, kMiddle, 3, 1);
  const Vertex e1 = vertex(d, kEast, 1, 2), e2a = vertex(d, kEast, 2, 1), e2b = vertex(d, kEast, 2, 2);
  const Vertex eastCap = vertex(d, kEast, 1, 1);
  // A line of another tie name with its end on the vertex that is deleted by a pick below.
  const std::string waste = storedTie("WASTE", a);
  writeFile(d / "JQTIELINE.DAT", waste);
  const std::string play =
      "idle\nmenu 40011\n" + click(a) + click(e1) + "key End\n" +
      // An end cap behind, then one whose dialog is ended with Cancel, which stores it as OK does.
      click(cap) + "key End\nfield 103 1016 12.5\nfield 103 1018 80\nradio 103 2000\npush 103 1\n" +
      click(cap) + "key End\nfield 103 1016 99\npush 103 2\nkey Esc\n" +
      // Three polygons; a fourth pick and F1 are refused; END with nothing held stores nothing.
      click(m2) + click(e2a) + click(e2b) + click(e2b) + "key F1\nkey End\nkey End\n" +
      "idle\nshot " + (d / "ties.png").string() + "\n" +
      // Delete the first line by a pick near its end; then the view is drawn anew.
      "menu 40081\n" + click(a) + "key Home\nidle\nshot " + (d / "deleted.png").string() + "\n" +
      // One pick held when keypad plus steps to the east section; a cap there.
      "menu 40011\n" + click(a) + "key KP+\nidle\nmenu 40011\n" + click(eastCap) + "key End\npush 103 1\n" +
      "idle\nshot " + (d / "east.png").string() + "\nclose\n";
  TilkRun r = tilk(d, play, {"FL=DOTIES"});
  ASSERT_EQ(r.status, 0);
  EXPECT_TRUE(r.has("box TILK: TIELINE Error | Please Select END to finish the tie line | 1"));
  EXPECT_TRUE(r.has("box TILK: TIELINE Error | Illegal Command in TIELINE.  Please select CANCEL, or END | 1"));
  EXPECT_TRUE(r.has("title Digitize Section N-S 600 East"));

  const std::vector<TieRec> t = ties(d);
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(readFile(d / "JQTIELINE.DAT").substr(0, kTieRecl), waste);  // another tie name: kept
  // 2: the line from the middle section to the east one, deleted by the pick.
  EXPECT_EQ(t[1].kind, -1);
  EXPECT_EQ(t[1].set, 2);
  EXPECT_EQ(t[1].name, "ORE             ");
  EXPECT_EQ(t[1].first, kMiddle);
  EXPECT_EQ(t[1].second, kEast);
  expectPoint(t[1], 0, a);
  expectPoint(t[1], 1, e1);
  // 3: the cap behind, 12.5 and 80 percent; 4: the one ended with Cancel, 99 behind. A second cap
  // of the same polygon takes the first one's place: the shutdown marks the earlier deleted.
  for (const auto& [k, offset] : {std::pair{2, -12.5f}, std::pair{3, -99.0f}}) {
    EXPECT_EQ(t[k].kind, k == 2 ? -1 : 0) << k;
    EXPECT_EQ(t[k].first, kMiddle);
    EXPECT_EQ(t[k].second, 0);
    EXPECT_FLOAT_EQ(t[k].capOffset, offset);
    EXPECT_EQ(t[k].capSize, 80);
    expectPoint(t[k], 0, cap);
  }
  // 5: three polygons.
  EXPECT_EQ(t[4].kind, 2);
  EXPECT_EQ(t[4].second, kEast);
  expectPoint(t[4], 0, m2);
  expectPoint(t[4], 1, e2a);
  expectPoint(t[4], 2, e2b);
  // 6: the cap made after the step belongs to the east section.
  EXPECT_EQ(t[5].kind, 0);
  EXPECT_EQ(t[5].first, kEast);
  EXPECT_FLOAT_EQ(t[5].capOffset, -99.0f);
  expectPoint(t[5], 0, eastCap);
  // The cap values stay in the answer set.
  const std::string ans = ansRecord(d, "PLYDIG.ANS", 1);
  float capDistance = 0;
  const std::uint32_t bits = le32(ans, 2016);
  std::memcpy(&capDistance, &bits, 4);
  EXPECT_FLOAT_EQ(capDistance, -99.0f);
  EXPECT_EQ(le32(ans, 2020), 80u);
  // The deleted line is gone from the picture.
  EXPECT_NE(readFile(d / "ties.png"), readFile(d / "deleted.png"));
}
