#include "pitdesign/expandtrace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/numtext.h"
#include "common/tracefile.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "pitdesign/benchoffset.h"
#include "pitdesign/expandrequest.h"
#include "pitdesign/offsetloops.h"
#include "pitdesign/ramp.h"
#include "pitdesign/sloperun.h"
#include "pitdesign/topogrid.h"
#include "runtime/fmt.h"
#include "runtime/freefmt.h"
#include "runtime/text.h"
#include "runtime/units.h"

namespace pitdesign {

namespace {

common::TraceBuffer& tb() { return common::gTraceBuffer; }

// Per-vertex road markers: RoadFlag keeps road ends from thinning and road segments from
// densifying; RoadCode says how the vertex is emitted (0 offset, k / -k road k's records in
// order / reversed, 4 consumed by a road already emitted).
std::array<std::int8_t, kMaxPolylinePoints + 2> gRoadFlag{};
std::array<std::int8_t, kMaxPolylinePoints + 2> gRoadCode{};
// Per work point: the road whose records gave it (0 for an ordinary offset), and the source
// vertex it was offset from (0 for a road's point).
std::array<std::int8_t, kMaxPolylinePoints + 2> gWorkRoad{};
std::array<int, kMaxPolylinePoints + 2> gWorkOrigin{};

bool segmentIs(const float* x, const float* y, int i, int k) {
  const auto& q = gExpandRequest;
  const std::size_t r = std::size_t(k);
  return x[i] == q.RoadX1[r] && y[i] == q.RoadY1[r] && x[i + 1] == q.RoadX2[r] && y[i + 1] == q.RoadY2[r];
}

void stopBox(const std::string& why, int built, int asked) {
  kit::beep();
  kit::messageBox(kit::BoxOkCancel, kit::IconExclamation,
                  why + "\r" + std::to_string(built) + " of " + std::to_string(asked) + " benches built.", "TILK Warning");
}

void errorBox(std::string_view message) {
  kit::beep();
  kit::messageBox(kit::BoxOkCancel, kit::IconExclamation, message, kExpandErrorTitle);
}

// The elevation in a trace name, when the name is a number.
bool nameValue(const rt::Text<16>& name, float& value) {
  float v = 0;
  if (!common::TextToReal(name.view(), v) || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// The value written by the format rfmt chooses for it, left-justified in 16 characters.
rt::Text<16> elevationName(float value) {
  std::string s = rt::format(common::rfmt(value).trimmed(), {value});
  std::size_t i = s.find_first_not_of(' ');
  return rt::Text<16>(i == std::string::npos ? std::string_view() : std::string_view(s).substr(i));
}

// The selector is one the engine knows: a fixed angle strictly between 0 and 90 (any positive
// value with the horizontal offset), slope template 1 to 5, or the dump design surface.
const char* selectorFault(float sel, int doOffset) {
  if (sel > 0.0f) return doOffset == 1 || sel < 90.0f ? nullptr
                              : " Slope angle must lie between 0 and 90 degrees.  Expansion Aborted";
  if (sel == 0.0f) return " Slope angle must lie between 0 and 90 degrees.  Expansion Aborted";
  if (sel >= -6.0f && sel == std::trunc(sel)) return nullptr;
  return " Unknown slope selector.  Expansion Aborted";
}

void stoppedWarning(int bench, int built, int asked) {
  std::string text = "EXPAND stopped at bench " + std::to_string(bench) +
                     ": the contour would pass 20,000 points.\r" + std::to_string(built) +
                     " of " + std::to_string(asked) + " benches built.";
  kit::beep();
  kit::messageBox(kit::BoxOkCancel, kit::IconExclamation, text, "TILK Warning");
}

// The work polyline being built, with the road and the source vertex each point comes from.
struct Work {
  float* x = common::gWorkPoints.WorkX.data();
  float* y = common::gWorkPoints.WorkY.data();
  std::int8_t* road = gWorkRoad.data();
  int* origin = gWorkOrigin.data();
  int n = 0;
  // Appends a point offset from source vertex `from` (0 for a road's point) and cuts the loop
  // it closes; false when the point would not fit.
  bool add(float px, float py, bool clip, int from, int fromRoad = 0) {
    if (n + 1 > kMaxPolylinePoints) return false;
    ++n;
    x[n] = px;
    y[n] = py;
    road[n] = std::int8_t(fromRoad);
    // No cut next to a road's points: a crossing there is the ramp not fitting, which the
    // whole bench line is checked for once it is offset.
    if (clip && !nearRoad()) ClipSelfCrossing(x, y, n, ClipMode::Cutting);
    road[n] = std::int8_t(fromRoad);  // the newest point, where the cut put it
    origin[n] = from;
    return true;
  }
  // A road's point among those the newest segment is tested against.
  bool nearRoad() const {
    for (int i = std::max(1, n - 5); i <= n; ++i)
      if (road[i] != 0) return true;
    return false;
  }
  // Keeps the points numbered `kept` (in order), with their marks.
  void keep(const std::vector<int>& kept) {
    for (std::size_t i = 0; i < kept.size(); ++i) {
      road[i + 1] = road[kept[i]];
      origin[i + 1] = origin[kept[i]];
    }
  }
};

// Offsets the source contour in the trace record into the work polyline; false when it would
// pass the point limit.
bool offsetContour(const ExpandOptions& opt, bool closed, int n, Work& w, const std::int8_t* code) {
  const float* x = tb().TraceX.data();
  const float* y = tb().TraceY.data();
  const int npt = tb().TraceNpt;
  auto run = [&](int i) { return SlopeRun(x[i], y[i], opt.DoOffset, opt.OffsetDistance); };
  w.n = 0;
  if (!closed) {
    float ox = 0, oy = 0;
    EndOffset(x[1], y[1], x[2], y[2], run(1), EndMode::First, ox, oy);
    w.add(ox, oy, false, 1);
  }
  CornerArcSlots arc;
  for (int v = 2; v <= n - 1; ++v) {
    const int c = code ? code[v] : 0;
    if (c == 4) continue;
    if (c != 0) {
      // Road |c|: its records, in order or reversed, then the rest of the road (also across
      // the closing point) consumed.
      const std::size_t k = std::size_t(c < 0 ? -c : c);
      const int f = gExpandRequest.RoadFirstRec[k], l = gExpandRequest.RoadLastRec[k];
      for (int i = 0; i <= l - f; ++i) {
        RoadRecord rec;
        if (ReadRoadRecord(gExpandRequest.RoadsUnit, c > 0 ? f + i : l - i, rec) != rt::kOk) continue;
        if (!w.add(rec.x, rec.y, true, 0, int(k))) return false;
      }
      std::int8_t* mark = gRoadCode.data();
      for (int u = v + 1; u <= npt && mark[u] == c; ++u) mark[u] = 4;
      for (int u = npt; u >= v + 1 && mark[u] == c; --u) mark[u] = 4;
      continue;
    }
    VertexOffsetResult r;
    if (VertexOffset(x[v - 1], y[v - 1], x[v], y[v], x[v + 1], y[v + 1], run(v), 0.0f, r) == 1)
      continue;
    if (r.convex) {
      const int step = CornerArc(x[v], y[v], r, 2, arc);
      for (int i = 0; i <= 128; i += step)
        if (!w.add(arc.x[std::size_t(i)], arc.y[std::size_t(i)], true, v)) return false;
    } else {
      float mx = 0, my = 0;
      MitrePoint(x[v], y[v], r, mx, my);
      if (!w.add(mx, my, true, v)) return false;
    }
  }
  if (closed) {
    if (w.n >= 1 && !(w.x[w.n] == w.x[1] && w.y[w.n] == w.y[1]) && !w.add(w.x[1], w.y[1], false, w.origin[1], w.road[1]))
      return false;
  } else {
    float ox = 0, oy = 0;
    EndOffset(x[npt - 1], y[npt - 1], x[npt], y[npt], run(npt), EndMode::Last, ox, oy);
    if (!w.add(ox, oy, false, npt)) return false;
  }
  return true;
}

// The road whose section of the work polyline crosses the rest of it, 0 when none does: a
// segment between two points of road k crossing one between two points of no road.
int roadAcrossBench(const Work& w, bool closed) {
  const auto roadOf = [&](int seg) {
    const int a = w.road[seg], b = w.road[seg + 1];
    return a == b ? a : -1;
  };
  for (const SegmentCrossing& c : FindSelfCrossings(w.x, w.y, w.n, closed)) {
    if (!c.proper) continue;
    const int ra = roadOf(c.a), rb = roadOf(c.b);
    if (ra > 0 && rb == 0) return ra;
    if (rb > 0 && ra == 0) return rb;
  }
  return 0;
}

// The sense in which a closed contour turns: 1 counter-clockwise, -1 clockwise.
int turnSense(const float* x, const float* y, int n) {
  double area = 0;
  for (int i = 1; i < n; ++i)
    area += (double(x[i]) - x[1]) * (double(y[i + 1]) - y[1]) - (double(x[i + 1]) - x[1]) * (double(y[i]) - y[1]);
  return area < 0 ? -1 : 1;
}

// Looks for a trace of the read slot with the new name and points (within 0.01). On a find the
// trace record holds that trace and the result is true; otherwise the record holds the new
// contour again, taken from the work points.
bool findDuplicate(const rt::Text<16>& name, int npt) {
  auto& t = tb();
  const float* kx = common::gWorkPoints.WorkX.data();
  const float* ky = common::gWorkPoints.WorkY.data();
  for (int rec = 1;; ++rec) {
    t.SlotRec[t.ReadSlot] = rec;
    float a, b, c, d;
    if (common::ReadTraceHead(a, b, c, d) != 0) break;
    if (!(t.TraceName == name)) continue;  // only a trace of that name can be a duplicate
    rt::Text<16> blockName;
    if (common::ReadTracePoints(blockName) != 0 || t.TraceNpt != npt) continue;
    bool same = true;
    for (int i = 1; i <= npt && same; ++i)
      same = std::fabs(t.TraceX[std::size_t(i)] - kx[i]) <= 0.01f &&
             std::fabs(t.TraceY[std::size_t(i)] - ky[i]) <= 0.01f;
    if (same) return true;
  }
  t.TraceName = name;
  t.TraceNpt = npt;
  for (int i = 1; i <= npt; ++i) {
    t.TraceX[std::size_t(i)] = kx[i];
    t.TraceY[std::size_t(i)] = ky[i];
  }
  return false;
}

}  // namespace

namespace {

// Rule D: the two edge lines of road k's ramp, lower end first, named lower elevation first.
void writeRampLines(int unit, int k, int rampEnd, const rt::Text<16>& src, const rt::Text<16>& dst) {
  const auto& q = gExpandRequest;
  const int F = q.RoadFirstRec[std::size_t(k)], L = q.RoadLastRec[std::size_t(k)];
  const bool up = q.ReqInterval >= 0;
  const rt::Text<16>& first = up ? src : dst;
  const rt::Text<16>& second = up ? dst : src;
  auto line = [&](std::initializer_list<int> recs, bool edgeA) {
    rt::writeFormatted(unit, "(2A16,I5)", {first, second, int(recs.size())});
    for (int rec : recs) {
      RoadRecord r;
      ReadRoadRecord(q.RoadsUnit, rec, r);
      rt::writeLine(unit, rt::writeFree({edgeA ? r.ax : r.bx, edgeA ? r.ay : r.by}));
    }
  };
  if (rampEnd >= 1) {
    for (bool edgeA : {true, false}) {
      rt::writeFormatted(unit, "(2A16,I5)", {first, second, rampEnd - F + 1});
      for (int i = 0; i <= rampEnd - F; ++i) {
        RoadRecord r;
        ReadRoadRecord(q.RoadsUnit, up ? F + i : rampEnd - i, r);
        rt::writeLine(unit, rt::writeFree({edgeA ? r.ax : r.bx, edgeA ? r.ay : r.by}));
      }
    }
  } else if (up) {
    line({F, F + 1}, true);
    line({L, L - 1}, true);
  } else {
    line({F + 1, F}, true);
    line({L - 1, L}, true);
  }
}

// E: the ramp lines collected, appended as RAMP traces with their attributes kept.
void importRampLines(int unit, const ExpandOptions& opt) {
  auto& t = tb();
  rt::rewindUnit(unit);
  for (;;) {
    rt::Text<16> n1, n2;
    int npt = 0;
    if (rt::readFormatted(unit, "(2A16,I5)", {n1, n2, npt}) != rt::kOk) break;
    if (npt < 1 || npt > kMaxPolylinePoints) break;
    bool ok = true;
    for (int i = 1; i <= npt && ok; ++i)
      ok = rt::readFree(unit, {t.TraceX[std::size_t(i)], t.TraceY[std::size_t(i)]}) == rt::kOk;
    if (!ok) break;
    t.TraceName = n1;
    t.TraceName2 = n2;
    t.TraceType = "RAMP";
    t.TraceAttr3 = common::kDeletedName;
    t.TraceAttr4 = common::kDeletedName;
    t.TraceNpt = npt;
    t.KeepAttrs = 1;
    t.SlotRec[t.WriteSlot] = t.SlotCount[t.WriteSlot] + 1;
    const int rec = t.SlotRec[t.WriteSlot];
    const int st = common::WriteTrace();
    t.KeepAttrs = 0;
    if (st != 0) break;
    if (opt.DrawRamp) opt.DrawRamp(rec);
  }
}

}  // namespace

int ExpandTrace(ExpandOptions& opt) {
  auto& rq = gExpandRequest;
  auto& t = tb();
  float* tx = t.TraceX.data();
  float* ty = t.TraceY.data();
  const int roads = std::max(0, std::min(opt.RoadCount, kMaxRoads));

  // Refusals, before anything is opened or written.
  if (const char* fault = selectorFault(rq.ReqSlope, opt.DoOffset)) {
    errorBox(fault);
    return kExpandRefused;
  }
  if (rq.ReqInterval == 0.0f) {
    errorBox(" The expansion interval must not be 0.  Expansion Aborted");
    return kExpandRefused;
  }
  if (t.TraceNpt < 2) {
    errorBox(" The trace has too few points to expand.  Expansion Aborted");
    return kExpandRefused;
  }
  float elevation = 0;
  if (opt.DoOffset == 0 && !nameValue(t.TraceName, elevation)) {
    errorBox(" Trace " + t.TraceName.str() + " is not named by an elevation.  Expansion Aborted");
    return kExpandRefused;
  }
  // A road without width or grade has no ramp: its factors divide by zero.
  for (int k = 1; k <= roads; ++k) {
    if (rq.RoadWidth[std::size_t(k)] == 0.0f || rq.ReqGrade[std::size_t(k)] == 0.0f) {
      errorBox(" Road " + std::to_string(k) +
               (rq.RoadWidth[std::size_t(k)] == 0.0f ? " has no width (its two ends coincide)." : " has a grade of 0.") +
               "  Expansion Aborted");
      return kExpandRefused;
    }
  }

  // A. Slope source.
  bool templateOpen = false;
  if (rq.ReqSlope >= -5.0f && rq.ReqSlope <= -1.0f) {
    if (OpenSlopeTemplate(int(-rq.ReqSlope)) != 0) return kExpandRefused;
    templateOpen = true;
  }
  bool surfaceOpen = false;
  if (rq.ReqSlope == -6.0f) {
    // The waste dump design surface, averaged per block.
    bool pcf = true, mined = false, grade = false, failed = false, average = true;
    OPNTOPO(pcf, mined, grade, failed, average);
    if (failed) {
      errorBox(kSlopeFileFailed);
      return kExpandRefused;
    }
    surfaceOpen = true;
  }
  int rampUnit = 0;
  auto finish = [&](int result) {
    if (rampUnit > 0) {
      if (result == kExpandDone) importRampLines(rampUnit, opt);
      rt::closeUnit(rampUnit);  // a scratch file: deleted
      rq.RampUnit = 0;
    }
    if (templateOpen) CloseSlopeTemplate();
    if (surfaceOpen) {
      int mode = 0;
      CloseTopo(mode);
    }
    return result;
  };

  // B. The source contour, once per request.
  const int asked = rq.ReqExpansions;
  gRoadFlag.fill(0);
  gRoadCode.fill(0);
  for (int i = 1; i < t.TraceNpt; ++i)
    for (int k = 1; k <= roads; ++k)
      if (segmentIs(tx, ty, i, k)) gRoadFlag[std::size_t(i)] = gRoadFlag[std::size_t(i) + 1] = 1;
  const std::int8_t* flags = roads > 0 ? gRoadFlag.data() : nullptr;
  if (opt.Densify == 1) {
    if (opt.DensifyInterval < 1.0f) opt.DensifyInterval = 1.0f;
    auto& w = common::gWorkPoints;
    int n = 0;
    if (DensifyPolyline(tx, ty, t.TraceNpt, opt.DensifyInterval, flags, w.WorkX.data(), w.WorkY.data(), n) !=
        kPolylineOk) {
      stoppedWarning(1, 0, asked);
      return finish(kExpandStopped);
    }
    for (int i = 1; i <= n; ++i) {
      tx[i] = w.WorkX[std::size_t(i)];
      ty[i] = w.WorkY[std::size_t(i)];
    }
    t.TraceNpt = n;
  } else {
    ThinPolyline(tx, ty, t.TraceNpt, flags, roads, tx, ty, t.TraceNpt);
  }
  if (roads > 0 && opt.RampOption >= 1) {
    rampUnit = common::FreeUnit(20);
    if (rt::openUnit(rampUnit, "", rt::FileStatus::Scratch) != rt::kOk) rampUnit = 0;
    rq.RampUnit = rampUnit;
  }

  // C. One bench after the other.
  CornerArcSlots arc;
  for (int b = 1; b <= asked; ++b) {
    const int npt = t.TraceNpt;
    tx[0] = tx[npt];
    ty[0] = ty[npt];

    // The roads found again on this source (the last match wins; one not found keeps its vertex).
    if (roads > 0) {
      std::fill(gRoadCode.begin(), gRoadCode.begin() + npt + 2, std::int8_t(0));
      for (int i = 1; i < npt; ++i)
        for (int k = 1; k <= roads; ++k)
          if (segmentIs(tx, ty, i, k)) rq.RoadVertex[std::size_t(k)] = i;
    }

    const rt::Text<16> sourceName = t.TraceName;
    if (opt.DoOffset == 0) {
      // The source is a number: checked above for the first bench, and every later source is
      // named by this step or is an existing trace of that name.
      float z = 0;
      nameValue(t.TraceName, z);
      t.TraceName = elevationName(z + rq.ReqInterval);
    }
    const rt::Text<16> newName = t.TraceName;
    rq.BenchElevation = 0;
    rt::formatReadText(newName.view(), "(F16.0)", {rq.BenchElevation});

    const bool closed = tx[1] == tx[npt] && ty[1] == ty[npt];
    int n = npt;
    if (closed) {
      if (npt + 1 > kMaxPolylinePoints) {
        stoppedWarning(b, b - 1, asked);
        return finish(kExpandStopped);
      }
      tx[npt + 1] = tx[2];
      ty[npt + 1] = ty[2];
      n = npt + 1;
    } else {
      tx[npt + 1] = 2 * tx[npt] - tx[npt - 1];
      ty[npt + 1] = 2 * ty[npt] - ty[npt - 1];
    }

    // Roads: their ramps into EXPROADS.TMP, for this bench only.
    int roadsUnit = 0;
    auto dropRoads = [&] {
      if (roadsUnit > 0) rt::closeUnit(roadsUnit, true);
      roadsUnit = 0;
      rq.RoadsUnit = 0;
    };
    if (roads > 0) {
      roadsUnit = common::FreeUnit(20);
      if (rt::openUnit(roadsUnit, kRoadsFile, rt::FileStatus::Unknown, rt::Access::Direct, kRoadRecl) != rt::kOk) {
        errorBox(" Could not open EXPROADS.TMP.  Expansion Aborted");
        return finish(kExpandStopped);
      }
      rq.RoadsUnit = roadsUnit;
      for (int k = 1; k <= roads; ++k) {
        int rampEnd = 0;
        if (BuildRamp(k, gRoadCode.data(), closed, arc, rampEnd, opt.DoOffset, opt.OffsetDistance) != kRampBuilt) {
          dropRoads();
          stopBox("EXPAND stopped at bench " + std::to_string(b) + ": road " + std::to_string(k) +
                      " cannot be built, its ramp runs off the end of the contour.",
                  b - 1, asked);
          if (rampUnit > 0) {
            rt::closeUnit(rampUnit);
            rampUnit = 0;
          }
          return finish(kExpandStopped);
        }
        if (rampEnd == 0) {
          // The walk ended before the ramp reached the new bench: no ramp end, no ramp lines.
          kit::beep();
          kit::messageBox(kit::BoxOkCancel, kit::IconExclamation,
                          "Road " + std::to_string(k) + " does not reach bench " + std::string(rt::trimRight(newName.view())) +
                              ": no ramp lines are written for it.",
                          "TILK: EXPAND Warning");
        } else if (rampUnit > 0) {
          writeRampLines(rampUnit, k, rampEnd, sourceName, newName);
        }
      }
    }

    Work w;
    const bool fits = offsetContour(opt, closed, n, w, roads > 0 ? gRoadCode.data() : nullptr);
    dropRoads();
    if (!fits) {
      stoppedWarning(b, b - 1, asked);
      if (rampUnit > 0) {
        rt::closeUnit(rampUnit);
        rampUnit = 0;
      }
      return finish(kExpandStopped);
    }
    // The folds and loops the offset made: a ramp that would cross the bench line stops the
    // expansion (folds along the offset line are taken off first, for they only touch); every
    // other loop is cut off.
    if (std::vector<int> kept; RemoveSpikes(w.x, w.y, w.n, closed, &kept)) w.keep(kept);
    if (const int k = roads > 0 ? roadAcrossBench(w, closed) : 0; k > 0) {
      stopBox("EXPAND stopped at bench " + std::to_string(b) + ": road " + std::to_string(k) +
                  " does not fit, its ramp would cross the bench line.",
              b - 1, asked);
      if (rampUnit > 0) {
        rt::closeUnit(rampUnit);
        rampUnit = 0;
      }
      return finish(kExpandStopped);
    }
    OffsetSource from{tx, ty, npt, std::vector<int>(w.origin, w.origin + w.n + 1)};
    CutOffsetLoops(w.x, w.y, w.n, closed, closed ? turnSense(tx, ty, npt) : 0, &from);
    // The new road segments kept through the thinning.
    gRoadFlag.fill(0);
    for (int i = 1; i < w.n; ++i)
      for (int k = 1; k <= roads; ++k)
        if (segmentIs(w.x, w.y, i, k)) gRoadFlag[std::size_t(i)] = 1;
    int kept = 0;
    ThinPolyline(w.x, w.y, w.n, flags, roads, w.x, w.y, kept);

    // A contour that is there already is not written again; the next bench starts from it.
    if (!findDuplicate(newName, kept) && opt.RampOption != 2) {
      t.SlotRec[t.WriteSlot] = t.SlotCount[t.WriteSlot] + 1;
      const int rec = t.SlotRec[t.WriteSlot];
      if (common::WriteTrace() != 0) return finish(kExpandStopped);  // the writer said why
      if (opt.DrawNew) opt.DrawNew(rec);
    }
  }
  return finish(kExpandDone);
}

}  // namespace pitdesign
