// The loader's backend hands every call to the Qt module: the calls that need a window system
// load it, the others wait for it, and once it is loaded each call reaches it with its values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "kit/qtload/forwarding.h"

namespace {

using namespace kit::core;

// Truncates each value to an int before printing, so 1.0 shows as "1" rather than "1.000000" and
// 5.7 would show as "5"; every number the tests pass is whole, so nothing is lost.
std::string n(double v) { return std::to_string(static_cast<int>(v)); }

// A module that writes down each call with its values and answers with values of its own.
class Module : public Backend {
 public:
  // Every call the module receives, in order. The tests clear this before each call and expect
  // exactly one entry afterwards, or the start and one entry when that call loaded the module.
  std::vector<std::string> calls;
  void note(const std::string& c) { calls.push_back(c); }
  // Puts a space before each value, so {1, 2, 3, 4} gives " 1 2 3 4", which makes "gLine 3 1 2 3
  // 4" after the name and the pen's thickness.
  static std::string values(std::initializer_list<double> vs) {
    std::string t;
    for (double v : vs) t += " " + n(v);
    return t;
  }
  // A figure: its pen's thickness and its values; a figure of points: how many values it has.
  void figure(const char* name, const PenState& p, std::initializer_list<double> vs) {
    note(name + (" " + std::to_string(p.thickness)) + values(vs));
  }
  // Logs how many coordinates there are, not pairs: eight values give "gLines 3 8".
  void points(const char* name, const PenState& p, const std::vector<double>& xy) {
    note(name + (" " + std::to_string(p.thickness)) + " " + std::to_string(xy.size()));
  }

