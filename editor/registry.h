// The command registry: the routine of each keyword of the dispatch table. The editor cannot
// see the editing and pit design commands; their install calls (made by the program at start)
// register them here, and the editor registers its own commands and the pit design stand-ins.
#pragma once
#include <functional>
#include <string_view>
#include <vector>

namespace editor {

// A command routine reads InToken of the command state and acts. It returns the Redraw result
// (only LEVELTRC and ZOOMDISP give one; the others return false).
using CommandRoutine = std::function<bool()>;

// Registers (or replaces) the routine of a keyword of the dispatch table; false for a keyword
// that has no row there (FINISH, the exit keywords, input words).
bool RegisterCommand(std::string_view keyword, CommandRoutine routine);
// Forgets every registered routine.
void ClearCommands();
// True when the keyword has a row in the dispatch table.
bool HasDispatchRow(std::string_view keyword);
// The keywords of the dispatch table, in its order (each can be the current command, whose help
// page the help item shows).
std::vector<std::string_view> DispatchKeywords();
// True when the loop would call a routine for the keyword: it has a row, its routine is
// registered, and for LEVELTRC the session is in pit design.
bool CommandCallable(std::string_view keyword);
// The registered routine of the keyword, or nullptr.
const CommandRoutine* FindCommand(std::string_view keyword);

// The editor's own registrations: ZOOMDISP and ZOOMDISPRC, and stand-ins for the pit design
// commands GRABPHASE, EXPANDUP, EXPANDDOWN, VOLUME and SWBACK where no routine is
// registered yet (the pit design routines take their place, registered before or after).
void InstallEditorCommands();

}  // namespace editor
