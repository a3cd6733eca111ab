/*
 * Fills the global pen table from a palette text and serves its colours and line attributes to
 * drawing code and to a pen-picker dialog. ReadScreenPal resets the table to defaults, gathers the
 * palette file into one string through a runtime unit and hands it to ParseScreenPal, which reads
 * a pen list and then a width list, collecting problems that are shown together in one box.
 * SelectPen, DrawPenSwatch and PenNameText read gPenTable afterwards, so the file's colours show
 * only once ReadScreenPal has run. Pen numbers from callers are clamped to 0..kMaxPen before they
 * index the table.
 */
#include "common/palette.h"

#include <algorithm>
#include <cmath>

#include "common/boxes.h"
#include "common/help.h"
#include "kit/dialog.h"
#include "kit/events.h"
#include "kit/graphics.h"
#include "kit/window.h"
#include "runtime/fmt.h"
#include "runtime/iostat.h"
#include "runtime/lines.h"
#include "runtime/paths.h"
#include "runtime/units.h"

namespace common {
namespace {

// Runtime unit number used only while ReadScreenPal reads the file; it is closed again before
// parsing.
constexpr int kPaletteUnit = 15;
// Resource id of the picker dialog and the button ids that PickPenColor matches against its
// push-button events.
constexpr int kPickerDialog = 20010;
constexpr int kPickerOk = 7004;
constexpr int kPickerCancel = 2;

// Keeps any pen index inside the table, e.g. -3 becomes 0 and 150 becomes 100.
int clampPen(int pen) { return std::clamp(pen, 0, kMaxPen); }
int clampColour(int c) { return std::clamp(c, 0, 255); }

}  // namespace

void SetPenDefaults(PenTable& t) {
  for (int p = 0; p <= kMaxPen; ++p) {
    const int c = p == 0 ? 0 : 255;
    t.red[p] = t.green[p] = t.blue[p] = c;
    t.name[p] = "";
    t.width[p] = 0.0f;
    t.thickness[p] = p == 0 ? 0 : 1;
  }
  t.backgroundPen = 0;
}

void ParseScreenPal(std::string_view text, std::string_view name, PenTable& t, std::vector<std::string>& problems) {
  rt::StringLines src{std::string(text)};
  std::string_view line;
  int lineNo = 0;
  auto next = [&]() {
    if (src.nextLine(line) != rt::kOk) return false;
    ++lineNo;
    return true;
  };
  auto problem = [&](const std::string& what) { problems.push_back(what); };
  std::array<bool, kMaxPen + 1> set{};
  // Only problems added by this call decide the greying below, so a caller may pass a list that
  // already holds messages.
  const std::size_t problemsBefore = problems.size();

  // The first line is consumed without being read as a pen. An empty text returns here, before the
  // grey step, so the table keeps its defaults.
  if (!next()) {
    problem(std::string(name) + " is empty");
    return;
  }
  bool endOfFile = false;
  bool ended = false;
  // At most 101 pen lines are read; when all 101 are pen lines, the width list starts on the next
  // line without an end line being needed.
  for (int i = 0; i < kMaxPen + 1; ++i) {
    if (!next()) {
      endOfFile = true;
      break;
    }
    int pen = 0, r = 0, g = 0, b = 0;
    rt::Text<24> penName;
    // Pen in columns 1-6, red, green and blue in three 5-column fields, one skipped column, then
    // up to 24 name characters. A line that fails is reported and still counts toward the 101.
    if (rt::formatReadText(line, "(I6,3I5,1X,A24)", {pen, r, g, b, penName}) != rt::kOk) {
      problem("line " + std::to_string(lineNo) + ": not a pen line: " + std::string(rt::trimRight(line)));
      continue;
    }
    // A negative pen ends the list and its red field names the background pen, capped at 100; a
    // red of 0 or less gives pen 16.
    if (pen < 0) {
      t.backgroundPen = r > 0 ? std::min(r, kMaxPen) : 16;
      ended = true;
      break;
    }
    // A pen number above 100 lands on pen 100, and a colour such as 300 becomes 255.
    pen = std::min(pen, kMaxPen);
    t.red[pen] = clampColour(r);
    t.green[pen] = clampColour(g);
    t.blue[pen] = clampColour(b);
    t.name[pen] = penName;
    set[pen] = true;
  }
  if (endOfFile) {
    problem("the file ends at line " + std::to_string(lineNo) + " before the end of its pen list");
  } else {
    (void)ended;
    // Up to 100 width lines follow, read as pen, width (F8.2) and thickness; a negative pen ends
    // the list.
    for (int i = 0; i < kMaxPen; ++i) {
      if (!next()) {
        problem("the file ends at line " + std::to_string(lineNo) + " before the end of its width list");
        break;
      }
      int pen = 0, thickness = 0;
      float width = 0;
      if (rt::formatReadText(line, "(I6,F8.2,I3)", {pen, width, thickness}) != rt::kOk) {
        problem("line " + std::to_string(lineNo) + ": not a width line: " + std::string(rt::trimRight(line)));
        continue;
      }
      if (pen < 0) break;
      pen = std::min(pen, kMaxPen);
      t.width[pen] = width;
      t.thickness[pen] = thickness;
    }
  }
  // A complete palette may list only some pens: the others keep their defaults. Only a damaged
  // or cut-off palette leaves the pens it lost grey, so that they still show on any background.
  if (problems.size() == problemsBefore) return;
  // Starts at pen 1, so pen 0 keeps its colour; widths and thicknesses are not touched.
  for (int p = 1; p <= kMaxPen; ++p) {
    if (!set[p]) t.red[p] = t.green[p] = t.blue[p] = kMissingPenGrey;
  }
}

void ReadScreenPal() {
  PenTable& t = gPenTable;
  SetPenDefaults(t);
  // Every display the kit drives takes red-green-blue colours.
  t.trueColour = true;
  t.deviceColourCount = 256;
  const std::string path = PProgData("SCREEN.PAL", "GEN");
  if (!rt::pathExists(path)) {
    ERRORBOX("WARNING: Screen color pallette file not found: " + path);
    return;
  }
  // A file that exists but cannot be opened leaves the defaults without any message.
  if (rt::openUnit(kPaletteUnit, path, rt::FileStatus::Old) != rt::kOk) return;
  std::string text, line;
  // Each line is kept with a '\n' ending so the parser works on text alone, not on the unit.
  while (rt::readLine(kPaletteUnit, line) == rt::kOk) {
    text += line;
    text += '\n';
  }
  rt::closeUnit(kPaletteUnit);
  std::vector<std::string> problems;
  ParseScreenPal(text, path, t, problems);
  if (!problems.empty()) {
    std::string msg = " Pallette Read Error in " + path;
    // At most 10 problems are listed and the rest counted: 13 problems give 10 lines and "(3
    // more)". "\r" breaks the lines of the box text.
    const std::size_t shown = std::min<std::size_t>(problems.size(), 10);
    for (std::size_t i = 0; i < shown; ++i) msg += "\r " + problems[i];
    if (problems.size() > shown) msg += "\r (" + std::to_string(problems.size() - shown) + " more)";
    msg += "\r Pens the file does not set are shown grey.";
    ERRORBOX(msg);
  }
}

int BackgroundPen() { return gPenTable.backgroundPen; }

void PenLineAttributes(int pen, int& thickness, int& widthTenths) {
  const int p = clampPen(pen);
  thickness = gPenTable.thickness[p];
  const float w = gPenTable.width[p];
  // Tenths are rounded: a width of 1.24 gives 12.4 and so 12, and a width of 0.25 gives 3.
  widthTenths = w == 0 ? 0 : int(std::lround(double(w) * 10.0));
}

void SelectPen(int pen) {
  const int p = clampPen(pen);
  int thickness = 0, widthTenths = 0;
  PenLineAttributes(p, thickness, widthTenths);
  kit::setLineWidth(double(widthTenths), thickness);
  kit::setColour(gPenTable.red[p], gPenTable.green[p], gPenTable.blue[p]);
}

void DrawPenSwatch(int field, int pen) {
  const PenTable& t = gPenTable;
  const int p = clampPen(pen);
  kit::drawIntoField(field);
  // With user units of 0 to 1 on both axes, the rectangle (0,0)-(1,1) fills the whole field.
  kit::setUserUnits(0, 1, 0, 1);
  kit::clear();
  kit::setFillStyle(kit::FillSolid);
  if (t.width[p] == 0) {
    kit::setColour(t.red[p], t.green[p], t.blue[p]);
    kit::rectangle(0, 0, 1, 1);
  } else {
    // A wide pen shows as a band of its width across the background colour.
    const int b = clampPen(t.backgroundPen);
    kit::setColour(t.red[b], t.green[b], t.blue[b]);
    kit::rectangle(0, 0, 1, 1);
    kit::setColour(t.red[p], t.green[p], t.blue[p]);
    // The band is half the pen width high and centred: a width of 1.0 gives 0.25 to 0.75, and a
    // width of 2 or more covers the field.
    kit::rectangle(0, 0.5 - 0.25 * t.width[p], 1, 0.5 + 0.25 * t.width[p]);
  }
  kit::drawIntoRoot();
}

std::string PenNameText(int pen) {
  if (pen < 1 || pen > kMaxPen) return " Do Not Plot ";
  return std::string(gPenTable.name[pen].view());
}

void PutPenName(int field, int pen) { kit::putText(field, PenNameText(pen)); }

void PickPenColor(int& pen, int callingDialog, int nameField, int swatchField, std::string_view item) {
  // The picker offers pens 0 to 99; pen 100 enters with no button of its own selected.
  const int entry = clampPen(pen);
  if (!kit::loadDialog(kPickerDialog)) {
    ERRORBOX("The pen colour dialog is missing from the resources.");
    return;
  }
  kit::setDialogTitle("Select Color for " + std::string(rt::trimRight(item)));
  // Radio buttons are numbered 9000 plus the pen; pen 100 sets no button and gives the dialog
  // focus 0.
  const int entryButton = 9000 + entry;
  if (entry < kMaxPen) {
    kit::setFocus(entryButton);
    kit::putRadio(entryButton);
  }
  const int focus = entry < kMaxPen ? entryButton : 0;
  auto drawSwatches = [] {
    for (int p = 1; p <= 99; ++p) DrawPenSwatch(6000 + p, p);
  };
  // The picker opens 100 to the right of and 20 below the window's left and top.
  const int x = kit::windowInfo(kit::InfoLeft) + 100, y = kit::windowInfo(kit::InfoTop) + 20;
  kit::showDialog(kit::ShowSemiModeless, x, y, focus);
  drawSwatches();
  DrawPenSwatch(7001, entry);
  PutPenName(7003, entry);

  bool ok = false;
  // Only push buttons of the picker end the wait: OK, Cancel or the close box. Swatches are
  // redrawn on Redraw and Resize, but the entry swatch 7001 and name 7003 are not.
  for (;;) {
    kit::Event e;
    kit::waitEvent(e);
    if (e.kind == kit::Redraw) {
      kit::showDialog(kit::ShowModeless, x, y, focus);
      drawSwatches();
    } else if (e.kind == kit::Resize) {
      drawSwatches();
    } else if (e.kind == kit::PushButton && e.dialog == kPickerDialog) {
      if (e.value1 == kPickerOk) {
        ok = true;
        break;
      }
      if (e.value1 == kPickerCancel || e.value1 == kit::CloseBoxButton) break;
    }
  }
  int chosen = pen;
  if (ok) {
    // The position within the group starting at 9001: positions 1 to 99 are pens 1 to 99 and
    // position 100 is pen 0. Any other value is handled as a cancel.
    const int place = kit::getRadio(9001);
    if (place >= 1 && place <= 99) chosen = place;
    else if (place == 100) chosen = 0;
    else ok = false;  // no button selected: nothing chosen
  }
  // The picker is closed before the calling dialog is selected again, so the name and swatch go
  // into the calling dialog's fields.
  kit::hideDialog(kPickerDialog);
  kit::unloadDialog(kPickerDialog);
  BlankWindow();
  kit::selectDialog(callingDialog);
  if (ok) {
    pen = chosen;
    PutPenName(nameField, pen);
    DrawPenSwatch(swatchField, pen);
  }
}

}  // namespace common
