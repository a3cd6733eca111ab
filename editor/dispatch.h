// Token handling: every input token is logged, adopted as the current command when none runs,
// handed to the current command's routine, and followed by the right-click token of the command.
#pragma once
#include <string_view>

namespace editor {

// The token handling once per token in InToken. Returns true when the routine asks for the
// redraw to restart (LEVELTRC and ZOOMDISP).
bool HandleToken();
// Calls the routine of CurCommand; nothing for "NONE", "FINISH", the exit keywords, an
// unregistered keyword and LEVELTRC outside pit design. Returns the routine's Redraw.
bool DispatchCommand();
// Starts the command now in CurCommand, after a command routine switched to it (InToken still
// holds the keyword). A keyword whose routine cannot be called ends in "NONE".
void RedoCommand();
// Sets NextToken from CurCommand: the token a right or middle click gives while it runs.
void RightClickToken();

// The common steps of a command routine: "FINISH" ends the command, another keyword switches
// to it (status part 1 shows it and RedoCommand starts it).
void EndOrSwitchCommand();
// The refusal of a token: warning beep and "Illegal Command in NAME.  ALLOWED", titled
// "TILK: NAME Error" (OK and Cancel, question mark); the command state is unchanged.
void RefuseToken(std::string_view name, std::string_view allowed);

}  // namespace editor
