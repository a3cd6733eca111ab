// The tablet queue: tablet packets that reach the program through the kit (the playback line
// `tablet X Y [STATUS]`). A real tablet is read by the program's own device layer instead.
#pragma once
#include <cstdint>

namespace kit {

struct TabletInput {
  std::uint32_t status = 0;  // the raw status word
  std::uint16_t x = 0, y = 0;  // tablet counts
};

// Moves up to `capacity` waiting packets to `out`, oldest first, and returns how many; never
// waits.
int takeTablet(TabletInput* out, int capacity);

}  // namespace kit
