/*
 * Keeps the catalogue of maps, a file of fixed 180-byte records, and builds the traces of new maps
 * from topography contours. Every record passes through the shared gMapRecordBuffer: MapNamesFile
 * opens, reads, writes and closes the file on kMapNamesUnit, and the pack and unpack routines fix
 * the byte layout. LoadMapList counts the records, warns about cut files and impossible frames,
 * sorts the titles into gMapList, writes each record's order back, and sets gMapList.ReadWhole,
 * which StampMapAt checks before writing. The trace builders read the contours of gTraceBuffer's
 * read slot and append clipped or profiled traces to its write slot.
 */
#include "common/mapcatalog.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "common/clip.h"
#include "common/elevname.h"
#include "common/mapcoord.h"
#include "common/numtext.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "runtime/codec.h"
#include "runtime/freefmt.h"
#include "runtime/paths.h"
#include "runtime/units.h"

namespace common {

namespace {

// Second name given to every trace the builders below write.
const rt::Text<16> kProfileName2{"   1BLK"};

// A plan map's corners come from the project grid. P1 is the top-left (0, h), P2 the origin and P3
// (w, 0), turned to global by LocalToGlobal; the stored z values stay. Example: NX = 10 and DX = 5
// give w = 50.
void planCorners(MapRecordBuffer& b) {
  const ProjectParams& p = gProjectParams;
  const double w = p.ProjNX * p.ProjDX, h = p.ProjNY * p.ProjDY;
  const double local[3][2] = {{0, h}, {0, 0}, {w, 0}};
  for (int k = 0; k < 3; ++k) {
    double x = local[k][0], y = local[k][1], z = 0;
    LocalToGlobal(p.ProjX0, p.ProjY0, 0, p.ProjRotation, x, y, z);
    b.MapCorners[k][0] = x;
    b.MapCorners[k][1] = y;
  }
}

// The catalogue did not read whole: `whole` records were read of a file of `bytes` (-1 unknown).
void cutCatalogueBox(int whole, long long bytes) {
  std::string text = " The map names file " + std::string(kMapNamesFile);
  text += bytes >= 0 ? " (" + std::to_string(bytes) + " bytes, records of 180)" : std::string();
  text += whole == 0 ? " holds no whole record it can read"
                     : " can be read only up to map " + std::to_string(whole) + ", its last whole record";
  text += ": the maps after it are not listed, and the file is not written in this session.";
  DataMessageBox(text, "Velkrin Warning", 0, 3, 1);
}

// The read of record `whole` + 1 of the catalogue failed (the system's reason `error`), though the
// file holds it whole.
void unreadCatalogueBox(int whole, int error) {
  DataMessageBox(" The map names file " + std::string(kMapNamesFile) + " could not be read at map " +
                     std::to_string(whole + 1) + " (" + std::strerror(error) + "): " +
                     (whole == 0 ? std::string("no map is") : "only the maps before it are") +
                     " listed, and the file is not written in this session. Start TILK again; should the read "
                     "fail again, copy the project to another disk.",
                 "Velkrin Warning", 0, 3, 1);
}

// The first corner value of the record that is not a coordinate a survey can have (not a number,
// or beyond kWorldLimit), named as "P1.x"; empty when there is none. A plan map's x and y come
// from the project grid and are not looked at.
std::string unplacedCorner(const MapRecordBuffer& b) {
  static const char* const kNames[3][3] = {
      {"P1.x", "P1.y", "P1.z"}, {"P2.x", "P2.y", "P2.z"}, {"P3.x", "P3.y", "P3.z"}};
  // For plan maps (type 1) only z is checked.
  for (int k = 0; k < 3; ++k)
    for (int c = b.MapType == 1 ? 2 : 0; c < 3; ++c)
      if (!(std::fabs(b.MapCorners[k][c]) <= kWorldLimit)) return kNames[k][c];  // NaN fails too
  return {};
}

// Maps whose frame holds a value no survey has (map number, field); the first few are named.
void unplacedMapsBox(const std::vector<std::pair<int, std::string>>& maps) {
  // At most eight maps are named. With 11 maps, eight are listed, followed by "and 3 more".
  constexpr std::size_t kNamed = 8;
  std::string text;
  if (maps.size() == 1) {
    text = " Map " + std::to_string(maps[0].first) + " of the map names file " + std::string(kMapNamesFile) +
           " cannot be opened: its frame value " + maps[0].second + " is no coordinate of a survey.";
  } else {
    text = " Maps of the map names file " + std::string(kMapNamesFile) +
           " cannot be opened, a frame value of each being no coordinate of a survey:";
    for (std::size_t i = 0; i < maps.size() && i < kNamed; ++i)
      text += (i ? ", map " : " map ") + std::to_string(maps[i].first) + " (" + maps[i].second + ")";
    if (maps.size() > kNamed) text += " and " + std::to_string(maps.size() - kNamed) + " more";
    text += ".";
  }
  DataMessageBox(text, "Velkrin Warning", 0, 3, 1);
}

void mapWriteErrorBox() {
  DataMessageBox("ERROR Writing Map Names Data File VK6X0000.NMS", "SYSTEM Error", 0, 4, 1);
}

bool rotated() { return gProjectParams.ProjRotation != 0; }

// A unit of zero or less means no log.
void logLine(int unit, std::string_view text, const rt::Text<16>& name) {
  if (unit > 0) rt::writeLine(unit, rt::writeFree({text, name}));
}

// Walks the traces of the read slot from its first record; for each whose name reads as an
// elevation (ElevFromName) `visit` gets the elevation and the entry's extents (xmin, xmax, ymin,
// ymax), and reads the points itself when it wants them.
template <class Visit>
void forEachContour(Visit visit) {
  TraceBuffer& t = gTraceBuffer;
  const int rs = t.ReadSlot;
  for (int n = 1;; ++n) {
    // Records are numbered from 1. The walk ends at the first head that cannot be read.
    t.SlotRec[rs] = n;
    float exmin, exmax, eymin, eymax;
    if (ReadTraceHead(exmin, exmax, eymin, eymax) != 0) break;
    // A copy is used, because ElevFromName may add a point to the name it reads.
    rt::Text<16> entryName = t.TraceName;
    float elev;
    if (ElevFromName(entryName, elev) != 0) continue;
    visit(elev, exmin, exmax, eymin, eymax);
  }
}

// Linear interpolation, with equal positions giving the first elevation instead of dividing by
// zero. Example: (0,100) and (10,110) at s = 5 give 105.
float interp(float sa, float ea, float sb, float eb, float s) {
  if (sb == sa) return ea;
  return ea + (eb - ea) * (s - sa) / (sb - sa);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The record

void PackMapRecord(const MapRecordBuffer& b, std::uint8_t* r) {
  // Layout: title in bytes 0-63, order at 64, three corners of three doubles from 68 in 24-byte
  // steps, T1, T2 and T3 at 140, 148 and 156, scale as a float at 164, type at 168, and flags in
  // 172-179.
  rt::putText(r, 0, 64, b.MapTitle.view());
  rt::putI4(r, 64, b.Order);
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 3; ++c) rt::putR8(r, 68 + 24 * k + 8 * c, b.MapCorners[k][c]);
  rt::putR8(r, 140, b.T1);
  rt::putR8(r, 148, b.T2);
  rt::putR8(r, 156, b.T3);
  rt::putR4(r, 164, b.Scale);
  rt::putI4(r, 168, b.MapType);
  rt::putText(r, 172, 8, b.MapFlags.view());
}

void UnpackMapRecord(const std::uint8_t* r, MapRecordBuffer& b) {
  b.MapTitle = rt::getText(r, 0, 64);
  b.Order = rt::getI4(r, 64);
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 3; ++c) b.MapCorners[k][c] = rt::getR8(r, 68 + 24 * k + 8 * c);
  b.T1 = rt::getR8(r, 140);
  b.T2 = rt::getR8(r, 148);
  b.T3 = rt::getR8(r, 156);
  b.Scale = rt::getR4(r, 164);
  b.MapType = rt::getI4(r, 168);
  b.MapFlags = rt::getText(r, 172, 8);
}

int MapNamesFile(int operation) {
  MapRecordBuffer& b = gMapRecordBuffer;
  switch (operation) {
    case 1: {
      std::uint8_t r[kMapRecl];
      // Reads record MapRecNo. A plan map's stored x and y are then replaced from the project
      // grid.
      if (rt::readRecord(kMapNamesUnit, b.MapRecNo, r) != rt::kOk) return kMapNotRead;
      UnpackMapRecord(r, b);
      if (b.MapType == 1) planCorners(b);
      return kMapOk;
    }
    case 2: {
      std::uint8_t r[kMapRecl];
      PackMapRecord(b, r);
      // Each written record is flushed, and a failed flush counts as a failed write.
      if (rt::writeRecord(kMapNamesUnit, b.MapRecNo, r) != rt::kOk ||
          rt::flushUnit(kMapNamesUnit) != rt::kOk) {
        mapWriteErrorBox();
        return kMapNotWritten;
      }
      return kMapOk;
    }
    case 3:
    case 4:
      // The unit is closed before it is reopened. Up to 21 attempts follow one another with no
      // wait between them.
      rt::closeUnit(kMapNamesUnit);
      for (int attempt = 1; attempt <= 21; ++attempt) {
        if (FileExists(kMapNamesFile) == 1 &&
            rt::openUnit(kMapNamesUnit, kMapNamesFile, rt::FileStatus::Old, rt::Access::Direct,
                         kMapRecl) == rt::kOk) {
          // -1 marks the file open; StampMapAt uses this to skip a second open.
          b.FileOpen = -1;
          return kMapOk;
        }
      }
      return kMapNotOpened;
    case 5:
      // Creating a file refuses one that already exists.
      if (FileExists(kMapNamesFile) == 1) return kMapNotOpened;
      rt::closeUnit(kMapNamesUnit);
      if (rt::openUnit(kMapNamesUnit, kMapNamesFile, rt::FileStatus::New, rt::Access::Direct,
                       kMapRecl) != rt::kOk)
        return kMapNotOpened;
      b.FileOpen = -1;
      return kMapOk;
    case 6:
      rt::closeUnit(kMapNamesUnit);
      b.FileOpen = 0;
      return kMapOk;
    default:
      return kMapOk;
  }
}

bool ReadMapRecord(int map) {
  if (map < 1 || map > gMapList.MapCount) return false;
  bool ok = MapNamesFile(3) == kMapOk;
  if (ok) {
    gMapRecordBuffer.MapRecNo = map;
    // A record with a frame value no survey can have counts as unreadable.
    ok = MapNamesFile(1) == kMapOk && unplacedCorner(gMapRecordBuffer).empty();
  }
  // The file is closed whatever the result.
  MapNamesFile(6);
  return ok;
}

void LoadMapList() {
  MapList& l = gMapList;
  MapRecordBuffer& b = gMapRecordBuffer;
  l.MapCount = 0;
  l.ReadWhole = true;
  if (MapNamesFile(3) != kMapOk) return;
  int n = 0;
  bool capped = false;
  std::vector<std::pair<int, std::string>> unplaced;  // maps whose frame no survey has
  int readError = 0;  // the system's reason when the read of the record after the last failed
  for (;;) {
    b.MapRecNo = n + 1;
    // errno is cleared so that readError reflects only this read.
    errno = 0;
    if (MapNamesFile(1) != kMapOk) {
      readError = errno;
      break;
    }
    // The check follows a successful read of record kMaxMaps + 1, so a file of exactly 2000 maps
    // gets no warning.
    if (n == kMaxMaps) {
      DataMessageBox("More than 2000 maps in the map names file VK6X0000.NMS\r"
                     "Only the first 2000 maps are listed",
                     "Velkrin Warning", 0, 3, 1);
      capped = true;
      break;
    }
    ++n;
    if (std::string field = unplacedCorner(b); !field.empty()) unplaced.emplace_back(n, std::move(field));
  }
  l.MapCount = n;
  if (!capped) {
    // A record cut short (or unreadable) hides the maps after it: the file is told and left as it
    // is, so that a later whole copy of it is not overwritten from a part.
    std::error_code ec;
    const std::uintmax_t bytes = std::filesystem::file_size(rt::unitPath(kMapNamesUnit), ec);
    // Example: three maps read from a 600-byte file (540 expected) gives the cut box. A 720-byte
    // file whose fourth read set errno gives the unread box instead.
    if (ec || bytes != std::uintmax_t(n) * kMapRecl) {
      l.ReadWhole = false;
      // A record the file holds whole whose read failed says nothing of what the file holds.
      if (!ec && bytes >= std::uintmax_t(n + 1) * kMapRecl && readError != 0)
        unreadCatalogueBox(n, readError);
      else
        cutCatalogueBox(n, ec ? -1 : static_cast<long long>(bytes));
    }
  }
  if (!unplaced.empty()) unplacedMapsBox(unplaced);
  // Before sorting, entry i points to record i. The arrays are indexed from 1.
  for (int i = 1; i <= n; ++i) l.MapOrder[i] = short(i);

  for (int i = 1; i <= n; ++i) {
    b.MapRecNo = i;
    // A second read that fails shortens the list to the records read so far.
    if (MapNamesFile(1) != kMapOk) {
      l.MapCount = i - 1;
      n = i - 1;
      break;
    }
    rt::Text<64> t = b.MapTitle;
    // An uppercase copy of the title makes the sort ignore the case of a-z.
    for (std::size_t k = 0; k < 64; ++k)
      if (t[k] >= 'a' && t[k] <= 'z') t[k] = char(t[k] - 'a' + 'A');
    l.MapTitles[i] = t;
  }

  // Bubble sort by the byte values of the blank-padded titles; equal titles keep their order.
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 1; i < n; ++i) {
      // Example: "ABC" sorts before "ABD". Only neighbours are swapped, so equal titles never
      // change places.
      if (l.MapTitles[i].view() > l.MapTitles[i + 1].view()) {
        std::swap(l.MapTitles[i], l.MapTitles[i + 1]);
        std::swap(l.MapOrder[i], l.MapOrder[i + 1]);
        swapped = true;
      }
    }
  }

  // The records go back with their order (and plan maps with their corners worked out from the
  // project control file); without the project's placing values the corners would be wrong: the
  // file is left as it is.
  for (int i = 1; i <= n && PlacingLineUnread() == 0 && l.ReadWhole; ++i) {
    b.MapRecNo = i;
    if (MapNamesFile(1) != kMapOk) break;
    b.Order = l.MapOrder[i];
    if (MapNamesFile(2) != kMapOk) break;
  }
  MapNamesFile(6);
}

