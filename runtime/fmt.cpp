/*
 * Formats values into text records and reads them back under Fortran-style format strings. A
 * format is parsed once into a flat list of Items, each group's Open and Close linked by index,
 * and cached by its text. walkFormat steps through that list, handling repeat counts, '/', ':' and
 * reversion, and calls back into a visitor. Writer is the output visitor: it edits each FmtArg
 * into a field at a column of the current record and returns every record made. Reader is the
 * input visitor: it cuts fixed-width fields from lines of a LineSource and stores them through the
 * Out targets.
 */
#include "runtime/fmt.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/freefmt.h"
#include "runtime/iostat.h"
#include "runtime/store.h"

namespace rt {
namespace {

// One parsed format element. rep repeats data items, groups and slashes; for P, X and the T items,
// w holds the scale factor or column count instead of a width, and d is the decimal digit count.
struct Item {
  enum Kind { I, F, E, G, A, L, X, Lit, Slash, T, TL, TR, BN, BZ, Colon, P, Open, Close } kind;
  int w = -1;   // -1: no width given
  int d = 0;
  int m = -1;   // Iw.m minimum digits; Ew.dEe exponent digits
  int rep = 1;
  int match = -1;  // Open: index of its Close; Close: index of its Open
  std::string lit;
  Item(Kind k) : kind(k) {}  // NOLINT
  bool data() const { return kind == I || kind == F || kind == E || kind == G || kind == A || kind == L; }
};

struct Compiled {
  std::vector<Item> items;  // items[0] is the outer Open, items.back() its Close
  int reversion = 0;        // where the format starts again when values remain
  // hasData records whether any data item exists; without one, reversion would never use a value,
  // so the walk stops at the outer close. ok false marks a format the parser rejected.
  bool hasData = false;
  bool ok = true;
};

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  // Builds the list in one pass with a stack of open group indices; index 0 is the outer group,
  // and the loop ends when its Close empties the stack, so any text after that close is never
  // looked at.
  Compiled run() {
    Compiled c;
    skipBlanks();
    if (!eat('(')) { c.ok = false; return c; }
    c.items.push_back({Item::Open});
    std::vector<int> stack{0};
    // Reversion goes back to the last group opened directly inside the outer parentheses, or to
    // the start if none: for "(I2,(F5.1),2(A3))" it restarts at the 2(A3) group.
    int lastTopOpen = -1;
    while (true) {
      skipBlanks();
      if (pos_ >= s_.size()) { c.ok = false; return c; }
      char ch = s_[pos_];
      // Commas carry no meaning beyond separating items, so "(I2 F3.0)" parses like "(I2,F3.0)".
      if (ch == ',') { ++pos_; continue; }
      if (ch == ')') {
        ++pos_;
        int open = stack.back();
        stack.pop_back();
        Item close{Item::Close};
        close.match = open;
        // The Close stores its Open's index so that the walk can jump back after the Open to
        // repeat the group.
        c.items[open].match = static_cast<int>(c.items.size());
        c.items.push_back(close);
        if (stack.empty()) break;
        continue;
      }
      if (ch == '\'' || ch == '"') {
        Item it{Item::Lit};
        if (!quoted(it.lit)) { c.ok = false; return c; }
        c.items.push_back(it);
        continue;
      }
      if (ch == '/') { ++pos_; c.items.push_back({Item::Slash}); continue; }
      if (ch == ':') { ++pos_; c.items.push_back({Item::Colon}); continue; }
      int sign = 1;
      // A sign matters only to P; before any other item it is read and dropped.
      if (ch == '-' || ch == '+') { sign = ch == '-' ? -1 : 1; ++pos_; }
      // count is -1 when no digits come before the letter; each item below turns that into its
      // default.
      int count = number();
      skipBlanks();
      if (pos_ >= s_.size()) { c.ok = false; return c; }
      ch = s_[pos_];
      if (ch == '(') {
        ++pos_;
        Item o{Item::Open};
        o.rep = count > 0 ? count : 1;
        if (stack.size() == 1) lastTopOpen = static_cast<int>(c.items.size());
        stack.push_back(static_cast<int>(c.items.size()));
        c.items.push_back(o);
        continue;
      }
      if (ch == '/') { ++pos_; Item it{Item::Slash}; it.rep = count > 0 ? count : 1; c.items.push_back(it); continue; }
      char up = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      ++pos_;
      if (up == 'P') {
        Item it{Item::P};
        // 2P gives w = 2, -2P gives -2, and a bare P gives 0.
        it.w = sign * (count < 0 ? 0 : count);
        c.items.push_back(it);
        continue;
      }
      if (up == 'X') { Item it{Item::X}; it.w = count > 0 ? count : 1; c.items.push_back(it); continue; }
      // nH takes the next n characters as they stand, blanks and commas included: "3HA,B" is the
      // text A,B.
      if (up == 'H') {  // nH Hollerith text
        Item it{Item::Lit};
        if (count <= 0 || pos_ + count > s_.size()) { c.ok = false; return c; }
        it.lit = std::string(s_.substr(pos_, count));
        pos_ += count;
        c.items.push_back(it);
        continue;
      }
      if (up == 'T') {
        Item it{Item::T};
        if (pos_ < s_.size() && (s_[pos_] == 'L' || s_[pos_] == 'l')) { it.kind = Item::TL; ++pos_; }
        else if (pos_ < s_.size() && (s_[pos_] == 'R' || s_[pos_] == 'r')) { it.kind = Item::TR; ++pos_; }
        // T, TL and TR need a column count; a missing one fails the parse.
        it.w = number();
        if (it.w < 0) { c.ok = false; return c; }
        c.items.push_back(it);
        continue;
      }
      if (up == 'B') {
        if (pos_ < s_.size()) {
          char n2 = static_cast<char>(std::toupper(static_cast<unsigned char>(s_[pos_])));
          if (n2 == 'N' || n2 == 'Z') { ++pos_; c.items.push_back({n2 == 'N' ? Item::BN : Item::BZ}); continue; }
        }
        c.ok = false;
        return c;
      }
      Item it{Item::I};
      switch (up) {
        case 'I': it.kind = Item::I; break;
        case 'F': it.kind = Item::F; break;
        // D is read as E, so it edits and reads the same way.
        case 'E': case 'D': it.kind = Item::E; break;
        case 'G': it.kind = Item::G; break;
        case 'A': it.kind = Item::A; break;
        case 'L': it.kind = Item::L; break;
        default: c.ok = false; return c;
      }
      it.rep = count > 0 ? count : 1;
      it.w = number();
      // Only A may omit its width; w then stays -1, which the Writer takes as the whole string and
      // the Reader as the target's length or the rest of the record.
      if (it.kind != Item::A && it.w < 0) { c.ok = false; return c; }
      if (pos_ < s_.size() && s_[pos_] == '.') {
        ++pos_;
        int v = number();
        if (v < 0) { c.ok = false; return c; }
        if (it.kind == Item::I) it.m = v; else it.d = v;
      }
      if (it.kind == Item::E && pos_ < s_.size() && (s_[pos_] == 'E' || s_[pos_] == 'e')) {
        ++pos_;
        // Ew.dEe: m takes e, the exponent digit count, or -1 when the E has no digits.
        it.m = number();
      }
      c.hasData = true;
      c.items.push_back(it);
    }
    c.reversion = lastTopOpen >= 0 ? lastTopOpen : 0;
    return c;
  }

