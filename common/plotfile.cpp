/*
 * Writes plot files. PLTOPEN replaces the .SCL and .PLT pair, writes the window limits to the .SCL
 * file and opens the .PLT file on a unit with a section header and starting pen and height
 * records. It stores that unit in gPlotWriterState, which every later writer without a unit
 * argument uses. Each record is a code line followed by value lines, with numbers in a compact
 * text of at most 15 characters. The line and rectangle writers clip to the window held in the
 * state and then add its offset; the text writer places the text from the justification, angle and
 * height, and widens the text extent. MapSelected tests the current map record against
 * gMapSelection.
 */
#include "common/plotfile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/clip.h"
#include "common/mapcatalog.h"
#include "kit/msgbox.h"
#include "kit/os.h"
#include "kit/window.h"
#include "runtime/freefmt.h"
#include "runtime/paths.h"
#include "runtime/units.h"

namespace common {

namespace {

// Each character advances 6/7 of the text height; half of that is used to centre a text.
constexpr float kCharAdvance = 0.85714287f;  // 6/7 of the height
constexpr float kHalfAdvance = 0.42857143f;
constexpr float kDegToRad = 0.017453292f;

// Exponent form in at most 15 characters, mantissa zeros dropped ("1.5E+12", "-2.E+20").
std::string exponentForm(double v, int maxDigits) {
  char buf[48];
  // Precision drops from maxDigits until the text fits: 1.5e12 at 8 digits is "1.50000000E+12",
  // which becomes "1.5E+12".
  for (int prec = maxDigits; prec >= 0; --prec) {
    std::snprintf(buf, sizeof buf, "%.*E", prec, v);
    std::string s(buf);
    std::size_t e = s.find('E');
    std::size_t m = e;
    while (m > 0 && s[m - 1] == '0') --m;  // zeros before the exponent; the point stays
    s.erase(m, e - m);
    if (s.size() <= 15) return s;
  }
  return std::string(15, '*');  // cannot happen for finite values
}

// The writer's number form of a value, without the padding to 15 characters.
std::string numberForm(double v, int expDigits) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  if (v == 0) return "0.";
  double mag = std::fabs(v);
  // Decimals by magnitude: 2 from 1e7, 3 from 1e4, 4 from 10, otherwise 6. For example, 1e13 with
  // 2 decimals needs 17 characters and goes to exponent form as "1.E+13".
  int d = mag >= 1e7 ? 2 : mag >= 1e4 ? 3 : mag >= 10 ? 4 : 6;
  char buf[400];
  int n = std::snprintf(buf, sizeof buf, "%.*f", d, v);
  // A value whose fixed-point field would overflow 15 characters is written in exponent form,
  // so that readers still get the value (asterisks would be unreadable).
  if (n < 0 || n > 15) return exponentForm(v, expDigits);
  std::string s(buf, std::size_t(n));
  while (!s.empty() && s.back() == '0') s.pop_back();
  return s;
}

void writeText(int unit, std::string_view line) { rt::writeLine(unit, line); }

// One "x,y" line with both numbers trimmed.
std::string pairLine(float x, float y) {
  return std::string(PLTRFMT(x).trimmed()) + "," + std::string(PLTRFMT(y).trimmed());
}

}  // namespace

rt::Text<15> PLTRFMT(float value) { return rt::Text<15>(numberForm(double(value), 8)); }
rt::Text<15> PLTDFMT(double value) { return rt::Text<15>(numberForm(value, 8)); }

rt::Text<12> PLTITXT(int value) { return rt::Text<12>(std::to_string(value)); }

void PLTWINT(int unit, int value) { writeText(unit, PLTITXT(value).trimmed()); }
void PLTWREAL(int unit, float value) { writeText(unit, PLTRFMT(value).trimmed()); }
void PLTWXY(int unit, float x, float y) { writeText(unit, pairLine(x, y)); }

void PLTWSIX(int unit, const float v[6]) {
  std::string line;
  for (int k = 0; k < 6; ++k) {
    if (k) line += ',';
    line += PLTRFMT(v[k]).trimmed();
  }
  writeText(unit, line);
}

void PLTWSIXD(int unit, const double v[6]) {
  std::string line;
  for (int k = 0; k < 6; ++k) {
    if (k) line += ',';
    line += PLTDFMT(v[k]).trimmed();
  }
  writeText(unit, line);
}

int WriteScaleFile(int unit, std::string_view path, float xmin, float xmax, float ymin,
                   float ymax) {
  int st = rt::openUnit(unit, path, rt::FileStatus::Unknown);
  if (st != rt::kOk) return st;
  // One free-format line of the four limits. A write error is returned in preference to a close
  // error.
  st = rt::writeLine(unit, rt::writeFree({xmin, xmax, ymin, ymax}));
  int cst = rt::closeUnit(unit);
  return st != rt::kOk ? st : cst;
}

