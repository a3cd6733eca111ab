// Dialogs: loading from the resources, field values, showing and the modal loop; message boxes
// and file selection.
#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

#include "kit/core/core.h"
#include "kit/dialog.h"
#include "kit/msgbox.h"
#include "runtime/fmt.h"
#include "runtime/freefmt.h"

namespace kit {

using core::state;

namespace {

// Walks the control tree depth first and makes one field per control with a nonzero id. Block
// controls make a field only when they carry an id. Radio buttons in a run share a group: the id
// of the run's first button. For example, radios 10 and 11, then check 12, then radio 13 give
// groups 10, 10 and 13.
void addControls(core::DialogState& d, const std::vector<core::ControlRes>& controls, int& group) {
  for (const core::ControlRes& c : controls) {
    const bool block = core::isBlock(c.kind);
    if (!block || c.id) {
      core::FieldState f;
      f.id = c.id;
      f.kind = c.kind;
      f.text = c.text;
      f.readOnly = c.readOnly;
      f.upper = c.upper;
      f.maxLen = c.maxLen;
      f.enabled = !c.disabled;
      f.visible = !c.hidden;
      f.optional = c.optional;
      f.when = c.when;
      f.unless = c.unless;
      if (c.kind == core::ControlKind::Radio) {
        // A firstRadio flag starts a new group even when it directly follows another radio.
        if (!group || c.firstRadio) group = c.id;
        f.group = group;
      }
      if (c.kind == core::ControlKind::Grid) {
        f.cols = c.cols;
        f.rows = c.rows;
        // Cells are kept in one flat vector of cols*rows entries, all starting empty.
        f.cells.assign(static_cast<std::size_t>(c.cols * c.rows), "");
      }
      // Ids of zero are never stored, and for a duplicate id the first control keeps the field.
      // The order vector keeps resource order, which getRadio and refusesPush walk.
      if (c.id && !d.fields.count(c.id)) {
        d.fields[c.id] = f;
        d.order.push_back(c.id);
      }
    }
    // Any control other than a radio ends the current run, so radios split by a label form
    // separate groups.
    if (c.kind != core::ControlKind::Radio) group = 0;
    // Children get their own counter, so radios inside a block never join a run outside it, and
    // the run is also broken after the block.
    if (block) {
      int inner = 0;
      addControls(d, c.children, inner);
      group = 0;
    }
  }
}

// Gives null when currentDialog names no loaded dialog, for example 0 after the current one was
// unloaded. Every field accessor below goes through this.
core::DialogState* current() {
  core::State& s = state();
  auto it = s.dialogs.find(s.currentDialog);
  return it == s.dialogs.end() ? nullptr : it->second.get();
}

core::FieldState* fieldOf(int id) {
  core::DialogState* d = current();
  return d ? d->field(id) : nullptr;
}

// Tells the backend to redraw the field; f must be non-null and belong to the current dialog.
void updated(core::FieldState* f) {
  if (core::DialogState* d = current()) core::backend().fieldUpdated(*d, *f);
}

// Strips only trailing blanks and NULs, for example "abc  " to "abc"; leading blanks and tabs are
// kept.
std::string trimRight(std::string_view t) {
  std::string s(t);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// Strips spaces and tabs at both ends; text made only of blanks gives "".
std::string trim(const std::string& t) {
  std::size_t a = t.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  std::size_t b = t.find_last_not_of(" \t");
  return t.substr(a, b - a + 1);
}

bool parseInt(const std::string& t, int& v) { return rt::parseInt(trim(t), v); }

// The largest single-precision real: what a real field holds at most.
constexpr double kLargestReal = std::numeric_limits<float>::max();

// A number as typed, in double precision (no single-precision limit).
bool readNumber(std::string_view text, double& v) {
  std::string s = trim(std::string(text));
  // Blank input is not a number, so callers decide whether an empty field is allowed.
  if (s.empty()) return false;
  // A single comma with no point is read as a decimal comma: "3,5" becomes "3.5". "1,234.5" and
  // "1,2,3" are left as they are.
  const std::size_t comma = s.find(',');
  if (comma != std::string::npos && s.find('.') == std::string::npos && s.find(',', comma + 1) == std::string::npos)
    s[comma] = '.';
  // Infinities and NaN are refused even when the parser accepts them.
  return rt::parseReal(s, v) && std::isfinite(v);
}

// Goes through core::readReal, which also refuses values whose magnitude exceeds the
// single-precision limit.
bool parseReal(const std::string& t, double& v) { return core::readReal(t, v); }

// Ten significant digits, with the decimal point whatever the locale.
std::string realText(double v) {
  char buf[64];
  // std::to_chars ignores the locale; 0.1 gives "0.1" and 1e20 gives "1e+20".
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 10);
  return std::string(buf, r.ptr);
}

// Copies the resource's item lists, ranges, grid columns and initial values onto the fields
// already built. Entries whose id has no field are skipped.
void applyInitial(core::DialogState& d) {
  for (auto& [id, items] : d.res.items)
    if (auto* f = d.field(id)) f->items = items;
  for (auto& [id, r] : d.res.ranges)
    if (auto* f = d.field(id)) {
      f->hasRange = true;
      f->lo = r.first;
      f->hi = r.second;
    }
  for (auto& [grid, cols] : d.res.columns)
    if (auto* f = d.field(grid)) f->columns = cols;
  for (auto& [id, value] : d.res.initial) {
    auto* f = d.field(id);
    if (!f) continue;
    if (f->kind == core::ControlKind::Check || f->kind == core::ControlKind::Radio) {
      // Any nonzero number checks the control; text that is not a number reads as 0, so the
      // control stays unchecked.
      f->check = std::atoi(value.c_str()) != 0;
      // A radio that starts checked clears every other radio of its group, so at most one stays on
      // per entry.
      if (f->kind == core::ControlKind::Radio && f->check)
        for (auto& [gid, g] : d.fields)
          if (g.kind == core::ControlKind::Radio && g.group == f->group && gid != id) g.check = 0;
    } else if (f->kind == core::ControlKind::List || f->kind == core::ControlKind::Combo) {
      // The list selection is 1-based as stored here and is not checked against the item count.
      f->sel = std::atoi(value.c_str());
    } else if (f->kind == core::ControlKind::Tabs) {
      // Tab pages start at 1, so 0 or a negative value selects the first page.
      f->page = std::max(1, std::atoi(value.c_str()));
    } else {
      f->text = value;
    }
  }
}

}  // namespace

// Makes the dialog current, building it from the resources on first use. A dialog that is already
// loaded is only made current, so its field values survive. A missing resource leaves the current
// dialog unchanged and returns false.
bool loadDialog(int dialog) {
  core::State& s = state();
  if (s.dialogs.count(dialog)) {
    s.currentDialog = dialog;
    return true;
  }
  auto& res = core::programResources().dialogs;
  auto it = res.find(dialog);
  if (it == res.end()) {
    std::fprintf(stderr, "dialog %d is not among the resources\n", dialog);
    return false;
  }
  auto d = std::make_unique<core::DialogState>();
  d->id = dialog;
  // The resource is copied, so later changes to fields or columns never touch the shared program
  // resources.
  d->res = it->second;
  d->title = d->res.caption;
  int group = 0;
  addControls(*d, d->res.controls, group);
  applyInitial(*d);
  s.dialogs[dialog] = std::move(d);
  s.currentDialog = dialog;
  return true;
}

// Unlike loadDialog, never creates a dialog: an unloaded id returns false.
bool selectDialog(int dialog) {
  core::State& s = state();
  if (!s.dialogs.count(dialog)) return false;
  s.currentDialog = dialog;
  return true;
}

// Dialog 0 stands for the current dialog. The dialog is hidden before the backend destroys it, and
// drawing is moved off it before the state is erased.
void unloadDialog(int dialog) {
  core::State& s = state();
  if (dialog == 0) dialog = s.currentDialog;
  auto it = s.dialogs.find(dialog);
  if (it == s.dialogs.end()) return;
  if (it->second->shown) hideDialog(dialog);
  core::backend().dialogDestroy(*it->second);
  if (s.surfaceDialog == dialog) drawIntoRoot();
  s.dialogs.erase(it);
  // Only clears currentDialog when the unloaded dialog was current.
  if (s.currentDialog == dialog) s.currentDialog = 0;
}

bool dialogLoaded(int dialog) { return state().dialogs.count(dialog) != 0; }

// Shows the current dialog and, in modal mode, runs input until one of its buttons closes it. A
// focus of 0 keeps the focus it already had. The show line is logged only when the dialog was
// hidden before.
void showDialog(ShowMode mode, int x, int y, int focus) {
  core::State& s = state();
  core::DialogState* d = current();
  if (!d) return;
  d->mode = mode;
  d->closed = false;
  d->dirty = 0;
  if (focus) d->focus = focus;
  bool wasShown = d->shown;
  d->shown = true;
  s.activeDialog = d->id;
  // A modal dialog holds the program: the drawing so far shows behind it.
  if (mode == ShowModal) core::backend().flush();
  core::backend().dialogShow(*d, x, y);
  if (focus) core::backend().dialogFocus(*d, focus);
  if (!wasShown) core::logLine("dialog show " + std::to_string(d->id));
  if (mode != ShowModal) return;
  // Only the id is kept, because input handling may unload the dialog and free the state object;
  // each pass looks it up again.
  int id = d->id;
  // The modal loop: only this dialog's buttons end it; other input waits in the queue.
  for (;;) {
    auto it = s.dialogs.find(id);
    // If the dialog is unloaded during the loop, the function returns without setting exitButton.
    if (it == s.dialogs.end()) return;
    if (it->second->closed) break;
    core::inputStep();
  }
  // closed and dirty are reset so a later show starts clean. The pushed button is copied into
  // state for dialogInfo(InfoExitButton), and the dialog is hidden before its mode goes back to
  // modeless.
  core::DialogState* m = s.dialogs[id].get();
  m->closed = false;
  m->dirty = 0;
  s.exitButton = m->exitButton;
  hideDialog(id);
  m->mode = ShowModeless;
}

// Returns without doing anything, and without logging, when the dialog is not loaded or already
// hidden.
void hideDialog(int dialog) {
  core::State& s = state();
  if (dialog == 0) dialog = s.currentDialog;
  auto it = s.dialogs.find(dialog);
  if (it == s.dialogs.end() || !it->second->shown) return;
  it->second->shown = false;
  if (s.activeDialog == dialog) s.activeDialog = 0;
  core::backend().dialogHide(*it->second);
  core::logLine("dialog hide " + std::to_string(dialog));
}

bool dialogShown(int dialog) {
  core::State& s = state();
  if (dialog == 0) dialog = s.currentDialog;
  auto it = s.dialogs.find(dialog);
  return it != s.dialogs.end() && it->second->shown;
}

void setDialogTitle(std::string_view title) {
  if (core::DialogState* d = current()) {
    d->title = trimRight(title);
    core::backend().dialogTitle(*d);
  }
}

// InfoFocusField gives 0 when no dialog is current.
int dialogInfo(DialogInfo code) {
  core::State& s = state();
  switch (code) {
    case InfoExitButton: return s.exitButton;
    case InfoCurrentDialog: return s.currentDialog;
    case InfoFocusField: {
      core::DialogState* d = current();
      return d ? d->focus : 0;
    }
  }
  return 0;
}

void putText(int field, std::string_view text) {
  core::FieldState* f = fieldOf(field);
  if (!f) return;
  std::string t = trimRight(text);
  // For lists and combos the text selects the matching item instead of being stored. With
  // duplicate items the last match wins, and with no match the selection is unchanged.
  if (f->kind == core::ControlKind::List || f->kind == core::ControlKind::Combo) {
    for (std::size_t i = 0; i < f->items.size(); ++i)
      if (f->items[i] == t) f->sel = static_cast<int>(i) + 1;
  } else {
    f->text = t;
  }
  updated(f);
}

std::string getText(int field) {
  core::FieldState* f = fieldOf(field);
  if (!f) return "";
  // A list or combo with a valid 1-based selection reads back the item text; with no selection it
  // falls back to the stored text.
  if ((f->kind == core::ControlKind::List || f->kind == core::ControlKind::Combo) && f->sel >= 1 && f->sel <= static_cast<int>(f->items.size()))
    return f->items[static_cast<std::size_t>(f->sel - 1)];
  return f->text;
}

void putInt(int field, int value) { putText(field, std::to_string(value)); }

// Leaves value untouched on failure. With range 1 to 10, the text "12" returns false.
bool getInt(int field, int& value) {
  core::FieldState* f = fieldOf(field);
  int v = 0;
  if (!f || !parseInt(f->text, v)) return false;
  if (f->hasRange && (v < f->lo || v > f->hi)) return false;
  value = v;
  return true;
}

// Applies no range check, and 0 is returned both for a typed 0 and for unreadable text.
int getInt(int field) {
  int v = 0;
  core::FieldState* f = fieldOf(field);
  if (f && parseInt(f->text, v)) return v;
  return 0;
}

void putReal(int field, double value, std::string_view format) {
  // With no format, the value is written with ten significant digits; otherwise rt::format's
  // output is trimmed at both ends, so padding in the format is lost.
  if (format.empty()) {
    putText(field, realText(value));
    return;
  }
  std::string t = rt::format(format, {value});
  putText(field, trim(t));
}

// Like getInt, leaves value untouched on failure and refuses out-of-range values as well as values
// past the single-precision limit.
bool getReal(int field, double& value) {
  core::FieldState* f = fieldOf(field);
  double v = 0;
  if (!f || !parseReal(f->text, v)) return false;
  if (f->hasRange && (v < f->lo || v > f->hi)) return false;
  value = v;
  return true;
}

double getReal(int field) {
  double v = 0;
  core::FieldState* f = fieldOf(field);
  if (f && parseReal(f->text, v)) return v;
  return 0;
}

// Sets only this field; checking a radio this way does not clear the others of its group (putRadio
// does).
void putCheck(int field, bool on) {
  core::FieldState* f = fieldOf(field);
  if (!f) return;
  f->check = on;
  updated(f);
}

bool getCheck(int field) {
  core::FieldState* f = fieldOf(field);
  return f && f->check;
}

void putRadio(int field) {
  core::DialogState* d = current();
  core::FieldState* f = fieldOf(field);
  if (!d || !f || f->kind != core::ControlKind::Radio) return;
  // Each other checked radio of the same group is cleared and redrawn before this one is checked.
  for (auto& [id, g] : d->fields)
    if (g.kind == core::ControlKind::Radio && g.group == f->group && g.check && id != field) {
      g.check = 0;
      core::backend().fieldUpdated(*d, g);
    }
  f->check = 1;
  updated(f);
}

// Returns the 1-based position of the checked radio among its group, in resource order, or 0 when
// none is checked. Any member of the group can be passed: with radios 10, 11 and 12 and 11
// checked, both 10 and 12 give 2.
int getRadio(int firstField) {
  core::DialogState* d = current();
  core::FieldState* first = fieldOf(firstField);
  if (!d || !first || first->kind != core::ControlKind::Radio) return 0;
  int pos = 0;
  for (int id : d->order) {
    core::FieldState& g = d->fields[id];
    if (g.kind != core::ControlKind::Radio || g.group != first->group) continue;
    ++pos;
    if (g.check) return pos;
  }
  return 0;
}

void putList(int field, const std::vector<std::string>& items) {
  core::FieldState* f = fieldOf(field);
  if (!f) return;
  f->items.clear();
  // Items are trimmed at the right. A selection past the new end is dropped to 0; an index that
  // still fits is kept even if its item changed.
  for (const auto& i : items) f->items.push_back(trimRight(i));
  if (f->sel > static_cast<int>(f->items.size())) f->sel = 0;
  updated(f);
}

void selectListItem(int field, int index) {
  core::FieldState* f = fieldOf(field);
  if (!f) return;
  // Any index outside 1 to the item count clears the selection.
  f->sel = index >= 1 && index <= static_cast<int>(f->items.size()) ? index : 0;
  updated(f);
}

int getListItem(int field) {
  core::FieldState* f = fieldOf(field);
  return f ? f->sel : 0;
}

void setFieldEnabled(int field, bool enabled) {
  core::FieldState* f = fieldOf(field);
  if (!f) return;
  f->enabled = enabled;
  updated(f);
}

void setFieldVisible(int field, bool visible) {
  core::FieldState* f = fieldOf(field);
  if (!f) return;
  f->visible = visible;
  updated(f);
}

bool fieldEnabled(int field) {
  core::FieldState* f = fieldOf(field);
  return f && f->enabled;
}

// Integer ranges are stored like real ones; reversed bounds are swapped, so (10, 1) becomes 1 to
// 10.
void setIntRange(int field, int lo, int hi) { setRealRange(field, lo, hi); }

void setRealRange(int field, double lo, double hi) {
  core::FieldState* f = fieldOf(field);
  if (!f) return;
  f->hasRange = true;
  f->lo = std::min(lo, hi);
  f->hi = std::max(lo, hi);
  updated(f);
}

void setFocus(int field) {
  core::DialogState* d = current();
  // Only fields of the current dialog can take focus; an unknown id is ignored.
  if (!d || !d->field(field)) return;
  d->focus = field;
  core::backend().dialogFocus(*d, field);
}

void fillField(int field, int red, int green, int blue) {
  core::FieldState* f = fieldOf(field);
  if (!f) return;
  f->swatch = {red, green, blue};
  updated(f);
}

namespace {

// Returns the grid field, not the cell, when column and row lie within 1..cols and 1..rows;
// otherwise returns null, so every cell call below does nothing outside the grid.
core::FieldState* cellOf(int grid, int column, int row) {
  core::FieldState* f = fieldOf(grid);
  if (!f || f->kind != core::ControlKind::Grid || column < 1 || column > f->cols || row < 1 || row > f->rows) return nullptr;
  return f;
}

}  // namespace

void putCell(int grid, int column, int row, std::string_view text) {
  core::FieldState* f = cellOf(grid, column, row);
  if (!f) return;
  f->cell(column, row) = trimRight(text);
  updated(f);
}

void putCellInt(int grid, int column, int row, int value) { putCell(grid, column, row, std::to_string(value)); }

std::string getCell(int grid, int column, int row) {
  core::FieldState* f = cellOf(grid, column, row);
  return f ? f->cell(column, row) : "";
}

// A column range clamps rather than refuses: with range 1 to 5, the text "9" reads as 5. Text that
// is not an integer reads as 0.
int getCellInt(int grid, int column, int row) {
  int v = 0;
  core::FieldState* f = cellOf(grid, column, row);
  if (!f || !parseInt(f->cell(column, row), v)) return 0;
  auto c = f->columns.find(column);
  if (c != f->columns.end() && c->second.hasRange) v = static_cast<int>(std::clamp<double>(v, c->second.lo, c->second.hi));
  return v;
}

void clearCell(int grid, int column, int row) { putCell(grid, column, row, ""); }

void setColumnIntRange(int grid, int column, int lo, int hi) {
  core::FieldState* f = fieldOf(grid);
  if (!f || f->kind != core::ControlKind::Grid) return;
  // Creates the column entry if the resource had none. A text column becomes an integer column so
  // typeIntoCell checks what is typed; lo and hi are stored unswapped.
  core::ColumnRes& c = f->columns[column];
  c.hasRange = true;
  c.lo = lo;
  c.hi = hi;
  if (c.kind == core::CellKind::Text) c.kind = core::CellKind::Integer;
  updated(f);
}

void setGridRows(int grid, int rows) {
  core::FieldState* f = fieldOf(grid);
  if (!f || f->kind != core::ControlKind::Grid) return;
  // A negative count empties the grid.
  rows = std::max(rows, 0);
  // Cells are stored row by row: the kept rows stay where they are.
  f->cells.resize(static_cast<std::size_t>(rows * f->cols), "");
  f->rows = rows;
  updated(f);
}

int gridRows(int grid) {
  core::FieldState* f = fieldOf(grid);
  return f ? f->rows : 0;
}

// Pending input is handled and drawing flushed before the file request. exitButton becomes 1 on
// success and 2 on cancel, and path changes only on success.
bool selectFile(int flags, std::string& path, std::string_view filter, std::string_view title) {
  core::State& s = state();
  core::runInputPoll();
  core::backend().flush();
  if (s.playback) {
    // One more playback entry is read only when the queue is empty; an empty optional in the queue
    // plays back a cancel.
    if (s.files.empty() && core::playbackNext("file")) core::applyPlayback();
    if (s.files.empty()) {
      s.exitButton = 2;
      return false;
    }
    std::optional<std::string> f = s.files.front();
    s.files.pop_front();
    s.exitButton = f ? 1 : 2;
    if (f) path = *f;
    return f.has_value();
  }
  // With the root window hidden there is nothing to show a file request on, so the request is
  // cancelled.
  if (rootWindowHidden()) {
    s.exitButton = 2;
    return false;
  }
  std::string p = path;
  bool ok = core::backend().selectFile(flags, p, std::string(filter), std::string(title));
  s.exitButton = ok ? 1 : 2;
  if (ok) path = p;
  return ok;
}

// ---- Message boxes -----------------------------------------------------------------------------

int messageBox(BoxButtons buttons, BoxIcon icon, std::string_view text, std::string_view title, int defaultButton) {
  core::State& s = state();
  // The number of buttons is 1 for OK, 3 for the three-button sets and 2 otherwise. An unknown set
  // falls back to OK alone.
  int count = buttons == BoxOk ? 1 : (buttons == BoxYesNoCancel || buttons == BoxAbortRetryIgnore) ? 3 : 2;
  if (buttons < BoxOk || buttons > BoxAbortRetryIgnore) {
    buttons = BoxOk;
    count = 1;
  }
  // A default outside 1..count becomes 1; for example, 3 with two buttons gives 1.
  int def = defaultButton >= 1 && defaultButton <= count ? defaultButton : 1;
  std::string t(text), ti = trimRight(title);
  core::backend().flush();
  int answer = def;
  core::runInputPoll();
  // With the root window hidden, the box goes to stderr and the default answer is returned. CR and
  // CRLF become LF there.
  if (rootWindowHidden()) {
    std::string plain;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '\r') {
        plain += '\n';
        if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
      } else {
        plain += t[i];
      }
    }
    std::fprintf(stderr, "%s: %s\n", ti.c_str(), plain.c_str());
  } else if (s.playback) {
    if (s.answers.empty() && core::playbackNext("answer")) core::applyPlayback();
    if (!s.answers.empty()) {
      answer = s.answers.front();
      s.answers.pop_front();
      // A played-back answer outside the buttons, or an empty queue, gives the default.
      if (answer < 1 || answer > count) answer = def;
    }
  } else {
    answer = core::backend().messageBox(buttons, icon, t, ti, def);
  }
  // Every box is logged with its answer, whichever of the three paths produced it.
  core::logLine("box " + ti + " | " + core::logText(t) + " | " + std::to_string(answer));
  return answer;
}

