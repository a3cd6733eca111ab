// Joining a picked polyline with the polyline of the same name whose end meets it (JOINPOLY).
#pragma once

namespace editing {

// The command routine of "JOINPOLY".
void JOINPOLY();
// Joins record Rec of the edited map with its partner: a polyline of the same name (and, in pit
// design, the same type) whose first point lies within Tol of Rec's last point (Rec then the
// partner) or whose last point lies within Tol of Rec's first (the partner then Rec). Both are
// rewritten as deleted and the joined trace is appended. With no partner "No Trace found to
// Join!" is shown unless Rec is LastReported, which then becomes Rec. False when a directory
// entry is missing (the message has been shown; nothing was changed).
bool JoinRec(int Rec, float Tol, int& LastReported);

}  // namespace editing
