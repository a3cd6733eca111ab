// The loader's side of the kit's backend: every call goes to the Qt module, which real() loads.
//
// Until the module is loaded, the calls that need no window system are answered here: the
// start, whether windows can be shown, a hidden root window, its title, the cursor, showing and
// input with nothing on the screen, and the end. Any other call loads the module. Backend's calls
// are all pure, so a call added there and not here does not compile.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/core/core.h"

namespace kit::core {

class ForwardingBackend : public Backend {
 public:
  void init(int argc, char** argv, bool hidden) override {
    argc_ = argc;
    argv_ = argv;
    hidden_ = hidden;
    started_ = true;
  }
  // A display, or a platform that shows windows somewhere (offscreen and minimal show them to
  // no one).
  bool canShow() override {
    if (hasEnv("DISPLAY") || hasEnv("WAYLAND_DISPLAY")) return true;
    if (!hasEnv("QT_QPA_PLATFORM")) return false;
    const std::string platform = std::getenv("QT_QPA_PLATFORM");
    return platform.rfind("offscreen", 0) != 0 && platform.rfind("minimal", 0) != 0;
  }
  void shutdown() override {
    if (real_) real_->shutdown();
  }
  void openRoot(const RootWindowSpec& spec) override {
    if (real_ || !(spec.style & StyleHidden)) {
      real().openRoot(spec);
    } else {
      rootKept_ = true;
    }
  }
  // While nothing is on the screen the window's contents are kept in the kit's state only; the
  // module shows them from there when it is loaded.
  void rootTitle(const std::string& t) override {
    if (real_) real_->rootTitle(t);
  }
  void statusParts(const std::vector<int>& w, const std::vector<std::string>& longest) override {
    if (real_) real_->statusParts(w, longest);
  }
  void statusText(int part, const std::string& t) override {
    if (real_) real_->statusText(part, t);
  }
  int windowInfo(int code) override { return real().windowInfo(code); }
  void menuRebuild() override {
    if (real_) real_->menuRebuild();
  }
  void menuItemChanged(int id) override {
    if (real_) real_->menuItemChanged(id);
  }
  void menuItemDeleted(int id) override {
    if (real_) real_->menuItemDeleted(id);
  }
  void toolButtonChanged(int id) override {
    if (real_) real_->toolButtonChanged(id);
  }
  void toolbar(const ToolbarRes* t) override {
    if (real_) real_->toolbar(t);
  }
  void popupMenu(const MenuRes& m, int x, int y) override { real().popupMenu(m, x, y); }
  int textViewer(const std::string& path, const std::string& title, int pointSize) override {
    return real().textViewer(path, title, pointSize);
  }
  bool helpPage(const std::string& path, const std::string& title) override { return real().helpPage(path, title); }
  void closeChild(int id) override {
    if (real_) real_->closeChild(id);
  }
  void cursor(int shape) override {
    cursor_ = shape;
    if (real_) real_->cursor(shape);
  }
  void beep() override { real().beep(); }
  void dialogShow(DialogState& d, int x, int y) override { real().dialogShow(d, x, y); }
  // A dialog that was never shown has no window to change.
  void dialogHide(DialogState& d) override {
    if (real_) real_->dialogHide(d);
  }
  void dialogDestroy(DialogState& d) override {
    if (real_) real_->dialogDestroy(d);
  }
  void fieldUpdated(DialogState& d, FieldState& f) override {
    if (real_) real_->fieldUpdated(d, f);
  }
  void dialogFocus(DialogState& d, int id) override {
    if (real_) real_->dialogFocus(d, id);
  }
  void dialogTitle(DialogState& d) override {
    if (real_) real_->dialogTitle(d);
  }
  int messageBox(int b, int i, const std::string& t, const std::string& ti, int def) override {
    return real().messageBox(b, i, t, ti, def);
  }
  bool selectFile(int flags, std::string& path, const std::string& filter, const std::string& title) override {
    return real().selectFile(flags, path, filter, title);
  }
  // Without a window system no input comes and nothing is on the screen.
  void processInput(bool wait, int timeoutMs) override {
    if (real_ || wait) real().processInput(wait, timeoutMs);
  }
  void flush() override {
    if (real_) real_->flush();
  }
  void flushSoon() override {
    if (real_) real_->flushSoon();
  }
  bool screenshot(const std::string& path) override { return real().screenshot(path); }
  void gSurface(DialogState* d, FieldState* f) override { real().gSurface(d, f); }
  int surfaceWidth() override { return real().surfaceWidth(); }
  int surfaceHeight() override { return real().surfaceHeight(); }
  void gFill(const Rgb& c, double x0, double y0, double x1, double y1) override { real().gFill(c, x0, y0, x1, y1); }
  void gLine(const PenState& p, double x1, double y1, double x2, double y2) override { real().gLine(p, x1, y1, x2, y2); }
  void gLines(const PenState& p, const std::vector<double>& xyxy) override { real().gLines(p, xyxy); }
  void gPolyline(const PenState& p, const std::vector<double>& xy) override { real().gPolyline(p, xy); }
  void gRect(const PenState& p, double x0, double y0, double x1, double y1) override { real().gRect(p, x0, y0, x1, y1); }
  void gEllipse(const PenState& p, double cx, double cy, double rx, double ry) override {
    real().gEllipse(p, cx, cy, rx, ry);
  }
  void gPolygon(const PenState& p, const std::vector<double>& xy) override { real().gPolygon(p, xy); }
  void gMarker(const PenState& p, double x, double y, int shape) override { real().gMarker(p, x, y, shape); }
  void gPoint(const PenState& p, double x, double y) override { real().gPoint(p, x, y); }
  bool saveImage(const std::string& format, ByteSink& out) override { return real().saveImage(format, out); }
  std::vector<unsigned> grabPixels() override { return real().grabPixels(); }
  bool hcDialog(HardcopyOptions& o) override { return real().hcDialog(o); }
  bool hcBegin(const HardcopyOptions& o) override { return real().hcBegin(o); }
  void hcEndPage() override { real().hcEndPage(); }
  bool hcFinish() override { return real().hcFinish(); }
  int hcInfo(const HardcopyOptions& o, int code) override { return real().hcInfo(o, code); }

 protected:
  // The loaded module (loaded at the first call); it is handed what the program has done so far.
  virtual Backend& real() = 0;

  Backend* real_ = nullptr;  // the module, once loaded
  int argc_ = 0;
  char** argv_ = nullptr;
  bool hidden_ = true;
  bool started_ = false;
  bool rootKept_ = false;  // a hidden root window was opened before the module was loaded
  int cursor_ = -1;

 private:
  static bool hasEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  }
};

}  // namespace kit::core
