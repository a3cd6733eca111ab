#include "editing/tiedb.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <cstring>
#include <memory>
#include <vector>

#include "common/boxes.h"
#include "runtime/codec.h"
#include "runtime/fmt.h"
#include "runtime/paths.h"
#include "runtime/units.h"

namespace editing {
namespace {

constexpr const char* kReadError = "ERROR: Cannot read current line record";
constexpr const char* kDeleteError = "ERROR: Cannot update tieline record to delete";

void getPoint(const std::uint8_t* r, std::size_t off, std::array<double, 3>& p) {
  for (std::size_t k = 0; k < 3; ++k) p[k] = rt::getR8(r, off + 8 * k);
}
void putPoint(std::uint8_t* r, std::size_t off, const std::array<double, 3>& p) {
  for (std::size_t k = 0; k < 3; ++k) rt::putR8(r, off + 8 * k, p[k]);
}

// Record k as stored: 0, -1 when there is no such record, 1 (reported) when it cannot be read.
int readStored(int unit, long long k, std::uint8_t* buf) {
  if (k < 1) return -1;
  const int st = rt::readRecord(unit, k, buf);
  if (st == rt::kOk) return 0;
  if (st == rt::kEof) return -1;
  common::ERRORBOX(kReadError);
  return 1;
}

// Writes record k and pushes it to the file at once, so that a full or refusing disk is
// reported now and a tie line once made survives a crash of the program.
bool writeStored(int unit, long long k, const std::uint8_t* buf) {
  return rt::writeRecord(unit, k, buf) == rt::kOk && rt::flushUnit(unit) == rt::kOk;
}

// Hash of the key bytes of a record, eight bytes at a time.
std::size_t keyHash(const std::uint8_t* r) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  for (std::size_t off = 0; off < std::size_t(kTieKeyBytes); off += 8) {
    std::uint64_t w;
    std::memcpy(&w, r + off, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
  }
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return std::size_t(h);
}

std::string_view trimLeft(std::string_view s) {
  const std::size_t p = s.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string_view() : s.substr(p);
}

}  // namespace

TieLineRecord TieLineRecord::read(const std::uint8_t* r) {
  TieLineRecord t;
  t.TieSet = rt::getI4(r, kTieOffTieSet);
  t.TieName = rt::getText(r, kTieOffName, 16);
  t.Kind = rt::getI4(r, kTieOffKind);
  t.FirstMap = rt::getI4(r, kTieOffFirstMap);
  t.SecondMap = rt::getI4(r, kTieOffSecondMap);
  getPoint(r, kTieOffPoint1, t.Point1);
  getPoint(r, kTieOffPoint2, t.Point2);
  getPoint(r, kTieOffPoint3, t.Point3);
  t.CapSize = rt::getI4(r, kTieOffCapSize);
  t.CapOffset = rt::getR4(r, kTieOffCapOffset);
  t.Spare = rt::getText(r, kTieOffSpare, 32);
  return t;
}

void TieLineRecord::write(std::uint8_t* r) const {
  rt::putI4(r, kTieOffTieSet, TieSet);
  rt::putText(r, kTieOffName, 16, TieName.view());
  rt::putI4(r, kTieOffKind, Kind);
  rt::putI4(r, kTieOffFirstMap, FirstMap);
  rt::putI4(r, kTieOffSecondMap, SecondMap);
  putPoint(r, kTieOffPoint1, Point1);
  putPoint(r, kTieOffPoint2, Point2);
  putPoint(r, kTieOffPoint3, Point3);
  rt::putI4(r, kTieOffCapSize, CapSize);
  rt::putR4(r, kTieOffCapOffset, CapOffset);
  rt::putText(r, kTieOffSpare, 32, Spare.view());
}

int OpenTieDB(int unit) {
  auto& t = gTieRecord;
  t.TieCount = 0;
  t.TieCurrent = 0;
  if (!rt::pathExists(kTieFileName)) {
    // A file that cannot be made is not reported here: the first append reports its failure.
    rt::openUnit(unit, kTieFileName, rt::FileStatus::New, rt::Access::Direct, kTieRecl);
    return 0;
  }
  const std::string path = rt::resolveExisting(kTieFileName);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec) ||
      rt::openUnit(unit, path, rt::FileStatus::Old, rt::Access::Direct, kTieRecl) != rt::kOk) {
    common::ERRORBOX("ERROR: Cannot open tie line database");
    return 1;
  }
  // The count is the file's whole records, however many. A partial record at the end (a write
  // cut short) cannot be read: it is reported, and the next append takes its place.
  t.TieCount = int(std::min<long long>(rt::recordCount(unit), INT_MAX - 1));
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size % kTieRecl != 0) common::ERRORBOX(kReadError);
  return 0;
}

int ReadTie(int unit) {
  auto& t = gTieRecord;
  std::uint8_t buf[kTieRecl];
  const int st = readStored(unit, t.TieCurrent, buf);
  if (st == 0) t.Line = TieLineRecord::read(buf);
  return st;
}

