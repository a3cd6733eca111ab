// The multi-pick and delete routines that the editing commands and the pit design commands
// share: records crossed by a pick line, deleting one record of the edited map, and a point
// moved onto a segment.
#pragma once

namespace editing {

// Adds to the highlight list every polyline of the edited map (slot 2), from record Start on
// (clamped to 1 .. the record count and written back), that the pick line (X1, Y1)-(X2, Y2)
// crosses and that picking would offer: not yet picked, not deleted, on the shown level and
// shown by type. Each gets its first crossed segment and the crossing point, and is drawn
// highlighted. The line's ends are display points turned by ViewToPlan. True when any record
// was added. Nothing added: a warning; an empty map: its box. The list never grows beyond its
// 1,024 entries (one box when a line would take it further). An unreadable entry ends the
// running command with its message. Leaves the read slot at 2.
bool PICKLINE(float X1, float Y1, float X2, float Y2, int& Start);

// Deletes record Rec of the read slot (the caller sets the read and write slot to 2): a trace
// is rewritten in place under the deleted-record name and goes on the undo list; a location or
// vertical bar is deleted with no undo entry. False, after its message, when the record is
// missing or could not be rewritten.
bool DeleteVK(int Rec);

// Moves (X, Y) onto the segment (X1, Y1)-(X2, Y2) at the fraction d1 / (d1 + d2) from its first
// end, d1 and d2 being the point's distances to the two ends (onto the first end when both are
// 0). A point on the segment stays where it is.
void PointOnSeg(float& X, float& Y, float X1, float Y1, float X2, float Y2);

}  // namespace editing
