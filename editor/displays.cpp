#include "editor/displays.h"

namespace editor {

void OpenDxfMap() {}
void BlockGradeOpen() {}

}  // namespace editor
