#include "pitdesign/reportwindow.h"

#include "kit/events.h"
#include "kit/window.h"

namespace pitdesign {

void ShowReportWindow(std::string_view file, std::string_view title, int pointSize) {
  const int h = kit::openTextViewer(file, title, pointSize);
  if (h <= 0) return;
  kit::Event e;
  for (;;) {
    kit::waitEvent(e);
    if (e.window != h) continue;
    if (e.kind == kit::CloseRequest || (e.kind == kit::KeyPress && e.value1 == kit::key::Esc)) break;
  }
  kit::closeChildWindow(h);
}

}  // namespace pitdesign