  // With gArgv and a hidden start this logs "init 1 tilk hidden", the first entry the second test
  // expects when a call loads the module.
  void init(int argc, char** argv, bool hidden) override {
    note("init " + std::to_string(argc) + " " + argv[0] + (hidden ? " hidden" : ""));
  }
  // The comma operator records the call and then answers false. The third test expects the log to
  // stay empty, so the loader has to answer this from the environment without reaching the module.
  bool canShow() override { return note("canShow"), false; }
  void shutdown() override { note("shutdown"); }
  void openRoot(const kit::RootWindowSpec& s) override { note("openRoot " + s.title); }
  void rootTitle(const std::string& t) override { note("rootTitle " + t); }
  void statusParts(const std::vector<int>& w, const std::vector<std::string>& longest) override {
    note("statusParts " + std::to_string(w.size()) + " " + std::to_string(longest.size()));
  }
  void statusText(int part, const std::string& t) override { note("statusText " + std::to_string(part) + " " + t); }
  // 640 is the answer the call table checks, which shows the module's result comes back through
  // the loader.
  int windowInfo(int code) override { return note("windowInfo " + std::to_string(code)), 640; }
  void menuRebuild() override { note("menuRebuild"); }
  void menuItemChanged(int id) override { note("menuItemChanged " + std::to_string(id)); }
  void menuItemDeleted(int id) override { note("menuItemDeleted " + std::to_string(id)); }
  void toolButtonChanged(int id) override { note("toolButtonChanged " + std::to_string(id)); }
  void toolbar(const ToolbarRes* t) override { note("toolbar " + std::to_string(t->id)); }
  void popupMenu(const MenuRes& m, int x, int y) override {
    note("popupMenu " + std::to_string(m.id) + " " + std::to_string(x) + " " + std::to_string(y));
  }
  int textViewer(const std::string& path, const std::string& title, int pt) override {
    // Handle 5 is the module's answer, checked by the call table.
    return note("textViewer " + path + " " + title + " " + std::to_string(pt)), 5;
  }
  bool helpPage(const std::string& path, const std::string& title) override {
    return note("helpPage " + path + " " + title), true;
  }
  void closeChild(int id) override { note("closeChild " + std::to_string(id)); }
  void cursor(int shape) override { note("cursor " + std::to_string(shape)); }
  void beep() override { note("beep"); }
  void dialogShow(DialogState& d, int x, int y) override {
    note("dialogShow " + std::to_string(d.id) + " " + std::to_string(x) + " " + std::to_string(y));
  }
  void dialogHide(DialogState& d) override { note("dialogHide " + std::to_string(d.id)); }
  void dialogDestroy(DialogState& d) override { note("dialogDestroy " + std::to_string(d.id)); }
  void fieldUpdated(DialogState& d, FieldState& f) override {
    note("fieldUpdated " + std::to_string(d.id) + " " + std::to_string(f.id));
  }
  void dialogFocus(DialogState& d, int id) override { note("dialogFocus " + std::to_string(d.id) + " " + std::to_string(id)); }
  void dialogTitle(DialogState& d) override { note("dialogTitle " + std::to_string(d.id)); }
  int messageBox(int b, int i, const std::string& t, const std::string& ti, int def) override {
    return note("messageBox " + std::to_string(b) + " " + std::to_string(i) + " " + t + " " + ti + " " +
                std::to_string(def)),
           3;
  }
  // Rewrites the caller's path so the table can see that the out-parameter comes back through the
  // loader.
  bool selectFile(int flags, std::string& path, const std::string& filter, const std::string& title) override {
    note("selectFile " + std::to_string(flags) + " " + path + " " + filter + " " + title);
    path = "CHOSEN.PLT";
    return true;
  }
  void processInput(bool wait, int ms) override { note(std::string("processInput ") + (wait ? "wait " : "") + std::to_string(ms)); }
  void flush() override { note("flush"); }
  void flushSoon() override { note("flushSoon"); }
  bool screenshot(const std::string& path) override { return note("screenshot " + path), true; }
  void gSurface(DialogState* d, FieldState* f) override {
    // A null dialog or field is logged as id 0.
    note("gSurface " + std::to_string(d ? d->id : 0) + " " + std::to_string(f ? f->id : 0));
  }
  int surfaceWidth() override { return note("surfaceWidth"), 800; }
  int surfaceHeight() override { return note("surfaceHeight"), 600; }
  void gFill(const Rgb& c, double x0, double y0, double x1, double y1) override {
    // Only the red channel is logged; the table passes Rgb{9, 0, 0} and expects "gFill 9 1 2 3 4".
    note("gFill " + std::to_string(c.r) + values({x0, y0, x1, y1}));
  }
  void gLine(const PenState& p, double x1, double y1, double x2, double y2) override { figure("gLine", p, {x1, y1, x2, y2}); }
  void gLines(const PenState& p, const std::vector<double>& xy) override { points("gLines", p, xy); }
  void gPolyline(const PenState& p, const std::vector<double>& xy) override { points("gPolyline", p, xy); }
  void gRect(const PenState& p, double x0, double y0, double x1, double y1) override { figure("gRect", p, {x0, y0, x1, y1}); }
  void gEllipse(const PenState& p, double cx, double cy, double rx, double ry) override {
    figure("gEllipse", p, {cx, cy, rx, ry});
  }
  void gPolygon(const PenState& p, const std::vector<double>& xy) override { points("gPolygon", p, xy); }
  void gMarker(const PenState& p, double x, double y, int shape) override { figure("gMarker", p, {x, y, double(shape)}); }
  void gPoint(const PenState& p, double x, double y) override { figure("gPoint", p, {x, y}); }
  bool saveImage(const std::string& format, kit::core::ByteSink& out) override {
    // Writes into the sink the caller gave and returns that write's result, so the bytes have to
    // arrive in the caller's object.
    return note("saveImage " + format), out.write("BM", 2);
  }
  std::vector<unsigned> grabPixels() override { return note("grabPixels"), std::vector<unsigned>{7, 8}; }
  // The assignment both marks the caller's options landscape and yields true, the return value.
  bool hcDialog(kit::HardcopyOptions& o) override { return note("hcDialog"), o.landscape = true; }
  bool hcBegin(const kit::HardcopyOptions& o) override { return note(std::string("hcBegin") + (o.landscape ? " landscape" : "")), true; }
  void hcEndPage() override { note("hcEndPage"); }
  bool hcFinish() override { return note("hcFinish"), true; }
  int hcInfo(const kit::HardcopyOptions&, int code) override { return note("hcInfo " + std::to_string(code)), 129; }
};

// The loader with the module above in place of the Qt module's file.
class Loader : public ForwardingBackend {
 public:
  // The module is held by value inside the loader; loads counts how many times real() attached it,
  // which the first test expects to be 1.
  Module module;
  int loads = 0;
  bool loaded() const { return real_ != nullptr; }

