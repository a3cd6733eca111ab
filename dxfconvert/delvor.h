// DELVOR's main routine: command line, answer set, plot and scale files, and the conversion of
// the plots one after the other into DXF files.
#pragma once
#include <string>
#include <vector>

namespace dxfconvert {

// The program: starts the kit, runs the conversion and returns the exit status (0 after
// success, 1 after any failure).
int DelvorMain(int argc, char** argv);

// The run itself, with the kit started; arguments without the program name. Returns the exit
// status.
int RunDelvor(const std::vector<std::string>& args);

// The command line as the run reads it.
struct CommandLine {
  bool batch = false;
  bool noArguments = false;
  int x = -1, y = -1;          // IX=, IY=
  std::string plotRoot;        // Filein (batch) or FN= root
  bool plotGiven = false;
  std::string fileOut;         // batch Fileout
  double batchScale = -1.0;    // batch Scale; -1 none
  std::string badScale;        // a batch Scale that is neither UNSCALED nor a number above zero
  std::string tooLong;         // a batch Filein or Fileout longer than a file name may be
  std::string unitsFile;       // VK=
  bool unitsGiven = false;
  int selectedPlot = 0;        // NU=
};
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The usage text shown without arguments (lines joined by '\r').
std::string UsageText();

}  // namespace dxfconvert
