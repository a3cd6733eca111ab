#include "dxfconvert/dxfout.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <type_traits>

#include "dxfconvert/answers.h"
#include "dxfconvert/interp.h"
#include "common/projectinfo.h"
#include "dxfconvert/state.h"
#include "dxfconvert/ui.h"
#include "runtime/fileops.h"
#include "runtime/paths.h"

namespace dxfconvert {

namespace {

constexpr std::string_view kEol = "\r\n";

bool elevationGiven() { return gPlotState.CurrentElevation != kElevationNone; }
bool threeD() { return gConverterAnswerSet.Force2D != 1; }

// Right-justified fixed point of `width` columns; false when it does not fit. The digits are
// those of the exact binary value rounded to `decimals` places (as a formatted write gives them);
// the common case is done in integers, near-ties and large values through std::to_chars.
bool fixedFieldSlow(char* out, double v, int decimals, int width) {
  char tmp[400];
  auto res = std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::fixed, decimals);
  if (res.ec != std::errc()) return false;
  std::size_t n = std::size_t(res.ptr - tmp);
  // A value that rounds to zero is written without a sign.
  if (tmp[0] == '-') {
    bool zero = true;
    for (std::size_t i = 1; i < n; ++i) {
      if (tmp[i] != '0' && tmp[i] != '.') zero = false;
    }
    if (zero) {
      std::memmove(tmp, tmp + 1, n - 1);
      --n;
    }
  }
  if (n > std::size_t(width)) return false;
  std::size_t pad = std::size_t(width) - n;
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, tmp, n);
  return true;
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes v backwards from end as decimal digits, at least `min` of them; returns the new start.
// Values below 2^32 are written with 32-bit divisions, which cost less.
template <typename U>
inline char* digitsBackwards(char* end, U v, int min) {
  char* p = end;
  while (v >= 100) {
    unsigned r = unsigned(v % 100);
    v /= 100;
    p -= 2;
    p[0] = kDigitPairs[2 * r];
    p[1] = kDigitPairs[2 * r + 1];
    min -= 2;
  }
  if (v >= 10) {
    p -= 2;
    p[0] = kDigitPairs[2 * v];
    p[1] = kDigitPairs[2 * v + 1];
    min -= 2;
  } else {
    *--p = char('0' + v);
    --min;
  }
  while (min-- > 0) *--p = '0';
  return p;
}

constexpr unsigned long long kPow10Table[] = {1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL,
                                              10000000ULL, 100000000ULL, 1000000000ULL, 10000000000ULL,
                                              100000000000ULL, 1000000000000ULL, 10000000000000ULL, 100000000000000ULL};

// Writes exactly N digits of v (below 10^N) backwards from p, two at a time; returns the new start.
template <int N, typename U>
inline char* fixedDigits(char* p, U v) {
  if constexpr (N >= 2) {
    const unsigned pair = unsigned(v % 100);
    p -= 2;
    p[0] = kDigitPairs[2 * pair];
    p[1] = kDigitPairs[2 * pair + 1];
    return fixedDigits<N - 2>(p, U(v / 100));
  } else if constexpr (N == 1) {
    *--p = char('0' + v);
    return p;
  } else {
    return p;
  }
}

// The 5 digits of f (below 10^5) at p: f / 10^4 in 32.32 fixed point gives the first digit, and
// each product by 100 of what is left the next two. The product is exact enough for every digit:
// its error, below 0.28 f, stays under 2^32 / 10^4 after the factor 10^4 of the later steps.
inline void fiveDigits(char* p, std::uint32_t f) {
  std::uint64_t y = std::uint64_t(f) * 429497;  // 2^32 / 10^4 rounded up
  p[0] = char('0' + (y >> 32));
  y = (y & 0xFFFFFFFFu) * 100;
  std::memcpy(p + 1, &kDigitPairs[2 * (y >> 32)], 2);
  y = (y & 0xFFFFFFFFu) * 100;
  std::memcpy(p + 3, &kDigitPairs[2 * (y >> 32)], 2);
}

// The decimals are a template argument so that the splits into integer and fraction digits
// divide by constants.
template <int Decimals, int Width = 15>
bool fixedField(char* out, double v) {
  constexpr int width = Width;
  static_assert(Decimals >= 0 && Decimals <= 10);
  constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
  constexpr unsigned long long kPow[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
                                         100000000, 1000000000, 10000000000ULL};
  constexpr unsigned long long kUnit = kPow[Decimals];
  const double a = std::fabs(v);
  const double scaled = a * kScale[Decimals];
  // Infinities and NaN fit no field.
  if (!(scaled < 1e14)) return std::isfinite(v) && fixedFieldSlow(out, v, Decimals, width);
  // Adding 2^52 rounds the product to the nearest integer, which the low bits of the sum hold;
  // what the rounding took off is exact.
  const double big = scaled + 0x1p52;
  const double off = scaled - (big - 0x1p52);
  // The product is off the exact one by half a unit in its last place at most: a fraction that
  // near one half could round either way, so such values take the exact path.
  if (std::fabs(off) > 0.5 - (1e-3 + 4 * scaled * 2.3e-16)) return fixedFieldSlow(out, v, Decimals, width);
  const unsigned long long r = std::bit_cast<unsigned long long>(big) & ((1ULL << 52) - 1);
  const bool negative = v < 0 && r != 0;  // a value that rounds to zero has no sign
  const unsigned long long whole = r / kUnit;
  // Columns left for the whole part: the field less the decimals, the point and the sign.
  const int room = width - Decimals - (Decimals > 0 ? 1 : 0) - (negative ? 1 : 0);
  if (room < 1 || (room <= 14 && whole >= kPow10Table[room])) return false;
  // The field starts blank; the digits are written over its right end.
  std::memset(out, ' ', Width);
  char* p = out + Width;
  if constexpr (Decimals > 0) {
    if constexpr (Decimals == 5) {
      p -= 5;
      fiveDigits(p, std::uint32_t(r % kUnit));
    } else {
      using Frac = std::conditional_t<(Decimals <= 9), std::uint32_t, unsigned long long>;
      p = fixedDigits<Decimals>(p, Frac(r % kUnit));
    }
    *--p = '.';
  }
  // The room check leaves at most 9 digits of the whole part, or fewer.
  static_assert(width - Decimals - (Decimals > 0 ? 1 : 0) <= 9);
  p = digitsBackwards(p, std::uint32_t(whole), 1);
  if (negative) *--p = '-';
  return true;
}

// False, with the field filled with asterisks, when v does not fit.
bool intField(std::string& s, long long v, int width) {
  char tmp[32];
  auto res = std::to_chars(tmp, tmp + sizeof tmp, v);
  std::size_t n = std::size_t(res.ptr - tmp);
  if (n > std::size_t(width)) {
    s.append(std::size_t(width), '*');
    return false;
  }
  s.append(std::size_t(width) - n, ' ');
  s.append(tmp, n);
  return true;
}

// The group code texts below 1000, right-justified in 3 columns.
struct CodeTexts {
  char t[1000][3];
  constexpr CodeTexts() : t{} {
    for (int c = 0; c < 1000; ++c) {
      int v = c;
      for (int i = 2; i >= 0; --i) {
        t[c][i] = (v != 0 || i == 2) ? char('0' + v % 10) : ' ';
        v /= 10;
      }
    }
  }
};
constexpr CodeTexts kCodeTexts{};

// The group code line of codes below 1000 (3 columns and the line end) into b; 5 bytes.
inline void codeLine(char* b, int c) {
  std::memcpy(b, kCodeTexts.t[c], 3);
  b[3] = '\r';
  b[4] = '\n';
}

// What a run broken off in the current plot leaves: its output is not put in place, so an older
// file of that name stays as it was, and the earlier plots' files are kept under their numbers.
std::string outputsLeft() {
  const std::vector<std::string>& done = gConverterRun.NumberedOutputs;
  const std::string name = gConverterAnswerSet.DxfFileName.str();
  if (done.empty()) {
    std::string t = "No DXF file was written.";
    if (rt::pathExists(name)) t += "  The older " + name + " is left as it was.";
    return t;
  }
  const std::string plot = std::to_string(gConverterRun.PlotNumber);
  if (done.size() == 1) return "The DXF file of plot " + plot + " was not written; that of plot 1 is " + done.front() + ".";
  return "The DXF file of plot " + plot + " was not written; those of plots 1 to " + std::to_string(done.size()) +
         " are " + done.front() + " to " + done.back() + ".";
}

[[noreturn]] void tooWide(std::string_view value) {
  FailRun("ERROR: Value " + std::string(value) + " is too large for its DXF field.  " + outputsLeft());
}

[[noreturn]] void tooWide(double v) {
  char num[64];
  std::snprintf(num, sizeof num, "%.6G", v);
  tooWide(std::string_view(num));
}

// An integer value (a colour or a count) too wide for its field: an error of the run, as for
// reals, except on the null device.
void checkedInt(const DxfFile& f, std::string& s, long long v, int width) {
  if (intField(s, v, width) || f.isNull()) return;
  tooWide(std::to_string(v));
}

template <int Decimals>
void writeReal(DxfFile& f, double v) {
  char field[15];
  if (!fixedField<Decimals>(field, v)) {
    if (!f.isNull()) tooWide(v);
    std::memset(field, '*', sizeof field);
  }
  f.line(std::string_view(field, sizeof field));
}

// The layer and colour lines last written, kept for the next entity on the same layer. The key
// is the layer's whole fixed-width text, so that the common case (same layer as before) costs
// one comparison of a few bytes.
char gLayerKey[64];
std::size_t gLayerKeyLength = 0;
std::string gLayerText;
bool gLayerTextValid = false;

// Whether the held layer text is the key; the two widths a layer is held in are compared as
// fixed sizes, which the compiler does in place.
bool isLayerKey(std::string_view held) {
  if (held.size() != gLayerKeyLength) return false;
  if (held.size() == 28) return std::memcmp(held.data(), gLayerKey, 28) == 0;
  if (held.size() == 36) return std::memcmp(held.data(), gLayerKey, 36) == 0;
  return std::memcmp(held.data(), gLayerKey, held.size()) == 0;
}

// The layer text of an entity as held, with its trailing blanks.
std::string_view entityLayerHeld() {
  if (gConverterAnswerSet.SingleDxf == 1) return gConverterRun.PlotLayerName.view();
  return gPlotState.CurrentLayer.view();
}

// The layer and colour lines of the current layer, made anew when it changes (the generation
// counts the changes).
unsigned long long gLayerGeneration = 0;

const std::string& layerText(DxfFile& f) {
  std::string_view held = entityLayerHeld();
  if (!gLayerTextValid || !isLayerKey(held)) {
    gLayerTextValid = false;
    ++gLayerGeneration;
    gLayerKeyLength = std::min(held.size(), sizeof gLayerKey);
    std::memcpy(gLayerKey, held.data(), gLayerKeyLength);
    std::string_view name = rt::trimRight(held);
    gLayerText.clear();
    if (name.empty()) {
      gLayerText = "0\r\n";
    } else {
      gLayerText.append(name).append("\r\n");
      if (gConverterAnswerSet.PenMode == 0) {
        int c = LayerColour(name);
        if (c != -1) {
          std::string col = "  ";
          checkedInt(f, col, c, 3);
          gLayerText.append(" 62\r\n").append(col).append("\r\n");
        }
      }
    }
    gLayerTextValid = true;
  }
  return gLayerText;
}

// The groups of a VERTEX before its point for the current layer, made anew when the layer's lines
// change; those of the 3-D form end with its flags.
const std::string& vertexHead(DxfFile& f, bool threeD) {
  struct Head {
    std::string text;
    unsigned long long generation = 0;
  };
  static Head heads[2];
  const std::string& layer = layerText(f);
  Head& h = heads[threeD ? 1 : 0];
  if (h.generation != gLayerGeneration) {
    h.text = "  0\r\nVERTEX\r\n  8\r\n" + layer + (threeD ? " 70\r\n32\r\n" : "");
    h.generation = gLayerGeneration;
  }
  return h.text;
}

void entity(DxfFile& f, std::string_view kind) {
  f.entityStart();
  f.code(0);
  f.line(kind);
  f.code(8);
  WriteDxfLayer(f);
}

// Codes x, x+10, x+20 with a point.
void point3(DxfFile& f, int c, double x, double y, double z) { f.groupReals3(c, x, y, z); }

void point2(DxfFile& f, int c, double x, double y) {
  f.groupReal(c, x);
  f.groupReal(c + 10, y);
  if (elevationGiven()) f.groupReal(c + 20, gPlotState.CurrentElevation);
}

void corners(DxfFile& f, const double (&x)[4], const double (&y)[4]) {
  for (int k = 0; k < 4; ++k) {
    if (threeD()) {
      double mx, my, mz;
      PlotToModel(x[k], y[k], gPlotState.CurrentElevation, mx, my, mz);
      point3(f, 10 + k, mx, my, mz);
    } else {
      point2(f, 10 + k, x[k], y[k]);
    }
  }
}

// Cache of the colour lookup: the layer rarely changes between entities.
std::string gCachedLayer;
int gCachedColour = -1;
bool gCacheValid = false;

}  // namespace

