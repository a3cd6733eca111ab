// Moving the closure point of closed polylines to where they were picked.
#pragma once

namespace editing {

enum class CloseMove {
  Moved,      // the new trace is the last record of slot 2, the old one deleted
  NotClosed,  // its first and last points differ; left as it was
  Deleted,    // a deleted record (collected twice); passed over
  Missing,    // no such record (after its message)
  TooMany,    // the trace holds 20,000 points and cannot take the extra one; left as it was
  Failed,     // a write failed; the old record is live again
};

// Stores the closed polyline Rec of slot 2 again, starting and ending at (X, Y) moved onto its
// segment Seg (on return X, Y hold the moved point): a new record with the old name and
// attributes; the old record is deleted without an undo entry.
CloseMove CLOSEMOV(int Rec, float& X, float& Y, int Seg);

// The command routine of CLOSEMOV: left clicks and pick lines collect polylines; FINISH or
// another keyword moves the closure point of every collected closed one.
void CLOSEMOVCMD();

}  // namespace editing
