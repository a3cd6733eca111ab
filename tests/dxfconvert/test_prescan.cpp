// The pre-scan of a plot file: the pens it marks, the code-39 geometry it stores per plot, the
// plots it counts, where it ends, and the damaged files it refuses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dxfconvert/prescan.h"
#include "dxfconvert/ui.h"
#include "kit/record.h"

using namespace dxfconvert;

namespace {

// plots is the plot count the scan reports; xdata says whether a code-44 group was seen.
struct ScanCase {
  const char* name;
  std::string plot;
  std::vector<int> pens;        // pens marked, in order
  std::vector<double> x1;       // X1 of plots 1, 2, ...
  int plots;
  bool xdata;
  std::string message;          // "" when the scan ends without one
  bool fails;                   // the run ends
};

// A code-39 geometry group whose first value, X1, is x1 and whose other five values are zero.
std::string geo(int x1) { return "39\n" + std::to_string(x1) + ",0,0,0,0,0\n"; }

// A code-16 fill of 2049 pairs, enough to raise the polyfill-points warning without stopping the
// scan.
std::string bigFill() {
  std::string s = "16\n2049\n";
  for (int k = 0; k < 2049; ++k) s += std::to_string(k) + ",0\n";
  return s;
}

// Pens 0 and -3 mark pen 1 and pen 150 marks pen 99. Code 17 stops the scan before the pen after
// it, and code 10 starts a new plot.
std::vector<ScanCase> scanCases() {
  return {
      {"ThreePlotsFillThreeEntries", geo(10) + "6\n2\n7\n" + geo(20) + "7\n" + geo(30) + "9\n", {2}, {10, 20, 30}, 3,
       false, "", false},
      {"SecondGeometryOfAPlotWins", geo(10) + geo(11) + "9\n", {}, {11}, 1, false, "", false},
      {"ScaledAbsoluteCodesAreReadAsPairs", "21\n1,1\n22\n2,2\n23\n3,3\n6\n5\n9\n", {5}, {0}, 1, false, "", false},
      {"NoEndOfFileCodeEndsQuietly", "6\n4\n3\n1,1\n", {4}, {0}, 1, false, "", false},
      {"PenNumbersAreHeldToOneAndNinetyNine", "6\n0\n6\n150\n6\n-3\n9\n", {1, 99}, {0}, 1, false, "", false},
      {"CodeTenBeforeEndOfPlotCountsThePlot", "10\n7\n" + geo(20) + "10\n6\n8\n9\n", {8}, {0, 20}, 2, false, "", false},
      {"StopCodeEndsTheScanThere", "6\n1\n17\n6\n2\n" + geo(5) + "9\n", {1}, {0}, 1, false, "", false},
      {"CutOffPenMarksNoPen", "6\n", {}, {0}, 1, false, "", false},
      {"XdataIsNoted", "44\n0,0\n0\nTAG\n9\n", {}, {0}, 1, true, "", false},
      {"UnreadableElevationEndsTheScan", "41\nabc\n6\n3\n9\n", {}, {0}, 1, false, "", false},
      {"OversizedPolyfillWarnsAndGoesOn", bigFill() + "6\n6\n9\n", {6}, {0}, 1, false,
       "Warning: Maximum ACAD Polyfill points exceeded!", false},
      {"UnreadablePairStops", "1\nabc,1\n9\n", {}, {0}, 1, false, "ERROR in reading plot input file PLTDATA.DAT", true},
      {"UnknownCodeStops", "47\n9\n", {}, {0}, 1, false, " Error in plot file \"PLTDATA.DAT\".", true},
      {"CutGeometryStops", "39\n1,2,3\n", {}, {0}, 1, false, "ERROR in reading plot input file PLTDATA.DAT", true},
      {"UnreadableCodeAfterCodeTenStops", "10\nx\n9\n", {}, {0}, 1, false, "ERROR in reading plot input file PLTDATA.DAT",
       true},
  };
}

class PreScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(PreScan, LearnsPensGeometryAndPlots) {
  const ScanCase& c = GetParam();
  kit::record::reset();
  kit::record::setRootHidden(true);
  // A fresh run state, so pens, plot count and xdata flag come from this scan alone.
  gConverterRun = ConverterRun{};
  auto table = std::make_unique<PlotGeometryTable>();
  common::PlotStream in;
  in.openText(c.plot);
  bool failed = false;
  // A damaged file ends the run by throwing RunEnd after its message box.
  try {
    ScanPlotFile(in, *table);
  } catch (const RunEnd&) {
    failed = true;
  }
  EXPECT_EQ(failed, c.fails);
  std::string boxes;
  // Only message boxes are compared; other log lines are ignored.
  for (const auto& l : kit::record::log()) {
    if (l.rfind("box ", 0) == 0) boxes += l + "\n";
  }
  if (c.message.empty()) {
    EXPECT_EQ(boxes, "");
  } else {
    EXPECT_NE(boxes.find(c.message), std::string::npos) << boxes;
  }
  // After a failed scan only the message is checked.
  if (c.fails) return;
  std::vector<int> pens;
  for (int p = 1; p <= 99; ++p) {
    if (gConverterRun.PenUsed[std::size_t(p)]) pens.push_back(p);
  }
  EXPECT_EQ(pens, c.pens);
  // Plots are numbered from 1, so the k-th expected X1 sits at index k+1.
  for (std::size_t k = 0; k < c.x1.size(); ++k) EXPECT_EQ(table->X1[k + 1], c.x1[k]) << "plot " << k + 1;
  EXPECT_EQ(gConverterRun.ScanPlotCount, c.plots);
  EXPECT_EQ(gConverterRun.ScanSawXdata, c.xdata);
}

// Each case's name becomes its test's suffix.
INSTANTIATE_TEST_SUITE_P(Files, PreScan, ::testing::ValuesIn(scanCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
