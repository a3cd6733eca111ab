// Answer files: direct-access files of fixed-length records, one answer set per record, each
// starting with the same 72-byte header; record 1 also names the set in use. ANSLST is the shared
// selector (dialog 20001).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/text.h"

namespace common {

struct AnswerSetHeader {
  static constexpr std::size_t kOffSet = 0;      // INTEGER*4: record 1 the current set, else the record's own number
  static constexpr std::size_t kOffTitle = 4;    // CHARACTER*64
  static constexpr std::size_t kOffRecl = 68;    // INTEGER*4: record length in bytes (version check)
  static constexpr std::size_t kSize = 72;

  std::int32_t Set = 0;
  rt::Text<64> Title;
  std::int32_t RecordLength = 0;

  static AnswerSetHeader read(const std::uint8_t* record);
  void write(std::uint8_t* record) const;
};

// The two texts DELVOR shows in the selector (fields 1003 and 1004); blank elsewhere.
struct AnswerSelectorTexts {
  rt::Text<32> AnswerFileNames;
  rt::Text<32> ProgramName;
};
inline AnswerSelectorTexts gAnswerSelectorTexts;

constexpr int kMaxAnswerSets = 999;

// The selector. unit: negative for keep mode (no new-set line, the chosen set is written at once
// into record 1 as the current set). Returns in `set` the chosen set (0: quit, closed or an error,
// with the unit closed) and in `holds` -1 when that set holds answers, 0 when it is new and the
// caller fills it from its defaults. A missing file is created (normal mode) and set 1 returned.
// With a set chosen the file stays open on the unit for the caller.
void ANSLST(int unit, std::string_view file, int recl, int& set, int& holds, std::string_view title);

// Rounds a record length up to the next multiple of 4.
void RoundRecl(int& recl);
// Closes every open file unit from 1 to 94 and from 96 to 200.
void CloseUnits();

}  // namespace common