DxfFile::~DxfFile() {
  // An output that was not closed is one the run broke off: neither it nor its script replaces
  // an older file.
  if (file_) std::fclose(file_);
}

bool DxfFile::create(const std::string& path) {
  if (!pending_.open(path)) return false;
  memory_ = null_ = writeFailed_ = false;
  closed_ = {};
  out_.clear();
  head_.clear();
  body_.clear();
  target_ = &out_;
  kept_ = inHeader_ = anyEntity_ = false;
  return true;
}

bool DxfFile::openNull() {
  std::FILE* fp = std::fopen(rt::mapDevice("NUL").c_str(), "wb");
  if (!fp) return false;
  file_ = fp;
  null_ = true;
  closed_ = {};
  return true;
}

void DxfFile::openMemory() { memory_ = true; }

bool DxfFile::openScript(const std::string& path) {
  script_.discard();
  return script_.open(path);
}

bool DxfFile::writeScript(std::string_view text) { return script_.write(text); }

bool DxfFile::close() {
  flushKept();
  bool ok = !writeFailed_;
  if (pending_.isOpen()) {
    flushBuffer();
    ok = commitWithScript();
  } else if (script_.isOpen()) {
    // The script of an output in memory or on the null device goes in place alone.
    closed_ = {};
    closed_.fileName = script_.path();
    if (!ok) script_.discard();
    closed_.file = ok ? script_.commit() : rt::Committed::Nothing;
    if (closed_.file == rt::Committed::Nothing) closed_.failed = closed_.fileName;
    ok = closed_.file == rt::Committed::Durable;
  }
  if (file_) {
    flushBuffer();
    std::fclose(file_);
    file_ = nullptr;
  }
  memory_ = false;
  null_ = false;
  anyEntity_ = false;
  kept_ = inHeader_ = false;
  target_ = &out_;
  xdataClosedIn_ = nullptr;
  return ok;
}

