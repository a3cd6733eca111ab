// The tie line database behind the editor's tie-mode start-up and shutdown, as the program
// installs it.
#include <gtest/gtest.h>

#include <vector>

#include "editing/install.h"
#include "editor/mainprogram.h"
#include "editor/seams.h"
#include "kit/window.h"
#include "runtime/filelock.h"
#include "runtime/units.h"
#include "tie_fixture.h"

namespace {

using namespace tietest;

class TieInstall : public TieTest {
 protected:
  void SetUp() override {
    TieTest::SetUp();
    editor::gTieHooks = editor::TieHooks{};
    editing::InstallEditing();
  }
  void TearDown() override {
    editor::gTieHooks = editor::TieHooks{};
    TieTest::TearDown();
  }
};

TEST_F(TieInstall, StartUpOpensAndShutdownDropsDuplicates) {
  Tie a, b;
  a.first = 3;
  b.first = 4;
  writeBytes("JQTIELINE.DAT", concat({a.bytes(), b.bytes(), a.bytes()}));
  int error = -1;
  editor::OpenTieDB(kUnit, error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(editing::gTieRecord.TieCount, 3);
  editor::DropDuplicateTies(kUnit);
  rt::closeUnit(kUnit);
  const Bytes after = fileBytes("JQTIELINE.DAT");
  EXPECT_EQ(kindOf(recordOf(after, 1)), -1);
  EXPECT_EQ(kindOf(recordOf(after, 2)), 1);
  EXPECT_EQ(kindOf(recordOf(after, 3)), 1);

  fs::remove("JQTIELINE.DAT");
  fs::create_directory("JQTIELINE.DAT");
  editor::OpenTieDB(kUnit, error);
  EXPECT_EQ(error, 1);
}

// Two tie-mode runs in one folder would append over each other's records: the second is
// refused before it opens (or creates) the tie file.
TEST_F(TieInstall, SecondTilkInTieModeIsRefusedBeforeItOpensTheTieFile) {
  ASSERT_EQ(rt::lockForProcess("TILK.LCK"), rt::LockResult::Taken);  // the first TILK
  char prog[] = "tilk", tie[] = "FL=DOTIES";
  char* argv[] = {prog, tie, nullptr};
  kit::start(2, argv, "tilk");
  EXPECT_EQ(editor::MainProgram(), 1);
  EXPECT_FALSE(fs::exists("JQTIELINE.DAT"));
  EXPECT_FALSE(rt::unitOpen(kUnit));
  bool refused = false;
  for (const std::string& l : kit::record::log()) refused = refused || l.rfind("box TILK | Another TILK", 0) == 0;
  EXPECT_TRUE(refused);
}

}  // namespace
