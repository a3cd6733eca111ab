// The state that the command loop shares with the command routines: the command state, the loop
// flags, the command keywords, the points a command collects, the location input and the text
// in which messages are built.
#pragma once
#include <array>
#include <string_view>

#include "runtime/text.h"

namespace editor {

// A token: 16 characters, blank-padded; equal when they differ only in trailing blanks.
using Token = rt::Text<16>;

struct CommandState {
  bool PitMode = false;
  bool AboveBench = false;  // set by the level test of the drawing
  bool BelowBench = false;
  bool TieMode = false;
  rt::Text<16> TieName;
  Token CurCommand{"NONE"};  // keyword of the running command, "NONE" when none runs
  Token InToken;             // the token being handled
  Token NextToken;           // the token a right or middle click gives while a command runs
  float PointX = 0, PointY = 0;  // the last input point (mouse or tablet), view coordinates
  float RubberX0 = 0, RubberY0 = 0, RubberX1 = 0, RubberY1 = 0;  // fixed and moving end
  float ZoomX0 = 0, ZoomY0 = 0, ZoomX1 = 0, ZoomY1 = 0;          // first and moving corner
  int MouseButton = 0;  // 1 left, 2 middle, 3 right, 4 and 5 wheel
  int RubberActive = 0;
  int ZoomActive = 0;
  int ZoomCorners = 0;
  bool RubberShown = true;
};
inline CommandState gCommandState;
// Shorthand for the commands that work on the state throughout (`using editor::cs;`).
inline CommandState& cs() { return gCommandState; }

// Flags of the command loop, shared with the tablet dialogs.
struct LoopFlags {
  int DoneFlag = 0;    // ends the loop
  int CancelFlag = 0;  // a dialog push button 1 was pressed
  int TabletFlag = 0;  // kept for the tablet dialogs
};
inline LoopFlags gLoopFlags;

// The 36 command keywords, in the order IsCommand tests them. "EXITNOSAVE", "EXITSAVE" and
// "SAVENOEXIT" are keywords that no input produces.
inline constexpr std::array<std::string_view, 36> CommandKeyword{
    "ZOOMDISP", "ZOOMDISPRC", "DELETE",   "DELTIE",     "MARKCREST", "MARKMID",    "MARKRAMP", "UNMARK",
    "ADDDXF",   "EXTEND",     "JOINPOLY", "LEVELTRC",   "REPLACE",   "CYCLEDEL",   "GRABPHASE", "LOCATION",
    "TIELINE",  "VOLUME",     "RESERVE",  "EXPANDUP",   "EXPANDDOWN", "SHOWDIST",  "MESH",     "CLOSEMOV",
    "IDENT",    "UNDOIT",     "FINISH",   "FLIPPOLY",   "SWBACK",    "RENAMEPOLY", "RENAMELOC", "SPLIT",
    "EXITNOSAVE", "EXITSAVE", "SAVENOEXIT", "POLYLINE"};

// True when the token (trailing blanks aside, case kept) is one of the command keywords.
bool IsCommand(std::string_view token);

// The points the running command collects, in view coordinates; 1-based.
struct DigitizedPoints {
  static constexpr int kMax = 20000;
  std::array<float, kMax + 1> DigX{}, DigY{};
  int NDig = 0;
};
inline DigitizedPoints gDigitizedPoints;
// Shorthand for the commands that collect points (`using editor::dig;`).
inline DigitizedPoints& dig() { return gDigitizedPoints; }

// The running length shown while digitizing.
struct RunLengthState {
  bool RunLengthOn = false;
  float RunLength = 0;
};
inline RunLengthState gRunLength;

// The location being input: the name last chosen from a name list and the pending point.
struct LocationInput {
  rt::Text<16> ChosenLocName;
  float LocPointX = 0, LocPointY = 0;
};
inline LocationInput gLocationInput;

// The text in which messages are built.
inline rt::Text<4096> gMessageText;

// Status-bar part 1 when no command runs.
inline constexpr std::string_view kNoCommand = "(No Current Command)";

}  // namespace editor
