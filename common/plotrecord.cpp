#include "common/plotrecord.h"

#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#include "runtime/cpufeatures.h"
#define PLOT_AVX512_LANES 1
#define PLOT_AVX512_TARGET __attribute__((target("popcnt,bmi,bmi2,pclmul,avx2,avx512f,avx512bw,avx512vl,avx512dq")))
#endif

#include "runtime/freefmt.h"
#include "runtime/openfile.h"
#include "runtime/paths.h"
#include "runtime/units.h"

namespace common {

namespace {

constexpr std::size_t kBlock = 1 << 18;
// Bytes kept after the data: its end mark (a NUL) and room for the plain record reads to look at
// the 64 bytes at any position before it, and 16 more.
constexpr std::size_t kSlack = 80;

using G = PlotGroup;

// Data groups of codes 0 to 46, in file order.
struct LayoutTable {
  std::array<PlotLayout, 47> t{};
  PlotLayout none{};

  constexpr void set(int code, std::initializer_list<PlotGroup> g) {
    PlotLayout& l = t[code];
    l.n = 0;
    for (PlotGroup x : g) l.groups[l.n++] = x;
  }
  constexpr LayoutTable() {
    using enum PlotCode;
    for (int c : {PLTDRAW, PLTSAME, PLTMOVE, PLTRDRAW, PLTRSAME, PLTRMOVE, PLTSDRAW, PLTSSAME, PLTSMOVE,
                  PLTSRDRAW, PLTSRSAME, PLTSRMOVE})
      set(c, {G::Pair});
    for (int c : {PLTTEXT, PLTRTEXT, PLTSRTEXT, PLTXDATA}) set(c, {G::Pair, G::Real, G::Text100});
    for (int c : {PLTMARK, PLTCIRCLE}) set(c, {G::Pair, G::Real, G::Int});
    set(PLTPEN, {G::Int});
    for (int c : {PLTHEIGHT, PLTSHEIGHT, PLTELEV}) set(c, {G::Real});
    set(PLTNEXT, {G::Code});
    set(PLTRECT, {G::Pair, G::Pair});
    set(PLTPOLYFILL, {G::Count});
    set(PLTSECTION, {G::Six});
    set(PLTADJUST, {G::Two});
    set(PLTSECTNAME, {G::Text32});
    set(PLTITEM, {G::IntLine});
  }
};

constexpr LayoutTable kLayouts{};

const LayoutTable& layouts() { return kLayouts; }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The value of a plain decimal of at most 15 digits: m, its digits as an integer, with `frac` of
// them after the point. m and 10^frac are exact, so the one division rounds correctly and gives
// what the general parse gives.
constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
inline double plainValue(std::uint64_t m, int frac, bool neg) {
  double r = double(m);
  if (frac > 0) r /= kPow10[frac];
  return neg ? -r : r;
}

// Reals held in the record's real slots by a group.
int realsOf(PlotGroup g) {
  switch (g) {
    case G::Pair: return 2;
    case G::Real: return 1;
    case G::Two: return 2;
    case G::Six: return 6;
    default: return 0;
  }
}

}  // namespace

const PlotLayout& plotCodeLayout(int code) {
  const LayoutTable& l = layouts();
  if (!isPlotCode(code)) return l.none;
  return l.t[code];
}

std::string_view PlotRecord::textTrimmed() const {
  std::size_t n = std::size_t(textWidth);
  while (n > 0 && textBuf[n - 1] == ' ') --n;
  return {textBuf.data(), n};
}

// ---- numbers ----

bool parsePlotReal(std::string_view s, double& v) {
  // Fast path for the usual plain decimals: [sign] digits [. digits], at most 15 digits, no
  // exponent (plainValue).
  {
    std::size_t i = 0;
    bool neg = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
      neg = s[0] == '-';
      i = 1;
    }
    std::uint64_t m = 0;
    int digits = 0, frac = -1;
    bool plain = i < s.size();
    for (; i < s.size(); ++i) {
      char c = s[i];
      if (c >= '0' && c <= '9') {
        if (++digits > 15) { plain = false; break; }
        m = m * 10 + std::uint64_t(c - '0');
        if (frac >= 0) ++frac;
      } else if (c == '.' && frac < 0) {
        frac = 0;
      } else {
        plain = false;
        break;
      }
    }
    if (plain && digits > 0) {
      v = plainValue(m, frac, neg);
      return true;
    }
  }
  // Short tokens are copied so that a Fortran exponent letter (D or Q) can become E and a
  // leading plus can be dropped; from_chars takes the rest.
  char tmp[64];
  if (s.empty() || s.size() >= sizeof tmp) return false;
  std::size_t n = 0;
  std::size_t i = 0;
  if (s[0] == '+') i = 1;
  else if (s[0] == '-') tmp[n++] = s[i++];
  if (i == s.size()) return false;
  bool digit = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') digit = true;
    else if (c == 'd' || c == 'D' || c == 'q' || c == 'Q' || c == 'e') c = 'E';
    else if (c != '.' && c != 'E' && c != '+' && c != '-') return false;  // no inf, nan, hex
    tmp[n++] = c;
  }
  if (!digit || tmp[n - 1] == 'E') return false;
  double r = 0;
  auto res = std::from_chars(tmp, tmp + n, r, std::chars_format::general);
  if (res.ec != std::errc() || res.ptr != tmp + n) return false;
  v = r;
  return true;
}

// ---- stream ----

PlotStream::~PlotStream() { close(); }

PlotStatus PlotStream::open(std::string_view path) {
  close();
  std::string p = rt::resolveExisting(path);
  file_ = rt::openFile(p, "rb");
  if (!file_) return PlotStatus::OpenFailed;
  path_ = p;
  toldTooLong_ = false;
  // The stream's blocks are read straight into buf_: a buffered stream would split each one into
  // a read of whole pages and another of the rest through its own buffer.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  // A small file gets a buffer of its size (with room to spare), not a whole block to clear.
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(p, ec);
  buf_.resize(!ec && size < kBlock ? std::size_t(size) + 4096 : kBlock);
  pos_ = end_ = 0;
  eof_ = false;
  lineNo_ = 0;
  readError_ = 0;
  return PlotStatus::Ok;
}

