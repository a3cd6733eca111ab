// The viewer's access to the project information "PROJINFO.DAT": its own reader, which stays
// silent on read errors and leaves the stored values uncorrected, and the accessor that hands
// the values to the caller.
#pragma once
#include <array>

#include "runtime/text.h"

namespace viewer {

// The values the accessor hands out (its arguments 2 to 31).
struct ProjectValues {
  double XORIG = 0, YORIG = 0, ZORIG = 0;
  float ROTATION = 0;
  int NX = 0, NY = 0, NZ = 0;
  float DX = 0, DY = 0, DZ = 0;
  rt::Text<6> UNITS;
  int N1 = 0;
  std::array<rt::Text<6>, 100> LIST1;
  int SAMPFLAG = 0, IPAR5 = 0, IPAR6 = 0, IPAR7 = 0;
  int IDX1 = 0, IDX2 = 0, IDX3 = 0;
  int N2 = 0;
  std::array<rt::Text<6>, 100> LIST2;
  int COMPFLAG = 0;
  int N3 = 0;
  std::array<rt::Text<6>, 100> LIST3;
  std::array<int, 600> ITEMATTR{};
  int IPAR1 = 0, IPAR2 = 0, IPAR4 = 0, IPAR3 = 0;
};

// The main routine's copy of the project values, kept for the plot window (title, origin,
// rotation, block counts and sizes, units).
struct ViewerProject {
  rt::Text<64> PROJTITLE;
  ProjectValues values;
};

inline ViewerProject gViewerProject;

// Fills the project information block from "PROJINFO.DAT" (read errors are silent and the
// values read so far stay); converts an older "PROJINFO" or creates a new file when missing.
void READPROJINFO();

// title holds the program code in its first two characters on entry ("NP" for the viewer's
// own reader, anything else for the converter's) and the project title on return.
void GETPROJINFO(rt::Text<64>& title, ProjectValues& out);

}  // namespace viewer
