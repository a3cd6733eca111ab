// The editor's answer set record: every named field at its offset, and a record written back
// byte for byte as read wherever the editor changed nothing.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/answerset.h"

using editor::AnswerSet;
using editor::kAnswerRecl;

namespace {

// Offsets of the line types (codes 1 to 4): one field each, or the first of an array and its
// length.
struct LineTypeField {
  std::size_t off, count;
};
constexpr LineTypeField kLineTypes[] = {{684, 1}, {688, 1}, {1912, 3}, {1924, 3}, {1936, 3},
                                        {3044, 1}, {12644, 200}, {14260, 1}, {14264, 1}};

void put32(std::vector<std::uint8_t>& r, std::size_t off, std::uint32_t v) {
  for (std::size_t k = 0; k < 4; ++k) r[off + k] = std::uint8_t(v >> (8 * k));
}

// A record in which no two neighbouring bytes are equal and no stretch repeats soon; its line
// types are codes 1 to 4, as a record written by the programs holds them.
std::vector<std::uint8_t> pattern() {
  std::vector<std::uint8_t> r(kAnswerRecl);
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = std::uint8_t((i * 131 + i / 251 + 17) & 0xFF);
  for (const LineTypeField& f : kLineTypes)
    for (std::size_t k = 0; k < f.count; ++k) put32(r, f.off + 4 * k, std::uint32_t(1 + (f.off / 4 + k) % 4));
  return r;
}

// Decoded here, not by the code under test.
std::uint32_t le32(const std::vector<std::uint8_t>& r, std::size_t off) {
  return std::uint32_t(r[off]) | std::uint32_t(r[off + 1]) << 8 | std::uint32_t(r[off + 2]) << 16 |
         std::uint32_t(r[off + 3]) << 24;
}
std::string bytes(const std::vector<std::uint8_t>& r, std::size_t off, std::size_t n) {
  return std::string(reinterpret_cast<const char*>(r.data()) + off, n);
}

std::uint32_t bits(int v) { return std::uint32_t(v); }
std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

}  // namespace

TEST(AnswerSet, NamedFieldsSitAtTheirOffsets) {
  const auto rec = pattern();
  AnswerSet a;
  editor::UnpackAnswerSet(rec.data(), a);
  struct Word {
    std::size_t off;
    const char* field;
    std::uint32_t value;
  } words[] = {
      {0, "SetNumber", bits(a.SetNumber)},
      {68, "RecordLength", bits(a.RecordLength)},
      {72, "DigitizerInUse", bits(a.DigitizerInUse)},
      {80, "CurMap", bits(a.CurMap)},
      {120, "NameInterval", bits(a.NameInterval)},
      {636, "PlotEnabled", bits(a.PlotEnabled)},
      {1764, "RoadGrade(1)", bits(a.RoadGrade[1])},
      {1772, "RoadGrade(3)", bits(a.RoadGrade[3])},
      {1784, "CloseSize", bits(a.CloseSize)},
      {1792, "CharSizeLocation", bits(a.CharSizeLocation)},
      {1864, "PhaseColor(1)", bits(a.PhaseColor[1])},
      {1884, "PhaseMap(3)", bits(a.PhaseMap[3])},
      {1888, "ShowPhase1", bits(a.ShowPhase1)},
      {1896, "ShowPhase3", bits(a.ShowPhase(3))},
      {1900, "PhaseOffset(1)", bits(a.PhaseOffset[1])},
      {1956, "PhaseLabel(3)", bits(a.PhaseLabel[3])},
      {1976, "AspectFactor", bits(a.AspectFactor)},
      {1984, "OrderSections", bits(a.OrderSections)},
      {1988, "TieSet", bits(a.TieSet)},
      {1992, "NeighbourColor", bits(a.NeighbourColor)},
      {2016, "CapDistance", bits(a.CapDistance)},
      {2020, "CapPercent", bits(a.CapPercent)},
      {2028, "StartEndSize", bits(a.StartEndSize)},
      {3032, "RampOption", bits(a.RampOption)},
      {3056, "ShowDistance", bits(a.ShowDistance)},
      {3832, "DxfMapSet", bits(a.DxfMapSet)},
      {3840, "DxfMap", bits(a.DxfMap)},
      {3844, "DxfTreatAsElev(1)", bits(a.DxfTreatAsElev[1])},
      {4640, "DxfTreatAsElev(200)", bits(a.DxfTreatAsElev[200])},
      {11044, "DxfLayerVisible(1)", bits(a.DxfLayerVisible[1])},
      {11840, "DxfLayerVisible(200)", bits(a.DxfLayerVisible[200])},
      {11844, "DxfLayerColor(1)", bits(a.DxfLayerColor[1])},
      {12640, "DxfLayerColor(200)", bits(a.DxfLayerColor[200])},
      {12644, "DxfLineType(1)", bits(a.DxfLineType[1])},
      {13440, "DxfLineType(200)", bits(a.DxfLineType[200])},
      {13444, "DxfLayerLabel(1)", bits(a.DxfLayerLabel[1])},
      {14240, "DxfLayerLabel(200)", bits(a.DxfLayerLabel[200])},
      {14244, "ShowMid", bits(a.ShowMid)},
      {14272, "CrestLabel", bits(a.CrestLabel)},
  };
  for (const auto& w : words) EXPECT_EQ(w.value, le32(rec, w.off)) << w.field << " at " << w.off;

  struct Chars {
    std::size_t off;
    const char* field;
    std::string value;
  } texts[] = {
      {4, "SetTitle", std::string(a.SetTitle.view())},
      {88, "CurTraceName", std::string(a.CurTraceName.view())},
      {104, "CurLocName", std::string(a.CurLocName.view())},
      {124, "PlotFileName", std::string(a.PlotFileName.view())},
      {700, "GradeFile", std::string(a.GradeFile.view())},
      {1212, "GradePcf", std::string(a.GradePcf.view())},
      {2000, "TieNameAns", std::string(a.TieNameAns.view())},
      {2032, "AcadLayer", std::string(a.AcadLayer.view())},
      {4644, "DxfLayerName(1)", std::string(a.DxfLayerName[1].view())},
      {11012, "DxfLayerName(200)", std::string(a.DxfLayerName[200].view())},
  };
  for (const auto& t : texts) EXPECT_EQ(t.value, bytes(rec, t.off, t.value.size())) << t.field << " at " << t.off;
  EXPECT_EQ(a.PlotTextHidden, rec[1788]);
}

