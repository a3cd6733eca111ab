// A tiny program on the Qt kit for the end-to-end playback tests: prints every event it takes.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/dialog.h"
#include "kit/events.h"
#include "kit/graphics.h"
#include "kit/msgbox.h"
#include "kit/os.h"
#include "kit/resources.h"
#include "kit/window.h"

int main(int argc, char** argv) {
  kit::start(argc, argv, "probe");
  kit::addResources(R"(
dialog 700 "Probe"
  row
    label 1002 "Name"
    edit 1001
  end
  check 1003 "Flag"
  row
    label 1005 "Scale"
    real 1004 width=8
  end
  range 1004 0.5 1000.5
  set 1004 1
  row
    button 1 "OK" default
    button 2 "Cancel"
  end
end
menu 30001
  popup "File"
    item 40001 "Ask"
    item 40002 "Choose"
    item 40003 "Dialog"
    item 40004 "Start"
    item 40005 "Number"
  end
end
accelerators 30001
  F10 40027
  Ctrl+P 40070
  F9 40004
end
)");
  kit::RootWindowSpec spec;
  spec.menu = 30001;
  spec.width = 400;
  spec.height = 300;
  if (argc > 1 && std::string(argv[1]) == "HIDDEN") spec.style |= kit::StyleHidden;
  kit::openRootWindow(spec);
  kit::loadAccelerators(30001);
  kit::setStatusParts({3, 1});
  kit::setUserUnits(0, 100, 0, 100);
  kit::setColour(0, 0, 255);
  kit::setFillStyle(kit::FillSolid);
  kit::rectangle(10, 10, 90, 90);
  kit::Event e;
  // DRAW N: a long drawing of N items, one between two polls as the programs draw, red squares
  // row by row; every event taken during it is printed with the number of items drawn before it.
  const bool drawing = argc > 2 && std::string(argv[1]) == "DRAW";
  if (drawing) {
    const int n = std::atoi(argv[2]);
    kit::setColour(255, 0, 0);
    for (int i = 0; i < n;) {
      if (kit::nextEvent(e)) {
        std::printf("event %d %d %d %.1f %.1f at item %d\n", e.kind, e.value1, e.value2, e.ux, e.uy, i);
        continue;
      }
      const double x = 2 + (i % 240) * 0.4, y = 2 + (i / 240 % 240) * 0.4;
      kit::rectangle(x, y, x + 0.2, y + 0.2);
      ++i;
    }
    std::printf("drawn %d\n", n);
  }
  for (;;) {
    kit::waitEvent(e);
    std::printf("event %d %d %d %.1f %.1f\n", e.kind, e.value1, e.value2, e.ux, e.uy);
    if (e.kind == kit::CloseRequest) {
      if (drawing) kit::saveImage("area.png");  // everything drawn, to compare with the shot
      break;
    }
    if (e.kind == kit::Command && e.value1 == 40001)
      std::printf("answer %d\n", kit::messageBox(kit::BoxYesNoCancel, kit::IconQuestion, "Go on?\rReally?", "Probe", 2));
    if (e.kind == kit::Command && e.value1 == 40002) {
      std::string path = "PLOT.PNG";
      bool ok = kit::selectFile(kit::FileSave, path, "PNG File (*.PNG)|*.PNG|", "Pick");
      std::printf("file %s\n", ok ? path.c_str() : "(cancelled)");
    }
    if (e.kind == kit::Command && e.value1 == 40003) {
      kit::loadDialog(700);
      kit::showDialog(kit::ShowModal);
      std::printf("dialog %d %s %d %.2f\n", kit::dialogInfo(kit::InfoExitButton), kit::getText(1001).c_str(),
                  kit::getCheck(1003), kit::getReal(1004));
      kit::unloadDialog(700);
    }
    if (e.kind == kit::Command && e.value1 == 40005) {
      // The dialog modeless, up to its first push button: the button, the scale's text and value,
      // and the field that had the focus before the button.
      kit::loadDialog(700);
      kit::showDialog(kit::ShowModeless);
      kit::Event b;
      do kit::waitEvent(b);
      while (b.kind != kit::PushButton);
      double v = -1;
      const bool read = kit::getReal(1004, v);
      std::printf("number %d [%s] %s %d\n", b.value1, kit::getText(1004).c_str(), read ? std::to_string(v).c_str() : "-",
                  b.value2);
      kit::unloadDialog(700);
    }
    if (e.kind == kit::Command && e.value1 == 40004) kit::startProgram("/bin/true", {"a", "b c"});
    if (e.kind == kit::KeyPress && e.value1 == kit::key::F1 + 2) kit::setMenuItemEnabled(40004, false);
    if (e.kind == kit::KeyPress && e.value1 == kit::key::F1 + 1) {
      kit::setStatusText(1, "hello");
      kit::beep("ON");
      kit::beep();
    }
    std::fflush(stdout);
  }
  return kit::finish(0);
}
