// The source used when no tablet device is named: the kit's tablet queue, which playback fills.
#include "digitizer/kitsource.h"

#include "kit/tablet.h"

namespace digitizer {

namespace {

class KitSource : public TabletSource {
 public:
  bool open(int& error) override {
    error = 0;
    return true;
  }
  int start() override { return 0; }
  int read(TabletPacket* queue, int capacity, int& count) override {
    kit::TabletInput in[kTabletQueueSize];
    count = kit::takeTablet(in, capacity < kTabletQueueSize ? capacity : kTabletQueueSize);
    for (int i = 0; i < count; ++i) queue[i] = TabletPacket{in[i].status, in[i].x, in[i].y};
    return 0;
  }
  std::string errorText(int) override { return "unknown tablet error"; }
  void close() override {}
};

}  // namespace

TabletSource& KitTabletSource() {
  static KitSource source;
  return source;
}

}  // namespace digitizer
