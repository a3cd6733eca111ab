// The project information block shared by DELVOR and MIRRANE (and filled by TILK's project
// control file reader). One instance per program.
#pragma once
#include <array>

#include "runtime/text.h"

namespace dxfconvert {

struct ProjectInfo {
  rt::Text<64> PROJTITLE;
  double XORIG = 0, YORIG = 0, ZORIG = 0;
  float ROTATION = 0;
  int NX = 0, NY = 0, NZ = 0;
  int IPAR1 = 0, IPAR2 = 0, IPAR3 = 0, IPAR4 = 0;
  float DX = 0, DY = 0, DZ = 0;
  rt::Text<6> UNITS;
  int N1 = 0;
  std::array<rt::Text<6>, 100> LIST1;
  int SAMPFLAG = 0;
  int IPAR5 = 0, IPAR6 = 0;
  int IPAR7 = 0;
  int IDX1 = 0, IDX2 = 0, IDX3 = 0;
  int N2 = 0;
  std::array<rt::Text<6>, 100> LIST2;
  int COMPFLAG = 0;
  int N3 = 0;
  std::array<rt::Text<6>, 100> LIST3;
  std::array<int, 600> ITEMATTR{};  // 100 rows of six, row-major as stored
  std::array<rt::Text<64>, 100> TEXT1, TEXT2, TEXT3;
  bool MinCurveFlag = false;  // "QV_UseMinCurveFlagFile.FLG" present in the current folder
};

// The program's one instance. Header-defined so that TILK's project reader can fill it
// without linking the converter.
inline ProjectInfo gProjectInfo;

}  // namespace dxfconvert
