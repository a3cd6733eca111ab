/*
 * Gives the menu's names to the grade, cutoff and dump-pair dialogs; BkgPlot clears Changed, then
 * calls the hook if set, else BackgroundPlotDialog.
 */
#include "editor/menuseams.h"

#include "editor/bkgplot.h"
#include "editor/designsets.h"
#include "editor/grades.h"

namespace editor {

void SETGRADE(int& Changed) { SetGradeDialog(Changed); }
void ShowCutoffs() { ShowCutoffsText(); }
void BkgPlot(int& Changed) {
  Changed = 0;
  if (gMenuDialogHooks.BkgPlot) gMenuDialogHooks.BkgPlot(Changed);
  else BackgroundPlotDialog(Changed);
}
void SelectDumpPair() { SelectDumpPairDialog(); }

}  // namespace editor