bool DxfFile::commitWithScript() {
  Closed& c = closed_;
  c = {};
  c.fileName = pending_.path();
  c.scripted = script_.isOpen();
  if (c.scripted) c.scriptName = script_.path();
  auto nothing = [&](const std::string& failed) {
    pending_.discard();
    script_.discard();
    c.file = c.script = rt::Committed::Nothing;
    c.failed = failed;
    return false;
  };
  // Both contents reach the disk under their temporary names first, so that a failure of
  // either leaves both older files as they were.
  if (writeFailed_ || !pending_.finishWrite()) return nothing(c.fileName);
  if (c.scripted && !script_.finishWrite()) return nothing(c.scriptName);
  if (!pending_.putInPlace()) return nothing(c.fileName);
  if (c.scripted && !script_.putInPlace()) {
    // The older script belongs to the older DXF file, which is gone: it does not stay beside
    // the new one.
    c.script = rt::Committed::Nothing;
    if (rt::pathExists(c.scriptName))
      c.olderScript = rt::removeFile(c.scriptName) == 0 ? Closed::OlderScript::Removed : Closed::OlderScript::Kept;
  }
  const rt::Committed placed = rt::syncFolderOf(pending_.path()) == 0 ? rt::Committed::Durable : rt::Committed::NotDurable;
  c.file = placed;
  if (c.scripted && c.script != rt::Committed::Nothing) c.script = placed;
  return c.file == rt::Committed::Durable && (!c.scripted || c.script == rt::Committed::Durable);
}