 private:
  void skipBlanks() { while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_; }
  bool eat(char c) {
    if (pos_ < s_.size() && s_[pos_] == c) { ++pos_; return true; }
    return false;
  }
  int number() {
    skipBlanks();
    int v = -1;
    while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
      v = (v < 0 ? 0 : v) * 10 + (s_[pos_] - '0');
      ++pos_;
    }
    return v;
  }
  bool quoted(std::string& out) {
    char q = s_[pos_++];
    while (pos_ < s_.size()) {
      char c = s_[pos_++];
      if (c == q) {
        if (pos_ < s_.size() && s_[pos_] == q) { out += q; ++pos_; continue; }
        return true;
      }
      out += c;
    }
    return false;
  }
  std::string_view s_;
  std::size_t pos_ = 0;
};

// Parses each distinct format text once and keeps it for the program's life; unique_ptr keeps
// every Compiled at a fixed address while the map grows, so returned references stay valid. The
// static key string is reused so a lookup need not allocate once it is large enough.
const Compiled& compiled(std::string_view fmt) {
  static std::unordered_map<std::string, std::unique_ptr<Compiled>> cache;
  static std::string key;
  key.assign(fmt);
  auto it = cache.find(key);
  if (it != cache.end()) return *it->second;
  auto c = std::make_unique<Compiled>(Parser(fmt).run());
  const Compiled& ref = *c;
  cache.emplace(key, std::move(c));
  return ref;
}

