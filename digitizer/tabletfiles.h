// The tablet's settings files, answer files of fixed-length records:
// "SETCOMM.ANS" (92 bytes a set: whether a tablet is used, the labels of the puck's buttons) and
// "SETBUTTN.ANS" (1,224 bytes a set: description and command word of each puck button).
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "common/answerset.h"
#include "digitizer/blocks.h"
#include "editor/seams.h"
#include "runtime/text.h"

namespace digitizer {

struct DigitizerCommSet {
  static constexpr int kRecl = 92;
  static constexpr std::size_t kOffWintab = 72;  // INTEGER*4: 1 = the tablet is used
  static constexpr std::size_t kOffLabels = 76;  // 16 x CHARACTER*1, button i at 75 + i

  common::AnswerSetHeader Head;
  std::int32_t Wintab = 0;
  rt::Text<16> Labels;  // label of button i at Labels[i - 1]

  static DigitizerCommSet read(const std::uint8_t* record);
  void write(std::uint8_t* record) const;
  // A new set: tablet on, buttons labelled 0..9, A..F.
  static DigitizerCommSet defaults();
  // The editor's copy of a set, and the set of the editor's copy.
  void toComm(DigitizerComm& c) const;
  static DigitizerCommSet fromComm(const DigitizerComm& c);
};

struct ButtonCommandSet {
  static constexpr int kRecl = 1224;
  static constexpr std::size_t kOffText = 72;      // 16 x CHARACTER*40
  static constexpr std::size_t kOffCommand = 712;  // 16 x CHARACTER*32

  common::AnswerSetHeader Head;
  std::array<rt::Text<40>, 16> Text;     // button i at [i - 1]
  std::array<rt::Text<32>, 16> Command;  // button i at [i - 1]

  static ButtonCommandSet read(const std::uint8_t* record);
  void write(std::uint8_t* record) const;
  // The set the program ships with: button 1 digitizes a point, the others give the commands
  // used most while digitizing.
  static ButtonCommandSet defaults();
};

inline constexpr std::string_view kSetCommFile = "SETCOMM.ANS";
inline constexpr std::string_view kSetButtonFile = "SETBUTTN.ANS";

// "SETCOMM.ANS" in the program's folder, or when it is not there, in the digitizing product's
// folder of the program-data folder beside "SETBUTTN.ANS" (an installed program folder cannot
// be written).
std::string SetCommPath();

// Reads the current set of an answer file of `recl`-byte records on `unit`: record 1, and the
// record it names as current when that is not 1. Outcome of ReadCurrentSet.
enum SetReadStatus : int {
  kSetRead = 0,
  kSetMissing = 1,     // no such file
  kSetOpenFailed = 2,  // it exists but cannot be opened
  kSetUnreadable = 3,  // record 1 or the current set cannot be read in full
};
int ReadCurrentSet(int unit, const std::string& path, int recl, std::uint8_t* record);
// Writes `record` as set `set` of the answer file open on `unit`, makes it the current set of
// record 1 and reads it back into `record`; false when a step failed.
bool SaveCurrentSet(int unit, int set, int recl, std::uint8_t* record);

// The digitizer settings at start-up: the current set of "SETCOMM.ANS" becomes
// gDigitizerComm and its WINTAB switch is returned in `wintab`; 0 when the file is
// missing or cannot be opened (no message) or a set cannot be read in full (error box; the file
// is kept and gDigitizerComm is left as it was).
void ReadDigAnswers(int& wintab);

// Opens the tablet after reading the settings again. status: 0 opened (or no source available),
// 1 "SETCOMM.ANS" missing (message box) or unreadable (error box), 3 the device would not open.
void TabletOpen(int& status);

// One tablet poll: the point in counts and its button (1..16, 0 none), or noPoint with button
// -1 and x = y = 0. Never waits.
void TabletPoint(int& x, int& y, int& button, bool& noPoint);
void TabletClose();

inline constexpr std::string_view kMenuFiles[3] = {"MAINMENU.DAT", "POLYMENU.DAT", "LOCMENU.DAT"};
constexpr int kMenuCells = 100;

// Reads the puck-button commands of "SETBUTTN.ANS" (program-data folder, code "VK") on `unit`
// into gButtonRec. A missing file is reported and every button digitizes a point; so
// does a set that cannot be read in full (error box), never half of one. The descriptions keep
// their contents in both cases.
// Then the three tablet menu files of the same folder into gMenuCellCommand: all cells
// blank first; per file a header line (2I4,2F10.2,F4.2: cells across and up, three reals) and
// one line (A12,A32: label, command word) per cell. A file that cannot be opened, a header that
// cannot be read or gives no cells or more than 100, and a missing cell line are reported; the
// counts of such a menu stay as they were.
void LoadTabletCommands(int unit);

}  // namespace digitizer
