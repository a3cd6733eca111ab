// Cutting polylines in two.
#pragma once

namespace editing {

// Splits trace Rec of slot 2 at (X, Y), map coordinates, moved onto its segment Seg: two new
// traces with its name and attributes, points 1 .. Seg then the cut point, and the cut point
// then points Seg + 1 .. n (the second piece is appended first); Rec becomes a deleted record
// with no undo entry. A RAMP line is only drawn again, a deleted record passed over. True when
// the record was split; a failed write leaves it live.
bool SPLIT(int Rec, float X, float Y, int Seg);

// The command routine of SPLIT: left clicks and pick lines collect polylines with their pick
// points or crossings; FINISH or another keyword splits each one there.
void SPLITCMD();

}  // namespace editing
