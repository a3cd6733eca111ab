// The demo project: a small open pit on a hill in a rotated block grid. It writes the project
// control file with its project information, the map catalogue (topography, four benches, an
// empty bench, five sections, three of them a tie set of parallel north-south sections), every
// map's trace file pair and TILK's two answer files, through the project's own routines.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/mapcatalog.h"
#include "common/mapcoord.h"
#include "common/projectinfo.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "demo/demo.h"
#include "editor/answerset.h"
#include "runtime/codec.h"
#include "runtime/units.h"

namespace {

using common::gTraceBuffer;

struct Pt {
  double x, y;  // world
};

constexpr double kPi = 3.14159265358979323846;

common::ProjectParams demoParams() {
  common::ProjectParams p = common::DefaultProjectParams();
  p.ProjTitle = "Harrow Creek Open Pit - demonstration project";
  p.ProjX0 = 451200;
  p.ProjY0 = 6723400;
  p.ProjZ0 = 1100;
  p.ProjRotation = 25;
  p.ProjNX = 80;
  p.ProjNY = 60;
  p.ProjNZ = 20;
  p.ProjDX = 15;
  p.ProjDY = 15;
  p.ProjDZ = 15;
  p.ProjUnits = "METERS";
  p.DefaultTopoMap = "TOPOGRAPHY";
  p.UseTopoMap = 1;
  p.LayerCount = 2;
  p.LayerNames[2] = "Pit design";
  p.LayerTraceCount[2] = 3;
  p.LayerTraceNames[2][1] = "CREST";
  p.LayerTraceNames[2][2] = "TOE";
  p.LayerTraceNames[2][3] = "RAMP";
  p.LayerLocCount[2] = 2;
  p.LayerLocNames[2][1] = "DH-";
  p.LayerLocNames[2][2] = "SURVEY";
  return p;
}

// A point of the block grid (local, along the rotated axes) in world coordinates.
Pt gridToWorld(double u, double v) {
  const auto& p = common::gProjectParams;
  double x = u, y = v, z = 0;
  common::LocalToGlobal(p.ProjX0, p.ProjY0, 0, p.ProjRotation, x, y, z);
  return {x, y};
}

// The pit's centre and the half-axes of its outline at an elevation (it narrows with depth).
const double kCentreU = 600, kCentreV = 450;
// Elevation of the bottom corners of every section.
constexpr double kSectionBottom = 1100;
double pitRadius(double elev) { return 120 + (elev - 1160) * 1.6; }

// A closed, slightly irregular loop around the pit centre, in world coordinates.
std::vector<Pt> pitLoop(double elev, int n = 72) {
  std::vector<Pt> pts;
  const double r = pitRadius(elev);
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * kPi * (i % n) / n;
    const double k = 1 + 0.06 * std::sin(3 * a + elev / 40) + 0.03 * std::cos(5 * a);
    pts.push_back(gridToWorld(kCentreU + 1.35 * r * k * std::cos(a), kCentreV + r * k * std::sin(a)));
  }
  return pts;
}

// A topography contour: a loop around the hill top north-east of the pit.
std::vector<Pt> topoLoop(double elev) {
  std::vector<Pt> pts;
  const int n = 90;
  const double r = (1420 - elev) * 4.2;
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * kPi * (i % n) / n;
    const double k = 1 + 0.1 * std::sin(2 * a + elev / 25);
    pts.push_back(gridToWorld(700 + 1.2 * r * k * std::cos(a), 520 + r * k * std::sin(a)));
  }
  return pts;
}

// The current trace from world points of a map of the given type.
void setPoints(std::string_view name, const std::vector<Pt>& pts, int type) {
  auto& t = gTraceBuffer;
  t.TraceName = name;
  t.TraceNpt = int(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    t.TraceX[i + 1] = common::XLOCAL(pts[i].x, type);
    t.TraceY[i + 1] = common::YLOCAL(pts[i].y, type);
  }
}

void setAttrs(std::string_view type, std::string_view name2 = {}) {
  auto& t = gTraceBuffer;
  t.TraceType = type.empty() ? common::kDeletedName : rt::Text<16>(type);
  t.TraceName2 = name2.empty() ? common::kDeletedName : rt::Text<16>(name2);
  t.TraceAttr3 = common::kDeletedName;
  t.TraceAttr4 = common::kDeletedName;
  t.KeepAttrs = 1;
}

