/*
 * Stores plot elements in the display list and reads them back by number. Each PUTVECT or
 * PUTPOLYGON first writes a two-byte item record (kind and the current ITEMTAG) as item NVECT +
 * NPOLY. The element then goes to the 1-based memory arrays, or, beyond kMemVectors or
 * kMemPolygons, to its own work file at its number minus that count. Callers raise the count with
 * NextVector or NextPolygon before storing, because the store uses the raised count as its slot.
 * RecordIO and SlotIO let one field list serve both writing and reading.
 */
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

// Record k of the vector and polygon files holds element k plus the memory count; record n of the
// item file holds item n.
WorkFile gVectorFile(kVectorRecl);    // "Mirrane.tmp": vectors above kMemVectors
WorkFile gPolygonFile(kPolygonRecl);  // "Mirrane2.tmp": polygons above kMemPolygons
WorkFile gItemFile(kItemRecl);        // "Mirrane3.tmp": every item
bool openWorkFile(WorkFile& f, const char* name, int& status) {
  return common::OpenWorkFile(f, "mirrane", name, status);
}

// Polygon-file failures in PUTPOLYGON end here too; the item file is left as it is.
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
  // The file is opened again at the first element after the counts are reset, or whenever it is
  // closed, for example after DeleteWorkFiles.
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
    // A failed write that left errno at 0 still gives a non-zero status.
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
  // The sum is taken in long long so that two large int counts cannot overflow. With itemLimit - 1
  // elements stored the check passes and the count reaches itemLimit; the next call stops the
  // program.
  if (static_cast<long long>(d.NVECT) + d.NPOLY >= d.itemLimit) {
    WarnBox(std::string("The plot file holds more elements than the display list can keep.") +
                "\r" + "Reading stops here.",
            "PLOT Error");
    StopProgram(1);
  }
}

// The element records, each field listed once for both directions: `slot(memory, value)` for
// the memory lists, `r4`/`i4`/`i1`/`u1(offset, value)` for the work-file records
// (little-endian, at the offsets given).
struct RecordIO {
  std::uint8_t* rec;
  bool put;
  // The void casts give both branches of the conditional the same type.
  void r4(std::size_t off, float& v) { put ? rt::putR4(rec, off, v) : void(v = rt::getR4(rec, off)); }
  void i4(std::size_t off, int& v) { put ? rt::putI4(rec, off, v) : void(v = rt::getI4(rec, off)); }
  void i1(std::size_t off, int& v) { put ? rt::putI1(rec, off, v) : void(v = rt::getI1(rec, off)); }
  void u1(std::size_t off, unsigned char& v) { put ? void(rec[off] = v) : void(v = rec[off]); }
};

struct SlotIO {
  bool put;
  template <class Slot, class Value>
  void operator()(Slot& slot, Value& v) const {
    // Writing narrows to the slot type, such as the int pen into the int8 VPEN; LINEON, RECTA and
    // POLYGONFILL keep pens within -127..127.
    if (put) slot = static_cast<Slot>(v);
    else v = static_cast<Value>(slot);
  }
};

// The record has no kind field; GETVECT rebuilds the kind from overflowRect and the character.
void vectorRecord(RecordIO io, Vector& v) {
  io.r4(0, v.X1);
  io.r4(4, v.X2);
  io.r4(8, v.Y1);
  io.r4(12, v.Y2);
  io.i1(16, v.pen);
  io.u1(17, v.chr);
}

void vectorSlots(SlotIO io, DisplayList& d, int J, Vector& v) {
  io(d.XV1[J], v.X1);
  io(d.YV1[J], v.Y1);
  io(d.XV2[J], v.X2);
  io(d.YV2[J], v.Y2);
  io(d.VPEN[J], v.pen);
  io(d.PLCHR[J], v.chr);
  io(d.VKIND[J], v.kind);
}

void polygonRecord(RecordIO io, Polygon& p) {
  io.r4(0, p.XMIN);
  io.r4(4, p.XMAX);
  io.r4(8, p.YMIN);
  io.r4(12, p.YMAX);
  io.i4(16, p.IPSTART);
  io.i4(20, p.IPPTS);
}

void polygonSlots(SlotIO io, DisplayList& d, int J, Polygon& p) {
  io(d.XPMIN[J], p.XMIN);
  io(d.XPMAX[J], p.XMAX);
  io(d.YPMIN[J], p.YMIN);
  io(d.YPMAX[J], p.YMAX);
  io(d.IPSTART[J], p.IPSTART);
  io(d.IPPTS[J], p.IPPTS);
}

// A vector's kind: rectangles are flagged, the rest told by their character.
VectorKind kindOf(bool rect, unsigned char chr) {
  // The rectangle flag wins, so a rectangle with a character is still a rectangle.
  return rect ? VectorKind::Rect : (chr != 0 ? VectorKind::Char : VectorKind::Line);
}

}  // namespace

std::string WorkFolder() { return common::WorkFolder(); }