// ---- number forms on output ----

void stars(std::string& out, int w) { out.append(static_cast<std::size_t>(w > 0 ? w : 1), '*'); }

// Right-justifies s in w columns; text too long fills the field with asterisks, and w of -1 or 0
// writes s at its own length.
void putField(std::string& out, std::string_view s, int w) {
  if (w < 0 || w == 0) { out += s; return; }
  if (static_cast<int>(s.size()) > w) { stars(out, w); return; }
  out.append(static_cast<std::size_t>(w) - s.size(), ' ');
  out += s;
}

void editI(std::string& out, long long v, int w, int m) {
  char buf[32];
  // The magnitude is computed unsigned, so negating the most negative long long does not overflow.
  unsigned long long u = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  auto r = std::to_chars(buf, buf + sizeof buf, u);
  std::string digits(buf, r.ptr);
  if (m == 0 && v == 0) digits.clear();
  if (m > 0 && static_cast<int>(digits.size()) < m) digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
  if (v < 0) digits.insert(0, 1, '-');
  if (w == 0) { out += digits; return; }
  putField(out, digits, w);
}

bool nonFinite(std::string& out, double x, int w) {
  if (std::isfinite(x)) return false;
  std::string_view t = std::isnan(x) ? "NaN" : (x < 0 ? "-Inf" : "Inf");
  if (w > 0 && static_cast<int>(t.size()) > w) stars(out, w); else putField(out, t, w);
  return true;
}

void editF(std::string& out, double x, int w, int d, int scale) {
  if (nonFinite(out, x, w)) return;
  // kP multiplies the value by 10^k before editing: 1P,F6.2 of 1.5 writes " 15.00".
  if (scale) x *= std::pow(10.0, scale);
  char buf[400];
  double ax = std::fabs(x);
  auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::fixed, d);
  if (r.ec != std::errc()) { stars(out, w); return; }
  std::string s(buf, r.ptr);
  // The point is always shown: F5.0 of 3 writes "   3.".
  if (d == 0) s += '.';
  bool neg = std::signbit(x);  // a negative value keeps its sign even when it rounds to zero
  std::string t = (neg ? "-" : "") + s;
  // When the field overflows, dropping the leading zero may make it fit: F4.3 of 0.5 turns "0.500"
  // into ".500".
  if (w > 0 && static_cast<int>(t.size()) > w && s.size() > 1 && s[0] == '0' && s[1] == '.') {
    t = (neg ? "-" : "") + s.substr(1);  // the leading zero is optional
  }
  if (w == 0) { out += t; return; }
  putField(out, t, w);
}