void PlotStream::openText(std::string text) {
  close();
  buf_.assign(text.begin(), text.end());
  memory_ = true;
  toldTooLong_ = false;
  pos_ = 0;
  end_ = buf_.size();
  buf_.resize(end_ + kSlack, '\0');  // the end mark (below)
  eof_ = true;
  lineNo_ = 0;
  readError_ = 0;
}

void PlotStream::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  memory_ = false;
  pos_ = end_ = 0;
  eof_ = true;
  lineNo_ = 0;
  readError_ = 0;
}

void PlotStream::rewind() {
  lineNo_ = 0;
  readError_ = 0;
  pos_ = 0;
  if (file_) {
    std::fseek(file_, 0, SEEK_SET);
    std::clearerr(file_);
    end_ = 0;
    eof_ = false;
  }
}

bool PlotStream::fill() {
  if (eof_ || !file_) return false;
  std::size_t rest = end_ - pos_;
  if (pos_ > 0 && rest > 0) std::memmove(buf_.data(), buf_.data() + pos_, rest);
  pos_ = 0;
  end_ = rest;
  if (end_ + kSlack >= buf_.size()) buf_.resize(buf_.size() * 2);  // a line longer than the buffer
  // Room is kept for a NUL after the data read: the plain record read stops at it without
  // checking the end at every character.
  errno = 0;
  std::size_t got = std::fread(buf_.data() + end_, 1, buf_.size() - kSlack - end_, file_);
  end_ += got;
  buf_[end_] = '\0';
  // A read that failed ends the stream where it stopped, told apart from the end of the file.
  if (std::ferror(file_)) {
    readError_ = errno != 0 ? errno : EIO;
    eof_ = true;
  }
  if (got == 0) {
    eof_ = true;
    return false;
  }
  return true;
}

bool PlotStream::nextLine(std::string_view& line) {
  // A line past kMaxPlotLine ends the file there, told, before the buffer grows further with it.
  auto tooLong = [this] {
    ++lineNo_;
    if (rt::gLineTooLong && !toldTooLong_) rt::gLineTooLong(memory_ ? std::string() : path_, lineNo_, kMaxPlotLine);
    toldTooLong_ = true;
    pos_ = end_;
    eof_ = true;
    return false;
  };
  std::size_t from = pos_;
  for (;;) {
    const char* base = buf_.data();
    const void* nl = end_ > from ? std::memchr(base + from, '\n', end_ - from) : nullptr;
    if (nl) {
      std::size_t at = std::size_t(static_cast<const char*>(nl) - base);
      std::size_t len = at - pos_;
      if (len > 0 && base[pos_ + len - 1] == '\r') --len;
      if (len > kMaxPlotLine) return tooLong();
      line = std::string_view(base + pos_, len);
      pos_ = at + 1;
      ++lineNo_;
      return true;
    }
    std::size_t scanned = end_ - pos_;
    if (scanned > kMaxPlotLine + 1) return tooLong();  // + 1: a CR before the line end
    if (!fill()) {
      if (pos_ < end_) {  // a last line without a line end
        std::size_t len = end_ - pos_;
        if (buf_[pos_ + len - 1] == '\r') --len;
        if (len > kMaxPlotLine) return tooLong();
        line = std::string_view(buf_.data() + pos_, len);
        pos_ = end_;
        ++lineNo_;
        return true;
      }
      return false;
    }
    from = pos_ + scanned;  // fill moved the unread rest to the front
  }
}

PlotStatus PlotStream::readValues(int n, const bool* isInt, long long* iv, double* rv,
                                  std::uint32_t* given, int* filled) {
  int idx = 0;
  auto done = [&](PlotStatus st) {
    if (filled) *filled = idx;
    return st;
  };
  for (int k = 0; k < n; ++k) {
    if (isInt[k]) iv[k] = 0;
    else rv[k] = 0;
  }
  std::string_view line;
  if (!nextLine(line)) return done(PlotStatus::Truncated);
  std::size_t p = 0;
  bool afterValue = false;  // a value ended without a comma yet: the next comma only separates
  while (idx < n) {
    while (p < line.size() && isBlank(line[p])) ++p;
    if (p >= line.size()) {
      if (!nextLine(line)) return done(PlotStatus::Truncated);
      p = 0;
      continue;
    }
    char c = line[p];
    if (c == ',') {
      ++p;
      if (afterValue) afterValue = false;
      else ++idx;  // a null value: the target keeps 0
      continue;
    }
    if (c == '/') return done(PlotStatus::Ok);  // ends the read; the rest stays unset
    std::size_t b = p;
    // The usual token, a plain decimal ([sign] digits [. digits], at most 15 digits), is
    // parsed while it is scanned; anything else (exponents, repeat counts, bad values) takes
    // the general path below from the token's start. Both give the same value.
    {
      const char* q = line.data() + p;
      const char* const e = line.data() + line.size();
      bool neg = false;
      if (q < e && (*q == '+' || *q == '-')) {
        neg = *q == '-';
        ++q;
      }
      std::uint64_t m = 0;
      int digits = 0, frac = -1;
      for (; q < e; ++q) {
        const unsigned d = unsigned(static_cast<unsigned char>(*q)) - unsigned('0');
        if (d < 10) {
          m = m * 10 + d;
          ++digits;
          if (frac >= 0) ++frac;
        } else if (*q == '.' && frac < 0) {
          frac = 0;
        } else {
          break;
        }
      }
      const bool ended = q == e || isBlank(*q) || *q == ',' || *q == '/';
      if (ended && digits > 0 && digits <= 15 && (!isInt[idx] || frac < 0)) {
        if (isInt[idx]) {
          const long long iv1 = static_cast<long long>(m);
          iv[idx] = neg ? -iv1 : iv1;
        } else {
          rv[idx] = plainValue(m, frac, neg);
        }
        if (given) *given |= 1u << idx;
        ++idx;
        afterValue = true;
        p = std::size_t(q - line.data());
        continue;
      }
    }
    while (p < line.size() && !isBlank(line[p]) && line[p] != ',' && line[p] != '/') ++p;
    std::string_view tok = line.substr(b, p - b);
    long long repeat = 1;
    std::size_t star = tok.find('*');
    if (star != std::string_view::npos) {
      if (!rt::parseInt(tok.substr(0, star), repeat) || repeat < 1 || tok[0] == '+' ||
          tok[0] == '-')
        return done(PlotStatus::BadValue);
      tok = tok.substr(star + 1);
    }
    for (long long r = 0; r < repeat && idx < n; ++r) {
      if (!tok.empty()) {  // "r*" alone gives r null values
        bool ok = isInt[idx] ? rt::parseInt(tok, iv[idx]) : parsePlotReal(tok, rv[idx]);
        if (!ok) return done(PlotStatus::BadValue);
        if (given) *given |= 1u << idx;
      }
      ++idx;
    }
    afterValue = true;
  }
  return done(PlotStatus::Ok);
}

