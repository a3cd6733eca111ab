#include "editor/displays.h"

namespace editor {

void PlotReset() {}
void PlotRead(int) {}
void PlotFit() {}
void OpenDxfMap() {}
void BlockGradeOpen() {}
void ScanDesignSets() {}

}  // namespace editor
