/*
 * Finds, for each map of the chosen tie set, the nearest other member on each side of its plane.
 * The catalogue must open with MapNamesFile(3) returning kMapOk before any record is read, and
 * MapNamesFile(6) is called on both the failing and the finishing path. Each member map's record
 * is read into gMapRecordBuffer by number, and its corners give a plane through P2 with normal
 * u×v. The signed distance from that plane to every other member's anchor then picks the closest
 * positive (front) and closest negative (back) neighbour.
 */
#include "editor/sectionorder.h"

#include <cmath>
#include <vector>

#include "editor/answerset.h"

namespace editor {

namespace {

// Starting best distance: a member farther than this on either side is never chosen.
constexpr double kFarAway = 9999999.0;

// One tie-set map and its plane normal·p + d = 0, which passes through the anchor.
struct Member {
  int map;
  std::array<double, 3> anchor;  // P2
  std::array<double, 3> normal;
  double d;
};

// Coincident points give the zero vector, which makes the normal zero; such a member is then
// skipped as a section.
std::array<double, 3> unit(const std::array<double, 3>& from, const std::array<double, 3>& to) {
  std::array<double, 3> v{to[0] - from[0], to[1] - from[1], to[2] - from[2]};
  double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (len == 0) return {0, 0, 0};
  return {v[0] / len, v[1] / len, v[2] / len};
}

// Column tieSet-1 of the flags: tieSet 3 reads MapFlags[2].
bool inTieSet(int tieSet) {
  return tieSet >= 1 && tieSet <= 8 &&
         common::gMapRecordBuffer.MapFlags.view()[std::size_t(tieSet - 1)] == '+';
}

// Leaves the record in gMapRecordBuffer; true only when the read returns kMapOk.
bool readMap(int map) {
  common::gMapRecordBuffer.MapRecNo = map;
  return common::MapNamesFile(1) == common::kMapOk;
}

}  // namespace

void SectionOrder(int& FirstMap) {
  MapNeighbours& n = gMapNeighbours;
  // Both tables are cleared first, so a catalogue that fails to open leaves no neighbours at all.
  n.BackMap.fill(-1);
  n.FrontMap.fill(-1);
  if (common::MapNamesFile(3) != common::kMapOk) {
    common::MapNamesFile(6);
    return;
  }
  const int tieSet = gAnswerSet.TieSet;
  // Short-circuit: a FirstMap outside 1..kMaxMaps is never read.
  bool firstIsMember = FirstMap >= 1 && FirstMap <= common::kMaxMaps && readMap(FirstMap) && inTieSet(tieSet);

  std::vector<Member> members;
  const int count = common::gMapList.MapCount;
  for (int m = 1; m <= count; ++m) {
    if (!readMap(m) || !inTieSet(tieSet)) continue;
    const auto& c = common::gMapRecordBuffer.MapCorners;
    const auto u = unit(c[1], c[2]);  // P2 to P3, along the section
    const auto v = unit(c[1], c[0]);  // P2 to P1, up the section
    // Normal = u × v. With u = (1,0,0) and v = (0,0,1) this gives (0,−1,0).
    Member e{m, c[1], {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]}, 0};
    // Chosen so the anchor lies on the plane: normal (0,−1,0) with anchor y = 10 gives d = 10.
    e.d = -(e.normal[0] * c[1][0] + e.normal[1] * c[1][1] + e.normal[2] * c[1][2]);
    members.push_back(e);
    if (!firstIsMember) {
      FirstMap = m;
      firstIsMember = true;
    }
  }

  for (std::size_t i = 0; i < members.size(); ++i) {
    const Member& a = members[i];
    const double len = std::sqrt(a.normal[0] * a.normal[0] + a.normal[1] * a.normal[1] + a.normal[2] * a.normal[2]);
    if (len == 0) continue;  // no plane: no side to be on
    double bestFront = kFarAway, bestBack = kFarAway;
    int front = -1, back = -1;
    for (std::size_t j = 0; j < members.size(); ++j) {
      if (j == i) continue;
      const auto& p = members[j].anchor;
      // Divided by len because u and v need not be perpendicular. Continuing the example, an
      // anchor at y = 4 gives s = −4 + 10 = 6, so it is in front. A member on the same plane (s =
      // 0) is on neither side, and on equal distances the earlier map wins because the comparison
      // is strict.
      const double s = (a.normal[0] * p[0] + a.normal[1] * p[1] + a.normal[2] * p[2] + a.d) / len;
      if (s > 0 && s < bestFront) {
        bestFront = s;
        front = members[j].map;
      } else if (s < 0 && -s < bestBack) {
        bestBack = -s;
        back = members[j].map;
      }
    }
    // Map numbers start at 1, so -1 leaves the entry at "none".
    if (back > 0) n.BackMap[std::size_t(a.map)] = short(back);
    if (front > 0) n.FrontMap[std::size_t(a.map)] = short(front);
  }
  common::MapNamesFile(6);
}

}  // namespace editor
