// The converted DXF map shown behind the edited one: a plan map whose "DXF" traces carry their
// AutoCAD layer name in the second and third attribute fields. OpenDxfMap opens it in trace
// slot 6 and collects its layer names; dialog 21002 chooses the map (DxfMapSelect) and dialog
// 21000 styles its layers (DxfLayerSettings), both declared with the other menu dialogs in
// menuseams.h. The redraw draws the slot with DrawRec after the phases (pit design only).
#pragma once

namespace editor {

constexpr int kDxfMapDialog = 21002, kDxfLayerDialog = 21000;
constexpr int kDxfSlot = 6;
constexpr int kDxfRows = 15;  // layers shown at once by dialog 21000

// Checks the chosen DXF map (DxfMap, when DxfMapSet is 1), opens its pair in slot 6 and builds
// the layer table (DxfLayerName, gDxfLayerCount). A map that cannot be shown is reported and
// switches the display off (DxfMapSet 0) with slot 6 closed; so does a failure of the map names
// file, after which the current map's catalogue record is the one it was before. The read slot
// and the catalogue buffer are as before.
void OpenDxfMap();

}  // namespace editor