int TieRun::at(long long k, const std::uint8_t*& r) {
  if (k < first_ || k >= first_ + count_) {
    first_ = k;
    count_ = 0;
    if (k >= 1) rt::readRecords(unit_, k, kRun, buf_, count_);
    if (count_ == 0) {
      r = buf_;
      return readStored(unit_, k, buf_);
    }
  }
  r = buf_ + std::size_t(k - first_) * kTieRecl;
  return 0;
}

int AppendTie(int unit) {
  auto& t = gTieRecord;
  std::uint8_t buf[kTieRecl];
  t.Line.write(buf);
  const long long k = static_cast<long long>(t.TieCount) + 1;
  if (k >= INT_MAX || !writeStored(unit, k, buf)) {
    // A record cut short by a full disk goes: the file stays a whole number of records.
    rt::truncateRecords(unit, k - 1);
    common::ERRORBOX("ERROR: Cannot append tie line record");
    return 1;
  }
  t.TieCount = int(k);
  return 0;
}

int DeleteTie(int unit) {
  auto& t = gTieRecord;
  const int st = ReadTie(unit);
  if (st != 0) return st;
  t.Line.Kind = kTieDeleted;
  std::uint8_t buf[kTieRecl];
  t.Line.write(buf);
  if (!writeStored(unit, t.TieCurrent, buf)) {
    common::ERRORBOX(kDeleteError);
    return 1;
  }
  return 0;
}

void DefaultTie() { gTieRecord.Line = TieLineRecord{}; }

rt::Text<16> TieCapLabel(float offset, int percent) {
  if (!(offset < 0 || offset > 0)) return "No Offset";
  const std::string dist = rt::format("(F16.1)", {std::fabs(offset)});
  const std::string size = rt::format("(I3)", {percent});
  std::string label = offset < 0 ? "B/" : "F/";
  label += trimLeft(dist);
  label += '/';
  label += trimLeft(size);
  label += '%';
  return rt::Text<16>(label);
}

int MarkDuplicateTies(int unit) {
  const int n = gTieRecord.TieCount;
  if (n < 2) return 0;
  // One pass: the records are read in one run and looked up by their key bytes in an
  // open-addressed table of record numbers; an equal record seen before is the one to delete,
  // and the newer one takes its place in the table.
  std::unique_ptr<std::uint8_t[]> stored(new std::uint8_t[std::size_t(n) * kTieRecl]);
  auto at = [&](int k) { return stored.get() + std::size_t(k - 1) * kTieRecl; };
  std::vector<bool> readable(std::size_t(n) + 1, false);
  long long got = 0;
  const int bulk = rt::readRecords(unit, 1, n, stored.get(), got);
  int present = int(got);
  for (int i = 1; i <= present; ++i) readable[std::size_t(i)] = true;
  if (bulk == rt::kIoError) {
    // Record by record from the failed one on, so that each unreadable record is reported
    // and passed over as before.
    for (int i = present + 1; i <= n; ++i) {
      const int st = readStored(unit, i, at(i));
      if (st < 0) break;
      readable[std::size_t(i)] = st == 0;
      present = i;
    }
  }
  std::size_t slots = 16;
  while (slots < 2 * std::size_t(n)) slots *= 2;
  std::vector<int> latest(slots, 0);
  std::vector<int> marked;
  for (int i = 1; i <= present; ++i) {
    const std::uint8_t* r = at(i);
    if (!readable[std::size_t(i)] || rt::getI4(r, kTieOffKind) == kTieDeleted) continue;
    std::size_t h = keyHash(r) & (slots - 1);
    while (latest[h] != 0 && std::memcmp(at(latest[h]), r, kTieKeyBytes) != 0) h = (h + 1) & (slots - 1);
    if (latest[h] != 0) marked.push_back(latest[h]);
    latest[h] = i;
  }
  std::sort(marked.begin(), marked.end());
  // Deleting rewrites each marked record with its kind changed. Marked records lying close
  // together are written as one run with the records between rewritten unchanged from the bytes
  // just read, so that the writes go out in sequence instead of seeking for every record; a run
  // never spans a record that could not be read.
  constexpr int kRunGap = (1 << 16) / kTieRecl;
  int done = 0;
  bool failed = false;
  for (std::size_t m = 0; m < marked.size() && !failed;) {
    const int first = marked[m];
    std::size_t e = m;
    int last = first;
    for (; e + 1 < marked.size() && marked[e + 1] - last <= kRunGap; ++e) {
      bool allRead = true;
      for (int k = last + 1; k < marked[e + 1] && allRead; ++k) allRead = readable[std::size_t(k)];
      if (!allRead) break;
      last = marked[e + 1];
    }
    for (std::size_t j = m; j <= e; ++j) rt::putI4(at(marked[j]), kTieOffKind, kTieDeleted);
    failed = rt::writeRecords(unit, first, last - first + 1, at(first)) != rt::kOk;
    if (!failed) done += int(e - m + 1);
    m = e + 1;
  }
  if (!marked.empty() && (failed || rt::flushUnit(unit) != rt::kOk)) common::ERRORBOX(kDeleteError);
  return done;
}

}  // namespace editing
