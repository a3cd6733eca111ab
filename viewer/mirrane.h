// MIRRANE's main routine: arguments and flag files, the root window, and the loop over plot
// files (palette, project information, title-block scale, interpretation, the plot window).
#pragma once
#include <cstddef>
#include <string>

#include "runtime/text.h"

namespace viewer {

// Room for an argument and for the plot file's path: a whole path as the file dialog gives it, so
// that a plot file in a deep folder is not cut short and then reported missing.
constexpr std::size_t kPathChars = 4096;

// State the main routine keeps for the whole run.
struct MainState {
  int argCount = 0;         // 0 once the window asked for a new plot
  rt::Text<kPathChars> ARGNAME;
  rt::Text<kPathChars> FILEDAT;  // the plot file, kept between files
  std::string dialogName;   // the file dialog's own name field
  int IX = -1, IY = -1;     // window position; -1 lets the kit choose
  bool noTitleBlock = false;
  bool PREVIEW = false;     // per file
  bool VK = false;          // per file: the DXF conversion passes "VK=VKPCFINF.DAT"
  bool skip = false;        // the scale dialog was closed
  rt::Text<6> IUNITS;
};

inline MainState gMainState;

// Runs the program; returns the process exit status.
int MirraneMain(int argc, char** argv);

}  // namespace viewer
