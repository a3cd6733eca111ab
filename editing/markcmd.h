// Deleting and marking the records collected over a pass: DELETE, MARKCREST, MARKMID,
// MARKRAMP, UNMARK and ADDDXF, and the worker that writes a trace's type attribute.
#pragma once
#include <string_view>

namespace editing {

// Writes the type attribute of trace Rec of slot 2 (read and write slot 2): "MID", "CREST",
// "RAMP" (second name: the elevation one bench above the trace's name), "UNMARK" (type blank,
// other fields kept) or "ADDDXF" (type "DXF", the answer set's layer name in fields 2 and 3),
// and draws it in the pen of its mark. A location or vertical bar is left as it is. False,
// after its message, when the record is missing or could not be rewritten.
bool MarkRec(int Rec, std::string_view Type);

// The command routine of the six keywords; Mode is the running keyword (any other text counts
// as "DELETE"). Left clicks and pick lines collect records; FINISH or another keyword deletes
// or marks every collected record. A marking keeps only traces named at the right elevation.
void MARKCMD(std::string_view Mode);

}  // namespace editing
