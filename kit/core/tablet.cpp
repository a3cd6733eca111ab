// The tablet queue, filled by playback.
#include "kit/tablet.h"

#include "kit/core/core.h"

namespace kit {

int takeTablet(TabletInput* out, int capacity) {
  core::State& s = core::state();
  int n = 0;
  while (n < capacity && !s.tablet.empty()) {
    out[n++] = s.tablet.front();
    s.tablet.pop_front();
  }
  return n;
}

}  // namespace kit
