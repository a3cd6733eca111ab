// Makes the tablet routines known to the editor (its command registry and service tables). Called once by
// the program at start, before the main routine.
#pragma once

namespace digitizer {

void InstallDigitizer();

}  // namespace digitizer
