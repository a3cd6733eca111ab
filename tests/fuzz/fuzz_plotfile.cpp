// The plot file: the record reader over every code, then the converter's pre-scan and
// interpretation of the whole file into DXF text held in memory.
#include "common/plotrecord.h"
#include "dxfconvert/answers.h"
#include "dxfconvert/dxfout.h"
#include "dxfconvert/interp.h"
#include "dxfconvert/prescan.h"
#include "dxfconvert/state.h"
#include "dxfconvert/ui.h"
#include "fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dxfconvert;
  fuzzing::begin();
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    common::PlotStream in;
    in.openText(text);
    common::PlotRecord r;
    for (int n = 0; n < 100000; ++n) {
      common::PlotStatus st = common::readPlotRecord(in, r);
      if (st == common::PlotStatus::End || st == common::PlotStatus::Truncated) break;
      if (st == common::PlotStatus::BadValue) common::resumePlotRecord(in, r);
    }
  }
  gConverterRun = ConverterRun{};
  gConverterAnswerSet = ConverterAnswerSet{};
  DefaultAnswerSet(gConverterAnswerSet);
  gPlotState = PlotState{};
  gPlotGeometryTable = PlotGeometryTable{};
  try {
    common::PlotStream in;
    in.openText(text);
    ScanPlotFile(in, gPlotGeometryTable);
    in.rewind();
    SetupRunGeometry();
    DxfFile out;
    for (int plot = 1; plot <= 50; ++plot) {
      ResetPlotState();
      SetupPlotGeometry(gConverterRun.PlotNumber);
      out.openMemory();
      if (InterpretPlot(in, out) != PlotEnd::EndOfPlot) break;
      out.close();
      ++gConverterRun.PlotNumber;
    }
  } catch (const RunEnd&) {
    // a damaged file ends the run after its message
  }
  fuzzing::end();
  return 0;
}
