// The block-grade display of pit design: the grade blocks of the current bench drawn as coloured
// symbols at their centres, from a text control file (grid, corners, pens of the grade codes)
// and a binary data file (per row and bench: the grade code and symbol of each block).
#pragma once
#include <array>
#include <string>

namespace editor {

constexpr int kMaxGradeCols = 2048;  // blocks of one row
constexpr int kGradeCodes = 44;      // grade codes 0..43
constexpr int kGradeUnit = 50;       // the data file, open for the session

struct BlockGradeState {
  int NCols = 0, NRows = 0, NBench = 0;
  float SymbolSize = 0;
  float P1x = 0, P1y = 0, P2x = 0, P2y = 0, P3x = 0, P3y = 0;  // view coordinates
  float X0a = 0, Y0a = 0, X0b = 0, Y0b = 0;  // centre line of row 1
  float DXr = 0, DYr = 0, DXc = 0, DYc = 0, L = 0;
  std::array<float, kGradeCodes> GradePen{};
  std::string OpenData, OpenPcf;  // the names the open grid was read from
  bool IllegalShown = false;      // the illegal-symbol box of this redraw is shown
};
inline BlockGradeState gBlockGrades;

// Opens and checks the two files named in the answer set when the display is enabled; a failure
// shows its message and switches the display off. The grid is read again whenever either name
// differs from the open one.
void BlockGradeOpen();
// The centre of block Col of row Row in view coordinates, from the grid of the last BlockGradeOpen.
void GradeBlockCentre(int Row, int Col, float& X, float& Y);
// Draws row Row (1..NRows) of the current bench; row 1 starts a new pass of the drawing. True
// when it drew a block (or showed the read error box).
bool BlockGradeRow(int Row);
// Dialog 20025: the two file names and the enable switch. Changed = 1 when any of them changed.
void SetGradeDialog(int& Changed);
// The cutoff scheme "JQGRADE.TXT" of the current folder in a text viewer, until the user closes it.
void ShowCutoffsText();

}  // namespace editor
