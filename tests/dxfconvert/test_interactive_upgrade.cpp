// An older answer file met at the start of an interactive run: it is upgraded behind a verified
// backup before the selector lists its sets.
#include <gtest/gtest.h>

#include "dlg_fixture.h"
#include "dxfconvert/delvor.h"
#include "dxfconvert/ui.h"
#include "kit/dialog.h"
#include "runtime/codec.h"
#include "runtime/units.h"

using namespace dxfconvert;
using namespace dlgtest;

namespace {

class Upgrade : public DialogTest {
 protected:
  void TearDown() override {
    rt::closeAllUnits();
    DialogTest::TearDown();
  }
};

TEST_F(Upgrade, TheBackupCheckComparesEveryByte) {
  const std::string big(20000, 'x');
  std::string bigOther = big;
  bigOther[15000] = 'y';
  struct {
    const char* name;
    std::string a, b;
    bool same;
  } cases[] = {
      {"equal", "abc", "abc", true},      {"bothEmpty", "", "", true},       {"oneByte", "abc", "abd", false},
      {"shorter", "abc", "ab", false},    {"longer", "abc", "abcd", false},  {"bigEqual", big, big, true},
      {"bigOneByte", big, bigOther, false}, {"bigLonger", big, big + "x", false},
  };
  for (const auto& c : cases) {
    writeFile("A.BIN", c.a);
    writeFile("B.BIN", c.b);
    EXPECT_EQ(ui::SameContents("A.BIN", "B.BIN"), c.same) << c.name;
  }
  EXPECT_FALSE(ui::SameContents("A.BIN", "MISSING.BIN"));
  EXPECT_FALSE(ui::SameContents("MISSING.BIN", "A.BIN"));
}

// Two version-2 sets: the run upgrades the file after its notice, keeps the old one as the
// backup, and the selector and the dialog work on the upgraded sets.
TEST_F(Upgrade, AnInteractiveRunUpgradesBeforeTheSelector) {
  std::string old;
  for (int r = 1; r <= 2; ++r) {
    std::vector<std::uint8_t> rec(kAnsReclV2, 0);
    rt::putI4(rec.data(), 0, r == 1 ? 2 : 2);
    rt::putText(rec.data(), 4, 64, r == 1 ? "Old one" : "Old two");
    rt::putI4(rec.data(), 68, kAnsReclV2);
    rt::putText(rec.data(), 72, 512, r == 1 ? "ONE.DXF" : "TWO.DXF");
    rt::putR4(rec.data(), 584, 50.0f * float(r));
    for (int k = 1; k <= kPens; ++k) {
      rt::putText(rec.data(), 588 + 28 * std::size_t(k - 1), 28, "L" + std::to_string(k));
      rt::putI4(rec.data(), 3360 + 4 * std::size_t(k - 1), k);
    }
    rt::putI4(rec.data(), 3756, 1);
    old.append(reinterpret_cast<const char*>(rec.data()), rec.size());
  }
  writeFile("DELVOR.ANS", old);
  writeFile("T.PLT", "39\n0,0,0,100,100,0\n6\n1\n3\n0,0\n1\n1,1\n9\n");
  writeFile("T.SCL", "0 100 0 100\n");
  play("push 10521 1\npush 20001 1\n");
  bool ranOut = false;
  try {
    RunDelvor({"FN=T"});
  } catch (const kit::record::PlaybackEnded&) {
    ranOut = true;
  }
  ASSERT_TRUE(ranOut);
  ASSERT_TRUE(kit::dialogShown(101));
  EXPECT_EQ(kit::getText(1002), "Old two");  // record 1 names set 2 as the current one
  EXPECT_EQ(kit::getText(1016), "TWO.DXF");
  EXPECT_TRUE(kit::getCheck(1029));
  EXPECT_EQ(readFile("DELVORV2.ANS"), old);
  EXPECT_EQ(std::filesystem::file_size("DELVOR.ANS"), std::uintmax_t(2 * kAnsRecl));
  EXPECT_EQ(gConverterAnswerSet.PenLayerName[7].str(), "L7");
  EXPECT_EQ(gConverterAnswerSet.PenColour[99], 99);
}

}  // namespace