// Ew.d (with scale factor k): 0.ddddE+xx for k = 0.
void editE(std::string& out, double x, int w, int d, int e, int k) {
  if (nonFinite(out, x, w)) return;
  // sig is the significant digit count: d for k = 0, d+k for negative k, since leading zeros take
  // places, and d+1 for positive k. E10.3 of 1234.5 has sig 3, digits 123, exp10 3, and writes "
  // 0.123E+04".
  int sig = k > 0 ? d + 1 : d + k;
  if (sig <= 0 || (k > 0 && k > d + 1)) { stars(out, w); return; }
  std::string digits;
  int exp10 = 0;
  if (x == 0) {
    digits.assign(static_cast<std::size_t>(sig), '0');
    // Zero's exp10 only lets the mantissa be built the same way; its printed exponent is forced to
    // 0 below.
    exp10 = -1;  // 0.000E+00
  } else {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, sig - 1);
    std::string_view s(buf, r.ptr - buf);
    std::size_t ep = s.find('e');
    for (std::size_t i = 0; i < ep; ++i) if (s[i] != '.') digits += s[i];
    long long ev = 0;
    parseInt(s.substr(ep + 1), ev);
    exp10 = static_cast<int>(ev);
  }
  std::string mant;
  int expOut;
  if (k > 0) {
    mant = digits.substr(0, static_cast<std::size_t>(k)) + "." + digits.substr(static_cast<std::size_t>(k));
    // Positive k moves k digits before the point: E12.3 with 2P of 1234.0 has sig 4, digits 1234,
    // and writes "12.34E+02".
    expOut = x == 0 ? 0 : exp10 - k + 1;
  } else {
    mant = "0." + std::string(static_cast<std::size_t>(-k), '0') + digits;
    expOut = x == 0 ? 0 : exp10 + 1 - k;
  }
  int ae = expOut < 0 ? -expOut : expOut;
  char eb[16];
  std::string ex;
  // With Ee the exponent has exactly e digits or the field is stars; without it, up to 99 prints E
  // and two digits, 100 to 999 drops the E to fit three, and larger prints stars.
  if (e > 0) {
    auto r = std::to_chars(eb, eb + sizeof eb, ae);
    std::string ds(eb, r.ptr);
    if (static_cast<int>(ds.size()) > e) { stars(out, w); return; }
    ex = std::string("E") + (expOut < 0 ? "-" : "+") + std::string(static_cast<std::size_t>(e) - ds.size(), '0') + ds;
  } else if (ae <= 99) {
    ex = std::string("E") + (expOut < 0 ? "-" : "+") + (ae < 10 ? "0" : "") + std::to_string(ae);
  } else if (ae <= 999) {
    ex = std::string(expOut < 0 ? "-" : "+") + std::to_string(ae);
  } else {
    stars(out, w);
    return;
  }
  bool neg = x < 0;
  std::string t = (neg ? "-" : "") + mant + ex;
  if (w > 0 && static_cast<int>(t.size()) > w && mant.size() > 1 && mant[0] == '0' && mant[1] == '.') {
    t = (neg ? "-" : "") + mant.substr(1) + ex;
  }
  putField(out, t, w);
}

void editG(std::string& out, double x, int w, int d, int e, int k) {
  if (nonFinite(out, x, w)) return;
  double ax = std::fabs(x);
  // n is the count of trailing blanks that take the exponent's place: 4, or e+2 with Ee.
  int n = e > 0 ? e + 2 : 4;
  if (ax == 0) {
    // Zero goes through F with d-1 decimals: G10.3 of 0 gives "  0.00" and four blanks.
    editF(out, x, w - n, d > 0 ? d - 1 : 0, 0);
    out.append(static_cast<std::size_t>(n), ' ');
    return;
  }
  // G uses E outside 0.1 to 10^d, each bound lowered by half a unit in the last digit, so a value
  // that rounds across a bound is edited in the form it will print in.
  double lo = 0.1 - 0.5 * std::pow(10.0, -d - 1);
  double hi = std::pow(10.0, d) - 0.5;
  if (ax < lo || ax >= hi) { editE(out, x, w, d, e, k); return; }
  int N = 0;
  double lim = 0.1;
  // N counts the digits before the point, and F gets d-N decimals so d significant digits remain:
  // G10.3 of 12.34 gives N = 2, F6.1 "  12.3", and four blanks.
  while (N <= d && ax >= lim * 10 - 0.5 * std::pow(10.0, N - d)) { lim *= 10; ++N; }
  editF(out, x, w - n, d - N, 0);
  out.append(static_cast<std::size_t>(n), ' ');
}