PlotStatus PlotStream::readReals(int n, double* rv, std::uint32_t* given, int* filled) {
  static const bool kReals[6] = {false, false, false, false, false, false};
  long long dummy[6];
  return readValues(n, kReals, dummy, rv, given, filled);
}

PlotStatus PlotStream::readInt(long long& v) {
  static const bool kInt[1] = {true};
  double dummy = 0;
  std::uint32_t given = 0;
  PlotStatus st = readValues(1, kInt, &v, &dummy, &given, nullptr);
  if (st == PlotStatus::Ok && !(given & 1)) return PlotStatus::BadValue;  // null or "/"
  return st;
}

PlotStatus PlotStream::readText(char* out, int width) {
  std::memset(out, ' ', std::size_t(width));
  std::string_view line;
  if (!nextLine(line)) return PlotStatus::Truncated;
  std::size_t n = line.size() < std::size_t(width) ? line.size() : std::size_t(width);
  if (n) std::memcpy(out, line.data(), n);
  return PlotStatus::Ok;
}

PlotStatus PlotStream::readIntLine(long long& v) {
  v = 0;
  std::string_view line;
  if (!nextLine(line)) return PlotStatus::Truncated;
  std::size_t b = 0, e = line.size();
  while (b < e && isBlank(line[b])) ++b;
  while (e > b && isBlank(line[e - 1])) --e;
  if (b == e) return PlotStatus::Ok;  // a blank integer field reads as 0
  return rt::parseInt(line.substr(b, e - b), v) ? PlotStatus::Ok : PlotStatus::BadValue;
}

// ---- records ----

namespace {

// The plain record read works in the buffer up to its end mark, a NUL after the data read (a
// NUL inside the data stops it the same way): no character test below matches it.

// What may follow a value: a comma, a blank or the line end (a carriage return only as part of
// the line end; anywhere else it belongs to the value, which the general read refuses).
inline bool valueEnd(const char* p) {
  return *p == ',' || isBlank(*p) || *p == '\n' || (*p == '\r' && p[1] == '\n');
}

inline unsigned digitOf(char c) { return unsigned(static_cast<unsigned char>(c)) - unsigned('0'); }

// The digits at p appended to m; returns their count.
inline int digitsInto(const char*& p, std::uint64_t& m) {
  const char* const first = p;
  for (unsigned d; (d = digitOf(*p)) < 10; ++p) m = m * 10 + d;
  return int(p - first);
}

// A plain decimal at p ([sign] digits [. digits], 1 to 15 digits) ending at a blank, a comma or
// the line end; the same value as the general read. Returns the end, or nullptr.
inline const char* plainReal(const char* p, double& v) {
  const bool neg = *p == '-';
  p += (*p == '-' || *p == '+');
  std::uint64_t m = 0;
  int digits = digitsInto(p, m);
  int frac = 0;
  if (*p == '.') {
    ++p;
    frac = digitsInto(p, m);
    digits += frac;
  }
  if (digits == 0 || digits > 15 || !valueEnd(p)) return nullptr;
  v = plainValue(m, frac, neg);
  return p;
}

// Digits are counted 8 at a time: the 8 bytes at p as one little-endian word.
static_assert(std::endian::native == std::endian::little);
inline std::uint64_t eightBytes(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// How many of the 8 bytes of w, from the first, are decimal digits. A byte is no digit when
// adding 0x46 or taking 0x30 sets its high bit; carries and borrows reach only the bytes after
// the first that is no digit.
inline int leadingDigits(std::uint64_t w) {
  const std::uint64_t no = ((w + 0x4646464646464646ULL) | (w - 0x3030303030303030ULL)) & 0x8080808080808080ULL;
  return no ? std::countr_zero(no) >> 3 : 8;
}

// Past the digits at p; adds their count to n.
inline const char* pastDigits(const char* p, int& n) {
  for (int k; (k = leadingDigits(eightBytes(p))) > 0;) {
    p += k;
    n += k;
    if (k < 8) break;
  }
  return p;
}

// The end of a plain decimal at p, as plainReal takes it, without its value; nullptr when plainReal
// would take none.
inline const char* plainRealEnd(const char* p) {
  p += (*p == '-' || *p == '+');
  int digits = 0;
  p = pastDigits(p, digits);
  if (*p == '.') p = pastDigits(p + 1, digits);
  return digits == 0 || digits > 15 || !valueEnd(p) ? nullptr : p;
}

inline const char* plainInt(const char* p, long long& v) {
  const bool neg = *p == '-';
  p += (*p == '-' || *p == '+');
  std::uint64_t m = 0;
  const int digits = digitsInto(p, m);
  if (digits == 0 || digits > 15 || !valueEnd(p)) return nullptr;
  v = neg ? -static_cast<long long>(m) : static_cast<long long>(m);
  return p;
}

inline const char* skipBlanks(const char* p) {
  while (isBlank(*p)) ++p;
  return p;
}

// Past the line end at or after p (what is left of the line is dropped), or nullptr when the
// buffer holds no line end.
inline const char* pastLine(const char* p, const char* e) {
  if (*p == '\n') return p + 1;
  if (*p == '\r' && p[1] == '\n') return p + 2;
  const void* nl = p < e ? std::memchr(p, '\n', std::size_t(e - p)) : nullptr;
  return nl ? static_cast<const char*>(nl) + 1 : nullptr;
}

// n plain reals on one line, separated by a comma or blanks; past the line end, or nullptr.
inline const char* plainReals(const char* p, const char* e, int n, double* out) {
  for (int k = 0; k < n; ++k) {
    p = skipBlanks(p);
    if (k > 0 && *p == ',') p = skipBlanks(p + 1);
    if (!(p = plainReal(p, out[k]))) return nullptr;
  }
  return pastLine(p, e);
}

// Two plain reals on one line, as plainReals(p, e, 2, ...) takes them, not converted.
inline const char* plainPairEnd(const char* p, const char* e) {
  if (!(p = plainRealEnd(skipBlanks(p)))) return nullptr;
  p = skipBlanks(p);
  if (*p == ',') p = skipBlanks(p + 1);
  if (!(p = plainRealEnd(p))) return nullptr;
  return pastLine(p, e);
}

// The bytes of the 32 at p that a move or draw is made of, one bit a byte (bit k for p[k]).
struct ByteKinds {
  std::uint32_t digit = 0, point = 0, comma = 0, newline = 0;
};

inline ByteKinds kindsAt(const char* p) {
  ByteKinds k;
#if defined(__SSE2__)
  for (int half = 0; half < 2; ++half) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * half));
    const auto bits = [half](__m128i m) { return std::uint32_t(_mm_movemask_epi8(m)) << (16 * half); };
    k.digit |= bits(_mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('9' + 1))));
    k.point |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')));
    k.comma |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(',')));
    k.newline |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
  }
