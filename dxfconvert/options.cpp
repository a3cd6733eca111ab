#include "dxfconvert/options.h"

#include "dxfconvert/state.h"

namespace dxfconvert {

// Until the dialog is built the set is taken as it stands, as "OK" would.
void DxfOptionsDialog(std::string_view, int, int) {
  gConverterRun.OptionsCancelled = 0;
}

}  // namespace dxfconvert
