// Stepping the current trace name of pit design, an elevation written as text, by the name
// interval.
#pragma once

namespace editor {

// The elevation the current trace name stands for: the name read as a number, or the base
// elevation when it is not one.
float TraceNameValue();
// CurTraceName up or down by NameInterval; status part 1 shows the command and the new name.
void TraceNameUp();
void TraceNameDown();

}  // namespace editor
