// The Qt kit started for a test program, and the events its windows have for the program.
#pragma once
#include <QApplication>
#include <vector>

#include "kit/events.h"
#include "kit/window.h"

namespace kit_test {

inline void startKit() {
  static char arg0[] = "test";
  static char* argv[] = {arg0, nullptr};
  kit::start(1, argv, "test");
}

// The events the windows have for the program now, after the window system has had its turn.
inline std::vector<kit::Event> pendingEvents() {
  std::vector<kit::Event> out;
  kit::Event e;
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    while (kit::nextEvent(e)) out.push_back(e);
  }
  return out;
}

}  // namespace kit_test
