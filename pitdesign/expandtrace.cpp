#include "pitdesign/expandtrace.h"

#include <cmath>
#include <string>

#include "common/numtext.h"
#include "common/tracefile.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "pitdesign/benchoffset.h"
#include "pitdesign/expandrequest.h"
#include "pitdesign/sloperun.h"
#include "pitdesign/topogrid.h"
#include "runtime/fmt.h"
#include "runtime/text.h"

namespace pitdesign {

namespace {

common::TraceBuffer& tb() { return common::gTraceBuffer; }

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

// The work polyline being built.
struct Work {
  float* x = common::gWorkPoints.WorkX.data();
  float* y = common::gWorkPoints.WorkY.data();
  int n = 0;
  // Appends a point and cuts the loop it closes; false when the point would not fit.
  bool add(float px, float py, bool clip) {
    if (n + 1 > kMaxPolylinePoints) return false;
    ++n;
    x[n] = px;
    y[n] = py;
    if (clip) ClipSelfCrossing(x, y, n, ClipMode::Cutting);
    return true;
  }
};

// Offsets the source contour in the trace record into the work polyline; false when it would
// pass the point limit.
bool offsetContour(const ExpandOptions& opt, bool closed, int n, Work& w) {
  const float* x = tb().TraceX.data();
  const float* y = tb().TraceY.data();
  const int npt = tb().TraceNpt;
  auto run = [&](int i) { return SlopeRun(x[i], y[i], opt.DoOffset, opt.OffsetDistance); };
  w.n = 0;
  if (!closed) {
    float ox = 0, oy = 0;
    EndOffset(x[1], y[1], x[2], y[2], run(1), EndMode::First, ox, oy);
    w.add(ox, oy, false);
  }
  CornerArcSlots arc;
  for (int v = 2; v <= n - 1; ++v) {
    VertexOffsetResult r;
    if (VertexOffset(x[v - 1], y[v - 1], x[v], y[v], x[v + 1], y[v + 1], run(v), 0.0f, r) == 1)
      continue;
    if (r.convex) {
      const int step = CornerArc(x[v], y[v], r, 2, arc);
      for (int i = 0; i <= 128; i += step)
        if (!w.add(arc.x[std::size_t(i)], arc.y[std::size_t(i)], true)) return false;
    } else {
      float mx = 0, my = 0;
      MitrePoint(x[v], y[v], r, mx, my);
      if (!w.add(mx, my, true)) return false;
    }
  }
  if (closed) {
    if (w.n >= 1 && !(w.x[w.n] == w.x[1] && w.y[w.n] == w.y[1]) && !w.add(w.x[1], w.y[1], false))
      return false;
  } else {
    float ox = 0, oy = 0;
    EndOffset(x[npt - 1], y[npt - 1], x[npt], y[npt], run(npt), EndMode::Last, ox, oy);
    if (!w.add(ox, oy, false)) return false;
  }
  return true;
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

int ExpandTrace(ExpandOptions& opt) {
  auto& rq = gExpandRequest;
  auto& t = tb();
  float* tx = t.TraceX.data();
  float* ty = t.TraceY.data();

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
  auto finish = [&](int result) {
    if (templateOpen) CloseSlopeTemplate();
    if (surfaceOpen) {
      int mode = 0;
      CloseTopo(mode);
    }
    return result;
  };

  // B. The source contour, once per request.
  const int asked = rq.ReqExpansions;
  if (opt.Densify == 1) {
    if (opt.DensifyInterval < 1.0f) opt.DensifyInterval = 1.0f;
    auto& w = common::gWorkPoints;
    int n = 0;
    if (DensifyPolyline(tx, ty, t.TraceNpt, opt.DensifyInterval, nullptr, w.WorkX.data(),
                        w.WorkY.data(), n) != kPolylineOk) {
      stoppedWarning(1, 0, asked);
      return finish(kExpandStopped);
    }
    for (int i = 1; i <= n; ++i) {
      tx[i] = w.WorkX[std::size_t(i)];
      ty[i] = w.WorkY[std::size_t(i)];
    }
    t.TraceNpt = n;
  } else {
    ThinPolyline(tx, ty, t.TraceNpt, nullptr, 0, tx, ty, t.TraceNpt);
  }

  // C. One bench after the other.
  for (int b = 1; b <= asked; ++b) {
    const int npt = t.TraceNpt;
    tx[0] = tx[npt];
    ty[0] = ty[npt];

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

    Work w;
    if (!offsetContour(opt, closed, n, w)) {
      stoppedWarning(b, b - 1, asked);
      return finish(kExpandStopped);
    }
    int kept = 0;
    ThinPolyline(w.x, w.y, w.n, nullptr, 0, w.x, w.y, kept);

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