// Walks a compiled format for the writer and the reader alike: groups with their repeat counts,
// format reversion at the outer close while values remain, ':' and '/'. The visitor `v` gives
//   more()        whether values remain,
//   nextRecord()  the start of the next record (kOk, or a status that ends the walk),
//   value(it)     one value through data item `it` (likewise),
//   control(it)   a position, scale or blank-mode item.
template <class Visitor>
int walkFormat(const Compiled& c, Visitor& v) {
  // The repeat counts left per group: on the stack for a format of a few items (most are), so
  // that a record read or written costs no allocation.
  constexpr std::size_t kFewItems = 32;
  std::array<int, kFewItems> few;
  std::vector<int> many;
  int* counts = few.data();
  if (c.items.size() > kFewItems) {
    many.assign(c.items.size(), 0);
    counts = many.data();
  } else {
    std::fill_n(counts, c.items.size(), 0);
  }
  int idx = 0;
  // The outer group runs once per pass; it repeats only through reversion, never through its
  // count.
  counts[0] = 1;
  for (;;) {
    const Item& it = c.items[static_cast<std::size_t>(idx)];
    // At the outer close with values left, a new record starts and the walk resumes at the
    // reversion group, reloading that group's count because its Open is skipped; a format with no
    // data items stops here instead of looping forever.
    if (it.kind == Item::Close && it.match == 0) {
      if (!v.more() || !c.hasData) return kOk;
      if (int st = v.nextRecord(); st != kOk) return st;
      idx = c.reversion;
      if (idx != 0) counts[static_cast<std::size_t>(idx)] = c.items[static_cast<std::size_t>(idx)].rep;
      ++idx;
      continue;
    }
    switch (it.kind) {
      case Item::Open:
        // Entering a group reloads its count, so a nested group repeats in full on each pass of
        // its parent.
        if (idx != 0) counts[static_cast<std::size_t>(idx)] = it.rep;
        break;
      case Item::Close:
        // The Close counts down and jumps back after its Open while passes remain, so 2(I3) runs
        // I3 twice.
        if (--counts[static_cast<std::size_t>(it.match)] > 0) { idx = it.match + 1; continue; }
        break;
      case Item::Slash:
        for (int r = 0; r < it.rep; ++r) if (int st = v.nextRecord(); st != kOk) return st;
        break;
      case Item::Colon: if (!v.more()) return kOk; break;
      default:
        if (!it.data()) {
          v.control(it);
          break;
        }
        for (int r = 0; r < it.rep; ++r) {
          // The walk ends at the first data item with no value left, after any literals and
          // controls before it; ':' can end it earlier.
          if (!v.more()) return kOk;
          if (int st = v.value(it); st != kOk) return st;
        }
        break;
    }
    ++idx;
  }
}

// Keeps the record being built in cur_ with a write column pos_, and moves finished records into
// recs_.
class Writer {
 public:
  Writer(const Compiled& c, std::span<const FmtArg> args) : c_(c), args_(args) {}

  std::vector<std::string> run() {
    // A rejected format yields the single record "***".
    if (!c_.ok) { recs_.push_back("***"); return recs_; }
    walkFormat(c_, *this);
    // The last record is always pushed, even when empty, so a format with no values still gives
    // one record.
    finish();
    return recs_;
  }

  // The walk's visitor.
  bool more() const { return argi_ < args_.size(); }
  int nextRecord() {
    newRecord();
    return kOk;
  }
  int value(const Item& it) {
    edit(it, args_[argi_++], scale_);
    return kOk;
  }
  void control(const Item& it) {
    switch (it.kind) {
      case Item::Lit: put(it.lit); break;
      // X and TR move the column without writing; blanks appear only when a later put lands beyond
      // the end.
      case Item::X: pos_ += static_cast<std::size_t>(it.w); break;
      // Tn counts from 1: T1 and T0 are both column 0.
      case Item::T: pos_ = it.w > 0 ? static_cast<std::size_t>(it.w - 1) : 0; break;
      case Item::TL: pos_ = pos_ > static_cast<std::size_t>(it.w) ? pos_ - static_cast<std::size_t>(it.w) : 0; break;
      case Item::TR: pos_ += static_cast<std::size_t>(it.w); break;
      case Item::P: scale_ = it.w; break;
      default: break;  // BN and BZ: input only
    }
  }

