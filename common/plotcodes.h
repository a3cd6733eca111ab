// The plot codes of the plot file format, named once for the writer and the three readers
// (TILK's background plot, MIRRANE's interpreter, DELVOR's pre-scan and conversion).
//
// Each reader decides what a code does; the predicates here name the sets the readers share.
#pragma once

namespace common {

enum PlotCode : int {
  PLTDRAW = 1,
  PLTSAME = 2,
  PLTMOVE = 3,
  PLTTEXT = 4,
  PLTMARK = 5,
  PLTPEN = 6,
  PLTENDPLOT = 7,
  PLTHEIGHT = 8,
  PLTENDFILE = 9,
  PLTNEXT = 10,
  PLTRDRAW = 11,
  PLTRSAME = 12,
  PLTRMOVE = 13,
  PLTRTEXT = 14,
  PLTRECT = 15,
  PLTPOLYFILL = 16,
  PLTSTOP = 17,  // also 18-20, 24-27, 29, 30: reserved, see isReservedPlotCode
  PLTSDRAW = 21,
  PLTSSAME = 22,
  PLTSMOVE = 23,
  PLTSHEIGHT = 28,
  PLTSRDRAW = 31,
  PLTSRSAME = 32,
  PLTSRMOVE = 33,
  PLTSRTEXT = 34,
  PLTLEGEND = 35,     // group markers 35-38: legend, frame, title block, scale bar
  PLTFRAME = 36,
  PLTTITLEBLOCK = 37,
  PLTSCALEBAR = 38,
  PLTSECTION = 39,
  PLTGRIDS = 40,      // marker without data
  PLTELEV = 41,
  PLTADJUST = 42,
  PLTCIRCLE = 43,
  PLTXDATA = 44,
  PLTSECTNAME = 45,
  PLTITEM = 46,
};
constexpr int kMinPlotCode = PLTDRAW, kMaxPlotCode = PLTITEM;

// A code of the format at all; any other value is an error in every reader.
constexpr bool isPlotCode(long long code) { return code >= kMinPlotCode && code <= kMaxPlotCode; }

// The reserved codes 17-20, 24-27, 29 and 30: TILK, MIRRANE and DELVOR's pre-scan stop reading
// the file at them; DELVOR's conversion rejects them with its bad-code message.
constexpr bool isReservedPlotCode(int code) {
  return (code >= PLTSTOP && code <= 20) || (code >= 24 && code <= 27) || code == 29 || code == 30;
}

// The scaled absolute points 21-23: TILK and MIRRANE scale them by their plot scale and the
// pre-scan reads them as pairs, while DELVOR's conversion has no reading of them and rejects
// them as it rejects the reserved codes.
constexpr bool isScaledPointCode(int code) { return code >= PLTSDRAW && code <= PLTSMOVE; }

}  // namespace common
