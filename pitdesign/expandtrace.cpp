#include "pitdesign/expandtrace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/elevname.h"
#include "common/numtext.h"
#include "common/tracefile.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "pitdesign/benchparts.h"
#include "pitdesign/expandrequest.h"
#include "pitdesign/offsetloops.h"
#include "pitdesign/offsettolerances.h"
#include "pitdesign/ramp.h"
#include "pitdesign/sloperun.h"
#include "pitdesign/topogrid.h"
#include "pitdesign/vertexgeometry.h"
#include "runtime/fmt.h"
#include "runtime/freefmt.h"
#include "runtime/text.h"
#include "runtime/units.h"

namespace pitdesign {

using common::tb;

namespace {

// Per-vertex road markers: RoadFlag keeps road ends from thinning and road segments from
// densifying; RoadCode says how the vertex is emitted (0 offset, k / -k road k's records in
// order / reversed, 4 consumed by a road already emitted).
std::array<std::int8_t, kMaxPolylinePoints + 2> gRoadFlag{};
std::array<std::int8_t, kMaxPolylinePoints + 2> gRoadCode{};

constexpr const char* kWarningTitle = "TILK: EXPAND Warning";

bool segmentIs(const float* x, const float* y, int i, int k) {
  const auto& q = gExpandRequest;
  const std::size_t r = std::size_t(k);
  return x[i] == q.RoadX1[r] && y[i] == q.RoadY1[r] && x[i + 1] == q.RoadX2[r] && y[i + 1] == q.RoadY2[r];
}

// The benches built when the expansion stops, and whether their ramp lines are kept.
std::string builtLine(int built, int asked, bool rampLinesKept) {
  return std::to_string(built) + " of " + std::to_string(asked) + " benches built" +
         (rampLinesKept ? ", with their ramp lines." : ".");
}

void stopBox(const std::string& why, int built, int asked, bool rampLinesKept = false) {
  kit::beep();
  kit::messageBox(kit::BoxOkCancel, kit::IconExclamation, why + "\r" + builtLine(built, asked, rampLinesKept),
                  "TILK Warning");
}

void warningBox(const std::string& text) {
  kit::beep();
  kit::messageBox(kit::BoxOkCancel, kit::IconExclamation, text, kWarningTitle);
}

void errorBox(std::string_view message) {
  kit::beep();
  kit::messageBox(kit::BoxOkCancel, kit::IconExclamation, message, kExpandErrorTitle);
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
  stopBox("EXPAND stopped at bench " + std::to_string(bench) + ": the contour would pass 20,000 points.", built,
          asked);
}

// A contour of a bench: the one built from, or a part of the one built; the sense of the
// contour as digitized where its points are thinned from it (BenchSource::sense).
struct Contour : ExpandContour {
  int sense = 0;
};

Contour fromRecord() { return {RecordContour()}; }

void toRecord(const ExpandContour& c) {
  auto& t = tb();
  t.TraceName = c.name;
  t.TraceNpt = c.n();
  std::copy(c.x.begin(), c.x.end(), t.TraceX.begin());
  std::copy(c.y.begin(), c.y.end(), t.TraceY.begin());
}

// The sense of a closed line: 1 counter-clockwise, -1 clockwise, 0 open or of no area.
int senseOf(const float* x, const float* y, int n) {
  if (n < 4 || x[1] != x[n] || y[1] != y[n]) return 0;
  double a = 0;
  for (int i = 1; i < n; ++i)
    a += (double(x[i]) - x[1]) * (double(y[i + 1]) - y[1]) - (double(x[i + 1]) - x[1]) * (double(y[i]) - y[1]);
  return a < 0 ? -1 : a > 0 ? 1 : 0;
}

// The source contour in the trace record, once per request: near points merged, small
// loops turned with the contour, then densified or thinned (road segments kept); `sense` is the
// contour's before that. False when densifying would pass the point limit (nothing is changed by
// that step then).
bool prepareSource(ExpandOptions& opt, int roads, int& sense) {
  auto& t = tb();
  float* tx = t.TraceX.data();
  float* ty = t.TraceY.data();
  const auto flagRoads = [&] {
    gRoadFlag.fill(0);
    for (int i = 1; i < t.TraceNpt; ++i)
      for (int k = 1; k <= roads; ++k)
        if (segmentIs(tx, ty, i, k)) gRoadFlag[std::size_t(i)] = gRoadFlag[std::size_t(i) + 1] = 1;
  };
  flagRoads();
  std::int8_t* flags = roads > 0 ? gRoadFlag.data() : nullptr;
  // Digitizer jitter: points a hair's breadth apart are one point (densifying would otherwise
  // keep the hair as a segment of its own, and its offset goes off sideways).
  MergeNearPoints(tx, ty, t.TraceNpt, NearPointTolerance(tx, ty, t.TraceNpt), flags);
  // A corner overshot and come back across leaves a small loop turned against the contour, round
  // which no offset is true: the loop is turned with the contour (the road flags found again).
  if (Contour c = fromRecord(); !IsSimpleLine(c.x, c.y, c.x[1] == c.x.back() && c.y[1] == c.y.back())) {
    if (TakeOutLoops(c.x, c.y, c.x[1] == c.x.back() && c.y[1] == c.y.back())) toRecord(c);
    flagRoads();
  }
  sense = senseOf(tx, ty, t.TraceNpt);
  if (opt.Densify == 1) {
    if (opt.DensifyInterval < 1.0f) opt.DensifyInterval = 1.0f;
    auto& w = common::gWorkPoints;
    int n = 0;
    if (DensifyPolyline(tx, ty, t.TraceNpt, opt.DensifyInterval, flags, w.WorkX.data(), w.WorkY.data(), n) !=
        kPolylineOk)
      return false;
    for (int i = 1; i <= n; ++i) {
      tx[i] = w.WorkX[std::size_t(i)];
      ty[i] = w.WorkY[std::size_t(i)];
    }
    t.TraceNpt = n;
  } else {
    ThinContour(tx, ty, t.TraceNpt, flags, roads);
  }
  return true;
}

// The bench source of the contour in the trace record (its spare points set), of the sense
// given: the run at each point, and for the roads it carries (on) their codes and their points
// on the new bench, read from EXPROADS.TMP; the segments of the live roads kept through the
// thinning.
BenchSource benchSource(const ExpandOptions& opt, bool closed, int sense, const std::array<bool, kMaxRoads + 1>& on,
                        const std::array<bool, kMaxRoads + 1>& live, int roads,
                        const std::array<std::array<float, 4>, kMaxRoads + 1>& segments) {
  const auto& t = tb();
  const auto& rq = gExpandRequest;
  const int npt = t.TraceNpt;
  BenchSource src;
  src.x.assign(t.TraceX.begin(), t.TraceX.begin() + npt + 2);
  src.y.assign(t.TraceY.begin(), t.TraceY.begin() + npt + 2);
  src.npt = npt;
  src.closed = closed;
  src.sense = closed ? sense : 0;
  src.runs.resize(std::size_t(npt) + 2);
  const bool fixed = rq.ReqSlope > 0.0f;  // a fixed angle or the horizontal offset: one run
  for (int i = 0; i <= npt + 1; ++i)
    src.runs[std::size_t(i)] = i > 0 && fixed ? src.runs[0]
                                              : SlopeRun(src.x[std::size_t(i)], src.y[std::size_t(i)], opt.DoOffset,
                                                         opt.OffsetDistance);
  bool any = false;
  float most = 0;
  for (int i = 1; i <= npt; ++i) most = std::max(most, std::fabs(src.runs[std::size_t(i)]));
  for (int k = 1; k <= roads; ++k) {
    if (!on[std::size_t(k)]) continue;
    any = true;
    // A ramp built on this bench (one that did not reach it is no longer on).
    if (live[std::size_t(k)]) {
      const std::size_t r = std::size_t(k);
      const float length = std::fabs(rq.ReqInterval / (rq.ReqGrade[r] / 100.0f));
      src.rampGround[r] = {segments[r], rq.RoadWidth[r] + 1.1f * length + most};
    }
    for (int rec = rq.RoadFirstRec[std::size_t(k)]; rec <= rq.RoadLastRec[std::size_t(k)]; ++rec)
      if (RoadRecord r; ReadRoadRecord(rq.RoadsUnit, rec, r) == rt::kOk) src.roadPoints[std::size_t(k)].emplace_back(r.x, r.y);
  }
  if (any) src.roadCode.assign(gRoadCode.begin(), gRoadCode.begin() + npt + 2);
  for (int k = 1; k <= roads; ++k)
    if (live[std::size_t(k)])
      src.keepSegments.push_back({rq.RoadX1[std::size_t(k)], rq.RoadY1[std::size_t(k)], rq.RoadX2[std::size_t(k)],
                                  rq.RoadY2[std::size_t(k)]});
  src.roadCount = roads;
  return src;
}

// Looks for a trace of the read slot with the new name and points (within 0.01). On a find the
// trace record holds that trace and the result is true; otherwise the record holds the new
// contour again.
bool findDuplicate(const Contour& c) {
  auto& t = tb();
  const int npt = c.n();
  for (int rec = 1;; ++rec) {
    t.SlotRec[t.ReadSlot] = rec;
    float a, b, cc, d;
    if (common::ReadTraceHead(a, b, cc, d) != 0) break;
    if (!(t.TraceName == c.name)) continue;  // only a trace of that name can be a duplicate
    rt::Text<16> blockName;
    if (common::ReadTracePoints(blockName) != 0 || t.TraceNpt != npt) continue;
    bool same = true;
    for (int i = 1; i <= npt && same; ++i)
      same = std::fabs(t.TraceX[std::size_t(i)] - c.x[std::size_t(i)]) <= 0.01f &&
             std::fabs(t.TraceY[std::size_t(i)] - c.y[std::size_t(i)]) <= 0.01f;
    if (same) return true;
  }
  toRecord(c);
  return false;
}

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

// The first `count` ramp lines collected, appended as RAMP traces with their attributes kept;
// their records go into `records`.
void importRampLines(int unit, const ExpandOptions& opt, int count, std::vector<int>& records) {
  auto& t = tb();
  rt::rewindUnit(unit);
  for (int line = 0; line < count; ++line) {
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
    records.push_back(rec);
    if (opt.DrawRamp) opt.DrawRamp(rec);
  }
}

// The part of the sources each live road is found on again (from 1; the first part that
// holds it, the last match there wins, its vertex in RoadVertex). A road lost from the bench
// ends: nothing is built from its old segment.
std::array<int, kMaxRoads + 1> roadParts(const std::vector<Contour>& sources, int roads,
                                         std::array<bool, kMaxRoads + 1>& live) {
  auto& rq = gExpandRequest;
  std::array<int, kMaxRoads + 1> onPart{};
  for (int k = 1; k <= roads; ++k) {
    if (!live[std::size_t(k)]) continue;
    for (std::size_t p = 0; p < sources.size() && onPart[std::size_t(k)] == 0; ++p)
      for (int i = 1; i < sources[p].n(); ++i)
        if (segmentIs(sources[p].x.data(), sources[p].y.data(), i, k)) {
          rq.RoadVertex[std::size_t(k)] = i;
          onPart[std::size_t(k)] = int(p) + 1;
        }
    if (onPart[std::size_t(k)] == 0) {
      live[std::size_t(k)] = false;
      warningBox("Road " + std::to_string(k) + " is not found on bench " + sources.front().name.str() +
                 ": it ends there.");
    }
  }
  return onPart;
}

// The ramps of one part of the sources: the roads on it (on), the names of the bench it is built
// from and of the new one, the ramp line file (0 none), and EXPROADS.TMP while it is open.
struct PartRamps {
  std::array<bool, kMaxRoads + 1> on;
  bool closed;
  const rt::Text<16>& sourceName;
  const rt::Text<16>& newName;
  int rampUnit;
  int roadsUnit = 0;
  void dropRoadsFile() {
    if (roadsUnit > 0) rt::closeUnit(roadsUnit, true);
    roadsUnit = 0;
    gExpandRequest.RoadsUnit = 0;
  }
};

// Whether the two edge lines of road k's walking ramp, records F to its ramp end, cross or
// touch: a ramp twisted where the contour turns too sharply for it.
bool rampEdgesCross(int k, int rampEnd) {
  const auto& q = gExpandRequest;
  std::vector<std::pair<double, double>> a, b;
  for (int rec = q.RoadFirstRec[std::size_t(k)]; rec <= rampEnd; ++rec) {
    RoadRecord r;
    if (ReadRoadRecord(q.RoadsUnit, rec, r) != rt::kOk) return false;
    a.emplace_back(r.ax, r.ay);
    b.emplace_back(r.bx, r.by);
  }
  const auto side = [](std::pair<double, double> o, std::pair<double, double> p, std::pair<double, double> t) {
    const double c = (p.first - o.first) * (t.second - o.second) - (p.second - o.second) * (t.first - o.first);
    return c > 0 ? 1 : c < 0 ? -1 : 0;
  };
  const auto within = [](double v, double e, double f) { return std::min(e, f) <= v && v <= std::max(e, f); };
  for (std::size_t i = 0; i + 1 < a.size(); ++i)
    for (std::size_t j = 0; j + 1 < b.size(); ++j) {
      const auto p1 = a[i], p2 = a[i + 1], q1 = b[j], q2 = b[j + 1];
      const int d1 = side(q1, q2, p1), d2 = side(q1, q2, p2), d3 = side(p1, p2, q1), d4 = side(p1, p2, q2);
      if (d1 * d2 < 0 && d3 * d4 < 0) return true;
      // A point of one on the other.
      const auto on = [&](int d, std::pair<double, double> t, std::pair<double, double> e, std::pair<double, double> f) {
        return d == 0 && within(t.first, e.first, f.first) && within(t.second, e.second, f.second);
      };
      if (on(d1, p1, q1, q2) || on(d2, p2, q1, q2) || on(d3, q1, p1, p2) || on(d4, q2, p1, p2)) return true;
    }
  return false;
}

// Why the ramps of a part cannot be built.
enum class RampStop { None, NoFile, OffEnd, EdgesCross };
struct RampFailure {
  RampStop why = RampStop::None;
  int road = 0;
};

// The ramps of the part's roads into EXPROADS.TMP (opened on a free unit when any road is on
// the part), their edge lines into the ramp line file (counted in rampLines). A road whose walk
// ends before the new bench ends on this source. A road that cannot be built drops the file.
RampFailure buildRamps(PartRamps& part, int roads, const ExpandOptions& opt, CornerArcSlots& arc,
                       std::array<bool, kMaxRoads + 1>& live, int& rampLines) {
  auto& rq = gExpandRequest;
  if (std::find(part.on.begin() + 1, part.on.begin() + roads + 1, true) != part.on.begin() + roads + 1) {
    part.roadsUnit = common::FreeUnit(20);
    if (rt::openUnit(part.roadsUnit, kRoadsFile, rt::FileStatus::Unknown, rt::Access::Direct, kRoadRecl) != rt::kOk)
      return {RampStop::NoFile};
    rq.RoadsUnit = part.roadsUnit;
  }
  for (int k = 1; k <= roads; ++k) {
    if (!part.on[std::size_t(k)]) continue;
    const auto codes = gRoadCode;
    int rampEnd = 0;
    if (BuildRamp(k, gRoadCode.data(), part.closed, arc, rampEnd, opt.DoOffset, opt.OffsetDistance) != kRampBuilt) {
      part.dropRoadsFile();
      return {RampStop::OffEnd, k};
    }
    if (rampEnd >= 1 && rampEdgesCross(k, rampEnd)) {
      part.dropRoadsFile();
      return {RampStop::EdgesCross, k};
    }
    if (rampEnd == 0) {
      // The walk ended before the ramp reached the new bench: the road ends on this source,
      // which is offset as if it had none.
      gRoadCode = codes;
      live[std::size_t(k)] = false;
      warningBox("Road " + std::to_string(k) + " does not reach bench " + part.newName.str() + ": it ends at bench " +
                 part.sourceName.str() + ", and no ramp lines are written for it.");
    } else if (part.rampUnit > 0) {
      writeRampLines(part.rampUnit, k, rampEnd, part.sourceName, part.newName);
      rampLines += 2;
    }
  }
  return {};
}

// The first point of the contour that is not a finite number, 0 when every one is.
int firstNonFinite(const float* x, const float* y, int n) {
  for (int i = 1; i <= n; ++i)
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return i;
  return 0;
}

// Refusals, before anything is opened or written: true when the request is refused (a box said
// why).
bool refuseRequest(const ExpandOptions& opt, int roads) {
  const auto& rq = gExpandRequest;
  const auto& t = tb();
  if (const char* fault = selectorFault(rq.ReqSlope, opt.DoOffset)) {
    errorBox(fault);
    return true;
  }
  if (rq.ReqInterval == 0.0f) {
    errorBox(" The expansion interval must not be 0.  Expansion Aborted");
    return true;
  }
  if (t.TraceNpt < 2) {
    errorBox(" The trace has too few points to expand.  Expansion Aborted");
    return true;
  }
  if (const int bad = firstNonFinite(t.TraceX.data(), t.TraceY.data(), t.TraceNpt); bad > 0) {
    errorBox(" Point " + std::to_string(bad) + " of trace " + t.TraceName.str() + " is not a number.  Expansion Aborted");
    return true;
  }
  float elevation = 0;
  if (opt.DoOffset == 0 && !common::BenchElevation(t.TraceName, elevation)) {
    errorBox(" Trace " + t.TraceName.str() + " is not named by an elevation.  Expansion Aborted");
    return true;
  }
  // A road without width or grade has no ramp: its factors divide by zero.
  for (int k = 1; k <= roads; ++k) {
    if (rq.RoadWidth[std::size_t(k)] == 0.0f || rq.ReqGrade[std::size_t(k)] == 0.0f) {
      errorBox(" Road " + std::to_string(k) +
               (rq.RoadWidth[std::size_t(k)] == 0.0f ? " has no width (its two ends coincide)." : " has a grade of 0.") +
               "  Expansion Aborted");
      return true;
    }
  }
  return false;
}

// One expansion: what it has open and what it carries from bench to bench.
struct Expansion {
  Expansion(ExpandOptions& options, ExpandBuilt& built) : opt(options), out(built) {}
  ExpandOptions& opt;
  ExpandBuilt& out;
  int roads = 0;
  int asked = 0;
  bool templateOpen = false, surfaceOpen = false;
  // Ramp lines: those of the benches built are kept where a stop keeps the benches (the pit
  // bottom, a ramp that does not fit); the engine's own early ends drop them.
  int rampUnit = 0, rampLines = 0, rampLinesBuilt = 0;
  std::array<bool, kMaxRoads + 1> live{};  // the roads still carried on
  CornerArcSlots arc;

