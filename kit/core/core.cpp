// Shared state of the kit: the log, the event queue, accelerators and playback.
#include "kit/core/core.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "kit/msgbox.h"
#include "kit/record.h"
#include "runtime/freefmt.h"

namespace kit::core {

namespace {
State* gState = nullptr;
}

State& state() {
  if (!gState) gState = new State();
  return *gState;
}

void resetState() {
  delete gState;
  gState = new State();
}

FieldState* DialogState::field(int fid) {
  auto it = fields.find(fid);
  return it == fields.end() ? nullptr : &it->second;
}

std::string logText(const std::string& s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      r += "\\n";
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') {
      r += "\\n";
    } else {
      r += s[i];
    }
  }
  return r;
}

void logLine(const std::string& line) {
  State& s = state();
  if (s.recording) s.logLines.push_back(line);
  if (!s.logPath.empty()) {
    if (std::FILE* f = std::fopen(s.logPath.c_str(), "a")) {
      std::fputs(line.c_str(), f);
      std::fputc('\n', f);
      std::fclose(f);
    }
  }
}

void postEvent(const Event& e) {
  State& s = state();
  if (e.kind >= 0 && e.kind < 16 && !s.delivery[e.kind]) {
    if (e.kind == MouseMove || e.kind == FieldChanged || e.kind == FramePress || e.kind == MouseUp) return;
  }
  s.queue.push_back(e);
}

namespace {

enum class Offered { Yes, Greyed, Deleted };

// Whether the menu offers a command: its item and every sub-menu around it are there and not
// greyed. A command that the program's menu never held (toolbar buttons only) is offered unless
// the program greyed it.
Offered offered(int cmd) {
  std::function<int(const std::vector<MenuItemRes>&)> walk = [&](const std::vector<MenuItemRes>& items) {
    for (const MenuItemRes& m : items) {
      if (m.type == MenuItemRes::Separator) continue;
      if (m.id == cmd && m.type == MenuItemRes::Item) return m.greyed ? 2 : 1;
      if (m.type == MenuItemRes::Popup)
        if (int r = walk(m.children)) return m.greyed ? 2 : r;
    }
    return 0;
  };
  State& s = state();
  if (int r = walk(s.menu)) return r == 1 ? Offered::Yes : Offered::Greyed;
  auto& menus = programResources().menus;
  auto it = menus.find(s.menuId);
  const bool held = it != menus.end() && walk(it->second.items) != 0;
  if (held) return Offered::Deleted;
  return toolButtonEnabled(cmd) ? Offered::Yes : Offered::Greyed;
}

}  // namespace

void postKey(int code, int modifiers) {
  State& s = state();
  KeyStroke k{code, modifiers};
  if (code < 128 && std::isalpha(code) && (modifiers & (ModCtrl | ModAlt))) k.code = std::toupper(code);
  // The first binding of the key whose item the menu offers (shown and not greyed, in no greyed
  // sub-menu) takes it; a binding whose item is greyed or was deleted passes the key on to the
  // next. With none offered, the first deleted item keeps its key, as its toolbar buttons stay;
  // the key of a greyed item does nothing, as a click on it would not.
  bool bound = false;
  int kept = 0;
  for (const auto& [key, cmd] : s.accels) {
    if (!(key == k)) continue;
    bound = true;
    const Offered o = offered(cmd);
    if (o == Offered::Deleted && !kept) kept = cmd;
    if (o != Offered::Yes) continue;
    kept = cmd;
    break;
  }
  if (kept) {
    Event e;
    e.kind = Command;
    e.value1 = kept;
    postEvent(e);
    return;
  }
  if (bound) return;
  Event e;
  e.kind = KeyPress;
  e.value2 = modifiers;
  e.value1 = code;
  // The codes of the programs' key tables for modified keys.
  if (code < 128 && std::isalpha(code) && (modifiers & ModCtrl)) e.value1 = std::toupper(code) - 'A' + 1;
  if ((modifiers & ModCtrl) && code >= key::Up && code <= key::Left) e.value1 = code - key::Up + key::CtrlUp;
  else if ((modifiers & ModShift) && (code == key::Up || code == key::Down)) e.value1 = code == key::Up ? key::PageUp : key::PageDown;
  else if ((modifiers & ModShift) && (code == key::Right || code == key::Left)) e.value1 = code == key::Right ? key::ShiftRight : key::ShiftLeft;
  if (code >= key::F1 && code < key::F1 + 12) {
    int n = code - key::F1;
    if (modifiers & ModShift) e.value1 = key::ShiftF1 + n;
    else if (modifiers & ModCtrl) e.value1 = key::CtrlF1 + n;
    else if (modifiers & ModAlt) e.value1 = key::AltF1 + n;
  }
  postEvent(e);
}