int append(std::string_view name, const std::vector<Pt>& pts, int type, std::string_view kind = {},
           std::string_view name2 = {}) {
  setAttrs(kind, name2);
  setPoints(name, pts, type);
  auto& t = gTraceBuffer;
  t.SlotRec[1] = t.SlotCount[1] + 1;
  common::WriteTrace();
  return t.SlotCount[1];
}

void appendLocation(std::string_view name, Pt at, int type) {
  auto& t = gTraceBuffer;
  setAttrs({});
  t.TraceName = common::kLocationMark;
  t.LocationName = name;
  t.TraceNpt = 5;
  t.TraceX[1] = common::XLOCAL(at.x, type);
  t.TraceY[1] = common::YLOCAL(at.y, type);
  // Point 2 the same point, point 3 the label's length and size, points 4 and 5 (label offset
  // and display shift) none.
  t.TraceX[2] = t.TraceX[1];
  t.TraceY[2] = t.TraceY[1];
  t.TraceX[3] = float(rt::lenTrim(name));
  t.TraceY[3] = 1.0f;
  t.TraceX[4] = 0;
  t.TraceY[4] = 0;
  t.TraceX[5] = 0;
  t.TraceY[5] = 0;
  t.SlotRec[1] = t.SlotCount[1] + 1;
  common::WriteLocation();
}

// Rewrites entry n with new points (a new block; the entry keeps the old one as PREV).
void rewrite(int n, std::string_view name, const std::vector<Pt>& pts, int type) {
  auto& t = gTraceBuffer;
  float a, b, c, d;
  t.SlotRec[1] = n;
  if (common::ReadTraceHead(a, b, c, d) != 0) return;
  rt::Text<16> block;
  common::ReadTracePoints(block);
  setPoints(name, pts, type);
  t.SlotRec[1] = n;
  common::WriteTrace();
}

void remove(int n) {
  auto& t = gTraceBuffer;
  float a, b, c, d;
  t.SlotRec[1] = n;
  if (common::ReadTraceHead(a, b, c, d) != 0) return;
  rt::Text<16> block;
  common::ReadTracePoints(block);
  t.TraceName = common::kDeletedName;
  t.KeepAttrs = 1;
  t.SlotRec[1] = n;
  common::WriteTrace();
}

std::string elevName(double e) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%.0f", e);
  return buf;
}

void openMap(int map, int type) {
  auto& t = gTraceBuffer;
  t.OpenSlot = 1;
  t.ReadSlot = t.WriteSlot = 1;
  t.SlotMapType[1] = type;
  common::OPNFIL(common::MapFileStem(map), 1, "TR");
}

void writeTopography(int map) {
  openMap(map, 1);
  for (double e = 1250; e <= 1400; e += 10) append(elevName(e), topoLoop(e), 1);
  const Pt c0 = gridToWorld(0, 0), c1 = gridToWorld(1200, 0), c2 = gridToWorld(1200, 900),
           c3 = gridToWorld(0, 900);
  append("BORDER", {c0, c1, c2, c3, c0}, 1);
  appendLocation("TRIG-1", gridToWorld(700, 520), 1);
  common::CloseSlot(1);
}

void writeBench(int map, double elev) {
  openMap(map, 1);
  const std::string crest = elevName(elev), toe = elevName(elev - 15);
  append(crest, pitLoop(elev), 1, "CREST");
  const int toeEntry = append(toe, pitLoop(elev - 15, 48), 1);
  append(elevName(elev - 7.5), pitLoop(elev - 7.5), 1, "MID");
  // The ramp runs down the west wall from this bench to the next.
  std::vector<Pt> ramp;
  for (int i = 0; i <= 12; ++i) {
    const double a = kPi * (0.9 + 0.35 * i / 12.0);
    const double r = pitRadius(elev - 15 * i / 12.0) + 6;
    ramp.push_back(gridToWorld(kCentreU + 1.35 * r * std::cos(a), kCentreV + r * std::sin(a)));
  }
  append(crest, ramp, 1, "RAMP", toe);
  // A trial line, deleted again, and the toe redrawn with more points.
  const int trial = append(toe, pitLoop(elev - 12, 24), 1);
  remove(trial);
  rewrite(toeEntry, toe, pitLoop(elev - 15, 96), 1);
  for (int k = 0; k < 4; ++k) {
    const double a = kPi / 2 * k + 0.4;
    const double r = pitRadius(elev) * 0.5;
    appendLocation("DH-" + std::to_string(int(elev)) + "-" + std::to_string(k + 1),
                   gridToWorld(kCentreU + 1.35 * r * std::cos(a), kCentreV + r * std::sin(a)), 1);
  }
  common::CloseSlot(1);
}

