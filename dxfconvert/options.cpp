/*
 * Passes the options dialog request unchanged to ShowOptionsDialog.
 */
#include "dxfconvert/options.h"

#include "dxfconvert/optionsdialog.h"

namespace dxfconvert {

void DxfOptionsDialog(std::string_view caption, int pass, int selectedPlot) {
  ShowOptionsDialog(caption, pass, selectedPlot);
}

}  // namespace dxfconvert
