/*
 * Opens the trace files of the maps drawn behind the edited one, and writes the first traces of a
 * new map. OPENPHAS takes either the pit-design phases or the tie set's partner sections. For each
 * candidate it reads the catalogue record into the shared gMapRecordBuffer, checks it, and opens
 * the pair into slot k + 2, unless KeepOrCloseSlot finds that slot already on the same pair. Every
 * record read replaces the buffer, so the current map's record is read again last. Initmap asks
 * for two trace names, then appends a six-point border and, optionally, topography copied from the
 * default topo map; it restores the ReadSlot and record number that the copy borrows.
 */
#include "editor/phases.h"

#include <cctype>
#include <cmath>
#include <string>

#include "common/help.h"
#include "common/mapcatalog.h"
#include "common/mapcoord.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/sectionorder.h"
#include "editor/settingsdialog.h"
#include "kit/dialog.h"
#include "kit/window.h"
#include "runtime/paths.h"
#include "runtime/units.h"

namespace editor {

namespace {

using common::gMapRecordBuffer;
using common::gTraceBuffer;

// Beeps first, then shows the message box.
void infoBox(const std::string& message, std::string_view title) {
  kit::beep();
  common::DataMessageBox(message, title, 0, 4, 1);
}

std::string titleOf() { return gMapRecordBuffer.MapTitle.str(); }

// Reads the catalogue record of a map (open, read, close). A map outside the catalogue, or a
// file that cannot be read, is reported; the caller then goes on without that map.
bool readRecord(int map) {
  // ReadMapRecord fills gMapRecordBuffer, so whatever an earlier caller read from it is replaced.
  const bool ok = common::ReadMapRecord(map);
  if (!ok) infoBox("ERROR Reading Map Names Data File in S/R OPENPHAS", "Velkrin Error");
  return ok;
}

// Trailing blanks are trimmed before upper-casing; the cast to unsigned char keeps toupper defined
// for bytes above 127.
std::string upper(std::string_view s) {
  std::string u(rt::trimRight(s));
  for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Keeps the text after the last '/'; a path with no slash is returned whole.
std::string baseName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Compares the file name of the slot's first unit with dirName, both trimmed and upper-cased. A
// slot with no open unit returns false and nothing is closed. Only a slot open on a different pair
// is closed, so the caller can then reopen it.
bool KeepOrCloseSlot(int slot, const rt::Text<16>& dirName) {
  const int u = gTraceBuffer.SlotUnit1[std::size_t(slot)];
  if (!rt::unitOpen(u)) return false;
  if (upper(baseName(rt::unitPath(u))) == upper(dirName.view())) return true;
  common::CloseSlot(slot);
  return false;
}

// FileExists must return exactly 1 for both the TR1 and the TR2 file; any other result counts as
// missing.
bool PairExists(const rt::Text<16>& stem) {
  return common::FileExists(common::StemExt(stem, 'T', 'R', '1').trimmed()) == 1 &&
         common::FileExists(common::StemExt(stem, 'T', 'R', '2').trimmed()) == 1;
}

namespace {

// Records the slot and its map type in the trace buffer before the pair is opened into it.
void openSlot(int slot, int mapType, const rt::Text<16>& stem, const rt::Text<2>& kind) {
  gTraceBuffer.OpenSlot = slot;
  gTraceBuffer.SlotMapType[std::size_t(slot)] = mapType;
  // Background maps are only read.
  common::OPNFIL(stem, 0, kind, true);
}

void deletedBox() { infoBox("ERROR: Map Data Files for " + titleOf() + " Have been deleted!", "Velkrin Error"); }

// Copies corners P1 to P3 row by row, so corners[3p + i] is coordinate i of corner p. The plan
// direction runs from P2 to P3, made unit length: P2 (0, 0) and P3 (3, 4) give length 5 and
// direction (0.6, 0.8). When P2 and P3 coincide, the length is 0 and the direction stays
// unnormalised, (0, 0). k 1 fills the partner behind, any other k the one in front.
void storePartner(int k) {
  const auto& c = gMapRecordBuffer.MapCorners;
  PartnerGeometry& g = gPartnerGeometry;
  auto& corners = k == 1 ? g.BackCorners : g.FrontCorners;
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < 3; ++i) corners[std::size_t(3 * p + i)] = c[std::size_t(p)][std::size_t(i)];
  double dx = c[2][0] - c[1][0], dy = c[2][1] - c[1][1];
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len > 0) {
    dx /= len;
    dy /= len;
  }
  if (k == 1) {
    g.BackType = gMapRecordBuffer.MapType;
    g.BackDirX = dx;
    g.BackDirY = dy;
  } else {
    g.FrontType = gMapRecordBuffer.MapType;
    g.FrontDirX = dx;
    g.FrontDirY = dy;
  }
}

// k 1 is the partner behind (slot 3) and k 2 the one in front (slot 4), opened as "TU" in tie mode
// and "TR" otherwise. A current map outside 1 to kMaxMaps, or a partner number below 1, is skipped
// with its show flag left as it was.
void openPartners() {
  AnswerSet& a = gAnswerSet;
  const rt::Text<2> kind = gCommandState.TieMode ? "TU" : "TR";
  for (int k = 1; k <= 2; ++k) {
    const int cur = a.CurMap;
    const bool known = cur >= 1 && cur <= common::kMaxMaps;
    const int partner = !known ? -1 : k == 1 ? gMapNeighbours.BackMap[std::size_t(cur)] : gMapNeighbours.FrontMap[std::size_t(cur)];
    if (partner < 1) continue;
    if (!readRecord(partner)) {
      a.ShowPhase(k) = 0;
      continue;
    }
    storePartner(k);
    const rt::Text<16> stem = common::MapFileStem(partner);
    if (KeepOrCloseSlot(k + 2, common::StemExt(stem, kind[0], kind[1], '1'))) continue;
    // A record whose T1 is 0 clears the show flag without any message box.
    if (gMapRecordBuffer.T1 == 0) {
      a.ShowPhase(k) = 0;
    } else if (PairExists(stem)) {
      openSlot(k + 2, gMapRecordBuffer.MapType, stem, kind);
    } else {
      deletedBox();
      a.ShowPhase(k) = 0;
    }
  }
}

// Phase k uses slot k + 2 (3 to 5). Each enabled phase is checked in this order: a map chosen, not
// the current map, not shared with a later enabled phase, record readable, plan map with data,
// pair present. A phase cleared here is skipped when its own turn comes.
void openPhases() {
  AnswerSet& a = gAnswerSet;
  for (int k = 1; k <= 3; ++k) {
    if (a.ShowPhase(k) == 0) continue;
    if (a.PhaseMap[std::size_t(k)] < 1) {
      // The phase is switched on but no map was picked for it: the catalogue is not at fault.
      infoBox("No map is chosen for phase " + std::to_string(k), "Velkrin Warning");
      a.ShowPhase(k) = 0;
      common::CloseSlot(k + 2);
      continue;
    }
    if (a.PhaseMap[std::size_t(k)] == a.CurMap) {
      infoBox("ERROR: Enabled Phase Map Matches Current Map", "Velkrin Warning");
      a.ShowPhase(k) = 0;
      common::CloseSlot(k + 2);
      continue;
    }
    // The loop goes on after a clash. For example, phases 1 and 3 on map 7 are both cleared at k =
    // 1, with slots 3 and 5 closed; a map shared by all three phases drops all three.
    bool clash = false;
    for (int j = k + 1; j <= 3; ++j) {
      if (a.ShowPhase(j) == 0 || a.PhaseMap[std::size_t(j)] != a.PhaseMap[std::size_t(k)]) continue;
      infoBox("ERROR: Enabled Phase Map Matches Prior Phase Map", "Velkrin Warning");
      a.ShowPhase(j) = 0;
      a.ShowPhase(k) = 0;
      common::CloseSlot(j + 2);
      common::CloseSlot(k + 2);
      clash = true;
    }
    if (clash) continue;
    const int map = a.PhaseMap[std::size_t(k)];
    if (!readRecord(map)) {
      a.ShowPhase(k) = 0;
      common::CloseSlot(k + 2);
      continue;
    }
    const rt::Text<16> stem = common::MapFileStem(map);
    if (KeepOrCloseSlot(k + 2, common::StemExt(stem, 'T', 'R', '1'))) continue;
    // Only plan maps (type 1) with T1 set can be phases; the box names the map by its title.
    if (gMapRecordBuffer.T1 == 0 || gMapRecordBuffer.MapType != 1) {
      infoBox("ERROR: No Information Exists for Phase, or the Map\ris not a plan map " + titleOf(), "Phase Error");
      a.ShowPhase(k) = 0;
    } else if (PairExists(stem)) {
      openSlot(k + 2, 1, stem, "TR");
    } else {
      deletedBox();
      a.ShowPhase(k) = 0;
    }
  }
}

// --- Initmap ---

constexpr int kNamesDialog = 20035;
// Control numbers within dialog 20035.
constexpr int kBorderField = 1002;
constexpr int kTopoField = 1003;
constexpr int kHelpButton = 1004;
constexpr int kTopoLabel = 1005;
constexpr int kTopoMapField = 1006;

// Runs dialog 20035 until it is accepted (OK or its close box: true) or cancelled (false).
bool askNames(rt::Text<16>& border, rt::Text<16>& topo) {
  // Fills in the default names. Without a topo map, the topo-map field and its label are blanked
  // and the topo name field is disabled. The topo-map field is always disabled and serves only for
  // display.
  const common::ProjectParams& p = common::gProjectParams;
  kit::loadDialog(kNamesDialog);
  kit::putText(kBorderField, "BORDER");
  kit::putText(kTopoField, "TOPOLINE");
  if (p.UseTopoMap == 1) {
    kit::putText(kTopoMapField, p.DefaultTopoMap.trimmed());
  } else {
    kit::putText(kTopoMapField, " ");
    kit::putText(kTopoLabel, " ");
    kit::setFieldEnabled(kTopoField, false);
  }
  kit::setFieldEnabled(kTopoMapField, false);
  SettingsDialog d;
  d.dialog = kNamesDialog;
  d.closeAccepts = true;
  d.reshowOnResize = true;
  // The help button opens help and leaves the dialog running.
  d.onButton = [](int button) {
    if (button == kHelpButton) common::HELPEDIT("Initmap", "VK");
  };
  const bool accepted = RunSettingsDialog(d);
  // Both names are read only on acceptance and before the dialog is unloaded, so a cancel leaves
  // border and topo untouched.
  if (accepted) {
    border = kit::getText(kBorderField);
    topo = kit::getText(kTopoField);
  }
  kit::unloadDialog(kNamesDialog);
  return accepted;
}

// Six points that start and end at the middle of the left edge. Unrotated, they run (xmin, ym),
// (xmin, ymin), (xmax, ymin), (xmax, ymax), (xmin, ymax), (xmin, ym). A rotated plan map instead
// uses the grid rectangle NX·DX by NY·DY, turned by LocalToGlobal and made relative to the project
// origin; for example, NX 100 and DX 10 give a width of 1000.
void writeBorder(const rt::Text<16>& name, float xmin, float ymin, float xmax, float ymax) {
  common::TraceBuffer& t = gTraceBuffer;
  const common::ProjectParams& p = common::gProjectParams;
  float x[6], y[6];
  if (gMapRecordBuffer.MapType == 1 && p.ProjRotation != 0) {
    const double w = p.ProjNX * p.ProjDX, h = p.ProjNY * p.ProjDY;
    const double gx[6] = {0, 0, w, w, 0, 0}, gy[6] = {h / 2, h, h, 0, 0, h / 2};
    for (int i = 0; i < 6; ++i) {
      double wx = gx[i], wy = gy[i], wz = 0;
      common::LocalToGlobal(p.ProjX0, p.ProjY0, p.ProjZ0, p.ProjRotation, wx, wy, wz);
      x[i] = float(wx - p.ProjX0);
      y[i] = float(wy - p.ProjY0);
    }
  } else {
    const float ym = (ymin + ymax) / 2;
    const float bx[6] = {xmin, xmin, xmax, xmax, xmin, xmin}, by[6] = {ym, ymin, ymin, ymax, ymax, ym};
    for (int i = 0; i < 6; ++i) {
      x[i] = bx[i];
      y[i] = by[i];
    }
  }
  // Trace points are 1-based, so index 0 stays unused.
  t.TraceName = name;
  t.TraceNpt = 6;
  for (int i = 0; i < 6; ++i) {
    t.TraceX[std::size_t(i + 1)] = x[i];
    t.TraceY[std::size_t(i + 1)] = y[i];
  }
  // The record number is set one past the slot's count, so the border is written as the new last
  // record.
  t.SlotRec[std::size_t(t.WriteSlot)] = t.SlotCount[std::size_t(t.WriteSlot)] + 1;
  common::WriteTrace();
}

// The number of the map titled like the project's default topography map, 0 when none.
int topoMapNumber() {
  const std::string want = upper(common::gProjectParams.DefaultTopoMap.view());
  const common::MapList& l = common::gMapList;
  for (int i = 1; i <= l.MapCount; ++i)
    if (upper(l.MapTitles[std::size_t(i)].view()) == want) return l.MapOrder[std::size_t(i)];
  return 0;
}

// Reads the topo pair through slot 3 and closes that slot afterwards. A plan map copies the topo
// contours inside the extents under the given name; any other type gets a profile instead. Nothing
// is written when slot 3 holds no records.
void writeTopo(const rt::Text<16>& name, float xmin, float ymin, float xmax, float ymax) {
  common::TraceBuffer& t = gTraceBuffer;
  const int map = topoMapNumber();
  if (map == 0) {
    infoBox("ERROR: Default Topo map specifed in PCF does not exist\rTopoline will not be added", "Velkrin Warning");
    return;
  }
  // The topography map's pair is read; the record buffer keeps the map being made.
  const int recNo = gMapRecordBuffer.MapRecNo;
  gMapRecordBuffer.MapRecNo = map;
  t.ReadSlot = 3;
  kit::setCursor(kit::CursorBusy);
  openSlot(3, 1, common::MapFileStem(map), "TR");
  if (t.SlotCount[3] > 0) {
    if (gMapRecordBuffer.MapType == 1) {
      const float levels[2] = {0, 0};
      const rt::Text<16> names[2] = {name, name};
      common::CopyContours(xmin, ymin, xmax, ymax, name, 1, levels, names, 0, 0);
    } else {
      common::TopoProfile(xmin, ymin, xmax, ymax, name, 0);
    }
  }
  common::CloseSlot(3);
  kit::setCursor(kit::CursorArrow);
  // Left on the topography map, a later write of the record would put this map's record there.
  gMapRecordBuffer.MapRecNo = recNo;
}

}  // namespace

// PitMode chooses phases over partners. The closing readRecord puts the current map's record back
// into the shared buffer; if that read fails, the error box is shown.
void OPENPHAS() {
  if (gCommandState.PitMode)
    openPhases();
  else
    openPartners();
  readRecord(gAnswerSet.CurMap);
}

// A cancelled dialog writes nothing. ReadSlot is saved and restored because writeTopo switches it
// to slot 3.
void Initmap() {
  common::TraceBuffer& t = gTraceBuffer;
  const int readSlot = t.ReadSlot;
  rt::Text<16> border, topo;
  if (askNames(border, topo)) {
    float xmin, ymin, xmax, ymax;
    common::MapExtents(xmin, ymin, xmax, ymax);
    writeBorder(border, xmin, ymin, xmax, ymax);
    if (common::gProjectParams.UseTopoMap == 1) writeTopo(topo, xmin, ymin, xmax, ymax);
  }
  t.ReadSlot = readSlot;
}

}  // namespace editor