void INITDISPLAY() {
  DisplayList& d = gDisplayList;
  d.NVECT = 0;
  d.NPOLY = 0;
  // The extents start inverted, so the first widen sets all four of them.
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
  // The pen is capped at 127 so it fits the int8 VPEN slot.
  int pen = std::min<int>(gPenState.CURPEN, 127);
  PUTVECT(gPenState.CURX, gPenState.CURY, x, y, pen, 0, VectorKind::Line);
}

void PUTVECT(float X1, float Y1, float X2, float Y2, int pen, unsigned char chr, VectorKind kind) {
  DisplayList& d = gDisplayList;
  int status = 0;
  if (!writeItem(kItemVector, status)) vectorWriteFailed();
  bool rect = kind == VectorKind::Rect;
  Vector v{X1, Y1, X2, Y2, pen, chr, kindOf(rect, chr)};
  // Vector 10000 is the last one kept in memory; vector 10001 becomes record 1 of the vector file.
  if (d.NVECT <= kMemVectors) {
    vectorSlots({true}, d, d.NVECT, v);
  } else {
    if (d.NVECT == kMemVectors + 1 || !gVectorFile.isOpen()) {
      if (!openWorkFile(gVectorFile, "Mirrane.tmp", status)) vectorWriteFailed();
    }
    std::uint8_t rec[kVectorRecl];
    vectorRecord({rec, true}, v);
    if (!gVectorFile.write(d.NVECT - kMemVectors, rec)) vectorWriteFailed();
    std::size_t k = std::size_t(d.NVECT - kMemVectors);
    // overflowRect is 0-based while records start at 1: vector 10003 gives k = 3 and sets
    // overflowRect[2].
    if (d.overflowRect.size() < k) d.overflowRect.resize(k, false);
    d.overflowRect[k - 1] = rect;
  }
  // Both endpoints widen the plot extents, for rectangles and text cells as well as lines.
  widen(X1, Y1);
  widen(X2, Y2);
}

void PUTPOLYGON(float XMIN, float XMAX, float YMIN, float YMAX, int IPSTART, int IPPTS) {
  DisplayList& d = gDisplayList;
  int status = 0;
  // Unlike PUTVECT, a failed item write here only warns, and the polygon is still stored.
  if (!writeItem(kItemPolygon, status)) {
    WarnBox("PutPoly Error Writing Iscratch3 " + std::to_string(status) + " " +
                std::to_string(d.NVECT + d.NPOLY),
            "PLOT Error");
  }
  Polygon p{XMIN, XMAX, YMIN, YMAX, IPSTART, IPPTS};
  if (d.NPOLY <= kMemPolygons) {
    polygonSlots({true}, d, d.NPOLY, p);
    return;
  }
  if (d.NPOLY == kMemPolygons + 1 || !gPolygonFile.isOpen()) {
    if (!openWorkFile(gPolygonFile, "Mirrane2.tmp", status)) vectorWriteFailed();
  }
  std::uint8_t rec[kPolygonRecl];
  polygonRecord({rec, true}, p);
  if (!gPolygonFile.write(d.NPOLY - kMemPolygons, rec)) vectorWriteFailed();
}

int GETVECT(Vector& v, int J) {
  DisplayList& d = gDisplayList;
  // The output is zeroed first, so every failing return leaves an empty vector.
  v = Vector{};
  if (J < 1 || J > d.NVECT) return 1;
  if (J <= kMemVectors) {
    vectorSlots({false}, d, J, v);
    return 0;
  }
  std::uint8_t rec[kVectorRecl];
  if (!gVectorFile.read(J - kMemVectors, rec)) return 1;
  vectorRecord({rec, false}, v);
  std::size_t k = std::size_t(J - kMemVectors);
  // A vector past the end of overflowRect reads as not a rectangle.
  v.kind = kindOf(k <= d.overflowRect.size() && d.overflowRect[k - 1], v.chr);
  return 0;
}

int GETPOLY(Polygon& p, int J) {
  DisplayList& d = gDisplayList;
  p = Polygon{};
  if (J < 1 || J > d.NPOLY) return 1;
  if (J <= kMemPolygons) {
    polygonSlots({false}, d, J, p);
    return 0;
  }
  std::uint8_t rec[kPolygonRecl];
  if (!gPolygonFile.read(J - kMemPolygons, rec)) return 1;
  polygonRecord({rec, false}, p);
  return 0;
}

int GETITEM(std::int8_t& kind, std::int8_t& tag, int n) {
  // Kind and tag stay 0 when the item is out of range or cannot be read.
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
  // Only NPOLY is cleared here; NVECT keeps its value.
  d.NPOLY = 0;
  for (int i = 1; i <= kMaxPlots; ++i) {
    d.IVFIRST[i] = d.IPGFIRST[i] = d.ITEMFIRST[i] = 1;
    d.IVLAST[i] = d.IPGLAST[i] = d.ITEMLAST[i] = 0;
  }
}

}  // namespace viewer