void DxfFile::flushBuffer() {
  if (out_.empty()) return;
  if (pending_.isOpen()) {
    if (!pending_.write(out_.view())) writeFailed_ = true;
  } else if (file_) {
    std::fwrite(out_.view().data(), 1, out_.size(), file_);  // the null device
  } else {
    return;
  }
  out_.clear();
}

void DxfBuffer::grow(std::size_t n) {
  std::size_t want = data_.size() * 2;
  if (want < len_ + n + 4096) want = len_ + n + 4096;
  data_.resize(want);
}

void DxfFile::line(std::string_view s) {
  put(s);
  put(kEol);
}

void DxfFile::code(int c) {
  if (c >= 0 && c < 1000) {
    char b[5];
    codeLine(b, c);
    put(std::string_view(b, 5));
    return;
  }
  std::string s;
  intField(s, c, 4);
  line(s);
}

void DxfFile::group(int c, std::string_view text) {
  code(c);
  line(text);
}

void DxfFile::groupReal(int c, double v) {
  if (c < 0 || c >= 1000) {
    code(c);
    real(v);
    return;
  }
  realGroups(c, &v, 1);
}

void DxfFile::groupReals3(int c, double x, double y, double z) {
  const double v[3] = {x, y, z};
  realGroups(c, v, 3);
}