#else
  for (int i = 0; i < 32; ++i) {
    const std::uint32_t bit = 1u << i;
    k.digit |= digitOf(p[i]) < 10 ? bit : 0;
    k.point |= p[i] == '.' ? bit : 0;
    k.comma |= p[i] == ',' ? bit : 0;
    k.newline |= p[i] == '\n' ? bit : 0;
  }
#endif
  return k;
}

}  // namespace

// Codes whose only data group is a pair (the moves and draws).
struct PairCodes {
  bool is[47] = {};
  constexpr PairCodes() {
    for (int c = 1; c <= 46; ++c) is[c] = kLayouts.t[c].n == 1 && kLayouts.t[c].groups[0] == G::Pair;
  }
};
constexpr PairCodes kPairCodes{};

namespace {

// The code line of a move or draw as the plot writer gives it, a code of one or two digits alone
// on its line: past it, with the code, or nullptr for any other line.
inline const char* pairCodeLine(const char* p, unsigned& code) {
  code = digitOf(*p);
  if (code >= 10) return nullptr;
  ++p;
  if (const unsigned d = digitOf(*p); d < 10) {
    code = code * 10 + d;
    ++p;
  }
  return *p == '\n' && code <= 46 && kPairCodes.is[code] ? p + 1 : nullptr;
}

// A move or draw in the plot writer's usual form, whole in the 32 bytes at p: its code of one or
// two digits alone on its line, then two values of digits with at most one point each, parted by
// one comma, and the line end. These are records that pairCodeLine and plainPairEnd take as they
// are (no blanks, signs or carriage return); their positions relative to p come from the kinds of
// the bytes, found all at once rather than one after the other. Its code must be one that `codes`
// marks, when given. Gives the offset of its line end, or 0 for any other record.
inline int quickPairEnd(const char* p, const char* e, const bool* codes = nullptr) {
  const ByteKinds k = kindsAt(p);
  const std::ptrdiff_t n = e - p;
  std::uint32_t nl = k.newline & (n >= 32 ? ~0u : (1u << n) - 1);
  const int codeEnd = std::countr_zero(nl);
  if (codeEnd < 1 || codeEnd > 2 || (~k.digit & ((1u << codeEnd) - 1)) != 0) return 0;
  const unsigned code = codeEnd == 1 ? digitOf(p[0]) : digitOf(p[0]) * 10 + digitOf(p[1]);
  if (code > 46 || !kPairCodes.is[code] || (codes && !codes[code])) return 0;
  nl &= nl - 1;
  if (nl == 0) return 0;
  const int end = std::countr_zero(nl);
  const int start = codeEnd + 1;
  const std::uint32_t line = ((1u << end) - 1) & ~((1u << start) - 1);
  const std::uint32_t comma = k.comma & line;
  if (comma == 0 || (comma & (comma - 1)) != 0) return 0;
  const std::uint32_t other = line & ~k.digit & ~comma;
  if ((other & ~k.point) != 0) return 0;
  const std::uint32_t before = other & (comma - 1), after = other & ~(comma - 1);
  if ((before & (before - 1)) != 0 || (after & (after - 1)) != 0) return 0;
  const int c = std::countr_zero(comma);
  const int digits1 = c - start - (before != 0), digits2 = end - c - 1 - (after != 0);
  if (digits1 < 1 || digits1 > 15 || digits2 < 1 || digits2 > 15) return 0;
  return end;
}

#if defined(PLOT_AVX512_LANES)
// ---- the quick take of moves and draws in AVX-512 lanes ----
//
// The records of the form above are taken a stretch of up to 1 KiB at a time: the line ends of
// the stretch come first, every two of them bounding a record, so that the records' checks do not
// wait for one another; each record's value line gives its layout in one step, and its two values
// are made together, their digits put in order by one shuffle: the values of plainValue. The step
// over records (skipPlainPairs) takes the same stretches without making the values.

// The layout of a move or draw in the form above.
struct QuickPair {
  int x, xLen, xPoint;  // the first value: offset, length, its point's index in it (or -1)
  int y, yLen, yPoint;
};

// The quick take of moves and draws from p on, into out (or only passed, out unused): at most
// `room` of them, their codes ones that `codes` marks.
struct PairWalk {
  const char* p;
  const char* e;
  const bool* codes;
  PlotStream::PlainPair* out;
  long long room;   // records still to take
  long long n = 0;  // records taken
};

// Where each byte of a value's 16 digits, right-justified, comes from among the value's `len`
// bytes with its point at `point` (or none: -1): by [len][point + 1]; 0x80 gives a leading zero.
struct DigitOrder {
  alignas(16) std::uint8_t at[17][18][16] = {};
  constexpr DigitOrder() {
    for (int len = 1; len <= 16; ++len)
      for (int point = -1; point < len; ++point) {
        const int digits = len - (point >= 0);
        for (int j = 0; j < 16; ++j) {
          const int t = j - (16 - digits);
          at[len][point + 1][j] = t < 0 ? 0x80 : std::uint8_t(point < 0 || t < point ? t : t + 1);
        }
      }
  }
};
constexpr DigitOrder kDigitOrder{};

// The two values of the move or draw q at r, as plainValue gives them: the digits of each put in
// order by one shuffle, joined 2, 4, 8 and 16 at a time, and divided by the power of ten of the
// digits after the point.
PLOT_AVX512_TARGET inline void quickValuesAvx512(const char* r, const QuickPair& q, double* xy) {
  const __m256i raw = _mm256_and_si256(_mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(r + q.y),
                                                           reinterpret_cast<const __m128i*>(r + q.x)),
                                       _mm256_set1_epi8(0x0F));
  const __m256i order = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(kDigitOrder.at[q.yLen][q.yPoint + 1]),
                                            reinterpret_cast<const __m128i*>(kDigitOrder.at[q.xLen][q.xPoint + 1]));
  __m256i d = _mm256_shuffle_epi8(raw, order);
  d = _mm256_maddubs_epi16(d, _mm256_set1_epi16(0x010A));   // 10 a + b
  d = _mm256_madd_epi16(d, _mm256_set1_epi32(0x00010064));  // 100 ab + cd
  d = _mm256_packus_epi32(d, d);
  d = _mm256_madd_epi16(d, _mm256_set1_epi32(0x00012710));  // 10000 abcd + efgh
  // Each half's low 64 bits: the first 8 digits, then the last 8.
  d = _mm256_add_epi64(_mm256_mul_epu32(d, _mm256_set1_epi64x(100000000)), _mm256_srli_epi64(d, 32));
  const __m128d v = _mm_cvtepu64_pd(_mm256_castsi256_si128(_mm256_permute4x64_epi64(d, 0x08)));
  const int xFrac = q.xPoint < 0 ? 0 : q.xLen - 1 - q.xPoint, yFrac = q.yPoint < 0 ? 0 : q.yLen - 1 - q.yPoint;
  _mm_storeu_pd(xy, _mm_div_pd(v, _mm_set_pd(kPow10[yFrac], kPow10[xFrac])));
}

