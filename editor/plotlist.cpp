#include "editor/plotlist.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "common/strokefont.h"
#include "common/workfile.h"
#include "editor/answerset.h"
#include "editor/displays.h"
#include "editor/font.h"
#include "editor/mainprogram.h"
#include "editor/redraw.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "runtime/codec.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace editor {

namespace {

common::WorkFile gVectorFile(kPlotVectorRecl);
common::WorkFile gHeaderFile(kPlotHeaderRecl);
constexpr const char* kWorkPrefix = "tilk";
constexpr const char* kVectorFileName = "PLOTVECT.TMP";
constexpr const char* kHeaderFileName = "PLOTHEAD.TMP";

bool openSpill(common::WorkFile& f, const char* name) {
  if (f.isOpen()) return true;
  int status = 0;
  return common::OpenWorkFile(f, kWorkPrefix, name, status);
}

void packVector(const PlotVector& v, std::uint8_t* rec) {
  rt::putR4(rec, 0, v.X1);
  rt::putR4(rec, 4, v.X2);
  rt::putR4(rec, 8, v.Y1);
  rt::putR4(rec, 12, v.Y2);
  rt::putI1(rec, 16, v.pen);
  rec[17] = v.chr;
}

void packHeader(const PlotPolyHeader& h, std::uint8_t* rec) {
  rt::putR4(rec, 0, h.xmin);
  rt::putR4(rec, 4, h.xmax);
  rt::putR4(rec, 8, h.ymin);
  rt::putR4(rec, 12, h.ymax);
  rt::putI4(rec, 16, h.first);
  rt::putI4(rec, 20, h.count);
}

// Stores vector k (memory up to the bound, else its work file record).
bool storeVector(int k, const PlotVector& v) {
  PlotList& l = gPlotList;
  if (k <= kPlotMemVectors) {
    const auto i = std::size_t(k - 1);
    if (l.X1.size() <= i) {
      const std::size_t n = std::min<std::size_t>(std::max<std::size_t>(1024, 2 * l.X1.size()), kPlotMemVectors);
      l.X1.resize(n), l.Y1.resize(n), l.X2.resize(n), l.Y2.resize(n);
      l.Pen.resize(n), l.Chr.resize(n), l.Kind.resize(n);
    }
    l.X1[i] = v.X1, l.Y1[i] = v.Y1, l.X2[i] = v.X2, l.Y2[i] = v.Y2;
    l.Pen[i] = std::int8_t(v.pen);
    l.Chr[i] = v.chr;
    l.Kind[i] = v.kind;
    return true;
  }
  const int r = k - kPlotMemVectors;
  if (!openSpill(gVectorFile, kVectorFileName)) return false;
  std::uint8_t* rec = gVectorFile.place(r);
  if (!rec) return false;
  packVector(v, rec);
  if (l.SpillKind.size() == std::size_t(r - 1)) {
    l.SpillKind.push_back(v.kind);
  } else {
    if (l.SpillKind.size() < std::size_t(r)) l.SpillKind.resize(std::size_t(r));
    l.SpillKind[std::size_t(r - 1)] = v.kind;
  }
  return true;
}

bool storeHeader(int k, const PlotPolyHeader& h) {
  PlotList& l = gPlotList;
  if (k <= kPlotMemHeaders) {
    const auto i = std::size_t(k - 1);
    if (l.HXmin.size() <= i) {
      const std::size_t n = std::min<std::size_t>(std::max<std::size_t>(256, 2 * l.HXmin.size()), kPlotMemHeaders);
      l.HXmin.resize(n), l.HXmax.resize(n), l.HYmin.resize(n), l.HYmax.resize(n);
      l.HFirst.resize(n), l.HCount.resize(n);
    }
    l.HXmin[i] = h.xmin, l.HXmax[i] = h.xmax, l.HYmin[i] = h.ymin, l.HYmax[i] = h.ymax;
    l.HFirst[i] = h.first, l.HCount[i] = h.count;
    return true;
  }
  if (!openSpill(gHeaderFile, kHeaderFileName)) return false;
  std::uint8_t rec[kPlotHeaderRecl];
  packHeader(h, rec);
  return gHeaderFile.write(k - kPlotMemHeaders, rec);
}

int linePen() { return std::min(gPlotList.PlotCurPen, 127); }

// Appends a vector; a work file failure marks the lists and stores nothing more.
void appendVector(float X1, float Y1, float X2, float Y2, int pen, unsigned char chr, PlotKind kind) {
  PlotList& l = gPlotList;
  if (l.SpillFailed) return;
  const int k = l.PointCount + 1;
  if (!storeVector(k, {X1, Y1, X2, Y2, pen, chr, kind})) {
    l.SpillFailed = true;
    return;
  }
  l.PointCount = k;
}

// Where the next lines in the current pen go without a test each: the memory lists, or the vector
// work file's window when they follow the records written there. Room is none where the lists
// failed, must grow or reach their bound, or the window is full; appendLine then takes the line.
class LineSink {
 public:
  LineSink() {
    PlotList& l = gPlotList;
    if (l.SpillFailed) return;
    at_ = l.PointCount;
    const int inMemory = int(std::min<std::size_t>(kPlotMemVectors, l.X1.size()));
    if (at_ < inMemory) {
      room_ = inMemory - at_;
      x1_ = l.X1.data() + at_, y1_ = l.Y1.data() + at_, x2_ = l.X2.data() + at_, y2_ = l.Y2.data() + at_;
      return;
    }
    const int r = at_ + 1 - kPlotMemVectors;
    if (r < 1 || l.SpillKind.size() != std::size_t(r - 1)) return;
    long long room = 0;
    rec_ = gVectorFile.appendRoom(r, room);
    if (rec_) room_ = int(std::min<long long>(room, std::numeric_limits<int>::max()));
  }
  int room() const { return room_; }
  // Line j from the first free entry (j below room; each place may be put again until commit).
  void put(int j, float X1, float Y1, float X2, float Y2) {
    if (rec_) putRecord(j, X1, Y1, X2, Y2);
    else putMemory(j, X1, Y1, X2, Y2);
  }
  bool spilling() const { return rec_ != nullptr; }
  void putMemory(int j, float X1, float Y1, float X2, float Y2) {
    x1_[j] = X1, y1_[j] = Y1, x2_[j] = X2, y2_[j] = Y2;
  }
  void putRecord(int j, float X1, float Y1, float X2, float Y2) {
    packVector({X1, Y1, X2, Y2, pen_, 0, PlotKind::Line}, rec_ + std::size_t(j) * kPlotVectorRecl);
  }
  // The first n lines put are stored.
  void commit(int n) {
    PlotList& l = gPlotList;
    if (n <= 0) return;
    if (rec_) {
      gVectorFile.appended(n);
      l.SpillKind.resize(l.SpillKind.size() + std::size_t(n), PlotKind::Line);
    } else {
      const auto i = std::ptrdiff_t(at_);
      std::fill_n(l.Pen.begin() + i, n, std::int8_t(pen_));
      std::fill_n(l.Chr.begin() + i, n, 0);
      std::fill_n(l.Kind.begin() + i, n, PlotKind::Line);
    }
    l.PointCount += n;
  }

