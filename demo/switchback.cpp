// The road for switchbacks on the demo's "Pit design test" map: an open polyline whose long
// straight segment (60 long, from grid point (560, 470) to (620, 470)) is met by the segment
// before it at 60 degrees and by the one after it at 120 degrees (both 40 long), followed by
// two segments of which the second runs straight on from the first. The turn about the first
// point of the long segment stays clear of the map's other lines and labels.
#include <string>

#include "common/mapcatalog.h"
#include "common/tracefile.h"
#include "demo/demo.h"
#include "demo/planmap.h"

void demo::writeSwitchbackRoad(const std::string& folder) {
  demo::inPlanMaps(folder, [] {
    const common::MapList& maps = common::gMapList;  // titles upper case, sorted
    int map = 0;
    for (int i = 1; i <= maps.MapCount; ++i)
      if (maps.MapTitles[std::size_t(i)] == "PIT DESIGN TEST") map = maps.MapOrder[std::size_t(i)];
    if (map > 0 && demo::openMapPair(map, 0) == 0) {
      // Block-grid points (u, v), turned into the map by the project rotation.
      demo::appendTrace("1190", {{540, 435.359}, {560, 470}, {620, 470}, {600, 435.359}, {680, 435.359}, {760, 435.359}});
      common::gTraceBuffer.KeepAttrs = 0;
      common::CloseSlot(1);
    }
  });
}
