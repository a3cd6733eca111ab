// DELVOR's answer file "DELVOR.ANS": fixed records of 4,612 bytes, one conversion answer set
// each, and the upgrade of files written with the two older record lengths.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "runtime/codec.h"
#include "runtime/text.h"

namespace dxfconvert {

constexpr int kAnsRecl = 4612;     // current record length
constexpr int kAnsReclV1 = 3304;   // version 1
constexpr int kAnsReclV2 = 3764;   // version 2
constexpr int kPens = 99;          // pens 1 to 99

// The current answer set. Pen arrays are indexed by pen number 1 to 99 (index 0 unused).
struct ConverterAnswerSet {
  int SetNumber = 0;         // header: in record 1 the set used last
  rt::Text<64> Title;        // header: description of the set
  int RecordLength = kAnsRecl;
  rt::Text<512> DxfFileName;
  float PlotScale = 0;
  std::array<rt::Text<28>, kPens + 1> PenLayerName;
  std::array<int, kPens + 1> PenColour{};
  int NoPlanRotation = 0;
  int PenMode = 0;           // 0 colour per entity, 1 layer table, 2 layer colour script
  int SingleDxf = 0;         // 0 one file per plot, 1 all plots in one file
  rt::Text<32> LayerRoot;
  rt::Text<512> PlotFileName;
  int HasXdata = 0;
  int Force2D = 0;
  std::array<std::uint8_t, 192> Reserved{};  // bytes 4320-4511, carried as read
  rt::Text<100> ReservedText;                // bytes 4512-4611
};

inline ConverterAnswerSet gConverterAnswerSet;

// The record as stored (kAnsRecl bytes) and back.
void PackAnswerSet(const ConverterAnswerSet& a, std::uint8_t* rec);
void UnpackAnswerSet(const std::uint8_t* rec, ConverterAnswerSet& a);

// Fills a new set with the defaults; the set number is left as it is.
void DefaultAnswerSet(ConverterAnswerSet& a);
// Default AutoCAD colour of a pen of a new set.
int DefaultPenColour(int pen);

// Checks the answer file: status 0 (header read; recl is record 1's stored length), 1 (missing),
// 2 (empty) or 3 (header unreadable, also when the file cannot be opened). recl is left as it
// was unless the status is 0.
void CheckAnsFile(std::string_view ansFile, int& status, int& recl);

// Upgrades an answer file of an older record length to the current one, keeping a copy of the
// old file under the backup name of its version. Lengths of -1 stand for no version.
void UpdateVn(std::string_view programName, std::string_view ansFile, int foundRecl,
              const std::array<rt::Text<12>, 5>& backups, const std::array<int, 5>& oldRecl,
              int currentRecl);
// Rebuild the answer file from the backup of version 1 or 2.
void ConvertAnsV1(std::string_view ansFile);
void ConvertAnsV2(std::string_view ansFile);

}  // namespace dxfconvert
