// The digitizer settings file "SETCOMM.ANS" read at start-up and when the tablet is opened, and
// the tablet poll on top of the driver.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "digitizer/blocks.h"
#include "common/svc_fixture.h"
#include "records.h"
#include "digitizer/driver.h"
#include "digitizer/install.h"
#include "digitizer/tabletfiles.h"
#include "editor/seams.h"
#include "kit/events.h"
#include "runtime/units.h"

namespace {

namespace fs = std::filesystem;

using dgtest::commRecord;
// rec(set, title, switch, labels) builds one 92-byte settings record. The set number of the first
// record picks which record is read, as in "set 2 with WINTAB 0", where the second record's switch
// of 0 ends up in wintab.
const auto rec = commRecord;

// Points PROGRAMDATA at the test's scratch folder, so the digitizer code looks for SETCOMM.ANS and
// SETBUTTN.ANS in folder_ and in no shared place.
class TabletFiles : public svctest::SvcTest {
 protected:
  void SetUp() override {
    SvcTest::SetUp();
    setenv("PROGRAMDATA", dir_.c_str(), 1);
    folder_ = dir_ / "VANTEROS" / "Velkrin10";
    fs::create_directories(folder_);
    kit::record::setRootHidden(true);  // boxes go to the log with their texts
    // Clears the driver and hooks before installing, so each test starts with the tablet closed.
    // Report becomes a no-op, so driver reports add nothing to the log.
    digitizer::gTabletDriver = {};
    digitizer::gTabletHooks = {};
    digitizer::gTabletHooks.Report = [](std::string_view) {};
    // With the device variable cleared, the result does not depend on the environment the tests
    // run in.
    unsetenv("VT_TABLET_DEVICE");
    // Installed after every reset above. TearDown clears editor::gDigitizerHooks, which the editor
    // entry points in the tests go through.
    digitizer::InstallDigitizer();
  }
  // Undoes SetUp's globals, so a later test never meets an open driver or a filled editor table.
  void TearDown() override {
    editor::gDigitizerHooks = {};
    digitizer::gTabletHooks = {};
    digitizer::gTabletDriver = {};
    SvcTest::TearDown();
  }
  fs::path file() const { return folder_ / "SETCOMM.ANS"; }
  fs::path folder_;
};

// The single line that each failed read of the settings file logs. The cases compare the whole log
// against it.
const std::string kReadErrorBox = "box Braxenhold Error | ERROR: Read Error on Digitizer setup file SETCOMM.ANS | 1";

TEST_F(TabletFiles, SettingsAtStartUp) {
  struct Case {
    const char* name;
    bool exists;
    std::string bytes;
    int wintab;
    bool box;
    const char* title;  // of the set read; nullptr: the set in memory is left alone
    const char* labels;
  };
  // Each failure is shorter than needed or names a record that is not whole. 50 bytes is less than
  // one 92-byte record. Set 0 names no record. Set 3 is past the second and last record. The
  // second record cut to 80 bytes leaves that set short. A label of "12345678        " comes back
  // trimmed.
  const Case cases[] = {
      {"missing", false, "", 0, false, nullptr, nullptr},
      {"50 bytes", true, rec(1, "Short", 1, "0123456789ABCDEF").substr(0, 50), 0, true, nullptr, nullptr},
      {"set 1", true, rec(1, "One", 1, "0123456789ABCDEF"), 1, false, "One", "0123456789ABCDEF"},
      {"set 2 with WINTAB 0", true, rec(2, "First", 1, "AAAAAAAAAAAAAAAA") + rec(2, "Second", 0, "ZYXWVUTSRQPONMLK"), 0,
       false, "Second", "ZYXWVUTSRQPONMLK"},
      {"set 2 with WINTAB 1", true, rec(2, "First", 0, "AAAAAAAAAAAAAAAA") + rec(2, "Second", 1, "12345678        "), 1,
       false, "Second", "12345678"},
      {"set 0", true, rec(0, "Zero", 1, "AAAAAAAAAAAAAAAA") + rec(2, "Second", 1, "B"), 0, true, nullptr, nullptr},
      {"past the end", true, rec(3, "Three", 1, "A") + rec(2, "Second", 1, "B"), 0, true, nullptr, nullptr},
      {"current set cut short", true, rec(2, "First", 1, "A") + rec(2, "Second", 1, "B").substr(0, 80), 0, true,
       nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the log and removes the file, so each case sees only its own messages and bytes.
    kit::record::takeLog();
    fs::remove(file());
    if (c.exists) svctest::writeFile(file(), c.bytes);
    // Sentinels: the title "Before", switch 7 and wintab 9 are values no case reads. A failure
    // must leave the first two alone, while wintab is set to 0 on every failure, including a
    // missing file.
    digitizer::gDigitizerComm = {};
    digitizer::gDigitizerComm.SetTitle = "Before";
    digitizer::gDigitizerComm.TabletSwitch = 7;
    int wintab = 9;
    editor::ReadDigAnswers(wintab);  // through the editor's table, as the main routine calls it
    EXPECT_EQ(wintab, c.wintab);
    EXPECT_EQ(logged(kReadErrorBox), c.box);
    // A missing file logs nothing. Any unreadable file logs exactly one box.
    EXPECT_EQ(kit::record::log().size(), c.box ? 1u : 0u);
    const digitizer::DigitizerComm& comm = digitizer::gDigitizerComm;
    EXPECT_EQ(comm.SetTitle.str(), c.title ? c.title : "Before");
    if (c.labels) {
      std::string labels;
      // Buttons are numbered from 1. Each label's first character rebuilds the 16-character string
      // given to rec, so a blank label shows up as a trailing space.
      for (int i = 1; i <= 16; ++i) labels += comm.ButtonLabel[i][0];
      EXPECT_EQ(rt::trimRight(labels), c.labels);
      EXPECT_EQ(comm.TabletSwitch, c.wintab);
      EXPECT_EQ(comm.RecordLength, 92);
    } else {
      // On failure the set in memory keeps its switch, so wintab, not the record, carries the 0.
      EXPECT_EQ(comm.TabletSwitch, 7);
    }
    // The file is only read: kept, byte for byte, whatever it holds.
    EXPECT_EQ(fs::exists(file()), c.exists);
    if (c.exists) {
      EXPECT_EQ(svctest::readFile(file()), c.bytes);
    }
  }
}

// One fixture is used for three stages in turn: no file, an unreadable set, then a good set whose
// tablet is opened and polled.
TEST_F(TabletFiles, OpeningTheTablet) {
  int status = 9;
  // No settings file: the message, status 1, nothing opened.
  editor::TabletOpen(status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(kit::record::takeLog(),
            std::vector<std::string>{"box Braxenhold Error |  You must initialize your digitizer communication "
                                     "parameters\\n before running this program.  See the pulldown File menu. | 1"});
  EXPECT_FALSE(digitizer::gTabletDriver.Open);

  // An unreadable set: the read error, status 1, the file kept.
  svctest::writeFile(file(), rec(4, "Four", 1, "A"));
  editor::TabletOpen(status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(kit::record::takeLog(), std::vector<std::string>{kReadErrorBox});
  EXPECT_FALSE(digitizer::gTabletDriver.Open);
  EXPECT_TRUE(fs::exists(file()));

  // A good set: the tablet opens on the kit's queue, and the poll reads it.
  svctest::writeFile(file(), rec(1, "One", 1, "0123456789ABCDEF"));
  editor::TabletOpen(status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(digitizer::gDigitizerComm.SetTitle.str(), "One");
  EXPECT_TRUE(digitizer::gTabletDriver.Open);
  // Two tablet records follow, x, y and a status word. 300 400 with status 2 gives button 0, and 1
  // 2 with status 1044 gives button 10, through the driver's table.
  kit::record::playback("tablet 300 400 2\ntablet 1 2 1044\n");
  kit::Event e;
  int x = -5, y = -5, button = -5;
  bool noPoint = true;
  // The tablet's records are not given out by nextEvent. Only TabletPoint takes them off the
  // queue.
  EXPECT_FALSE(kit::nextEvent(e));
  editor::TabletPoint(x, y, button, noPoint);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 400);
  EXPECT_EQ(button, 0) << "a status word outside the table is a point without a button";
  EXPECT_FALSE(noPoint);
  EXPECT_FALSE(kit::nextEvent(e));
  editor::TabletPoint(x, y, button, noPoint);
  EXPECT_EQ(button, 10);
  // A third poll with nothing left gives noPoint true and button -1. Of the coordinates, only
  // their sum of zero is checked.
  editor::TabletPoint(x, y, button, noPoint);
  EXPECT_TRUE(noPoint);
  EXPECT_EQ(button, -1);
  EXPECT_EQ(x + y, 0);

  // The log was emptied after the unreadable stage, so the good open, the three polls and the
  // close must together log nothing.
  digitizer::TabletClose();
  EXPECT_FALSE(digitizer::gTabletDriver.Open);
  EXPECT_TRUE(kit::record::log().empty());
}

// One 1,224-byte record of "SETBUTTN.ANS": every button gets the command word given, numbered.
std::string buttonRec(int set, const std::string& title, const std::string& word) {
  // The layout of the record: the set number at 0, the title from 4, the length 1224 at 68, then
  // 16 texts of 40 bytes from 72 (72+40·16 = 712) and 16 commands of 32 bytes from 712 (712+32·16
  // = 1224). Unwritten bytes stay blank.
  std::string r(1224, ' ');
  dgtest::putI4(r, 0, set);
  r.replace(4, title.size(), title);
  dgtest::putI4(r, 68, 1224);
  for (std::size_t i = 0; i < 16; ++i) {
    // Commands are the word plus the button number, so with "ID_ITEM_A" button 16 holds
    // "ID_ITEM_A16".
    const std::string text = title + " button " + std::to_string(i + 1), command = word + std::to_string(i + 1);
    r.replace(72 + 40 * i, text.size(), text);
    r.replace(712 + 32 * i, command.size(), command);
  }
  return r;
}

TEST_F(TabletFiles, PuckButtonCommands) {
  struct Case {
    const char* name;
    bool exists;
    std::string bytes;
    const char* box;      // the start of the box line; nullptr none
    const char* command;  // of button 16
    const char* text;     // of button 16
  };
  const std::string warning = "box Velkrin Warning | WARNING: No Digitizer button definition file exists.\\nPlease "
                              "create a button definition file: ";
  const std::string readError =
      "box Braxenhold Error | ERROR: Read Error on Digitizer button definition file SETBUTTN.ANS | 1";
  // Every failing case ends with ID_ITEM_XYPOINTDIG in button 16's command, while its text keeps
  // "Before". The missing file is only warned about, and the other failures give the read error.
  // "short file" is 1000 of 1224 bytes, "set 5 of 2" names a record past the end, and the cut case
  // leaves the second record 900 bytes long.
  const Case cases[] = {
      {"missing", false, "", warning.c_str(), "ID_ITEM_XYPOINTDIG", "Before"},
      {"set 1", true, buttonRec(1, "One", "ID_ITEM_A"), nullptr, "ID_ITEM_A16", "One button 16"},
      {"set 2", true, buttonRec(2, "One", "ID_ITEM_A") + buttonRec(2, "Two", "ID_ITEM_B"), nullptr, "ID_ITEM_B16",
       "Two button 16"},
      {"set 5 of 2", true, buttonRec(5, "One", "ID_ITEM_A") + buttonRec(5, "Two", "ID_ITEM_B"), readError.c_str(),
       "ID_ITEM_XYPOINTDIG", "Before"},
      {"short file", true, buttonRec(1, "One", "ID_ITEM_A").substr(0, 1000), readError.c_str(), "ID_ITEM_XYPOINTDIG",
       "Before"},
      {"current set cut short", true, buttonRec(2, "One", "ID_ITEM_A") + buttonRec(2, "Two", "ID_ITEM_B").substr(0, 900),
       readError.c_str(), "ID_ITEM_XYPOINTDIG", "Before"},
  };
  const fs::path path = folder_ / "SETBUTTN.ANS";
  // The menu files of the share tree, so that only the button file is reported.
  for (const char* menu : {"MAINMENU.DAT", "POLYMENU.DAT", "LOCMENU.DAT"})
    fs::copy_file(svctest::sourceDir() + "/resources/share/VANTEROS/Velkrin10/" + menu, folder_ / menu);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::record::takeLog();
    fs::remove(path);
    if (c.exists) svctest::writeFile(path, c.bytes);
    // Sentinels in every slot, 1 to 16, show which fields a load replaces and which it leaves.
    digitizer::gButtonRec = {};
    for (std::size_t i = 1; i <= 16; ++i) {
      digitizer::gButtonRec.ButtonText[i] = "Before";
      digitizer::gButtonRec.ButtonCommand[i] = "ID_ITEM_OLD";
    }
    // Whichever way the load ends, unit 1 must be closed afterwards, as checked at the end of the
    // loop.
    digitizer::LoadTabletCommands(1);
    const std::vector<std::string> log = kit::record::takeLog();
    if (c.box) {
      ASSERT_EQ(log.size(), 1u);
      // An rfind at position 0 that returns 0 means the log line starts with the expected box
      // text.
      EXPECT_EQ(log[0].rfind(c.box, 0), 0u) << log[0];
    } else {
      EXPECT_TRUE(log.empty());
    }
    if (!c.exists) {
      // The missing-file case always has a box, so log[0] exists. The warning ends with the full
      // path of the file it looked for and " | 1".
      EXPECT_EQ(log[0], warning + path.string() + " | 1");
    }
    const digitizer::ButtonRec& b = digitizer::gButtonRec;
    EXPECT_EQ(b.ButtonCommand[16].str(), c.command);
    EXPECT_EQ(b.ButtonText[16].str(), c.text);
    if (!c.box) {
      // Cuts the command to its 9-character word and appends 1. For "ID_ITEM_B16" this gives
      // "ID_ITEM_B1", which is button 1 of the same set.
      EXPECT_EQ(b.ButtonCommand[1].str(), std::string(c.command).substr(0, 9) + "1");
      EXPECT_EQ(b.RecordLength, 1224);
    } else {
      EXPECT_EQ(b.ButtonCommand[1].str(), "ID_ITEM_XYPOINTDIG");
    }
    EXPECT_FALSE(rt::unitOpen(1));
    if (c.exists) {
      // The file is only read. Its bytes are unchanged whatever the load made of them.
      EXPECT_EQ(svctest::readFile(path), c.bytes);
    }
  }
}

TEST(TabletFileRecords, FieldsAtTheirOffsets) {
  // The defaults shipped in the share folder, written and read back field by field.
  std::uint8_t comm[92] = {};
  // Writes the shipped defaults into a 92-byte buffer. The length word at 68 is 0x5C, which is 92,
  // little-endian like the set number at 0.
  digitizer::DigitizerCommSet::defaults().write(comm);
  const std::string c(reinterpret_cast<const char*>(comm), 92);
  EXPECT_EQ(c.substr(0, 4), std::string("\1\0\0\0", 4));
  // The title is blank-padded to its 64 bytes: 46 characters plus 18 blanks.
  EXPECT_EQ(c.substr(4, 64), "Default Answers for Calcomp Drawing Board COM2" + std::string(18, ' '));
  EXPECT_EQ(c.substr(68, 4), std::string("\x5c\0\0\0", 4));
  EXPECT_EQ(c.substr(72, 4), std::string("\1\0\0\0", 4));
  EXPECT_EQ(c.substr(76, 16), "0123456789ABCDEF");

  std::uint8_t buttons[1224] = {};
  digitizer::ButtonCommandSet::defaults().write(buttons);
  const std::string b(reinterpret_cast<const char*>(buttons), 1224);
  // The length word 0x04C8 is 4·256+200, which is 1224.
  EXPECT_EQ(b.substr(68, 4), std::string("\xc8\x04\0\0", 4));
  EXPECT_EQ(b.substr(712, 32), "ID_ITEM_XYPOINTDIG" + std::string(14, ' '));
  EXPECT_EQ(b.substr(72, 40), "Digitize a point" + std::string(24, ' '));
  // Reading the written bytes back gives the same 16 commands. Each command field, at 712+32·i,
  // starts with "ID_ITEM_".
  const digitizer::ButtonCommandSet back = digitizer::ButtonCommandSet::read(buttons);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(back.Command[i], digitizer::ButtonCommandSet::defaults().Command[i]);
    EXPECT_EQ(b.substr(712 + 32 * i, 8), "ID_ITEM_") << i;
  }
}

}  // namespace
