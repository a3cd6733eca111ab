// DELVOR's answer file for the demo project: one set with the converter's defaults, converting
// the demo plot file "DEMOPLOT.PLT" to "DEMOPLOT.DXF" at the sheets' scale 1:1000 with the pen
// colours in the layer table.
#include <fstream>
#include <vector>

#include "demo/demo.h"
#include "dxfconvert/answers.h"

void demo::writeConverterAnswers(const std::string& folder) {
  dxfconvert::ConverterAnswerSet a;
  a.SetNumber = 1;  // record 1 names the set used last
  dxfconvert::DefaultAnswerSet(a);
  a.Title = "Demo plot to AutoCAD DXF";
  a.DxfFileName = "DEMOPLOT.DXF";
  a.PlotFileName = "DEMOPLOT.PLT";
  a.PenMode = 1;
  a.PlotScale = 1000;  // the sheets' 1:1000
  std::vector<std::uint8_t> rec(dxfconvert::kAnsRecl);
  dxfconvert::PackAnswerSet(a, rec.data());
  std::ofstream out(folder + "/DELVOR.ANS", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(rec.data()), std::streamsize(rec.size()));
  demo::closeWritten(out, "DELVOR.ANS");
}