int StampMapAt(double day) {
  MapRecordBuffer& b = gMapRecordBuffer;
  // The traces are saved already: the box says so, and that the map list does not show it.
  auto notStamped = [](std::string_view why) {
    DataMessageBox(" The map is saved, but its save time could not be recorded: the map names file " +
                       std::string(kMapNamesFile) + " could not be " + std::string(why) +
                       ". The map list does not show this save.",
                   "Velkrin Warning", 0, 3, 1);
  };
  // A catalogue read in part is never written, so the maps beyond the readable part are not lost.
  if (!gMapList.ReadWhole) {
    notStamped("read whole at the start, and is not written");
    return kMapNotWritten;
  }
  // The file is opened only when a caller has not left it open; it is closed at the end either
  // way.
  if (b.FileOpen != -1 && MapNamesFile(3) != kMapOk) {
    notStamped("opened");
    return kMapNotOpened;
  }
  // Reads record MapRecNo as the caller left it, so that number must name the saved map.
  int st = MapNamesFile(1);
  if (st != kMapOk) notStamped("read");
  if (st == kMapOk) {
    b.T1 = day;
    b.T3 = day - 1.0;
    st = MapNamesFile(2);
  }
  // The save time is the last word of a save: it reaches the disk with it.
  if (st == kMapOk && rt::syncUnit(kMapNamesUnit) != rt::kOk) {
    mapWriteErrorBox();
    st = kMapNotWritten;
  }
  MapNamesFile(6);
  return st;
}

