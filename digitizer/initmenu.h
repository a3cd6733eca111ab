// The set-up of the three tablet menus (MAIN, POLYLINE NAME, LOCATION NAME): which are switched
// on and where each lies on the tablet, kept in "MNUSETUP.ANS" (current folder, record 1 of 132
// bytes) and in gMenuSetupRec.
#pragma once
#include <cstdint>
#include <string_view>

#include "digitizer/blocks.h"
#include "editor/seams.h"

namespace digitizer {

struct TabletMenuSet {
  static constexpr int kRecl = 132;
  static constexpr std::size_t kOffSwitch = 72;  // 3 x INTEGER*4, menu m at 68 + 4 m
  static constexpr std::size_t kOffRect = 84;    // 3 x 4 x INTEGER*4: XLL, XUR, YLL, YUR of menu m at 84 + 16 (m - 1)

  static MenuSetupRec read(const std::uint8_t* record);
  static void write(const MenuSetupRec& s, std::uint8_t* record);
};

inline constexpr std::string_view kMenuSetupFile = "MNUSETUP.ANS";

// Loads "MNUSETUP.ANS" into gMenuSetupRec, or creates it (set 1, "Menu settings for
// TILK", switches and rectangles 0); a file that cannot be read is kept as it is, with a
// warning, and not written in this session (the record in memory is kept). A menu switched on with a rectangle less than one count wide or high is switched
// off. Startup true (every session start): the answer set's TabletMenusInUse 0 switches all
// menus off, pit design the two name menus; record 1 is written. Startup false: the dialog
// "Setup Digitizing Tablet Menus" (20034), in which menus are switched on and off and relocated
// by digitizing their lower-left and upper-right corners; OK (or a resize or close request of
// the root window) writes record 1, CANCEL leaves file and record as loaded.
void INITMENU(bool Startup);

}  // namespace digitizer
