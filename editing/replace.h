// Replacing a stretch of a polyline of the edited map: the REPLACE command.
#pragma once
#include "runtime/text.h"

namespace editing {

// What REPLACE keeps between tokens.
struct ReplaceState {
  float ReplX = 0, ReplY = 0;  // the start of the new stretch on the picked segment, map coordinates
  rt::Text<16> ReplName;       // name of the picked trace
};
inline ReplaceState gReplaceState;

// The command routine of "REPLACE".
void REPLACE();

}  // namespace editing
