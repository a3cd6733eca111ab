// Reversing the point order of polylines.
#pragma once

namespace editing {

// Reverses trace Rec of slot 2 in place; a RAMP line also swaps its name with the name of its
// other side (kept when that is empty). A location is refused with its message. False, after
// its message, when the record is missing or could not be rewritten.
bool FlipRec(int Rec);

// The command FLIPPOLY: left clicks and pick lines collect polylines; FINISH or another keyword
// flips each collected one once.
void FLIPPOLY();

}  // namespace editing