// ---- Number fields on OK -----------------------------------------------------------------------

namespace {

// The text that names a control in a box, as the dialog shows it at that moment: the label
// before it in its block (the label beside it in a row), else the caption that starts its row (a
// check box) with the heading of its column in the nearest row of labels above, else a label
// after it, else the title of its group.
std::string cleanName(std::string t) {
  // Removes every '&', turns line breaks and tabs into spaces, trims, then drops trailing ':', '='
  // and spaces: "&Width:" becomes "Width".
  t.erase(std::remove(t.begin(), t.end(), '&'), t.end());
  for (char& c : t)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  t = trim(t);
  while (!t.empty() && (t.back() == ':' || t.back() == '=' || t.back() == ' ')) t.pop_back();
  return t;
}

// One level of the way down to a control: the block holding it and its index there.
struct Step {
  const std::vector<core::ControlRes>* block;
  std::size_t index;
};

// Depth first; on success path ends with the control's own step, and on failure path is left as it
// was on entry. A Row with the same id is not taken as the control, but its children are searched.
bool pathTo(const std::vector<core::ControlRes>& block, int id, std::vector<Step>& path) {
  for (std::size_t i = 0; i < block.size(); ++i) {
    path.push_back({&block, i});
    if (block[i].id == id && block[i].kind != core::ControlKind::Row) return true;
    if (pathTo(block[i].children, id, path)) return true;
    path.pop_back();
  }
  return false;
}

std::string fieldName(const core::DialogState& d, int field) {
  std::vector<Step> path;
  if (!pathTo(d.res.controls, field, path)) return "Field " + std::to_string(field);
  const auto& [block, at] = path.back();
  const auto isLabel = [](const core::ControlRes& c) { return c.kind == core::ControlKind::Label || c.kind == core::ControlKind::Text; };
  // A text as the dialog shows it now: the program may have given the control another one.
  const auto shown = [&](const core::ControlRes& c) {
    auto f = c.id ? d.fields.find(c.id) : d.fields.end();
    return cleanName(f != d.fields.end() ? f->second.text : c.text);
  };
  // First choice: the nearest earlier label in the same block whose shown text is not empty.
  for (std::size_t j = at; j-- > 0;)
    if (isLabel((*block)[j]) && !shown((*block)[j]).empty()) return shown((*block)[j]);
  if (path.size() >= 2) {
    const auto& [outer, rowAt] = path[path.size() - 2];
    const core::ControlRes& row = (*outer)[rowAt];
    // Inside a Row, the heading comes from the nearest earlier Row with the same number of
    // children, all labels, taking the child in the same column. A leading check box or radio adds
    // its caption, giving for example "Enabled Width".
    if (row.kind == core::ControlKind::Row) {
      std::string heading;
      for (std::size_t j = rowAt; j-- > 0 && heading.empty();) {
        const core::ControlRes& r = (*outer)[j];
        if (r.kind != core::ControlKind::Row || r.children.size() != row.children.size()) continue;
        if (std::all_of(r.children.begin(), r.children.end(), isLabel)) heading = shown(r.children[at]);
      }
      const core::ControlRes& first = row.children.front();
      const std::string lead = first.kind == core::ControlKind::Check || first.kind == core::ControlKind::Radio ? shown(first) : "";
      if (!lead.empty() || !heading.empty()) return lead.empty() ? heading : heading.empty() ? lead : lead + " " + heading;
    }
  }
  // Next choice: a non-empty label directly after the control.
  if (at + 1 < block->size() && isLabel((*block)[at + 1]) && !shown((*block)[at + 1]).empty())
    return shown((*block)[at + 1]);
  // Last choice: the innermost enclosing Group or Page with a shown caption.
  for (std::size_t k = path.size() - 1; k-- > 0;) {
    const core::ControlRes& c = (*path[k].block)[path[k].index];
    if ((c.kind == core::ControlKind::Group || c.kind == core::ControlKind::Page) && !shown(c).empty()) return shown(c);
  }
  return "Field " + std::to_string(field);
}

std::string boundText(double v, bool integer) {
  // Integer bounds are printed as whole numbers. Other reals use the shortest text that reads back
  // exactly.
  if (integer) return std::to_string(static_cast<long long>(v));
  char buf[64];
  // The single-precision limit is shown as the float it is ("3.4028235e+38").
  auto r = std::fabs(v) == kLargestReal ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(v))
                                        : std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Why a number field's text is not taken; empty when it is.
std::string fieldFault(const core::FieldState& f) {
  // A blank number field passes only when marked optional.
  if (trim(f.text).empty()) return f.optional ? "" : "a number is needed.";
  return core::numberFault(f.kind == core::ControlKind::Integer, f.text, f.hasRange, f.lo, f.hi);
}

// A field that OK looks at: a switch of its own (when=, unless=) may leave it unread.
bool readOnOk(const core::DialogState& d, const core::FieldState& f) {
  // An id with no field counts as off, so a missing when= switch leaves the field unread.
  const auto on = [&](int id) {
    auto it = d.fields.find(id);
    return it != d.fields.end() && it->second.check != 0;
  };
  return std::all_of(f.when.begin(), f.when.end(), on) && std::none_of(f.unless.begin(), f.unless.end(), on);
}

bool accepting(const core::DialogState& d, int button) {
  // Button 1 always accepts. Another button accepts only when its resource marks it as default or
  // accepting; an unknown id does not.
  if (button == 1) return true;
  std::function<bool(const std::vector<core::ControlRes>&)> marked = [&](const std::vector<core::ControlRes>& cs) {
    for (const auto& c : cs) {
      if (c.id == button && c.kind == core::ControlKind::Button) return c.isDefault || c.accepts;
      if (marked(c.children)) return true;
    }
    return false;
  };
  return marked(d.res.controls);
}

}  // namespace

