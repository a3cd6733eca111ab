// The Qt kit's backend, loaded when the program first needs the window system.
//
// The Qt part of the kit (kit/qt/) is a shared module of its own, so that a program that shows
// no window (DELVOR's batch run) never loads Qt and the libraries Qt brings with it, nor opens
// a window system. Until the module is loaded, the calls that need no window system are
// answered here: the start, whether windows can be shown, a hidden root window, its title, the
// cursor, showing and input with nothing on the screen, and the end. Any other call loads the
// module, which then takes over everything the program did so far (its root window, menu,
// status bar and toolbar) and every later call.
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kit/core/core.h"

namespace kit::core {

namespace {

bool hasEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// The module's file, in lib/ beside the program's folder (bin/ and lib/ of the build tree and of
// an installed copy alike). Only that one: a copy of the programs without its module must not
// take the module of another build.
std::string moduleBesideProgram() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  const std::string exe(self, std::size_t(n));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "" : exe.substr(0, slash) + "/../lib/" VT_KIT_QT_NAME;
}

// Reads n bytes at off; false when the file does not hold them.
bool readAt(int fd, void* to, std::size_t n, std::uint64_t off) {
  return pread(fd, to, n, off_t(off)) == ssize_t(n);
}

// True when [off, off + n) lies inside a file of `size` bytes.
bool inside(std::uint64_t off, std::uint64_t n, std::uint64_t size) { return off <= size && n <= size - off; }

// What keeps the file from being a whole shared object for this program ("" when nothing does):
// its ELF header, program headers, loaded segments and section table must lie inside the file
// and fit this machine. The loader maps the segments as the headers say; a module cut short
// would be mapped past its end, and the first touch of a missing page ends the program with a
// bus error instead of a message.
std::string moduleDamage(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat st {};
  std::string damage;
  Elf64_Ehdr eh{}, self{};
  const int me = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  const bool own = me >= 0 && readAt(me, &self, sizeof self, 0);
  if (me >= 0) close(me);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    damage = "not a file";
  } else if (!readAt(fd, &eh, sizeof eh, 0) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0) {
    damage = "not a shared object (" + std::to_string(st.st_size) + " bytes)";
  } else if (eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_type != ET_DYN ||
             (own && (eh.e_ident[EI_DATA] != self.e_ident[EI_DATA] || eh.e_machine != self.e_machine))) {
    damage = "a shared object for another machine";
  } else {
    const std::uint64_t size = std::uint64_t(st.st_size);
    bool whole = eh.e_phentsize == sizeof(Elf64_Phdr) && inside(eh.e_phoff, std::uint64_t(eh.e_phnum) * sizeof(Elf64_Phdr), size) &&
                 (eh.e_shnum == 0 || (eh.e_shentsize == sizeof(Elf64_Shdr) &&
                                      inside(eh.e_shoff, std::uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr), size)));
    for (int i = 0; whole && i < eh.e_phnum; ++i) {
      Elf64_Phdr ph{};
      whole = readAt(fd, &ph, sizeof ph, eh.e_phoff + std::uint64_t(i) * sizeof ph) &&
              (ph.p_type != PT_LOAD || inside(ph.p_offset, ph.p_filesz, size));
    }
    for (int i = 0; whole && i < eh.e_shnum; ++i) {
      Elf64_Shdr sh{};
      whole = readAt(fd, &sh, sizeof sh, eh.e_shoff + std::uint64_t(i) * sizeof sh) &&
              (sh.sh_type == SHT_NOBITS || inside(sh.sh_offset, sh.sh_size, size));
    }
    if (!whole) damage = "cut short or damaged (" + std::to_string(st.st_size) + " bytes)";
  }
  close(fd);
  return damage;
}

// The module to load, when it is there and whole; otherwise "" and why not in `why`.
std::string soundModule(std::string& why) {
  const std::string path = moduleBesideProgram();
  if (path.empty()) {
    why = "the program's own folder is not known";
    return "";
  }
  const std::string damage = moduleDamage(path);
  if (damage.empty()) return path;
  why = path + ": " + damage;
  return "";
}

class LazyBackend : public Backend {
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
  void statusParts(const std::vector<int>& w) override {
    if (real_) real_->statusParts(w);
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
  bool saveImage(const std::string& path) override { return real().saveImage(path); }
  std::vector<unsigned> grabPixels() override { return real().grabPixels(); }
  bool hcDialog(HardcopyOptions& o) override { return real().hcDialog(o); }
  bool hcBegin(const HardcopyOptions& o) override { return real().hcBegin(o); }
  void hcEndPage() override { real().hcEndPage(); }
  bool hcFinish() override { return real().hcFinish(); }
  int hcInfo(const HardcopyOptions& o, int code) override { return real().hcInfo(o, code); }

 private:
  // Loads the module and hands it what the program has done so far.
  Backend& real() {
    if (real_) return *real_;
    std::string errors;
    if (const std::string path = soundModule(errors); !path.empty()) {
      void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
      using Factory = Backend* (*)();
      auto factory = handle ? reinterpret_cast<Factory>(dlsym(handle, "vt_kit_qt_backend")) : nullptr;
      if (factory) real_ = factory();
      else errors = handle ? path + ": no kit entry" : dlerror();
    }
    if (!real_) {
      std::fprintf(stderr, "%s: cannot load the window system part of the kit (%s):\n  %s\n", state().program.c_str(),
                   VT_KIT_QT_NAME, errors.c_str());
      std::fflush(nullptr);
      std::_Exit(2);
    }
    const State& s = state();
    if (started_) real_->init(argc_, argv_, hidden_);
    // A hidden root window opened before is opened now, as the program has set it up since.
    if (rootKept_) {
      RootWindowSpec spec = s.root;
      spec.title = s.title;
      real_->openRoot(spec);
      if (s.menuId) real_->menuRebuild();
      if (!s.statusWidths.empty()) real_->statusParts(s.statusWidths);
      if (s.toolbarId) {
        const auto& tbs = programResources().toolbars;
        const auto it = tbs.find(s.toolbarId);
        if (it != tbs.end()) real_->toolbar(&it->second);
      }
    }
    if (cursor_ >= 0) real_->cursor(cursor_);
    return *real_;
  }

  Backend* real_ = nullptr;
  int argc_ = 0;
  char** argv_ = nullptr;
  bool hidden_ = true;
  bool started_ = false;
  bool rootKept_ = false;  // a hidden root window was opened before the module was loaded
  int cursor_ = -1;
};

}  // namespace

Backend& backend() {
  static LazyBackend b;
  return b;
}

}  // namespace kit::core

namespace kit {

std::string windowModule() {
  std::string why;
  const std::string path = core::soundModule(why);
  return path.empty() ? "none (" + why + ")" : path;
}

}  // namespace kit

// Leak checking (sanitizer builds): the font configuration library keeps its caches to the end of
// the process on purpose.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
