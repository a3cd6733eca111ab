// Stepping from polyline to polyline among those in view, and deleting the current one.
#pragma once

namespace editing {

// Kept between calls of CYCLEDEL.
struct CycleState {
  int CycleCur = 0;     // the record shown highlighted, 0 when none
  int CycleStart = 0;   // the record where the next search starts
  bool CycleFwd = true;  // direction of the last step
};
inline CycleState gCycleState;

// The next polyline of slot 2 in view from record Start on (clamped to the records), forward
// or backward: it becomes Start and Cur, drawn highlighted, and the previous Cur is drawn
// normally. None before the end of the records: a beep, Cur unchanged.
void NextCycle(int& Cur, int& Start, bool Fwd);

// The command CYCLEDEL: a left click steps forward, a right click back, "DELETE" deletes the
// current polyline and steps on in the direction of the last step; CANCEL ends it like FINISH.
void CYCLEDEL();

}  // namespace editing