void DxfFile::headedRealGroups(std::string_view head, int c, const double* v, int n) {
  constexpr std::size_t kGroup = 22;  // code line (5) and value line (17)
  char* b = reserve(head.size() + kGroup * std::size_t(n));
  if (!head.empty()) std::memcpy(b, head.data(), head.size());
  b += head.size();
  for (int k = 0; k < n; ++k, b += kGroup) {
    const int code = c + 10 * k;
    codeLine(b, code);
    // A coordinate group that repeats its last value (the elevation of a plan) repeats its text.
    LastReal* last = code >= 10 && code < 10 + kLastReals ? &lastReal_[code - 10] : nullptr;
    const auto bits = std::bit_cast<std::uint64_t>(v[k]);
    const bool repeated = last && last->valid && last->bits == bits;
    if (repeated && last->textValid) {
      std::memcpy(b + 5, last->text, 15);
    } else if (fixedField<5>(b + 5, v[k])) {
      if (last) {
        last->valid = true;
        last->bits = bits;
        last->textValid = repeated;
        if (repeated) std::memcpy(last->text, b + 5, 15);
      }
    } else {
      if (!null_) {
        cancel(kGroup * std::size_t(n - k));  // a broken-off file keeps only whole groups
        tooWide(v[k]);
      }
      std::memset(b + 5, '*', 15);
    }
    b[20] = '\r';
    b[21] = '\n';
  }
  commit();
}

void DxfFile::real(double v) { writeReal<5>(*this, v); }
void DxfFile::direction(double v) { writeReal<10>(*this, v); }

void DxfFile::colour(int c) {
  std::string s = "  ";
  checkedInt(*this, s, c, 3);
  line(s);
}

void DxfFile::count(int c) {
  std::string s;
  checkedInt(*this, s, c, 6);
  line(s);
}

void DxfFile::shortInt(int v) {
  char b[16];
  auto res = std::to_chars(b, b + sizeof b, v);
  line(std::string_view(b, std::size_t(res.ptr - b)));
}

void DxfFile::entityStart() {
  flushKept();
  anyEntity_ = true;
}

void DxfFile::polylineHeaderStart() {
  flushKept();
  anyEntity_ = true;
  if (keepPolylines_) {
    head_.clear();
    body_.clear();
    target_ = &head_;
    inHeader_ = true;
  }
}

