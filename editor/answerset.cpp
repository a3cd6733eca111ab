/*
 * Converts between the fixed answer-set record and the named fields of AnswerSet. Reader and
 * Writer are visitors with one overload per field type, and `fields` walks every field once with
 * its byte offset, so one list drives both reading and writing and the two cannot drift apart.
 * Unpacking copies the whole record into Raw before any field is read, then limits the line types.
 * Packing copies Raw out first and then writes each named field over it, so bytes that no field
 * covers come back exactly as read.
 */
#include "editor/answerset.h"

#include <algorithm>
#include <cstring>

#include "runtime/codec.h"

namespace editor {

namespace {

// Reads or writes one field at its offset; the same list of fields serves both directions.
struct Reader {
  // Start of the record; every offset passed to the overloads counts from here.
  const std::uint8_t* r;
  void operator()(std::size_t off, int& v) const { v = rt::getI4(r, off); }
  void operator()(std::size_t off, float& v) const { v = rt::getR4(r, off); }
  // A one-byte field is taken as it stands, with no conversion.
  void operator()(std::size_t off, std::uint8_t& v) const { v = r[off]; }
  // A text field covers N bytes at its offset, where N comes from the Text type, so a 16-character
  // name spans off..off+15.
  template <std::size_t N>
  void operator()(std::size_t off, rt::Text<N>& v) const { v = rt::getText(r, off, N); }
};

// The overloads take const references because `fields` is called on a const AnswerSet when
// packing; Reader's non-const overloads could not bind to those fields.
struct Writer {
  std::uint8_t* r;
  void operator()(std::size_t off, const int& v) const { rt::putI4(r, off, v); }
  void operator()(std::size_t off, const float& v) const { rt::putR4(r, off, v); }
  void operator()(std::size_t off, const std::uint8_t& v) const { r[off] = v; }
  template <std::size_t N>
  void operator()(std::size_t off, const rt::Text<N>& v) const { rt::putText(r, off, N, v.view()); }
};

// Elements 1..count of a 1-based array at off, each `width` bytes.
template <class A, class F>
void each(A& arr, std::size_t off, std::size_t count, std::size_t width, F& f) {
  // Index 0 is never visited. For RoadGrade (1764, 3 elements, 4 bytes), elements 1, 2 and 3 sit
  // at 1764, 1768 and 1772, and the next field starts at 1776.
  for (std::size_t k = 1; k <= count; ++k) f(off + (k - 1) * width, arr[k]);
}

// Each offset must match the layout in answerset.h, and the last field, CrestLabel at 14272, ends
// exactly at kAnswerRecl (14276). A field left out of this list is neither read nor written, so it
// keeps only what Raw holds.
template <class S, class F>
void fields(S& a, F& f) {
  f(0, a.SetNumber);
  f(4, a.SetTitle);
  f(68, a.RecordLength);
  f(72, a.DigitizerInUse);
  f(76, a.TabletMenusInUse);
  f(80, a.CurMap);
  f(84, a.CurLevel);
  f(88, a.CurTraceName);
  f(104, a.CurLocName);
  f(120, a.NameInterval);
  f(124, a.PlotFileName);
  f(636, a.PlotEnabled);
  f(640, a.ShowPlot);
  f(644, a.PlotShowGrids);
  f(648, a.PlotShowLegend);
  f(652, a.PlotShowFrame);
  f(656, a.PlotShowTitleBlock);
  f(660, a.PlotShowScaleBar);
  f(664, a.PlotTitleScale);
  f(668, a.LevelsAbove);
  f(672, a.LevelsBelow);
  f(676, a.LevelLimitsOn);
  f(680, a.SingleLevelView);
  f(684, a.LineTypeAbove);
  f(688, a.LineTypeBelow);
  f(692, a.LabelAbove);
  f(696, a.LabelBelow);
  f(700, a.GradeFile);
  f(1212, a.GradePcf);
  f(1724, a.GradeBlocksSet);
  f(1728, a.ShowGradeBlocks);
  f(1732, a.ExpandCount);
  f(1736, a.SlopeTemplate);
  f(1740, a.UseTemplate);
  f(1744, a.ExpandAngle);
  f(1748, a.OffsetDistance);
  f(1752, a.DoOffset);
  f(1756, a.ExpandInterval);
  f(1760, a.RoadExpansion);
  each(a.RoadGrade, 1764, 3, 4, f);
  f(1776, a.CurrentDumpPair);
  f(1780, a.CurrentReserveSetup);
  f(1784, a.CloseSize);
  // Only byte 1788 is written through the byte overload, which is why the three bytes after it
  // keep their values from Raw.
  f(1788, a.PlotTextHidden);  // one byte; 1789..1791 stay as read
  f(1792, a.CharSizeLocation);
  f(1796, a.CharSizeTrace);
  f(1800, a.Bullseye);
  f(1804, a.BullsOn1);
  f(1808, a.BullsOn2);
  f(1812, a.BullsRadius1);
  f(1816, a.BullsRadius2);
  f(1820, a.ColorErase);
  f(1824, a.ColorTrace);
  f(1828, a.ColorLocation);
  f(1832, a.ColorHilite);
  f(1836, a.ColorHiliteRoad);
  f(1840, a.ColorInput);
  f(1844, a.ColorRubberBand);
  f(1848, a.ColorRectangle);
  f(1852, a.LabelPercent);
  f(1856, a.ZoomFact);
  f(1860, a.PanFact);
  each(a.PhaseColor, 1864, 3, 4, f);
  each(a.PhaseMap, 1876, 3, 4, f);
  f(1888, a.ShowPhase1);
  f(1892, a.ShowPhase2);
  f(1896, a.ShowPhase3);
  each(a.PhaseOffset, 1900, 3, 4, f);
  each(a.PhaseLineAbove, 1912, 3, 4, f);
  each(a.PhaseLineCurrent, 1924, 3, 4, f);
  each(a.PhaseLineBelow, 1936, 3, 4, f);
  each(a.PhaseLabel, 1948, 3, 4, f);
  f(1960, a.ShowPhases);
  f(1964, a.Densify);
  f(1968, a.DensifyInterval);
  f(1972, a.LastLength);
  f(1976, a.AspectFactor);
  f(1980, a.AspectGiven);
  f(1984, a.OrderSections);
  f(1988, a.TieSet);
  f(1992, a.NeighbourColor);
  f(2000, a.TieNameAns);  // 1996..1999 unused
  f(2016, a.CapDistance);
  f(2020, a.CapPercent);
  f(2024, a.ColorStartEnd);
  f(2028, a.StartEndSize);
  f(2032, a.AcadLayer);
  f(3032, a.RampOption);  // 2064..3031 unused
  f(3036, a.ShowRamp);
  f(3040, a.RampColor);
  f(3044, a.RampLineType);
  f(3048, a.RampLabel);
  f(3052, a.SnapOnExtend);
  f(3056, a.ShowDistance);
  f(3832, a.DxfMapSet);  // 3060..3831 unused
  f(3836, a.ShowDXF);
  f(3840, a.DxfMap);
  // 200 four-byte values span 3844..4643, so DxfLayerName starts at 3844 + 800 = 4644.
  each(a.DxfTreatAsElev, 3844, kDxfLayers, 4, f);
  // Each name is 32 bytes, and 4644 + 200 × 32 = 11044 is where DxfLayerVisible begins.
  each(a.DxfLayerName, 4644, kDxfLayers, 32, f);
  each(a.DxfLayerVisible, 11044, kDxfLayers, 4, f);
  each(a.DxfLayerColor, 11844, kDxfLayers, 4, f);
  each(a.DxfLineType, 12644, kDxfLayers, 4, f);
  each(a.DxfLayerLabel, 13444, kDxfLayers, 4, f);
  f(14244, a.ShowMid);
  f(14248, a.ShowCrest);
  f(14252, a.MidColor);
  f(14256, a.CrestColor);
  f(14260, a.MidLineType);
  f(14264, a.CrestLineType);
  f(14268, a.MidLabel);
  f(14272, a.CrestLabel);
}

// Line types are codes 1 to 4 that the drawing hands to the kit as code - 1: a stored value
// outside them is taken as the nearest code, as the display dialogs limit it.
void limitLineTypes(AnswerSet& a) {
  // For example, a stored 0 becomes 1 and a stored 7 becomes 4.
  auto limit = [](int& code) { code = std::clamp(code, 1, 4); };
  limit(a.LineTypeAbove);
  limit(a.LineTypeBelow);
  // Only elements 1..3 are limited; element 0 of each phase array is never read or written.
  for (std::size_t k = 1; k <= 3; ++k) {
    limit(a.PhaseLineAbove[k]);
    limit(a.PhaseLineCurrent[k]);
    limit(a.PhaseLineBelow[k]);
  }
  limit(a.RampLineType);
  for (std::size_t k = 1; k <= kDxfLayers; ++k) limit(a.DxfLineType[k]);
  limit(a.MidLineType);
  limit(a.CrestLineType);
}

}  // namespace

// rec must hold at least kAnswerRecl bytes. Raw is filled before the fields are read so that a
// later PackAnswerSet can return the bytes no field covers.
void UnpackAnswerSet(const std::uint8_t* rec, AnswerSet& a) {
  std::memcpy(a.Raw.data(), rec, kAnswerRecl);
  Reader rd{rec};
  fields(a, rd);
  // The limits change only the named fields. Raw keeps the stored code, but PackAnswerSet writes
  // the limited value over it.
  limitLineTypes(a);
}

void PackAnswerSet(const AnswerSet& a, std::uint8_t* rec) {
  // Raw has to go first: writing the fields before this copy would let the copy overwrite them.
  std::memcpy(rec, a.Raw.data(), kAnswerRecl);
  Writer wr{rec};
  fields(a, wr);
}

}  // namespace editor
