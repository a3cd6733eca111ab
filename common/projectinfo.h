// The project information block shared by DELVOR and MIRRANE (and filled by TILK's project
// control file reader). One instance per program.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/lines.h"
#include "runtime/text.h"

namespace common {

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

// The program's one instance.
inline ProjectInfo gProjectInfo;

// Reads "PROJINFO.DAT" of the current folder into gProjectInfo (and MinCurveFlag). An older
// binary "PROJINFO" is converted once (and renamed "PROJINFO.V40"); without either file a new
// "PROJINFO.DAT" with default values is written. Returns 0; 1 when the older file cannot be
// read (reported; the caller ends its run); 2 when "PROJINFO.DAT" could not be read or written
// (reported; the values read so far, or the defaults, stay in use).
int ReadProjInfo();
// Writes gProjectInfo to "PROJINFO.DAT" (711 lines and one empty line), replacing the file only
// once the new one is complete. False, after a message that says what is on disk, when it could
// not be written or was put in place without its folder synced.
bool WriteProjInfo();
// The lines of "PROJINFO.DAT" for a block (without line ends), and the block of such lines:
// kOk, or kEof / kBadValue at the first line that cannot be read (values read so far stay).
std::vector<std::string> ProjInfoLines(const ProjectInfo& p);
int ParseProjInfo(rt::LineSource& src, ProjectInfo& p);
// The block of an older binary "PROJINFO" record (4,354 bytes).
constexpr std::size_t kOldProjInfoBytes = 4354;
void FromOldProjInfo(const std::uint8_t* rec, ProjectInfo& p);
// The values of a new project.
void DefaultProjInfo(ProjectInfo& p);
// Checks the sample (kind 1) or composite (kind 4) data base files of the current folder: flag
// 0 when complete, 1 when a file is missing or empty. A flag of -1 on entry asks for a quiet
// check; otherwise an incomplete data base is also reported in the information box.
void CheckDbFiles(int kind, int& flag);

}  // namespace common
