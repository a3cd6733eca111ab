// The viewer's access to the project information "PROJINFO.DAT": its own reader, which stays
// silent on read errors and leaves the stored values uncorrected, and the accessor that hands
// the values to the caller.
#pragma once
#include "common/projectinfo.h"
#include "runtime/text.h"

namespace viewer {

// The main routine's copy of the project values, kept for the plot window (title, origin,
// rotation, block counts and sizes, units).
struct ViewerProject {
  rt::Text<64> PROJTITLE;
  common::ProjectInfo values;
};

inline ViewerProject gViewerProject;

// Fills the project information block from "PROJINFO.DAT" (read errors are silent and the
// values read so far stay); converts an older "PROJINFO" or creates a new file when missing.
void READPROJINFO();

// title holds the program code in its first two characters on entry ("NP" for the viewer's
// own reader, anything else for the converter's) and the project title on return; out gets a
// copy of the block (of which the caller reads the values, not the texts or MinCurveFlag).
void GETPROJINFO(rt::Text<64>& title, common::ProjectInfo& out);

}  // namespace viewer
