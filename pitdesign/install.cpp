#include "pitdesign/install.h"

namespace pitdesign {

// Nothing of this folder is installed yet: the editor keeps its neutral entries.
void InstallPitDesign() {}

}  // namespace pitdesign
