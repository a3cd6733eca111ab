// The tablet source on the kit's tablet queue (kit/tablet.h).
#pragma once
#include "digitizer/driver.h"

namespace digitizer {

TabletSource& KitTabletSource();

}  // namespace digitizer