int StampMap() {
  double day = 0;
  DayNow(day);
  return StampMapAt(day);
}

// The horizontal extent comes from y for types 2 and 3, from x for types 4 and 5, and from the
// plan length P2-P3 for type 6. The vertical extent runs from P2's z to P1's z. Example: type 6
// with P2 (0,0) and P3 (30,40) gives xmax 50.
void MapExtents(float& xmin, float& ymin, float& xmax, float& ymax) {
  const MapRecordBuffer& b = gMapRecordBuffer;
  const auto& p1 = b.MapCorners[0];
  const auto& p2 = b.MapCorners[1];
  const auto& p3 = b.MapCorners[2];
  const int t = b.MapType;
  switch (t) {
    case 2: case 3:
      xmin = XLOCAL(p2[1], t);
      ymin = float(p2[2]);
      xmax = XLOCAL(p3[1], t);
      ymax = float(p1[2]);
      break;
    case 4: case 5:
      xmin = XLOCAL(p2[0], t);
      ymin = float(p2[2]);
      xmax = XLOCAL(p3[0], t);
      ymax = float(p1[2]);
      break;
    case 6:
      xmin = 0;
      ymin = float(p2[2]);
      xmax = float(std::sqrt((p3[0] - p2[0]) * (p3[0] - p2[0]) + (p3[1] - p2[1]) * (p3[1] - p2[1])));
      ymax = float(p1[2]);
      break;
    default:
      xmin = XLOCAL(p2[0], t);
      ymin = YLOCAL(p2[1], t);
      xmax = XLOCAL(p3[0], t);
      ymax = YLOCAL(p1[1], t);
      break;
  }
}