void DxfFile::polylineHeaderEnd() {
  if (inHeader_) {
    target_ = &body_;
    inHeader_ = false;
  }
}

void DxfFile::polylineEnd() {
  if (keepPolylines_ && target_ == &body_) {
    kept_ = true;
    target_ = &out_;
  }
}

void DxfFile::xdataStart() {
  if (kept_) target_ = &head_;
}

namespace {
constexpr std::string_view kXdataClose = "1002\r\n}\r\n";
}

bool DxfFile::reopenXdata() {
  if (xdataClosedIn_ != target_ || xdataClosedAt_ != writes_) return false;
  target_->drop(kXdataClose.size());
  return true;
}

void DxfFile::closeXdata() {
  // Appended without a flush, so that the closing group stays in the buffer until more output
  // follows.
  target_->append(kXdataClose);
  xdataClosedIn_ = target_;
  xdataClosedAt_ = writes_;
}

void DxfFile::xdataEnd() { target_ = &out_; }

void DxfFile::flushKept() {
  if (target_ != &out_ && !kept_) {
    // A polyline still open (the run ended inside it): what was written goes out as it is.
    target_ = &out_;
  }
  if (!head_.empty() || !body_.empty()) {
    put(head_.view());
    put(body_.view());
    head_.clear();
    body_.clear();
  }
  kept_ = false;
  inHeader_ = false;
  target_ = &out_;
}

void WriteEntitiesStart(DxfFile& f) {
  f.code(0);
  f.line("SECTION");
  f.code(2);
  f.line("ENTITIES");
}

void WriteDxfEnd(DxfFile& f) {
  f.flushKept();
  f.code(0);
  f.line("ENDSEC");
  f.code(0);
  f.line("EOF");
}

void ResetLayerColourCache() {
  gCacheValid = false;
  gLayerTextValid = false;
}

int LayerColour(std::string_view layer) {
  if (gCacheValid && gCachedLayer == layer) return gCachedColour;
  int colour = -1;
  for (int k = kPens; k >= 1; --k) {
    if (rt::textEq(gConverterAnswerSet.PenLayerName[k].view(), layer)) {
      colour = gConverterAnswerSet.PenColour[k];
      break;
    }
  }
  gCachedLayer.assign(layer);
  gCachedColour = colour;
  gCacheValid = true;
  return colour;
}

void WriteDxfLayer(DxfFile& f) { f.raw(layerText(f)); }

void WritePolylineHeader(DxfFile& f) {
  f.polylineHeaderStart();
  f.code(0);
  f.line("POLYLINE");
  f.code(8);
  WriteDxfLayer(f);
  f.code(66);
  f.shortInt(1);
  if (threeD()) {
    f.code(70);
    f.shortInt(8);
    f.groupReal(10, 0.0);
    f.groupReal(20, 0.0);
    double z = elevationGiven() ? gPlotState.CurrentElevation : gPlotState.Z1 + common::gProjectInfo.ZORIG;
    f.groupReal(30, z);
  } else {
    f.groupReal(10, 0.0);
    f.groupReal(20, 0.0);
    if (elevationGiven()) f.groupReal(30, gPlotState.CurrentElevation);
  }
  f.polylineHeaderEnd();
}

void WriteVertex(DxfFile& f, double x, double y) {
  // The groups before the point, with the layer's, go out with the point in one piece.
  if (threeD()) {
    double m[3];
    PlotToModel(x, y, gPlotState.CurrentElevation, m[0], m[1], m[2]);
    f.headedRealGroups(vertexHead(f, true), 10, m, 3);
    return;
  }
  if (elevationGiven()) {
    const double p[3] = {x, y, gPlotState.CurrentElevation};
    f.headedRealGroups(vertexHead(f, false), 10, p, 3);
    f.raw(" 70\r\n0\r\n");
  } else {
    const double p[2] = {x, y};
    f.headedRealGroups(vertexHead(f, false), 10, p, 2);
  }
}

void WriteSeqend(DxfFile& f) {
  f.code(0);
  f.line("SEQEND");
  f.code(8);
  WriteDxfLayer(f);
  f.polylineEnd();
}

