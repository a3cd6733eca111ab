// TILK's menu items and settings dialogs on the demo project under playback: the settings kept
// in the answer file after shutdown (decoded here), the boxes, the picture save and the
// accelerators whose keys are bound twice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "runprogram.h"
#include "testfiles.h"
#include "tilkrun.h"

namespace fs = std::filesystem;
using vt_test::readFile;
using vt_test::writeFile;

namespace {

using tilkrun::demoFolder;
using tilkrun::i4;
using tilkrun::kAnsRecl;
using tilkrun::r4;
using tilkrun::tilk;
using tilkrun::TilkRun;

// The current set of an answer file (record 1 names it).
std::string currentSet(const fs::path& file) {
  const std::string all = readFile(file);
  std::uint32_t k = 0;
  std::memcpy(&k, all.data(), 4);
  return all.substr((k - 1) * kAnsRecl, kAnsRecl);
}

}  // namespace

TEST(TilkMenus, SettingsDialogsChangeTheAnswerSetAndTheMenu) {
  const fs::path d = demoFolder();
  const TilkRun r = tilk(d,
                     "idle\n"
                     // A colour typed and then Cancel: the colour stays.
                     "menu 40033\nfield 20023 8103 7\npush 20023 2\n"
                     // Circle 1 switched off with a new radius, circle 2 on; then a cancelled change.
                     "menu 40079\nfield 20026 8003 12.5\nfield 20026 8005 0\nfield 20026 8006 1\npush 20026 1\n"
                     "menu 40079\nfield 20026 8004 7\nfield 20026 8006 0\npush 20026 2\n"
                     "menu 40082\nfield 104 1043 layer-a1\npush 104 1\n"
                     "key Ctrl+Y\n"
                     "menu 40032\n",
                     {"FL=DOPITS"});
  ASSERT_EQ(r.status, 0);
  const std::string a = currentSet(d / "PITDIG.ANS");
  EXPECT_EQ(i4(a, 1824), 7);
  EXPECT_TRUE(r.has("menu text 40079 | Set Bullseye Cursor (0.,100.)"));
  EXPECT_FLOAT_EQ(r4(a, 1812), 12.5f);
  EXPECT_FLOAT_EQ(r4(a, 1816), 100.0f);
  EXPECT_EQ(i4(a, 1804), 0);
  EXPECT_EQ(i4(a, 1808), 1);
  EXPECT_EQ(i4(a, 1800), 1);  // the bullseye switched on
  // Circle 2 switched on brought the item and its key back from grey.
  const auto at = [&r](const std::string& line) { return std::find(r.log.begin(), r.log.end(), line) - r.log.begin(); };
  ASSERT_TRUE(r.has("menu state 40078 checked"));
  EXPECT_LT(at("menu state 40078 greyed"), at("menu state 40078 enabled"));
  EXPECT_LT(at("menu state 40078 enabled"), at("menu state 40078 checked"));
  EXPECT_TRUE(r.has("status 1 | NONE: Acad Layer Name = LAYER-A1"));
  EXPECT_EQ(a.substr(2032, 32), "LAYER-A1" + std::string(24, ' '));
  // The phase of the demo's pit answer set is shown: its toolbar button is checked.
  EXPECT_TRUE(r.has("menu state 40139 checked"));

  const TilkRun blank = tilk(d, "idle\nmenu 40082\nfield 104 1043 \npush 104 1\nmenu 40032\n", {"FL=DOPITS"});
  ASSERT_EQ(blank.status, 0);
  EXPECT_EQ(currentSet(d / "PITDIG.ANS").substr(2032, 32), "0" + std::string(31, ' '));
}