// The control that holds the user's input: a field typed into keeps it until its value is
// reported.
static int focusNow(const DialogState& d) { return d.dirty ? d.dirty : d.focus; }

void userSetsField(DialogState& d, int field) {
  userEnters(d, field);
  d.dirty = field;
}

void userFocus(DialogState& d, int from, int to) {
  if (from == to) return;
  if (d.focus != to) d.prevFocus = d.focus;
  d.focus = to;
  if (d.mode == ShowModal) {
    d.dirty = 0;
    return;
  }
  if (from) {
    Event e;
    e.kind = FieldChanged;
    e.dialog = d.id;
    e.value1 = from;
    e.value2 = to;
    postEvent(e);
  }
  if (d.dirty == from) d.dirty = 0;
}

void userEnters(DialogState& d, int to) { userFocus(d, focusNow(d), to); }

void userClicks(DialogState& d, int field, bool changed) {
  const int from = focusNow(d);
  if (from && from != field) {
    userFocus(d, from, field);
    return;
  }
  // The focus stays on the control (or enters it from none): the change is reported on its own.
  if (d.focus != field) d.prevFocus = d.focus;
  d.focus = field;
  if (!changed || d.mode == ShowModal) return;
  Event e;
  e.kind = FieldChanged;
  e.dialog = d.id;
  e.value1 = field;
  e.value2 = field;
  postEvent(e);
}

void userPushes(DialogState& d, int button) {
  State& s = state();
  // A button that took the focus on its click reports the field that had it before.
  int focus = d.focus == button ? d.prevFocus : focusNow(d);
  if (d.dirty) userFocus(d, d.dirty, button);
  if (refusesPush(d, button)) return;
  if (d.mode == ShowModal && d.shown) {
    d.exitButton = button;
    s.exitButton = button;
    d.closed = true;
    return;
  }
  d.exitButton = button;
  s.exitButton = button;
  Event e;
  e.kind = PushButton;
  e.dialog = d.id;
  e.value1 = button;
  e.value2 = focus;
  postEvent(e);
}

void userCloses(DialogState& d) { userPushes(d, d.field(2) ? CloseBoxButton : 2); }

void userTab(DialogState& d, int field, int page) {
  if (FieldState* f = d.field(field)) f->page = page;
  Event e;
  e.kind = TabChanged;
  e.dialog = d.id;
  e.value1 = field;
  e.value2 = page;
  postEvent(e);
}

void playbackEnded() {
  logLine("playback ended");
  State& s = state();
  if (s.recording) throw record::PlaybackEnded{"playback ended"};
  std::fprintf(stderr, "playback ended\n");
  backend().shutdown();
  std::fflush(nullptr);
  std::_Exit(3);
}

void rootUserToPixel(double ux, double uy, double& px, double& py) {
  State& s = state();
  const double* a = s.hcActive ? s.screenArea : (s.surfaceField ? s.rootArea : s.area);
  const double* u = s.hcActive ? s.screenUnits : (s.surfaceField ? s.rootUnits : s.units);
  double w = backend().windowInfo(InfoAreaWidth), h = backend().windowInfo(InfoAreaHeight);
  double x0 = a[0] * w, x1 = a[2] * w, yb = (1 - a[1]) * h, yt = (1 - a[3]) * h;
  double dx = u[1] - u[0], dy = u[3] - u[2];
  px = x0 + (dx != 0 ? (ux - u[0]) / dx : 0) * (x1 - x0);
  py = yb - (dy != 0 ? (uy - u[2]) / dy : 0) * (yb - yt);
}

