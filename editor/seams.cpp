/*
 * Forwards each call to a hook of gDigitizerHooks, gPitHooks, gEditingHooks or gTieHooks when that
 * hook is set, and otherwise does nothing. Output parameters are set to defaults before the hook
 * runs, so without hooks callers see switch 0, tablet status 1, no tablet point, identity
 * tablet-to-map mapping, a fitted table, empty menu and button views and tie error 0.
 */
#include "editor/seams.h"

namespace editor {

void ReadDigAnswers(int& Switch) {
  Switch = 0;
  if (gDigitizerHooks.ReadDigAnswers) gDigitizerHooks.ReadDigAnswers(Switch);
}

void TabletOpen(int& Status) {
  Status = 1;
  if (gDigitizerHooks.TabletOpen) gDigitizerHooks.TabletOpen(Status);
}

void INITMENU(bool Startup) {
  if (gDigitizerHooks.INITMENU) gDigitizerHooks.INITMENU(Startup);
}

void DIGSETUP() {
  if (gDigitizerHooks.DIGSETUP) gDigitizerHooks.DIGSETUP();
}

// With no hook the caller gets NoPoint true and Button -1, so nothing is taken as digitized.
void TabletPoint(int& X, int& Y, int& Button, bool& NoPoint) {
  X = 0;
  Y = 0;
  NoPoint = true;
  Button = -1;
  if (gDigitizerHooks.TabletPoint) gDigitizerHooks.TabletPoint(X, Y, Button, NoPoint);
}

// The hook receives MX and MY already equal to X and Y, so a hook that leaves them alone passes
// the tablet coordinates through unchanged.
void TabletToMap(float X, float Y, double& MX, double& MY) {
  MX = X;
  MY = Y;
  if (gDigitizerHooks.TabletToMap) gDigitizerHooks.TabletToMap(X, Y, MX, MY);
}

// Without a hook the table counts as fitted, so callers go on without asking for a fit.
bool TableFitted() { return gDigitizerHooks.TableFitted ? gDigitizerHooks.TableFitted() : true; }

void ForgetTableFit() {
  if (gDigitizerHooks.ForgetTableFit) gDigitizerHooks.ForgetTableFit();
}

TabletMenuView TabletMenu(int menu) {
  return gDigitizerHooks.TabletMenu ? gDigitizerHooks.TabletMenu(menu) : TabletMenuView{};
}

rt::Text<32> TabletMenuCommand(int menu, int cell) {
  return gDigitizerHooks.TabletMenuCommand ? gDigitizerHooks.TabletMenuCommand(menu, cell) : rt::Text<32>();
}

PuckButtonView PuckButton(int button) {
  return gDigitizerHooks.PuckButton ? gDigitizerHooks.PuckButton(button) : PuckButtonView{};
}

void ReserveSetup() {
  if (gPitHooks.ReserveSetup) gPitHooks.ReserveSetup();
}

void SETEXPAN() {
  if (gPitHooks.SETEXPAN) gPitHooks.SETEXPAN();
}

void ExpandStatus() {
  if (gPitHooks.ExpandStatus) gPitHooks.ExpandStatus();
}

void EditingSessionStart() {
  if (gEditingHooks.SessionStart) gEditingHooks.SessionStart();
}

void OpenTieDB(int unit, int& error) {
  error = 0;
  if (gTieHooks.OpenTieDB) gTieHooks.OpenTieDB(unit, error);
}

void DropDuplicateTies(int unit) {
  if (gTieHooks.DropDuplicateTies) gTieHooks.DropDuplicateTies(unit);
}

void LocationLabel(float X, float Y, int Pen, const rt::Text<16>& Name) {
  if (gEditingHooks.LocationLabel) gEditingHooks.LocationLabel(X, Y, Pen, Name);
}

void SetLabelControl() {
  if (gEditingHooks.SetLabelControl) gEditingHooks.SetLabelControl();
}

void DrawTies(int first, int last) {
  if (gTieHooks.DrawTies) gTieHooks.DrawTies(first, last);
}

}  // namespace editor