void PolyArea(const float* x, const float* y, int n, float& area) {
  // Fewer than two points enclose nothing.
  if (n < 2) {
    area = 0;
    return;
  }
  double sum = 0;
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    // Subtracting 2*x[0] leaves the sum unchanged, because the y steps of a closed ring add to
    // zero, but it keeps large coordinates from losing precision. The unit square taken
    // counterclockwise sums to 2, giving area -1; clockwise rings give positive areas.
    sum += (double(x[i]) + x[j] - 2.0 * x[0]) * (double(y[j]) - y[i]);
  }
  area = float(-0.5 * sum);
}

void IndexSort(const float* values, int* index, int n) {
  // The arrays are indexed from 1, so both need n + 1 entries. The stable sort keeps equal values
  // in their input order.
  for (int i = 1; i <= n; ++i) index[i] = i;
  std::stable_sort(index + 1, index + n + 1, [&](int a, int b) { return values[a] < values[b]; });
}

// ---------------------------------------------------------------------------------------------
// New-map traces

void ClipWriteTraces(int n, float xmin, float ymin, float xmax, float ymax) {
  TraceBuffer& t = gTraceBuffer;
  const WorkPoints& w = gWorkPoints;
  // The point count is clamped to the buffer.
  n = std::clamp(n, 0, kMaxTracePoints);
  int run = 0;
  auto flush = [&]() {
    // Runs shorter than two points are dropped. SlotRec is advanced before WriteTrace, so each
    // trace goes to the next record of the write slot. Rotated points go back to plan coordinates
    // before writing.
    if (run >= 2) {
      t.TraceNpt = run;
      if (rotated())
        for (int i = 1; i <= run; ++i) ViewToPlan(t.TraceX[i], t.TraceY[i]);
      t.SlotRec[t.WriteSlot] += 1;
      WriteTrace();
    }
    run = 0;
  };
  auto add = [&](float x, float y) {
    // A run that reaches kMaxTracePoints is written, and a new one starts.
    if (run == kMaxTracePoints) flush();
    ++run;
    t.TraceX[run] = x;
    t.TraceY[run] = y;
  };
  for (int i = 1; i < n; ++i) {
    float xa = w.WorkX[i], ya = w.WorkY[i], xb = w.WorkX[i + 1], yb = w.WorkY[i + 1];
    if (!ClipSeg(xa, ya, xb, yb, xmin, xmax, ymin, ymax)) {
      flush();
      continue;
    }
    // Only a run's first point is a segment start. Later segments begin at the previous end, which
    // was not moved because that segment stayed inside the box.
    if (run == 0) add(xa, ya);
    add(xb, yb);
    // The segment left the box: the run ends at the crossing point.
    if (xb != w.WorkX[i + 1] || yb != w.WorkY[i + 1]) flush();
  }
  flush();
}