void rootPixelToUser(double px, double py, double& ux, double& uy) {
  State& s = state();
  const double* a = s.hcActive ? s.screenArea : (s.surfaceField ? s.rootArea : s.area);
  const double* u = s.hcActive ? s.screenUnits : (s.surfaceField ? s.rootUnits : s.units);
  double w = backend().windowInfo(InfoAreaWidth), h = backend().windowInfo(InfoAreaHeight);
  double x0 = a[0] * w, x1 = a[2] * w, yb = (1 - a[1]) * h, yt = (1 - a[3]) * h;
  ux = u[0] + (x1 != x0 ? (px - x0) / (x1 - x0) : 0) * (u[1] - u[0]);
  uy = u[2] + (yb != yt ? (yb - py) / (yb - yt) : 0) * (u[3] - u[2]);
}

// ---- Playback -------------------------------------------------------------------------------

namespace {

std::vector<std::string> words(const std::string& s, std::size_t n, std::string& rest) {
  std::vector<std::string> w;
  std::size_t i = 0;
  while (w.size() < n) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= s.size()) break;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
    w.push_back(s.substr(i, j - i));
    i = j;
  }
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  rest = s.substr(std::min(i, s.size()));
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
  return w;
}

// Numbers of playback lines have the decimal point whatever the locale.
bool isNumber(const std::string& s, bool real) {
  int i = 0;
  double d = 0;
  return real ? rt::parseReal(s, d) : rt::parseInt(s, i);
}

// The leading integer of a text (0 when none), as list entries and check states are given.
int toI(const std::string& s) {
  const char* b = s.data();
  const char* e = b + s.size();
  if (b != e && *b == '+') ++b;
  int v = 0;
  return std::from_chars(b, e, v).ec == std::errc() ? v : 0;
}
double toD(const std::string& s) {
  double v = 0;
  return rt::parseReal(s, v) ? v : 0;
}


DialogState* playbackDialog(const PlayLine& p) {
  State& s = state();
  int id = toI(p.args[0]);
  auto it = s.dialogs.find(id);
  if (it == s.dialogs.end() || !it->second->shown) {
    std::fprintf(stderr, "playback line %d: dialog %d is not shown\n", p.lineNo, id);
    return nullptr;
  }
  return it->second.get();
}

// The field of a `field`, `radio` or `cell` line in the shown dialog; nullptr (reported) when
// the dialog is not shown or has no such field.
FieldState* playbackField(const PlayLine& p, DialogState*& d) {
  d = playbackDialog(p);
  if (!d) return nullptr;
  const int id = toI(p.args[1]);
  FieldState* f = d->field(id);
  if (!f) std::fprintf(stderr, "playback line %d: dialog %d has no field %d\n", p.lineNo, d->id, id);
  return f;
}

// The pixel of a playback point; one far outside the view (a click at 1e39) or no number at all
// is held to the range of the integers.
int pixelOf(double p) {
  return std::isnan(p) ? 0 : static_cast<int>(std::clamp(p + 0.5, double(INT_MIN), double(INT_MAX)));
}

void mouse(int kind, double ux, double uy, int button) {
  state().activeDialog = 0;  // a click on the root window takes the keys back to it
  Event e;
  e.kind = kind;
  e.value1 = button;
  e.ux = ux;
  e.uy = uy;
  double px = 0, py = 0;
  rootUserToPixel(ux, uy, px, py);
  e.x = pixelOf(px);
  e.y = pixelOf(py);
  postEvent(e);
}