 private:
  // Pads with blanks up to pos_, then writes; after T or TL has moved back, the new text
  // overwrites what is there.
  void put(std::string_view s) {
    if (cur_.size() < pos_) cur_.append(pos_ - cur_.size(), ' ');
    if (pos_ == cur_.size()) cur_ += s;
    else {
      if (cur_.size() < pos_ + s.size()) cur_.resize(pos_ + s.size(), ' ');
      cur_.replace(pos_, s.size(), s);
    }
    pos_ += s.size();
  }
  void newRecord() {
    recs_.push_back(std::move(cur_));
    cur_.clear();
    pos_ = 0;
  }
  void finish() { newRecord(); }

  void edit(const Item& it, const FmtArg& a, int scale) {
    tmp_.clear();
    // Integers are widened to double for the real edits.
    double rv = a.kind == FmtArg::Int ? static_cast<double>(a.i) : a.r;
    switch (it.kind) {
      case Item::I:
        if (a.kind == FmtArg::Str) stars(tmp_, it.w);
        else editI(tmp_, a.kind == FmtArg::Int ? a.i : static_cast<long long>(a.r), it.w, it.m);
        break;
      case Item::F:
        if (a.kind == FmtArg::Str) stars(tmp_, it.w); else editF(tmp_, rv, it.w, it.d, scale);
        break;
      case Item::E:
        if (a.kind == FmtArg::Str) stars(tmp_, it.w); else editE(tmp_, rv, it.w, it.d, it.m, scale);
        break;
      case Item::G:
        if (a.kind == FmtArg::Str) putField(tmp_, a.s, it.w);
        else if (a.kind == FmtArg::Int) editI(tmp_, a.i, it.w, -1);
        else editG(tmp_, rv, it.w, it.d, it.m, scale);
        break;
      case Item::A:
        if (a.kind == FmtArg::Str) {
          // A with no width writes the whole string; Aw keeps the leftmost w characters of a
          // longer string and right-justifies a shorter one.
          if (it.w < 0) tmp_ += a.s;
          else if (static_cast<int>(a.s.size()) >= it.w) tmp_ += a.s.substr(0, static_cast<std::size_t>(it.w));
          else { tmp_.append(static_cast<std::size_t>(it.w) - a.s.size(), ' '); tmp_ += a.s; }
        } else {
          stars(tmp_, it.w < 0 ? 1 : it.w);
        }
        break;
      case Item::L: {
        // Text counts as true when it is not empty; T or F is written at the right of the field.
        bool b = a.kind == FmtArg::Int ? a.i != 0 : (a.kind == FmtArg::Real ? a.r != 0 : !a.s.empty());
        int w = it.w < 1 ? 1 : it.w;
        tmp_.append(static_cast<std::size_t>(w - 1), ' ');
        tmp_ += b ? 'T' : 'F';
        break;
      }
      default: break;
    }
    put(tmp_);
  }

  const Compiled& c_;
  std::span<const FmtArg> args_;
  std::vector<std::string> recs_;
  std::string cur_, tmp_;
  std::size_t pos_ = 0;
  std::size_t argi_ = 0;
  int scale_ = 0;
};

// ---- input ----

class Reader {
 public:
  // Keeps the current line in rec_ with a read column pos_ and fills outs_ in order.
  Reader(const Compiled& c, LineSource& src, std::span<const Out> outs) : c_(c), src_(src), outs_(outs) {}

