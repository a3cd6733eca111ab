// First cut of the plot window: waits for the user to close it. The full window replaces this.
#include "viewer/plotwindow.h"

#include "kit/events.h"

namespace viewer {

void DISPLAYIT() {
  kit::Event e;
  for (;;) {
    kit::waitEvent(e);
    if (e.kind == kit::CloseRequest) return;
  }
}

}  // namespace viewer