int playbackButton(const PlayLine& p, std::size_t i) {
  int b = p.args.size() > i ? toI(p.args[i]) : 1;
  return b == 2 ? 3 : b == 3 ? 2 : 1;  // script: 2 right, 3 middle; events: 2 middle, 3 right
}

void postKind(int kind, int value1 = 0, int window = 0) {
  Event e;
  e.kind = kind;
  e.value1 = value1;
  e.window = window;
  postEvent(e);
}

// ---- What each verb does --------------------------------------------------------------------

void playKey(const PlayLine& p) {
  State& s = state();
  KeyStroke k;
  parseKeyName(p.args[0], k);
  // Esc goes to the dialog that has the keys, as its close box.
  auto active = s.dialogs.find(s.activeDialog);
  if (k.code == key::Esc && !k.modifiers && active != s.dialogs.end() && active->second->shown) {
    userCloses(*active->second);
    return;
  }
  postKey(k.code, k.modifiers);
}

void playMenu(const PlayLine& p) { postKind(Command, toI(p.args[0])); }

void playClick(const PlayLine& p) {
  mouse(MouseDown, toD(p.args[0]), toD(p.args[1]), playbackButton(p, 2));
  mouse(MouseUp, toD(p.args[0]), toD(p.args[1]), playbackButton(p, 2));
}

void playDown(const PlayLine& p) { mouse(MouseDown, toD(p.args[0]), toD(p.args[1]), playbackButton(p, 2)); }
void playUp(const PlayLine& p) { mouse(MouseUp, toD(p.args[0]), toD(p.args[1]), playbackButton(p, 2)); }
void playMove(const PlayLine& p) { mouse(MouseMove, toD(p.args[0]), toD(p.args[1]), 0); }

void playWheel(const PlayLine& p) {
  int n = toI(p.args[0]);
  for (int i = 0; i < std::abs(n); ++i) mouse(MouseDown, toD(p.args[1]), toD(p.args[2]), n > 0 ? 4 : 5);
}

void playPush(const PlayLine& p) {
  DialogState* d = playbackDialog(p);
  if (!d) return;
  const int id = toI(p.args[1]);
  FieldState* f = d->field(id);
  if (!f && id == CloseBoxButton) userCloses(*d);
  else if (!f || f->kind != ControlKind::Button) std::fprintf(stderr, "playback line %d: %d is no push button of dialog %d\n", p.lineNo, id, d->id);
  else if (f->enabled) userPushes(*d, id);
}

// A radio button or check box is clicked: the focus goes to it along with the new value.
void clickControl(DialogState& d, FieldState& f, bool on) {
  const bool changed = (f.check != 0) != on;
  f.check = on;
  backend().fieldUpdated(d, f);
  userClicks(d, f.id, changed);
  backend().dialogFocus(d, f.id);
}

// The user's value is in the field: shown, reported, and the focus is on the field.
void userValue(DialogState& d, FieldState& f) {
  backend().fieldUpdated(d, f);
  userSetsField(d, f.id);
  backend().dialogFocus(d, f.id);
}

void playRadio(const PlayLine& p) {
  DialogState* d = nullptr;
  FieldState* f = playbackField(p, d);
  if (!f) return;
  if (f->kind != ControlKind::Radio) {
    std::fprintf(stderr, "playback line %d: %d is no radio button of dialog %d\n", p.lineNo, f->id, d->id);
    return;
  }
  for (auto& [fid, g] : d->fields)
    if (g.kind == ControlKind::Radio && g.group == f->group && g.check && fid != f->id) {
      g.check = 0;
      backend().fieldUpdated(*d, g);
    }
  clickControl(*d, *f, true);
}

