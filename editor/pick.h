// Picking traces and locations of the edited map near a point: the candidates of one search
// (PickList, stepped through with "NEWPICK"), the records a command has accepted in its pass
// (HighlightList), the vertex snap and the nearest segment of a point list.
#pragma once
#include <array>

namespace editor {

// Candidates of the last new search, 1-based.
struct PickList {
  static constexpr int kSize = 512;
  std::array<int, kSize + 1> PickRec{};
  std::array<int, kSize + 1> PickSeg{};     // segment k joins points k and k + 1; 1 for a location
  std::array<float, kSize + 1> PickDist{};  // 1.0E30 once passed over by "NEWPICK"
  std::array<float, kSize + 1> PickX{}, PickY{};
  int NPick = 0;
  int CurPick = 0;  // the current candidate, 0 when none
};
inline PickList gPickList;

// The record and the segment of the current candidate (CurPick above 0).
inline int PickedRec() { return gPickList.PickRec[std::size_t(gPickList.CurPick)]; }
inline int PickedSeg() { return gPickList.PickSeg[std::size_t(gPickList.CurPick)]; }

// Records accepted in the running pass of a command, 1-based; never more than 1,024.
struct HighlightList {
  static constexpr int kSize = 1024;
  std::array<int, kSize + 1> HiliteRec{};
  int NHilite = 0;
  std::array<int, kSize + 1> HiliteSeg{};
  std::array<float, kSize + 1> HilitePos{};  // X of the pick point (or of a pick line's crossing)
  std::array<float, kSize + 1> HiliteAux{};  // Y of it
};
inline HighlightList gHighlightList;

constexpr float kPassedOver = 1.0e30f;

// NewSearch: searches slot 2 from StartRec (clamped and written back) for polylines
// (PickTraces) and locations (PickLocations) within Tol of (X, Y), in view units, and highlights
// the nearest. Else the "NEWPICK" step: the current candidate is drawn normally and passed over,
// and the next nearest becomes current. After the last one the list is emptied with a beep.
void PickItem(float X, float Y, int& StartRec, bool NewSearch, float Tol, bool PickTraces,
              bool PickLocations);
// Makes the nearest candidate not passed over current (the earlier one on equal distances);
// none: the list is emptied and the warning beep sounds. True when one was found.
bool BestPick();
// True when Rec is the current candidate or an accepted record of this pass.
bool IsPicked(int Rec);
// The vertex of the polylines of Slot nearest (X, Y) within Tol, moved into the frame of the
// edited map: Rec its record (-1 when none), VX, VY the vertex and Tol its distance.
void PickVertex(float X, float Y, int Slot, float& Tol, float& VX, float& VY, int& Rec);
// The segment of the point list PX, PY (0-based, N points) nearest (X, Y): Seg the segment k
// (1-based, joining points k and k + 1) and Dist its distance. A point on a segment takes that
// segment (distance 0); segments of no length are passed over. With no segment Dist is 1.0E30
// and Seg is left as the caller set it.
void NearSeg(float X, float Y, const float* PX, const float* PY, int N, float& Dist, int& Seg);
// Empties the pick and highlight lists.
void DropPicks();

}  // namespace editor
