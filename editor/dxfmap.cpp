#include "editor/dxfmap.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/help.h"
#include "common/mapcatalog.h"
#include "common/palette.h"
#include "common/tracefile.h"
#include "common/ui.h"
#include "editor/answerset.h"
#include "editor/displaydialogs.h"
#include "editor/draw.h"
#include "editor/menuseams.h"
#include "editor/phases.h"
#include "editor/settingsdialog.h"
#include "kit/dialog.h"

namespace editor {

namespace {

using common::gMapRecordBuffer;
using common::gTraceBuffer;


void box(const std::string& message, std::string_view title) {
  common::ui::Beep();
  common::DataMessageBox(message, title, 0, 4, 1);
}

std::string titleOf() { return gMapRecordBuffer.MapTitle.str(); }

// The display is off: slot 6 is closed with it, so that choosing the same map again opens and
// reads it anew instead of finding it "already open".
void switchOff() {
  A().DxfMapSet = 0;
  common::CloseSlot(kDxfSlot);
  gTraceBuffer.SlotCount[kDxfSlot] = 0;
  gDxfLayerCount = 0;
}

// The layer name of a DXF trace: its second attribute field followed by its third.
rt::Text<32> layerOf(const rt::Text<16>& second, const rt::Text<16>& third) {
  return rt::Text<32>(std::string(second.view()) + std::string(third.view()));
}

// Slot 6 is open and the read slot: the distinct layer names of its DXF traces, in record order,
// at most the table's 200.
void collectLayers() {
  common::TraceBuffer& t = gTraceBuffer;
  AnswerSet& a = A();
  int& n = gDxfLayerCount;
  n = 0;
  const int count = t.SlotCount[kDxfSlot];
  for (int r = 1; r <= count; ++r) {
    t.SlotRec[kDxfSlot] = r;
    float x0, x1, y0, y1;
    if (common::ReadTraceHead(x0, x1, y0, y1) != 0) break;
    if (t.TraceName == t.DeletedName) continue;
    rt::Text<16> type, second, third;
    if (common::ReadTraceAttr(t.EntFirst, type, 1) != 0 || !(type == "DXF")) continue;
    common::ReadTraceAttr(t.EntFirst, second, 2);
    common::ReadTraceAttr(t.EntFirst, third, 3);
    const rt::Text<32> layer = layerOf(second, third);
    if (n == 0) {
      if (!layer.blank()) {
        a.DxfLayerName[1] = layer;
        n = 1;
      }
      continue;
    }
    bool known = false;
    for (int i = 1; i <= n && !known; ++i) known = layer == a.DxfLayerName[std::size_t(i)];
    if (!known && n < kDxfLayers) a.DxfLayerName[std::size_t(++n)] = layer;
  }
}

// Steps on the chosen map; false when the map names file failed.
bool openChosen() {
  AnswerSet& a = A();
  if (a.DxfMap == a.CurMap) {
    box("ERROR: Enabled DXF Map Matches Current Map", "Velkrin Warning");
    switchOff();
  }
  bool warned = a.DxfMapSet == 0;
  for (int k = 1; k <= 3; ++k) {
    if (a.ShowPhase(k) != 1 || a.PhaseMap[std::size_t(k)] != a.DxfMap) continue;
    box("ERROR: Enabled DXF Map Matches Phase Map", "Velkrin Warning");
    switchOff();
    warned = true;
  }
  if (warned) return true;
  if (!common::ReadMapRecord(a.DxfMap)) return false;
  const rt::Text<16> stem = common::MapFileStem(a.DxfMap);
  if (KeepOrCloseSlot(kDxfSlot, common::StemExt(stem, 'T', 'R', '1'))) return true;
  gDxfLayerCount = 0;
  if (gMapRecordBuffer.T1 == 0 || gMapRecordBuffer.MapType != 1) {
    box("ERROR: No Information Exists for DXF Map, or the Map\ris not a plan map " + titleOf(), "DXF File Error");
    switchOff();
    return true;
  }
  if (!PairExists(stem)) {
    box("ERROR: Map Data Files for " + titleOf() + " Have been deleted!", "Velkrin Error");
    switchOff();
    return true;
  }
  common::TraceBuffer& t = gTraceBuffer;
  t.OpenSlot = kDxfSlot;
  t.SlotMapType[kDxfSlot] = 1;
  if (common::OPNFIL(stem, 0, "TR", true) != 0) {
    switchOff();
    return true;
  }
  t.ReadSlot = kDxfSlot;
  collectLayers();
  if (gDxfLayerCount == 0) {
    box("ERROR: No DXF Entries found in " + titleOf(), "Velkrin Error");
    switchOff();
  }
  return true;
}

}  // namespace

void OpenDxfMap() {
  AnswerSet& a = A();
  common::TraceBuffer& t = gTraceBuffer;
  const int readSlot = t.ReadSlot;
  // The current map's record, for when the map names file cannot give it back.
  const common::MapRecordBuffer current = gMapRecordBuffer;
  bool namesOk = true;
  if (a.DxfMapSet == 1) namesOk = openChosen();
  else switchOff();
  t.ReadSlot = readSlot;
  if (namesOk) namesOk = common::ReadMapRecord(a.CurMap);
  if (!namesOk) {
    gMapRecordBuffer = current;
    box("ERROR Reading Map Names Data File in S/R OPENPHAS", "Velkrin Error");
    switchOff();
  }
}

// ---- The DXF map (21002) -------------------------------------------------------------------------

void DxfMapSelect(int& Changed) {
  constexpr int kList = 1031, kEnable = 1032, kHelp = 1035;
  AnswerSet& a = A();
  Changed = 0;
  const int savedMap = a.DxfMap, savedSet = a.DxfMapSet;
  if (!kit::loadDialog(kDxfMapDialog)) return;
  kit::putList(kList, MapTitleList());
  kit::selectListItem(kList, MapPlace(a.DxfMap));
  a.DxfMapSet = std::clamp(a.DxfMapSet, 0, 1);
  kit::putCheck(kEnable, a.DxfMapSet == 1);
  SettingsDialog d;
  d.dialog = kDxfMapDialog;
  d.help = kHelp;
  d.onHelp = [] { common::HELPEDIT("DXFFILE", "VK"); };
  const bool accepted = RunSettingsDialog(d);
  a.DxfMapSet = kit::getCheck(kEnable) ? 1 : 0;
  const int place = kit::getListItem(kList);
  const common::MapList& l = common::gMapList;
  if (place >= 1 && place <= l.MapCount) a.DxfMap = l.MapOrder[std::size_t(place)];
  kit::unloadDialog(kDxfMapDialog);
  if (!accepted) {
    a.DxfMap = savedMap;
    a.DxfMapSet = savedSet;
    return;
  }
  Changed = a.DxfMap != savedMap || a.DxfMapSet != savedSet ? 1 : 0;
}

// ---- The layers of the DXF map (21000) -----------------------------------------------------------

namespace {

struct LayerValues {
  int elev, visible, colour, lineType, label;
  bool operator==(const LayerValues&) const = default;
};

LayerValues layerValues(int i) {
  const AnswerSet& a = A();
  const auto k = std::size_t(i);
  return {a.DxfTreatAsElev[k], a.DxfLayerVisible[k], a.DxfLayerColor[k], a.DxfLineType[k], a.DxfLayerLabel[k]};
}

void setLayerValues(int i, const LayerValues& v) {
  AnswerSet& a = A();
  const auto k = std::size_t(i);
  a.DxfTreatAsElev[k] = v.elev;
  a.DxfLayerVisible[k] = v.visible;
  a.DxfLayerColor[k] = v.colour;
  a.DxfLineType[k] = v.lineType;
  a.DxfLayerLabel[k] = v.label;
}

int nameField(int r) { return 9000 + r; }
int visibleCheck(int r) { return 5069 + r; }
int elevCheck(int r) { return 6019 + r; }
int labelCheck(int r) { return 6059 + r; }
int typeList(int r) { return 5999 + r; }
int penButton(int r) { return 5050 + r; }
int swatch(int r) { return 9500 + r; }

// A shown row follows its visible check: a hidden layer's controls are greyed and its pen not shown.
void layerRow(int r, int layer, bool visible) {
  for (int f : {typeList(r), elevCheck(r), labelCheck(r), penButton(r)}) kit::setFieldEnabled(f, visible);
  kit::setFieldEnabled(swatch(r), visible);
  if (visible) {
    common::PutPenName(penButton(r), A().DxfLayerColor[std::size_t(layer)]);
    common::DrawPenSwatch(swatch(r), A().DxfLayerColor[std::size_t(layer)]);
  } else {
    kit::putText(penButton(r), " ");
  }
}

constexpr int kPreviousButton = 1036, kNextButton = 1037;

// One page of dialog 21000: the layers First..First + 14 (as many as there are). Shows the
// dialog, takes its events and, when accepted, reads the page back into the answer set. False
// after Cancel; ended is the push button that ended it (kNextButton, kPreviousButton, or 1 and 0
// for OK and the root window's requests).
bool layerPage(int First, int& ended) {
  constexpr int kMapField = 1029, kEnable = 1030, kHelp = 1034;
  AnswerSet& a = A();
  if (!kit::loadDialog(kDxfLayerDialog)) return false;
  const common::MapList& l = common::gMapList;
  kit::putText(kMapField, l.MapCount >= 1 ? std::string(l.MapTitles[std::size_t(MapPlace(a.DxfMap))].trimmed()) : " ");
  a.DxfMapSet = std::clamp(a.DxfMapSet, 0, 1);
  kit::putCheck(kEnable, a.DxfMapSet == 1);
  const int count = std::min(gDxfLayerCount, kDxfLayers);
  const int last = std::min(First + kDxfRows - 1, count);
  const int rows = std::max(last - First + 1, 0);
  std::array<bool, kDxfRows + 1> visible{};
  for (int r = 1; r <= kDxfRows; ++r) {
    const int i = First + r - 1;
    if (r > rows) {
      for (int f : {nameField(r), penButton(r)}) kit::putText(f, " ");
      for (int f : {nameField(r), visibleCheck(r), elevCheck(r), labelCheck(r), typeList(r), penButton(r), swatch(r)})
        kit::setFieldEnabled(f, false);
      continue;
    }
    const auto k = std::size_t(i);
    kit::putText(nameField(r), a.DxfLayerName[k].trimmed());
    visible[std::size_t(r)] = a.DxfLayerVisible[k] == 1;
    kit::putCheck(visibleCheck(r), visible[std::size_t(r)]);
    kit::putCheck(elevCheck(r), a.DxfTreatAsElev[k] == 1);
    kit::putCheck(labelCheck(r), a.DxfLayerLabel[k] == 1);
    a.DxfLineType[k] = LineTypeCode(a.DxfLineType[k]);
    kit::selectListItem(typeList(r), a.DxfLineType[k]);
    layerRow(r, i, visible[std::size_t(r)]);
  }

  // The pages before and after this one, while there are layers to show on them.
  SettingsDialog d;
  const bool previous = First > 1, next = last < count;
  kit::setFieldEnabled(kPreviousButton, previous);
  kit::setFieldEnabled(kNextButton, next);
  if (previous) d.acceptButtons.push_back(kPreviousButton);
  if (next) d.acceptButtons.push_back(kNextButton);
  d.endedBy = &ended;
  d.dialog = kDxfLayerDialog;
  d.help = kHelp;
  d.onHelp = [] { common::HELPEDIT("SETDXF", "VK"); };
  d.onButton = [&a, First, rows](int button) {
    const int r = button - 5050;
    if (r < 1 || r > rows) return;
    const auto k = std::size_t(First + r - 1);
    common::PickPenColor(a.DxfLayerColor[k], kDxfLayerDialog, button, swatch(r), a.DxfLayerName[k].trimmed());
  };
  d.onRedraw = [&a, &visible, First, rows] {
    for (int r = 1; r <= rows; ++r)
      if (visible[std::size_t(r)]) common::DrawPenSwatch(swatch(r), a.DxfLayerColor[std::size_t(First + r - 1)]);
  };
  d.afterEvent = [&visible, First, rows] {
    for (int r = 1; r <= rows; ++r) {
      const bool on = kit::getCheck(visibleCheck(r));
      if (on == visible[std::size_t(r)]) continue;
      visible[std::size_t(r)] = on;
      layerRow(r, First + r - 1, on);
    }
  };
  const bool accepted = RunSettingsDialog(d);
  a.DxfMapSet = kit::getCheck(kEnable) ? 1 : 0;
  // The names are only shown.
  for (int r = 1; r <= rows; ++r) {
    const auto k = std::size_t(First + r - 1);
    a.DxfLayerVisible[k] = kit::getCheck(visibleCheck(r)) ? 1 : 0;
    a.DxfTreatAsElev[k] = kit::getCheck(elevCheck(r)) ? 1 : 0;
    a.DxfLayerLabel[k] = kit::getCheck(labelCheck(r)) ? 1 : 0;
    a.DxfLineType[k] = LineTypeCode(kit::getListItem(typeList(r)));
  }
  kit::unloadDialog(kDxfLayerDialog);
  return accepted;
}

}  // namespace

void DxfLayerSettings(int& Changed, int First) {
  AnswerSet& a = A();
  Changed = 0;
  const int savedSet = a.DxfMapSet, savedShow = a.ShowDXF, savedMap = a.DxfMap;
  std::array<LayerValues, kDxfLayers + 1> saved{};
  for (int i = 1; i <= kDxfLayers; ++i) saved[std::size_t(i)] = layerValues(i);
  // "Next" and "Previous" keep the values of the page shown and reopen the dialog 15 layers on
  // or back; OK ends on any page with every page's values, Cancel puts back those of all pages.
  First = std::max(First, 1);
  for (;;) {
    int ended = 1;
    if (!layerPage(First, ended)) {
      a.DxfMapSet = savedSet;
      a.ShowDXF = savedShow;
      a.DxfMap = savedMap;
      for (int i = 1; i <= kDxfLayers; ++i) setLayerValues(i, saved[std::size_t(i)]);
      return;
    }
    if (ended == kNextButton) First += kDxfRows;
    else if (ended == kPreviousButton) First = std::max(First - kDxfRows, 1);
    else break;
  }
  bool changed = a.DxfMapSet != savedSet || a.ShowDXF != savedShow || a.DxfMap != savedMap;
  for (int i = 1; i <= kDxfLayers && !changed; ++i) changed = !(layerValues(i) == saved[std::size_t(i)]);
  Changed = changed ? 1 : 0;
}

}  // namespace editor