void playField(const PlayLine& p) {
  DialogState* d = nullptr;
  FieldState* f = playbackField(p, d);
  if (!f) return;
  if (f->kind == ControlKind::Check) {
    clickControl(*d, *f, toI(p.rest) != 0);
    return;
  }
  if (f->kind == ControlKind::List || f->kind == ControlKind::Combo) {
    int i = toI(p.rest);
    f->sel = i >= 1 && i <= static_cast<int>(f->items.size()) ? i : 0;
  } else {
    f->text = p.rest;
    if (f->upper)
      for (char& c : f->text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (f->maxLen > 0 && static_cast<int>(f->text.size()) > f->maxLen) f->text.resize(static_cast<std::size_t>(f->maxLen));
  }
  userValue(*d, *f);
}

void playCell(const PlayLine& p) {
  DialogState* d = nullptr;
  FieldState* f = playbackField(p, d);
  if (!f) return;
  int row = toI(p.args[2]), col = toI(p.args[3]);
  if (f->kind != ControlKind::Grid || row < 1 || row > f->rows || col < 1 || col > f->cols) return;
  f->cell(col, row) = p.rest;
  userValue(*d, *f);
}

void playAnswer(const PlayLine& p) { state().answers.push_back(toI(p.args[0])); }

void playFile(const PlayLine& p) {
  State& s = state();
  if (p.rest.empty()) s.files.push_back(std::nullopt);
  else s.files.push_back(p.rest);
}

void playClose(const PlayLine&) { postKind(CloseRequest); }

// The close request of the newest open text viewer; nothing when none is open.
void playCloseChild(const PlayLine&) {
  const State& s = state();
  if (!s.viewers.empty()) postKind(CloseRequest, 0, s.viewers.back());
}

void playIdle(const PlayLine&) {
  State& s = state();
  s.block = State::Idle;
  s.idleMark = -1;
}

void playWait(const PlayLine& p) {
  State& s = state();
  s.block = State::Wait;
  s.waitUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(toI(p.args[0]));
}

void playTablet(const PlayLine& p) {
  State& s = state();
  TabletInput t;
  t.x = static_cast<std::uint16_t>(toI(p.args[0]));
  t.y = static_cast<std::uint16_t>(toI(p.args[1]));
  t.status = p.args.size() > 2 ? static_cast<std::uint32_t>(std::strtoll(p.args[2].c_str(), nullptr, 10)) : 0;
  s.tablet.push_back(t);
  s.block = State::Tablet;
  s.idleMark = -1;
}

void playShot(const PlayLine& p) {
  backend().flush();
  if (!backend().screenshot(p.rest)) std::fprintf(stderr, "playback line %d: cannot write %s\n", p.lineNo, p.rest.c_str());
}

// ---- What each verb takes beyond its shape: why a line is skipped (nullptr: taken) ---------

const char* checkKey(const PlayLine& p, const std::string&) {
  KeyStroke k;
  return parseKeyName(p.args[0], k) ? nullptr : "unknown key";
}

const char* checkTablet(const PlayLine& p, const std::string&) {
  const long x = std::strtol(p.args[0].c_str(), nullptr, 10), y = std::strtol(p.args[1].c_str(), nullptr, 10);
  // The status word is 32 bits unsigned: wider than the integers of the other lines.
  long long st = 0;
  if (p.args.size() > 2 && !rt::parseInt(p.args[2], st)) return "not a number";
  if (x < 0 || x > 65535 || y < 0 || y > 65535 || st < 0 || st > 0xFFFFFFFFLL) return "out of range";
  return nullptr;
}

const char* checkShot(const PlayLine&, const std::string& rest) { return rest.empty() ? "file missing" : nullptr; }

struct Verb {
  const char* name;
  int minArgs, maxArgs;  // fixed words after the verb
  const char* numeric;   // 'i' integer, 'r' real, '-' any, per position
  bool rest;             // takes the rest of the line
  const char* (*check)(const PlayLine&, const std::string& rest);  // nullptr: the shape is enough
  void (*apply)(const PlayLine&);
};

const Verb kVerbs[] = {
    {"key", 1, 1, "-", false, checkKey, playKey},
    {"menu", 1, 1, "i", false, nullptr, playMenu},
    {"click", 2, 3, "rri", false, nullptr, playClick},
    {"down", 2, 3, "rri", false, nullptr, playDown},
    {"up", 2, 3, "rri", false, nullptr, playUp},
    {"move", 2, 2, "rr", false, nullptr, playMove},
    {"wheel", 3, 3, "irr", false, nullptr, playWheel},
    {"field", 2, 2, "ii", true, nullptr, playField},
    {"radio", 2, 2, "ii", false, nullptr, playRadio},
    {"cell", 4, 4, "iiii", true, nullptr, playCell},
    {"push", 2, 2, "ii", false, nullptr, playPush},
    {"answer", 1, 1, "i", false, nullptr, playAnswer},
    {"file", 0, 0, "", true, nullptr, playFile},
    {"close", 0, 0, "", false, nullptr, playClose},
    {"idle", 0, 0, "", false, nullptr, playIdle},
    {"wait", 1, 1, "i", false, nullptr, playWait},
    {"shot", 0, 0, "", true, checkShot, playShot},
    {"tablet", 2, 3, "ii-", false, checkTablet, playTablet},
    {"closechild", 0, 0, "", false, nullptr, playCloseChild},
};

const Verb* findVerb(std::string_view name) {
  for (const Verb& v : kVerbs)
    if (name == v.name) return &v;
  return nullptr;
}

}  // namespace

