#include "viewer/displaylist.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/codec.h"
#include "runtime/paths.h"
#include "viewer/interpreter.h"
#include "viewer/stop.h"
#include "viewer/strokefont.h"
#include "viewer/ui.h"
#include "common/workfile.h"

namespace viewer {

namespace {

using common::WorkFile;

WorkFile gVectorFile(kVectorRecl);    // "Mirrane.tmp": vectors above kMemVectors
WorkFile gPolygonFile(kPolygonRecl);  // "Mirrane2.tmp": polygons above kMemPolygons
WorkFile gItemFile(kItemRecl);        // "Mirrane3.tmp": every item
bool openWorkFile(WorkFile& f, const char* name, int& status) {
  return common::OpenWorkFile(f, "mirrane", name, status);
}

[[noreturn]] void vectorWriteFailed() {
  WarnBox("Error writing to display work file", "PLOT Error");
  gVectorFile.close(true);
  gPolygonFile.close(true);
  StopProgram(1);
}

// Writes the item record of the element just stored (number NVECT + NPOLY).
bool writeItem(std::int8_t kind, int& status) {
  DisplayList& d = gDisplayList;
  int n = d.NVECT + d.NPOLY;
  status = 0;
  if (n == 1 || !gItemFile.isOpen()) {
    if (!openWorkFile(gItemFile, "Mirrane3.tmp", status)) {
      WarnBox("Error Open Iscratch3 " + std::to_string(status), "PLOT Error");
      // The list cannot be kept without its item file.
      StopProgram(1);
    }
  }
  std::uint8_t rec[kItemRecl];
  rt::putI1(rec, 0, kind);
  rt::putI1(rec, 1, d.ITEMTAG);
  if (!gItemFile.write(n, rec)) {
    status = errno ? errno : -1;
    return false;
  }
  return true;
}

void widen(float x, float y) {
  DisplayList& d = gDisplayList;
  d.PXMIN = std::min(d.PXMIN, x);
  d.PXMAX = std::max(d.PXMAX, x);
  d.PYMIN = std::min(d.PYMIN, y);
  d.PYMAX = std::max(d.PYMAX, y);
}

void checkRoom() {
  const DisplayList& d = gDisplayList;
  if (static_cast<long long>(d.NVECT) + d.NPOLY >= d.itemLimit) {
    WarnBox(std::string("The plot file holds more elements than the display list can keep.") +
                "\r" + "Reading stops here.",
            "PLOT Error");
    StopProgram(1);
  }
}

}  // namespace

std::string WorkFolder() { return common::WorkFolder(); }

void INITDISPLAY() {
  DisplayList& d = gDisplayList;
  d.NVECT = 0;
  d.NPOLY = 0;
  d.PXMIN = d.PYMIN = 999999;
  d.PXMAX = d.PYMAX = -999999;
  d.overflowRect.clear();
  if (!gCharSet.loaded()) LOADCHR();
}

void NextVector() {
  checkRoom();
  ++gDisplayList.NVECT;
}

void NextPolygon() {
  checkRoom();
  ++gDisplayList.NPOLY;
}

void LINEON(float x, float y) {
  NextVector();
  int pen = std::min<int>(gPenState.CURPEN, 127);
  PUTVECT(gPenState.CURX, gPenState.CURY, x, y, pen, 0, VectorKind::Line);
}

void PUTVECT(float X1, float Y1, float X2, float Y2, int pen, unsigned char chr, VectorKind kind) {
  DisplayList& d = gDisplayList;
  int status = 0;
  if (!writeItem(kItemVector, status)) vectorWriteFailed();
  bool rect = kind == VectorKind::Rect;
  if (d.NVECT <= kMemVectors) {
    d.XV1[d.NVECT] = X1;
    d.YV1[d.NVECT] = Y1;
    d.XV2[d.NVECT] = X2;
    d.YV2[d.NVECT] = Y2;
    d.VPEN[d.NVECT] = static_cast<std::int8_t>(pen);
    d.PLCHR[d.NVECT] = chr;
    d.VKIND[d.NVECT] = rect ? VectorKind::Rect : (chr != 0 ? VectorKind::Char : VectorKind::Line);
  } else {
    if (d.NVECT == kMemVectors + 1 || !gVectorFile.isOpen()) {
      if (!openWorkFile(gVectorFile, "Mirrane.tmp", status)) vectorWriteFailed();
    }
    std::uint8_t rec[kVectorRecl];
    rt::putR4(rec, 0, X1);
    rt::putR4(rec, 4, X2);
    rt::putR4(rec, 8, Y1);
    rt::putR4(rec, 12, Y2);
    rt::putI1(rec, 16, pen);
    rt::putI1(rec, 17, chr);
    if (!gVectorFile.write(d.NVECT - kMemVectors, rec)) vectorWriteFailed();
    std::size_t k = std::size_t(d.NVECT - kMemVectors);
    if (d.overflowRect.size() < k) d.overflowRect.resize(k, false);
    d.overflowRect[k - 1] = rect;
  }
  widen(X1, Y1);
  widen(X2, Y2);
}

void PUTPOLYGON(float XMIN, float XMAX, float YMIN, float YMAX, int IPSTART, int IPPTS) {
  DisplayList& d = gDisplayList;
  int status = 0;
  if (!writeItem(kItemPolygon, status)) {
    WarnBox("PutPoly Error Writing Iscratch3 " + std::to_string(status) + " " +
                std::to_string(d.NVECT + d.NPOLY),
            "PLOT Error");
  }
  if (d.NPOLY <= kMemPolygons) {
    d.XPMIN[d.NPOLY] = XMIN;
    d.XPMAX[d.NPOLY] = XMAX;
    d.YPMIN[d.NPOLY] = YMIN;
    d.YPMAX[d.NPOLY] = YMAX;
    d.IPSTART[d.NPOLY] = IPSTART;
    d.IPPTS[d.NPOLY] = IPPTS;
    return;
  }
  if (d.NPOLY == kMemPolygons + 1 || !gPolygonFile.isOpen()) {
    if (!openWorkFile(gPolygonFile, "Mirrane2.tmp", status)) vectorWriteFailed();
  }
  std::uint8_t rec[kPolygonRecl];
  rt::putR4(rec, 0, XMIN);
  rt::putR4(rec, 4, XMAX);
  rt::putR4(rec, 8, YMIN);
  rt::putR4(rec, 12, YMAX);
  rt::putI4(rec, 16, IPSTART);
  rt::putI4(rec, 20, IPPTS);
  if (!gPolygonFile.write(d.NPOLY - kMemPolygons, rec)) vectorWriteFailed();
}

int GETVECT(Vector& v, int J) {
  const DisplayList& d = gDisplayList;
  v = Vector{};
  if (J < 1 || J > d.NVECT) return 1;
  if (J <= kMemVectors) {
    v.X1 = d.XV1[J];
    v.Y1 = d.YV1[J];
    v.X2 = d.XV2[J];
    v.Y2 = d.YV2[J];
    v.pen = d.VPEN[J];
    v.chr = d.PLCHR[J];
    v.kind = d.VKIND[J];
    return 0;
  }
  std::uint8_t rec[kVectorRecl];
  if (!gVectorFile.read(J - kMemVectors, rec)) return 1;
  v.X1 = rt::getR4(rec, 0);
  v.X2 = rt::getR4(rec, 4);
  v.Y1 = rt::getR4(rec, 8);
  v.Y2 = rt::getR4(rec, 12);
  v.pen = rt::getI1(rec, 16);
  v.chr = static_cast<unsigned char>(rec[17]);
  std::size_t k = std::size_t(J - kMemVectors);
  bool rect = k <= d.overflowRect.size() && d.overflowRect[k - 1];
  v.kind = rect ? VectorKind::Rect : (v.chr != 0 ? VectorKind::Char : VectorKind::Line);
  return 0;
}

int GETVECT(float& X1, float& Y1, float& X2, float& Y2, int& pen, unsigned char& chr, int J) {
  Vector v;
  int st = GETVECT(v, J);
  X1 = v.X1;
  Y1 = v.Y1;
  X2 = v.X2;
  Y2 = v.Y2;
  pen = v.pen;
  chr = v.chr;
  return st;
}

int GETPOLY(Polygon& p, int J) {
  const DisplayList& d = gDisplayList;
  p = Polygon{};
  if (J < 1 || J > d.NPOLY) return 1;
  if (J <= kMemPolygons) {
    p.XMIN = d.XPMIN[J];
    p.XMAX = d.XPMAX[J];
    p.YMIN = d.YPMIN[J];
    p.YMAX = d.YPMAX[J];
    p.IPSTART = d.IPSTART[J];
    p.IPPTS = d.IPPTS[J];
    return 0;
  }
  std::uint8_t rec[kPolygonRecl];
  if (!gPolygonFile.read(J - kMemPolygons, rec)) return 1;
  p.XMIN = rt::getR4(rec, 0);
  p.XMAX = rt::getR4(rec, 4);
  p.YMIN = rt::getR4(rec, 8);
  p.YMAX = rt::getR4(rec, 12);
  p.IPSTART = rt::getI4(rec, 16);
  p.IPPTS = rt::getI4(rec, 20);
  return 0;
}

int GETPOLY(float& XMIN, float& XMAX, float& YMIN, float& YMAX, int& IPSTART, int& IPPTS, int J) {
  Polygon p;
  int st = GETPOLY(p, J);
  XMIN = p.XMIN;
  XMAX = p.XMAX;
  YMIN = p.YMIN;
  YMAX = p.YMAX;
  IPSTART = p.IPSTART;
  IPPTS = p.IPPTS;
  return st;
}

int GETITEM(std::int8_t& kind, std::int8_t& tag, int n) {
  kind = 0;
  tag = 0;
  const DisplayList& d = gDisplayList;
  if (n < 1 || n > d.NVECT + d.NPOLY) return 1;
  std::uint8_t rec[kItemRecl];
  if (!gItemFile.read(n, rec)) return 1;
  kind = rt::getI1(rec, 0);
  tag = rt::getI1(rec, 1);
  return 0;
}

void DeleteWorkFiles() {
  gVectorFile.close(true);
  gPolygonFile.close(true);
  gItemFile.close(true);
}

void RemoveWorkFolder() {
  DeleteWorkFiles();
  common::RemoveWorkFolder();
}

void ResetPlotRanges() {
  DisplayList& d = gDisplayList;
  d.NPOLY = 0;
  for (int i = 1; i <= kMaxPlots; ++i) {
    d.IVFIRST[i] = d.IPGFIRST[i] = d.ITEMFIRST[i] = 1;
    d.IVLAST[i] = d.IPGLAST[i] = d.ITEMLAST[i] = 0;
  }
}

}  // namespace viewer
