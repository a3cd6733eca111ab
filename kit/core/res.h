// The parsed resource texts: dialogs, menus, accelerators, string tables and toolbars.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kit::core {

// The kinds of dialog controls (the first word of a control's line), and of the blocks that hold
// controls (row, group, tabs, page).
enum class ControlKind { Label, Text, Edit, Integer, Real, Multiline, Check, Radio, List, Combo, Button, Grid, Swatch,
                         Row, Group, Tabs, Page };
bool isBlock(ControlKind k);  // row, group, tabs or page

// The kinds of grid columns.
enum class CellKind { Text, Integer, Real };

// One control of a dialog, or a block (row, group, tabs, page) holding controls.
struct ControlRes {
  ControlKind kind = ControlKind::Label;
  int id = 0;
  std::string text;
  bool isDefault = false, readOnly = false, upper = false, disabled = false, hidden = false;
  bool accepts = false;  // a push button that accepts the dialog besides 1 and the default one
  bool firstRadio = false;
  bool fit = false;  // text: sized to its contents, at most width= by lines=
  // Number fields: OK takes the field empty (optional), and looks at it only while every check
  // box or radio button of `when` is on and every one of `unless` is off.
  bool optional = false;
  std::vector<int> when, unless;
  int align = 0;  // 0 left, 1 right, 2 centre
  int maxLen = 0, width = 0, lines = 0;
  int cols = 0, rows = 0;  // grids: their shape; groups and pages: columns of their layout (0: one)
  std::vector<ControlRes> children;
};

struct ColumnRes {
  CellKind kind = CellKind::Text;
  std::string heading;
  bool readOnly = false, upper = false;
  int align = 0, width = 0;
  bool hasRange = false;
  double lo = 0, hi = 0;
};

struct DialogRes {
  int id = 0;
  std::string caption;
  std::vector<ControlRes> controls;
  // Companion data.
  std::vector<std::pair<int, std::string>> initial;  // set ID VALUE, in order
  std::map<int, std::pair<double, double>> ranges;
  std::map<int, std::vector<std::string>> items;
  std::map<int, std::map<int, ColumnRes>> columns;  // grid -> column -> spec
};

struct MenuItemRes {
  enum Type { Item, Popup, Separator } type = Item;
  int id = 0;
  std::string text;
  bool checked = false, greyed = false;
  std::vector<MenuItemRes> children;
};

struct MenuRes {
  int id = 0;
  std::vector<MenuItemRes> items;
};

struct KeyStroke {
  int code = 0;       // key code of events.h (letters as upper-case characters)
  int modifiers = 0;  // ModShift | ModCtrl | ModAlt
  bool operator==(const KeyStroke&) const = default;
};

struct AccelRes {
  int id = 0;
  std::vector<std::pair<KeyStroke, int>> bindings;  // in table order
};

struct ToolbarRes {
  int id = 0;
  int width = 16, height = 16;
  std::vector<int> buttons;  // 0 separator
};

struct Resources {
  std::map<int, DialogRes> dialogs;
  std::map<int, MenuRes> menus;
  std::map<int, AccelRes> accelerators;
  std::map<int, std::string> strings;
  std::map<int, ToolbarRes> toolbars;
};

// Parses a resource text into res (entries replace those of the same kind and number). Returns
// false and sets error ("origin:line: message") on a syntax error; entries before it are kept.
bool parseResources(std::string_view text, std::string_view origin, Resources& res, std::string& error);

// Parses a key name of the playback grammar ("Ctrl+P", "F10", "KP+", "a") into a stroke whose code
// is the event key code for non-printable keys and the character for printable ones.
bool parseKeyName(std::string_view name, KeyStroke& key);

// The resources of the running program: the common texts and the program's own, parsed once.
Resources& programResources();
void selectProgram(std::string_view program);

}  // namespace kit::core