// The value line of a move or draw in the form above, its `len` bytes at v, taken when whole in
// its 64 bytes: the layout of its values into q (q.x, q.y from v), or false.
PLOT_AVX512_TARGET inline bool quickValueLineAvx512(const char* v, int len, QuickPair& q) {
  if (len > 40) return false;
  const __m512i b = _mm512_loadu_si512(v);
  const std::uint64_t line = (std::uint64_t(1) << len) - 1;
  const std::uint64_t digit = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(b, _mm512_set1_epi8('0')), _mm512_set1_epi8(10));
  const std::uint64_t point = _mm512_cmpeq_epi8_mask(b, _mm512_set1_epi8('.'));
  const std::uint64_t comma = _mm512_cmpeq_epi8_mask(b, _mm512_set1_epi8(',')) & line;
  if (comma == 0 || (comma & (comma - 1)) != 0) return false;
  const std::uint64_t other = line & ~digit & ~comma;
  if ((other & ~point) != 0) return false;
  const std::uint64_t before = other & (comma - 1), after = other & ~(comma - 1);
  if ((before & (before - 1)) != 0 || (after & (after - 1)) != 0) return false;
  const int c = std::countr_zero(comma);
  q.x = 0;
  q.xLen = c;
  q.xPoint = before ? std::countr_zero(before) : -1;
  q.y = c + 1;
  q.yLen = len - c - 1;
  q.yPoint = after ? std::countr_zero(after) - c - 1 : -1;
  const int xDigits = q.xLen - (before != 0), yDigits = q.yLen - (after != 0);
  return xDigits >= 1 && xDigits <= 15 && yDigits >= 1 && yDigits <= 15;
}

