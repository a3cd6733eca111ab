// The dialogs and menu texts that the menu items call but that other parts of TILK supply: the
// display option dialogs, the block-grade dialogs, the trace naming dialogs and the dump pair
// choice. Each is an entry of a table that its owner fills (at start, by an install call); an
// empty entry answers "nothing changed" and, for a dialog the user asked for, sounds the beep.
#pragma once

namespace editor {

struct MenuDialogHooks {
  void (*SETGRADE)(int& Changed) = nullptr;         // grade-block display files (20025)
  void (*ShowCutoffs)() = nullptr;                  // the cutoff scheme text "JQGRADE.TXT"
  void (*BkgPlot)(int& Changed) = nullptr;          // background plot (20021)
  void (*PhaseSettings)(int& Changed) = nullptr;    // background phases (20024)
  void (*MidCrestSettings)() = nullptr;             // crest, mid and ramp lines (21001)
  void (*DxfLayerSettings)(int& Changed, int First) = nullptr;  // DXF layers from First (21000)
  void (*DxfMapSelect)(int& Changed) = nullptr;     // the converted DXF map (21002)
  void (*LevelsShown)(int& Changed) = nullptr;      // levels above and below (20022)
  void (*LevelMenuText)() = nullptr;                // text of item 40094
  void (*SetNameInterval)() = nullptr;              // up/down interval (20028)
  void (*EnterElevation)() = nullptr;               // elevation of the next polyline (20027)
  void (*IntervalMenuText)() = nullptr;             // texts of items 40072 and 40073
  void (*SelectDumpPair)() = nullptr;               // waste dump design pair (20031)
};
inline MenuDialogHooks gMenuDialogHooks;

void SETGRADE(int& Changed);
void ShowCutoffs();
void BkgPlot(int& Changed);
void PhaseSettings(int& Changed);
void MidCrestSettings();
void DxfLayerSettings(int& Changed, int First);
void DxfMapSelect(int& Changed);
void LevelsShown(int& Changed);
void LevelMenuText();     // unset: the item keeps its text
void SetNameInterval();
void EnterElevation();
void IntervalMenuText();  // unset: the items keep their texts
void SelectDumpPair();

}  // namespace editor
