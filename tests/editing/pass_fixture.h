// Shared set-up of the tests of the pass commands (delete, mark, cycle, closure point, flip,
// split, measure, undo): the drawing fixture's edited map in slot 2, the editing commands
// registered, tokens fed through the editor's token handling, and the test's own reader of the
// working pair.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/tracefile.h"
#include "editing/cycledel.h"
#include "editing/install.h"
#include "editing/showdist.h"
#include "editing/undo.h"
#include "editor/dispatch.h"
#include "editor/draw.h"
#include "editor/drawtest.h"
#include "editor/registry.h"
#include "kit/record.h"
#include "testfiles.h"

namespace passtest {

using drawtest::Points;
// A polyline's points in map coordinates, as the pair holds them.
using Pts = std::vector<std::pair<double, double>>;

// One token of a command script with its point.
struct Step {
  const char* token;
  float x = 0, y = 0;
};

// The name of a deleted entry, also the empty attribute value.
inline const std::string kGone("\0\0\0O\0\0\0O\0\0\0O\0\0\0O", 16);

inline std::string pad(std::string s) {
  s.resize(16, ' ');
  return s;
}

// One directory entry of a pair with its block, as the files hold them.
struct Entry {
  std::string name;                  // 16 bytes of the directory
  int first = 0, last = 0, prevFirst = 0, prevLast = 0;
  std::string blockName;             // 16 bytes of the block
  std::vector<std::string> attrs;    // the four attribute fields, 16 bytes each
  std::vector<std::pair<double, double>> pts;
  std::string blockBytes;            // the whole block
  bool deleted() const { return name == kGone; }
};

using vt_test::r8;
inline std::string slurp(const std::string& path) { return vt_test::readFile(path); }
inline std::int32_t i4(const std::string& s, std::size_t off) { return std::int32_t(vt_test::le32(s, off)); }

// Every entry of the pair STEM.TR1 / STEM.TR2 in record order.
inline std::vector<Entry> readPair(const std::string& stem = "TILK") {
  const std::string dir = slurp(stem + ".TR1"), blk = slurp(stem + ".TR2");
  std::vector<Entry> out;
  for (std::size_t e = 0; e + 64 <= dir.size(); e += 64) {
    Entry t;
    t.name = dir.substr(e, 16);
    t.first = i4(dir, e + 48);
    t.last = i4(dir, e + 52);
    t.prevFirst = i4(dir, e + 56);
    t.prevLast = i4(dir, e + 60);
    const std::size_t at = std::size_t(t.first - 1) * 16;
    if (t.first >= 1 && at + 96 <= blk.size()) {
      t.blockBytes = blk.substr(at, std::size_t(t.last - t.first + 1) * 16);
      t.blockName = blk.substr(at, 16);
      const int npt = i4(blk, at + 16);
      for (int k = 0; k < 4; ++k) t.attrs.push_back(blk.substr(at + 32 + 16 * std::size_t(k), 16));
      for (int i = 0; i < npt; ++i)
        t.pts.push_back({r8(blk, at + 96 + 16 * std::size_t(i)), r8(blk, at + 104 + 16 * std::size_t(i))});
    }
    out.push_back(t);
  }
  return out;
}

// Names of the live polylines, trailing blanks cut.
inline std::vector<std::string> liveNames(const std::string& stem = "TILK") {
  std::vector<std::string> out;
  for (const Entry& e : readPair(stem)) {
    if (e.deleted() || e.name == std::string(16, '\\') || e.name == std::string(16, '|')) continue;
    std::string n = e.name;
    n.erase(n.find_last_not_of(' ') + 1);
    out.push_back(n);
  }
  return out;
}

// The points of every entry of the working pair that is not deleted, in record order.
inline std::vector<Pts> livePoints() {
  std::vector<Pts> out;
  for (const Entry& e : readPair())
    if (!e.deleted()) out.push_back(e.pts);
  return out;
}

// Reads record rec of slot 2 into the trace buffer, lets `edit` change it, and writes it back
// with the attributes it then holds.
inline void rewriteTrace(int rec, const std::function<void(common::TraceBuffer&)>& edit) {
  auto& t = common::gTraceBuffer;
  t.ReadSlot = t.WriteSlot = 2;
  t.SlotRec[2] = rec;
  float a, b, c, d;
  rt::Text<16> block;
  common::ReadTraceHead(a, b, c, d);
  common::ReadTracePoints(block);
  edit(t);
  t.KeepAttrs = 1;
  common::WriteTrace();
  t.KeepAttrs = 0;
}

inline int boxCount(std::string_view piece) {
  int n = 0;
  for (const auto& l : kit::record::log())
    if (l.rfind("box ", 0) == 0 && l.find(piece) != std::string::npos) ++n;
  return n;
}
inline int beepCount() {
  int n = 0;
  for (const auto& l : kit::record::log())
    if (l == "beep") ++n;
  return n;
}
inline std::string lastStatus1() {
  std::string s;
  for (const auto& l : kit::record::log())
    if (l.rfind("status 1 | ", 0) == 0) s = l.substr(11);
  return s;
}

class PassTest : public drawtest::DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    editor::gAnswerSet.ColorTrace = 1, editor::gAnswerSet.ColorLocation = 2, editor::gAnswerSet.ColorHilite = 3;
    editor::gAnswerSet.ColorErase = 4, editor::gAnswerSet.ColorInput = 5;
    editor::gAnswerSet.MidColor = 6, editor::gAnswerSet.CrestColor = 7, editor::gAnswerSet.RampColor = 8;
    editor::gAnswerSet.CharSizeLocation = 2;
    editing::gUndoList = editing::UndoList{};
    editing::gCycleState = editing::CycleState{};
    editing::gShowDistTotal = 0;
    editor::gHighlightList = editor::HighlightList{};
    editor::ClearCommands();
    editing::InstallEditing();
    openSlot(2);
  }
  void TearDown() override {
    editor::ClearCommands();
    DrawTest::TearDown();
  }

  // Feeds one token as the command loop does; clicks are view points.
  void tok(std::string_view t, float x = 0, float y = 0) {
    editor::gCommandState.InToken = t;
    editor::gCommandState.PointX = x;
    editor::gCommandState.PointY = y;
    editor::HandleToken();
  }
  // The edited map emptied and the kit's log cleared for the next case: no undo entries, no
  // command, nothing picked or digitized.
  void freshMap() {
    common::CloseSlot(2);
    openSlot(2);
    kit::record::reset();
    editing::gUndoList = editing::UndoList{};
    editor::gCommandState.CurCommand = "NONE";
    editor::gPickList = editor::PickList{};
    editor::gDigitizedPoints.NDig = 0;
  }
  void click(float x, float y) { tok("XYPOINT", x, y); }
  void rightClick(float x, float y) { tok("XYPOINTRC", x, y); }
  std::string current() const { return editor::gCommandState.CurCommand.str(); }
};

}  // namespace passtest
