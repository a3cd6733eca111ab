// Start and end, the root window, menus, accelerators, toolbars, child windows, cursor and beep.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "kit/core/core.h"
#include "kit/window.h"
#include "runtime/openfile.h"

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

// Makes the menu resource the root window's menu in the kit's state; false when there is none.
bool takeMenu(int menu) {
  auto& menus = core::programResources().menus;
  auto it = menus.find(menu);
  if (it == menus.end()) {
    std::fprintf(stderr, "menu %d is not among the resources\n", menu);
    return false;
  }
  core::State& s = state();
  s.menuId = menu;
  s.menu = it->second.items;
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
  // The menu is in place before the window opens, so that the window is laid out once, with its
  // menu bar.
  if (spec.menu) takeMenu(spec.menu);
  core::backend().openRoot(spec);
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

void setStatusParts(const std::vector<int>& widths, const std::vector<std::string>& longest) {
  state().statusWidths = widths;
  state().statusLongest = longest;
  core::backend().statusParts(widths, longest);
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
  if (takeMenu(menu)) core::backend().menuRebuild();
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
  // Its toolbar buttons stay as the item was. A command without a state of its own is enabled
  // and unchecked: an item that was so leaves none (a menu trimmed by hundreds of items).
  auto& bs = state().buttons;
  auto it = bs.find(item);
  if (it != bs.end() || m->greyed || m->checked) {
    auto& b = it != bs.end() ? it->second : bs[item];
    b.greyed = m->greyed;
    b.checked = m->checked;
    b.checkable = b.checkable || m->checked;
  }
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

namespace {

// Words that say little on a button: articles, linking words, and the verbs of switches and
// settings ("Show Crest Lines" is "Crest Lines").
bool weakWord(const std::string& w) {
  static const char* const weak[] = {"a",    "an",      "the",      "of",   "to",      "for",  "from", "into",
                                     "as",   "on",      "by",       "and",  "or",      "is",   "with", "press",
                                     "pressing", "same", "current", "show", "enable", "disable", "change", "set",
                                     "use",  "using",   "new"};
  std::string l;
  for (char c : w) l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return std::find_if(std::begin(weak), std::end(weak), [&](const char* x) { return l == x; }) != std::end(weak);
}

// A label does not end in a word that leads to the next one ("END Without").
bool leadingWord(const std::string& w) {
  std::string l;
  for (char c : w) l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return l == "without" || l == "within" || l == "per" || l == "at" || l == "in";
}

// The words of a command's text that a label is made of: the text before its key label, without
// '&', without parenthesised asides (the whole text when it is one), without weak words ("Enable/
// Disable" counts as two).
std::vector<std::string> labelWords(std::string t) {
  t = t.substr(0, t.find('\t'));
  t.erase(std::remove(t.begin(), t.end(), '&'), t.end());
  std::string plain;
  int depth = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    // An aside is a bracket after a blank (or at the start); "Phase(s)" keeps its bracket.
    if (t[i] == '(' && (depth > 0 || i == 0 || t[i - 1] == ' ')) ++depth;
    else if (t[i] == ')' && depth > 0) --depth;
    else if (depth == 0) plain += t[i];
  }
  if (plain.find_first_not_of(' ') == std::string::npos) {
    plain = t;
    plain.erase(std::remove_if(plain.begin(), plain.end(), [](char c) { return c == '(' || c == ')'; }), plain.end());
  }
  std::vector<std::string> all, strong;
  std::istringstream in(plain);
  for (std::string w; in >> w;) {
    all.push_back(w);
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = w.find('/', from)) != std::string::npos; from = at + 1) parts.push_back(w.substr(from, at - from));
    parts.push_back(w.substr(from));
    if (std::none_of(parts.begin(), parts.end(), weakWord)) strong.push_back(w);
    else
      for (const std::string& p : parts)
        if (!p.empty() && !weakWord(p)) strong.push_back(p);
  }
  return strong.empty() ? all : strong;
}

constexpr std::size_t kLabelChars = 12;

// As many of the words, from the first, as fit.
std::string fitWords(const std::vector<std::string>& words) {
  if (words.empty()) return "";
  std::vector<std::string> kept{words[0].substr(0, kLabelChars)};
  std::size_t length = kept[0].size();
  for (std::size_t i = 1; i < words.size() && length + 1 + words[i].size() <= kLabelChars; ++i) {
    kept.push_back(words[i]);
    length += 1 + words[i].size();
  }
  while (kept.size() > 1 && leadingWord(kept.back())) kept.pop_back();
  std::string out;
  for (const std::string& w : kept) out += (out.empty() ? "" : " ") + w;
  return out;
}

// The text of a command's item in the program's menu (not a sub-menu's title).
std::string menuResourceText(int id) {
  std::function<const core::MenuItemRes*(const std::vector<core::MenuItemRes>&)> find =
      [&](const std::vector<core::MenuItemRes>& items) -> const core::MenuItemRes* {
    for (const auto& m : items) {
      if (m.type == core::MenuItemRes::Item && m.id == id) return &m;
      if (m.type == core::MenuItemRes::Popup)
        if (auto* f = find(m.children)) return f;
    }
    return nullptr;
  };
  auto& menus = core::programResources().menus;
  auto it = menus.find(state().menuId);
  if (it == menus.end()) return "";
  const core::MenuItemRes* m = find(it->second.items);
  return m ? m->text : "";
}

}  // namespace

namespace core {

std::map<int, std::string> toolbarTexts(const ToolbarRes& toolbar) {
  std::vector<int> ids;
  for (int id : toolbar.buttons)
    if (id && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  std::map<int, std::vector<std::string>> words;
  std::map<int, std::string> text;
  for (int id : ids) {
    std::string source = menuResourceText(id);
    if (labelWords(source).empty()) source = resourceString(id);
    words[id] = labelWords(source);
    text[id] = fitWords(words[id]);
    if (text[id].empty()) text[id] = "Command";
  }
  // Commands whose texts come out alike are told apart by the words they do not share; texts that
  // are still alike are numbered in toolbar order.
  for (int pass = 0; pass < 2; ++pass) {
    std::map<std::string, std::vector<int>> alike;
    for (int id : ids) alike[text[id]].push_back(id);
    for (auto& [label, group] : alike) {
      if (group.size() < 2) continue;
      for (std::size_t k = 0; k < group.size(); ++k) {
        const int id = group[k];
        if (pass == 1) {
          if (k) text[id] = label.substr(0, kLabelChars - 2) + " " + std::to_string(k + 1);
          continue;
        }
        std::vector<std::string> own;
        for (const std::string& w : words[id]) {
          bool shared = true;
          for (int other : group)
            if (std::find(words[other].begin(), words[other].end(), w) == words[other].end()) shared = false;
          if (!shared) own.push_back(w);
        }
        if (!own.empty()) text[id] = fitWords(own);
      }
    }
  }
  return text;
}

}  // namespace core

std::string toolButtonText(int command) {
  auto& tbs = core::programResources().toolbars;
  auto it = tbs.find(state().toolbarId);
  if (it == tbs.end()) return "";
  auto texts = core::toolbarTexts(it->second);
  auto t = texts.find(command);
  return t == texts.end() ? "" : t->second;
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
  if (!rt::readsWithoutWaiting(path)) return 0;  // a FIFO would keep the window's read waiting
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
