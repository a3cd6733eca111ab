// A trace file pair: the directory (TR1) and the block file (TR2) of one map, every entry read
// with its points and attribute fields. Input: two bytes giving the directory's length, the
// directory, then the block file.
#include "common/mapcoord.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::begin();
  std::string_view dir, blocks;
  fuzzing::split(data, size, dir, blocks);
  fuzzing::writeFile("VK6X0001.TR1", dir);
  fuzzing::writeFile("VK6X0001.TR2", blocks);
  common::gTraceBuffer = common::TraceBuffer{};
  common::gProjectParams = common::DefaultProjectParams();
  if (common::OPNFIL(rt::Text<16>("VK6X0001"), 0, rt::Text<2>("TR")) == 0) {
    common::TraceBuffer& b = common::gTraceBuffer;
    const int count = b.SlotCount[1];
    for (int rec = 1; rec <= count && rec <= 5000; ++rec) {
      b.ReadSlot = 1;
      b.SlotRec[1] = rec;
      float x0, x1, y0, y1;
      if (common::ReadTraceHead(x0, x1, y0, y1) != 0) continue;
      rt::Text<16> name;
      common::ReadTracePoints(name);
      for (int k = 1; k <= 4; ++k) {
        rt::Text<16> v;
        common::ReadTraceAttr(b.EntFirst, v, k);
      }
    }
    common::CloseSlot(1);
  }
  fuzzing::end();
  return 0;
}
