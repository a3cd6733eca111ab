/*
 * Shows a report text file in a viewer window through the common UI.
 */
#include "pitdesign/reportwindow.h"

#include "common/ui.h"

namespace pitdesign {

void ShowReportWindow(std::string_view file, std::string_view title, int pointSize) {
  common::ui::ShowTextFile(file, title, pointSize);
}

}  // namespace pitdesign