 private:
  int at_ = 0;    // entries stored before the first free one
  int room_ = 0;
  int pen_ = linePen();
  float *x1_ = nullptr, *y1_ = nullptr, *x2_ = nullptr, *y2_ = nullptr;  // the first free entries
  std::uint8_t* rec_ = nullptr;  // or the first free record of the window
};

// A line in the current pen, as appendVector stores it; in place where there is room.
inline void appendLine(float X1, float Y1, float X2, float Y2) {
  LineSink sink;
  if (sink.room() == 0) {
    appendVector(X1, Y1, X2, Y2, linePen(), 0, PlotKind::Line);
    return;
  }
  sink.put(0, X1, Y1, X2, Y2);
  sink.commit(1);
}

// The pen routine over n steps, each draw's line going to put(j, X1, Y1, X2, Y2) with j the lines
// so far; returns their count. Every step puts one at j, kept (j advanced) only by a draw that
// moves the pen, so that whether a line is kept takes no branch (put must allow j up to n - 1).
template <class Put>
int penSteps(const PlotPenStep* steps, int n, Put put) {
  PlotList& l = gPlotList;
  float px = l.PlotPenX, py = l.PlotPenY;
  int state = l.PlotPenState;
  int lines = 0;
  for (int i = 0; i < n; ++i) {
    const PlotPenStep& s = steps[i];
    const int ipen = s.ipen == 1 ? state : s.ipen;
    state = ipen == 2 ? 2 : 3;
    put(lines, px, py, s.x, s.y);
    lines += int(state == 2) & int(s.x != px || s.y != py);
    px = s.x, py = s.y;
  }
  l.PlotPenX = px, l.PlotPenY = py;
  l.PlotPenState = state;
  return lines;
}

}  // namespace

