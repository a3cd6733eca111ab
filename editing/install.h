// Makes the polyline editing and tie line commands and the tie line database known to the
// editor (its command registry and service tables). Called once by
// the program at start, before the main routine.
#pragma once

namespace editing {

void InstallEditing();

}  // namespace editing
