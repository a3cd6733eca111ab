// Run state of the converter: the main program's run values, the plot geometry table filled
// by the pre-scan, and the interpreter's state of the plot being converted.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "runtime/text.h"

namespace dxfconvert {

constexpr double kElevationNone = -999999.0;  // no elevation given (code 41 not met)
constexpr int kMaxPlots = 2112;               // plots the geometry table holds

struct ConverterRun {
  bool BatchMode = false;
  int SelectedPlot = 0;  // NU=: the one plot to convert; 0 converts all
  int PlotNumber = 1;    // plot being converted, from 1
  rt::Text<512> PlotFilePath;
  rt::Text<512> ScaleFilePath;  // as long as the plot file path it is made from
  rt::Text<15> UnitsFileName;
  rt::Text<36> PlotLayerName;
  rt::Text<512> NumberedDxfName;
  int OkToAll = 0;
  int OptionsCancelled = 0;
  double PlotScaleFactor = 1.0;
  float TextWidthFactor = 0.857142866f;
  std::array<bool, 100> PenUsed{};  // pens 1 to 99 the plot file selects (index 0 unused)
  bool ScanSawXdata = false;  // the pre-scan met code 44
  int ScanPlotCount = 0;      // plots the pre-scan counted (an empty one after a final code 7 too)
  // A message about the input was shown and the run went on: it ends with status 1.
  bool InputWarned = false;
  // The finished outputs of the earlier plots under their numbered names, in plot order.
  std::vector<std::string> NumberedOutputs;
};
inline ConverterRun gConverterRun;

// Code-39 geometry of each plot, 1-based by plot number.
struct PlotGeometryTable {
  std::array<double, kMaxPlots + 1> X1{}, Y1{}, Z1{}, X2{}, Y2{}, Z2{};
};
inline PlotGeometryTable gPlotGeometryTable;

struct PlotState {
  // interpreter
  double CurX = 0, CurY = 0;
  rt::Text<28> CurrentLayer;
  double CurrentElevation = kElevationNone;
  float TextHeight = 1.0f;  // the plot writer starts every file with a height of 1
  rt::Text<20> TextStyle = "STANDARD";
  // geometry of the current plot
  double X1 = 0, Y1 = 0, Z1 = 0;
  bool PlanPlot = true;
  bool FlatPlot = false;
  double SectionCos = 0, SectionSin = 0;
  double SectionAzimuth = 0;
  std::array<double, 3> SectionNormal{};
  double PlotOffsetX = 0, PlotOffsetY = 0;
};
inline PlotState gPlotState;

}  // namespace dxfconvert
