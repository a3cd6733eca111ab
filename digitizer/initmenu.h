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

// Loads "MNUSETUP.ANS" into gMenuSetupRec, or makes it anew (set 1, "Menu settings for TILK",
// switches and rectangles 0) when it is missing or empty; a damaged one (cut inside its record)
// is first kept as "MNUSETUP.ANS.BAD" (.BAD2, ... when taken), with a warning. What cannot be
// read or copied - no file in its place, a read that fails - is kept as it is, with a warning
// naming what stands there, and not written in this session (the record in memory is kept). A
// menu switched on with a rectangle less than one count wide or high is switched off. The file
// is written as a new file, synced, then put in place of the old one. Startup true (every session start): the answer set's TabletMenusInUse 0 switches all
// menus off, pit design the two name menus; record 1 is written. Startup false: the dialog
// "Setup Digitizing Tablet Menus" (20034), in which menus are switched on and off and relocated
// by digitizing their lower-left and upper-right corners; OK (or a resize or close request of
// the root window) writes record 1, CANCEL leaves file and record as loaded.
void INITMENU(bool Startup);

}  // namespace digitizer
