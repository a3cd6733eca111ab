// The number fields of the three programs' dialogs on OK, through the recording kit with the
// programs' own resources. Every real and integer field is in the table with the rule its
// dialog reads it by: always (an empty field refuses OK), optional (it may stay empty, a word
// is still refused), only while a switch is on or off (empty, it refuses OK only in that
// state), or never (shown only). A number field missing from the table fails the test, so that a
// new field gets its rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "kit/core/core.h"
#include "kit/core/res.h"
#include "kit/dialog.h"
#include "kit/record.h"
#include "kit/resources.h"
#include "kit/window.h"

namespace {

enum class Read { Always, Optional, Switched, Shown };

struct Rule {
  const char* program;
  int dialog, field;
  Read read;
  // Switched: the field is read while every `on` switch is on and every `off` switch is off.
  std::vector<int> on = {}, off = {};
};

const std::vector<Rule> kRules = {
    // DELVOR: the plot scale of the options dialog.
    {"delvor", 101, 1018, Read::Always},
    // MIRRANE: the title-block scale and the four alignment values.
    {"mirrane", 102, 1004, Read::Always},
    {"mirrane", 104, 1006, Read::Always},
    {"mirrane", 104, 1007, Read::Always},
    {"mirrane", 104, 1008, Read::Always},
    {"mirrane", 104, 1009, Read::Always},
    // TILK. The end cap's distance is set to 0 with "NO Extension"; its percentage is stored.
    {"tilk", 103, 1016, Read::Switched, {}, {2002}},
    {"tilk", 103, 1018, Read::Always},
    // The tablet set-up: the number of points; the test point read-outs are disabled.
    {"tilk", 20020, 8007, Read::Always},
    {"tilk", 20020, 8012, Read::Shown},
    {"tilk", 20020, 8016, Read::Shown},
    {"tilk", 10499, 1220, Read::Shown},
    {"tilk", 10499, 1221, Read::Shown},
    // The background plot's scale, used while the plot is enabled.
    {"tilk", 20021, 8013, Read::Switched, {8014}},
    {"tilk", 20022, 8003, Read::Always},
    {"tilk", 20022, 8004, Read::Always},
    {"tilk", 20023, 8100, Read::Always},
    {"tilk", 20023, 8101, Read::Always},
    {"tilk", 20023, 8102, Read::Always},
    {"tilk", 20023, 8103, Read::Always},
    {"tilk", 20023, 8104, Read::Always},
    {"tilk", 20023, 8105, Read::Always},
    {"tilk", 20023, 8106, Read::Always},
    {"tilk", 20023, 8108, Read::Always},
    {"tilk", 20023, 8109, Read::Always},
    {"tilk", 20023, 8110, Read::Always},
    {"tilk", 20023, 8111, Read::Always},
    {"tilk", 20023, 8112, Read::Always},
    {"tilk", 20023, 8113, Read::Always},
    {"tilk", 20023, 1010, Read::Always},
    {"tilk", 20023, 1011, Read::Always},
    // A phase's offset counts only for an enabled phase.
    {"tilk", 20024, 8010, Read::Switched, {8001}},
    {"tilk", 20024, 8011, Read::Switched, {8002}},
    {"tilk", 20024, 8012, Read::Switched, {8003}},
    // The radii of the bullseye circles, each used while its circle is enabled.
    {"tilk", 20026, 8003, Read::Switched, {8005}},
    {"tilk", 20026, 8004, Read::Switched, {8006}},
    {"tilk", 20027, 8002, Read::Always},
    {"tilk", 20028, 8002, Read::Always},
    // Expansion: the fixed angle is not used with a slope template or a horizontal offset; the
    // road grades only with road expansion, the offset and the densifying step only under their
    // switches.
    {"tilk", 20029, 8011, Read::Always},
    {"tilk", 20029, 8024, Read::Always},
    {"tilk", 20029, 8025, Read::Switched, {}, {8023, 8027}},
    {"tilk", 20029, 8013, Read::Switched, {8016}},
    {"tilk", 20029, 8014, Read::Switched, {8016}},
    {"tilk", 20029, 8015, Read::Switched, {8016}},
    {"tilk", 20029, 8026, Read::Switched, {8027}},
    {"tilk", 20029, 8030, Read::Switched, {8031}},
    {"tilk", 20030, 8001, Read::Always},
    {"tilk", 20031, 8003, Read::Shown},
    {"tilk", 20031, 8004, Read::Shown},
    {"tilk", 20031, 8005, Read::Shown},
    {"tilk", 20031, 8006, Read::Shown},
    {"tilk", 20031, 8007, Read::Shown},
    // The arc's radius is always used (the one read when its field was left).
    {"tilk", 20033, 8003, Read::Always},
    // "Optional Contour Interval": OK does not read it again.
    {"tilk", 20036, 8002, Read::Optional},
};

void collectNumbers(const std::vector<kit::core::ControlRes>& cs, std::vector<const kit::core::ControlRes*>& out) {
  for (const auto& c : cs) {
    if (c.kind == kit::core::ControlKind::Real || c.kind == kit::core::ControlKind::Integer) out.push_back(&c);
    collectNumbers(c.children, out);
  }
}

std::vector<const kit::core::ControlRes*> numberFields(int dialog) {
  std::vector<const kit::core::ControlRes*> out;
  collectNumbers(kit::core::programResources().dialogs.at(dialog).controls, out);
  return out;
}

// Shows the dialog with every number field holding a number it takes, sets the switches, types
// `text` into the field and presses OK; a refused OK is followed by the close box. Gives the
// button that ended the dialog and the refusal's box ("" none).
std::pair<int, std::string> pressOk(const Rule& r, const std::map<int, bool>& switches, const std::string& text) {
  kit::record::reset();
  kit::core::selectProgram(r.program);
  EXPECT_TRUE(kit::loadDialog(r.dialog));
  for (const auto* c : numberFields(r.dialog)) {
    auto range = kit::core::programResources().dialogs.at(r.dialog).ranges.find(c->id);
    kit::putText(c->id, range == kit::core::programResources().dialogs.at(r.dialog).ranges.end()
                            ? "1"
                            : std::to_string(static_cast<long long>(std::ceil(range->second.first))));
  }
  kit::setFieldEnabled(1, true);  // the tablet set-up enables its OK after a fit
  std::string script;
  for (const auto& [id, on] : switches) {
    const bool radio = kit::core::state().dialogs.at(r.dialog)->field(id)->kind == kit::core::ControlKind::Radio;
    if (radio && on) script += "radio " + std::to_string(r.dialog) + " " + std::to_string(id) + "\n";
    else if (radio) kit::core::state().dialogs.at(r.dialog)->field(id)->check = 0;
    else script += "field " + std::to_string(r.dialog) + " " + std::to_string(id) + (on ? " 1\n" : " 0\n");
  }
  const std::string d = std::to_string(r.dialog);
  script += "field " + d + " " + std::to_string(r.field) + " " + text + "\npush " + d + " 1\npush " + d + " 9\n";
  kit::record::playback(script);
  kit::showDialog(kit::ShowModal);
  std::string box;
  for (const auto& l : kit::record::log())
    if (l.rfind("box ", 0) == 0) box = l;
  return {kit::dialogInfo(kit::InfoExitButton), box};
}

// Every switch of the rule in the state that has the field read (or, with `unread`, the state
// that leaves it unread by its first switch).
std::vector<std::map<int, bool>> switchStates(const Rule& r, bool unread) {
  std::map<int, bool> read;
  for (int id : r.on) read[id] = true;
  for (int id : r.off) read[id] = false;
  if (!unread) return {read};
  std::vector<std::map<int, bool>> states;
  for (auto& [id, value] : read) {
    std::map<int, bool> s = read;
    s[id] = !value;
    states.push_back(s);
  }
  return states;
}

TEST(NumberFields, EveryFieldOfEveryDialogRefusesOkOnlyWhereItsDialogReadsIt) {
  // Every number field has its rule.
  for (const char* program : {"delvor", "mirrane", "tilk"}) {
    kit::core::selectProgram(program);
    for (const auto& [id, d] : kit::core::programResources().dialogs)
      for (const auto* c : numberFields(id)) {
        const bool ruled = std::any_of(kRules.begin(), kRules.end(), [&](const Rule& r) {
          return r.program == std::string(program) && r.dialog == id && r.field == c->id;
        });
        EXPECT_TRUE(ruled) << program << " dialog " << id << " field " << c->id << " has no rule";
      }
  }
  for (const Rule& r : kRules) {
    SCOPED_TRACE(std::string(r.program) + " dialog " + std::to_string(r.dialog) + " field " + std::to_string(r.field));
    const std::string needed = "a number is needed. | 1";
    switch (r.read) {
      case Read::Always: {
        auto [button, box] = pressOk(r, {}, "");
        EXPECT_NE(button, 1);
        EXPECT_EQ(box.rfind("box Invalid Number | ", 0), 0u);
        EXPECT_TRUE(box.ends_with(needed)) << box;
        break;
      }
      case Read::Optional: {
        auto [button, box] = pressOk(r, {}, "");
        EXPECT_EQ(button, 1);
        EXPECT_EQ(box, "");
        auto [wordButton, wordBox] = pressOk(r, {}, "abc");
        EXPECT_NE(wordButton, 1);
        EXPECT_TRUE(wordBox.ends_with("\"abc\" is not a whole number. | 1")) << wordBox;
        break;
      }
      case Read::Switched: {
        for (const auto& s : switchStates(r, false)) {
          auto [button, box] = pressOk(r, s, "");
          EXPECT_NE(button, 1) << "read";
          EXPECT_TRUE(box.ends_with(needed)) << box;
        }
        for (const auto& s : switchStates(r, true)) {
          // Unread: neither an empty field nor a word keeps the dialog up.
          for (const char* text : {"", "abc"}) {
            auto [button, box] = pressOk(r, s, text);
            EXPECT_EQ(button, 1) << "unread [" << text << "]";
            EXPECT_EQ(box, "");
          }
        }
        break;
      }
      case Read::Shown: {
        auto [button, box] = pressOk(r, {}, "abc");
        EXPECT_EQ(button, 1);
        EXPECT_EQ(box, "");
        break;
      }
    }
  }
}

// A real field holds what a single-precision real holds: beyond it (1e39) OK is refused, and the
// program's read of the field fails so that the value it keeps stays; a range that says less
// holds. An integer field keeps its 32-bit limit.
TEST(NumberFields, ARealFieldRefusesWhatAFloatCannotHold) {
  struct Case {
    const char* program;
    int dialog, field;
    const char* text;
    const char* box;  // nullptr: taken
  } cases[] = {
      {"tilk", 20029, 8024, "1e39", "Enter Expansion Interval: 1e39 is outside the range -3.4028235e+38 to 3.4028235e+38."},
      {"tilk", 20029, 8024, "-2,5E39", "Enter Expansion Interval: -2,5E39 is outside the range -3.4028235e+38 to 3.4028235e+38."},
      {"tilk", 20029, 8024, "3.4E38", nullptr},
      {"tilk", 20026, 8003, "1e39", "Radius Number 1: 1e39 is outside the range 0 to 999."},
      {"mirrane", 102, 1004, "1D39", "Enter the Scale at Which you will be plotting hardcopy: 1D39 is outside the range 1 to 3.4028235e+38."},
      {"tilk", 20029, 8011, "3000000000", "Enter Number of Expansions: \"3000000000\" is not a whole number."},
      // Beyond 64 bits a number does not wrap round into the range (it read as 1 and -1).
      {"tilk", 20029, 8011, "-18446744073709551615",
       "Enter Number of Expansions: \"-18446744073709551615\" is not a whole number."},
      {"tilk", 20029, 8011, "18446744073709551615",
       "Enter Number of Expansions: \"18446744073709551615\" is not a whole number."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + std::to_string(c.dialog) + " [" + c.text + "]");
    Rule r{c.program, c.dialog, c.field, Read::Always};
    std::map<int, bool> on;
    if (c.dialog == 20026) on[8005] = true;
    auto [button, box] = pressOk(r, on, c.text);
    if (!c.box) {
      EXPECT_EQ(button, 1);
      EXPECT_EQ(box, "");
      double v = 0;
      EXPECT_TRUE(kit::getReal(c.field, v));
      continue;
    }
    EXPECT_NE(button, 1);
    EXPECT_EQ(box, std::string("box Invalid Number | ") + c.box + " | 1");
    double v = 42;
    EXPECT_FALSE(kit::getReal(c.field, v));
    EXPECT_EQ(v, 42);
  }
}

}  // namespace

