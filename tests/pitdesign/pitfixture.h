// Shared fixture of the pit-design tests: a fresh folder and global blocks (datatest), a clean
// expansion request and slope template, the beep switched on, and the boxes shown so far.
#pragma once
#include <string>
#include <vector>

#include "kit/window.h"
#include "pitdesign/expandrequest.h"
#include "pitdesign/sloperun.h"
#include "tests/common/datatest.h"

namespace pittest {

class PitTest : public datatest::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    pitdesign::gExpandRequest = pitdesign::ExpandRequest{};
    pitdesign::gSlopeTemplateGrid = pitdesign::SlopeTemplateGrid{};
    kit::beep("ON");
  }
  void TearDown() override {
    pitdesign::CloseSlopeTemplate();
    DataTest::TearDown();
  }
  // The message boxes of the log, "box TITLE | TEXT | ANSWER".
  static std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (const auto& l : kit::record::log())
      if (l.rfind("box ", 0) == 0) out.push_back(l);
    return out;
  }
};

}  // namespace pittest