void CopyContours(float xmin, float ymin, float xmax, float ymax, const rt::Text<16>& defaultName,
                  int levelCount, const float* levels, const rt::Text<16>* names, float interval,
                  int logUnit) {
  TraceBuffer& t = gTraceBuffer;
  const ProjectParams& p = gProjectParams;
  // base is the frame's lowest elevation, taken from P2's z. Example: interval 10 gives tol 5.01.
  const float base = float(gMapRecordBuffer.MapCorners[1][2]);
  const float tol = interval / 2.0f + 0.01f;
  t.TraceName2 = kProfileName2;
  // Rotated maps clip in view coordinates against the whole project grid, and the entry extents
  // are not used.
  if (rotated()) {
    xmin = 0;
    ymin = 0;
    xmax = float(p.ProjNX * p.ProjDX);
    ymax = float(p.ProjNY * p.ProjDY);
  }
  forEachContour([&](float elev, float exmin, float exmax, float eymin, float eymax) {
    rt::Text<16> newName;
    if (levelCount >= 1) {
      int match = 0;
      for (int j = 1; j <= levelCount && match == 0; ++j)
        if (std::fabs((elev - base) - levels[j]) <= 0.01f) match = j;
      if (match == 0) return;
      newName = names[match];
    } else {
      if (std::fabs(elev - base) > tol) return;
      newName = defaultName;
    }
    // The quick reject by extents works in plan coordinates, so it is applied only to unrotated
    // maps.
    if (!rotated() && (exmax < xmin || exmin > xmax || eymax < ymin || eymin > ymax)) return;
    logLine(logUnit, " Adding Trace ", newName);
    rt::Text<16> block;
    if (ReadTracePoints(block) != 0) return;
    const int npt = t.TraceNpt;
    for (int i = 1; i <= npt; ++i) {
      gWorkPoints.WorkX[i] = t.TraceX[i];
      gWorkPoints.WorkY[i] = t.TraceY[i];
      // Points are turned to view coordinates for clipping; ClipWriteTraces turns them back.
      if (rotated()) PlanToView(gWorkPoints.WorkX[i], gWorkPoints.WorkY[i]);
    }
    t.TraceName = newName;
    t.TraceName2 = kProfileName2;  // not the second name of the contour just read
    ClipWriteTraces(npt, xmin, ymin, xmax, ymax);
  });
}

