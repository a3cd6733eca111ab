// The demo plot files, written with the plot writer, each with its scale file: "DEMOPLOT.PLT"
// holds plan plots of the pit at the 1200 and the 1180 bench, "DEMOSECT.PLT" east-west
// sections through it at northings 6723550 and 6723450. A file holds plots of one kind, since a
// reader takes the kind of its plots from the file's geometry. The sheets are metric (1:1000);
// the 1180 plan's north arrow is drawn in paper inches, so a converter's plot scale sizes it.
#include <cmath>
#include <string>
#include <vector>

#include "common/plotfile.h"
#include "demo/demo.h"
#include "runtime/units.h"

namespace {

using namespace common;

// Plot coordinates are relative to the first point of each plot's geometry record; in the
// section the vertical coordinate is relative to its elevation. A plan's geometry is in project
// coordinates (the plot's centre on the pit's, its elevation above the origin at 1100: 100 is
// the 1200 bench), a section's in world coordinates (east-west lines through the pit).
constexpr float kPlan[6] = {100, -50, 100, 1100, 950, 100};
constexpr float kPlanBelow[6] = {100, -50, 80, 1100, 950, 80};
constexpr float kSection[6] = {451434, 6723550, 1100, 452434, 6723550, 1300};
constexpr float kSectionSouth[6] = {451434, 6723450, 1100, 452434, 6723450, 1300};

// The pen of the frame, title block, legend and scale bar: grey shows on the black screen and on
// white paper alike.
constexpr int kSheetPen = 9;

int gUnit = 0;

void code(int c) { PLTWINT(gUnit, c); }

void line(std::vector<float> xy) {
  std::vector<float> x, y;
  for (std::size_t k = 0; k + 1 < xy.size(); k += 2) {
    x.push_back(xy[k]);
    y.push_back(xy[k + 1]);
  }
  PLTWLINE(int(x.size()), x.data(), y.data());
}

// An ellipse-like ring of n points around (cx, cy), closed.
void ring(float cx, float cy, float rx, float ry, int n) {
  std::vector<float> x, y;
  for (int k = 0; k <= n; ++k) {
    float a = float(k) * 6.2831853f / float(n);
    x.push_back(cx + rx * std::cos(a));
    y.push_back(cy + ry * std::sin(a));
  }
  PLTWLINE(int(x.size()), x.data(), y.data());
}

void marker(int c, float x, float y, float size) {
  code(c);  // 5 cross marker, 43 circle
  PLTWXY(gUnit, x, y);
  PLTWREAL(gUnit, size);
  PLTWINT(gUnit, 0);
}

void text(float x, float y, float height, float angle, int hor, int vert, const char* s) {
  PLTWHGT(height);
  PLTANGLE(angle);
  PLTJUST(hor, vert);
  PLTWTEXT(x, y, s);
}

void rectangle(float x1, float y1, float x2, float y2) {
  code(PLTRECT);
  PLTWXY(gUnit, x1, y1);
  PLTWXY(gUnit, x2, y2);
}

void polygon(const std::vector<float>& xy) {
  code(PLTPOLYFILL);
  PLTWINT(gUnit, int(xy.size() / 2));
  for (std::size_t k = 0; k + 1 < xy.size(); k += 2) PLTWXY(gUnit, xy[k], xy[k + 1]);
}

void sectionName(const char* name) {
  code(PLTSECTNAME);
  rt::writeLine(gUnit, name);
}

// The frame, legend, title block and scale bar of a sheet.
void sheet(const std::string& title) {
  PLTWPEN(kSheetPen);
  code(PLTLEGEND);
  text(20, 120, 10, 0, 1, 1, "LEGEND");
  rectangle(20, 80, 50, 95);
  text(60, 88, 8, 0, 1, 3, "CRUSHER / PADS");
  code(PLTLEGEND);
  code(PLTFRAME);
  line({0, 0, 1000, 0, 1000, 1000, 0, 1000, 0, 0});
  code(PLTFRAME);
  code(PLTTITLEBLOCK);
  line({600, 0, 600, 60, 1000, 60});
  text(800, 40, 14, 0, 2, 3, title.c_str());
  text(800, 15, 8, 0, 2, 3, "Scale 1:1000, \"demo\"");
  code(PLTTITLEBLOCK);
  code(PLTSCALEBAR);
  const float barX[2] = {620, 720}, barY[2] = {80, 80};
  QVRECTA(barX, barY, 4);
  text(670, 90, 8, 0, 2, 4, "100 M");
  code(PLTSCALEBAR);
}

void planPlot() {
  sectionName("PLAN 1200 BENCH");
  PLTWELEV(1200);
  // Pit crests of three benches and the ramp.
  PLTWPEN(2);
  ring(500, 500, 300, 220, 48);
  PLTWPENC(3);
  ring(500, 500, 240, 170, 40);
  ring(500, 500, 180, 120, 32);
  PLTWPEN(4);
  line({800, 500, 860, 380, 900, 200, 940, 40});
  text(880, 300, 12, 72, 1, 4, "RAMP 10%");
  // Drill holes as markers, a blast hole pattern as circles, tagged as item 1.
  code(PLTITEM);
  PLTWINT(gUnit, 1);
  PLTWPEN(5);
  for (int k = 0; k < 5; ++k) marker(PLTMARK, 380.0f + 60.0f * float(k), 500, 10);
  for (int k = 0; k < 4; ++k) marker(PLTCIRCLE, 410.0f + 60.0f * float(k), 560, 8);
  text(500, 590, 10, 0, 2, 4, "BLAST 1200-07");
  code(PLTXDATA);  // extra data of the text before it
  PLTWXY(gUnit, 500, 590);
  PLTWREAL(gUnit, 90);
  rt::writeLine(gUnit, "PATTERN 60 x 60, \"7-HOLE\"");
  code(PLTITEM);
  PLTWINT(gUnit, 0);
  // A stockpile pad (filled polygon) and a crusher (filled rectangle).
  PLTWPEN(6);
  polygon({100, 820, 220, 800, 260, 900, 150, 960, 80, 900});
  text(170, 880, 10, 0, 2, 3, "STOCKPILE");
  rectangle(820, 820, 900, 880);
  text(860, 810, 10, 0, 2, 1, "CRUSHER");
  const float haulX[2] = {820, 500}, haulY[2] = {850, 850};
  QVRECTA(haulX, haulY, 6);  // haul road as a wide line
  sheet("DEMO PIT - PLAN 1200");
  // Coordinate grid last: a reader may hide everything after code 40 until the next plot.
  PLTW40(gUnit);
  PLTWPEN(7);
  for (int k = 1; k < 4; ++k) {
    float v = 250.0f * float(k);
    line({v, 0, v, 1000});
    line({0, v, 1000, v});
    // Labelled in project coordinates (the plot's offset from its geometry added).
    text(v, 1005, 8, 0, 2, 4, std::to_string(int(kPlan[0] + v)).c_str());
    text(-5, v, 8, 90, 2, 1, std::to_string(int(kPlan[1] + v)).c_str());
  }
}

// The plan of the bench below: its crest, the ramp and the sheet.
// A north arrow in paper inches (scaled records, 28 and 31 to 34): its size on the map follows
// the plot scale of the reader (at 1:1000 the 2-inch shaft is 50.8 m long).
void northArrow(float x, float y) {
  code(PLTMOVE);
  PLTWXY(gUnit, x, y);
  auto scaled = [](int c, float dx, float dy) {
    code(c);
    PLTWXY(gUnit, dx, dy);
  };
  scaled(PLTSRDRAW, 0, 2.0f);      // the shaft
  scaled(PLTSRDRAW, -0.3f, -0.5f);  // the head
  scaled(PLTSRMOVE, 0.3f, 0.5f);
  scaled(PLTSRDRAW, 0.3f, -0.5f);
  code(PLTSHEIGHT);
  PLTWREAL(gUnit, 0.25f);
  code(PLTSRTEXT);  // "N" above the tip
  PLTWXY(gUnit, -0.4f, 0.7f);
  PLTWREAL(gUnit, 90);
  rt::writeLine(gUnit, "N");
}

void planBelowPlot() {
  PLTWSECT(gUnit, kPlanBelow);
  sectionName("PLAN 1180 BENCH");
  PLTWELEV(1180);
  PLTWPEN(2);
  ring(500, 500, 240, 170, 40);
  PLTWPENC(3);
  ring(500, 500, 180, 120, 32);
  PLTWPEN(4);
  line({740, 500, 800, 380, 840, 200, 880, 40});
  text(820, 300, 12, 0, 1, 4, "RAMP 10%");
  northArrow(940, 860);
  sheet("DEMO PIT - PLAN 1180");
}

// An east-west section; `inner` narrows the pit bottom (the section further south).
void sectionPlot(const float geometry[6], const char* name, float inner, bool first) {
  if (!first) PLTWSECT(gUnit, geometry);
  sectionName(name);
  // Topography and the pit profile; Y is the elevation above 1100.
  PLTWPEN(3);
  line({0, 150, 150, 160, 300, 170, 450, 165, 600, 175, 800, 170, 1000, 160});
  PLTWPEN(2);
  line({200, 168, 260, 120, 320 + inner, 120, 360 + inner, 100, 640 - inner, 100, 680 - inner, 120, 740, 120, 800,
        170});
  text(500, 102, 8, 0, 2, 4, "1200 BENCH");
  text(290, 122, 8, 0, 2, 4, "1220");
  // The bench below, filled, and a drill hole.
  PLTWPEN(6);
  polygon({360 + inner, 100, 640 - inner, 100, 600 - inner, 80, 400 + inner, 80});
  marker(PLTMARK, 500, 90, 6);
  marker(PLTCIRCLE, 500, 60, 6);
  PLTWPEN(kSheetPen);
  text(500, 190, 12, 0, 2, 3, name);
  code(PLTFRAME);
  line({0, 0, 1000, 0, 1000, 200, 0, 200, 0, 0});
  code(PLTFRAME);
}

}  // namespace

void demo::writePlots(const std::string& folder) {
  PlotWriterState& s = gPlotWriterState;
  s.WinXMin = 0;
  s.WinXMax = 1000;
  s.WinYMin = 0;
  s.WinYMax = 1000;
  s.OffsetX = 0;
  s.OffsetY = 0;
  gUnit = rt::firstFreeUnit();
  if (gUnit < 0 || PLTOPEN(gUnit, folder + "/DEMOPLOT", kPlan) != 0) return;
  planPlot();
  code(PLTENDPLOT);
  planBelowPlot();
  code(PLTENDFILE);
  rt::closeUnit(gUnit);
  if (PLTOPEN(gUnit, folder + "/DEMOSECT", kSection) != 0) return;
  sectionPlot(kSection, "SECTION 6723550 N", 0, true);
  code(PLTENDPLOT);
  sectionPlot(kSectionSouth, "SECTION 6723450 N", 40, false);
  code(PLTENDFILE);
  rt::closeUnit(gUnit);
}
