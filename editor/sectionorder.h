// The neighbouring sections of a tie set: for each section map, the nearest member of the tie
// set behind it and in front of it ("in front" is the side the section's normal points to, out
// of the map toward the viewer).
#pragma once
#include <array>

#include "common/mapcatalog.h"

namespace editor {

struct MapNeighbours {
  std::array<short, common::kMaxMaps + 1> BackMap;   // by map number 1..2000; -1 none
  std::array<short, common::kMaxMaps + 1> FrontMap;
  MapNeighbours() {
    BackMap.fill(-1);
    FrontMap.fill(-1);
  }
};
inline MapNeighbours gMapNeighbours;

// Fills gMapNeighbours from the catalogue records of the maps flagged "+" in column
// gAnswerSet.TieSet (1..8; any other column has no members). FirstMap: unchanged when it is a
// member, else the first member in map-number order (unchanged when there is none).
void SectionOrder(int& FirstMap);

}  // namespace editor