// Takes (Take) or passes the records in the form above; stops before any other record, or one
// whose stretch of 1 KiB does not hold it whole.
template <bool Take>
PLOT_AVX512_TARGET void walkAvx512(PairWalk& walk) {
  PairWalk w = walk;  // a copy of its own, kept in registers: the values' stores may not touch it
  constexpr int kChunk = 1024;
  std::uint16_t ends[kChunk + 8];
  // A stretch is looked at only when its first record is in the writer's form.
  while (w.p < w.e && w.room > 0 && quickPairEnd(w.p, w.e, w.codes) > 0) {
    const char* const at = w.p;
    const std::ptrdiff_t avail = w.e - at;
    const int span = avail < kChunk ? int(avail) : kChunk;
    int count = 0;
    for (int o = 0; o < span; o += 64) {
      std::uint64_t bits = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(at + o), _mm512_set1_epi8('\n'));
      if (span - o < 64) bits &= (std::uint64_t(1) << (span - o)) - 1;
      // Eight positions are written whatever the count (those past it are overwritten or
      // unused): the usual count needs no branch of its own.
      const int n = std::popcount(bits);
      std::uint16_t* const to = ends + count;
      for (int j = 0; j < 8; ++j, bits &= bits - 1) to[j] = std::uint16_t(o + std::countr_zero(bits));
      for (int j = 8; j < n; ++j, bits &= bits - 1) to[j] = std::uint16_t(o + std::countr_zero(bits));
      count += n;
    }
    int start = 0;
    bool slow = false;
    for (int i = 0; i + 1 < count && w.room > 0; i += 2) {
      const int codeEnd = ends[i], end = ends[i + 1];
      const char* const r = at + start;
      const int codeLen = codeEnd - start;
      const unsigned d0 = digitOf(r[0]), d1 = digitOf(r[1]);
      const unsigned code = codeLen == 1 ? d0 : d0 * 10 + d1;
      QuickPair q;
      const char* const v = at + codeEnd + 1;
      if (codeLen >= 1 && codeLen <= 2 && d0 < 10 && (codeLen == 1 || d1 < 10) && code <= 46 && kPairCodes.is[code] &&
          w.codes[code] && quickValueLineAvx512(v, end - codeEnd - 1, q)) {
        if constexpr (Take) {
          w.out[w.n].code = int(code);
          quickValuesAvx512(v, q, &w.out[w.n].x);
        }
        ++w.n;
        --w.room;
      } else {
        slow = true;
        break;
      }
      start = end + 1;
    }
    w.p = at + start;
    if (slow || start == 0) break;
  }
  walk = w;
}

// The step over records in the writer's form, 64 bytes at a time, for a reader that looks only
// at the other records: every code line is one or two of the digits 1 to 3 (all of them codes of
// moves and draws), every value line two values parted by one comma, each value digits with at
// most one point after its first digit, shorter than 64 bytes (a value of more than 15 digits is
// one the general read takes as well). Each block's kinds of bytes give at once which line each
// byte is on and whether every rule holds; the records before the first byte that breaks one are
// passed, the rest left to the record walk. A rule that breaks is seen at a byte of the record
// that breaks it, so the records before that byte are whole and in the form. Starts at a record;
// gives the end of the last record passed, and their count in n.
PLOT_AVX512_TARGET inline std::uint64_t prefixXor(std::uint64_t m) {
  // Bit k: the parity of the set bits 0 to k (a product without carries by all ones).
  return std::uint64_t(_mm_cvtsi128_si64(_mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(m)), _mm_set1_epi8(-1), 0)));
}

static_assert([] {
  for (int c = 1; c <= 33; ++c)
    if (kPairCodes.is[c] != (c % 10 >= 1 && c % 10 <= 3 && c / 10 <= 3)) return false;
  return true;
}(), "the code lines of digits 1 to 3 are the codes of moves and draws");

PLOT_AVX512_TARGET const char* skipBlocksAvx512(const char* p, const char* e, long long& n) {
  const char* done = p;
  long long passed = 0;
  // What each block takes from the one before: its last bytes' kinds (the start of the first
  // record counts as a line end), whether it ended in a value line and after its comma, and the
  // carry of a point's digits into the next block.
  std::uint64_t lastN = 1ULL << 63, lastC = 0, lastD = 0, lastP = 0;
  std::uint64_t inValue = 0, afterComma = 0, carry = 0;
  int lastRun = 0;  // bytes with no comma or line end at the end of the block before
  for (const char* b = p; b < e; b += 64) {
    const __m512i v = _mm512_loadu_si512(b);
    const std::ptrdiff_t left = e - b;
    const std::uint64_t inside = left >= 64 ? ~0ULL : (1ULL << left) - 1;
    const std::uint64_t D = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8('0')), _mm512_set1_epi8(10));
    const std::uint64_t low = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8('1')), _mm512_set1_epi8(3));
    const std::uint64_t P = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('.'));
    const std::uint64_t C = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(','));
    const std::uint64_t N = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\n'));
    std::uint64_t bad = ~(D | P | C | N) | ~inside;
    // Lines: a byte is on a value line when an odd number of line ends come before it.
    const std::uint64_t lines = prefixXor(N) ^ inValue;
    const std::uint64_t value = lines ^ N;
    const std::uint64_t codeBytes = ~N & ~value, valueEnds = N & value, codeEnds = N & ~value;
    const std::uint64_t before = (N << 1) | (lastN >> 63);  // a line starts at the byte
    bad |= codeBytes & ~low;
    // A code line of one or two bytes: a line end two or three bytes before its own, none just
    // before it.
    bad |= codeEnds & (before | ~((N << 2) | (lastN >> 62) | (N << 3) | (lastN >> 61)));
    // The comma and the line end of value lines alternate, a comma first.
    const std::uint64_t odd = prefixXor(C | valueEnds) ^ afterComma;
    bad |= (C & ~odd) | (valueEnds & odd);
    // No empty value.
    bad |= (C & before) | (valueEnds & ((C << 1) | (lastC >> 63)));
    // A point follows a digit, and the digits after it end at the comma or the line end: the sum
    // carries each point's bit through the digits after it, to the first byte that is none. A
    // carry out of the block's last byte (a digit) and a point there (no digit) exclude each other.
    bad |= P & ~((D << 1) | (lastD >> 63));
    const std::uint64_t sum = D + ((P << 1) | (lastP >> 63) | carry);
    carry = sum < D;
    bad |= sum & ~D & ~(N | C);
    // No value of 64 bytes or more (the longest the general read takes is 63): a run of bytes
    // with no comma or line end across the block's start, or the whole block.
    const std::uint64_t parts = C | N;
    const int lead = std::countr_zero(parts);
    if (lastRun + lead >= 64) bad |= 1ULL << (63 - lastRun);
    // The records whose line end comes before the first byte that breaks a rule.
    const std::uint64_t ends = bad ? valueEnds & ((1ULL << std::countr_zero(bad)) - 1) : valueEnds;
    if (ends) {
      passed += std::popcount(ends);
      done = b + (63 - std::countl_zero(ends)) + 1;
    }
    if (bad) break;
    lastN = N;
    lastC = C;
    lastD = D;
    lastP = P;
    lastRun = std::countl_zero(parts);
    inValue = std::uint64_t(0) - (lines >> 63);
    afterComma = std::uint64_t(0) - (odd >> 63);
  }
  n += passed;
  return done;
}
#endif

