// Extending a polyline of the edited map: the EXTEND command, the cut at the pick, the working
// line of the kept part and the new points, and the snap of a crest or ramp line's new end.
#pragma once
#include "runtime/text.h"

namespace editing {

// What EXTEND keeps between tokens.
struct ExtendState {
  int ExtDir = 1;           // 1 the kept part runs from point 1 to the cut, 2 from the cut to the last point
  float ExtX = 0, ExtY = 0;          // the cut, map coordinates (X with the view's sign on mirrored maps)
  float ExtViewX = 0, ExtViewY = 0;  // the cut, display coordinates
  float ExtNewX = 0, ExtNewY = 0;    // the first new point, display coordinates
  rt::Text<16> ExtName, ExtType, ExtName2;
  // All four attribute fields of the picked trace, as read when the extension started: the
  // redraw reuses the trace record between tokens, so the stored trace takes them from here.
  rt::Text<16> ExtAttr[4];
  bool ExtToggle = false;  // the next "NEWPICK": false changes the kept end, true the candidate
};
inline ExtendState gExtendState;

// The command routine of "EXTEND".
void EXTEND();
// Reads the current pick candidate from the edited map, moves (X, Y) onto its picked segment
// and chooses the kept end (the longer part along the line; 1 on equal lengths). False, after
// its box, when the record is missing.
bool FindDirection(float& X, float& Y, int& Dir);
// The length of the kept part of the trace in the trace record, from its far end to the cut;
// writes its two audit lines.
float FindDist(int Dir, float X, float Y);
// Draws the dropped part of the trace in the trace record in the erase pen.
void EraseDropped(int Dir);
// Stores the picked record as deleted and builds the working line; EndNow false adds the first
// new point. False, after a box, when the record could not be read or written.
bool StartExtend(int Dir, bool EndNow);
// Moves the new end of record NewRec onto the nearest vertex, closer than 100, of another line
// named at the elevation Elev (not a ramp line).
void SnapExtend(int NewRec, int Dir, const rt::Text<16>& Elev, float EndX, float EndY, const rt::Text<16>& Type,
                const rt::Text<16>& Name2);

}  // namespace editing
