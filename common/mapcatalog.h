// The map catalogue "VK6X0000.NMS": one 180-byte record per map (record number = map number):
//   0 title(64)  64 order (I4)  68 P1  92 P2  116 P3 (3 x R8 each: x, y, z)
//   140 T1  148 T2  156 T3 (R8 day numbers)  164 scale (R4)  168 type (I4)  172 flags(8)
// and the helpers that build a new map's first traces from the topography map.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "runtime/text.h"

namespace common {

constexpr int kMapRecl = 180;
constexpr int kMaxMaps = 2000;
constexpr int kMapNamesUnit = 25;
inline constexpr std::string_view kMapNamesFile = "VK6X0000.NMS";

// One catalogue record in memory. MapCorners[k - 1] is corner Pk (P1 upper left, P2 lower left,
// P3 lower right), each x, y, z in world coordinates.
struct MapRecordBuffer {
  int MapRecNo = 1;
  rt::Text<64> MapTitle;
  std::array<std::array<double, 3>, 3> MapCorners{};
  double T1 = 0, T2 = 0;
  int Order = 0;
  int MapType = 1;
  float Scale = 0;
  rt::Text<8> MapFlags{"00000000"};
  int FileOpen = 0;  // -1 while the map names file is open
  double T3 = 0;
};
inline MapRecordBuffer gMapRecordBuffer;

// Map titles in title order (1-based).
struct MapList {
  std::array<short, kMaxMaps + 1> MapOrder{};
  int MapCount = 0;
  std::array<rt::Text<64>, kMaxMaps + 1> MapTitles{};
  // False when LoadMapList could not read the catalogue to its end (a record cut short): the
  // list then lacks the maps after the cut, and the file is not written in the session.
  bool ReadWhole = true;
};
inline MapList gMapList;

// Status values of MapNamesFile.
enum MapFileStatus : int {
  kMapOk = 0,
  kMapNotRead = 1,
  kMapNotOpened = 2,
  kMapNotWritten = 3,  // a write failed (reported)
};

// Operations: 1 read record MapRecNo (plan maps get their corners from the project grid),
// 2 write it, 3 and 4 open the existing file (21 attempts), 5 create it when it does not exist,
// 6 close. Uses unit 25.
int MapNamesFile(int operation);
// Reads catalogue record `map` into the map record buffer: opens the file, reads, closes. False
// for a map outside the catalogue, a file that cannot be opened or read, or a frame value that
// is no coordinate of a survey (not a number, or beyond kWorldLimit; a plan map's x and y come
// from the project grid).
bool ReadMapRecord(int map);

// Record layout helpers (180 bytes).
void PackMapRecord(const MapRecordBuffer& b, std::uint8_t* rec);
void UnpackMapRecord(const std::uint8_t* rec, MapRecordBuffer& b);

// Builds gMapList (sorted titles) and rewrites the order fields. A catalogue that does not read
// to its end, and maps whose frame no survey has, are told in a box; the order fields are then
// written only when the catalogue read whole and the project's placing values were read.
void LoadMapList();
// Records a save of map MapRecNo: T1 = now (day number), T3 = T1 - 1. Returns 0 when stamped.
int StampMap();
int StampMapAt(double dayNumber);
void MapExtents(float& xmin, float& ymin, float& xmax, float& ymax);
void PolyArea(const float* x, const float* y, int n, float& area);  // x[0..n-1], y[0..n-1]

// Copies the traces of the read slot whose elevation matches a level into the write slot,
// clipped to the box. levels/names are 1-based (count entries); interval is the contour interval
// used without levels. logUnit > 0 receives " Adding Trace " lines.
void CopyContours(float xmin, float ymin, float xmax, float ymax, const rt::Text<16>& defaultName,
                  int levelCount, const float* levels, const rt::Text<16>* names, float interval,
                  int logUnit);
// Writes the parts of the polyline gWorkPoints (1..n) inside the box as traces of the write slot.
void ClipWriteTraces(int n, float xmin, float ymin, float xmax, float ymax);
// The topography profile of the section map in the buffer from the contours of the read slot.
void TopoProfile(float xmin, float ymin, float xmax, float ymax, const rt::Text<16>& name,
                 int logUnit);
// index[1..n] := 1..n sorted by ascending values[1..n] (1-based arrays).
void IndexSort(const float* values, int* index, int n);
// Sorts the points of steep steps of the current trace by Y.
void OrderSteps(float tolerance);

}  // namespace common