// The world section line of a section map: from grid point a towards grid point b; north-south
// and east-west sections keep to the world axes.
void sectionLine(int type, Pt aGrid, Pt bGrid, Pt& a, Pt& b, double eastShift = 0) {
  a = gridToWorld(aGrid.x, aGrid.y);
  b = gridToWorld(bGrid.x, bGrid.y);
  a.x += eastShift;
  b.x += eastShift;
  if (type == 2 || type == 3) b.x = a.x;
  if (type == 4 || type == 5) b.y = a.y;
}

// An ore body of a section: a closed polygon about the point at distance s along the section
// line and elevation e, of half-width w and half-height h.
struct OreBody {
  double s, e, w, h;
};

std::vector<Pt> orePolygon(const OreBody& o, const std::function<double(double)>& along) {
  std::vector<Pt> pts;
  for (int i = 0; i < 10; ++i) {
    const double a = 2 * kPi * i / 10;
    const double k = 1 + 0.15 * std::sin(3 * a + o.s / 50);
    pts.push_back({along(o.s + o.w * k * std::cos(a)), o.e + o.h * k * std::sin(a)});
  }
  pts.push_back(pts.front());
  return pts;
}

// The ore bodies as polygons tagged with the tie name "ORE" in their third attribute field.
void appendOre(const std::vector<OreBody>& ore, const std::function<double(double)>& along,
               const std::function<void(std::vector<Pt>&)>& toPair) {
  int k = 0;
  for (const OreBody& o : ore) {
    std::vector<Pt> pts = orePolygon(o, along);
    toPair(pts);
    auto& t = gTraceBuffer;
    setAttrs({});
    t.TraceAttr3 = "ORE";
    const std::string name = "ORE-" + std::to_string(++k);
    t.TraceName = name;
    t.TraceNpt = int(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
      t.TraceX[i + 1] = float(pts[i].x);
      t.TraceY[i + 1] = float(pts[i].y);
    }
    t.SlotRec[1] = t.SlotCount[1] + 1;
    common::WriteTrace();
  }
}

// A section through the pit along the line from a to b (grid coordinates). The sections of the
// tie set also get their ore bodies: in the map's own pair, and in its tie pair (extensions TU1
// and TU2), which holds them in the section's own frame: along the section from its first
// corner, and above the elevation of its second corner.
void writeSection(int map, int type, Pt aGrid, Pt bGrid, double eastShift = 0,
                  const std::vector<OreBody>& ore = {}) {
  openMap(map, type);
  Pt a, b;
  sectionLine(type, aGrid, bGrid, a, b, eastShift);
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  // Horizontal map value of a point at distance s along the line.
  auto along = [&](double s) -> double {
    const double x = a.x + (b.x - a.x) * s / len, y = a.y + (b.y - a.y) * s / len;
    if (type == 2 || type == 3) return y;
    if (type == 4 || type == 5) return x;
    return s;
  };
  std::vector<Pt> topo, pit;
  // The hill rises to the east; a section off the pit's centre cuts a narrower pit.
  for (int i = 0; i <= 60; ++i) {
    const double s = len * i / 60;
    topo.push_back({along(s), 1270 + 0.2 * eastShift + 60 * std::sin(kPi * s / len) + 8 * std::sin(s / 37)});
  }
  append("TOPOLINE", topo, type);
  auto halfWidth = [&](double r) { return std::sqrt(std::max(r * r - eastShift * eastShift, 0.25 * r * r)); };
  // Pit walls in benches of 15 m from the crest at 1265 down to the floor at 1160.
  const double mid = len / 2;
  for (int side : {-1, 1}) {
    std::vector<Pt> wall;
    for (double e = 1265; e >= 1160; e -= 15) {
      const double s = mid + side * halfWidth(pitRadius(e) * 1.1);
      wall.push_back({along(s), e});
      wall.push_back({along(s - side * 6), e});
    }
    append(side < 0 ? "PIT-WEST" : "PIT-EAST", wall, type);
  }
  const double floor = halfWidth(pitRadius(1160));
  append("1160", {{along(mid - floor), 1160}, {along(mid + floor), 1160}}, type);
  if (ore.empty()) {
    common::CloseSlot(1);
    return;
  }
  // World values (northing or easting, elevation) into the map's own pair.
  appendOre(ore, along, [type](std::vector<Pt>& pts) {
    for (Pt& p : pts) p = {common::XLOCAL(p.x, type), common::YLOCAL(p.y, type)};
  });
  common::CloseSlot(1);
  gTraceBuffer.OpenSlot = 1;
  gTraceBuffer.ReadSlot = gTraceBuffer.WriteSlot = 1;
  common::OPNFIL(common::MapFileStem(map), 1, "TU");
  const double p1 = type == 2 || type == 3 ? a.y : a.x, p2z = kSectionBottom;
  appendOre(ore, along, [type, p1, p2z](std::vector<Pt>& pts) {
    for (Pt& p : pts) {
      const double n = p.x;
      p.x = type == 2 || type == 5 ? p1 - n : n - p1;
      p.y -= p2z;
    }
  });
  common::CloseSlot(1);
}

