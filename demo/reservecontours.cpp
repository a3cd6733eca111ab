// The reserve contours of the demo's "Pit design test" map, laid out in block-grid coordinates
// (15 m sub-cells, 30 m blocks of a reserve grid aligned with the project): a square on sub-cell
// edges that are no block edges, an outer square with an island on block edges, two overlapping
// squares, three nested squares, an outer square with an island south of the project origin in
// map coordinates, and an island named 0.01 below a bench boundary inside a square of that
// bench. The map's "TOPOLINE" already crosses the area.
#include <vector>

#include "common/mapcatalog.h"
#include "common/tracefile.h"
#include "demo/demo.h"
#include "demo/planmap.h"

namespace {

struct Square {
  const char* name;
  double u0, v0, u1, v1;
};

constexpr Square kSquares[] = {
    {"1160", 1035, 375, 1125, 465},                                 // on sub-cell edges
    {"1175", 1050, 510, 1170, 630}, {"1175", 1080, 540, 1140, 600},  // outer and island
    {"1190", 630, 0, 720, 60},      {"1190", 690, 30, 780, 90},      // overlapping
    {"1130", 1080, 90, 1200, 210},  {"1130", 1110, 120, 1170, 180}, {"1130", 1125, 135, 1155, 165},  // nested
    {"1205", 420, 0, 600, 90},      {"1205", 480, 30, 540, 60},      // island at negative map y
    {"1145", 150, 405, 240, 495},   {"1144.99", 180, 420, 210, 480},  // island just below 1145
};

void appendSquare(const Square& s) {
  demo::appendTrace(s.name, {{s.u0, s.v0}, {s.u1, s.v0}, {s.u1, s.v1}, {s.u0, s.v1}, {s.u0, s.v0}});
}

}  // namespace

void demo::writeReserveContours(const std::string& folder) {
  demo::inPlanMaps(folder, [] {
    int map = 0;
    common::MapNamesFile(3);
    for (int m = 1; m <= common::gMapList.MapCount && map == 0; ++m) {
      common::gMapRecordBuffer.MapRecNo = m;
      if (common::MapNamesFile(1) == common::kMapOk && common::gMapRecordBuffer.MapTitle.trimmed() == "Pit design test")
        map = m;
    }
    common::MapNamesFile(6);
    if (map > 0) {
      demo::openMapPair(map, 0);
      for (const Square& s : kSquares) appendSquare(s);
      common::CloseSlot(1);
    }
  });
}
