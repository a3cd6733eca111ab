#include "common/numtext.h"

#include "kit/os.h"
#include "runtime/freefmt.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string_view>

namespace common {
namespace {

// Fw.d as a Fortran write makes it: right-justified, a leading zero only when there is room,
// a trailing point for d = 0. A value the field cannot show, too wide or not a finite number,
// gives asterisks of the field's width: a report never shows "NaN" or "Infinity" as a number.
std::string fixedF(double v, int w, int d) {
  if (!std::isfinite(v)) return std::string(std::size_t(w), '*');
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", d, v);
  std::string s = buf;
  if (d == 0) s += '.';
  if (int(s.size()) > w) {
    if (s.compare(0, 2, "0.") == 0) s.erase(0, 1);
    else if (s.compare(0, 3, "-0.") == 0) s.erase(1, 1);
  }
  if (int(s.size()) > w) return std::string(std::size_t(w), '*');
  return std::string(std::size_t(w) - s.size(), ' ') + s;
}

// Trailing "0" characters among the six decimals of the value written with F15.6.
int trailingZeros(double a) {
  std::string t = fixedF(a, 15, 6);
  int k = 0;
  for (int i = 14; i >= 9 && t[std::size_t(i)] == '0'; --i) ++k;
  return k;
}

// Decimals of (F10.n) for values below 1e7, by magnitude row and trailing zeros k.
int tableDecimals(double a, int k) {
  static constexpr int kRows[6][7] = {
      {6, 5, 4, 3, 3, 3, 3},  // below 1
      {5, 5, 4, 3, 2, 2, 2},  // 1 to below 10
      {4, 4, 4, 3, 2, 1, 1},  // 10 to below 100
      {3, 3, 3, 3, 2, 1, 0},  // 100 to below 10000
      {2, 2, 2, 2, 2, 1, 0},  // 10000 to below 100000
      {1, 1, 1, 1, 1, 1, 1},  // 100000 up to 1e7
  };
  int row = a < 1 ? 0 : a < 10 ? 1 : a < 100 ? 2 : a < 10000 ? 3 : a < 100000 ? 4 : 5;
  return kRows[row][k];
}

rt::Text<12> fFormat(int w, int d) {
  return rt::Text<12>("(F" + std::to_string(w) + "." + std::to_string(d) + ")");
}

constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int monthLength(int year, int month) {
  return month == 2 && IsLeapYear(year) ? 29 : kMonthDays[month - 1];
}
int yearLength(int year) { return IsLeapYear(year) ? 366 : 365; }

std::string two(int v) {  // I2.2
  if (v < 0 || v > 99) return "**";
  char b[3] = {char('0' + v / 10), char('0' + v % 10), 0};
  return b;
}

}  // namespace

bool TextToReal(std::string_view text, float& value) {
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  double v = 0;
  if (b == e || !rt::parseReal(text.substr(b, e - b), v)) return false;
  // A value beyond the single reals is no number of this kind (it would become an infinity).
  if (!(std::fabs(v) <= double(std::numeric_limits<float>::max()))) return false;
  value = float(v);
  return true;
}

rt::Text<12> rfmt(float value) {
  double a = std::fabs(double(value));
  if (a > 1e8) return "(E11.1)";
  if (a > 1e7) return "(E11.2)";
  if (a == 0) return "(F10.0)";
  return fFormat(10, tableDecimals(a, trailingZeros(a)));
}

rt::Text<12> rfmtdbl(double value) {
  double a = std::fabs(value);
  if (a > 1e8) return "(E10.3)";
  if (a == 0) return "(F10.0)";
  if (a == 1e8) return "(F15.1)";
  int k = trailingZeros(a);
  if (!(a >= 100000)) return fFormat(10, tableDecimals(a, k));
  // From 100000 on the width grows with the value.
  static constexpr int kWide[3][5][2] = {
      // k = 0..2, 3, 4, 5, 6 as (width, decimals)
      {{10, 2}, {10, 3}, {10, 2}, {10, 1}, {10, 0}},  // 1e5 to below 1e6
      {{10, 2}, {11, 3}, {10, 2}, {10, 1}, {10, 0}},  // 1e6 to below 1e7
      {{11, 2}, {12, 3}, {11, 2}, {10, 1}, {10, 0}},  // 1e7 to below 1e8
  };
  int row = a < 1e6 ? 0 : a < 1e7 ? 1 : 2;
  int col = k <= 2 ? 0 : k - 2;
  return fFormat(kWide[row][col][0], kWide[row][col][1]);
}

void rfmtdbl(rt::Text<12>& format, double value) { format = rfmtdbl(value); }

void CommaField(double value, int decimals, rt::Text<15>& text) {
  if (decimals < 0 || decimals > 6) return;
  const int d = decimals;
  std::string s = fixedF(value, 15, d);
  text = s;
  if (s[0] == '*') return;
  // First character of the integer part (1-based), skipping blanks and the sign.
  int i = 0;
  for (int j = 1; j <= 15 - d; ++j) {
    char ch = s[std::size_t(j - 1)];
    if (ch != ' ' && ch != '-') { i = j; break; }
  }
  const int n = (14 - d - i) / 3;
  const bool negative = s.find('-') != std::string::npos;
  if (i - n - (negative ? 1 : 0) <= 0) return;  // no room for the separators
  int p = 11 - d;
  for (int t = 0; t < n; ++t, p -= 4) {
    // Characters 2..p move one place left, "," goes to p.
    for (int j = 2; j <= p; ++j) s[std::size_t(j - 2)] = s[std::size_t(j - 1)];
    s[std::size_t(p - 1)] = ',';
  }
  text = s;
}

void FixedField(double value, int decimals, rt::Text<7>& text) {
  if (decimals < 0 || decimals > 6) return;
  std::string s = fixedF(value, 7, decimals);
  if (decimals < 6 && s[std::size_t(5 - decimals)] == ' ') s[std::size_t(5 - decimals)] = '0';
  text = s;
}

ClockReading ReadClock() {
  const kit::DateTime t = kit::now();
  return ClockReading{t.year, t.month, t.day, t.hour, t.minute, t.second, t.hundredths};
}

bool IsLeapYear(int year) { return year >= 1988 && year <= 2096 && year % 4 == 0; }

rt::Text<9> DateTextAt(const ClockReading& c) {
  std::string m = c.month >= 1 && c.month <= 12 ? std::string(kMonths.substr(std::size_t(c.month - 1) * 3, 3))
                                                 : std::string(3, '\0');
  return rt::Text<9>(two(c.day) + "-" + m + "-" + two(((c.year % 100) + 100) % 100));
}

rt::Text<8> TimeTextAt(const ClockReading& c) {
  int h = c.hour > 12 ? c.hour - 12 : c.hour;
  const char* marker = c.hour < 12 ? "AM" : "PM";
  std::string hour = h < 10 ? " " + std::to_string(h) : std::to_string(h);
  return rt::Text<8>(hour + ":" + two(c.minute) + " " + marker);
}

double DayNumberAt(const ClockReading& c) {
  double days = 0;
  for (int y = 1988; y < c.year; ++y) days += yearLength(y);
  for (int m = 1; m < c.month && m <= 12; ++m) days += monthLength(c.year, m);
  days += c.day - 1;
  return days + c.hour / 24.0 + c.minute / 1440.0 + c.second / 86400.0 + c.hundredths / 8640000.0;
}
void DayNow(double& day) { day = DayNumberAt(ReadClock()); }

void DayToDate(double& day, int& year, int& month, int& dayOfMonth, int& hour, int& minute) {
  if (day > 100000) {
    day = 1.0;
    return;
  }
  double total = 0;
  int y = 0;
  for (int t = 1988; t <= 2100; ++t) {
    if (total + yearLength(t) > day) { y = t; break; }
    total += yearLength(t);
  }
  if (y == 0) return;  // beyond the end of 2100
  double rest = day - total;
  double before = 0;
  int m = 0;
  for (int t = 1; t <= 12; ++t) {
    if (before + monthLength(y, t) > rest) { m = t; break; }
    before += monthLength(y, t);
  }
  year = y;
  if (m == 0) return;
  month = m;
  double offset = rest - before;
  double whole = std::floor(offset);
  dayOfMonth = int(whole) + 1;
  double f = offset - whole;
  // A time saved as hh:mm must read back as hh:mm, not one minute early through rounding.
  int h = int(24.0 * f + 1e-9);
  if (h > 23) h = 23;
  int mi = int((f - h / 24.0) * 1440.0 + 1e-6);
  if (mi < 0) mi = 0;
  if (mi > 59) mi = 59;
  hour = h;
  minute = mi;
}

rt::Text<15> DayText(double& day) {
  if (day == 0) return rt::Text<15>("No File Exists ");
  int year = 0, month = 0, dom = 0, hour = 0, minute = 0;
  DayToDate(day, year, month, dom, hour, minute);
  std::string m = month >= 1 && month <= 12 ? std::string(kMonths.substr(std::size_t(month - 1) * 3, 3))
                                             : std::string(3, '\0');
  return rt::Text<15>(two(dom) + "-" + m + "-" + two(year % 100) + " " + two(hour) + ":" + two(minute));
}

}  // namespace common
