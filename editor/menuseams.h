// The dialogs and menu texts that the menu items call but that other parts of TILK supply: the
// display option dialogs, the block-grade dialogs, the trace naming dialogs and the dump pair
// choice. Each is an entry of a table that its owner fills (at start, by an install call); an
// empty entry answers "nothing changed" and, for a dialog the user asked for, sounds the beep.
#pragma once

namespace editor {

struct MenuDialogHooks {
  void (*SETGRADE)(int& Changed) = nullptr;         // grade-block display files (20025)
  void (*ShowCutoffs)() = nullptr;                  // the cutoff scheme text "JQGRADE.TXT"
  void (*BkgPlot)(int& Changed) = nullptr;          // background plot (20021); unset: BackgroundPlotDialog
  void (*DxfLayerSettings)(int& Changed, int First) = nullptr;  // DXF layers from First (21000)
  void (*DxfMapSelect)(int& Changed) = nullptr;     // the converted DXF map (21002)
  void (*SelectDumpPair)() = nullptr;               // waste dump design pair (20031)
};
inline MenuDialogHooks gMenuDialogHooks;

void SETGRADE(int& Changed);
void ShowCutoffs();
void BkgPlot(int& Changed);
// Not in the table, written in the editor itself: PhaseSettings, MidCrestSettings, LevelsShown
// and LevelMenuText (displaydialogs.cpp); SetNameInterval, EnterElevation and IntervalMenuText
// (tracename.cpp).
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
