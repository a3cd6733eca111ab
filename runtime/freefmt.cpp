/*
 * Parses and writes list-directed (free-format) values. parseReal checks the Fortran number shape
 * by hand, then passes a rebuilt C-style text to std::from_chars. readFree makes one FreeScan per
 * read, and the scanner pulls records from the LineSource as values run out. It splits tokens at
 * blanks, commas and slashes and expands r*value repeats. Each token is then converted according
 * to the kind of its Out target. writeFree builds one output line from FmtArg values.
 */
#include "runtime/freefmt.h"

#include <charconv>
#include <cstring>

#include "runtime/fmt.h"
#include "runtime/iostat.h"
#include "runtime/store.h"

namespace rt {

bool parseReal(std::string_view s, double& v) {
  if (s.empty()) return false;
  std::size_t i = 0;
  bool neg = false;
  // from_chars takes no plus sign, so the sign is stripped here and applied at the end; "-" alone
  // fails at the next check.
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    i = 1;
  }
  if (i >= s.size()) return false;
  // Validate the Fortran shape: digits [. digits] [exponent], with at least one digit in the
  // mantissa; the exponent letter may be E or D, or omitted before a signed exponent ("1.5+3").
  char buf[64];
  std::size_t n = 0, j = i, mant = 0;
  while (j < s.size() && s[j] >= '0' && s[j] <= '9') { ++mant; ++j; }
  if (j < s.size() && s[j] == '.') {
    ++j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') { ++mant; ++j; }
  }
  if (mant == 0) return false;
  std::size_t mantEnd = j;
  bool hasExp = false;
  std::size_t expStart = j;
  // Worked forms: "1D3" skips the letter and rebuilds "1e3"; "1.5+3" keeps expStart on the '+',
  // giving "1.5e+3" = 1500. Anything after the mantissa that is no exponent, such as "1.5x", is
  // refused.
  if (j < s.size()) {
    char c = s[j];
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D' || c == 'q' || c == 'Q') {
      ++j;
      expStart = j;
      hasExp = true;
    } else if (c == '+' || c == '-') {
      expStart = j;
      hasExp = true;
    } else {
      return false;
    }
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    std::size_t digits = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') { ++digits; ++j; }
    if (digits == 0 || j != s.size()) return false;
  }
  // The rebuilt text needs the mantissa, an 'e', the exponent and a terminator for strtod; when
  // that could reach the 64-byte buffer, a std::string is built instead.
  if (mantEnd - i + (s.size() - expStart) + 2 >= sizeof buf) {
    std::string t(s.substr(i, mantEnd - i));
    if (hasExp) t += 'e', t += s.substr(expStart);
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec == std::errc::invalid_argument) return false;
  } else {
    std::memcpy(buf, s.data() + i, mantEnd - i);
    n = mantEnd - i;
    if (hasExp) {
      buf[n++] = 'e';
      std::memcpy(buf + n, s.data() + expStart, s.size() - expStart);
      n += s.size() - expStart;
    }
    auto r = std::from_chars(buf, buf + n, v);
    if (r.ec == std::errc::invalid_argument) return false;
    if (r.ec == std::errc::result_out_of_range) {
      // Overflow or underflow: let strtod give inf or 0 as the stored programs' run time would.
      buf[n] = 0;
      v = std::strtod(buf, nullptr);
    }
  }
  if (neg) v = -v;
  return true;
}

namespace {

// '/' counts as a separator, so a token such as "5/" ends before the slash, and the next call then
// reports the slash.
bool isSep(char c) { return c == ' ' || c == ',' || c == '\t' || c == '/'; }

// Walks the values of one list-directed read across records.
class FreeScan {
 public:
  explicit FreeScan(LineSource& src) : src_(src) {}