int PLTOPEN(int unit, std::string_view root, const float geometry[6]) {
  PlotWriterState& s = gPlotWriterState;
  // Extents start inverted, so the first PLTEXTEND sets all four.
  s.ExtXMin = 1e30f;
  s.ExtXMax = -1e30f;
  s.ExtYMin = 1e30f;
  s.ExtYMax = -1e30f;
  std::string stem(rt::trimRight(root));
  std::string scl = stem + ".SCL";
  std::string plt = stem + ".PLT";
  // Replace both files, also when an older copy differs in the case of its name.
  for (const std::string& p : {scl, plt}) {
    // resolveExisting finds a file whose name differs only in case, so the old copy is the one
    // deleted.
    std::string existing = rt::resolveExisting(p);
    if (rt::pathExists(existing)) kit::deleteFile(existing);
  }
  // Uses the window limits already in the state, so they must be set before PLTOPEN; this call's
  // status is not checked.
  WriteScaleFile(unit, scl, s.WinXMin, s.WinXMax, s.WinYMin, s.WinYMax);
  int st = rt::openUnit(unit, plt, rt::FileStatus::Unknown);
  // These records are written even when the open failed; the returned status is that of the .PLT
  // open.
  PLTWINT(unit, PLTSECTION);
  PLTWSIX(unit, geometry);
  // The state matches the records just written, so PLTWPENC(1) and PLTWHGT(1.0) that follow write
  // nothing.
  s.Pen = 1;
  s.Height = 1.0f;
  writeText(unit, "6");
  writeText(unit, "1");
  writeText(unit, "8");
  writeText(unit, "1.");
  s.Unit = unit;
  return st;
}

void PLTWSECT(int unit, const float geometry[6]) {
  PLTWINT(unit, PLTSECTION);
  PLTWSIX(unit, geometry);
}

void PLTWPEN(int pen) {
  // Always writes; PLTWPENC writes only when the pen changes.
  PLTWINT(gPlotWriterState.Unit, PLTPEN);
  PLTWINT(gPlotWriterState.Unit, pen);
  gPlotWriterState.Pen = pen;
}

void PLTWPENC(int pen) {
  if (pen != gPlotWriterState.Pen) PLTWPEN(pen);
}

void PLTWHGT(float height) {
  // Exact comparison: a height that differs in any bit is written.
  if (std::memcmp(&height, &gPlotWriterState.Height, sizeof height) == 0) return;
  PLTWINT(gPlotWriterState.Unit, PLTHEIGHT);
  PLTWREAL(gPlotWriterState.Unit, height);
  gPlotWriterState.Height = height;
}

void PLTWELEV(float elevation) {
  PLTWINT(gPlotWriterState.Unit, PLTELEV);
  PLTWREAL(gPlotWriterState.Unit, elevation);
}

// Writes to the given unit, not to the state's unit.
void PLTW40(int unit) { PLTWINT(unit, PLTGRIDS); }

void PLTANGLE(float angle) { gPlotWriterState.PlotTextAngle = angle; }

void PLTJUST(int horizontal, int vertical) {
  gPlotWriterState.HorJust = horizontal;
  // Vertical 1 or 2 is stored as 1, 3 as 2 and anything else as 3. PLTWTEXT moves the point down a
  // full height for 1, half a height for 2 and not at all for 3.
  gPlotWriterState.VertJust = (vertical == 1 || vertical == 2) ? 1 : vertical == 3 ? 2 : 3;
}

void PLTWLINE(int n, const float* x, const float* y) {
  if (n < 2) return;
  PlotWriterState& s = gPlotWriterState;
  // The unreachable start values force a move before the first drawn segment.
  float lastX = -9e20f, lastY = -9e20f;
  for (int i = 0; i + 1 < n; ++i) {
    float xa = x[i], ya = y[i], xb = x[i + 1], yb = y[i + 1];
    if (!ClipSeg(xa, ya, xb, yb, s.WinXMin, s.WinXMax, s.WinYMin, s.WinYMax)) continue;
    // A move is written only when the clipped start differs from the end of the last drawn
    // segment, so a connected run becomes one move and then draws. Clipping uses unshifted
    // coordinates, and the offset is added afterwards.
    if (xa != lastX || ya != lastY) {
      PLTWINT(s.Unit, PLTMOVE);
      PLTWXY(s.Unit, xa + s.OffsetX, ya + s.OffsetY);
    }
    PLTWINT(s.Unit, PLTDRAW);
    PLTWXY(s.Unit, xb + s.OffsetX, yb + s.OffsetY);
    lastX = xb;
    lastY = yb;
  }
}

