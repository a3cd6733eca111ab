// The demo's answer sets agree with the demo's maps: the bench that pit design opens on is the
// level of the bench map it edits, so the read-out and the bench moves match the map's name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/mapcatalog.h"
#include "common/projectctl.h"
#include "editor/answerset.h"
#include "runtime/units.h"
#include "testfiles.h"
#include "tests/common/datatest.h"
#include "tests/runprogram.h"

namespace {

class DemoAnswers : public datatest::DataTest {};

TEST_F(DemoAnswers, PitDesignOpensOnTheLevelOfItsBench) {
  const char* bin = std::getenv("VT_BIN_DIR");
  ASSERT_EQ(vt_test::runIn(".", std::string(bin ? bin : ".") + "/vt-demo", {"."}, {}), 0);
  ASSERT_EQ(common::VKRPROJN(), 0);
  common::LoadMapList();
  const std::string rec = vt_test::readFile("PITDIG.ANS");
  ASSERT_EQ(rec.size(), std::size_t(editor::kAnswerRecl));
  editor::AnswerSet a;
  editor::UnpackAnswerSet(reinterpret_cast<const std::uint8_t*>(rec.data()), a);
  ASSERT_TRUE(common::ReadMapRecord(a.CurMap));
  EXPECT_EQ(common::gMapRecordBuffer.MapTitle, "Bench 1235");
  const common::ProjectParams& p = common::gProjectParams;
  // The bench of level L has its top at ProjZ0 + (L - 1) * ProjDZ.
  EXPECT_EQ(p.ProjZ0 + (a.CurLevel - 1) * p.ProjDZ, 1235.0) << "level " << a.CurLevel;
  EXPECT_EQ(a.CurTraceName, "1235");
}

}  // namespace
