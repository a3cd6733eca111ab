// The demo's converted DXF map: a plan map "DXF survey" of DXF traces on three AutoCAD layers (a
// haul road whose layer name is longer than one attribute field, the pit limit, and surveyed
// contours named by their elevation), and the layer styles of both answer files. The display is
// left switched off: the user picks the map in the DXF map dialog.
#include <cmath>
#include <string>
#include <vector>

#include "common/tracefile.h"
#include "demo/demo.h"
#include "demo/planmap.h"
#include "editor/answerset.h"

namespace {

using common::gTraceBuffer;

constexpr double kPi = 3.14159265358979323846;

struct Layer {
  const char* name;
  int pen, lineType, elevations, label;
};
// In record order, which is the order of the layer table.
const Layer kLayers[] = {
    {"HAUL_ROAD_CENTRELINES_EAST", 22, 1, 0, 1},  // deep spring green, labelled by its layer
    {"PIT_LIMIT", 24, 3, 0, 0},                   // deep azure, dashed
    {"SURVEY_CONTOURS", 30, 1, 1, 1},             // dark orange, one per bench, labelled by elevation
};

using demo::GridPt;

// A DXF trace of layer k (0-based) from block-grid points, appended to slot 1.
void appendDxf(const std::string& name, int k, const std::vector<GridPt>& pts) {
  auto& t = gTraceBuffer;
  std::string layer = kLayers[k].name;
  layer.resize(32, ' ');
  t.KeepAttrs = 1;
  t.TraceName = name;
  t.TraceType = "DXF";
  t.TraceName2 = layer.substr(0, 16);
  t.TraceAttr3 = layer.substr(16);
  t.TraceAttr4 = " ";
  demo::appendTracePoints(pts);
}

std::vector<GridPt> ellipse(double ru, double rv, int n = 60) {
  std::vector<GridPt> pts;
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * kPi * (i % n) / n;
    pts.push_back({600 + ru * std::cos(a), 450 + rv * std::sin(a)});
  }
  return pts;
}


void writeTraces(int map) {
  demo::openMapPair(map, 1);
  appendDxf("ROAD", 0, {{930, 450}, {1000, 400}, {1080, 350}, {1180, 300}});
  appendDxf("ROAD", 0, {{600, 775}, {640, 830}, {700, 890}});
  appendDxf("LIMIT", 1, ellipse(460, 330));
  // One contour a little outside each bench's pit outline, 1160 to 1250.
  for (double e = 1160; e <= 1250; e += 15) {
    const double r = 130 + (e - 1160) * 1.6;
    appendDxf(std::to_string(int(e)), 2, ellipse(1.35 * r, r));
  }
  gTraceBuffer.KeepAttrs = 0;
  common::CloseSlot(1);
}

void layerStyles(const char* file, int map) {
  demo::editAnswerSet(file, [map](editor::AnswerSet& a) {
    a.DxfMap = map;
    a.DxfMapSet = 0;
    a.ShowDXF = 1;
    for (std::size_t i = 1; i <= std::size(kLayers); ++i) {
      const Layer& l = kLayers[i - 1];
      a.DxfLayerName[i] = l.name;
      a.DxfLayerVisible[i] = 1;
      a.DxfLayerColor[i] = l.pen;
      a.DxfLineType[i] = l.lineType;
      a.DxfTreatAsElev[i] = l.elevations;
      a.DxfLayerLabel[i] = l.label;
    }
  });
}

}  // namespace

void demo::writeDxfMap(const std::string& folder) {
  demo::inPlanMaps(folder, [] {
    const int map = demo::addMapRecord("DXF survey");
    writeTraces(map);
    layerStyles("PITDIG.ANS", map);
    layerStyles("PLYDIG.ANS", map);
  });
}
