#include "editor/displays.h"

namespace editor {

void OpenDxfMap() {}

}  // namespace editor
