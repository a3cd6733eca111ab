/*
 * Turns a tablet press into an input token for the command loop, a display change, or a choice of
 * a layer name. MenuCellAt maps the pressed position to a cell of one of three printed tablet
 * menus. Digcommand takes that cell's command word, or the puck button's word outside the menus,
 * and matches it against fixed words. It sets TokenReady to -1 when cs.InToken holds a new token
 * and Redraw to -1 when the map must be drawn again. Some words give a different result in pit
 * mode or tie mode, and each call writes audit lines.
 */
#include "editor/digcommand.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/ui.h"
#include "editor/answerset.h"
#include "editor/audit.h"
#include "editor/commandloop.h"
#include "editor/commands.h"
#include "editor/seams.h"
#include "editor/tracename.h"
#include "kit/msgbox.h"
#include "runtime/fmt.h"
#include "runtime/freefmt.h"
#include "runtime/iostat.h"

namespace editor {

MenuCell MenuCellAt(int x, int y) {
  // Menus are tested in order 1 to 3, so where menus overlap the lowest-numbered one wins.
  for (int m = 1; m <= 3; ++m) {
    const TabletMenuView v = TabletMenu(m);
    // The corners are widened to 64 bits so that their differences cannot overflow.
    const std::int64_t x1 = v.X1, x2 = v.X2, y1 = v.Y1, y2 = v.Y2;
    // Menus that are off, or that have no width or no height, are skipped.
    if (!v.On || x2 - x1 < 1 || y2 - y1 < 1) continue;
    if (x < x1 || x > x2 || y < y1 || y > y2) continue;
    const int across = v.CellsAcross, down = v.CellsDown;
    MenuCell hit{m, 0};
    // A menu with no cell grid returns cell 0: a hit on the menu that gives no command.
    if (across < 1 || down < 1) return hit;
    // Single precision, as the printed menus were measured.
    const float fx = float(x - x1) / float(x2 - x1), fy = float(y - y1) / float(y2 - y1);
    // Example: a press at 0.55 of the width on a menu 4 cells across gives int(2.2) + 1 = 3. The
    // clamps catch x == x2, which would otherwise give across + 1.
    int a = int(fx * float(across)) + 1, b = int(fy * float(down)) + 1;
    a = std::min(std::max(a, 1), across);
    b = std::min(std::max(b, 1), down);
    // Cells are numbered down each column, starting at its bottom row; e.g. down 5, column 3, row
    // 2 gives 2*5 + 3 + 1 = 14.
    const long long cell = (long long)(a - 1) * down + (down - b) + 1;
    // A number above 100 leaves cell 0.
    if (cell <= 100) hit.cell = int(cell);
    return hit;
  }
  // A press outside every menu returns menu 0, which Digcommand treats as a puck button press.
  return {};
}

namespace {

void audit(std::initializer_list<rt::FmtArg> values) { AuditLine(rt::writeFree(values)); }

// The number after a numbered name word of `prefix` characters: one to three digits in the
// columns after it, read as an integer field of that width; false when there is none.
bool nameNumber(const rt::Text<32>& word, std::size_t prefix, int& n) {
  const std::size_t len = word.len();
  // Example: "ID_ITEM_AREANAME12" has length 18; with prefix 16 the digits are "12", read with
  // "(I2)" as 12. A name with no digits or with more than three digits gives false.
  if (len <= prefix || len > prefix + 3) return false;
  const std::string_view digits = word.view().substr(prefix, len - prefix);
  n = 0;
  return rt::formatReadText(digits, "(I" + std::to_string(digits.size()) + ")", {n}) == rt::kOk;
}

void readErrorBox(const char* what) {
  // The OK/Cancel answer is not used; either button just ends the handling.
  kit::messageBox(kit::BoxOkCancel, kit::IconExclamation,
                  std::string("Error reading ") + what + " Number in S/R Screenal.\rCheck your menu file", "TILK Error",
                  1);
}

}  // namespace

void Digcommand(int Ibutton, int IX, int IY, int& TokenReady, int& Redraw) {
  // Both outputs are cleared first, so a word that matches nothing reports no token and no redraw.
  TokenReady = 0;
  Redraw = 0;
  CommandState& cs = gCommandState;
  AnswerSet& a = gAnswerSet;
  rt::Text<32>& word = gTabletCommandBuffer;
  audit({" Digcommand S/R Ibutton/IX/IY ", Ibutton, IX, IY});

  const MenuCell hit = MenuCellAt(IX, IY);
  if (hit.menu != 0) {
    if (hit.cell != 0) {
      word = TabletMenuCommand(hit.menu, hit.cell);
      audit({" Menu Command ", hit.cell, hit.menu, word.view()});
    } else {
      // No cell: no command (never the word of an earlier lookup).
      word = "";
    }
  } else {
    word = PuckButton(Ibutton).Command;
  }

  // Because token returns void, `return token(...)` stores the token and ends the call in one
  // step.
  auto token = [&](const char* t) {
    cs.InToken = t;
    TokenReady = -1;
  };
  struct Plain {
    const char* word;
    const char* token;
  };
  static constexpr Plain kPlain[] = {
      {"ID_ITEM_XYPOINTDIG", "XYPOINTDIG"}, {"ID_ITEM_END", "END"},         {"ID_ITEM_CLOSE", "CLOSE"},
      {"ID_ITEM_FINISH", "FINISH"},         {"ID_ITEM_CANCEL", "CANCEL"},   {"ID_ITEM_NEWPICK", "NEWPICK"},
  };
  for (const Plain& p : kPlain)
    if (word == p.word) return token(p.token);
  if (word == "ID_ITEM_LOCATION") {
    // LOCATION is given only outside pit mode; in pit mode the press just beeps.
    if (cs.PitMode) return common::ui::Beep();
    return token("LOCATION");
  }
  if (word == "ID_ITEM_POLYLINE") return token("POLYLINE");
  if (word == "ID_ITEM_CLOSEMOV") return token("CLOSEMOV");
  // In tie mode the delete press deletes a tie line instead.
  if (word == "ID_ITEM_DELETE") return token(cs.TieMode ? "DELTIE" : "DELETE");
  static constexpr Plain kEdits[] = {
      {"ID_ITEM_EXTEND", "EXTEND"}, {"ID_ITEM_REPLACE", "REPLACE"},   {"ID_ITEM_FLIPPOLY", "FLIPPOLY"},
      {"ID_ITEM_IDENT", "IDENT"},   {"ID_ITEM_JOINPOLY", "JOINPOLY"}, {"ID_ITEM_SPLIT", "SPLIT"},
  };
  for (const Plain& p : kEdits)
    if (word == p.word) return token(p.token);
  if (word == "ID_ITEM_LEVELTRC") {
    // LEVELTRC is given only in pit mode.
    if (!cs.PitMode) return common::ui::Beep();
    return token("LEVELTRC");
  }
  if (word == "ID_ITEM_LEVELCHECK") {
    // These toggles change what is drawn, so a redraw is requested; no token is given.
    MenuToggle(a.SingleLevelView, 40093);
    Redraw = -1;
    return;
  }
  if (word == "ID_ITEM_PLUSMINUSCHECK") {
    MenuToggle(a.LevelLimitsOn, 40049);
    Redraw = -1;
    return;
  }
  if (word == "ID_ITEM_REDRAW") {
    Redraw = -1;
    return;
  }
  if (word == "ID_ITEM_TRACENAMEUP") {
    // The trace-name steps give no token and do nothing outside pit mode.
    if (cs.PitMode) TraceNameUp();
    return;
  }
  if (word == "ID_ITEM_TRACENAMEDOWN") {
    if (cs.PitMode) TraceNameDown();
    return;
  }
  if (word == "ID_ITEM_UNDOIT") return token("UNDOIT");
  if (word == "ID_ITEM_ZOOM") return token("ZOOMDISP");

  audit({" CASE Default chosen"});
  // In pit mode an unmatched word is ignored.
  if (cs.PitMode) return;
  int n = 0;
  // A word shorter than the prefix gives all of itself from substr, so the comparison simply
  // fails.
  if (word.view().substr(0, 16) == "ID_ITEM_AREANAME") {
    if (!nameNumber(word, 16, n)) return readErrorBox("Area");
    // LOCNAM becomes the token only when ChooseLayerName returns true.
    if (ChooseLayerName(true, n)) token("LOCNAM");
  } else if (word.view().substr(0, 17) == "ID_ITEM_TRACENAME") {
    if (!nameNumber(word, 17, n)) return readErrorBox("Trace");
    // A chosen trace name gives no token, whatever ChooseLayerName returns.
    ChooseLayerName(false, n);
  }
}

}  // namespace editor
