// The Qt kit's backend, loaded when the program first needs the window system.
//
// The Qt part of the kit (kit/qt/) is a shared module of its own, so that a program that shows
// no window (DELVOR's batch run) never loads Qt and the libraries Qt brings with it, nor opens
// a window system. Until the module is loaded, the calls that need no window system are
// answered by ForwardingBackend (forwarding.h); any other call loads the module here, which then
// takes over everything the program did so far (its root window, menu, status bar and toolbar)
// and every later call.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/core/core.h"
#include "kit/qtload/forwarding.h"

namespace kit::core {

namespace {

// The module's file: in lib/ beside the program's folder, else where the build made it.
std::vector<std::string> moduleCandidates() {
  std::vector<std::string> paths;
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string exe(self, std::size_t(n));
    const std::size_t slash = exe.rfind('/');
    if (slash != std::string::npos) paths.push_back(exe.substr(0, slash) + "/../lib/" VT_KIT_QT_NAME);
  }
  paths.push_back(VT_KIT_QT_BUILT);
  paths.push_back(VT_KIT_QT_NAME);  // the loader's own search path
  return paths;
}

class LazyBackend : public ForwardingBackend {
 private:
  // Loads the module and hands it what the program has done so far.
  Backend& real() override {
    if (real_) return *real_;
    std::string errors;
    for (const std::string& path : moduleCandidates()) {
      void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
      if (!handle) {
        errors += std::string("\n  ") + dlerror();
        continue;
      }
      using Factory = Backend* (*)();
      auto factory = reinterpret_cast<Factory>(dlsym(handle, "vt_kit_qt_backend"));
      if (factory) {
        real_ = factory();
        break;
      }
      errors += "\n  " + path + ": no kit entry";
    }
    if (!real_) {
      std::fprintf(stderr, "%s: cannot load the window system part of the kit (%s):%s\n", state().program.c_str(),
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
};

}  // namespace

Backend& backend() {
  static LazyBackend b;
  return b;
}

}  // namespace kit::core

// Leak checking (sanitizer builds): the font configuration library keeps its caches to the end of
// the process on purpose.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