std::vector<PlayLine> parsePlayback(const std::string& text, const std::string& origin) {
  std::vector<PlayLine> out;
  std::istringstream in(text);
  std::string line;
  int no = 0;
  while (std::getline(in, line)) {
    ++no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t f = line.find_first_not_of(" \t");
    if (f == std::string::npos || line[f] == '#') continue;
    std::string rest;
    std::vector<std::string> v = words(line, 1, rest);
    const Verb* shape = findVerb(v[0]);
    auto bad = [&](const char* why) { std::fprintf(stderr, "%s:%d: playback line skipped (%s): %s\n", origin.c_str(), no, why, line.c_str()); };
    if (!shape) {
      bad("unknown");
      continue;
    }
    PlayLine p;
    p.lineNo = no;
    p.verb = v[0];
    std::string tail = rest;
    p.args = words(tail, static_cast<std::size_t>(shape->maxArgs), rest);
    if (!shape->rest && !rest.empty()) {
      bad("too many values");
      continue;
    }
    if (static_cast<int>(p.args.size()) < shape->minArgs) {
      bad("values missing");
      continue;
    }
    bool ok = true;
    for (std::size_t i = 0; i < p.args.size(); ++i) {
      char k = shape->numeric[i];
      if (k == 'i' && !isNumber(p.args[i], false)) ok = false;
      if (k == 'r' && !isNumber(p.args[i], true)) ok = false;
    }
    if (!ok) {
      bad("not a number");
      continue;
    }
    if (const char* why = shape->check ? shape->check(p, rest) : nullptr) {
      bad(why);
      continue;
    }
    // Values may be given in quotes.
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
    p.rest = rest;
    out.push_back(std::move(p));
  }
  return out;
}

// Applies the next playback line. Modal dialogs, boxes and file choices look at the queue
// themselves.
void applyPlayback() {
  State& s = state();
  PlayLine p = std::move(s.lines.front());
  s.lines.pop_front();
  if (const Verb* v = findVerb(p.verb)) v->apply(p);
}

// True when the next line is the given verb (it is then left at the front).
bool playbackNext(const char* verb) {
  State& s = state();
  return s.playback && !s.lines.empty() && s.lines.front().verb == verb;
}

bool tabletHeld() {
  State& s = state();
  if (s.block != State::Tablet) return false;
  if (s.tablet.empty()) {
    s.block = State::None;
    return false;
  }
  return true;
}

void dropTablet() {
  State& s = state();
  for (const TabletInput& t : s.tablet) logLine("tablet unread " + std::to_string(t.x) + " " + std::to_string(t.y));
  s.tablet.clear();
  if (s.block == State::Tablet) s.block = State::None;
}

