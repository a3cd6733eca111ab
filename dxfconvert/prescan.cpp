#include "dxfconvert/prescan.h"

#include <string>

#include "dxfconvert/answers.h"
#include "dxfconvert/interp.h"
#include "dxfconvert/ui.h"

namespace dxfconvert {

namespace {

using common::PlotGroup;
using common::PlotRecord;
using common::PlotStatus;

constexpr const char* kUnknownCode = " Error in plot file \"PLTDATA.DAT\".";

// What a failed data group means to the scan.
enum class Failure { Quiet, Stop };

Failure classify(PlotStatus st, const PlotRecord& r) {
  const common::PlotLayout& lay = common::plotCodeLayout(r.code);
  PlotGroup g = r.failedGroup >= 0 && r.failedGroup < lay.n ? lay.groups[std::size_t(r.failedGroup)] : PlotGroup::Int;
  using enum common::PlotCode;
  switch (r.code) {
    case PLTELEV: case PLTADJUST: case PLTSECTNAME: case PLTITEM:
      return Failure::Quiet;  // the scan ends at these
    default:
      break;
  }
  // Cut-off or damaged geometry, polyfill counts and marker lines cannot be skipped safely.
  if (g == PlotGroup::Six || (g == PlotGroup::Count && r.failedPoint < 0)) return Failure::Stop;
  if ((r.code == common::PLTMARK || r.code == common::PLTCIRCLE) && r.failedGroup >= 1) return Failure::Stop;
  // A pair, pen, height, angle or text: cut off by the end of the file it is dropped quietly;
  // present but unreadable it is the readers' error.
  return st == PlotStatus::BadValue ? Failure::Stop : Failure::Quiet;
}

}  // namespace

void ScanPlotFile(common::PlotStream& in, PlotGeometryTable& table) {
  ConverterRun& run = gConverterRun;
  static PlotRecord r;
  int plot = 1;
  run.ScanSawXdata = false;
  run.ScanPlotCount = 1;
  for (;;) {
    // The moves and draws, most of the file, tell the scan nothing: they are only checked.
    in.skipPlainPairs();
    PlotStatus st = common::readPlotRecord(in, r);
    // A read that failed is no end of the file: nothing after it was seen.
    if (st != PlotStatus::Ok && in.readError() != 0) FailPlotRead(in, st == PlotStatus::End ? nullptr : &r, st);
    if (st == PlotStatus::End) break;
    if (st != PlotStatus::Ok && st != PlotStatus::BadCode && r.failedGroup < 0) {
      // The code line itself: the scan ends quietly, except after code 10, whose value must be
      // a code.
      if (r.indirect > 0) FailRun(kPlotInputError);
      break;
    }
    if (st == PlotStatus::BadCode) FailRun(kUnknownCode);
    const int c = r.code;
    if (c == common::PLTENDFILE || common::isReservedPlotCode(c)) break;
    if (c == common::PLTPOLYFILL && r.pointCount > kMaxPolyfill) {
      ShowDelvorMessage(kPolyfillWarning);
      gConverterRun.InputWarned = true;
    }
    if (st != PlotStatus::Ok) {
      if (classify(st, r) == Failure::Stop) FailRun(kPlotInputError);
      break;  // nothing is taken from the cut-off record; the next code read meets the end
    }
    using enum common::PlotCode;
    switch (c) {
      case PLTPEN: {
        long long p = r.ints[0];
        if (p < 1) p = 1;
        if (p > kPens) p = kPens;
        run.PenUsed[std::size_t(p)] = true;
        break;
      }
      case PLTENDPLOT:
        ++plot;
        break;
      case PLTSECTION:
        if (plot > kMaxPlots) {
          FailRun("ERROR: The plot file holds more than " + std::to_string(kMaxPlots) + " plots");
        }
        table.X1[std::size_t(plot)] = r.reals[0];
        table.Y1[std::size_t(plot)] = r.reals[1];
        table.Z1[std::size_t(plot)] = r.reals[2];
        table.X2[std::size_t(plot)] = r.reals[3];
        table.Y2[std::size_t(plot)] = r.reals[4];
        table.Z2[std::size_t(plot)] = r.reals[5];
        break;
      case PLTXDATA:
        run.ScanSawXdata = true;
        break;
      default:
        break;
    }
    run.ScanPlotCount = plot;
  }
  run.ScanPlotCount = plot;
}

}  // namespace dxfconvert
