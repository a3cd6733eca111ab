#include "common/tracefile.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "common/mapcoord.h"
#include "kit/msgbox.h"
#include "runtime/codec.h"
#include "runtime/fmt.h"
#include "runtime/paths.h"
#include "runtime/units.h"

namespace common {

namespace {

// The records that ReadTraceHead and ReadTracePoints read last: CopyTrace copies a trace from the
// bytes that its checks read instead of reading them again. Any write or open through these
// routines ends them.
struct LastRead {
  int slot = 0, entry = 0;  // the directory entry read last, 0 none
  std::uint8_t entryBytes[kTraceDirRecl]{};
  int first = 0;  // the block of that entry, read whole and checked; 0 none
  long long count = 0;
  std::vector<std::uint8_t> block;  // its records; grows to the largest block once
};
LastRead gLast;

void forgetLastRead() { gLast.slot = gLast.entry = gLast.first = 0; }

bool validSlot(int slot) { return slot >= 1 && slot <= kTraceSlots; }

void pause(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The read-error boxes of the block reader: OK, information icon, default button 1.
void readErrorBox(std::string_view message) { DataMessageBox(message, "SYSTEM Error", 0, 4, 1); }
void writeErrorBox(std::string_view message) { DataMessageBox(message, "SYSTEM Error", 0, 4, 1); }

// Buffered records reach the files here, so that a full disk is seen by the writer that caused it.
int flushSlot(int slot) {
  if (rt::flushUnit(tb().SlotUnit1[slot]) != rt::kOk || rt::flushUnit(tb().SlotUnit2[slot]) != rt::kOk) {
    writeErrorBox(" TR1/TR2 FILE WRITE ERROR: Flush Trace Files");
    return kTraceWriteError;
  }
  return 0;
}

constexpr double kFloatMax = std::numeric_limits<float>::max();

std::string recordNo(int rec) { return rt::format("(1X,I7)", {rec}); }

// Why the last open of a pair's file failed, for its box.
std::string gOpenFailure;

// Opens one file of a pair with up to 100 attempts; 0 on success, else the last open's status
// (and gOpenFailure the file and the system's reason). A FIFO or device in place of the file
// does not become one by waiting: it is refused at once.
int openWithRetries(int unit, const rt::Text<16>& name, rt::FileStatus status, int recl,
                    rt::Action action = rt::Action::ReadWrite) {
  int st = rt::kOk, cause = 0;
  for (int attempt = 1; attempt <= 100; ++attempt) {
    errno = 0;
    st = rt::openUnit(unit, name.trimmed(), status, rt::Access::Direct, recl, action);
    cause = errno;
    if (st == rt::kOk || st == rt::kNotAFile) break;
    pause(gOpenRetryPause);
  }
  if (st != rt::kOk) {
    const std::string file(name.trimmed());
    gOpenFailure = file + " could not be opened (" + rt::whyNotOpened(st, file, cause) + ")";
  }
  return st;
}

// The box of a failed open: the specified "ERROR", then the file and the system's reason.
void openFailureBox(std::string_view title) { DataMessageBox("ERROR: " + gOpenFailure, title, 0, 4, 1); }

void clearSlot(int slot) {
  tb().SlotCount[slot] = 0;
  tb().TR2Count[slot] = 0;
}

void countSlot(int slot) {
  long long n1 = rt::recordCount(tb().SlotUnit1[slot]);
  long long n2 = rt::recordCount(tb().SlotUnit2[slot]);
  tb().SlotCount[slot] = n1 > 0 ? int(n1) : 0;
  tb().TR2Count[slot] = n2 > 0 ? int(n2) : 0;
}

void clearAttrs() {
  tb().TraceType = kDeletedName;
  tb().TraceName2 = kDeletedName;
  tb().TraceAttr3 = kDeletedName;
  tb().TraceAttr4 = kDeletedName;
}

rt::Text<16>& attrField(int k) {
  switch (k) {
    case 1: return tb().TraceType;
    case 2: return tb().TraceName2;
    case 3: return tb().TraceAttr3;
    default: return tb().TraceAttr4;
  }
}

// Point records of a block: X and Y as 8-byte reals.
int writePoint(int unit, int rec, double x, double y) {
  std::uint8_t buf[kTraceBlockRecl];
  rt::putR8(buf, 0, x);
  rt::putR8(buf, 8, y);
  return rt::writeRecord(unit, rec, buf);
}

int writeText16(int unit, long long rec, const rt::Text<16>& t) {
  std::uint8_t buf[kTraceBlockRecl];
  rt::putText(buf, 0, 16, t.view());
  return rt::writeRecord(unit, rec, buf);
}

}  // namespace

int DataMessageBox(std::string_view message, std::string_view title, int buttons, int icon,
                   int defaultButton) {
  return kit::messageBox(kit::BoxButtons(buttons), kit::BoxIcon(icon), message, title,
                         defaultButton);
}

void StopProgram() {
  rt::closeAllUnits();
  std::exit(1);
}

// ---------------------------------------------------------------------------------------------
// Names and files

rt::Text<16> MapFileStem(int map) { return rt::Text<16>(rt::format("(A4,I4.4)", {"VK6X", map})); }

rt::Text<16> StemExt(const rt::Text<16>& stem, char c1, char c2, char c3) {
  std::size_t n = 0;
  while (n < 16 && stem[n] != ' ' && stem[n] != '.') ++n;
  if (n >= 12) StopProgram();
  std::string name(stem.data(), n);
  name += '.';
  name += c1;
  name += c2;
  name += c3;
  return rt::Text<16>(name);
}

rt::Text<16> TmpFileName(const rt::Text<16>& stem) { return StemExt(stem, 'T', 'M', 'P'); }

void CodeFileName(const rt::Text<3>& a, const rt::Text<3>& b, int kind, rt::Text<12>& name) {
  if (kind != 2) return;
  std::string s = "VKCOD";
  s.append(a.view());
  s += '.';
  s.append(b.view());
  name = s;
}

int FileExists(std::string_view name) { return rt::pathExists(rt::trimRight(name)) ? 1 : 2; }

void DelFile(std::string_view name) {
  std::string path = rt::resolveExisting(rt::trimRight(name));
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

int FreeUnit(int start) {
  for (int u = start < 1 ? 1 : start; u <= 99; ++u)
    if (!rt::unitOpen(u)) return u;
  StopProgram();
}

// ---------------------------------------------------------------------------------------------
// Opening a pair

int OPNFIL(const rt::Text<16>& stem, int mode, const rt::Text<2>& kindIn, bool readOnly) {
  rt::Text<2> kind = kindIn.blank() ? rt::Text<2>("TR") : kindIn;
  rt::Text<16> name1 = StemExt(stem, kind[0], kind[1], '1');
  rt::Text<16> name2 = StemExt(stem, kind[0], kind[1], '2');

  int slot = tb().OpenSlot;
  if (slot == 0) {
    slot = 1;
    tb().ReadSlot = tb().WriteSlot = 1;
  }
  if (!validSlot(slot)) return kTraceBadSlot;
  forgetLastRead();
  const int u1 = tb().SlotUnit1[slot];
  const int u2 = tb().SlotUnit2[slot];
  // Opening a unit that is connected already connects it to the new file.
  rt::closeUnit(u1);
  rt::closeUnit(u2);

  const rt::Action action = readOnly ? rt::Action::Read : rt::Action::ReadWrite;
  if (mode == 0 && FileExists(name1.view()) == 2) {
    // A pair that is only read is not made: its block file may hold the only copy of traces.
    if (readOnly) {
      clearSlot(slot);
      return kTraceOpenFailed;
    }
    mode = 1;
  }

  if (mode == 1) {
    DelFile(name1.view());
    if (openWithRetries(u1, name1, rt::FileStatus::New, kTraceDirRecl) != 0) {
      openFailureBox("OPNFIL ERROR AT 4300.1");
      clearSlot(slot);
      return kTraceOpenFailed;
    }
    DelFile(name2.view());
    if (openWithRetries(u2, name2, rt::FileStatus::New, kTraceBlockRecl) != 0) {
      openFailureBox("OPNFIL ERROR AT 4300.2");
      rt::closeUnit(u1);
      clearSlot(slot);
      return kTraceOpenFailed;
    }
    clearSlot(slot);
    tb().EntFirst = tb().EntLast = 0;
    return 0;
  }

  if (mode == 0) {
    if (openWithRetries(u1, name1, rt::FileStatus::Old, kTraceDirRecl, action) != 0) {
      openFailureBox("OPNFIL ERROR AT 8100.1");
      clearSlot(slot);
      return kTraceOpenFailed;
    }
    if (openWithRetries(u2, name2, rt::FileStatus::Old, kTraceBlockRecl, action) != 0) {
      openFailureBox("OPNFIL ERROR AT 8100.2");
      rt::closeUnit(u1);
      clearSlot(slot);
      return kTraceOpenFailed;
    }
    countSlot(slot);
    return 0;
  }

  if (mode == 2) {
    for (int cycle = 1; cycle <= 21; ++cycle) {
      if (const int st = openWithRetries(u1, name1, rt::FileStatus::Old, kTraceDirRecl, action); st != 0) {
        openFailureBox("OPNFIL ERROR AT 7000.1");
        if (FileExists(name1.view()) == 2 || st == rt::kNotAFile) break;
        continue;
      }
      if (const int st = openWithRetries(u2, name2, rt::FileStatus::Old, kTraceBlockRecl, action); st != 0) {
        openFailureBox("OPNFIL ERROR AT 7000.2");
        rt::closeUnit(u1);
        if (FileExists(name1.view()) == 2 || st == rt::kNotAFile) break;
        continue;
      }
      countSlot(slot);
      return 0;
    }
    clearSlot(slot);
    return kTraceOpenFailed;
  }

  clearSlot(slot);
  return kTraceOpenFailed;
}

void CloseSlot(int slot) {
  if (!validSlot(slot)) return;
  forgetLastRead();
  rt::closeUnit(tb().SlotUnit1[slot]);
  rt::closeUnit(tb().SlotUnit2[slot]);
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// The records of one block, read in one call instead of one 16-byte call each: a redraw reads
// every block of a map again. A record that the read did not reach (the file ends, or the read
// fails) is read on its own, so that each record succeeds or fails exactly as a read of that
// record alone does.
class BlockRun {
 public:
  BlockRun(int unit, long long first, long long last) : unit_(unit), first_(first) {
    const long long n = last - first + 1;
    gLast.block.resize(std::size_t(n) * kTraceBlockRecl);
    if (first >= 1 && n > 0) rt::readRecords(unit, first, n, gLast.block.data(), count_);
  }
  // Points r at record k; returns the read status of that record.
  int at(long long k, const std::uint8_t*& r) {
    if (k < first_ || k >= first_ + count_) {
      r = one_;
      return rt::readRecord(unit_, k, one_);
    }
    r = gLast.block.data() + std::size_t(k - first_) * kTraceBlockRecl;
    return rt::kOk;
  }
  // Every record of the block came from the one read.
  bool whole(long long count) const { return count_ == count; }

 private:
  int unit_;
  long long first_, count_ = 0;
  std::uint8_t one_[kTraceBlockRecl]{};
};

}  // namespace

int ReadTraceHead(float& xmin, float& xmax, float& ymin, float& ymax) {
  const int slot = tb().ReadSlot;
  forgetLastRead();
  if (!validSlot(slot)) return kTraceEnd;
  std::uint8_t* buf = gLast.entryBytes;
  if (rt::readRecord(tb().SlotUnit1[slot], tb().SlotRec[slot], buf) != rt::kOk) return kTraceEnd;
  gLast.slot = slot;
  gLast.entry = tb().SlotRec[slot];
  tb().TraceName = rt::getText(buf, 0, 16);
  const double wxmin = rt::getR8(buf, 16), wxmax = rt::getR8(buf, 24);
  const double wymin = rt::getR8(buf, 32), wymax = rt::getR8(buf, 40);
  tb().EntFirst = rt::getI4(buf, 48);
  tb().EntLast = rt::getI4(buf, 52);
  tb().EntPrevFirst = rt::getI4(buf, 56);
  tb().EntPrevLast = rt::getI4(buf, 60);
  const int t = tb().SlotMapType[slot];
  xmin = XLOCAL(wxmin, t);
  xmax = XLOCAL(wxmax, t);
  ymin = YLOCAL(wymin, t);
  ymax = YLOCAL(wymax, t);
  return 0;
}

int ReadTracePoints(rt::Text<16>& blockName) {
  TraceBuffer& b = tb();
  const int slot = b.ReadSlot;
  gLast.first = 0;
  if (!validSlot(slot)) return kTraceBadSlot;
  const int unit = b.SlotUnit2[slot];
  const int t = b.SlotMapType[slot];
  const int first = b.EntFirst, last = b.EntLast;

  // Whatever happens below, the points of an earlier trace are never taken for this one.
  b.TraceNpt = 0;

  // The record range must be a whole block inside the file and small enough for the arrays.
  long long inFile = b.TR2Count[slot];
  if (last > inFile) inFile = rt::recordCount(unit);
  const long long span = (long long)last - first - 5;
  if (first < 1 || span < 0 || span > kMaxTracePoints || last > inFile) {
    clearAttrs();
    readErrorBox(" TR1/TR2 FILE READ ERROR 604: Bad Block Itstr=" + recordNo(first));
    return kTraceBadBlock;
  }

  BlockRun run(unit, first, last);
  const std::uint8_t* buf = nullptr;
  if (run.at(first, buf) != rt::kOk) {
    clearAttrs();
    readErrorBox(" TR1/TR2 FILE READ ERROR 600: Read BTRACE Itstr=" + recordNo(first));
    return kTraceReadError;
  }
  blockName = rt::getText(buf, 0, 16);
  b.LocationName = blockName;

  if (run.at(first + 1, buf) != rt::kOk) {
    clearAttrs();
    readErrorBox(" TR1/TR2 FILE READ ERROR 601: Read NPT");
    return kTraceReadError;
  }
  const int npt = rt::getI4(buf, 0);
  if (npt != span) {
    clearAttrs();
    readErrorBox(" TR1/TR2 FILE READ ERROR 604: Bad Block Itstr=" + recordNo(first));
    return kTraceBadBlock;
  }

  for (int k = 1; k <= 4; ++k) {
    if (run.at(first + 1 + k, buf) == rt::kOk)
      attrField(k) = rt::getText(buf, 0, 16);
    else
      attrField(k) = kDeletedName;
  }

  const bool location = b.TraceName == kLocationMark || b.TraceName == kBarName;
  const MapOrigin o = npt > 0 ? MapOriginOf(t) : MapOrigin{};
  if (!location && run.whole(span + 6)) {
    // A trace's block read whole: every point is there, each shifted by the origin, and the
    // block is damage when any coordinate is not a map coordinate (the test below, for all).
    const std::uint8_t* p = gLast.block.data() + 6 * std::size_t(kTraceBlockRecl);
    // X and Y side by side in two lanes; the lanes' conversion rounds as float() does.
    static_assert(std::endian::native == std::endian::little, "a point's reals are loaded as they lie");
    const __m128d origin = _mm_set_pd(o.y, o.x), limit = _mm_set1_pd(kFloatMax);
    const __m128d absD = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    __m128d fitsAll = _mm_castsi128_pd(_mm_set1_epi32(-1));
    for (int i = 1; i <= npt; ++i, p += kTraceBlockRecl) {
      const __m128d m = _mm_sub_pd(_mm_loadu_pd(reinterpret_cast<const double*>(p)), origin);
      const __m128d ok = _mm_cmple_pd(_mm_and_pd(m, absD), limit);
      fitsAll = _mm_and_pd(fitsAll, ok);
      const __m128 f = _mm_cvtpd_ps(_mm_and_pd(m, ok));
      _mm_store_ss(&b.TraceX[std::size_t(i)], f);
      _mm_store_ss(&b.TraceY[std::size_t(i)], _mm_shuffle_ps(f, f, 1));
    }
    const bool fits = _mm_movemask_pd(fitsAll) == 3;
    if (!fits) {
      b.TraceNpt = 0;
      clearAttrs();
      readErrorBox(" TR1/TR2 FILE READ ERROR 604: Bad Block Itstr=" + recordNo(first));
      return kTraceBadBlock;
    }
    b.TraceNpt = npt;
    if (gLast.slot == slot) {
      gLast.first = first;
      gLast.count = span + 6;
    }
    return 0;
  }
  for (int i = 1; i <= npt; ++i) {
    if (run.at(first + 5 + i, buf) != rt::kOk) {
      b.TraceNpt = i - 1;
      readErrorBox(location ? " TR1/TR2 FILE READ ERROR 603: Read X/Y Location"
                            : " TR1/TR2 FILE READ ERROR 602: Read X/Y Trace");
      return kTraceReadError;
    }
    const double x = rt::getR8(buf, 0), y = rt::getR8(buf, 8);
    // A coordinate that no single-precision map coordinate holds (infinite, not a number, or
    // far beyond any map) is damage: the save would write it back as an infinity. Map
    // coordinates are the world less the origin (XLOCAL, YLOCAL; the test of WorldFits).
    const bool shifted = !location || i == 1;
    const double mx = shifted ? x - o.x : x, my = shifted ? y - o.y : y;
    if (!(std::fabs(mx) <= kFloatMax && std::fabs(my) <= kFloatMax)) {
      b.TraceNpt = 0;
      clearAttrs();
      readErrorBox(" TR1/TR2 FILE READ ERROR 604: Bad Block Itstr=" + recordNo(first));
      return kTraceBadBlock;
    }
    b.TraceX[i] = float(mx);
    b.TraceY[i] = float(my);
  }
  b.TraceNpt = npt;
  if (run.whole(span + 6) && gLast.slot == slot) {
    gLast.first = first;
    gLast.count = span + 6;
  }
  return 0;
}

int ReadTraceAttr(int first, rt::Text<16>& value, int k) {
  if (k < 1 || k > 4) return 0;
  const int slot = tb().ReadSlot;
  std::uint8_t buf[kTraceBlockRecl];
  if (!validSlot(slot) || first < 1 ||
      rt::readRecord(tb().SlotUnit2[slot], (long long)first + 1 + k, buf) != rt::kOk) {
    value = kDeletedName;
    return kTraceReadError;
  }
  value = rt::getText(buf, 0, 16);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Writing

int WriteTraceAttr(int first, const rt::Text<16>& value, int k) {
  if (k < 1 || k > 4) return 0;
  forgetLastRead();
  const int slot = tb().WriteSlot;
  // The field is rewritten inside its block: a damaged entry pointing past the file's end must
  // not make the file grow to it.
  const long long rec = (long long)first + 1 + k;
  if (!validSlot(slot) || first < 1 || rec > rt::recordCount(tb().SlotUnit2[slot]) ||
      writeText16(tb().SlotUnit2[slot], rec, value) != rt::kOk) {
    writeErrorBox(" TR1/TR2 FILE WRITE ERROR: Write Attribute Itstr=" + recordNo(first));
    return kTraceWriteError;
  }
  return flushSlot(slot);
}

namespace {

// Writes directory entry SlotRec(WriteSlot) with FIRST and LAST; putExtents(buf) puts the four
// world extents at bytes 16 to 47. A new entry is counted and points PREVFIRST/PREVLAST at its
// own block.
template <class PutExtents>
int writeHead(PutExtents putExtents, int first, int last) {
  TraceBuffer& b = tb();
  forgetLastRead();
  const int slot = b.WriteSlot;
  const int entry = validSlot(slot) ? b.SlotRec[slot] : 0;
  if (!validSlot(slot) || entry < 1) {
    writeErrorBox(" TR1/TR2 FILE WRITE ERROR: Write Entry" + recordNo(entry));
    return kTraceBadSlot;
  }
  if (entry > b.SlotCount[slot]) {
    b.EntFirst = first;
    b.EntLast = last;
    if (b.KeepAttrs != 1) clearAttrs();
    b.SlotCount[slot] = entry;
  }
  std::uint8_t buf[kTraceDirRecl];
  rt::putText(buf, 0, 16, b.TraceName.view());
  putExtents(buf);
  rt::putI4(buf, 48, first);
  rt::putI4(buf, 52, last);
  rt::putI4(buf, 56, b.EntFirst);
  rt::putI4(buf, 60, b.EntLast);
  if (rt::writeRecord(b.SlotUnit1[slot], entry, buf) != rt::kOk) {
    writeErrorBox(" TR1/TR2 FILE WRITE ERROR: Write Entry" + recordNo(entry));
    return kTraceWriteError;
  }
  return 0;
}

}  // namespace

int WriteTraceHead(float xmin, float xmax, float ymin, float ymax, int first, int last) {
  return writeHead(
      [&](std::uint8_t* buf) {
        const int t = tb().SlotMapType[tb().WriteSlot];
        rt::putR8(buf, 16, XGLOBAL(xmin, t));
        rt::putR8(buf, 24, XGLOBAL(xmax, t));
        rt::putR8(buf, 32, YGLOBAL(ymin, t));
        rt::putR8(buf, 40, YGLOBAL(ymax, t));
      },
      first, last);
}

int WriteTraceBlock(int first, int last, int kind) {
  TraceBuffer& b = tb();
  forgetLastRead();
  const int slot = b.WriteSlot;
  const long long npt = (long long)last - first - 5;
  if (!validSlot(slot) || first < 1 || npt < 0 || npt > kMaxTracePoints) {
    writeErrorBox(" TR1/TR2 FILE WRITE ERROR: Write Block Itstr=" + recordNo(first));
    return kTraceBadBlock;
  }
  const int unit = b.SlotUnit2[slot];
  const int t = b.SlotMapType[slot];
  int st = writeText16(unit, first, b.TraceName);
  if (st == rt::kOk) {
    std::uint8_t buf[kTraceBlockRecl];
    rt::putI4(buf, 0, b.TraceNpt);
    rt::putText(buf, 4, 12, "");
    st = rt::writeRecord(unit, first + 1, buf);
  }
  for (int k = 1; k <= 4 && st == rt::kOk; ++k) st = writeText16(unit, first + 1 + k, attrField(k));
  for (int i = 1; i <= int(npt) && st == rt::kOk; ++i) {
    double x, y;
    if (kind == 0 || i == 1) {
      x = XGLOBAL(b.TraceX[i], t);
      y = YGLOBAL(b.TraceY[i], t);
    } else if (i == 3) {
      b.TraceX[3] = float(b.TraceName.len());
      x = b.TraceX[3];
      y = b.TraceY[3];
    } else {
      x = b.TraceX[i];
      y = b.TraceY[i];
    }
    st = writePoint(unit, first + 5 + i, x, y);
  }
  if (st != rt::kOk) {
    writeErrorBox(" TR1/TR2 FILE WRITE ERROR: Write Block Itstr=" + recordNo(first));
    return kTraceWriteError;
  }
  return 0;
}

namespace {

// A block of npt points is appended at the end of the write slot's block file.
int appendRange(int& first, int& last) {
  TraceBuffer& b = tb();
  const int slot = b.WriteSlot;
  if (!validSlot(slot)) {
    writeErrorBox(" TR1/TR2 FILE WRITE ERROR: Write Slot");
    return kTraceBadSlot;
  }
  if (b.TraceNpt < 0 || b.TraceNpt > kMaxTracePoints) {
    writeErrorBox(" TR1/TR2 FILE WRITE ERROR: Bad Point Count" + recordNo(b.TraceNpt));
    return kTraceBadBlock;
  }
  first = b.TR2Count[slot] + 1;
  last = first + b.TraceNpt + 5;
  b.TR2Count[slot] = last;
  return 0;
}

}  // namespace

namespace {

bool gDeferFlushes = false;

// Stores the current trace or location as entry SlotRec(WriteSlot): writeBlock(first, last)
// writes its block, writeEntry(first, last) its directory entry. The block is appended and
// flushed first, and only then does the entry point at it, so that a write that fails (a full
// disk) leaves the entry, the counts and the file's live blocks as they were.
template <class WriteBlock, class WriteEntry>
int storeRecord(int kind, WriteBlock writeBlock, WriteEntry writeEntry) {
  TraceBuffer& b = tb();
  forgetLastRead();
  const int slot = b.WriteSlot;
  const int oldBlocks = b.TR2Count[slot];
  int first = 0, last = 0;
  if (int st = appendRange(first, last)) return st;
  const int entry = b.SlotRec[slot];
  const int oldCount = b.SlotCount[slot];
  const int oldFirst = b.EntFirst, oldLast = b.EntLast;
  // A new entry takes empty attribute fields unless told to keep them (as WriteTraceHead does).
  if (entry > oldCount && b.KeepAttrs != 1) clearAttrs();
  const rt::Text<16> entryName = b.TraceName;
  if (kind == 1) b.TraceName = b.LocationName;
  int st = writeBlock(first, last);
  if (st == 0 && !gDeferFlushes && rt::flushUnit(b.SlotUnit2[slot]) != rt::kOk) {
    writeErrorBox(" TR1/TR2 FILE WRITE ERROR: Write Block Itstr=" + recordNo(first));
    st = kTraceWriteError;
  }
  if (st != 0) {
    // What was written of the block lies past the count and is overwritten by the next append.
    b.TR2Count[slot] = oldBlocks;
    return st;
  }
  const rt::Text<16> blockName = b.TraceName;
  b.TraceName = entryName;
  st = writeEntry(first, last);
  if (st == 0 && !gDeferFlushes && rt::flushUnit(b.SlotUnit1[slot]) != rt::kOk) {
    writeErrorBox(" TR1/TR2 FILE WRITE ERROR: Write Entry" + recordNo(entry));
    st = kTraceWriteError;
  }
  if (kind == 1) b.TraceName = blockName;
  if (st != 0) {
    // A new entry that did not reach the file is not counted; a rewritten one keeps its old
    // block (a rewrite in place needs no new space, so only a new entry can fail here).
    b.SlotCount[slot] = oldCount;
    b.EntFirst = oldFirst;
    b.EntLast = oldLast;
    return st;
  }
  return 0;
}

}  // namespace

void DeferTraceFlushes(bool on) { gDeferFlushes = on; }

int WriteTrace() {
  TraceBuffer& b = tb();
  float xmin = 1.0E36f, ymin = 1.0E36f, xmax = -1.0E36f, ymax = -1.0E36f;
  for (int i = 1; i <= b.TraceNpt && i <= kMaxTracePoints; ++i) {
    const float x = b.TraceX[i], y = b.TraceY[i];
    if (x == b.NoPoint) continue;
    if (x < xmin) xmin = x;
    if (x > xmax) xmax = x;
    if (y < ymin) ymin = y;
    if (y > ymax) ymax = y;
  }
  return storeRecord(0, [](int first, int last) { return WriteTraceBlock(first, last, 0); },
                     [&](int first, int last) { return WriteTraceHead(xmin, xmax, ymin, ymax, first, last); });
}

int WriteLocation() {
  TraceBuffer& b = tb();
  float xmin, xmax, ymin, ymax;
  if (b.TraceName == kBarName) {
    xmin = std::min(b.TraceX[1], b.TraceX[2]);
    xmax = std::max(b.TraceX[1], b.TraceX[2]);
    ymin = std::min(b.TraceY[1], b.TraceY[2]);
    ymax = std::max(b.TraceY[1], b.TraceY[2]);
  } else {
    xmin = b.TraceX[1];
    xmax = b.TraceX[2];
    ymin = b.TraceY[1];
    ymax = b.TraceY[2];
  }
  return storeRecord(1, [](int first, int last) { return WriteTraceBlock(first, last, 1); },
                     [&](int first, int last) { return WriteTraceHead(xmin, xmax, ymin, ymax, first, last); });
}

int CopyTrace() {
  TraceBuffer& b = tb();
  const int rs = b.ReadSlot;
  if (!validSlot(rs) || !validSlot(b.WriteSlot)) return kTraceBadSlot;
  const bool location = b.TraceName == kLocationMark || b.TraceName == kBarName;
  const int first = b.EntFirst;
  const long long count = (long long)b.TraceNpt + 6;
  // The block as stored, as the reader read it (or else read again in one run); its name, count
  // and attribute records then set as the writers set them, its point records kept.
  std::vector<std::uint8_t>& block = gLast.block;
  std::uint8_t entry[kTraceDirRecl];
  const bool read = gLast.slot == rs && gLast.entry == b.SlotRec[rs] && gLast.first == first && gLast.count == count &&
                    b.EntLast == first + count - 1;
  if (read) {
    std::copy(gLast.entryBytes, gLast.entryBytes + kTraceDirRecl, entry);
  } else {
    forgetLastRead();
    block.resize(std::size_t(count) * kTraceBlockRecl);
    long long got = 0;
    if (first < 1 || b.EntLast != first + count - 1 || rt::readRecord(b.SlotUnit1[rs], b.SlotRec[rs], entry) != rt::kOk ||
        rt::readRecords(b.SlotUnit2[rs], first, count, block.data(), got) != rt::kOk || got != count) {
      readErrorBox(location ? " TR1/TR2 FILE READ ERROR 603: Read X/Y Location" : " TR1/TR2 FILE READ ERROR 602: Read X/Y Trace");
      return kTraceReadError;
    }
  }
  return storeRecord(
      location ? 1 : 0,
      [&](int to, int) {
        std::uint8_t* r = block.data();
        rt::putText(r, 0, 16, b.TraceName.view());
        rt::putI4(r, kTraceBlockRecl, b.TraceNpt);
        rt::putText(r, kTraceBlockRecl + 4, 12, "");
        for (int k = 1; k <= 4; ++k) rt::putText(r, std::size_t(1 + k) * kTraceBlockRecl, 16, attrField(k).view());
        if (rt::writeRecords(b.SlotUnit2[b.WriteSlot], to, count, r) == rt::kOk) return 0;
        writeErrorBox(" TR1/TR2 FILE WRITE ERROR: Write Block Itstr=" + recordNo(to));
        return int(kTraceWriteError);
      },
      [&](int to, int last) {
        return writeHead([&](std::uint8_t* buf) { std::copy(entry + 16, entry + 48, buf + 16); }, to, last);
      });
}

}  // namespace common
