// Ending the viewer from deep inside the reading of a plot file. A fatal condition (damaged plot
// file, missing font, failed work file) shows its message and then throws ProgramStop; the main
// routine catches it, releases the work files and returns the status from main.
#pragma once

namespace viewer {

struct ProgramStop {
  int status;  // process exit status: 0 for a normal stop, 1 after an error
};

[[noreturn]] inline void StopProgram(int status) { throw ProgramStop{status}; }

}  // namespace viewer