void TopoProfile(float xmin, float /*ymin*/, float xmax, float /*ymax*/, const rt::Text<16>& name,
                 int logUnit) {
  TraceBuffer& t = gTraceBuffer;
  const MapRecordBuffer& b = gMapRecordBuffer;
  const auto& p1 = b.MapCorners[0];
  const auto& p2 = b.MapCorners[1];
  const auto& p3 = b.MapCorners[2];
  // The section runs from P2 to P3 in local plan coordinates. Along the unit vector u, s is the
  // distance along the section and d the signed offset from it.
  const float x2 = XLOCAL(p2[0], 1), y2 = YLOCAL(p2[1], 1);
  const float x3 = XLOCAL(p3[0], 1), y3 = YLOCAL(p3[1], 1);
  const float len = std::sqrt((x3 - x2) * (x3 - x2) + (y3 - y2) * (y3 - y2));
  if (!(len > 0)) return;
  const float ux = (x3 - x2) / len, uy = (y3 - y2) / len;
  t.TraceName2 = kProfileName2;
  // Contour elevations are clamped into the frame with a 0.01 margin and then raised by 0.01.
  // Example: frame 1000 to 1200 and contour 1250 gives 1199.99 + 0.01 = 1200.
  const float zlo = float(p2[2]) + 0.01f, zhi = float(p1[2]) - 0.01f;

  // Work points: s along the section, elevation; at most 20,000 with the two end points.
  constexpr int kMaxWork = kMaxTracePoints - 2;
  std::vector<float> ws, we;
  bool capped = false;
  auto addWork = [&](float s, float e) {
    if (int(ws.size()) >= kMaxWork) {
      capped = true;
      return;
    }
    ws.push_back(s);
    we.push_back(e);
  };
  forEachContour([&](float elev, float, float, float, float) {
    rt::Text<16> block;
    if (ReadTracePoints(block) != 0) return;
    const float e = std::clamp(elev, zlo, zhi) + 0.01f;
    for (int i = 1; i < t.TraceNpt; ++i) {
      const float xa = t.TraceX[i], ya = t.TraceY[i], xb = t.TraceX[i + 1], yb = t.TraceY[i + 1];
      const float sa = ux * (xa - x2) + uy * (ya - y2), da = ux * (ya - y2) - uy * (xa - x2);
      const float sb = ux * (xb - x2) + uy * (yb - y2), db = ux * (yb - y2) - uy * (xb - x2);
      // Only segments whose ends lie on opposite sides of the line, or on it, are used.
      if (!((da <= 0 && db >= 0) || (da >= 0 && db <= 0))) continue;
      // A segment lying along the line adds both ends. Otherwise the crossing is interpolated: da
      // = 2, db = -2, sa = 10, sb = 20 give s = 15.
      if (std::fabs(da - db) < 0.001f) {
        addWork(sa, e);
        addWork(sb, e);
      } else {
        addWork(sa + (sb - sa) * da / (da - db), e);
      }
    }
  });
  if (capped)
    DataMessageBox("More than 20000 points in the topography profile\r"
                   "The profile is cut at 20000 points",
                   "Velkrin Warning", 0, 3, 1);
  const int nw = int(ws.size());
  if (nw < 2) return;
  // Points all beyond one end give no profile.
  if (std::all_of(ws.begin(), ws.end(), [&](float s) { return s > len; })) return;
  if (std::all_of(ws.begin(), ws.end(), [](float s) { return s < 0; })) return;

  std::vector<int> idx(nw + 1);
  std::vector<float> s1(nw + 1);
  for (int i = 0; i < nw; ++i) s1[i + 1] = ws[i];
  // IndexSort takes arrays indexed from 1. s and e then receive the points in order of s, indexed
  // from 0.
  IndexSort(s1.data(), idx.data(), nw);
  std::vector<float> s(nw), e(nw);
  for (int i = 0; i < nw; ++i) {
    s[i] = ws[idx[i + 1] - 1];
    e[i] = we[idx[i + 1] - 1];
  }
  int first = 0;
  while (first < nw && s[first] < 0) ++first;
  int last = nw - 1;
  while (last >= 0 && s[last] > len) --last;

  int np = 0;
  auto put = [&](float sv, float ev) {
    ++np;
    t.TraceX[np] = sv;
    t.TraceY[np] = ev;
  };
  // If no point falls within 0 to len but one lies on each side, both ends are interpolated on
  // that single span. With no point before 0, there is nothing to interpolate.
  if (s[first] >= len) {
    if (first == 0) return;
    put(0, interp(s[first - 1], e[first - 1], s[first], e[first], 0));
    put(len, interp(s[first - 1], e[first - 1], s[first], e[first], len));
  } else {
    // Each end is interpolated from its outside neighbour when there is one; otherwise it takes
    // the nearest point's elevation.
    put(0, first > 0 ? interp(s[first - 1], e[first - 1], s[first], e[first], 0) : e[first]);
    for (int i = first; i <= last; ++i) put(s[i], e[i]);
    put(len, last < nw - 1 ? interp(s[last], e[last], s[last + 1], e[last + 1], len) : e[last]);
  }
  t.TraceNpt = np;
  logLine(logUnit, " Adding trace ", name);
  if (b.MapType != 6)
    for (int i = 1; i <= np; ++i) t.TraceX[i] = xmax >= xmin ? xmin + t.TraceX[i] : xmin - t.TraceX[i];
  OrderSteps(0.05f);
  t.TraceName = name;
  t.TraceName2 = kProfileName2;
  t.SlotRec[t.WriteSlot] += 1;
  WriteTrace();
}

