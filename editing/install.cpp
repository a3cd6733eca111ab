#include "editing/install.h"

namespace editing {

// Nothing of this folder is installed yet: the editor keeps its neutral entries.
void InstallEditing() {}

}  // namespace editing
