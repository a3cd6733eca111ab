// The title-block scale dialog: the value shown and returned, the range of the field, the skip by
// closing the dialog, the help round trip and the remembered value in "MIRRANE.ANS".
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "output_fixture.h"
#include "kit/dialog.h"
#include "runtime/freefmt.h"
#include "runtime/iostat.h"
#include "viewer/output.h"

namespace {

using outtest::readFile;
using outtest::writeFile;

// The value the answer file holds, read back in free format; nothing when absent or unreadable.
std::optional<float> StoredScale() {
  if (!std::filesystem::exists("MIRRANE.ANS")) return std::nullopt;
  std::string text = readFile("MIRRANE.ANS");
  float v = 0;
  if (rt::readFreeText(text, {v}) != rt::kOk) return std::nullopt;
  return v;
}

struct ScaleCase {
  const char* name;
  const char* fileBefore;  // nullptr: no answer file
  const char* script;      // playback of the dialogs
  float scale;             // returned (when not skipped)
  bool skip;
  float stored;            // in the answer file afterwards
};

const ScaleCase kCases[] = {
    {"FirstRunShowsDefault", nullptr, "push 102 1\n", 200.0f, false, 200.0f},
    {"EnteredValueIsKept", nullptr, "field 102 1004 50\npush 102 1\n", 50.0f, false, 50.0f},
    {"LastValueFromFile", " 75.0\n", "push 102 1\n", 75.0f, false, 75.0f},
    {"CrlfFileIsRead", "   12.5\r\n", "push 102 1\n", 12.5f, false, 12.5f},
    {"DamagedFileGivesDefault", "abc\n", "push 102 1\n", 200.0f, false, 200.0f},
    {"EmptyFileGivesDefault", "", "push 102 1\n", 200.0f, false, 200.0f},
    {"RangeEdgesAccepted", nullptr, "field 102 1004 0.5\npush 102 1\n", 0.5f, false, 0.5f},
    {"RangeTopAccepted", nullptr, "field 102 1004 100000\npush 102 1\n", 100000.0f, false, 100000.0f},
    // Out of range: OK is refused with a box, and the dialog stays up until a value reads.
    {"BelowRangeRefused", " 80.\n", "field 102 1004 0.1\npush 102 1\nanswer 1\nfield 102 1004 90\npush 102 1\n", 90.0f,
     false, 90.0f},
    {"AboveRangeRefused", nullptr, "field 102 1004 200000\npush 102 1\nfield 102 1004 60\npush 102 1\n",
     60.0f, false, 60.0f},
    // Closing the dialog skips the file and writes the old value back, not the one typed.
    {"CloseSkipsAndKeepsOldValue", " 75.0\n", "field 102 1004 500\npush 102 9\n", 75.0f, true, 75.0f},
    {"CloseWithoutFileWritesDefault", nullptr, "field 102 1004 500\npush 102 9\n", 200.0f, true, 200.0f},
    // Esc is the close box: of the help (which has no button at all), then of the dialog.
    {"EscClosesHelpThenSkips", " 75.0\n", "push 102 1002\nkey Esc\nkey Esc\n", 75.0f, true, 75.0f},
    // Help, then OK: the value typed before Help is lost.
    {"HelpLosesTypedValue", " 75.0\n", "field 102 1004 30\npush 102 1002\npush 103 9\npush 102 1\n", 75.0f,
     false, 75.0f},
};

class TitleScale : public outtest::OutputTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(TitleScale, DialogAndAnswerFile) {
  const ScaleCase& c = GetParam();
  if (c.fileBefore) writeFile("MIRRANE.ANS", c.fileBefore);
  kit::record::playback(c.script);
  float scale = -1;
  bool skip = !c.skip;
  viewer::READSC(scale, 1, skip);
  EXPECT_EQ(skip, c.skip);
  if (!c.skip) {
    EXPECT_FLOAT_EQ(scale, c.scale);
  }
  std::optional<float> stored = StoredScale();
  ASSERT_TRUE(stored.has_value());
  EXPECT_FLOAT_EQ(*stored, c.stored);
  EXPECT_EQ(kit::record::pendingPlayback(), 0);
  EXPECT_FALSE(kit::dialogLoaded(102));
}

INSTANTIATE_TEST_SUITE_P(Cases, TitleScale, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class TitleScaleFlow : public outtest::OutputTest {};

// The value entered for one file is offered for the next; the file is one line.
TEST_F(TitleScaleFlow, NextFileOffersLastValue) {
  kit::record::playback("field 102 1004 50\npush 102 1\npush 102 1\n");
  float scale = 0;
  bool skip = true;
  viewer::READSC(scale, 1, skip);
  EXPECT_FLOAT_EQ(scale, 50.0f);
  viewer::READSC(scale, 1, skip);
  EXPECT_FALSE(skip);
  EXPECT_FLOAT_EQ(scale, 50.0f);
  std::string text = readFile("MIRRANE.ANS");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
}

// OK switches to the busy cursor (the window switches it back); the help dialog comes and goes.
TEST_F(TitleScaleFlow, BusyCursorAfterOkAndHelpShown) {
  kit::record::playback("push 102 1002\npush 103 9\npush 102 1\n");
  float scale = 0;
  bool skip = true;
  viewer::READSC(scale, 1, skip);
  EXPECT_EQ(logLines("dialog show"),
            (std::vector<std::string>{"dialog show 102", "dialog show 103", "dialog show 102"}));
  EXPECT_EQ(logLines("cursor"), std::vector<std::string>{"cursor busy"});
}

// A skipped file leaves the cursor alone.
TEST_F(TitleScaleFlow, SkipKeepsCursor) {
  kit::record::playback("push 102 9\n");
  float scale = 0;
  bool skip = false;
  viewer::READSC(scale, 1, skip);
  EXPECT_TRUE(skip);
  EXPECT_TRUE(logLines("cursor").empty());
}

// An answer file that cannot be replaced (a folder of that name) loses only the remembered value.
TEST_F(TitleScaleFlow, UnwritableAnswerFileStillReturnsScale) {
  std::filesystem::create_directory("MIRRANE.ANS");
  kit::record::playback("field 102 1004 40\npush 102 1\n");
  float scale = 0;
  bool skip = true;
  viewer::READSC(scale, 1, skip);
  EXPECT_FALSE(skip);
  EXPECT_FLOAT_EQ(scale, 40.0f);
}

// No file in place of the answer file (a FIFO, a link to a memory device) is neither waited on
// nor read or written: the box says so once a run, and the scale entered is used all the same.
TEST_F(TitleScaleFlow, NoFileInPlaceOfTheAnswerFileIsToldOnceAndLeftAlone) {
  const char* kinds[] = {"", "/dev/zero", "/dev/full"};  // "": a FIFO
  bool first = true;
  for (const std::string kind : kinds) {
    SCOPED_TRACE(kind.empty() ? "FIFO" : kind);
    kit::record::reset();
    ASSERT_TRUE(vt_test::placeNoFile("MIRRANE.ANS", kind));
    kit::record::playback("field 102 1004 40\npush 102 1\nfield 102 1004 60\npush 102 1\n");
    float scale = 0;
    bool skip = true;
    alarm(10);  // a read or write that waits fails the test here
    viewer::READSC(scale, 1, skip);
    EXPECT_FLOAT_EQ(scale, 40.0f);
    viewer::READSC(scale, 2, skip);
    alarm(0);
    EXPECT_FALSE(skip);
    EXPECT_FLOAT_EQ(scale, 60.0f);
    std::vector<std::string> told;
    if (first)
      told.push_back("box PLOT FILE Error | The answer file MIRRANE.ANS cannot be used (a FIFO, not a file, in the folder " +
                     std::filesystem::current_path().string() +
                     "): the scale entered is not remembered for the next plot. | 1");
    EXPECT_EQ(logLines("box "), told);
    first = false;
    EXPECT_TRUE(vt_test::noFileLeft("MIRRANE.ANS", kind));
  }
}

}  // namespace
