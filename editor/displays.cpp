#include "editor/displays.h"

namespace editor {

void PlotReset() {}
void PlotListsEmpty() {}
void PlotRead(int) {}
void PlotFit() {}
void OpenDxfMap() {}
void BlockGradeOpen() {}

}  // namespace editor
