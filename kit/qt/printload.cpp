// Loads the print and SVG devices' module (lib/libvt_kit_qtprint.so) the first time they are
// needed.
#include <dlfcn.h>

#include <string>

#include "kit/msgbox.h"
#include "kit/qt/printdevices.h"
#include "kit/qtload/modules.h"

namespace kit::qt {

PrintDevices* printDevices(bool quiet) {
  // Only a module that loaded is kept here; a failure leaves it nullptr, so the next call tries to
  // load it again.
  static PrintDevices* devices = nullptr;
  if (devices) return devices;
  std::string why;
  if (const std::string path = core::soundModule(VT_KIT_QTPRINT_NAME, why); !path.empty()) {
    // RTLD_LOCAL keeps the module's symbols out of the global lookup, so its devices are reached
    // only through the entry found by dlsym.
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    using Entry = PrintDevices* (*)();
    auto entry = handle ? reinterpret_cast<Entry>(dlsym(handle, "vt_kit_qtprint_devices")) : nullptr;
    // The reason names the path when the library opened but has no entry, or is dlerror's message
    // when it did not open.
    if (entry) devices = entry();
    else why = handle ? path + ": no print entry" : dlerror();
  }
  // When `quiet` is set no box is shown, but the caller still gets nullptr.
  if (!devices && !quiet)
    messageBox(BoxOk, IconStop,
               "Nothing can be printed or written as SVG: the print part of the kit (" VT_KIT_QTPRINT_NAME
               ") could not be loaded.\r" + why,
               "Hardcopy");
  return devices;
}

}  // namespace kit::qt