  int run() {
    if (!c_.ok) return kBadFormat;
    // The first record is read before the walk, so even a format with no data items uses one line;
    // any failure of the source is reported as kEof.
    if (int st = fetch(); st != kOk) return st;
    return walkFormat(c_, *this);
  }

  // The walk's visitor.
  bool more() const { return outi_ < outs_.size(); }
  int nextRecord() { return fetch(); }
  int value(const Item& it) { return field(it, outs_[outi_++]); }
  void control(const Item& it) {
    switch (it.kind) {
      case Item::Lit: pos_ += it.lit.size(); break;
      case Item::X: case Item::TR: pos_ += static_cast<std::size_t>(it.w); break;
      case Item::T: pos_ = it.w > 0 ? static_cast<std::size_t>(it.w - 1) : 0; break;
      case Item::TL: pos_ = pos_ > static_cast<std::size_t>(it.w) ? pos_ - static_cast<std::size_t>(it.w) : 0; break;
      case Item::P: scale_ = it.w; break;
      case Item::BN: bz_ = false; break;
      case Item::BZ: bz_ = true; break;
      default: break;
    }
  }

 private:
  int fetch() {
    std::string_view l;
    int st = src_.nextLine(l);
    if (st != kOk) return kEof;
    rec_.assign(l);
    pos_ = 0;
    return kOk;
  }
  std::string_view take(std::size_t w) {
    std::size_t need = pos_ + w;
    // A short record is blank-padded to the field's end, so fields past the end of the line read
    // as blanks.
    if (rec_.size() < need) rec_.resize(need, ' ');
    std::string_view f(rec_.data() + pos_, w);
    pos_ = need;
    return f;
  }
  // Blanks are ignored (or zeros under BZ); returns the compacted number text.
  std::string_view number(std::string_view f) {
    // Under BZ, blanks after the first non-blank become zeros and leading ones still vanish: " 1
    // 2" reads as 102 under BZ and as 12 otherwise.
    num_.clear();
    bool seen = false;
    for (char c : f) {
      if (c == ' ' || c == '\t') {
        if (bz_ && seen) num_ += '0';
        continue;
      }
      seen = true;
      num_ += c;
    }
    return num_;
  }
  int field(const Item& it, const Out& o) {
    switch (it.kind) {
      case Item::I: {
        std::string_view t = number(take(static_cast<std::size_t>(it.w)));
        if (detail::isTextKind(o)) return kBadValue;
        // A blank field reads as 0.
        if (t.empty()) {
          detail::storeInt(o, 0);
          return kOk;
        }
        return detail::storeIntText(o, t) ? kOk : kBadValue;
      }
      case Item::F: case Item::E: case Item::G: {
        std::string_view t = number(take(static_cast<std::size_t>(it.w)));
        double v = 0;
        if (!t.empty()) {
          bool point = t.find('.') != std::string_view::npos;
          std::size_t ep = t.find_first_of("EeDdQq", 0);
          if (ep == std::string_view::npos) {
            // Without an exponent letter, a sign after the first character starts the exponent, so
            // "1.5+3" has its exponent at the plus sign.
            for (std::size_t i = 1; i < t.size(); ++i) if (t[i] == '+' || t[i] == '-') { ep = i; break; }
          }
          bool hasExp = ep != std::string_view::npos;
          if (!parseReal(t, v)) return kBadValue;
          if (!point) {
            // Implied decimals on the mantissa.
            double mant = 0;
            std::string_view m = t.substr(0, hasExp ? ep : t.size());
            if (!m.empty() && m != "+" && m != "-" && !parseReal(m, mant)) return kBadValue;
            double ex = 0;
            if (hasExp) {
              std::size_t s = (t[ep] == '+' || t[ep] == '-') ? ep : ep + 1;
              long long e = 0;
              if (!parseInt(t.substr(s), e)) return kBadValue;
              ex = static_cast<double>(e);
            }
            // Without a point, d decimals are implied: F5.2 reading "12345" gives 123.45, and
            // "123E1" gives 123 * 10^(1-2) = 12.3.
            v = mant * std::pow(10.0, ex - it.d);
          }
          // The scale factor applies only to input without an exponent: 1P with F5.1 reading
          // "12.5" gives 1.25.
          if (!hasExp && scale_) v *= std::pow(10.0, -scale_);
        }
        if (detail::isTextKind(o)) return kBadValue;
        detail::storeReal(o, v);
        return kOk;
      }
      case Item::A: {
        std::size_t n = o.kind == Out::Chars ? o.n : 0;
        std::size_t w = it.w >= 0 ? static_cast<std::size_t>(it.w)
                                  : (o.kind == Out::Chars ? n : (rec_.size() > pos_ ? rec_.size() - pos_ : 0));
        std::string_view f = take(w);
        // Aw wider than a Chars target keeps the rightmost n characters; A with no width reads
        // exactly n for a Chars target and the rest of the record otherwise.
        if (o.kind == Out::Chars && w > n) f = f.substr(w - n);  // the rightmost characters
        if (detail::isTextKind(o)) detail::storeText(o, f);
        else return kBadValue;
        return kOk;
      }
      case Item::L: {
        std::string_view f = take(static_cast<std::size_t>(it.w < 1 ? 1 : it.w));
        // Leading blanks and points are skipped, so ".T" and "  .FALSE." both read; an all-blank
        // field reads as false.
        std::size_t i = f.find_first_not_of(" .");
        bool v = false;
        if (i != std::string_view::npos) {
          char c = f[i];
          if (c == 'T' || c == 't') v = true;
          else if (c == 'F' || c == 'f') v = false;
          else return kBadValue;
        }
        // A Bool target gets the value directly; other targets get 1 or 0 through storeInt.
        if (o.kind == Out::Bool) *static_cast<bool*>(o.p) = v; else detail::storeInt(o, v ? 1 : 0);
        return kOk;
      }
      default: return kOk;
    }
  }

