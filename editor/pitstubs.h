// Stand-ins for the pit design commands, registered by the editor until the pit design routines
// are registered in their place. They follow the command protocol with nothing to compute: the
// own keyword starts, "CANCEL" keeps the command, "FINISH" and other keywords end or switch,
// anything else is refused.
#pragma once

namespace editor::pitstub {

void GRABPHASE();
void EXPAND();  // EXPANDUP and EXPANDDOWN
void VOLUME();
void SWBACK();

}  // namespace editor::pitstub
