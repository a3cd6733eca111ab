// TILK: opens its root window and runs until the window is closed.
#include "kit/events.h"
#include "kit/window.h"

int main(int argc, char** argv) {
  kit::start(argc, argv, "tilk");
  kit::RootWindowSpec spec;
  spec.style = kit::StyleCaption | kit::StyleMinimise | kit::StyleMaximise | kit::StyleStatusBar;
  spec.title = "TILK";
  kit::openRootWindow(spec);
  kit::Event e;
  do {
    kit::waitEvent(e);
  } while (e.kind != kit::CloseRequest);
  return kit::finish(0);
}
