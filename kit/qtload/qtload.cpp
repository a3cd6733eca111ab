// The Qt kit's backend, loaded when the program first needs the window system.
//
// The Qt part of the kit (kit/qt/) is a shared module of its own, so that a program that shows
// no window (DELVOR's batch run) never loads Qt and the libraries Qt brings with it, nor opens
// a window system. Until the module is loaded, the calls that need no window system are
// answered by ForwardingBackend (forwarding.h); any other call loads the module here, which then
// takes over everything the program did so far (its root window, menu, status bar and toolbar)
// and every later call.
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
#include "kit/qtload/forwarding.h"
#include "kit/qtload/modules.h"

namespace kit::core {

namespace {

// A module's file, in lib/ beside the program's folder (bin/ and lib/ of the build tree and of
// an installed copy alike). Only that one: a copy of the programs without its module must not
// take the module of another build.
std::string moduleBesideProgram(const char* name) {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  const std::string exe(self, std::size_t(n));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "" : exe.substr(0, slash) + "/../lib/" + name;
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

}  // namespace

std::string soundModule(const char* name, std::string& why) {
  const std::string path = moduleBesideProgram(name);
  if (path.empty()) {
    why = "the program's own folder is not known";
    return "";
  }
  const std::string damage = moduleDamage(path);
  if (damage.empty()) return path;
  why = path + ": " + damage;
  return "";
}

namespace {

class LazyBackend : public ForwardingBackend {
 private:
  // Loads the module and hands it what the program has done so far.
  Backend& real() override {
    if (real_) return *real_;
    std::string errors;
    if (const std::string path = soundModule(VT_KIT_QT_NAME, errors); !path.empty()) {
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
      if (!s.statusWidths.empty()) real_->statusParts(s.statusWidths, s.statusLongest);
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

namespace kit {

std::string windowModule() {
  std::string why;
  const std::string path = core::soundModule(VT_KIT_QT_NAME, why);
  return path.empty() ? "none (" + why + ")" : path;
}

}  // namespace kit

// Leak checking (sanitizer builds): the font configuration library keeps its caches to the end of
// the process on purpose.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
