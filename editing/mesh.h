// Meshing two crossing lines of one elevation into one (MESH) and setting the bench from a
// trace (LEVELTRC, pit design).
#pragma once
#include "runtime/text.h"

namespace editing {

// A mesh that is shown but not yet stored.
struct MeshState {
  int MeshRec1 = 0;      // the first line; 0 when none is shown
  int MeshRec2 = 0;      // the second line
  rt::Text<16> MeshName;  // the first line's name, left-justified: the mesh's name
};
inline MeshState gMeshState;

// The command routine of "MESH".
void MESH();
// The first record of slot 2 (record order), other than Rec1, of a live polyline with the
// elevation of Elev that passes within Tol of the map point (X, Y); -1 when none. -2, after its
// box, when a directory entry cannot be read.
int RecMatch(float X, float Y, int Rec1, const rt::Text<16>& Elev, float Tol);
// True when the two names are elevations less than 0.1 apart; a name that is not a number
// never matches.
bool SameElev(const rt::Text<16>& Name1, const rt::Text<16>& Name2);
// Stores the mesh held in the digitized points as a new trace named Name with empty attribute
// fields, then deletes Rec1 and Rec2 onto the undo list. False when the new trace could not be
// written (the two lines are then kept).
bool MeshStore(int Rec1, int Rec2, const rt::Text<16>& Name);

// The command routine of "LEVELTRC": when the pass ends on a picked trace whose name is a
// number, its bench becomes the current one (Redraw true), the single-bench view is switched on
// and the trace's name becomes the current trace name.
void LEVELTRC(bool& Redraw);

}  // namespace editing