  const Compiled& c_;
  LineSource& src_;
  std::span<const Out> outs_;
  std::string rec_, num_;
  std::size_t pos_ = 0;
  std::size_t outi_ = 0;
  int scale_ = 0;
  bool bz_ = false;
};

// Serves one string as the only record; each later call returns an empty line with kOk, so a
// format that asks for more records reads blanks instead of reaching end of file.
class OneRecord final : public LineSource {
 public:
  explicit OneRecord(std::string_view r) : r_(r) {}
  int nextLine(std::string_view& line) override {
    line = first_ ? r_ : std::string_view();
    first_ = false;
    return kOk;  // further records read as blank
  }
 private:
  std::string_view r_;
  bool first_ = true;
};

}  // namespace

std::vector<std::string> formatRecords(std::string_view format, std::span<const FmtArg> args) {
  // Each call makes a new Writer over the cached parse, so no state is carried between calls.
  return Writer(compiled(format), args).run();
}
std::vector<std::string> formatRecords(std::string_view format, std::initializer_list<FmtArg> args) {
  return formatRecords(format, std::span<const FmtArg>(args.begin(), args.size()));
}
std::string format(std::string_view fmt, std::span<const FmtArg> args) {
  // Joins the records with newlines, with none after the last.
  std::vector<std::string> r = formatRecords(fmt, args);
  std::string out;
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (i) out += '\n';
    out += r[i];
  }
  return out;
}
std::string format(std::string_view fmt, std::initializer_list<FmtArg> args) {
  return format(fmt, std::span<const FmtArg>(args.begin(), args.size()));
}

int formatRead(LineSource& src, std::string_view format, std::span<const Out> outs) {
  return Reader(compiled(format), src, outs).run();
}
int formatRead(LineSource& src, std::string_view format, std::initializer_list<Out> outs) {
  return formatRead(src, format, std::span<const Out>(outs.begin(), outs.size()));
}
int formatReadText(std::string_view record, std::string_view format, std::initializer_list<Out> outs) {
  // The string is viewed, not copied, and must outlive the read.
  OneRecord src(record);
  return formatRead(src, format, outs);
}

}  // namespace rt
