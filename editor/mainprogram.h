// TILK's main routine: start-up, one editing session per map (working copy, displays, command
// loop, save back), and shutdown.
#pragma once
#include <array>

#include "common/workcopy.h"
#include "runtime/text.h"

namespace editor {

constexpr int kAnswerUnit = 5;
constexpr int kPlotPointUnit = 101;   // point spill file of the background plot lists
constexpr int kPlotHeaderUnit = 102;  // polyline-header spill file
constexpr int kTieUnit = 103;         // tie line database (tie mode)

// The state the main routine keeps across sessions.
struct SessionState {
  rt::Text<12> AnswerFileName{"PLYDIG.ANS"};
  int CurrentSet = 1;              // the answer set read at start-up, written back at shutdown
  rt::Text<16> WorkStem{"TILK"};   // stem of the working trace file pair
  rt::Text<16> MapStem;            // stem of the edited map's own pair
  rt::Text<64> SessionTitle;       // title of the edited map
  std::array<float, 4> HomeLimits{};  // xmin, xmax, ymin, ymax in map units
  float SectionAngle = 0;          // angled sections: azimuth of the frame line minus 90
  bool FirstView = true;           // until the first pass of the command loop has used it
  bool GoBack = false;             // set by the command loop: move to the map behind
  bool GoFront = false;            //   ... or in front
  bool PlotText = false;           // texts of the background plot hidden (F3)
  // What the working copy found damaged in the map's pair: while any of it is set, the save
  // keeps a copy of the map's pair as it was before it replaces it.
  common::PairDamage Damage;
};
inline SessionState gSession;

// Thrown where the program must end at once after its message; MainProgram turns it into the
// exit status.
struct ProgramStop {
  int status = 1;
};
[[noreturn]] inline void StopTilk(int status) { throw ProgramStop{status}; }

// Runs TILK after kit::start and the install calls; returns the exit status.
int MainProgram();

}  // namespace editor