  // Next value: returns kOk with the token (null = true for an empty value), kEof, or sets slash.
  int next(std::string_view& tok, bool& null, bool& quoted) {
    null = false;
    quoted = false;
    // Pending copies of an r*value: "3*7" gives 7 now and leaves repeatLeft_ at 2 for the next two
    // calls.
    if (repeatLeft_ > 0) {
      --repeatLeft_;
      tok = repeatTok_;
      null = repeatNull_;
      quoted = repeatQuoted_;
      return kOk;
    }
    for (;;) {
      if (!haveLine_) {
        int st = src_.nextLine(line_);
        if (st != kOk) return kEof;
        haveLine_ = true;
        pos_ = 0;
      }
      // Skip blanks; one comma ends a value (two in a row give a null value).
      while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
      if (pos_ >= line_.size()) {
        haveLine_ = false;
        afterValue_ = false;  // a line end separates like a blank
        continue;
      }
      char c = line_[pos_];
      // Example "1,,2": 1 sets afterValue_, the first comma only closes it, the second finds no
      // value before it and yields a null, then 2 follows. A comma first on a line is also a null,
      // since the line end clears afterValue_.
      if (c == ',') {
        ++pos_;
        if (!afterValue_) {
          null = true;
          tok = {};
          afterValue_ = false;
          return kOk;
        }
        afterValue_ = false;
        continue;
      }
      // The slash is not consumed; the flag stays set and the caller stops reading at once.
      if (c == '/') {
        slash_ = true;
        return kOk;
      }
      afterValue_ = true;
      if (c == '\'' || c == '"') {
        quoted = true;
        tok = readQuoted(c);
        return kOk;
      }
      std::size_t start = pos_;
      // The scan stops at '*' so that a leading count can be tested below.
      while (pos_ < line_.size() && !isSep(line_[pos_])) {
        if (line_[pos_] == '*' ) break;
        ++pos_;
      }
      if (pos_ < line_.size() && line_[pos_] == '*') {
        // r*value or r* (r nulls)
        long long r = 0;
        std::string_view count = line_.substr(start, pos_ - start);
        // Only a positive count makes a repeat; "0*5" or "a*b" fall through, and the whole text
        // with its star is read as one value.
        if (parseInt(count, r) && r > 0) {
          ++pos_;
          if (pos_ >= line_.size() || isSep(line_[pos_])) {
            repeatNull_ = true;
            repeatTok_ = {};
            repeatQuoted_ = false;
          } else if (line_[pos_] == '\'' || line_[pos_] == '"') {
            repeatQuoted_ = true;
            // The repeated text gets its own buffer because quotedBuf_ is refilled by any later
            // quoted value, while repeatTok_ must stay valid for every copy.
            quotedBuf2_ = readQuoted(line_[pos_]);
            repeatTok_ = quotedBuf2_;
            repeatNull_ = false;
          } else {
            std::size_t s2 = pos_;
            while (pos_ < line_.size() && !isSep(line_[pos_])) ++pos_;
            repeatTok_ = line_.substr(s2, pos_ - s2);
            repeatNull_ = false;
            repeatQuoted_ = false;
          }
          repeatLeft_ = r - 1;
          tok = repeatTok_;
          null = repeatNull_;
          quoted = repeatQuoted_;
          return kOk;
        }
        // Not a repeat count: the '*' belongs to the value.
        while (pos_ < line_.size() && !isSep(line_[pos_])) ++pos_;
      }
      tok = line_.substr(start, pos_ - start);
      return kOk;
    }
  }
  bool slash() const { return slash_; }

 private:
  // Starts just after the opening quote; a doubled quote ("it''s") stands for one quote. The
  // returned view points into quotedBuf_ and is valid until the next quoted read.
  std::string_view readQuoted(char q) {
    quotedBuf_.clear();
    ++pos_;
    for (;;) {
      while (pos_ < line_.size()) {
        char c = line_[pos_++];
        if (c == q) {
          if (pos_ < line_.size() && line_[pos_] == q) {
            quotedBuf_ += q;
            ++pos_;
            continue;
          }
          return quotedBuf_;
        }
        quotedBuf_ += c;
      }
      // A quoted text continues on the next record.
      std::string_view nl;
      // At end of file the text read so far becomes the value. The new record is copied because
      // the source's view is only valid until its next nextLine call.
      if (src_.nextLine(nl) != kOk) return quotedBuf_;
      lineCopy_ = std::string(nl);
      line_ = lineCopy_;
      pos_ = 0;
    }
  }