void OrderSteps(float tolerance) {
  TraceBuffer& t = gTraceBuffer;
  // Example: tolerance 0.05 and scale 1000 give d = 50 on a metric project, or 50 / 39.37 on any
  // other.
  float d = tolerance * gMapRecordBuffer.Scale;
  if (!ProjectIsMetric()) d /= 39.37f;
  const int n = t.TraceNpt;
  auto& x = t.TraceX;
  auto& y = t.TraceY;
  int i = 1;
  while (i < n) {
    if (std::fabs(x[i + 1] - x[i]) > d) {
      ++i;
      continue;
    }
    // Points whose x values differ step by step by no more than d form a group from i to j.
    int j = i + 1;
    while (j < n && std::fabs(x[j + 1] - x[j]) <= d) ++j;
    // Inside a group, y is sorted to follow the trend from the point before the group to the point
    // after, so a near-vertical step is drawn in one direction. A group made of just the last two
    // points is left as it is.
    if (i != n - 1) {
      const float before = i > 1 ? y[i - 1] : y[i];
      const float after = j < n ? y[j + 1] : y[j];
      const bool ascending = before <= after;
      for (bool swapped = true; swapped;) {
        swapped = false;
        for (int k = i; k < j; ++k) {
          if (ascending ? y[k] > y[k + 1] : y[k] < y[k + 1]) {
            std::swap(x[k], x[k + 1]);
            std::swap(y[k], y[k + 1]);
            swapped = true;
          }
        }
      }
    }
    // Scanning continues after the group.
    i = j + 1;
  }
}

}  // namespace common