namespace core {

bool readReal(std::string_view text, double& v) {
  double d = 0;
  // Refuses values the single-precision field cannot hold: "1e39" gives false.
  if (!readNumber(text, d) || std::fabs(d) > kLargestReal) return false;
  v = d;
  return true;
}

std::string numberFault(bool integer, std::string_view text, bool hasRange, double lo, double hi) {
  const std::string t = trim(std::string(text));
  double v = 0;
  int n = 0;
  // The trimmed text goes into the message, for example "\"abc\" is not a number."
  if (integer ? !parseInt(t, n) : !readNumber(t, v))
    return "\"" + t + "\" is not " + (integer ? "a whole number." : "a number.");
  if (integer) v = n;
  // With no range, an integer field is only checked for being a whole number. A real field is
  // always held to the single-precision limits, so "1e39" is reported as outside -3.4028235e+38 to
  // 3.4028235e+38.
  if (!hasRange) {
    lo = -kLargestReal;
    hi = kLargestReal;
  }
  if (!integer) {
    lo = std::max(lo, -kLargestReal);
    hi = std::min(hi, kLargestReal);
  }
  // With range 1 to 10, "12" gives "12 is outside the range 1 to 10."
  if ((hasRange || !integer) && (v < lo || v > hi))
    return t + " is outside the range " + boundText(lo, integer) + " to " + boundText(hi, integer) + ".";
  return "";
}

// Applies the column's rules to typed text and returns what the cell then holds. Upper-case
// columns convert first. For a number column, text that fails the check leaves the cell as it was
// and returns its old text. Empty text is always stored.
std::string typeIntoCell(FieldState& grid, int col, int row, std::string typed) {
  auto column = grid.columns.find(col);
  if (column != grid.columns.end()) {
    const ColumnRes& c = column->second;
    if (c.upper)
      for (char& ch : typed) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (c.kind != CellKind::Text && !typed.empty()) {
      std::size_t a = 0, b = typed.size();
      while (a < b && std::isspace(static_cast<unsigned char>(typed[a]))) ++a;
      while (b > a && std::isspace(static_cast<unsigned char>(typed[b - 1]))) --b;
      std::string number = typed.substr(a, b - a);
      if (!numberFault(c.kind == CellKind::Integer, number, c.hasRange, c.lo, c.hi).empty()) return grid.cell(col, row);
      // A real cell keeps the point form of a number typed with a comma.
      const std::size_t comma = number.find(',');
      // Only real cells get the comma rewritten, and then the trimmed number is stored; other
      // valid numbers keep their blanks.
      if (c.kind == CellKind::Real && comma != std::string::npos && number.find('.') == std::string::npos) {
        number[comma] = '.';
        typed = number;
      }
    }
  }
  return grid.cell(col, row) = typed;
}

// Decides whether a button push is refused because a number field is wrong. Cancel (2), the close
// box and non-accepting buttons are never refused. Fields are checked in resource order, so the
// box names the first enabled, visible, editable number field at fault.
bool refusesPush(DialogState& d, int button) {
  if (button == 2 || button == CloseBoxButton || !accepting(d, button)) return false;
  for (int id : d.order) {
    FieldState& f = d.fields[id];
    if ((f.kind != core::ControlKind::Real && f.kind != core::ControlKind::Integer) || !f.enabled || !f.visible || f.readOnly) continue;
    if (!readOnOk(d, f)) continue;
    const std::string fault = fieldFault(f);
    if (fault.empty()) continue;
    const int dialog = d.id;
    messageBox(BoxOk, IconExclamation, fieldName(d, id) + ": " + fault, "Invalid Number", 1);
    // The box may have run the window system's loop: the dialog is looked up again.
    auto it = state().dialogs.find(dialog);
    if (it == state().dialogs.end()) return true;
    DialogState& again = *it->second;
    // prevFocus is saved only when focus actually moves, and dirty is cleared before the backend
    // is told to focus the field.
    if (again.focus != id) again.prevFocus = again.focus;
    again.focus = id;
    again.dirty = 0;
    backend().dialogFocus(again, id);
    return true;
  }
  return false;
}

}  // namespace core

}  // namespace kit
