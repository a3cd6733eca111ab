// kit_record: the kit without any window. Dialogs, menus and boxes keep their state in the shared
// core; drawing calls are kept as text lines; the log is kept in memory.
#include <charconv>
#include <cstdio>
#include <sstream>

#include "kit/core/core.h"
#include "kit/record.h"
#include "kit/window.h"

namespace kit::core {
namespace {

// Formats like printf's %.6g: at most six significant digits and no trailing zeros, so 10.0 gives
// "10", 0.1234567 gives "0.123457" and 1234567.0 gives "1.23457e+06". The 32-byte buffer holds any
// such result.
std::string num(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
  return std::string(buf, r.ptr);
}

// Backend for kit_record. It keeps one thing of its own, the text lines of the drawing calls;
// everything else a window would show stays in the core State.
class RecordBackend : public Backend {
 public:
  // Read through kit::record::drawing() and emptied only by resetDrawing().
  std::vector<std::string> drawing;
  void init(int, char**, bool) override {}
  bool canShow() override { return true; }
  void shutdown() override {}
  // No window: the menu, the status bar, the toolbar and the dialogs live in the kit's state only.
  void openRoot(const RootWindowSpec&) override {}
  void rootTitle(const std::string&) override {}
  void statusParts(const std::vector<int>&, const std::vector<std::string>&) override {}
  void statusText(int, const std::string&) override {}
  void menuRebuild() override {}
  void menuItemChanged(int) override {}
  void menuItemDeleted(int) override {}
  void toolButtonChanged(int) override {}
  void toolbar(const ToolbarRes*) override {}
  void popupMenu(const MenuRes&, int, int) override {}
  void closeChild(int) override {}
  void cursor(int) override {}
  void beep() override {}
  void dialogShow(DialogState&, int, int) override {}
  void dialogHide(DialogState&) override {}
  void dialogDestroy(DialogState&) override {}
  void fieldUpdated(DialogState&, FieldState&) override {}
  void dialogFocus(DialogState&, int) override {}
  void dialogTitle(DialogState&) override {}
  // Boxes and file choices are answered by the playback before they reach a backend.
  int messageBox(int, int, const std::string&, const std::string&, int def) override { return def; }
  bool selectFile(int, std::string&, const std::string&, const std::string&) override { return false; }
  bool screenshot(const std::string&) override { return false; }
  bool hcDialog(HardcopyOptions&) override { return true; }
  // Fixed sizes stand in for a screen. The left and top edges are those the program gave the root
  // window, or 100 while they are -1 ("let the kit choose"). An unknown code gives 0.
  int windowInfo(int code) override {
    switch (code) {
      case InfoAreaWidth: return 800;
      case InfoAreaHeight: return 600;
      case InfoLeft: return state().root.x >= 0 ? state().root.x : 100;
      case InfoTop: return state().root.y >= 0 ? state().root.y : 100;
      case InfoWidth: return 800;
      case InfoHeight: return 680;
      case InfoScreenWidth: return 1920;
      case InfoScreenHeight: return 1080;
    }
    return 0;
  }
  // Only checks that the file opens for reading. Each success returns the next number, 1, 2, 3 and
  // so on; the counter is not cleared by reset(), so handles keep rising across tests.
  int textViewer(const std::string& path, const std::string&, int) override {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return 0;
    std::fclose(f);
    return ++children_;
  }
  bool helpPage(const std::string& path, const std::string&) override {
    // Drops the anchor before checking the file: "help/a.html#x" opens "help/a.html".
    std::string file = path.substr(0, path.find('#'));
    std::FILE* f = std::fopen(file.c_str(), "r");
    if (!f) return false;
    std::fclose(f);
    return true;
  }
  void processInput(bool, int) override {}
  // No screen: the drawing calls are kept as text at once, so showing them (at once or between
  // the items of a drawing) has nothing to do.
  void flush() override {}
  void flushSoon() override {}
  // 1100 by 850 while a hardcopy is active, 40 by 20 while drawing into a dialog field, else 800
  // by 600, the same as InfoAreaWidth and InfoAreaHeight.
  int surfaceWidth() override { return state().hcActive ? 1100 : state().surfaceField ? 40 : 800; }
  int surfaceHeight() override { return state().hcActive ? 850 : state().surfaceField ? 20 : 600; }
  void gSurface(DialogState* d, FieldState* f) override {
    // A non-null field needs a non-null dialog, since d->id is read.
    drawing.push_back(f ? "surface " + std::to_string(d->id) + " " + std::to_string(f->id) : "surface root");
  }
  // Writes a pen line only when it differs from the last one written. Three lines drawn with the
  // same red pen give "pen 255 0 0 1 0 normal" once, followed by three "line" entries.
  void pen(const PenState& p) {
    std::string s = "pen " + std::to_string(p.colour.r) + " " + std::to_string(p.colour.g) + " " +
                    std::to_string(p.colour.b) + " " + std::to_string(p.thickness) + " " + std::to_string(p.lineType) +
                    (p.mode == ModeXor ? " xor" : " normal");
    if (s != lastPen_) drawing.push_back(s);
    lastPen_ = s;
  }
  void gFill(const Rgb& c, double x0, double y0, double x1, double y1) override {
    // A fill uses no pen, so forgetting the last pen makes the figure after a fill state its pen
    // again.
    lastPen_.clear();
    drawing.push_back("fill " + std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " +
                      num(x0) + " " + num(y0) + " " + num(x1) + " " + num(y1));
  }
  void gLine(const PenState& p, double a, double b, double c, double d) override {
    pen(p);
    drawing.push_back("line " + num(a) + " " + num(b) + " " + num(c) + " " + num(d));
  }
  // One call, then its segments as separate lines would give them.
  void gLines(const PenState& p, const std::vector<double>& xy) override {
    pen(p);
    drawing.push_back("lines " + std::to_string(xy.size() / 4));
    for (std::size_t k = 0; k + 3 < xy.size(); k += 4)
      drawing.push_back("line " + num(xy[k]) + " " + num(xy[k + 1]) + " " + num(xy[k + 2]) + " " + num(xy[k + 3]));
  }
  void gPolyline(const PenState& p, const std::vector<double>& xy) override {
    pen(p);
    // Only the number of points is recorded, not their coordinates; 7 values give "polyline 3".
    drawing.push_back("polyline " + std::to_string(xy.size() / 2));
  }
  void gRect(const PenState& p, double a, double b, double c, double d) override {
    pen(p);
    // A solid fill is logged as "box", any other fill as "rectangle".
    drawing.push_back(std::string(p.fill == FillSolid ? "box " : "rectangle ") + num(a) + " " + num(b) + " " + num(c) +
                      " " + num(d));
  }
  void gEllipse(const PenState& p, double cx, double cy, double rx, double ry) override {
    pen(p);
    drawing.push_back("circle " + num(cx) + " " + num(cy) + " " + num(rx) + " " + num(ry));
  }
  void gPolygon(const PenState& p, const std::vector<double>& xy) override {
    pen(p);
    drawing.push_back("polygon " + std::to_string(xy.size() / 2));
  }
  void gMarker(const PenState& p, double x, double y, int shape) override {
    pen(p);
    drawing.push_back("marker " + std::to_string(shape) + " " + num(x) + " " + num(y));
  }
  void gPoint(const PenState& p, double x, double y) override {
    pen(p);
    drawing.push_back("point " + num(x) + " " + num(y));
  }
  bool saveImage(const std::string&, ByteSink&) override { return true; }  // an empty file: no pixels here
  std::vector<unsigned> grabPixels() override { return {}; }
  bool hcBegin(const HardcopyOptions&) override {
    drawing.push_back("hardcopy begin");
    return true;
  }
  void hcEndPage() override { drawing.push_back("hardcopy page"); }
  bool hcFinish() override {
    drawing.push_back("hardcopy finish");
    return true;
  }
  int hcInfo(const HardcopyOptions& o, int code) override {
    // Page size in points, 612 by 792 upright. The aspect is width over height in hundredths,
    // truncated: 61200 / 792 gives 77 upright, and landscape gives 129. Unknown codes give 0.
    int w = o.landscape ? 792 : 612, h = o.landscape ? 612 : 792;
    if (code == HcAspect) return w * 100 / h;
    if (code == HcPageWidth) return w;
    if (code == HcPageHeight) return h;
    return 0;
  }
  // Forgetting the last pen as well makes the first figure afterwards log its pen.
  void resetDrawing() {
    drawing.clear();
    lastPen_.clear();
  }

