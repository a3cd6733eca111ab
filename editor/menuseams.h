// The dialogs and menu texts that the menu items call: the display option dialogs, the
// block-grade dialogs, the trace naming dialogs and the dump pair choice, under the names the
// menu uses. The background plot dialog can be stood in for (a test answers for it).
#pragma once

namespace editor {

struct MenuDialogHooks {
  void (*BkgPlot)(int& Changed) = nullptr;  // background plot (20021); unset: BackgroundPlotDialog
};
inline MenuDialogHooks gMenuDialogHooks;

void SETGRADE(int& Changed);
void ShowCutoffs();
void BkgPlot(int& Changed);
// SETGRADE, ShowCutoffs and SelectDumpPair hand over to grades.h and designsets.h; the others
// are written beside their displays: PhaseSettings, MidCrestSettings, LevelsShown and
// LevelMenuText (displaydialogs.cpp); DxfLayerSettings and DxfMapSelect (dxfmap.cpp);
// SetNameInterval, EnterElevation and IntervalMenuText (tracename.cpp).
void PhaseSettings(int& Changed);
void MidCrestSettings();
void DxfLayerSettings(int& Changed, int First);
void DxfMapSelect(int& Changed);
void LevelsShown(int& Changed);
void LevelMenuText();
void SetNameInterval();
void EnterElevation();
void IntervalMenuText();
void SelectDumpPair();

}  // namespace editor
