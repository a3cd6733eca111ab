// Shared fixture of the drawing, picking and view tests: a fresh folder, clean global blocks, an
// edited map in trace slot 2 built with the trace writers, and helpers over the recorded drawing.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/mapcatalog.h"
#include "common/mapcoord.h"
#include "common/palette.h"
#include "common/projectctl.h"
#include "common/strokefont.h"
#include "common/tracefile.h"
#include "editor/answerset.h"
#include "editor/audit.h"
#include "editor/commands.h"
#include "editor/pick.h"
#include "editor/redraw.h"
#include "editor/mainprogram.h"
#include "editor/phases.h"
#include "editor/sectionorder.h"
#include "editor/viewcalls.h"
#include "kit/graphics.h"
#include "kit/record.h"
#include "runtime/lines.h"
#include "runtime/units.h"
#include "tests/common/datatest.h"

namespace drawtest {

namespace fs = std::filesystem;
using Points = std::vector<std::pair<float, float>>;

// A font in which every printable character is one stroke from the start of its base line to
// the top of its cell's far side, so each drawn character is one line starting at its place.
inline void loadTinyFont() {
  auto L = [](int a, int b) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%4d%4d\n", a, b);
    return std::string(buf);
  };
  std::string text = L(32, 1) + L(0, 0);
  for (int c = 33; c <= 126; ++c) text += L(c, 3) + L(0, 0) + L(-15, 15) + L(15, -15);
  rt::StringLines src(text);
  common::LoadCharSetFrom(src, common::gCharSet);
}

// Pen k gets the colour (k, 0, 0), so the drawing log names the pen.
inline void numberPens() {
  common::SetPenDefaults(common::gPenTable);
  for (int k = 0; k <= common::kMaxPen; ++k) {
    common::gPenTable.red[std::size_t(k)] = k;
    common::gPenTable.green[std::size_t(k)] = 0;
    common::gPenTable.blue[std::size_t(k)] = 0;
  }
}

// Drawing lines of one kind ("line", "polyline", "box", ...).
inline std::vector<std::string> drawn(std::string_view kind) {
  std::vector<std::string> out;
  for (const auto& l : kit::record::drawing())
    if (l.rfind(std::string(kind) + " ", 0) == 0) out.push_back(l);
  return out;
}
inline bool logHas(std::string_view piece) {
  for (const auto& l : kit::record::log())
    if (l.find(piece) != std::string::npos) return true;
  return false;
}
inline int logCount(std::string_view piece) {
  int n = 0;
  for (const auto& l : kit::record::log())
    if (l.find(piece) != std::string::npos) ++n;
  return n;
}
// The numbers of a drawing line after its kind.
inline std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line.substr(line.find(' ') + 1));
  std::vector<double> v;
  double d;
  while (in >> d) v.push_back(d);
  return v;
}
// The line type of the pen lines before each polyline, in order.
inline std::vector<int> polylineLineTypes() {
  std::vector<int> out;
  int current = 0;
  for (const auto& l : kit::record::drawing()) {
    if (l.rfind("pen ", 0) == 0) current = int(numbers(l)[4]);
    if (l.rfind("polyline ", 0) == 0) out.push_back(current);
  }
  return out;
}

class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = datatest::enterTestFolder("vt-draw-tests");
    datatest::clearDataBlocks();
    numberPens();
    editor::gAnswerSet = editor::AnswerSet{};
    editor::gAnswerSet.ShowMid = editor::gAnswerSet.ShowCrest = editor::gAnswerSet.ShowRamp = 1;
    editor::gCommandState = editor::CommandState{};
    editor::gDigitizedPoints.NDig = 0;
    editor::gPickList = editor::PickList{};
    editor::gHighlightList.NHilite = 0;
    editor::gRedrawState = editor::RedrawState{};
    editor::gViewWindow = {0, 0, 100, 100};
    editor::gViewHistory = common::ViewHistory{};
    kit::record::reset();
    // Pixels equal user units, so the drawing log reads in map units.
    kit::setUserUnits(0, 800, 600, 0);
    loadTinyFont();
  }
  void TearDown() override { rt::closeAllUnits(); }

  // Opens a new, empty pair "TILK" in the slot; it becomes the read and write slot.
  void openSlot(int slot = 2, int mapType = 1, const char* stem = "TILK") {
    auto& t = common::gTraceBuffer;
    t.OpenSlot = slot;
    ASSERT_EQ(common::OPNFIL(stem, 1, "TR"), 0);
    t.SlotMapType[std::size_t(slot)] = mapType;
    t.ReadSlot = t.WriteSlot = slot;
  }
  // Appends a polyline in map coordinates with its feature type; returns its record number.
  int addTrace(std::string_view name, const Points& pts, std::string_view type = "") {
    auto& t = common::gTraceBuffer;
    t.KeepAttrs = 1;
    t.TraceType = type.empty() ? common::kDeletedName : rt::Text<16>(type);
    t.TraceName2 = t.TraceAttr3 = t.TraceAttr4 = common::kDeletedName;
    t.TraceName = name;
    t.TraceNpt = int(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
      t.TraceX[i + 1] = pts[i].first;
      t.TraceY[i + 1] = pts[i].second;
    }
    t.SlotRec[std::size_t(t.WriteSlot)] = t.SlotCount[std::size_t(t.WriteSlot)] + 1;
    EXPECT_EQ(common::WriteTrace(), 0);
    return t.SlotCount[std::size_t(t.WriteSlot)];
  }
  // Appends a location with its label at (x, y).
  int addLocation(std::string_view label, float x, float y) {
    auto& t = common::gTraceBuffer;
    t.KeepAttrs = 0;
    t.TraceName = t.LocationMark;
    t.LocationName = label;
    t.TraceNpt = 5;
    const float xs[6] = {0, x, x, float(rt::Text<16>(label).len()), 0, 0};
    const float ys[6] = {0, y, y, 1, 0, 0};
    for (int i = 1; i <= 5; ++i) t.TraceX[std::size_t(i)] = xs[i], t.TraceY[std::size_t(i)] = ys[i];
    t.SlotRec[std::size_t(t.WriteSlot)] = t.SlotCount[std::size_t(t.WriteSlot)] + 1;
    EXPECT_EQ(common::WriteLocation(), 0);
    return t.SlotCount[std::size_t(t.WriteSlot)];
  }

  fs::path dir_;
};

}  // namespace drawtest
