// The request block of one pit or dump expansion: filled by the EXPANDUP/EXPANDDOWN command,
// read and partly updated by the expansion engine. Road arrays are indexed 1 .. 3. The number
// of roads picked and the direction chosen by the command loop are the editor's pit work data
// (RoadCount, ExpandDir); the engine goes by the sign of ReqInterval.
#pragma once
#include <array>

namespace pitdesign {

constexpr int kMaxRoads = 3;

struct ExpandRequest {
  int ReqExpansions = 0;  // benches to build
  float ReqInterval = 0;  // vertical interval per bench; positive builds upwards
  // Slope selector: > 0 a fixed angle in degrees (45.0 with the horizontal offset option),
  // -1 .. -5 slope template 1 .. 5, -6 the current waste dump design surface.
  float ReqSlope = 0;
  std::array<float, kMaxRoads + 1> ReqGrade{};  // percent
  std::array<int, kMaxRoads + 1> RoadVertex{};
  std::array<float, kMaxRoads + 1> RoadX1{}, RoadY1{}, RoadX2{}, RoadY2{};
  std::array<float, kMaxRoads + 1> RoadWidth{};
  int RoadsUnit = 0;
  int RampUnit = 0;
  std::array<int, kMaxRoads + 1> RoadFirstRec{}, RoadLastRec{};
  float BenchElevation = 0;  // elevation of the bench being built
  int SlopeUnit = 0;         // unit of the open slope template data file, 0 when none
};
inline ExpandRequest gExpandRequest;

}  // namespace pitdesign