 private:
  int children_ = 0;
  std::string lastPen_;
};

// Created at its first call and kept for the rest of the process.
RecordBackend& rec() {
  static RecordBackend b;
  return b;
}

// Starts from the core's reset state, then marks the run as recording and playback-driven with the
// root window open, shown and started. Tests can then call kit functions without kit::start() or
// openRootWindow().
void freshState() {
  resetState();
  State& s = state();
  s.recording = true;
  s.playback = true;
  s.rootOpen = true;
  s.rootHidden = false;
  s.started = true;
}

// The recording state is set up before main, so kit::start() and the tests find it in place.
const bool initialised = (freshState(), true);

// Only reads initialised, so each entry point below is tied to the setup above.
void ensureInit() { (void)initialised; }

}  // namespace

Backend& backend() {
  ensureInit();
  return rec();
}

}  // namespace kit::core

namespace kit {

// No window system module: nothing is ever shown.
std::string windowModule() { return ""; }

}  // namespace kit

namespace kit::record {

// The handle counter of text viewers is kept, as noted at textViewer.
void reset() {
  core::ensureInit();
  core::freshState();
  core::rec().resetDrawing();
}

void playback(std::string_view script) {
  core::ensureInit();
  // The parsed lines go after any lines not yet used, so scripts given in several calls play in
  // order.
  for (auto& l : core::parsePlayback(std::string(script), "playback")) core::state().lines.push_back(std::move(l));
}

const std::vector<std::string>& log() {
  core::ensureInit();
  return core::state().logLines;
}

std::vector<std::string> takeLog() {
  core::ensureInit();
  std::vector<std::string> l;
  // Swapping hands over the lines without copying them and leaves the kit's log empty.
  l.swap(core::state().logLines);
  return l;
}

const std::vector<std::string>& drawing() {
  core::ensureInit();
  return core::rec().drawing;
}

// Also forgets the last pen, so the next figure logs its pen line again.
void clearDrawing() { core::rec().resetDrawing(); }

void setRootHidden(bool hidden) {
  core::ensureInit();
  core::state().rootHidden = hidden;
}

int pendingPlayback() {
  core::ensureInit();
  // Counts the parsed playback lines still queued in the kit's state.
  return static_cast<int>(core::state().lines.size());
}

}  // namespace kit::record
