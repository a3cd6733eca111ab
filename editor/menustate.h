// The main menu kept in step with the mode and the answer set, and the settings dialogs of the
// Settings and DXF menus: general display settings (20023), the bullseye cursor radii (20026) and
// the AutoCAD layer name that ADDDXF gives (104).
#pragma once

namespace editor {

constexpr int kMainMenu = 30001;
constexpr int kGeneralSettingsDialog = 20023;
constexpr int kBullseyeDialog = 20026;
constexpr int kAcadLayerDialog = 104;

// Reloads the main menu and greys, checks, renames or deletes its items by the mode and the
// answer set; fills the layer items and the current layer's name lists.
void MenuRefresh();
// Dialog 20023: each value is stored as its field is left; Cancel keeps what was stored.
void GeneralSettings();
// Dialog 20026: Changed 1 when a radius or an enable switch changed; Cancel restores all four.
void SETBULLS(int& Changed);
// The text of item 40079 from the radii of the enabled circles.
void BullsMenuText();
// Dialog 104: the layer name in upper case (a blank name is "0"), shown in status part 1.
void SetAcadLayer();

}  // namespace editor
