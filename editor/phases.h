// The maps shown behind the edited one: up to three background phases in pit design, otherwise
// the tie set's partner sections behind and in front (trace slots 3 to 5); and the first two
// traces of a map that has none (border and topography line).
#pragma once
#include <array>

#include "runtime/text.h"

namespace editor {

// Frames of the partner maps that are open (for the tie lines).
struct PartnerGeometry {
  std::array<double, 9> FrontCorners{};  // P1, P2, P3 (x, y, z each) of the partner in front
  std::array<double, 9> BackCorners{};   // the same of the partner behind
  int BackType = 0;
  int FrontType = 0;
  double FrontDirX = 0, BackDirX = 0;    // unit vector P2 to P3 in plan
  double FrontDirY = 0, BackDirY = 0;
};
inline PartnerGeometry gPartnerGeometry;

// Opens the phase (pit design) or partner pairs of map gAnswerSet.CurMap; a map that cannot be
// shown is reported and its show flag cleared. The current map's record is read again at the
// end.
void OPENPHAS();

// True when trace slot `slot` is open on the pair whose directory file is dirName (compared
// case-blind); a slot open on another pair is closed.
bool KeepOrCloseSlot(int slot, const rt::Text<16>& dirName);
// Both files of the map's "TR" pair exist.
bool PairExists(const rt::Text<16>& stem);

// Asks for the border and topography trace names (dialog 20035) and appends the border and,
// when the project names a default topography map, its contour or profile to the write slot.
// Installed as common::gDataHooks.Initmap (copyit calls it for a map without traces).
void Initmap();

}  // namespace editor
