// Tie line commands and their display (the records themselves: tiedb.h).
#pragma once

#include "editing/tiedb.h"

namespace editing {

constexpr int kEndCapDialog = 103;

// World coordinates of a point (X, Y) of the current map (which 0), of the partner in front (1)
// or of the partner behind (-1), by the current map type. The fixed coordinate comes from the
// chosen map's first corner; an angled section runs from that corner toward its end corner. An
// unknown map type leaves WX, WY and WZ unchanged.
void TieTo3D(float X, float Y, int which, double& WX, double& WY, double& WZ);

// The end cap dialog: the distance a capping polygon is extended (field 1016, 0 to 1000), the
// side (BEHIND gives a negative distance, NO Extension 0) and the percentage of its size (field
// 1018, 1 to 100). OK, Cancel, the dialog's close box and a resize or close request of the main
// window all end it the same way: a field's value is taken when the field is left (one that does
// not read keeps the value before it) and the side is read at the end. False only when the
// dialog could not be loaded (both values then stay as they were).
bool EndCapDialog(float& capDistance, int& capPercent);

// The neighbouring section of the current map in the tie set: in front (1) or behind (-1);
// 0 or less when there is none.
int PartnerMap(int which);

// True when the tie display of the current map shows the record: it belongs to the session's tie
// set and tie name and has an end on the edited map; a line (kinds 1 and 2) only while both its
// maps are shown (the level limits on, the partner's side switched on). Deleted records never.
bool TieShown(const TieLineRecord& line);

// Draws the shown tie lines of records first..last (0 stands for the last record) in pen 12: a
// line with a circle at each point, an end cap as two circles and its label. first = last (not
// 0) draws that record in the erase pen. The tie buffer is left alone.
void DrawTies(int first, int last);

// Deletes the shown tie line whose end on the edited map lies nearest the world point W (3-D,
// strictly nearer than Tol, which becomes that distance) and erases it. True when one was found.
bool NearTieEnd(float& Tol, double WX, double WY, double WZ);

// The command routines of the keywords "TIELINE" and "DELTIE" (they read InToken).
void TIELINE();
void DELTIE();

// Registers TIELINE and DELTIE with the editor's command registry.
void InstallTieCommands();

}  // namespace editing
