// The screen palette: pens 0 to 100 with colour, name, line width and thickness, read from
// "SCREEN.PAL" in the General settings folder; pen selection and the pen dialog helpers.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/text.h"

namespace common {

constexpr int kMaxPen = 100;

struct PenTable {
  std::array<int, kMaxPen + 1> red{}, green{}, blue{};
  std::array<rt::Text<24>, kMaxPen + 1> name{};
  std::array<float, kMaxPen + 1> width{};      // 0: no width (the kit's thin line)
  std::array<int, kMaxPen + 1> thickness{};    // pixels; 1 or less draws a thin pen
  int backgroundPen = 0;  // fills a drawing area before drawing; 0 until a pen-list end line sets it
  bool trueColour = true;
  int deviceColourCount = 256;  // palette entries of the display, used only without true colour
};
inline PenTable gPenTable;

// Pens the palette file leaves out get this colour: visible on light and dark backgrounds alike.
constexpr int kMissingPenGrey = 128;

// Sets the defaults: pens 1 to 100 white, width 0, thickness 1; pen 0 black, thickness 0.
void SetPenDefaults(PenTable& table);

// Reads a palette text into the table (over its defaults). Problems (a damaged line, a list that
// ends without its end line) are added to `problems` with their line numbers; reading goes on.
// Pens the text does not set keep their defaults, except after such a problem: then they are
// left grey.
void ParseScreenPal(std::string_view text, std::string_view name, PenTable& table, std::vector<std::string>& problems);

// Sets the defaults and reads "SCREEN.PAL" of the General folder into gPenTable. A missing file is
// reported and the defaults stay; a damaged one is reported with its line numbers.
void ReadScreenPal();

int BackgroundPen();  // the background pen of gPenTable

// The line attributes SelectPen passes for a pen (limited to 0..100): the thickness, and the width
// in tenths rounded half away from zero (0 when the pen has no width).
void PenLineAttributes(int pen, int& thickness, int& widthTenths);
// Makes the pen (limited to 0..100) current: line width and colour.
void SelectPen(int pen);

// Fills a swatch field of the current dialog with the pen's colour.
void DrawPenSwatch(int field, int pen);
// The pen's name into a text field of the current dialog; " Do Not Plot " outside 1..100.
void PutPenName(int field, int pen);
std::string PenNameText(int pen);
// Pen picker (dialog 20010) for an item: on OK the pen changes and its name and swatch are shown in
// the name and swatch fields of the calling dialog.
void PickPenColor(int& pen, int callingDialog, int nameField, int swatchField, std::string_view item);

}  // namespace common
