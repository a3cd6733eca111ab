// The map set-up on the tablet: the user types the map coordinates of 3 to 20 points marked on
// the paper map and digitizes them with the puck (or reuses the positions of the last set-up);
// the affine fit then gives the tablet-to-map transform, and check points show where the puck
// lands on the map. The sets of map points are kept in "DIGSETUP.ANS", the digitized positions
// of the last accepted set-up in "DIGSETUP.DAT" (both in the current folder).
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "common/answerset.h"

namespace digitizer {

constexpr int kMaxSetupPoints = 20;

// One 240-byte record of "DIGSETUP.ANS".
struct TableSetupSet {
  static constexpr int kRecl = 240;
  static constexpr std::size_t kOffCount = 72;     // INTEGER*4 N
  static constexpr std::size_t kOffMapX = 76;      // 20 x REAL*4, point i at 72 + 4 i
  static constexpr std::size_t kOffMapY = 156;     // 20 x REAL*4, point i at 152 + 4 i
  static constexpr std::size_t kOffReserved = 236;  // INTEGER*4

  common::AnswerSetHeader Head;
  std::int32_t Count = 3;
  std::array<float, kMaxSetupPoints> MapX{}, MapY{};  // point i at [i - 1]
  std::int32_t Reserved = 0;

  static TableSetupSet read(const std::uint8_t* record);
  void write(std::uint8_t* record) const;
};
// The set in use; it stays in memory between set-ups, so that a new set starts from the map
// points of the set used last.
inline TableSetupSet gTableSetupSet;

// The tablet positions of the setup points in counts (point i at [i - 1]).
struct TableSetupPoints {
  std::array<float, kMaxSetupPoints> X{}, Y{};
};
inline TableSetupPoints gTableSetupPoints;

inline constexpr std::string_view kSetupAnswerFile = "DIGSETUP.ANS";
inline constexpr std::string_view kSetupPointFile = "DIGSETUP.DAT";

// Reloads the puck-button commands, lets the user choose a set of "DIGSETUP.ANS" and runs the
// set-up dialog (20020) until OK or CANCEL. gTableTransform holds the last fit completed in the
// dialog; OK writes the set and "DIGSETUP.DAT".
void DIGSETUP();

}  // namespace digitizer
