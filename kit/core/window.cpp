// Start and end, the root window, menus, accelerators, toolbars, child windows, cursor and beep.
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "kit/core/core.h"
#include "kit/window.h"

namespace kit {

using core::state;

namespace {

std::string envOf(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool readFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  return true;
}

}  // namespace

void start(int argc, char** argv, std::string_view program) {
  core::State& s = state();
  s.started = true;
  s.program = std::string(program);
  s.args.clear();
  for (int i = 0; i < argc; ++i) s.args.emplace_back(argv[i]);
  core::selectProgram(program);
  if (!s.recording) {
    s.logPath = envOf("KIT_LOG");
    std::string play = envOf("KIT_PLAYBACK");
    if (!play.empty()) {
      std::string text;
      if (!readFile(play, text)) {
        std::fprintf(stderr, "cannot read the playback file %s\n", play.c_str());
        std::exit(2);
      }
      s.playback = true;
      for (auto& l : core::parsePlayback(text, play)) s.lines.push_back(std::move(l));
    }
  }
  core::backend().init(argc, argv, true);
  // The window system takes the locale from the environment; the numbers of every file, dialog
  // field, playback line and log keep the decimal point whatever the user's country.
  std::setlocale(LC_NUMERIC, "C");
}

int finish(int status) {
  core::State& s = state();
  for (auto& [id, d] : s.dialogs) core::backend().dialogDestroy(*d);
  s.dialogs.clear();
  core::backend().shutdown();
  std::fflush(nullptr);
  return status;
}

void stop(int status) {
  finish(status);
  std::exit(status);
}

void openRootWindow(const RootWindowSpec& spec) {
  core::State& s = state();
  s.root = spec;
  s.rootOpen = true;
  s.rootHidden = (spec.style & StyleHidden) != 0;
  s.title = spec.title;
  core::backend().openRoot(spec);
  if (spec.menu) loadMenu(spec.menu);
}

bool rootWindowHidden() {
  core::State& s = state();
  return !s.rootOpen || s.rootHidden;
}

bool canShowWindows() { return state().playback || core::backend().canShow(); }

void setWindowTitle(std::string_view title) {
  core::State& s = state();
  std::string t(title);
  if (t == s.title) return;
  s.title = t;
  core::backend().rootTitle(t);
  core::logLine("title " + t);
}

void setStatusParts(const std::vector<int>& widths) {
  state().statusWidths = widths;
  core::backend().statusParts(widths);
}

void setStatusText(int part, std::string_view text) {
  core::State& s = state();
  std::string t(text);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  auto it = s.status.find(part);
  if (it != s.status.end() && it->second == t) return;
  s.status[part] = t;
  core::backend().statusText(part, t);
  core::logLine("status " + std::to_string(part) + " | " + t);
}

std::string statusText(int part) {
  auto& st = state().status;
  auto it = st.find(part);
  return it == st.end() ? "" : it->second;
}

int windowInfo(WindowInfo code) { return core::backend().windowInfo(code); }

// ---- Menus -------------------------------------------------------------------------------------

namespace {

core::MenuItemRes* findItem(std::vector<core::MenuItemRes>& items, int id, std::vector<core::MenuItemRes>** owner = nullptr) {
  for (auto& m : items) {
    if (m.type != core::MenuItemRes::Separator && m.id == id && id != 0) {
      if (owner) *owner = &items;
      return &m;
    }
    if (m.type == core::MenuItemRes::Popup)
      if (auto* f = findItem(m.children, id, owner)) return f;
  }
  return nullptr;
}

}  // namespace

void loadMenu(int menu) {
  core::State& s = state();
  auto& menus = core::programResources().menus;
  auto it = menus.find(menu);
  if (it == menus.end()) {
    std::fprintf(stderr, "menu %d is not among the resources\n", menu);
    return;
  }
  s.menuId = menu;
  s.menu = it->second.items;
  core::backend().menuRebuild();
}

namespace {

// A command that no menu item carries keeps its state for its toolbar buttons; the log shows
// every change of it as it does for menu items.
void buttonState(int item, bool enabled, bool checked, bool setChecked) {
  auto& b = state().buttons[item];
  const bool greyed = setChecked ? b.greyed : !enabled;
  const bool check = setChecked ? checked : b.checked;
  if (setChecked) b.checkable = true;
  if (b.greyed == greyed && b.checked == check) return;
  b.greyed = greyed;
  b.checked = check;
  core::backend().toolButtonChanged(item);
  core::logLine("menu state " + std::to_string(item) +
                (setChecked ? (checked ? " checked" : " unchecked") : (enabled ? " enabled" : " greyed")));
}

}  // namespace

void setMenuItemEnabled(int item, bool enabled) {
  auto* m = findItem(state().menu, item);
  if (!m) return buttonState(item, enabled, false, false);
  if (m->greyed == !enabled) return;
  m->greyed = !enabled;
  core::backend().menuItemChanged(item);
  core::logLine("menu state " + std::to_string(item) + (enabled ? " enabled" : " greyed"));
}

void setMenuItemChecked(int item, bool checked) {
  auto* m = findItem(state().menu, item);
  if (!m) return buttonState(item, false, checked, true);
  if (m->checked == checked) return;
  m->checked = checked;
  core::backend().menuItemChanged(item);
  core::logLine("menu state " + std::to_string(item) + (checked ? " checked" : " unchecked"));
}

void setMenuItemText(int item, std::string_view text) {
  auto* m = findItem(state().menu, item);
  if (!m || m->text == text) return;
  m->text = std::string(text);
  core::backend().menuItemChanged(item);
  core::logLine("menu text " + std::to_string(item) + " | " + core::logText(m->text));
}

void deleteMenuItem(int item) {
  std::vector<core::MenuItemRes>* owner = nullptr;
  auto* m = findItem(state().menu, item, &owner);
  if (!m) return;
  // Its toolbar buttons stay as the item was.
  auto& b = state().buttons[item];
  b.greyed = m->greyed;
  b.checked = m->checked;
  b.checkable = b.checkable || m->checked;
  owner->erase(owner->begin() + (m - owner->data()));
  core::backend().menuItemDeleted(item);
  core::logLine("menu delete " + std::to_string(item));
}

bool menuItemEnabled(int item) {
  auto* m = findItem(state().menu, item);
  return m && !m->greyed;
}

bool menuItemChecked(int item) {
  auto* m = findItem(state().menu, item);
  return m && m->checked;
}

std::string menuItemText(int item) {
  auto* m = findItem(state().menu, item);
  return m ? m->text : "";
}

bool menuItemExists(int item) { return findItem(state().menu, item) != nullptr; }

bool toolButtonEnabled(int item) {
  if (auto* m = findItem(state().menu, item)) return !m->greyed;
  auto& bs = state().buttons;
  auto it = bs.find(item);
  return it == bs.end() || !it->second.greyed;
}

bool toolButtonChecked(int item) {
  if (auto* m = findItem(state().menu, item)) return m->checked;
  auto& bs = state().buttons;
  auto it = bs.find(item);
  return it != bs.end() && it->second.checked;
}

void popupMenu(int menu, int x, int y) {
  auto& menus = core::programResources().menus;
  auto it = menus.find(menu);
  if (it == menus.end()) return;
  core::logLine("popup " + std::to_string(menu));
  core::backend().flush();
  core::backend().popupMenu(it->second, x, y);
}

void showToolbar(int toolbar) {
  core::State& s = state();
  auto& tbs = core::programResources().toolbars;
  auto it = tbs.find(toolbar);
  s.toolbarId = it == tbs.end() ? 0 : toolbar;
  core::logLine("toolbar " + std::to_string(toolbar));
  core::backend().toolbar(it == tbs.end() ? nullptr : &it->second);
}

void loadAccelerators(int table) {
  auto& acc = core::programResources().accelerators;
  auto it = acc.find(table);
  state().accels = it == acc.end() ? decltype(state().accels){} : it->second.bindings;
}

std::string resourceString(int id) {
  auto& st = core::programResources().strings;
  auto it = st.find(id);
  return it == st.end() ? "" : it->second;
}

int openTextViewer(std::string_view path, std::string_view title, int pointSize) {
  const int h = core::backend().textViewer(std::string(path), std::string(title), pointSize);
  if (h > 0) {
    state().viewers.push_back(h);
    core::logLine("viewer open " + std::to_string(h) + " | " + std::string(title) +
                  (pointSize > 0 ? " | " + std::to_string(pointSize) + " pt" : std::string()));
  }
  return h;
}

bool showHelpPage(std::string_view path, std::string_view title) {
  return core::backend().helpPage(std::string(path), std::string(title));
}

void closeChildWindow(int handle) {
  auto& v = state().viewers;
  if (auto it = std::find(v.begin(), v.end(), handle); it != v.end()) {
    v.erase(it);
    core::logLine("viewer close " + std::to_string(handle));
  }
  core::backend().closeChild(handle);
}

void setCursor(CursorShape shape) {
  core::backend().cursor(shape);
  core::logLine(std::string("cursor ") + (shape == CursorBusy ? "busy" : shape == CursorCross ? "cross" : "arrow"));
}

void beep(std::string_view text) {
  core::State& s = state();
  if (text == "ON") {
    s.beepOn = true;
  } else if (text == "OFF") {
    s.beepOn = false;
  } else if (s.beepOn) {
    core::backend().beep();
    core::logLine("beep");
  }
}

void pause(int hundredths) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(10LL * hundredths);
  core::backend().flush();
  for (;;) {
    core::runInputPoll();
    auto now = std::chrono::steady_clock::now();
    if (now >= until) break;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
    core::backend().processInput(true, static_cast<int>(ms));
  }
}

}  // namespace kit