bool avx512AtHand() {
#if defined(PLOT_AVX512_LANES)
  static const bool at = CPU_FEATURE_ACTIVE(POPCNT) && CPU_FEATURE_ACTIVE(BMI1) && CPU_FEATURE_ACTIVE(BMI2) &&
                         CPU_FEATURE_ACTIVE(PCLMULQDQ) && CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(AVX512F) &&
                         CPU_FEATURE_ACTIVE(AVX512BW) && CPU_FEATURE_ACTIVE(AVX512VL) && CPU_FEATURE_ACTIVE(AVX512DQ);
  return at;
#else
  return false;
#endif
}

PlotScanLanes gScanLanes = avx512AtHand() ? PlotScanLanes::Avx512 : PlotScanLanes::Sse2;

}  // namespace

bool plotScanLanesAtHand(PlotScanLanes lanes) { return lanes == PlotScanLanes::Sse2 || avx512AtHand(); }

void usePlotScanLanes(PlotScanLanes lanes) {
  gScanLanes = plotScanLanesAtHand(lanes) ? lanes : PlotScanLanes::Sse2;
}

long long PlotStream::skipPlainPairs() {
  const char* const base = buf_.data();
  const char* const e = base + end_;
  const char* p = base + pos_;
  long long n = 0;
  unsigned code = 0;
#if defined(PLOT_AVX512_LANES)
  if (gScanLanes == PlotScanLanes::Avx512) p = skipBlocksAvx512(p, e, n);
  if (gScanLanes == PlotScanLanes::Avx512 && quickPairEnd(p, e) > 0) {
    PairWalk w{p, e, kPairCodes.is, nullptr, 1LL << 60};
    walkAvx512<false>(w);
    p = w.p;
    n += w.n;
  }
#endif
  // Any other form one by one.
  for (; p < e; ++n) {
    if (const int end = quickPairEnd(p, e)) {
      p += end + 1;
      continue;
    }
    const char* q = pairCodeLine(p, code);
    const char* end = q ? plainPairEnd(q, e) : nullptr;
    if (!end) break;
    p = end;
  }
  pos_ = std::size_t(p - base);
  lineNo_ += 2 * n;
  return n;
}

int PlotStream::takePlainPairs(const bool (&codes)[47], PlainPair* out, int n) {
  const char* const base = buf_.data();
  const char* const e = base + end_;
  const char* p = base + pos_;
  int k = 0;
#if defined(PLOT_AVX512_LANES)
  if (gScanLanes == PlotScanLanes::Avx512 && n > 0 && quickPairEnd(p, e, codes) > 0) {
    PairWalk w{p, e, codes, out, n};
    walkAvx512<true>(w);
    p = w.p;
    k = int(w.n);
  }
#endif
  // Any other form (values parted by blanks, say, as other writers give them) one by one.
  for (; k < n && p < e; ++k) {
    unsigned c = 0;
    const char* q = pairCodeLine(p, c);
    double xy[2];
    const char* end = q && codes[c] ? plainReals(q, e, 2, xy) : nullptr;
    if (!end) break;
    out[k] = {int(c), xy[0], xy[1]};
    p = end;
  }
  pos_ = std::size_t(p - base);
  lineNo_ += 2 * k;
  return k;
}

bool PlotStream::readPlain(PlotRecord& rec) {
  if (pos_ >= end_) return false;
  const char* const base = buf_.data();
  const char* p = base + pos_;
  const char* const e = base + end_;
  // The most common record first: a move or draw, its code alone on its line, then a pair.
  unsigned pairCode = 0;
  if (const char* q = pairCodeLine(p, pairCode)) {
    const char* end = plainReals(q, e, 2, rec.reals.data());
    if (!end) return false;
    rec.code = int(pairCode);
    rec.given = 3;
    rec.nReals = 2;
    rec.nextGroup = 1;
    rec.lineNo = lineNo_ + 1;
    lineNo_ += 2;
    pos_ = std::size_t(end - base);
    return true;
  }
  long long code = 0;
  if (!(p = plainInt(skipBlanks(p), code))) return false;
  p = skipBlanks(p);
  if (*p == '\r') ++p;
  if (*p != '\n') return false;
  ++p;
  // Codes 10 and 16 and codes outside 1 to 46 take the general read.
  if (!isPlotCode(code) || code == PLTNEXT || code == PLTPOLYFILL) return false;
  const PlotLayout& lay = plotCodeLayout(int(code));
  int lines = 1;
  int slot = 0;
  std::uint32_t given = 0;
  for (int g = 0; g < lay.n; ++g) {
    const PlotGroup kind = lay.groups[std::size_t(g)];
    switch (kind) {
      case G::Pair:
      case G::Real:
      case G::Two:
      case G::Six: {
        const int n = realsOf(kind);
        if (!(p = plainReals(p, e, n, rec.reals.data() + slot))) return false;
        given |= ((1u << n) - 1) << slot;
        slot += n;
        break;
      }
      case G::Int: {
        if (!(p = plainInt(skipBlanks(p), rec.ints[std::size_t(rec.nInts)]))) return false;
        if (!(p = pastLine(p, e))) return false;
        ++rec.nInts;
        break;
      }
      case G::Text100:
      case G::Text32: {
        const char* end = pastLine(p, e);
        if (!end) return false;
        std::size_t len = std::size_t(end - 1 - p);
        if (len > 0 && p[len - 1] == '\r') --len;
        const int width = kind == G::Text100 ? 100 : 32;
        std::memset(rec.textBuf.data(), ' ', std::size_t(width));
        std::memcpy(rec.textBuf.data(), p, len < std::size_t(width) ? len : std::size_t(width));
        rec.textWidth = width;
        p = end;
        break;
      }
      default:  // the item tag line of code 46
        return false;
    }
    ++lines;
  }
  rec.code = int(code);
  rec.given = given;
  rec.nReals = slot;
  rec.nextGroup = lay.n;
  rec.lineNo = lineNo_ + 1;
  lineNo_ += lines;
  pos_ = std::size_t(p - base);
  return true;
}