// General Settings as a German planner types: "2,5" is taken as 2.5; a word in a colour refuses
// the OK with a box that names the setting, and the dialog stays up until the colour reads.
TEST(TilkMenus, GeneralSettingsTakeACommaAndRefuseAWord) {
  const fs::path d = demoFolder();
  const TilkRun r = tilk(d,
                         "idle\nmenu 40033\nfield 20023 8100 2,5\nfield 20023 8103 abc\npush 20023 1\nanswer 1\n"
                         "field 20023 8103 12\npush 20023 1\nmenu 40032\n");
  ASSERT_EQ(r.status, 0);
  const std::string a = currentSet(d / "PLYDIG.ANS");
  EXPECT_FLOAT_EQ(r4(a, 1792), 2.5f);
  EXPECT_EQ(i4(a, 1824), 12);
  const std::size_t box = r.find("box Invalid Number | ColorTrace: \"abc\" is not a whole number. | 1");
  ASSERT_LT(box, r.log.size());
  EXPECT_LT(r.find("dialog show 20023"), box);
  EXPECT_GT(r.find("dialog hide 20023"), box);
}

TEST(TilkMenus, BoxesPictureSaveAndGuards) {
  const fs::path d = demoFolder();
  const std::string pic = (d / "PLOT.BMP").string(), other = (d / "OTHER.BMP").string();
  const TilkRun r = tilk(d,
                     "idle\n"
                     "menu 40118\nmenu 40108\n"
                     "menu 40124\nfile " + pic + "\n"
                     "menu 40124\nfile\n"
                     "menu 40124\nfile " + (d / "missing" / "PLOT.BMP").string() + "\n"
                     "menu 40100\n"
                     "key Ctrl+Z\nmenu 40034\nkey Esc\n"
                     "menu 40032\n");
  ASSERT_EQ(r.status, 0);
  const std::string about = r.startingWith("box About Velkrin | ");
  EXPECT_EQ(about.rfind("box About Velkrin | Velkrin Geologic Digitizing\\nand Pit Planning Program", 0), 0u) << about;
  const std::string buttons = r.startingWith("box Current Digitizer Button Commands: | ");
  std::size_t lines = 0;
  for (std::size_t at = buttons.find("\\n"); at != std::string::npos; at = buttons.find("\\n", at + 2)) ++lines;
  EXPECT_EQ(lines, 16u) << buttons;
  EXPECT_NE(buttons.find("\\n0 =\\n1 ="), std::string::npos) << buttons;  // the labels of the default set
  EXPECT_TRUE(r.has("image " + pic));
  EXPECT_EQ(readFile(pic).substr(0, 2), "BM");
  EXPECT_FALSE(fs::exists(other));
  EXPECT_FALSE(fs::exists(d / "missing"));
  EXPECT_NE(r.startingWith("box FILE Error | The picture could not be saved in"), "");
  EXPECT_TRUE(r.has("box TILK Warning | INITMENU: Cannot Initialize Menus.  Please setup Digitizer First | 1"));
  EXPECT_TRUE(r.has("box FINISH Needed | Please FINISH current command to SAVE (F1) | 2"));
  EXPECT_NE(r.audit.find("ZOOMDISP"), std::string::npos);
}

TEST(TilkMenus, KeysBoundTwiceGiveTheFirstCommandTheModeOffers) {
  const fs::path d = demoFolder();
  struct Case {
    std::vector<std::string> args;
    std::string key, token, play;
  } cases[] = {
      {{"FL=DOTIES", "FL=DOPITS"}, "Ctrl+T", "TIELINE", "push 20035 1\nidle\nkey Ctrl+T\nclose\n"},
      {{"FL=DOPITS"}, "Ctrl+G", "GRABPHASE", "idle\nkey Ctrl+G\nanswer 1\nclose\n"},
      // Pit design has no tie lines: the key goes on to Expand UP, whose menu text shows it.
      {{"FL=DOPITS"}, "Ctrl+T", "EXPANDUP", "idle\nkey Ctrl+T\nanswer 1\nclose\n"},
      {{}, "Ctrl+Alt+D", "SHOWDIST", "idle\nkey Ctrl+Alt+D\nanswer 1\nclose\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const TilkRun r = tilk(d, c.play, c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.audit.find(c.token), std::string::npos) << r.audit;
  }
}