 protected:
  // The hook through which the forwarding layer reaches the module. On the first use it attaches
  // the module and, if init has already run (started_), replays the stored start into the module,
  // so the module sees init before the call that caused the load.
  Backend& real() override {
    if (!real_) {
      real_ = &module;
      ++loads;
      if (started_) module.init(argc_, argv_, hidden_);
    }
    return *real_;
  }
};

// Every call of the backend: what the module is to see, and whether the call needs the window
// system (loads the module) or waits for it.
struct Call {
  // The exact log line the module must record for this call.
  const char* seen;
  // Whether the call, made before the module is loaded, has to load it.
  bool loads;
  // Makes the call on any Backend and checks the answers it returns.
  std::function<void(Backend&)> make;
};

// Not const because the dialog calls take DialogState by reference; id 104 appears in each dialog
// entry's expected line.
DialogState gDialog = [] {
  DialogState d;
  d.id = 104;
  return d;
}();
FieldState gField = [] {
  FieldState f;
  f.id = 1015;
  return f;
}();
// Thickness 3 is the "3" that follows every figure's name in the expected lines.
const PenState gPen = [] {
  PenState p;
  p.thickness = 3;
  return p;
}();

// Builds a new table on every call, so each test walks the same set of calls.
std::vector<Call> allCalls() {
  return {
      {"shutdown", false, [](Backend& b) { b.shutdown(); }},
      {"openRoot MIRRANE", true, [](Backend& b) {
         kit::RootWindowSpec s;
         s.title = "MIRRANE";
         // Style 0 is not hidden, so this open needs the window system; the third test shows that
         // a hidden open does not load the module.
         s.style = 0;
         b.openRoot(s);
       }},
      {"rootTitle T", false, [](Backend& b) { b.rootTitle("T"); }},
      {"statusParts 3 1", false, [](Backend& b) { b.statusParts({1, 2, 3}, {"X: 0.0"}); }},
      {"statusText 2 ready", false, [](Backend& b) { b.statusText(2, "ready"); }},
      {"windowInfo 4", true, [](Backend& b) { EXPECT_EQ(b.windowInfo(4), 640); }},
      {"menuRebuild", false, [](Backend& b) { b.menuRebuild(); }},
      {"menuItemChanged 40027", false, [](Backend& b) { b.menuItemChanged(40027); }},
      {"menuItemDeleted 40028", false, [](Backend& b) { b.menuItemDeleted(40028); }},
      {"toolButtonChanged 40070", false, [](Backend& b) { b.toolButtonChanged(40070); }},
      {"toolbar 30101", false, [](Backend& b) {
         ToolbarRes t;
         t.id = 30101;
         b.toolbar(&t);
       }},
      {"popupMenu 30002 5 6", true, [](Backend& b) {
         MenuRes m;
         m.id = 30002;
         b.popupMenu(m, 5, 6);
       }},
      {"textViewer R.TXT Report 9", true, [](Backend& b) { EXPECT_EQ(b.textViewer("R.TXT", "Report", 9), 5); }},
      {"helpPage H.HTM Help", true, [](Backend& b) { EXPECT_TRUE(b.helpPage("H.HTM", "Help")); }},
      {"closeChild 5", false, [](Backend& b) { b.closeChild(5); }},
      {"cursor 2", false, [](Backend& b) { b.cursor(2); }},
      {"beep", true, [](Backend& b) { b.beep(); }},
      {"dialogShow 104 10 20", true, [](Backend& b) { b.dialogShow(gDialog, 10, 20); }},
      {"dialogHide 104", false, [](Backend& b) { b.dialogHide(gDialog); }},
      {"dialogDestroy 104", false, [](Backend& b) { b.dialogDestroy(gDialog); }},
      {"fieldUpdated 104 1015", false, [](Backend& b) { b.fieldUpdated(gDialog, gField); }},
      {"dialogFocus 104 1015", false, [](Backend& b) { b.dialogFocus(gDialog, 1015); }},
      {"dialogTitle 104", false, [](Backend& b) { b.dialogTitle(gDialog); }},
      {"messageBox 4 2 Save? TILK 1", true, [](Backend& b) { EXPECT_EQ(b.messageBox(4, 2, "Save?", "TILK", 1), 3); }},
      {"selectFile 1 A.PLT Plots|*.PLT Open", true, [](Backend& b) {
         std::string path = "A.PLT";
         EXPECT_TRUE(b.selectFile(1, path, "Plots|*.PLT", "Open"));
         EXPECT_EQ(path, "CHOSEN.PLT");
       }},
      {"processInput wait 50", true, [](Backend& b) { b.processInput(true, 50); }},
      {"flush", false, [](Backend& b) { b.flush(); }},
      {"flushSoon", false, [](Backend& b) { b.flushSoon(); }},
      {"screenshot S.PNG", true, [](Backend& b) { EXPECT_TRUE(b.screenshot("S.PNG")); }},
      {"gSurface 104 1015", true, [](Backend& b) { b.gSurface(&gDialog, &gField); }},
      {"surfaceWidth", true, [](Backend& b) { EXPECT_EQ(b.surfaceWidth(), 800); }},
      {"surfaceHeight", true, [](Backend& b) { EXPECT_EQ(b.surfaceHeight(), 600); }},
      {"gFill 9 1 2 3 4", true, [](Backend& b) { b.gFill(Rgb{9, 0, 0}, 1, 2, 3, 4); }},
      {"gLine 3 1 2 3 4", true, [](Backend& b) { b.gLine(gPen, 1, 2, 3, 4); }},
      {"gLines 3 8", true, [](Backend& b) { b.gLines(gPen, std::vector<double>(8, 1.0)); }},
      {"gPolyline 3 6", true, [](Backend& b) { b.gPolyline(gPen, std::vector<double>(6, 1.0)); }},
      {"gRect 3 1 2 3 4", true, [](Backend& b) { b.gRect(gPen, 1, 2, 3, 4); }},
      {"gEllipse 3 5 6 7 8", true, [](Backend& b) { b.gEllipse(gPen, 5, 6, 7, 8); }},
      {"gPolygon 3 10", true, [](Backend& b) { b.gPolygon(gPen, std::vector<double>(10, 1.0)); }},
      {"gMarker 3 5 6 2", true, [](Backend& b) { b.gMarker(gPen, 5, 6, 2); }},
      {"gPoint 3 5 6", true, [](Backend& b) { b.gPoint(gPen, 5, 6); }},
      {"saveImage BMP", true, [](Backend& b) {
         // Collects whatever the module writes so the bytes can be compared with the "BM" the
         // module sends.
         struct Bytes final : kit::core::ByteSink {
           std::string got;
           bool write(const char* data, std::size_t n) override { return got.append(data, n), true; }
         } out;
         EXPECT_TRUE(b.saveImage("BMP", out));
         EXPECT_EQ(out.got, "BM") << "the module writes into the file the kit gave";
       }},
      {"grabPixels", true, [](Backend& b) { EXPECT_EQ(b.grabPixels(), (std::vector<unsigned>{7, 8})); }},
      {"hcDialog", true, [](Backend& b) {
         kit::HardcopyOptions o;
         o.landscape = false;
         EXPECT_TRUE(b.hcDialog(o));
         EXPECT_TRUE(o.landscape) << "the options the module chose";
       }},
      {"hcBegin landscape", true, [](Backend& b) {
         kit::HardcopyOptions o;
         o.landscape = true;
         EXPECT_TRUE(b.hcBegin(o));
       }},
      {"hcEndPage", true, [](Backend& b) { b.hcEndPage(); }},
      {"hcFinish", true, [](Backend& b) { EXPECT_TRUE(b.hcFinish()); }},
      {"hcInfo 1", true, [](Backend& b) { EXPECT_EQ(b.hcInfo(kit::HardcopyOptions{}, 1), 129); }},
  };
}

// A null-terminated argv whose argv[0] is "tilk"; it is global so the loader can keep pointers
// into it.
char gArg0[] = "tilk";
char* gArgv[] = {gArg0, nullptr};

// Once the module is loaded, each call reaches it once, with its values, and its answer comes back.
TEST(QtLoadForwarding, EveryCallReachesTheLoadedModule) {
  // Starts shown and then forces the load with windowInfo(0). Because the log is cleared before
  // each call, the init and windowInfo lines left from loading do not count.
  Loader loader;
  loader.init(1, gArgv, false);
  loader.windowInfo(0);
  ASSERT_TRUE(loader.loaded());
  for (const Call& c : allCalls()) {
    SCOPED_TRACE(c.seen);
    loader.module.calls.clear();
    c.make(loader);
    EXPECT_EQ(loader.module.calls, std::vector<std::string>{c.seen});
  }
  EXPECT_EQ(loader.loads, 1);
}

// Before the module is loaded, a call that needs the window system loads it (the start handed on
// first) and then reaches it; the others reach nothing and leave the module unloaded.
TEST(QtLoadForwarding, OnlyTheCallsThatNeedTheWindowSystemLoadTheModule) {
  // A fresh loader for each call, so every case begins with the module unloaded.
  for (const Call& c : allCalls()) {
    SCOPED_TRACE(c.seen);
    Loader loader;
    loader.init(1, gArgv, true);
    c.make(loader);
    EXPECT_EQ(loader.loaded(), c.loads);
    // A loading call has to hand on the stored start first, so init comes before the call in the
    // log.
    if (c.loads) EXPECT_EQ(loader.module.calls, (std::vector<std::string>{"init 1 tilk hidden", c.seen}));
    else EXPECT_TRUE(loader.module.calls.empty());
  }
}

// The start, a hidden root window, whether windows can be shown and input without waiting are
// answered without the module.
TEST(QtLoadForwarding, AHiddenStartNeedsNoModule) {
  // Hidden start, a hidden root window, a cursor change and input without waiting: none of these
  // may load the module.
  Loader loader;
  loader.init(1, gArgv, true);
  kit::RootWindowSpec hidden;
  hidden.style = kit::StyleHidden;
  loader.openRoot(hidden);
  loader.cursor(1);
  loader.processInput(false, 0);
  // Whether windows can be shown comes from the environment, the module never being asked.
  std::vector<std::pair<const char*, std::string>> kept;
  // Saves each display variable and clears it. An unset variable is recorded with a null name, so
  // it is not restored later and stays unset.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* v = std::getenv(name);
    kept.emplace_back(v ? name : nullptr, v ? v : "");
    ::unsetenv(name);
  }
  const struct {
    const char* platform;
    bool shows;
  } platforms[] = {{nullptr, false}, {"offscreen", false}, {"minimal", false}, {"xcb", true}};
  for (const auto& p : platforms) {
    if (p.platform) ::setenv("QT_QPA_PLATFORM", p.platform, 1);
    EXPECT_EQ(loader.canShow(), p.shows) << (p.platform ? p.platform : "no platform");
  }
  ::setenv("DISPLAY", ":5", 1);
  EXPECT_TRUE(loader.canShow()) << "a display";
  ::unsetenv("DISPLAY");
  ::unsetenv("QT_QPA_PLATFORM");
  // Restores only the variables that were set to begin with, each to its saved value.
  for (const auto& [name, value] : kept)
    if (name) ::setenv(name, value.c_str(), 1);
  // After all the environment checks, the module must still be unloaded and must never have been
  // called.
  EXPECT_FALSE(loader.loaded());
  EXPECT_TRUE(loader.module.calls.empty());
}

}  // namespace
