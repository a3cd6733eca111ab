#include "editor/menuseams.h"

#include "editor/bkgplot.h"
#include "editor/designsets.h"
#include "editor/grades.h"
#include "kit/window.h"

namespace editor {

namespace {

// A dialog that is not there: the user hears that the item did nothing.
void missing() {
  kit::beep("ON");
  kit::beep();
}

void call(void (*f)()) {
  if (f) f();
  else missing();
}

void call(void (*f)(int&), int& Changed) {
  Changed = 0;
  if (f) f(Changed);
  else missing();
}

}  // namespace

void SETGRADE(int& Changed) { SetGradeDialog(Changed); }
void ShowCutoffs() { ShowCutoffsText(); }
void BkgPlot(int& Changed) {
  Changed = 0;
  if (gMenuDialogHooks.BkgPlot) gMenuDialogHooks.BkgPlot(Changed);
  else BackgroundPlotDialog(Changed);
}
void DxfLayerSettings(int& Changed, int First) {
  Changed = 0;
  if (gMenuDialogHooks.DxfLayerSettings) gMenuDialogHooks.DxfLayerSettings(Changed, First);
  else missing();
}
void DxfMapSelect(int& Changed) { call(gMenuDialogHooks.DxfMapSelect, Changed); }
void SelectDumpPair() { SelectDumpPairDialog(); }

}  // namespace editor