void QVRECTA(const float x[2], const float y[2], float width) {
  PlotWriterState& s = gPlotWriterState;
  float xa = x[0], ya = y[0], xb = x[1], yb = y[1];
  if (!ClipSeg(xa, ya, xb, yb, s.WinXMin, s.WinXMax, s.WinYMin, s.WinYMax)) return;
  // The half-width is a little over half: a horizontal run from (2,5) to (8,5) with width 1 gives
  // corners (2,4.499) and (8,5.501) before the offset.
  float h = width * 0.501f;
  // A diagonal segment shows a message, closes all units and stops the program.
  if (xa != xb && ya != yb) {
    kit::messageBox(kit::BoxOk, kit::IconInformation, " Bad X/Y pair in QVRECTA ", "Velkrin Error",
                    1);
    rt::closeAllUnits();
    kit::stop(1);
  }
  PLTWINT(s.Unit, PLTRECT);
  if (xa != xb) {  // horizontal
    PLTWXY(s.Unit, std::fmin(xa, xb) + s.OffsetX, ya + s.OffsetY - h);
    PLTWXY(s.Unit, std::fmax(xa, xb) + s.OffsetX, ya + s.OffsetY + h);
  } else {  // vertical, or a single point
    PLTWXY(s.Unit, xa + s.OffsetX - h, std::fmin(ya, yb) + s.OffsetY);
    PLTWXY(s.Unit, xa + s.OffsetX + h, std::fmax(ya, yb) + s.OffsetY);
  }
}

void PLTWTEXT(float x, float y, std::string_view text) {
  PlotWriterState& s = gPlotWriterState;
  s.TextBuffer = text;
  // n counts up to 80 characters without trailing blanks. A blank text writes nothing, but
  // TextBuffer is still replaced.
  std::size_t n = rt::lenTrim(text.substr(0, text.size() < 80 ? text.size() : 80));
  if (n == 0) return;
  float a = s.PlotTextAngle;
  float ca = std::cos(a * kDegToRad), sa = std::sin(a * kDegToRad);
  float downX = sa, downY = -ca;
  float hgt = s.Height;
  float fn = float(n);
  float px = x, py = y;
  // HorJust 1 keeps the point, 2 moves it back half the text length and any other value the full
  // length. For example, 10 characters at height 2 with HorJust 2 move it back 0.42857*10*2, which
  // is about 8.57.
  if (s.HorJust == 2) {
    px -= kHalfAdvance * fn * hgt * ca;
    py -= kHalfAdvance * fn * hgt * sa;
  } else if (s.HorJust != 1) {
    px -= kCharAdvance * fn * hgt * ca;
    py -= kCharAdvance * fn * hgt * sa;
  }
  if (s.VertJust == 2) {
    px += 0.5f * hgt * downX;
    py += 0.5f * hgt * downY;
  } else if (s.VertJust != 3) {
    px += hgt * downX;
    py += hgt * downY;
  }
  float wx = px + s.OffsetX, wy = py + s.OffsetY;
  PLTWINT(s.Unit, PLTTEXT);
  PLTWXY(s.Unit, wx, wy);
  // The angle is written as an azimuth, 90 minus the text angle.
  PLTWREAL(s.Unit, 90.0f - a);
  writeText(s.Unit, text.substr(0, n));
  PLTTBOX(hgt, 90.0f - a, int(n), wx, wy, kCharAdvance);
}

void PLTTBOX(float height, float azimuth, int nchar, float x, float y, float widthFactor) {
  // Text direction d from the azimuth (clockwise from +Y); up u is d turned left.
  float r = azimuth * kDegToRad;
  float dx = std::sin(r), dy = std::cos(r);
  float ux = -dy, uy = dx;
  // At azimuth 90 the direction is (1,0) and up is (0,1). With height 2 and 5 characters at 6/7,
  // len is about 8.57, and the corners added are (x,y+2), (x+8.57,y) and (x+8.57,y+2); the point
  // itself is not added.
  float len = float(nchar) * widthFactor * height;
  PLTEXTEND(x + height * ux, y + height * uy);
  PLTEXTEND(x + len * dx, y + len * dy);
  PLTEXTEND(x + len * dx + height * ux, y + len * dy + height * uy);
}

void PLTEXTEND(float x, float y) {
  PlotWriterState& s = gPlotWriterState;
  s.ExtXMin = std::fmin(s.ExtXMin, x);
  s.ExtYMin = std::fmin(s.ExtYMin, y);
  s.ExtXMax = std::fmax(s.ExtXMax, x);
  s.ExtYMax = std::fmax(s.ExtYMax, y);
}

bool MapSelected(int unit) {
  const MapRecordBuffer& map = gMapRecordBuffer;
  int mode = gMapSelection.Mode;
  // Modes 1 to 8 test the matching flag character of the map record for '+'.
  if (mode >= 1 && mode <= 8) return map.MapFlags[std::size_t(mode - 1)] == '+';
  if (mode == -1) {
    // Only the first 12 characters of the selection name are compared with the map title.
    rt::Text<64> name(gMapSelection.Name.view().substr(0, 12));
    return map.MapTitle == name;
  }
  if (mode == -2) {
    // Mode -2 rereads the unit from its start and compares the first 12 characters of each line. A
    // failed rewind or no matching line gives false, and so does any other mode.
    if (rt::rewindUnit(unit) != rt::kOk) return false;
    std::string line;
    while (rt::readLine(unit, line) == rt::kOk) {
      rt::Text<64> name(std::string_view(line).substr(0, 12));
      if (map.MapTitle == name) return true;
    }
    return false;
  }
  return false;
}

}  // namespace common