void PlotReset() {
  PlotList& l = gPlotList;
  l.PointCount = 0;
  l.HeaderCount = 0;
  l.SpillFailed = false;
  l.SpillKind.clear();
  gVectorFile.close(false);
  gRedrawState.PlotPointEnd = 0;
  gRedrawState.PlotHeaderEnd = 0;
  if (!common::gCharSet.loaded()) LoadCharset();
}

void PlotListsEmpty() {
  gPlotList.PointCount = 0;
  gPlotList.HeaderCount = 0;
  gPlotList.SpillKind.clear();
  gRedrawState.PlotPointEnd = 0;
  gRedrawState.PlotHeaderEnd = 0;
}

void PlotDeleteSpillFiles() {
  gVectorFile.close(true);
  gHeaderFile.close(true);
  common::RemoveWorkFolder();
}

void PlotPen(float X, float Y, int IPEN) {
  PlotList& l = gPlotList;
  if (IPEN == 1) IPEN = l.PlotPenState == 2 ? 2 : 3;
  if (IPEN == 2) {
    l.PlotPenState = 2;
    if (X != l.PlotPenX || Y != l.PlotPenY) appendLine(l.PlotPenX, l.PlotPenY, X, Y);
  } else {
    l.PlotPenState = 3;
  }
  l.PlotPenX = X;
  l.PlotPenY = Y;
}

void PlotPenSteps(const PlotPenStep* steps, int n) {
  while (n > 0) {
    LineSink sink;
    if (sink.room() == 0) {
      PlotPen(steps->x, steps->y, steps->ipen);
      ++steps, --n;
      continue;
    }
    const int take = std::min(n, sink.room());
    if (sink.spilling())
      sink.commit(penSteps(steps, take, [&sink](int j, float X1, float Y1, float X2, float Y2) {
        sink.putRecord(j, X1, Y1, X2, Y2);
      }));
    else
      sink.commit(penSteps(steps, take, [&sink](int j, float X1, float Y1, float X2, float Y2) {
        sink.putMemory(j, X1, Y1, X2, Y2);
      }));
    steps += take, n -= take;
  }
}

void PlotSetPen(int& N) {
  N = std::clamp(N, 0, 99);
  gPlotList.PlotCurPen = N;
}