  // The result, once the ramp lines are imported as it says and the files it opened are closed.
  int finish(int result, bool keepBuilt = false) {
    auto& rq = gExpandRequest;
    if (rampUnit > 0) {
      if (result == kExpandDone) importRampLines(rampUnit, opt, rampLines, out.records);
      else if (keepBuilt) importRampLines(rampUnit, opt, rampLinesBuilt, out.records);
      rt::closeUnit(rampUnit);  // a scratch file: deleted
      rq.RampUnit = 0;
    }
    if (templateOpen) CloseSlopeTemplate();
    if (surfaceOpen) {
      int mode = 0;
      CloseTopo(mode);
    }
    return result;
  }
};

// The slope source: the template asked for, or the waste dump design surface averaged per
// block. False when it cannot be opened (a box said why).
bool openSlopeSource(Expansion& e) {
  const auto& rq = gExpandRequest;
  if (rq.ReqSlope >= -5.0f && rq.ReqSlope <= -1.0f) {
    if (OpenSlopeTemplate(int(-rq.ReqSlope)) != 0) return false;
    e.templateOpen = true;
  }
  if (rq.ReqSlope == -6.0f) {
    bool pcf = true, mined = false, grade = false, failed = false, average = true;
    OPNTOPO(pcf, mined, grade, failed, average);
    if (failed) {
      errorBox(kSlopeFileFailed);
      return false;
    }
    e.surfaceOpen = true;
  }
  return true;
}

// The names of bench b: the one built from and the new one, whose elevation the request holds
// while the bench is built.
struct BenchNames {
  rt::Text<16> source, next;
};
BenchNames namesOf(const Expansion& e, const Contour& source) {
  auto& rq = gExpandRequest;
  BenchNames names{source.name, source.name};
  if (e.opt.DoOffset == 0) {
    // The source is a number: checked for the first bench, and every later source is named by
    // this step or is an existing trace of that name.
    float z = 0;
    common::BenchElevation(names.source, z);
    names.next = elevationName(z + rq.ReqInterval);
  }
  rq.BenchElevation = 0;
  rt::formatReadText(names.next.view(), "(F16.0)", {rq.BenchElevation});
  return names;
}

constexpr int kGoOn = -1;

// Part p of the sources: its ramps, then its bench, whose parts go into `built`
// (`ended` counts the parts that leave no room). kGoOn, or the result the expansion stops with.
int benchOfPart(Expansion& e, int b, const Contour& part, std::size_t p, const std::array<int, kMaxRoads + 1>& onPart,
                const BenchNames& names, std::vector<Contour>& built, int& ended) {
  auto& t = tb();
  float* tx = t.TraceX.data();
  float* ty = t.TraceY.data();
  toRecord(part);
  const int npt = t.TraceNpt;
  tx[0] = tx[npt];
  ty[0] = ty[npt];
  const bool closed = tx[1] == tx[npt] && ty[1] == ty[npt];
  if (closed) {
    if (npt + 1 > kMaxPolylinePoints) {
      stoppedWarning(b, b - 1, e.asked);
      return e.finish(kExpandStopped);
    }
    tx[npt + 1] = tx[2];
    ty[npt + 1] = ty[2];
  } else {
    tx[npt + 1] = 2 * tx[npt] - tx[npt - 1];
    ty[npt + 1] = 2 * ty[npt] - ty[npt - 1];
  }

  // Roads on this part: their ramps into EXPROADS.TMP, for this part of the bench only.
  std::fill(gRoadCode.begin(), gRoadCode.begin() + npt + 2, std::int8_t(0));
  std::array<bool, kMaxRoads + 1> roadsOn{};
  for (int k = 1; k <= e.roads; ++k) roadsOn[std::size_t(k)] = onPart[std::size_t(k)] == int(p) + 1;
  PartRamps ramps{roadsOn, closed, names.source, names.next, e.rampUnit};
  // The roads' segments on this source, before their ramps move them on to the new bench.
  std::array<std::array<float, 4>, kMaxRoads + 1> segments{};
  for (std::size_t k = 1; k <= std::size_t(e.roads); ++k) {
    const auto& rq = gExpandRequest;
    segments[k] = {rq.RoadX1[k], rq.RoadY1[k], rq.RoadX2[k], rq.RoadY2[k]};
  }
  switch (const RampFailure failed = buildRamps(ramps, e.roads, e.opt, e.arc, e.live, e.rampLines); failed.why) {
    case RampStop::None: break;
    case RampStop::NoFile:
      errorBox(" Could not open EXPROADS.TMP.  Expansion Aborted");
      return e.finish(kExpandStopped);
    case RampStop::OffEnd:
      stopBox("EXPAND stopped at bench " + std::to_string(b) + ": road " + std::to_string(failed.road) +
                  " cannot be built, its ramp runs off the end of the contour.",
              b - 1, e.asked);
      return e.finish(kExpandStopped);
    // A twisted ramp does not fit the face, as one that would cross the bench line does: the
    // benches built stay, with their ramp lines.
    case RampStop::EdgesCross:
      stopBox("EXPAND stopped at bench " + std::to_string(b) + ": road " + std::to_string(failed.road) +
                  " does not fit, the edge lines of its ramp would cross.",
              b - 1, e.asked, e.rampLinesBuilt > 0);
      return e.finish(kExpandStopped, true);
  }

  // The bench from this part: its roads' points are read before their file goes.
  const BenchSource src = benchSource(e.opt, closed, part.sense, roadsOn, e.live, e.roads, segments);
  ramps.dropRoadsFile();
  BenchOutcome bench = BenchParts(src);
  const std::string at = "EXPAND stopped at bench " + std::to_string(b) + ": ";
  switch (bench.fault) {
    case BenchFault::None: break;
    case BenchFault::NoRun:
      stopBox(at + "the slope gives no run for a point of bench " + names.source.str() + ".", b - 1, e.asked);
      return e.finish(kExpandStopped);
    // A ramp that would cross the bench line stops the expansion; the benches built stay, with
    // their ramp lines.
    case BenchFault::RoadAcross:
      stopBox(at + "road " + std::to_string(bench.road) + " does not fit, its ramp would cross the bench line.", b - 1,
              e.asked, e.rampLinesBuilt > 0);
      return e.finish(kExpandStopped, true);
    case BenchFault::TooLong:
      stoppedWarning(b, b - 1, e.asked);
      return e.finish(kExpandStopped);
    // A bench line that fails its check by both paths is not written: a wrong line in a pit
    // design is worse than a missing one. The benches built stay, with their ramp lines.
    case BenchFault::CheckFailed:
      stopBox(at + "bench " + names.next.str() + " fails its check (" + bench.why + "), and is not written.", b - 1,
              e.asked, e.rampLinesBuilt > 0);
      return e.finish(kExpandStopped, true);
  }
  if (bench.cleaned == 0) ++ended;
  for (BenchLine& line : bench.parts) {
    Contour c;
    c.name = names.next;
    c.x = std::move(line.x);
    c.y = std::move(line.y);
    built.push_back(std::move(c));
  }
  return kGoOn;
}

// The parts built, each appended unless a contour of that name and points is there already;
// they, or the contours found, are the sources of the next bench. kGoOn, or the result the
// expansion stops with (the writer said why).
int writeBench(Expansion& e, const std::vector<Contour>& built, std::vector<Contour>& sources) {
  auto& t = tb();
  sources.clear();
  for (const Contour& c : built) {
    if (!findDuplicate(c) && e.opt.RampOption != 2) {
      t.SlotRec[t.WriteSlot] = t.SlotCount[t.WriteSlot] + 1;
      const int rec = t.SlotRec[t.WriteSlot];
      if (common::WriteTrace() != 0) return e.finish(kExpandStopped);
      e.out.records.push_back(rec);
      if (e.opt.DrawNew) e.opt.DrawNew(rec);
    }
    sources.push_back(fromRecord());
  }
  e.rampLinesBuilt = e.rampLines;
  ++e.out.benches;
  return kGoOn;
}

// The expansion of the contour in the trace record by gExpandRequest; its ExpandResult.
int expand(ExpandOptions& opt, ExpandBuilt& out) {
  auto& rq = gExpandRequest;
  const int roads = std::max(0, std::min(opt.RoadCount, kMaxRoads));
  if (refuseRequest(opt, roads)) return kExpandRefused;

  Expansion e(opt, out);
  e.roads = roads;
  e.asked = rq.ReqExpansions;
  if (!openSlopeSource(e)) return kExpandRefused;

  // The source contour, once per request.
  gRoadCode.fill(0);
  int sense = 0;
  if (!prepareSource(opt, roads, sense)) {
    stoppedWarning(1, 0, e.asked);
    return e.finish(kExpandStopped);
  }
  if (roads > 0 && opt.RampOption >= 1) {
    e.rampUnit = common::FreeUnit(20);
    if (rt::openUnit(e.rampUnit, "", rt::FileStatus::Scratch) != rt::kOk) e.rampUnit = 0;
    rq.RampUnit = e.rampUnit;
  }

  // One bench after the other. A bench that splits is written in all its parts, and each
  // part is carried on; a road stays with the part it lies on, and ends where it is lost.
  std::vector<Contour> sources{fromRecord()};
  sources.front().sense = sense;
  for (int k = 1; k <= roads; ++k) e.live[std::size_t(k)] = true;
  for (int b = 1; b <= e.asked; ++b) {
    const BenchNames names = namesOf(e, sources.front());
    const std::array<int, kMaxRoads + 1> onPart = roadParts(sources, roads, e.live);
    std::vector<Contour> built;
    int ended = 0;  // parts of the source that leave no room for this bench
    for (std::size_t p = 0; p < sources.size(); ++p)
      if (const int r = benchOfPart(e, b, sources[p], p, onPart, names, built, ended); r != kGoOn) return r;

    // The pit bottom: no room for this bench anywhere, and nothing is written for it or below.
    if (built.empty()) {
      const std::string last = b == 1 ? " on contour " + names.source.str() + "."
                                      : ", the last bench built is " + names.source.str() + ".";
      stopBox("EXPAND stopped at bench " + std::to_string(b) + ": no room is left for bench " + names.next.str() + last,
              b - 1, e.asked, e.rampLinesBuilt > 0);
      return e.finish(kExpandStopped, true);
    }
    if (ended > 0) {
      warningBox("No room is left for bench " + names.next.str() + " on " + std::to_string(ended) + " of the " +
                 std::to_string(sources.size()) + " parts of bench " + names.source.str() + ": " +
                 (ended == 1 ? "that part ends" : "those parts end") + " there.");
    }
    if (const int r = writeBench(e, built, sources); r != kGoOn) return r;
  }
  return e.finish(kExpandDone);
}

}  // namespace

ExpandContour RecordContour() {
  const auto& t = tb();
  ExpandContour c;
  c.name = t.TraceName;
  c.x.assign(t.TraceX.begin(), t.TraceX.begin() + t.TraceNpt + 1);
  c.y.assign(t.TraceY.begin(), t.TraceY.begin() + t.TraceNpt + 1);
  return c;
}

ExpandBuilt ExpandTrace(const ExpandRequest& request, const ExpandContour& source, ExpandOptions& options) {
  gExpandRequest = request;
  ExpandBuilt built;
  // The trace record holds no more points than a contour may have.
  if (std::max(source.x.size(), source.y.size()) > std::size_t(kMaxPolylinePoints) + 1) {
    stoppedWarning(1, 0, request.ReqExpansions);
    built.result = kExpandRefused;
    return built;
  }
  toRecord(source);
  built.result = expand(options, built);
  return built;
}

}  // namespace pitdesign
