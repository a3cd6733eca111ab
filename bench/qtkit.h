// The Qt kit started for a benchmark as a program starts it: offscreen unless the platform is
// chosen already, its windows unseen (the benchmark looks at them itself), the program's
// compiled-in resources and a root window of 1024 x 768, shown as a program's is once it takes
// events.
#pragma once
#include <cstdlib>
#include <string>

#include "kit/events.h"
#include "kit/window.h"

namespace benchkit {

// Starts the kit once per program; true at the call that started it.
inline bool startQtKit(const char* program, const std::string& title = " ") {
  static bool started = false;
  if (started) return false;
  started = true;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("KIT_UNSEEN_WINDOWS", "1", 1);
  static char arg0[] = "bench";
  static char* argv[] = {arg0, nullptr};
  kit::start(1, argv, program);
  kit::RootWindowSpec spec;
  spec.width = 1024;
  spec.height = 768;
  spec.title = title;
  kit::openRootWindow(spec);
  kit::Event e;
  kit::nextEvent(e);
  return true;
}

}  // namespace benchkit
