// The project control file "VK6X0000.PCF": fixed-column text, 514 lines, each beginning with
// one blank (title, origin and rotation, block counts and sizes, units, topography map, five
// layers with 100 trace and 100 location names each).
#pragma once
#include <array>
#include <string_view>

#include "runtime/text.h"

namespace common {

constexpr int kLayers = 5;
constexpr int kLayerNames = 100;
inline constexpr std::string_view kProjectFile = "VK6X0000.PCF";
// World coordinates (an origin, a base elevation, a map's corner) lie within this distance of
// zero in any survey, in metres or feet (a UTM northing is at most 10,000 km).
inline constexpr double kWorldLimit = 1e8;

// Layer arrays are 1-based: [layer 1..5][index 1..100].
struct ProjectParams {
  rt::Text<64> ProjTitle;
  double ProjX0 = 0, ProjY0 = 0, ProjZ0 = 0, ProjRotation = 0;
  int ProjNX = 1, ProjNY = 1, ProjNZ = 1;
  double ProjDX = 20, ProjDY = 20, ProjDZ = 10;
  rt::Text<6> ProjUnits{"FEET"};
  rt::Text<64> DefaultTopoMap{"TOPOGRAPHY"};
  int UseTopoMap = 0;
  int Spare = 0;
  int LayerCount = 1;
  std::array<rt::Text<16>, kLayers + 1> LayerNames{};
  std::array<int, kLayers + 1> LayerTraceCount{};
  std::array<int, kLayers + 1> LayerLocCount{};
  std::array<std::array<rt::Text<16>, kLayerNames + 1>, kLayers + 1> LayerTraceNames{};
  std::array<std::array<rt::Text<16>, kLayerNames + 1>, kLayers + 1> LayerLocNames{};
};
inline ProjectParams gProjectParams;

// The values of a new project file.
ProjectParams DefaultProjectParams();
bool ProjectIsMetric();  // ProjUnits is "METERS"

// Reads the project control file of the current folder into gProjectParams (defaults first,
// then the values read, then a check), or creates it with the defaults when it is missing from
// a folder whose map catalogue names no maps. After a complete read (and after creating the
// file) the project fields of common::gProjectInfo are filled. Returns 0 when the file was read
// or created, 1 when it could not be read completely, its origin or rotation is not a finite
// number, a block count is one no project holds, or it is missing beside a catalogue of maps
// (reported), 2 when it could not be created. Counts no project holds are named in a box (the
// line and the field) and replaced: those of line 3 by the defaults, the layer counts held to the
// names the file lists.
int VKRPROJN();
// After VKRPROJN: 0 when every value that places map points was read (or the file was made
// with the defaults); else the first line holding such a value that was not read whole (2 the
// origin and rotation, 3 the block counts, 4 the block sizes), or kFileUnopened. Map points then
// rest on wrong project values, and nothing derived from them may be written to the project's
// files.
constexpr int kFileUnopened = -1;  // missing beside a catalogue of maps, or not to be opened
int PlacingLineUnread();
// After VKRPROJN: true when line 3 was read but holds a count that no project holds (a count
// below zero, more benches than a project's files can give): PlacingLineUnread() is 3 then.
bool PlacingCountRefused();

// Writes p as a project control file of 514 lines (a file that exists is replaced).
// Returns 0, or non-zero when the file could not be written.
int WriteProjectFile(std::string_view path, const ProjectParams& p);

}  // namespace common