void PlotAddText(float& X, float& Y, float size, std::string_view text, float angle, int n) {
  PlotList& l = gPlotList;
  if (n < 1) {
    const float s = 0.25f * size;
    if (X + s != X - s) appendVector(X - s, Y, X + s, Y, linePen(), 0, PlotKind::Line);
    if (Y + s != Y - s) appendVector(X, Y - s, X, Y + s, linePen(), 0, PlotKind::Line);
    l.PlotPenState = 2;
    l.PlotPenX = X;
    l.PlotPenY = Y;
    return;
  }
  const float a = angle / 57.29578f;
  const float aspect = gAnswerSet.AspectFactor;
  float& top = gSession.HomeLimits[3];
  n = std::min<int>(n, int(text.size()));
  for (int i = 0; i < n; ++i) {
    const float x2 = X + aspect * 0.85714287f * std::cos(a) * size;
    const float y2 = Y + 0.85714287f * std::sin(a) * size;
    if (angle == 0) top = std::max(top, x2 + y2 - X);
    appendVector(X, Y, x2, y2, l.PlotCurPen, static_cast<unsigned char>(text[std::size_t(i)]), PlotKind::Char);
    X = x2;
    Y = y2;
  }
  l.PlotPenX = X;
  l.PlotPenY = Y;
}

void PlotAddRect(float X1, float Y1, float X2, float Y2) {
  appendVector(X1, Y1, X2, Y2, -linePen(), 0, PlotKind::Rect);
}

void PlotAddPolyfill(const std::vector<common::PlotPoint>& points, bool skip) {
  PlotList& l = gPlotList;
  const int n = int(points.size());
  if (skip || n < 1 || n > kPlotMaxPolyPoints || l.HeaderCount >= kPlotMaxHeaders || l.SpillFailed) return;
  PlotPolyHeader h{1.0e30f, -1.0e30f, 1.0e30f, -1.0e30f, 0, n};
  auto widen = [&h](float x, float y) {
    h.xmin = std::min(h.xmin, x), h.xmax = std::max(h.xmax, x);
    h.ymin = std::min(h.ymin, y), h.ymax = std::max(h.ymax, y);
  };
  const float x1 = float(points[0].x), y1 = float(points[0].y);
  widen(x1, y1);
  // The edges in place when they all fit, else one by one.
  LineSink sink;
  const bool inPlace = sink.room() >= n;
  auto edge = [&](int j, float X1, float Y1, float X2, float Y2) {
    if (inPlace) sink.put(j, X1, Y1, X2, Y2);
    else appendLine(X1, Y1, X2, Y2);
  };
  float px = x1, py = y1;
  for (int k = 1; k < n; ++k) {
    const float x = float(points[std::size_t(k)].x), y = float(points[std::size_t(k)].y);
    widen(x, y);
    edge(k - 1, px, py, x, y);
    px = x, py = y;
  }
  edge(n - 1, px, py, x1, y1);
  if (inPlace) sink.commit(n);
  if (l.SpillFailed) return;
  h.first = l.PointCount - n + 1;
  if (!storeHeader(l.HeaderCount + 1, h)) {
    l.SpillFailed = true;
    return;
  }
  ++l.HeaderCount;
}

bool PlotGetVector(int k, PlotVector& v) {
  const PlotList& l = gPlotList;
  if (k < 1 || k > l.PointCount) return false;
  if (k <= kPlotMemVectors) {
    const auto i = std::size_t(k - 1);
    v = {l.X1[i], l.Y1[i], l.X2[i], l.Y2[i], l.Pen[i], l.Chr[i], l.Kind[i]};
    return true;
  }
  std::uint8_t rec[kPlotVectorRecl];
  const int r = k - kPlotMemVectors;
  if (!gVectorFile.read(r, rec)) return false;
  v.X1 = rt::getR4(rec, 0);
  v.X2 = rt::getR4(rec, 4);
  v.Y1 = rt::getR4(rec, 8);
  v.Y2 = rt::getR4(rec, 12);
  v.pen = rt::getI1(rec, 16);
  v.chr = rec[17];
  v.kind = l.SpillKind[std::size_t(r - 1)];
  return true;
}