void runInputPoll() {
  State& s = state();
  if (!s.inputPoll || s.polling) return;
  s.polling = true;
  s.inputPoll();
  s.polling = false;
}

// One step of input for a loop that needs something to happen (a modal dialog).
void inputStep() {
  State& s = state();
  runInputPoll();
  if (!s.playback) {
    backend().processInput(true, 50);
    return;
  }
  backend().processInput(false, 0);
  // A modal loop reads no tablet.
  if (tabletHeld()) dropTablet();
  if (s.block == State::Wait) {
    auto now = std::chrono::steady_clock::now();
    if (now < s.waitUntil) {
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(s.waitUntil - now).count();
      backend().processInput(true, static_cast<int>(std::min<long long>(ms, 20)));
      return;
    }
    s.block = State::None;
  }
  if (s.block == State::Idle) s.block = State::None;
  if (s.lines.empty()) playbackEnded();
  applyPlayback();
}

}  // namespace kit::core

// ---- Events ------------------------------------------------------------------------------------

namespace kit {

using core::state;

bool nextEvent(Event& e) {
  core::State& s = state();
  e = Event();
  core::runInputPoll();
  core::backend().flushSoon();
  core::backend().processInput(false, 0);
  for (;;) {
    if (!s.queue.empty()) {
      e = s.queue.front();
      s.queue.pop_front();
      return true;
    }
    if (!s.playback) return false;
    if (s.block == core::State::Wait) {
      if (std::chrono::steady_clock::now() < s.waitUntil) return false;
      s.block = core::State::None;
    }
    if (s.block == core::State::Idle) {
      // Idle once the program polls twice with nothing drawn in between.
      if (s.idleMark != s.drawCount) {
        s.idleMark = s.drawCount;
        return false;
      }
      s.block = core::State::None;
    }
    if (core::tabletHeld()) {
      // The program polls the tablet between events; one that polls twice with nothing drawn
      // and the packet still there has gone idle without reading it.
      if (s.idleMark != s.drawCount) {
        s.idleMark = s.drawCount;
        return false;
      }
      core::dropTablet();
    }
    if (s.lines.empty()) core::playbackEnded();
    core::applyPlayback();
  }
}

void waitEvent(Event& e) {
  core::State& s = state();
  // A waiting program has nothing left to draw: what it drew shows now.
  core::backend().flush();
  for (;;) {
    if (nextEvent(e)) return;
    if (s.playback) {
      if (s.block == core::State::Idle) s.block = core::State::None;
      if (s.block == core::State::Wait) core::inputStep();
    } else {
      core::backend().processInput(true, -1);
    }
  }
}

bool waitEvent(Event& e, int timeoutMs) {
  core::State& s = state();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  core::backend().flush();
  for (;;) {
    if (nextEvent(e)) return true;
    // A program that waits with a timeout polls the tablet after it: let it take the packet.
    if (s.playback && core::tabletHeld()) return false;
    // A waiting program is idle: the line after `idle` comes at once, however long the
    // program took to get here, so the time limit is looked at only after it.
    if (s.playback && s.block == core::State::Idle) {
      s.block = core::State::None;
      continue;
    }
    auto now = std::chrono::steady_clock::now();
    if (now >= until) return false;
    if (s.playback) {
      if (s.block == core::State::Wait) {
        if (s.waitUntil > until) {
          // The wait outlasts this call: sleep out the rest of the timeout.
          auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
          core::backend().processInput(true, static_cast<int>(ms));
          std::this_thread::sleep_until(until);
        } else {
          core::inputStep();
        }
      }
    } else {
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
      core::backend().processInput(true, static_cast<int>(std::max<long long>(ms, 1)));
    }
  }
}

void setEventDelivery(EventKind kind, bool on) {
  if (kind >= 0 && kind < 16) state().delivery[kind] = on;
}

bool eventDelivery(EventKind kind) { return kind >= 0 && kind < 16 && state().delivery[kind]; }

void setInputPoll(void (*poll)()) { state().inputPoll = poll; }

}  // namespace kit
