// Shared set-up of the editing command tests: the drawing fixture's fresh folder and edited map
// in slot 2, the editing commands installed, distinct pens, and the test's own reader of the
// working pair "TILK" (independent of the trace file routines).
#pragma once
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "editing/install.h"
#include "editing/polyline.h"
#include "editor/dispatch.h"
#include "editor/drawtest.h"
#include "editor/registry.h"
#include "kit/window.h"
#include "testfiles.h"

namespace edittest {

inline const std::string kDeleted("\0\0\0O\0\0\0O\0\0\0O\0\0\0O", 16);
inline const std::string kLocation(16, '\\');

// One record of a pair as the files hold it.
struct Record {
  std::string dirName, blockName;
  std::string attr[4];
  std::vector<std::pair<double, double>> pts;
};

inline std::uint32_t le32(const std::string& s, std::size_t off) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | std::uint8_t(s[off + std::size_t(i)]);
  return v;
}
inline double r8(const std::string& s, std::size_t off) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | std::uint8_t(s[off + std::size_t(i)]);
  return std::bit_cast<double>(v);
}
inline std::string padded(std::string s) { return s.append(16 - s.size(), ' '); }
inline std::string trim(std::string s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

// Every directory entry of the pair STEM.TR1 / STEM.TR2 in the current folder, in order.
inline std::vector<Record> readPair(const std::string& stem = "TILK") {
  const std::string dir = vt_test::readFile(stem + ".TR1"), blk = vt_test::readFile(stem + ".TR2");
  std::vector<Record> out;
  for (std::size_t e = 0; e + 64 <= dir.size(); e += 64) {
    Record r;
    r.dirName = dir.substr(e, 16);
    const std::size_t at = (std::size_t(le32(dir, e + 48)) - 1) * 16;
    if (at + 96 > blk.size()) {  // an entry whose block never reached the file
      out.push_back(r);
      continue;
    }
    r.blockName = blk.substr(at, 16);
    const std::size_t npt = le32(blk, at + 16);
    for (std::size_t k = 0; k < 4; ++k) r.attr[k] = blk.substr(at + 32 + 16 * k, 16);
    for (std::size_t i = 0; i < npt && at + 112 + 16 * i <= blk.size(); ++i) r.pts.push_back({r8(blk, at + 96 + 16 * i), r8(blk, at + 104 + 16 * i)});
    out.push_back(r);
  }
  return out;
}

class EditTest : public drawtest::DrawTest {
 protected:
  void SetUp() override {
    // TILK's own resources (the editing dialogs).
    static char name[] = "tilk";
    static char* argv[] = {name, nullptr};
    kit::start(1, argv, "tilk");
    DrawTest::SetUp();
    editor::ClearCommands();
    editing::InstallEditing();
    editing::gArcInput = editing::ArcInput{};
    editor::gLocationInput = editor::LocationInput{};
    editor::gRunLength = editor::RunLengthState{};
    editor::AnswerSet& a = editor::gAnswerSet;
    a.ColorErase = 9;
    a.ColorTrace = 4;
    a.ColorLocation = 5;
    a.ColorHilite = 6;
    a.ColorInput = 3;
    a.ColorRubberBand = 7;
    a.CharSizeLocation = 2;
    a.AspectFactor = 1;
    a.CurTraceName = "1200";
    a.CurLocName = "DH-7";
    openSlot(2);
  }

  // One token through the command loop's token handling, with its point.
  void token(const char* t, float x = 0, float y = 0) {
    if (editor::gCommandState.CurCommand == "FINISH") editor::gCommandState.CurCommand = "NONE";  // as the loop does
    editor::gCommandState.InToken = t;
    editor::gCommandState.PointX = x;
    editor::gCommandState.PointY = y;
    editor::HandleToken();
  }
  // The message boxes logged so far, as "TITLE | TEXT".
  static std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (const std::string& l : kit::record::log())
      if (l.rfind("box ", 0) == 0) out.push_back(l.substr(4, l.rfind(" | ") - 4));
    return out;
  }
  // The pen of the last polyline drawn.
  static int lastPolylinePen() {
    int pen = -1, last = -1;
    for (const auto& l : kit::record::drawing()) {
      if (l.rfind("pen ", 0) == 0) pen = int(drawtest::numbers(l)[0]);
      if (l.rfind("polyline ", 0) == 0) last = pen;
    }
    return last;
  }
  // The last text of status part 1.
  static std::string status1() {
    std::string s;
    for (const std::string& l : kit::record::log())
      if (l.rfind("status 1 | ", 0) == 0) s = l.substr(11);
    return s;
  }
};

}  // namespace edittest
