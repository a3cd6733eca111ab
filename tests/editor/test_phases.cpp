// The background phases of pit design on a small catalogue: a phase switched on without a map is
// named as such, a phase map is opened, and only a map names file that cannot be read gives the
// catalogue error.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "common/mapcatalog.h"
#include "common/tracefile.h"
#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/phases.h"
#include "kit/record.h"
#include "kit/window.h"
#include "runtime/units.h"
#include "tests/common/datatest.h"
#include "tests/editor/tilkkit.h"

using common::gMapRecordBuffer;
using common::gTraceBuffer;
using editor::gAnswerSet;

namespace {

// Map 1 is the edited bench, maps 2 and 3 benches that can be shown behind it.
void writeProject() {
  std::filesystem::remove(std::string(common::kMapNamesFile));
  common::MapNamesFile(5);
  const char* titles[] = {"BENCH 1235", "BENCH 1250", "BENCH 1220"};
  for (int n = 1; n <= 3; ++n) {
    auto& b = gMapRecordBuffer;
    b = common::MapRecordBuffer{};
    b.MapRecNo = n;
    b.MapTitle = titles[n - 1];
    b.MapType = 1;
    b.T1 = 13500 + n;
    b.MapCorners = {{{0, 100, 0}, {0, 0, 0}, {100, 0, 0}}};
    common::MapNamesFile(2);
  }
  common::MapNamesFile(6);
  common::LoadMapList();
  for (int n = 1; n <= 3; ++n) {
    auto& t = gTraceBuffer;
    t.OpenSlot = 1;
    t.ReadSlot = t.WriteSlot = 1;
    t.SlotMapType[1] = 1;
    ASSERT_EQ(common::OPNFIL(common::MapFileStem(n), 1, "TR"), 0);
    datatest::setTrace("1250", {{10, 10}, {20, 20}});
    datatest::appendTrace();
    common::CloseSlot(1);
  }
}

class Phases : public datatest::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    editortest::startTilkInPitMode();
    writeProject();
    gAnswerSet.CurMap = 1;
    gAnswerSet.ShowPhases = 1;
    gTraceBuffer.ReadSlot = 2;
  }
  static std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (const auto& l : kit::record::log())
      if (l.rfind("box ", 0) == 0) out.push_back(l);
    return out;
  }
  static bool slotOpen(int slot) { return rt::unitOpen(gTraceBuffer.SlotUnit1[std::size_t(slot)]); }
};

TEST_F(Phases, EachPhaseIsOpenedOrNamedInItsOwnMessage) {
  struct Case {
    const char* what;
    std::array<int, 3> map;   // PhaseMap(1..3)
    std::array<int, 3> show;  // ShowPhase(1..3) before
    bool catalogueGone;
    std::vector<std::string> boxes;
    std::array<int, 3> after;  // ShowPhase(1..3) after; a shown phase has its slot open
  } cases[] = {
      {"phase 3 without a map", {2, 3, 0}, {0, 0, 1}, false,
       {"box Velkrin Warning | No map is chosen for phase 3 | 1"}, {0, 0, 0}},
      {"phases 1 and 2 without a map, each named, not taken for the same map", {0, 0, 2}, {1, 1, 1}, false,
       {"box Velkrin Warning | No map is chosen for phase 1 | 1", "box Velkrin Warning | No map is chosen for phase 2 | 1"},
       {0, 0, 1}},
      {"two phases with their maps", {2, 0, 3}, {1, 0, 1}, false, {}, {1, 0, 1}},
      // Reported for the phase, and again when the edited map's record is read back.
      {"a map names file that cannot be read", {2, 0, 0}, {1, 0, 0}, true,
       {"box Velkrin Error | ERROR Reading Map Names Data File in S/R OPENPHAS | 1",
        "box Velkrin Error | ERROR Reading Map Names Data File in S/R OPENPHAS | 1"},
       {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.catalogueGone) std::filesystem::remove(std::string(common::kMapNamesFile));
    for (int k = 1; k <= 3; ++k) {
      gAnswerSet.PhaseMap[std::size_t(k)] = c.map[std::size_t(k - 1)];
      gAnswerSet.ShowPhase(k) = c.show[std::size_t(k - 1)];
      common::CloseSlot(k + 2);
    }
    kit::record::takeLog();
    editor::OPENPHAS();
    EXPECT_EQ(boxes(), c.boxes);
    for (int k = 1; k <= 3; ++k) {
      EXPECT_EQ(gAnswerSet.ShowPhase(k), c.after[std::size_t(k - 1)]) << "phase " << k;
      EXPECT_EQ(slotOpen(k + 2), c.after[std::size_t(k - 1)] == 1) << "phase " << k;
    }
  }
}

}  // namespace