bool PlotGetHeader(int k, PlotPolyHeader& h) {
  const PlotList& l = gPlotList;
  if (k < 1 || k > l.HeaderCount) return false;
  if (k <= kPlotMemHeaders) {
    const auto i = std::size_t(k - 1);
    h = {l.HXmin[i], l.HXmax[i], l.HYmin[i], l.HYmax[i], l.HFirst[i], l.HCount[i]};
    return true;
  }
  std::uint8_t rec[kPlotHeaderRecl];
  if (!gHeaderFile.read(k - kPlotMemHeaders, rec)) return false;
  h.xmin = rt::getR4(rec, 0);
  h.xmax = rt::getR4(rec, 4);
  h.ymin = rt::getR4(rec, 8);
  h.ymax = rt::getR4(rec, 12);
  h.first = rt::getI4(rec, 16);
  h.count = rt::getI4(rec, 20);
  return true;
}

namespace {

// The four reals at the head of a record, each moved by its d and rounded to single precision
// after the sum.
inline void moveHead(std::uint8_t* rec, const double (&d)[4]) {
#if defined(__SSE2__)
  if constexpr (std::endian::native == std::endian::little) {
    // Two lanes at a time; the same sums and roundings as one by one.
    const __m128 f = _mm_loadu_ps(reinterpret_cast<const float*>(rec));
    const __m128d lo = _mm_add_pd(_mm_cvtps_pd(f), _mm_set_pd(d[1], d[0]));
    const __m128d hi = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(f, f)), _mm_set_pd(d[3], d[2]));
    _mm_storeu_ps(reinterpret_cast<float*>(rec), _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi)));
    return;
  }
#endif
  for (int c = 0; c < 4; ++c) rt::putR4(rec, std::size_t(4 * c), float(rt::getR4(rec, std::size_t(4 * c)) + d[c]));
}

// Moves the first n entries of four coordinate lists, X1, X2, Y1, Y2 (xmin, xmax, ymin, ymax for
// the headers), whose first memLimit entries are in memory and the rest in the work file, where
// each record starts with the same four as 4-byte reals. The records are rewritten a run at a
// time.
bool moveList(int n, int memLimit, std::vector<float>* const (&xy)[4], common::WorkFile& f, int recl, double DX,
              double DY) {
  const double d[4] = {DX, DX, DY, DY};
  const int inMemory = std::min(n, memLimit);
  for (int c = 0; c < 4; ++c) {
    std::vector<float>& v = *xy[c];
    for (int i = 0; i < inMemory; ++i) v[std::size_t(i)] = float(v[std::size_t(i)] + d[c]);
  }
  const int spilled = n - inMemory;
  constexpr int kRun = 16384;
  std::vector<std::uint8_t> run(spilled > 0 ? std::size_t(kRun) * std::size_t(recl) : 0);
  for (int first = 1; first <= spilled; first += kRun) {
    const int count = std::min(kRun, spilled - first + 1);
    if (!f.readRun(first, count, run.data())) return false;
    for (int r = 0; r < count; ++r) moveHead(run.data() + std::size_t(r) * std::size_t(recl), d);
    if (!f.writeRun(first, count, run.data())) return false;
  }
  return true;
}

}  // namespace

bool PlotMoveVectors(double DX, double DY) {
  PlotList& l = gPlotList;
  return moveList(l.PointCount, kPlotMemVectors, {&l.X1, &l.X2, &l.Y1, &l.Y2}, gVectorFile, kPlotVectorRecl, DX, DY);
}

bool PlotMoveHeaders(double DX, double DY) {
  PlotList& l = gPlotList;
  return moveList(l.HeaderCount, kPlotMemHeaders, {&l.HXmin, &l.HXmax, &l.HYmin, &l.HYmax}, gHeaderFile, kPlotHeaderRecl,
                  DX, DY);
}

void PlotSpillFailure() {
  kit::messageBox(kit::BoxOkCancel, kit::IconExclamation,
                  "Error in the background plot work file.\rThe background plot is switched off.",
                  "PLOT FILE Error", 1);
  AnswerSet& a = gAnswerSet;
  a.ShowPlot = 0;
  a.PlotEnabled = 0;
  PlotListsEmpty();
  gPlotList.SpillFailed = false;
  kit::setMenuItemEnabled(40111, false);
  kit::setMenuItemChecked(40111, false);
}

}  // namespace editor
