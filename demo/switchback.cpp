// The road for switchbacks on the demo's "Pit design test" map: an open polyline whose long
// straight segment (60 long, from grid point (560, 470) to (620, 470)) is met by the segment
// before it at 60 degrees and by the one after it at 120 degrees (both 40 long), followed by
// two segments of which the second runs straight on from the first. The turn about the first
// point of the long segment stays clear of the map's other lines and labels.
#include <filesystem>
#include <string>

#include "common/mapcatalog.h"
#include "common/mapcoord.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "demo/demo.h"
#include "runtime/units.h"

void demo::writeSwitchbackRoad(const std::string& folder) {
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  common::VKRPROJN();
  common::LoadMapList();
  const common::MapList& maps = common::gMapList;  // titles upper case, sorted
  int map = 0;
  for (int i = 1; i <= maps.MapCount; ++i)
    if (maps.MapTitles[std::size_t(i)] == "PIT DESIGN TEST") map = maps.MapOrder[std::size_t(i)];
  auto& t = common::gTraceBuffer;
  if (map > 0) {
    t.OpenSlot = 1;
    t.ReadSlot = t.WriteSlot = 1;
    t.SlotMapType[1] = 1;
    if (common::OPNFIL(common::MapFileStem(map), 0, "TR") == 0) {
      // Block-grid points (u, v), turned into the map by the project rotation.
      const double grid[][2] = {{540, 435.359}, {560, 470}, {620, 470}, {600, 435.359}, {680, 435.359}, {760, 435.359}};
      const auto& p = common::gProjectParams;
      t.TraceName = "1190";
      t.TraceType = t.TraceName2 = t.TraceAttr3 = t.TraceAttr4 = common::kDeletedName;
      t.KeepAttrs = 1;
      t.TraceNpt = int(std::size(grid));
      for (int i = 1; i <= t.TraceNpt; ++i) {
        double x = grid[i - 1][0], y = grid[i - 1][1], z = 0;
        common::LocalToGlobal(p.ProjX0, p.ProjY0, 0, p.ProjRotation, x, y, z);
        t.TraceX[std::size_t(i)] = common::XLOCAL(x, 1);
        t.TraceY[std::size_t(i)] = common::YLOCAL(y, 1);
      }
      t.SlotRec[1] = t.SlotCount[1] + 1;
      common::WriteTrace();
      t.KeepAttrs = 0;
      common::CloseSlot(1);
    }
  }
  rt::closeAllUnits();
  std::filesystem::current_path(here);
}
