// The tie display of the edited map and the search for the tie line nearest a pick.
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

#include "common/mapcatalog.h"
#include "common/mapcoord.h"
#include "common/palette.h"
#include "editing/tielines.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/draw.h"
#include "editor/mainprogram.h"
#include "editor/phases.h"
#include "editor/sectionorder.h"
#include "editor/viewcalls.h"
#include "kit/graphics.h"
#include "runtime/codec.h"

namespace editing {
namespace {

constexpr int kTiePen = 12;

// A map counts as shown while the level limits are on and it is the current map, or the
// partner behind with the levels below switched on, or the one in front with those above.
bool mapShown(int map) {
  const editor::AnswerSet& a = editor::gAnswerSet;
  if (a.LevelLimitsOn != 1 || map < 1) return false;
  if (map == a.CurMap) return true;
  if (map == PartnerMap(-1) && a.LevelsBelow == 1) return true;
  return map == PartnerMap(1) && a.LevelsAbove == 1;
}

// The session's tie name as a record holds it: blank-padded to 16.
std::array<char, 16> paddedTieName() {
  std::array<char, 16> n;
  n.fill(' ');
  const std::string_view t = editor::gCommandState.TieName.trimmed();
  std::memcpy(n.data(), t.data(), std::min<std::size_t>(t.size(), 16));
  return n;
}

// The cheap part of TieShown on the stored bytes, so that the records of other tie sets, names
// and maps are passed over without decoding them.
bool mayBeShown(const std::uint8_t* r, const std::array<char, 16>& name) {
  if (rt::getI4(r, kTieOffTieSet) != editor::gAnswerSet.TieSet) return false;
  if (std::memcmp(r + kTieOffName, name.data(), 16) != 0) return false;
  const int map = common::gMapRecordBuffer.MapRecNo;
  return rt::getI4(r, kTieOffFirstMap) == map || rt::getI4(r, kTieOffSecondMap) == map;
}

// A world point of a tie line in the coordinates of the edited map; pointMap is the map the
// point lies on (angled sections measure along that map from its first corner).
bool toMap(const std::array<double, 3>& p, int pointMap, float& x, float& y) {
  const int type = common::gMapRecordBuffer.MapType;
  y = float(p[2]);
  switch (type) {
    case common::kPlanMap:
      x = common::XLOCAL(p[0], type);
      y = common::YLOCAL(p[1], type);
      return true;
    case common::kNorthSouthMirrored: x = -common::XLOCAL(p[1], type); return true;
    case common::kNorthSouth: x = common::XLOCAL(p[1], type); return true;
    case common::kEastWest: x = common::XLOCAL(p[0], type); return true;
    case common::kEastWestMirrored: x = -common::XLOCAL(p[0], type); return true;
    case common::kAngledSection: {
      const editor::PartnerGeometry& g = editor::gPartnerGeometry;
      double sx = common::gMapRecordBuffer.MapCorners[0][0], sy = common::gMapRecordBuffer.MapCorners[0][1];
      if (pointMap != common::gMapRecordBuffer.MapRecNo) {
        if (pointMap == PartnerMap(-1)) sx = g.BackCorners[0], sy = g.BackCorners[1];
        else if (pointMap == PartnerMap(1)) sx = g.FrontCorners[0], sy = g.FrontCorners[1];
      }
      x = float(std::sqrt((p[0] - sx) * (p[0] - sx) + (p[1] - sy) * (p[1] - sy)));
      return true;
    }
    default:
      return false;
  }
}

void drawTie(const TieLineRecord& t, float s) {
  std::array<float, 3> x{}, y{};
  const std::array<const std::array<double, 3>*, 3> pts{&t.Point1, &t.Point2, &t.Point3};
  for (std::size_t k = 0; k < 3; ++k)
    if (!toMap(*pts[k], k == 0 ? t.FirstMap : t.SecondMap, x[k], y[k])) return;
  switch (t.Kind) {
    case kTieCap: {
      editor::PointSymbol(x[0], y[0], s, 1);
      editor::PointSymbol(x[0], y[0], 2 * s, 1);
      const rt::Text<16> label = TieCapLabel(t.CapOffset, t.CapSize);
      float cx = x[0] + 2 * s, cy = y[0] + 2 * s;
      for (char c : label.trimmed()) editor::DrawRotChar(cx, cy, c, 2 * s, 0);
      break;
    }
    case kTieTwo:
      kit::polyline(x.data(), y.data(), 2);
      editor::PointSymbol(x[0], y[0], s, 1);
      editor::PointSymbol(x[1], y[1], s, 1);
      break;
    case kTieThree:
      for (std::size_t k = 0; k < 3; ++k) editor::PointSymbol(x[k], y[k], s, 1);
      kit::polyline(x.data(), y.data(), 3);
      break;
    default:
      break;
  }
}

}  // namespace

int PartnerMap(int which) {
  const int cur = editor::gAnswerSet.CurMap;
  if (cur < 1 || cur > common::kMaxMaps) return -1;
  const auto& n = editor::gMapNeighbours;
  return which > 0 ? n.FrontMap[std::size_t(cur)] : n.BackMap[std::size_t(cur)];
}

bool TieShown(const TieLineRecord& t) {
  const int map = common::gMapRecordBuffer.MapRecNo;
  if (t.TieSet != editor::gAnswerSet.TieSet || !(t.TieName == editor::gCommandState.TieName)) return false;
  if (t.FirstMap != map && t.SecondMap != map) return false;
  if (t.Kind == kTieCap) return true;
  if (t.Kind == kTieTwo || t.Kind == kTieThree) return mapShown(t.FirstMap) && mapShown(t.SecondMap);
  return false;
}

void DrawTies(int first, int last) {
  const editor::AnswerSet& a = editor::gAnswerSet;
  common::SelectPen(first == last && first != 0 ? a.ColorErase : kTiePen);
  const common::ViewWindow& v = editor::gViewWindow;
  const float s = std::fabs(v.ViewYMax - v.ViewYMin) * a.CloseSize / 100;
  const int count = gTieRecord.TieCount;
  const int from = first == 0 ? count : first, to = last == 0 ? count : last;
  const std::array<char, 16> name = paddedTieName();
  TieRun run(editor::kTieUnit);
  const std::uint8_t* r = nullptr;
  for (int k = std::max(from, 1); k <= to; ++k) {
    if (run.at(k, r) != 0) break;
    if (!mayBeShown(r, name)) continue;
    const TieLineRecord t = TieLineRecord::read(r);
    if (TieShown(t)) drawTie(t, s);
  }
}

bool NearTieEnd(float& Tol, double WX, double WY, double WZ) {
  const int count = gTieRecord.TieCount;
  const int map = common::gMapRecordBuffer.MapRecNo;
  const std::array<char, 16> name = paddedTieName();
  int best = 0;
  TieRun run(editor::kTieUnit);
  const std::uint8_t* r = nullptr;
  for (int i = 1; i <= count; ++i) {
    const int st = run.at(i, r);
    if (st < 0) break;
    if (st > 0 || !mayBeShown(r, name)) continue;
    // Only what the display shows can be deleted: a line of another tie set or name, or one whose
    // partner is not shown, is never drawn here and is left alone.
    const TieLineRecord t = TieLineRecord::read(r);
    if (!TieShown(t)) continue;
    const std::array<double, 3>& p = t.FirstMap == map ? t.Point1 : t.Point2;
    const double dx = WX - p[0], dy = WY - p[1], dz = WZ - p[2];
    const float d = float(std::sqrt(dx * dx + dy * dy + dz * dz));
    if (d < Tol) {
      Tol = d;
      best = i;
    }
  }
  if (best == 0) return false;
  DrawTies(best, best);
  gTieRecord.TieCurrent = best;
  DeleteTie(editor::kTieUnit);
  return true;
}

}  // namespace editing