  LineSource& src_;
  std::string_view line_;
  std::string lineCopy_;
  std::size_t pos_ = 0;
  bool haveLine_ = false;
  // Set while a value was just read on this record, so that the next comma only ends it instead of
  // giving a null.
  bool afterValue_ = false;
  bool slash_ = false;
  long long repeatLeft_ = 0;
  std::string_view repeatTok_;
  bool repeatNull_ = false, repeatQuoted_ = false;
  std::string quotedBuf_, quotedBuf2_;
};

// Only the character after an optional leading dot counts: ".TRUE.", "T" and "tomorrow" all read
// as true.
bool parseLogical(std::string_view t, bool& v) {
  if (!t.empty() && t[0] == '.') t.remove_prefix(1);
  if (t.empty()) return false;
  char c = t[0];
  if (c == 'T' || c == 't') { v = true; return true; }
  if (c == 'F' || c == 'f') { v = false; return true; }
  return false;
}

}  // namespace

int readFree(LineSource& src, std::span<const Out> outs) {
  // A fresh scanner for each call: whatever is left of the last record used is dropped, and the
  // next read starts on a new record.
  FreeScan scan(src);
  bool first = true;
  for (const Out& o : outs) {
    std::string_view tok;
    bool null = false, quoted = false;
    int st = scan.next(tok, null, quoted);
    if (st == kEof) return first ? kEof : kEof;
    first = false;
    // A slash leaves this target and every later one unchanged, and counts as success.
    if (scan.slash()) return kOk;
    if (null) continue;
    // Text targets take the token quoted or bare; integer and real targets refuse a quoted token
    // with kBadValue.
    if (detail::isTextKind(o)) {
      detail::storeText(o, tok);
    } else if (o.kind == Out::Bool) {
      bool b;
      if (!parseLogical(tok, b)) return kBadValue;
      *static_cast<bool*>(o.p) = b;
    } else if (detail::isIntKind(o)) {
      if (quoted || !detail::storeIntText(o, tok)) return kBadValue;
    } else {
      double v;
      if (quoted || !parseReal(tok, v)) return kBadValue;
      detail::storeReal(o, v);
    }
  }
  return kOk;
}

int readFree(LineSource& src, std::initializer_list<Out> outs) {
  return readFree(src, std::span<const Out>(outs.begin(), outs.size()));
}

int readFreeText(std::string_view text, std::initializer_list<Out> outs) {
  // The text is copied into its own line source, so values asked for beyond it give kEof.
  StringLines src{std::string(text)};
  return readFree(src, outs);
}

std::string writeFree(std::initializer_list<FmtArg> args) {
  std::string out;
  char buf[64];
  for (const FmtArg& a : args) {
    // Every value, not only the first, gets a leading blank, so values come out separated by one
    // blank.
    out += ' ';
    switch (a.kind) {
      case FmtArg::Int: {
        auto r = std::to_chars(buf, buf + sizeof buf, a.i);
        out.append(buf, r.ptr);
        break;
      }
      case FmtArg::Real: {
        // A value flagged single is narrowed to float first, so the shortest form is that of the
        // float: 0.1 rather than 0.10000000149011612.
        auto r = a.single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(a.r))
                          : std::to_chars(buf, buf + sizeof buf, a.r);
        std::string_view t(buf, r.ptr - buf);
        out += t;
        // The shortest form of 3.0 is "3", so ".0" is appended to make it read as real. A text
        // with an exponent ("1e+20") or with "inf"/"nan" (the 'n') is left as it is.
        if (t.find_first_of(".eEn") == std::string_view::npos) out += ".0";
        break;
      }
      case FmtArg::Str: out += a.s; break;
    }
  }
  return out;
}

}  // namespace rt
