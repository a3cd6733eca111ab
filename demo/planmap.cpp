// Plan maps of the demo laid out in block-grid coordinates.
#include "demo/demo.h"
#include "demo/planmap.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "common/mapcatalog.h"
#include "common/mapcoord.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "runtime/units.h"

// The grid point is turned about the project origin by the project rotation; the elevation passed
// is 0, since only the plan position is returned.
void demo::toWorld(GridPt g, double& x, double& y) {
  const auto& p = common::gProjectParams;
  x = g.u;
  y = g.v;
  double z = 0;
  common::LocalToGlobal(p.ProjX0, p.ProjY0, 0, p.ProjRotation, x, y, z);
}

// The folder becomes the working directory before the control file and map list are read, so
// relative file names in `work` resolve there; the previous directory is restored after every unit
// is closed.
void demo::inPlanMaps(const std::string& folder, const std::function<void()>& work) {
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  common::VKRPROJN();
  common::LoadMapList();
  work();
  rt::closeAllUnits();
  std::filesystem::current_path(here);
}

// Slot 1 is made the open, read and write slot with plan map type 1 before OPNFIL, since the trace
// routines work through these slots.
int demo::openMapPair(int map, int mode) {
  auto& t = common::gTraceBuffer;
  t.OpenSlot = 1;
  t.ReadSlot = t.WriteSlot = 1;
  t.SlotMapType[1] = 1;
  return common::OPNFIL(common::MapFileStem(map), mode, "TR");
}

void demo::appendTrace(const char* name, const std::vector<GridPt>& pts) {
  auto& t = common::gTraceBuffer;
  // Type, second name and both attributes get the deleted-name mark, so the trace carries only its
  // name.
  t.TraceType = common::kDeletedName;
  t.TraceName2 = common::kDeletedName;
  t.TraceAttr3 = common::kDeletedName;
  t.TraceAttr4 = common::kDeletedName;
  t.KeepAttrs = 1;
  t.TraceName = name;
  appendTracePoints(pts);
}

void demo::appendTracePoints(const std::vector<GridPt>& pts) {
  auto& t = common::gTraceBuffer;
  t.TraceNpt = int(pts.size());
  // Points are stored from index 1, each converted grid to world to plan-map local coordinates.
  for (std::size_t i = 0; i < pts.size(); ++i) {
    double x, y;
    toWorld(pts[i], x, y);
    t.TraceX[i + 1] = common::XLOCAL(x, 1);
    t.TraceY[i + 1] = common::YLOCAL(y, 1);
  }
  // Pointing the record after the slot's last entry makes WriteTrace append.
  t.SlotRec[1] = t.SlotCount[1] + 1;
  common::WriteTrace();
}

int demo::addMapRecord(const char* title) {
  const auto& p = common::gProjectParams;
  common::MapNamesFile(3);
  // The new map takes the next number; for the fifth map T1 is 13505.5 and T3 13504.5.
  const int n = common::gMapList.MapCount + 1;
  auto& b = common::gMapRecordBuffer;
  b = common::MapRecordBuffer{};
  b.MapRecNo = n;
  b.MapTitle = title;
  b.MapType = 1;
  b.Scale = 1000;
  b.T1 = 13500.5 + n;
  b.T2 = 13400;
  b.T3 = b.T1 - 1;
  double ulx, uly, llx, lly, lrx, lry;
  toWorld({0, p.ProjNY * p.ProjDY}, ulx, uly);
  toWorld({0, 0}, llx, lly);
  toWorld({p.ProjNX * p.ProjDX, 0}, lrx, lry);
  b.MapCorners = {{{ulx, uly, 1400}, {llx, lly, 1100}, {lrx, lry, 1100}}};
  common::MapNamesFile(2);
  common::MapNamesFile(6);
  common::LoadMapList();
  return n;
}

void demo::editAnswerSet(const char* file, const std::function<void(editor::AnswerSet&)>& edit) {
  std::vector<std::uint8_t> rec(editor::kAnswerRecl, 0);
  std::FILE* f = std::fopen(file, "r+b");
  if (!f) return;
  // A short read leaves the file untouched; otherwise the record is rewritten in place at offset
  // 0.
  if (std::fread(rec.data(), 1, rec.size(), f) == rec.size()) {
    editor::AnswerSet a;
    editor::UnpackAnswerSet(rec.data(), a);
    edit(a);
    editor::PackAnswerSet(a, rec.data());
    std::fseek(f, 0, SEEK_SET);
    std::fwrite(rec.data(), 1, rec.size(), f);
  }
  demo::closeWritten(f, file);
}