namespace {

// A grid cell of a number column takes what a field of its kind takes: a whole number of 32 bits
// for an integer, a real within the single-precision limit (a comma for the point), either within
// the range the column gives. A refused text leaves the cell's old one; a taken comma is kept as
// the point.
TEST(NumberFields, AGridCellTakesWhatAFieldOfItsKindTakes) {
  struct Case {
    const char* typed;
    int column;        // 1 integer, 2 integer 1 to 255, 3 real, 4 real 0 to 999; the field 10 + column alike
    const char* kept;  // nullptr: refused
  } cases[] = {
      {"12", 1, "12"},
      {" -12 ", 1, " -12 "},
      {"5.0", 1, nullptr},
      {"1E3", 1, nullptr},
      {"3000000000", 1, nullptr},
      {"18446744073709551615", 1, nullptr},
      {"+-5", 1, nullptr},
      {"abc", 1, nullptr},
      {"255", 2, "255"},
      {"256", 2, nullptr},
      {"0", 2, nullptr},
      {"-18446744073709551615", 2, nullptr},
      {"2,5", 3, "2.5"},
      {"1.5D2", 3, "1.5D2"},
      {"1e16", 3, "1e16"},
      {"3.4E38", 3, "3.4E38"},
      {"1e39", 3, nullptr},
      {"1,2,3", 3, nullptr},
      {"x1", 3, nullptr},
      {"999", 4, "999"},
      {"999.5", 4, nullptr},
      {"-0,5", 4, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("column ") + std::to_string(c.column) + " [" + c.typed + "]");
    kit::record::reset();
    kit::addResources(
        "dialog 610 \"Numbers\"\n"
        " integer 11\n integer 12\n real 13\n real 14\n grid 20 cols=4 rows=2\n"
        " button 1 \"OK\"\n button 2 \"Cancel\"\n"
        " range 12 1 255\n range 14 0 999\n"
        " column 20 1 integer\n column 20 2 integer range=1:255\n column 20 3 real\n column 20 4 real range=0:999\n"
        "end\n");
    ASSERT_TRUE(kit::loadDialog(610));
    kit::putCell(20, c.column, 2, "7");
    kit::core::FieldState& grid = *kit::core::state().dialogs.at(610)->field(20);
    const std::string shown = kit::core::typeIntoCell(grid, c.column, 2, c.typed);
    EXPECT_EQ(shown, c.kept ? c.kept : "7");
    EXPECT_EQ(kit::getCell(20, c.column, 2), shown);

    for (int f : {11, 12, 13, 14}) kit::putText(f, "7");
    kit::record::playback("field 610 " + std::to_string(10 + c.column) + " " + c.typed + "\npush 610 1\npush 610 2\n");
    kit::showDialog(kit::ShowModal);
    EXPECT_EQ(kit::dialogInfo(kit::InfoExitButton), c.kept ? 1 : 2) << "the field of the same kind";
  }
}

}  // namespace