void catalogue() {
  const auto& p = common::gProjectParams;
  struct Map {
    const char* title;
    int type;
    double zlo, zhi;
    Pt a, b;  // section line in grid coordinates (plan maps: unused)
    const char* flags;
    double eastShift;  // section line moved east in world metres
    bool data;         // false: a record without traces yet
  };
  const Map maps[] = {
      {"TOPOGRAPHY", 1, 1400, 1400, {}, {}, "00000000", 0, true},
      {"Bench 1250", 1, 1250, 1250, {}, {}, "00000000", 0, true},
      {"Bench 1235", 1, 1235, 1235, {}, {}, "00000000", 0, true},
      {"Bench 1220", 1, 1220, 1220, {}, {}, "00000000", 0, true},
      {"Bench 1205", 1, 1205, 1205, {}, {}, "00000000", 0, true},
      {"Section N-S 600", 2, 1100, 1400, {600, 50}, {600, 850}, "++000000", 0, true},
      {"Section E-W 450", 4, 1100, 1400, {50, 450}, {1150, 450}, "+0000000", 0, true},
      {"Section A-A angled", 6, 1100, 1400, {150, 150}, {1050, 750}, "+0000000", 0, true},
      // The tie set of column 2: three parallel north-south sections 50 m apart.
      {"Section N-S 600 West", 2, 1100, 1400, {600, 50}, {600, 850}, "0+000000", -50, true},
      {"Section N-S 600 East", 2, 1100, 1400, {600, 50}, {600, 850}, "0+000000", 50, true},
      {"Bench 1280", 1, 1280, 1280, {}, {}, "00000000", 0, false},
  };
  common::MapNamesFile(6);
  std::filesystem::remove(std::string(common::kMapNamesFile));
  common::MapNamesFile(5);
  int n = 0;
  for (const Map& m : maps) {
    ++n;
    auto& b = common::gMapRecordBuffer;
    b = common::MapRecordBuffer{};
    b.MapRecNo = n;
    b.MapTitle = m.title;
    b.MapType = m.type;
    b.Scale = 1000;
    b.T1 = m.data ? 13500.5 + n : 0;
    b.T2 = 13400;
    b.T3 = m.data ? b.T1 - 1 : 0;
    b.MapFlags = m.flags;
    if (m.type == 1) {
      const Pt ul = gridToWorld(0, p.ProjNY * p.ProjDY), ll = gridToWorld(0, 0),
               lr = gridToWorld(p.ProjNX * p.ProjDX, 0);
      b.MapCorners = {{{ul.x, ul.y, m.zhi}, {ll.x, ll.y, m.zlo}, {lr.x, lr.y, m.zlo}}};
    } else {
      Pt a, c;
      sectionLine(m.type, m.a, m.b, a, c, m.eastShift);
      b.MapCorners = {{{a.x, a.y, m.zhi}, {a.x, a.y, m.zlo}, {c.x, c.y, m.zlo}}};
    }
    common::MapNamesFile(2);
  }
  common::MapNamesFile(6);
  common::LoadMapList();
}

