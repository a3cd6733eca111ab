// Tie line commands and their display (the records themselves: tiedb.h).
#pragma once

namespace editing {

constexpr int kEndCapDialog = 103;

// World coordinates of a point (X, Y) of the current map (which 0), of the partner in front (1)
// or of the partner behind (-1), by the current map type. The fixed coordinate comes from the
// chosen map's first corner; an angled section runs from that corner toward its end corner. An
// unknown map type leaves WX, WY and WZ unchanged.
void TieTo3D(float X, float Y, int which, double& WX, double& WY, double& WZ);

// The end cap dialog: the distance a capping polygon is extended (field 1016, 0 to 1000), the
// side (BEHIND gives a negative distance, NO Extension 0) and the percentage of its size (field
// 1018, 1 to 100). OK (or a resize or close request of the main window) stores the values shown
// and gives true; Cancel and the dialog's close box leave both values as they were.
bool EndCapDialog(float& capDistance, int& capPercent);

}  // namespace editing
