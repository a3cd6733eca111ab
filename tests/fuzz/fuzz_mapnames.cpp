// The map names file "VK6X0000.NMS": every record read, then the sorted map list built; each map
// whose record reads gives its limits (a frame that would leave the single-precision map
// coordinates is refused by the read).
#include "common/mapcatalog.h"
#include "common/projectctl.h"
#include "fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::begin();
  fuzzing::writeFile("VK6X0000.NMS", data, size);
  common::gMapRecordBuffer = common::MapRecordBuffer{};
  common::gMapList = common::MapList{};
  common::gProjectParams = common::DefaultProjectParams();
  if (common::MapNamesFile(3) == common::kMapOk) {
    for (int rec = 1; rec <= common::kMaxMaps; ++rec) {
      common::gMapRecordBuffer.MapRecNo = rec;
      if (common::MapNamesFile(1) != common::kMapOk) break;
    }
    common::MapNamesFile(6);
  }
  common::LoadMapList();
  for (int map = 1; map <= common::gMapList.MapCount; ++map) {
    float xmin, ymin, xmax, ymax;
    if (!common::ReadMapRecord(map)) continue;
    const int type = common::gMapRecordBuffer.MapType;
    if (type >= 1 && type <= 6) common::MapExtents(xmin, ymin, xmax, ymax);
  }
  fuzzing::end();
  return 0;
}
