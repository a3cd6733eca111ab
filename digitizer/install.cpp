#include "digitizer/install.h"

namespace digitizer {

// Nothing of this folder is installed yet: the editor keeps its neutral entries.
void InstallDigitizer() {}

}  // namespace digitizer