void WriteDxfLine(DxfFile& f, double x1, double y1, double x2, double y2) {
  entity(f, "LINE");
  if (threeD()) {
    double ax, ay, az, bx, by, bz;
    PlotToModel(x1, y1, gPlotState.CurrentElevation, ax, ay, az);
    PlotToModel(x2, y2, gPlotState.CurrentElevation, bx, by, bz);
    point3(f, 10, ax, ay, az);
    point3(f, 11, bx, by, bz);
  } else {
    f.groupReal(10, x1);
    f.groupReal(20, y1);
    f.groupReal(11, x2);
    f.groupReal(21, y2);
  }
}

void WriteDxfText(DxfFile& f, double x, double y, double rotation, std::string_view text) {
  const PlotState& s = gPlotState;
  entity(f, "TEXT");
  if (!threeD()) {
    point2(f, 10, x, y);
  } else {
    double mx, my, mz;
    PlotToModel(x, y, s.CurrentElevation, mx, my, mz);
    if (s.PlanPlot) {
      point3(f, 10, mx, my, mz);
    } else {
      // The point in the object coordinates of the section's extrusion direction.
      double a = s.SectionAzimuth * std::numbers::pi / 180.0;
      double sn = std::sin(a), cs = std::cos(a);
      f.groupReal(10, sn * mx + cs * my);
      f.groupReal(20, mz);
      f.groupReal(30, cs * mx - sn * my);
    }
  }
  f.groupReal(40, s.TextHeight);
  f.groupReal(50, s.PlanPlot ? rotation - common::gProjectInfo.ROTATION : rotation);
  f.groupReal(41, gConverterRun.TextWidthFactor);
  f.group(7, s.TextStyle.trimmed());
  std::string scratch;
  f.group(1, DxfTextValue(text, scratch));
  if (!s.PlanPlot) {
    f.code(210);
    f.direction(s.SectionNormal[0]);
    f.code(220);
    f.direction(s.SectionNormal[1]);
    f.code(230);
    f.direction(s.SectionNormal[2]);
  }
}

void WriteSolid(DxfFile& f, const double (&x)[4], const double (&y)[4]) {
  entity(f, "SOLID");
  corners(f, x, y);
}

void Write3DFace(DxfFile& f, const double (&x)[4], const double (&y)[4]) {
  entity(f, "3DFACE");
  corners(f, x, y);
}

void WriteCircle(DxfFile& f, double x, double y, double radius) {
  entity(f, "CIRCLE");
  if (threeD()) {
    double mx, my, mz;
    PlotToModel(x, y, gPlotState.CurrentElevation, mx, my, mz);
    point3(f, 10, mx, my, mz);
  } else {
    point2(f, 10, x, y);
  }
  f.groupReal(40, radius);
}

bool WriteXdata(DxfFile& f, std::string_view text) {
  // XDATA belongs to an entity: before the file's first entity it has nowhere to go.
  if (!f.anyEntity()) return false;
  std::string scratch;
  const std::string_view value = DxfTextValue(text, scratch);
  f.xdataStart();
  if (!f.reopenXdata()) {
    f.group(1001, "_XDATA");
    f.group(1002, "{");
  }
  f.group(1000, value);
  f.closeXdata();
  f.xdataEnd();
  return true;
}

namespace {
bool isDxfControl(char ch) {
  const unsigned char c = static_cast<unsigned char>(ch);
  return c < 32 || c == 127;
}
}  // namespace

bool HoldsDxfControl(std::string_view text) { return std::any_of(text.begin(), text.end(), isDxfControl); }

std::string_view DxfTextValue(std::string_view text, std::string& scratch) {
  const std::size_t first = std::size_t(std::find_if(text.begin(), text.end(), isDxfControl) - text.begin());
  if (first == text.size()) return text;
  scratch.assign(text.substr(0, first));
  for (std::size_t i = first; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 32) {
      scratch += '^';
      scratch += char(c + 64);
    } else {
      scratch += c == 127 ? ' ' : char(c);
    }
  }
  return rt::trimRight(scratch);
}

}  // namespace dxfconvert
