// Shared set-up of the tablet dialog tests: a program-data folder of the test's own with the
// default puck buttons and the shipped menu files, the digitizer's dialog texts, boxes logged
// with their texts, and the tablet driver opened on no device; closed again after each case.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/svc_fixture.h"
#include "digitizer/driver.h"
#include "digitizer/tabletfiles.h"
#include "kit/record.h"
#include "kit/resources.h"
#include "runtime/units.h"

namespace dgtest {

class TabletTest : public svctest::SvcTest {
 protected:
  void SetUp() override {
    SvcTest::SetUp();
    setenv("PROGRAMDATA", dir_.c_str(), 1);
    folder_ = dir_ / "VANTEROS" / "Velkrin10";
    std::filesystem::create_directories(folder_);
    std::uint8_t buttons[digitizer::ButtonCommandSet::kRecl] = {};
    digitizer::ButtonCommandSet::defaults().write(buttons);
    svctest::writeFile(folder_ / "SETBUTTN.ANS", std::string(reinterpret_cast<char*>(buttons), sizeof buttons));
    for (const char* menu : {"MAINMENU.DAT", "POLYMENU.DAT", "LOCMENU.DAT"})
      std::filesystem::copy_file(share() + menu, folder_ / menu);
    kit::addResources(svctest::readFile(svctest::sourceDir() + "/resources/tilk/digitizer.txt"), "digitizer.txt");
    kit::record::setRootHidden(true);  // boxes go to the log with their texts
    unsetenv("VT_TABLET_DEVICE");
    digitizer::gTabletDriver = {};
    digitizer::gTabletHooks = {};
    int status = -1;
    digitizer::TabletDriverOpen(status);
    ASSERT_EQ(status, 0);
  }
  void TearDown() override {
    rt::closeAllUnits();
    digitizer::TabletDriverClose();
    digitizer::gTabletDriver = {};
    SvcTest::TearDown();
  }
  // The shipped menu files.
  static std::string share() { return svctest::sourceDir() + "/resources/share/VANTEROS/Velkrin10/"; }

  std::filesystem::path folder_;  // the program-data folder of the tablet files
};

}  // namespace dgtest