TEST(AnswerSet, WrittenBackByteForByteWhereNothingChanged) {
  const auto rec = pattern();
  AnswerSet a;
  editor::UnpackAnswerSet(rec.data(), a);
  std::vector<std::uint8_t> out(kAnswerRecl, 0);
  editor::PackAnswerSet(a, out.data());
  EXPECT_EQ(out, rec);

  // Changed fields land at their offsets and nothing else moves: the unused stretches and the
  // three bytes after the one-byte switch stay as read.
  a.CurMap = 0x01020304;
  a.PlotTextHidden = 0xFE;  // any value of the byte goes back as it stands
  a.CurTraceName = "1280";
  a.CrestLabel = -1;
  a.DxfLayerName[200] = "LAST";
  editor::PackAnswerSet(a, out.data());
  std::vector<std::uint8_t> want = rec;
  want[80] = 4, want[81] = 3, want[82] = 2, want[83] = 1;
  want[1788] = 0xFE;
  for (std::size_t i = 0; i < 16; ++i) want[88 + i] = std::uint8_t(std::string("1280").append(12, ' ')[i]);
  for (std::size_t i = 0; i < 4; ++i) want[14272 + i] = 0xFF;
  for (std::size_t i = 0; i < 32; ++i) want[11012 + i] = std::uint8_t(std::string("LAST").append(28, ' ')[i]);
  EXPECT_EQ(out, want);
  EXPECT_FALSE(a.PlotTextHiddenOn());
  a.PlotTextHidden = 0x03;
  EXPECT_TRUE(a.PlotTextHiddenOn());
}

// A line type outside 1 to 4 is taken as the nearest code when the record is read, so that no
// drawing hands the kit a code it cannot turn into a line type.
TEST(AnswerSet, LineTypesOutsideTheirRangeAreLimitedWhenRead) {
  struct Case {
    std::int32_t stored, read;
  } cases[] = {{-2147483647 - 1, 1}, {0, 1}, {1, 1}, {4, 4}, {5, 4}, {2147483647, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    auto rec = pattern();
    for (const LineTypeField& f : kLineTypes)
      for (std::size_t k = 0; k < f.count; ++k) put32(rec, f.off + 4 * k, std::uint32_t(c.stored));
    AnswerSet a;
    editor::UnpackAnswerSet(rec.data(), a);
    std::vector<std::uint8_t> out(kAnswerRecl, 0);
    editor::PackAnswerSet(a, out.data());
    for (const LineTypeField& f : kLineTypes)
      for (std::size_t k = 0; k < f.count; ++k) EXPECT_EQ(std::int32_t(le32(out, f.off + 4 * k)), c.read) << f.off + 4 * k;
    // Nothing else is touched.
    for (const LineTypeField& f : kLineTypes)
      for (std::size_t k = 0; k < f.count; ++k) put32(out, f.off + 4 * k, std::uint32_t(c.stored));
    EXPECT_TRUE(out == rec);
  }
}
