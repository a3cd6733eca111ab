// Trace names read as elevations. A contour or bench line is named by its elevation, and each
// reader below takes the name as the files and messages of its callers have always taken it:
//
// - ElevFromName (the first traces of a new map, copied from the topography map): the first
//   eight characters only, read free-format, so that "1250 TOP" is 1250 and what follows the
//   eighth character never counts; a shorter name without a point gets one, in the name too.
// - NameElevation (Extend's snap to the line at an elevation, Rename's second name of a ramp):
//   the whole sixteen characters read with the format (F16.0), blanks inside the number ignored,
//   so that "12 50" is 1250 and a blank name is 0.
// - BenchElevation (the pit engine: its benches, grids, reserves and volumes): common::TextToReal
//   alone, a number with nothing but blanks around it; any other name is no bench of the
//   expansion.
#pragma once
#include "runtime/text.h"

namespace common {

// 0 and the elevation, or 1 when the name holds no number. A name without a point in its first
// eight characters is rewritten with one.
int ElevFromName(rt::Text<16>& name, float& elevation);

// The name read with the format (F16.0); false when that read fails or gives no finite value.
bool NameElevation(const rt::Text<16>& name, float& elevation);

// The name as a plain number; false (elevation unchanged) when it holds anything else or the
// number is not finite.
bool BenchElevation(const rt::Text<16>& name, float& elevation);

}  // namespace common