namespace {

// Reads the code line (and follows code 10); leaves rec.code and rec.indirect.
PlotStatus readCode(PlotStream& in, PlotRecord& rec, bool first) {
  long long c = 0;
  PlotStatus st = in.readInt(c);
  if (st == PlotStatus::Truncated) return first ? PlotStatus::End : PlotStatus::Truncated;
  if (st != PlotStatus::Ok) return st;
  rec.code = c < -2147483647 ? -2147483647 : c > 2147483647 ? 2147483647 : int(c);
  if (!isPlotCode(rec.code)) return PlotStatus::BadCode;
  return PlotStatus::Ok;
}

// Reads groups from rec.nextGroup on (for code 16 the points from rec.points.size() on).
PlotStatus readGroups(PlotStream& in, PlotRecord& rec) {
  const PlotLayout& lay = plotCodeLayout(rec.code);
  while (rec.nextGroup < lay.n) {
    int g = rec.nextGroup;
    PlotGroup kind = lay.groups[std::size_t(g)];
    PlotStatus st = PlotStatus::Ok;
    // Slot of the group's first real: the reals of the groups before it.
    int slot = 0;
    for (int k = 0; k < g; ++k) slot += realsOf(lay.groups[std::size_t(k)]);
    switch (kind) {
      case G::Pair:
      case G::Real:
      case G::Two:
      case G::Six: {
        int n = realsOf(kind);
        std::uint32_t bits = 0;
        st = in.readReals(n, rec.reals.data() + slot, &bits, nullptr);
        rec.given |= bits << slot;
        rec.nReals = slot + n;
        break;
      }
      case G::Int:
        st = in.readInt(rec.ints[std::size_t(rec.nInts)]);
        ++rec.nInts;
        break;
      case G::IntLine:
        st = in.readIntLine(rec.ints[std::size_t(rec.nInts)]);
        ++rec.nInts;
        break;
      case G::Text100:
      case G::Text32:
        rec.textWidth = kind == G::Text100 ? 100 : 32;
        st = in.readText(rec.textBuf.data(), rec.textWidth);
        break;
      case G::Count: {
        if (rec.failedPoint < 0 && rec.nInts == 0) {
          long long n = 0;
          st = in.readInt(n);
          rec.ints[0] = n;
          rec.nInts = 1;
          if (st != PlotStatus::Ok) {
            rec.failedGroup = g;
            rec.failedPoint = -1;
            rec.nextGroup = g + 1;  // without a count there are no points to read
            return st;
          }
          rec.pointCount = n > 0 ? int(n > 0x7fffffff ? 0x7fffffff : n) : 0;
          // Grow with the points actually read: a huge count in a damaged file costs nothing.
          rec.points.reserve(std::size_t(rec.pointCount < 4096 ? rec.pointCount : 4096));
        }
        while (int(rec.points.size()) < rec.pointCount) {
          PlotPoint pt;
          double xy[2];
          st = in.readReals(2, xy, nullptr, nullptr);
          pt.x = xy[0];
          pt.y = xy[1];
          rec.points.push_back(pt);
          if (st != PlotStatus::Ok) {
            rec.failedGroup = g;
            rec.failedPoint = int(rec.points.size()) - 1;
            if (st == PlotStatus::Truncated) rec.nextGroup = g + 1;
            return st;
          }
        }
        break;
      }
      case G::Code:
        break;  // handled by readPlotRecord
    }
    rec.nextGroup = g + 1;
    if (st != PlotStatus::Ok) {
      rec.failedGroup = g;
      return st;
    }
  }
  return PlotStatus::Ok;
}

void reset(PlotRecord& rec) {
  rec.code = 0;
  rec.indirect = 0;
  rec.reals.fill(0);
  rec.nReals = 0;
  rec.given = 0;
  rec.ints.fill(0);
  rec.nInts = 0;
  rec.textWidth = 0;
  rec.points.clear();
  rec.failedGroup = -1;
  rec.failedPoint = -1;
  rec.nextGroup = 0;
  rec.pointCount = 0;
}

}  // namespace

PlotStatus readPlotRecord(PlotStream& in, PlotRecord& rec) {
  reset(rec);
  if (in.readPlain(rec)) return PlotStatus::Ok;
  rec.lineNo = in.lineNo() + 1;
  PlotStatus st = readCode(in, rec, true);
  while (st == PlotStatus::Ok && rec.code == 10) {
    ++rec.indirect;
    st = readCode(in, rec, false);
  }
  if (st != PlotStatus::Ok) return st;
  return readGroups(in, rec);
}

PlotStatus resumePlotRecord(PlotStream& in, PlotRecord& rec) {
  if (rec.code < 1 || rec.code > 46) return PlotStatus::Ok;
  const PlotLayout& lay = plotCodeLayout(rec.code);
  if (rec.failedGroup >= 0 && rec.failedGroup < lay.n &&
      lay.groups[std::size_t(rec.failedGroup)] == G::Count && rec.failedPoint >= 0 &&
      rec.nextGroup == rec.failedGroup) {
    // A point of code 16 could not be read: go on with the next point.
    rec.failedPoint = -1;
  }
  rec.failedGroup = -1;
  return readGroups(in, rec);
}

}  // namespace common