// TILK's answer files, one set each. Plain digitizing (and tie mode, "FL=DOTIES" alone) edits
// the middle section of the tie set and shows its neighbours; pit design edits bench 1235 with bench 1250 as a phase behind it.
void writeAnswerSet(const char* file, void (*fill)(editor::AnswerSet&)) {
  editor::AnswerSet a;
  std::vector<std::uint8_t> rec(editor::kAnswerRecl, 0);
  editor::UnpackAnswerSet(rec.data(), a);
  a.SetNumber = 1;
  a.SetTitle = "Demonstration settings";
  a.RecordLength = editor::kAnswerRecl;
  a.CurLevel = 1;
  a.CurTraceName = "1235";
  a.CurLocName = "DH-";
  a.NameInterval = 15;
  a.PlotFileName = " ";
  a.LevelsAbove = 1;
  a.LevelsBelow = 1;
  a.LineTypeAbove = 2;
  a.LineTypeBelow = 3;
  a.CloseSize = 1;
  a.CharSizeLocation = 2;
  a.CharSizeTrace = 2;
  a.BullsRadius1 = 50;
  a.BullsRadius2 = 100;
  a.ColorErase = 0;
  a.ColorTrace = 7;
  a.ColorLocation = 3;
  a.ColorHilite = 10;
  a.ColorHiliteRoad = 12;
  a.ColorInput = 2;
  a.ColorRubberBand = 14;
  a.ColorRectangle = 5;
  a.LabelPercent = 40;
  a.ZoomFact = 2;
  a.PanFact = 25;
  a.AspectFactor = 1;
  a.AspectGiven = 1;
  a.NeighbourColor = 8;
  a.TieNameAns = "ORE";
  a.CapDistance = 10;
  a.CapPercent = 50;
  a.ColorStartEnd = 4;
  a.StartEndSize = 1;
  a.AcadLayer = "0";
  a.RampOption = 2;
  a.ShowRamp = 1;
  a.ShowMid = 1;
  a.ShowCrest = 1;
  a.RampColor = 6;
  a.MidColor = 9;
  a.CrestColor = 11;
  fill(a);
  editor::PackAnswerSet(a, rec.data());
  std::FILE* f = std::fopen(file, "wb");
  if (!f) return;
  std::fwrite(rec.data(), 1, rec.size(), f);
  demo::closeWritten(f, file);
}

void writeAnswerFiles() {
  writeAnswerSet("PLYDIG.ANS", [](editor::AnswerSet& a) {
    a.CurMap = 6;  // "Section N-S 600", between its west and east neighbours
    a.OrderSections = 1;
    a.TieSet = 2;
    a.ShowPhase1 = 1;  // the partner behind and the one in front, drawn as the level limits say
    a.ShowPhase2 = 1;
    a.LevelLimitsOn = 1;
    a.NeighbourColor = 12;  // light blue beside the orange of the edited section
  });
  writeAnswerSet("PITDIG.ANS", [](editor::AnswerSet& a) {
    a.CurMap = 3;  // "Bench 1235"
    a.CurLevel = 10;  // the level whose top is 1235: the read-out and the bench moves agree with the name
    a.PhaseMap[1] = 2;
    a.PhaseColor[1] = 13;
    a.ShowPhase1 = 1;
    a.ShowPhases = 1;
    a.TieSet = 2;
    // Crest, mid and ramp lines of the edited bench in their own line types, labelled.
    a.CrestLineType = 2;  // dots
    a.MidLineType = 3;    // dashes
    a.RampLineType = 4;   // dot-dash
    a.CrestLabel = a.MidLabel = a.RampLabel = 1;
  });
}

}  // namespace

void demo::writeProject(const std::string& folder) {
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  common::gProjectParams = demoParams();
  common::WriteProjectFile(common::kProjectFile, common::gProjectParams);
  // The project information that the plot programs read agrees with the control file.
  common::DefaultProjInfo(common::gProjectInfo);
  common::VKRPROJN();
  common::WriteProjInfo();
  catalogue();

  writeTopography(1);
  const double benches[] = {1250, 1235, 1220, 1205};
  for (int i = 0; i < 4; ++i) writeBench(2 + i, benches[i]);

  writeSection(7, 4, {50, 450}, {1150, 450});
  writeSection(8, 6, {150, 150}, {1050, 750});
  // The tie set: west, middle and east section, each with its ore bodies (the middle one with a
  // third, small one).
  writeSection(9, 2, {600, 50}, {600, 850}, -50, {{380, 1150, 40, 22}, {560, 1215, 55, 18}});
  writeSection(6, 2, {600, 50}, {600, 850}, 0, {{400, 1150, 45, 25}, {545, 1210, 50, 20}, {470, 1125, 15, 8}});
  writeSection(10, 2, {600, 50}, {600, 850}, 50, {{420, 1155, 38, 20}, {530, 1205, 45, 17}});
  writeAnswerFiles();
  rt::closeAllUnits();
  std::filesystem::current_path(here);
}
