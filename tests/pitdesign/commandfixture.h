// Shared set-up of the pit design command tests: the editing fixture's map in pit mode with the
// pit design commands installed, no pit hooks of an earlier case and no design sets, the beep
// switched on. The report commands (RESERVE, VOLUME) add a fresh grid and a metric project of
// benches of 15 from 1100 (each test sets their number), and close the grid after each case.
#pragma once
#include <initializer_list>

#include "common/projectctl.h"
#include "editing/edit_fixture.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/designsets.h"
#include "editor/seams.h"
#include "kit/window.h"
#include "pitdesign/install.h"
#include "pitdesign/topogrid.h"
#include "tests/pitdesign/pitfixture.h"

namespace pittest {

class PitCommandTest : public edittest::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    editor::gPitHooks = editor::PitHooks{};
    editor::gDesignSets = editor::DesignSets{};
    pitdesign::InstallPitDesign();
    editor::gCommandState.PitMode = true;
    kit::beep("ON");
  }
};

class ReportCommandTest : public PitCommandTest {
 protected:
  void SetUp() override {
    PitCommandTest::SetUp();
    pitdesign::gGridParams = pitdesign::GridParams{};
    auto& p = common::gProjectParams;
    p.ProjZ0 = 1100;
    p.ProjDZ = 15;
    p.ProjUnits = "METERS";
  }
  void TearDown() override {
    int mode = 0;
    pitdesign::CloseTopo(mode);
    PitCommandTest::TearDown();
  }
  static void pick(std::initializer_list<int> recs) { pickRecords(recs); }
};

}  // namespace pittest
